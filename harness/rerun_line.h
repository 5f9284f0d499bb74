// The line a failing run's report ends with: the command that runs its
// failed and interrupted cases again, and those the run never got to, to
// paste into the platform's shell.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "harness/reporter.h"
#include "harness/runner.h"
#include "platform/environment.h"

namespace harness {

// What the text report and standard error put before the line of a run
// that ran every selected case.
inline constexpr std::string_view kRerunIntro = "to run the failed cases again: ";

// What goes before the run's line: kRerunIntro, or, when the line also
// names cases the run never got to (--fail-fast, an interruption), words
// that say so: "to run the failed cases again, and the 7 not run: ", or
// "to run the 7 cases not run: " when none failed or was interrupted.
std::string rerun_intro(const RunEnd& run);

// `program` as the suite was invoked (argv[0]), --exact, the names of the
// cases that failed or were interrupted, then those of `not_run`, with `env`
// (the suite's settings that were set, such as KIV_BINARY) in front, quoted
// for the platform's shell (platform/shell_line.h); on POSIX a word the
// report would escape is written as paste_form.h writes it, so that the line
// the report shows runs the same words; on Windows, where cmd.exe has no
// such form, a line the report would escape is none at all. No other option
// of the run is repeated: its filters would select again, and --bless would
// write. "" when every case passed and none was left unrun.
std::string rerun_line(std::string_view program, const platform::EnvOverrides& env,
                       std::span<const CaseResult> results,
                       std::span<const std::string_view> not_run = {});

}  // namespace harness
