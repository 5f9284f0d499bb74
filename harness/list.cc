/*
 * Prints the selected cases as libtest's list does. As JSON, that is a discovery event, a
 * discovered event for each case and a completed event with the counts. Otherwise it is a "name:
 * test" line for each case, followed, unless terse, by a blank line and the count.
 */
#include "harness/list.h"

#include "harness/escape.h"

namespace harness {

namespace {

void write_json_list(std::span<const Case> selected, std::ostream& out) {
  out << R"({"type":"suite","event":"discovery"})" << '\n';
  for (const Case& test_case : selected) {
    // Every case is written as not ignored, with an empty ignore_message.
    out << R"({"type":"test","event":"discovered","name":)" << json_string(test_case.name)
        << R"(,"ignore":false,"ignore_message":""})" << '\n';
  }
  out << R"({"type":"suite","event":"completed","tests":)" << selected.size()
      << R"(,"benchmarks":0,"total":)" << selected.size() << R"(,"ignored":0})" << '\n';
}

}  // namespace

void write_list(std::span<const Case> selected, ReportFormat format, std::ostream& out) {
  if (format == ReportFormat::kJson) return write_json_list(selected, out);
  for (const Case& test_case : selected)
    out << test_case.name << ": test\n";
  if (format == ReportFormat::kTerse) return;
  out << '\n'
      << selected.size() << (selected.size() == 1 ? " test" : " tests") << ", 0 benchmarks\n";
}

}  // namespace harness
