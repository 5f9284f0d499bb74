#include "harness/main.h"
#include "suite/registry.h"
#include "support/tool_path.h"

int main(int argc, char** argv) {
  // The JUnit report names the tool the run tested, beside the harness's own
  // options.
  harness::RunProperties properties = {
      {"tool", support::tool_path_text(support::effective_tool_path())}};
  return harness::main(suite::registry(), argc, argv, std::move(properties));
}
