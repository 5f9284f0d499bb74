#include "suite/testing/e2e_report.h"

#include <algorithm>

namespace suite::e2e {

const std::vector<std::string> kCaseNames = {
    "golden_cleanup_session_empty",
    "golden_deliver",
    "golden_deliver_no_target",
    "golden_list_empty",
    "golden_session_resume_empty",
    "golden_setup",
    "golden_stop_all",
    "golden_stop_nonexistent",
    "golden_unknown_cmd",
};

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
