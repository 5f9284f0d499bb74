// The one form of script the bash stand-in runs, the form the suite's piped
// commands take:
//
//   echo 'TEXT' | PROGRAM ARGS...
//
// Words are plain characters, single-quoted text, or a backslash and the
// character it escapes (so 'it'\''s' is "it's"). Anything that would make
// bash expand, redirect or run more is refused rather than misread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bash_standin {

struct Pipeline {
  // What echo writes, without its line feed.
  std::string text;
  // The program and its arguments.
  std::vector<std::string> command;
};

// The pipeline `script` describes, or nothing when it is not of the form.
std::optional<Pipeline> parse_script(std::string_view script);

}  // namespace bash_standin
