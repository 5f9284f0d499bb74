// The checks a case makes. Each passes or throws a harness::CaseFailure with
// its message, which ends the case there.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "support/fail.h"
#include "support/tool_command.h"

namespace support {

// Runs the command; a launch error fails the case with the launch message,
// ": " and the error's diagnostic form.
platform::CommandResult run_checked(const platform::Command& command,
                                    std::string_view launch_message);

// Three lines: that left and right differ (": " and the message if any), the
// observed value labelled left, the expected value labelled right.
void check_equal(std::int64_t left, std::int64_t right, std::string_view message);

// The same three lines for byte sequences, shown as lists of decimal byte
// values. The expected bytes, often a whole golden file, are taken over by
// the message rather than copied, and the lists are rendered only as the
// message is written.
void check_bytes_equal(std::string_view left, std::string right);

// The observed exit code against the key's golden one, read only now. A
// mismatch also shows the golden file's path beside the message. A golden
// value that only a run that did not exit normally gives (-1 on POSIX) is
// warned of, naming the file, whatever the outcome. Under
// --bless it holds: the observed value is the one to keep
// (golden_observed.h).
void check_exit_code(const platform::CommandResult& run, std::string_view key,
                     std::string_view message);

// The run's standard output against the key's golden output, read only now.
// A mismatch shows the unified line diff of the golden file against the
// output beside the message, which keeps its byte lists. Holds under
// --bless, as above.
void check_stdout(const platform::CommandResult& run, std::string_view key);

// The standard-error bytes decoded as UTF-8, each ill-formed sequence
// replaced by U+FFFD; made once per run by the case that searches it.
std::string stderr_text(const platform::CommandResult& run);

// `text` must hold `marker`; else the failure is `failure_text`, which ends
// in ", got: " with the whole text after it.
void check_contains(std::string_view text, std::string_view marker, std::string_view failure_text);
// The same for a text of the caller's that it no longer needs, such as
// stderr_text(run): the message takes it over instead of copying it. Only a
// std::string rvalue comes here; anything else is viewed as above.
void check_contains_taking(std::string&& text, std::string_view marker,
                           std::string_view failure_text);
template <typename Text>
requires std::same_as<Text, std::string>
void check_contains(Text&& text, std::string_view marker, std::string_view failure_text) {
  check_contains_taking(std::move(text), marker, failure_text);
}

// `relative`, joined to the home's path, must name an entry of any kind,
// links followed.
void check_exists(const std::filesystem::path& home, std::string_view relative);

}  // namespace support
