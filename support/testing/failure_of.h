// Test-only: the message a check fails with, or "" when it passes.
#pragma once

#include <string>

#include "harness/case.h"

namespace support {

template <typename Check>
std::string failure_of(Check check) {
  try {
    check();
  } catch (const harness::CaseFailure& failure) {
    return failure.message().str();
  }
  return "";
}

}  // namespace support
