// The entry point of a suite binary: its own main() hands the registry of
// cases and its arguments to harness::main and returns what it returns.
#pragma once

#include <span>

#include "harness/case.h"
#include "harness/driver.h"
#include "harness/junit_report.h"

namespace harness {

// Reads GOLDEN_KIV_TEST_THREADS, NO_COLOR and a test engine's variables
// (shard.h), whether standard output is a terminal and the number of
// logical processors, writes the report to std::cout and errors to
// std::cerr, and returns the process's exit status.
// See run_main in driver.h for the rest; properties identify the run in the
// JUnit report (Context::run_properties), and suite tells what the suite
// reads, how it dumps its golden values and what it says of them at the end
// (SuiteDetails).
int main(std::span<const Case> cases, int argc, char** argv, RunProperties properties = {},
         SuiteDetails suite = {});

}  // namespace harness
