// Test-only: a case's journal that keeps what support's golden checks tell
// it, installed on the calling thread for its lifetime, as the runner
// installs its own on a case's thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness/case_journal.h"

namespace support::test {

class GoldenJournal final : public harness::CaseJournal {
 public:
  explicit GoldenJournal(harness::GoldenMode mode = {}) : mode_(std::move(mode)), scope_(*this) {}

  void record(harness::ToolRunRecord) override {}
  void output_held(std::string, std::chrono::nanoseconds) override {}
  void beside_message(std::string lines) override { beside = std::move(lines); }
  harness::GoldenMode golden_mode() const override { return mode_; }
  void offer_golden_write(harness::GoldenOffer offer) override {
    offers.push_back(std::move(offer));
  }
  void golden_write_failed(std::string message) override { errors.push_back(std::move(message)); }

  std::string beside;
  std::vector<harness::GoldenOffer> offers;
  std::vector<std::string> errors;

 private:
  harness::GoldenMode mode_;
  harness::JournalScope scope_;
};

}  // namespace support::test
