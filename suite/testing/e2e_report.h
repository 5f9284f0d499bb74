// Test-only: what the cases of a built copy of the suite run, and reading
// its report.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace suite::e2e {

// The suite's case names, in its registry's order.
std::vector<std::string> case_names();

// "N filtered out" and the like: the number of the suite's cases less `less`.
std::string of_all(std::size_t less);

// The name of a case without "golden_": the key of its golden files.
std::string golden_key(const std::string& name);

// One call of the tool a case makes against a tool that keeps the contract.
struct CaseCall {
  // The arguments as the fixture tool logs them: "setup recvr".
  std::string args;
  // Through bash, which always runs the default tool.
  bool piped = false;
  // Made only once the case's checks have passed.
  bool after_checks = false;
  // The golden files the call's run settles, by name: those of the case's
  // own command, whose key and `compares_stdout` the contract gives; none
  // for a call that only prepares or tidies.
  std::vector<std::string> golden_files;
};

// The calls each case makes, in the order it makes them; one element a case,
// in the registry's order. Each is read from the runs of the case's
// contract (contract_runs), the ones its reproduction block makes, so that
// no case is listed here. Throws std::logic_error when a case's contract
// has no command of its own.
std::vector<std::vector<CaseCall>> calls_by_case();

// The calls the case named `name` makes, as calls_by_case has them.
std::vector<CaseCall> calls_of(const std::string& name);

// The golden files the case named `name` settles, as the contract says,
// sorted.
std::vector<std::string> golden_files_of(const std::string& name);

// The message of a case whose exit code differed from its golden one.
std::string exit_code_mismatch(const std::string& key, const std::string& left,
                               const std::string& right);

// Every call the cases make, sorted, by the tool named `direct` and, for the
// piped form, `piped`.
std::vector<std::string> every_call(const std::string& direct, const std::string& piped);

// The failure message the harness printed under a failed case's name, less
// any line feed at its end and less what it showed beside the message (see
// beside_block); empty when the case did not fail.
std::string failure_block(const std::string& report, const std::string& name);

// The record of the case's tool run `number` (from 1), less its header and
// the line feed after its last line; empty when there is none.
std::string record_block(const std::string& report, const std::string& name, std::size_t number);
// The value of the record's line "FIELD: value"; empty when it has none.
std::string record_field(const std::string& record, const std::string& field);
// What the harness showed beside that message (the golden file the check
// read, the diff of a golden output), each line with its line feed; empty
// when nothing.
std::string beside_block(const std::string& report, const std::string& name);

// The lines of the case's section that follow the line `label`, through
// the first `last` after it; empty when the section has no such lines.
std::string block_after(const std::string& report, const std::string& name,
                        const std::string& label, const std::string& last);

// Whether the report has the case's line with the outcome ("ok", "FAILED").
bool reported(const std::string& report, const std::string& name, const std::string& outcome);

}  // namespace suite::e2e
