#include "kiv/home.h"

#include <cstdlib>

#include "kiv/errors.h"

namespace kiv {

Home Home::from_environment() {
  const char* value = std::getenv("QEL_HOME");
  // An empty value is refused too: it would put the state in the working
  // directory, wherever that happens to be.
  if (value == nullptr || *value == '\0') {
    throw InvalidInput("QEL_HOME is not set; set it to the directory kiv keeps its state in");
  }
  return Home(value);
}

}  // namespace kiv
