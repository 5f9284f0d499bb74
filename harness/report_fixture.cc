// Test-only: a suite binary with cases of its own, one of which fails with a
// message holding everything the reports must escape, for the tests that
// read its JSON and JUnit reports back with real parsers.
#include <string>

#include "harness/case.h"
#include "harness/main.h"

namespace {

void passes() {}

void fails() {
  using namespace std::string_literals;
  throw harness::CaseFailure("left <a> & \"b\" ]]> right\nsecond line\x01\x1b[31m \xff end"s +
                             '\0' + "\r\n");
}

const harness::Case kCases[] = {
    {"golden_fixture_fails", fails},
    {"golden_fixture_passes", passes},
};

}  // namespace

int main(int argc, char** argv) {
  return harness::main(kCases, argc, argv);
}
