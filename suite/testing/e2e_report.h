// Test-only: reading the report of a built copy of the suite.
#pragma once

#include <string>
#include <vector>

namespace suite::e2e {

// The suite's case names, in its registry's order.
std::vector<std::string> case_names();

// The message of a case whose exit code differed from its golden one.
std::string exit_code_mismatch(const std::string& key, const std::string& left,
                               const std::string& right);

// The eleven calls the nine cases make, sorted, by the tool named `direct`
// and, for the piped form, `piped`.
std::vector<std::string> every_call(const std::string& direct, const std::string& piped);

// The failure message the harness printed under a failed case's name, less
// any line feed at its end; empty when the case did not fail.
std::string failure_block(const std::string& report, const std::string& name);

// Whether the report has the case's line with the outcome ("ok", "FAILED").
bool reported(const std::string& report, const std::string& name, const std::string& outcome);

}  // namespace suite::e2e
