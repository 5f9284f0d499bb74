#include <iostream>

#include "harness/main.h"
#include "suite/registry.h"
#include "support/tool_path.h"

int main(int argc, char** argv) {
  if (const auto notice = support::kiv_binary_notice()) std::cerr << *notice << std::endl;
  return harness::main(suite::registry(), argc, argv);
}
