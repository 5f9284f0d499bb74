/*
 * Turns a failure message into a thrown harness::CaseFailure; fail_with_error puts a fixed text
 * before a diagnostic.
 */
#include "support/fail.h"

#include <string>
#include <utility>

#include "harness/case.h"

namespace support {

void fail(harness::Message message) {
  throw harness::CaseFailure(std::move(message));
}

void fail_with_error(std::string_view diagnostic) {
  fail("operation returned an error: " + std::string(diagnostic));
}

}  // namespace support
