// How a person runs a failed case again by hand, from its report alone. The
// form is each platform's (reproduction-posix.cc, reproduction-windows.cc);
// what each run is and how the case judges it, both's (reproduced_run.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "harness/tool_run_record.h"
#include "platform/process.h"
#include "support/contract.h"

namespace support {

// One run's own line, for its record: on Windows, the command line
// CreateProcessW gets, the variables standing in the record beside it; none
// on POSIX, where the case's block below has every run.
harness::Reproduction reproduction(const platform::Command& command, std::string_view home,
                                   std::string_view settings);

// The case's runs (its contract's, all of them, however early the case
// stopped) for a person to paste, with a line first that says so. They make
// one home and its settings file, print the home's path (which they leave
// in place), then make each run as the case makes it (KIV_BINARY read now,
// the piped scripts as bash gets them, standard input closed), print its
// exit status, and stop at the first run that did not end as the case
// judges it, saying which: a direct run whose program the suite would not
// find or could not start, looked for before the run as the suite looks
// for it (whatever a program that started exits with is its own), or one
// whose exit code the case compares did not exit with the golden value the
// file holds now. What the tool writes is shown, not checked.
// On POSIX, lines for sh that run in a subshell, so that the user's shell
// keeps its options and variables and is never ended: the home is made with
// mktemp -d, a status of 126 or 127 is the tool's own, and every word is in
// paste_form.h's form.
// On Windows, lines for an interactive cmd.exe that start a child cmd.exe
// and run in it, so that the user's shell keeps its variables, echo and
// code page and is never ended: the home is made in %TEMP%, each program
// is the file the suite's lookup finds when the report is written, and
// statuses are compared as %errorlevel% shows them, signed. Every word is
// in cmd.exe's one quoting (platform/shell_line-windows.h). A case whose
// lines cmd.exe cannot be given as they are (a line break in a word, a
// byte the report would show escaped) gets no block: "".
std::string reproduction_block(std::span<const contract::Run> runs);

}  // namespace support
