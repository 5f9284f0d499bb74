// Test-only: a suite binary with cases of its own, for the tests that read
// its reports back with real parsers. One fails with a message, and a record
// of a tool run, holding everything the reports must escape; one blocks in a
// child process while FIXTURE_BLOCK is set, so that a run can be
// interrupted with the cases after it not yet started.
#include <cstdlib>
#include <string>

#include "harness/case.h"
#include "harness/case_journal.h"
#include "harness/main.h"
#include "platform/process.h"

namespace {

void passes() {}

void blocks() {
  if (std::getenv("FIXTURE_BLOCK") == nullptr) return;
  platform::run_process({"sleep", {"30"}, {}});
}

void fails() {
  using namespace std::string_literals;
  // What a tool might write: a literal backslash escape beside the byte it
  // names, a Windows path, and characters that reorder or split lines.
  harness::record_tool_run({.command = "kiv setup 'a b'",
                            .home = "/tmp/home",
                            .exit_code = 3,
                            .out = harness::excerpt_of("C:\\kiv\\bin \\x01 \x01 end"),
                            .err = harness::excerpt_of("rlo \xe2\x80\xae ls \xe2\x80\xa8 end")});
  throw harness::CaseFailure("left <a> & \"b\" ]]> right\nsecond line\x01\x1b[31m \xff end"s +
                             '\0' + "\r\n");
}

const harness::Case kCases[] = {
    {"golden_fixture_blocks", blocks},
    {"golden_fixture_fails", fails},
    {"golden_fixture_passes", passes},
};

}  // namespace

int main(int argc, char** argv) {
  return harness::main(kCases, argc, argv, {{"tool", "/opt/fixture/kiv"}});
}
