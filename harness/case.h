// A case is a named operation with no arguments and no result: it passes by
// returning and fails by throwing, usually a CaseFailure carrying its message.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace harness {

// The registry's cases are plain functions; tests may give closures that
// record what they see.
struct Case {
  std::string_view name;
  std::function<void()> run;
};

class CaseFailure : public std::exception {
 public:
  explicit CaseFailure(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

}  // namespace harness
