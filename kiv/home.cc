#include "kiv/home.h"

#include "kiv/errors.h"
#include "kiv/system.h"

namespace kiv {

Home Home::from_environment() {
  auto value = environment_path("QEL_HOME");
  // An empty value is refused too: it would put the state in the working
  // directory, wherever that happens to be.
  if (!value || value->empty()) {
    throw InvalidInput("QEL_HOME is not set; set it to the directory kiv keeps its state in");
  }
  return Home(std::move(*value));
}

}  // namespace kiv
