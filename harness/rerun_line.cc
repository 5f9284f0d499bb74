#include "harness/rerun_line.h"

#include <vector>

#include "harness/escape.h"
#include "harness/paste_form.h"
#include "platform/shell_line.h"

namespace harness {

std::string rerun_intro(const RunEnd& run) {
  const std::size_t not_run = run.not_run.size();
  bool any_failed = false;
  for (const CaseResult& result : run.results)
    any_failed |= result.outcome != CaseOutcome::kPassed;
  if (not_run == 0) return std::string(kRerunIntro);
  const std::string count = std::to_string(not_run);
  if (!any_failed)
    return "to run the " + count + (not_run == 1 ? " case" : " cases") + " not run: ";
  return "to run the failed cases again, and the " + count + " not run: ";
}

std::string rerun_line(std::string_view program, const platform::EnvOverrides& env,
                       std::span<const CaseResult> results,
                       std::span<const std::string_view> not_run) {
  std::vector<std::string> words = {std::string(program), "--exact"};
  for (const CaseResult& result : results) {
    if (result.outcome != CaseOutcome::kPassed) words.emplace_back(result.name);
  }
  words.insert(words.end(), not_run.begin(), not_run.end());
  if (words.size() == 2) return "";
  std::string line = platform::shell_line(env, words);
  if (platform::kShellLineIsSh) return paste_line(line);
  // cmd.exe has no form that gives back a byte from text the report would
  // show escaped, so such a line would be pasted altered: none instead, as
  // for a line break.
  if (report_text(line) != line) return "";
  return line;
}

}  // namespace harness
