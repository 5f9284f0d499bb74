#include <iostream>
#include <utility>

#include "harness/main.h"
#include "platform/environment.h"
#include "platform/path_text.h"
#include "platform/utf8.h"
#include "suite/registry.h"
#include "support/golden.h"
#include "support/golden_changes.h"
#include "support/golden_write.h"
#include "support/tool_path.h"

namespace {

// What this build of the suite reads, for --help; the harness knows none of
// it.
std::string suite_help() {
  return "\nThe tool and its golden files:\n"
         "  KIV_BINARY          the tool to test, in place of the default one,\n"
         "                      " +
         support::tool_path_text(support::default_tool_path()) +
         "\n"
         "  golden files        read (and, with --bless, written) in\n"
         "                      " +
         platform::path_display(support::golden_dir()) + "\n";
}

harness::SuiteDetails suite_details() {
  harness::SuiteDetails details{
      .help = suite_help,
      .prepare_dump_dir =
          [](const std::string& dir) {
            const auto path = platform::path_from_utf8(dir);
            support::prepare_dump_dir(path, support::golden_dir());
            return path;
          },
      .closing_words = support::closing_words,
  };
  // A value the suite ignores (not Unicode) would only be ignored again.
  if (const auto value = platform::get_env("KIV_BINARY"); value && platform::utf8::is_valid(*value))
    details.rerun_environment.emplace_back("KIV_BINARY", *value);
  return details;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto notice = support::kiv_binary_notice()) std::cerr << *notice << std::endl;
  // The JUnit report names the tool the run tested, beside the harness's own
  // options.
  harness::RunProperties properties = {
      {"tool", support::tool_path_text(support::effective_tool_path())}};
  return harness::main(suite::registry(), argc, argv, std::move(properties), suite_details());
}
