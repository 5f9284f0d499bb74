// Test-only: reading the report of a built copy of the suite.
#pragma once

#include <string>
#include <vector>

namespace suite::e2e {

// The nine case names in registry order.
extern const std::vector<std::string> kCaseNames;

// The failure message the harness printed under a failed case's name, less
// any line feed at its end; empty when the case did not fail.
std::string failure_block(const std::string& report, const std::string& name);

// Whether the report has the case's line with the outcome ("ok", "FAILED").
bool reported(const std::string& report, const std::string& name, const std::string& outcome);

}  // namespace suite::e2e
