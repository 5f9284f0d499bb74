#include "harness/rerun_line.h"

#include <vector>

#include "platform/shell_line.h"

namespace harness {

std::string rerun_line(std::string_view program, const platform::EnvOverrides& env,
                       std::span<const CaseResult> results) {
  std::vector<std::string> words = {std::string(program), "--exact"};
  for (const CaseResult& result : results) {
    if (result.outcome != CaseOutcome::kPassed) words.emplace_back(result.name);
  }
  if (words.size() == 2) return "";
  return platform::shell_line(env, words);
}

}  // namespace harness
