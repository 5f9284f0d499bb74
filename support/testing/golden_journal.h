// Test-only: a case's journal that keeps what support's golden checks tell
// it, installed on the calling thread for its lifetime, as the runner
// installs its own on a case's thread, with the run's modes set for as long
// (harness/run_modes.h), as the driver sets them for a run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness/case_journal.h"
#include "harness/run_modes.h"

namespace support::test {

class GoldenJournal final : public harness::CaseJournal {
 public:
  explicit GoldenJournal(harness::RunModes modes = {}) : modes_(std::move(modes)), scope_(*this) {}

  void record(harness::ToolRunRecord) override {}
  void output_held(std::string, std::chrono::nanoseconds) override {}
  void beside_message(std::string lines) override { beside = std::move(lines); }
  void offer_write(harness::WriteOffer offer) override { offers.push_back(std::move(offer)); }
  void write_failed(std::string message) override { errors.push_back(std::move(message)); }
  void immediate_write(harness::ImmediateWrite write) override {
    immediate.push_back(std::move(write));
  }
  void warn(std::string text) override { warnings.push_back(std::move(text)); }

  std::string beside;
  std::vector<harness::WriteOffer> offers;
  std::vector<std::string> errors;
  std::vector<harness::ImmediateWrite> immediate;
  std::vector<std::string> warnings;

 private:
  harness::RunModesScope modes_;
  harness::JournalScope scope_;
};

}  // namespace support::test
