/*
 * Hands the command-line arguments, minus the program name, to main_with_arguments.
 */
#include <string>
#include <vector>

#include "kiv/cli.h"

int main(int argc, char** argv) {
  return kiv::main_with_arguments(std::vector<std::string>(argv + 1, argv + argc));
}
