#include <iostream>
#include <utility>

#include "harness/main.h"
#include "suite/registry.h"
#include "support/tool_path.h"

int main(int argc, char** argv) {
  if (const auto notice = support::kiv_binary_notice()) std::cerr << *notice << std::endl;
  // The JUnit report names the tool the run tested, beside the harness's own
  // options.
  harness::RunProperties properties = {
      {"tool", support::tool_path_text(support::effective_tool_path())}};
  return harness::main(suite::registry(), argc, argv, std::move(properties));
}
