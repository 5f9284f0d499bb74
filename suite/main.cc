#include "harness/main.h"
#include "suite/registry.h"

int main(int argc, char** argv) {
  return harness::main(suite::registry(), argc, argv);
}
