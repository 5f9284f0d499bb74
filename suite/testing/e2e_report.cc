#include "suite/testing/e2e_report.h"

#include <algorithm>

#include "suite/registry.h"

namespace suite::e2e {

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& one : registry())
    names.emplace_back(one.name);
  return names;
}

std::string exit_code_mismatch(const std::string& key, const std::string& left,
                               const std::string& right) {
  return "assertion `left == right` failed: exit code mismatch for " + key + "\n  left: " + left +
         "\n right: " + right;
}

std::vector<std::string> every_call(const std::string& direct, const std::string& piped) {
  std::vector<std::string> calls = {
      direct + " cleanup-session",
      direct + " foobar",
      direct + " list",
      direct + " session-resume",
      direct + " setup recvr",
      direct + " setup testid",
      direct + " stop --all",
      direct + " stop nosuchid",
      direct + " stop recvr",
      piped + " deliver nosuchid fromid",
      piped + " deliver recvr senderid",
  };
  std::sort(calls.begin(), calls.end());
  return calls;
}

std::string failure_block(const std::string& report, const std::string& name) {
  const std::string header = "---- " + name + " ----\n";
  const auto start = report.find(header);
  if (start == std::string::npos) return "";
  const auto body = start + header.size();
  const auto end = std::min(report.find("\n\n---- ", body), report.find("\n\nfailures:\n", body));
  if (end == std::string::npos) return report.substr(body);
  return report.substr(body, end - body);
}

bool reported(const std::string& report, const std::string& name, const std::string& outcome) {
  return report.find("test " + name + " ... " + outcome + " (") != std::string::npos;
}

}  // namespace suite::e2e
