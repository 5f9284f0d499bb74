// Several reports of one run at once (the console's, and a JUnit file
// beside it): each hears every event, in the order they were added.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/reporter.h"

namespace harness {

// A Reporter that passes each event to every added report in turn, in the order of add. With no
// report added, each event goes nowhere.
class FanOutReport final : public Reporter {
 public:
  // Takes ownership of the report. A report added after begin hears only the events that come
  // after it.
  void add(std::unique_ptr<Reporter> report) { reports_.push_back(std::move(report)); }

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override {
    for (const auto& report : reports_)
      report->begin(selected, shuffle_seed);
  }
  void case_started(std::string_view name) override {
    for (const auto& report : reports_)
      report->case_started(name);
  }
  void case_finished(const CaseResult& result) override {
    for (const auto& report : reports_)
      report->case_finished(result);
  }
  // A null running is passed on as null, so each report decides on its own what to write without a
  // command.
  void case_slow(std::string_view name, const RunningCommand* running = nullptr) override {
    for (const auto& report : reports_)
      report->case_slow(name, running);
  }
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override {
    for (const auto& report : reports_)
      report->case_output_held(name, command, waited);
  }
  void case_tool_run(std::string_view name, const ToolRunRecord& record) override {
    for (const auto& report : reports_)
      report->case_tool_run(name, record);
  }
  void end(const RunEnd& run) override {
    for (const auto& report : reports_)
      report->end(run);
  }

 private:
  // Owned reports, in the order they hear each event.
  std::vector<std::unique_ptr<Reporter>> reports_;
};

}  // namespace harness
