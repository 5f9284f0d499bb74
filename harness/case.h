// A case is a named operation with no arguments and no result: it passes by
// returning and fails by throwing, usually a CaseFailure carrying its message.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "harness/message.h"

namespace harness {

// The registry's cases are plain functions; tests may give closures that
// record what they see.
struct Case {
  std::string_view name;
  std::function<void()> run;
  // How a person runs the case again by hand, as lines for the report (a
  // line that says how to use them first); asked once the case failed or
  // was interrupted, when the report is written. None when empty, or when
  // it gives "".
  std::function<std::string()> reproduction = {};
};

class CaseFailure : public std::exception {
 public:
  explicit CaseFailure(Message message) : message_(std::move(message)) {}
  // The start of the message only (Message::head), since a message may
  // carry a whole captured output.
  const char* what() const noexcept override { return message_.head().c_str(); }
  const Message& message() const noexcept { return message_; }
  // Moves the message out, for the one who reports it, so that it is never
  // copied.
  Message take_message() noexcept { return std::move(message_); }

 private:
  Message message_;
};

}  // namespace harness
