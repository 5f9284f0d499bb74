/*
 * Builds Error values and their text forms. The constructor fixes what() once from description()
 * plus the displayed path, and os() derives the kind and message from the error number while
 * custom() takes them as given. diagnostic() renders a struct-like form whose strings are quoted
 * and escaped.
 */
#include "platform/error.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/path_text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Strings in the diagnostic form stand between double quotes, escaped so that
// the form stays on one line whatever the text holds.
std::string debug_quoted(std::string_view text) {
  // Escaping keeps embedded newlines or control bytes from breaking the single-line form.
  return '"' + utf8::escape_for_display(text) + '"';
}

}  // namespace

std::string_view kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNotFound: return "NotFound";
    case ErrorKind::kPermissionDenied: return "PermissionDenied";
    case ErrorKind::kAlreadyExists: return "AlreadyExists";
    case ErrorKind::kInvalidInput: return "InvalidInput";
    case ErrorKind::kInvalidData: return "InvalidData";
    case ErrorKind::kInterrupted: return "Interrupted";
    case ErrorKind::kOther: return "Other";
  }
  // Reached only for a value outside the listed enumerators.
  return "Other";
}

Error::Error(ErrorKind kind, std::optional<int> os_code, std::string message,
             std::filesystem::path path)
    : kind_(kind), os_code_(os_code), message_(std::move(message)), path_(std::move(path)) {
  // Computed once here so that what() can return a pointer that stays valid as long as the Error
  // lives; for example, code 2 with path /x gives "<message> (os error 2): /x".
  what_ = description();
  if (!path_.empty()) what_ += ": " + path_display(path_);
}

Error Error::os(int code, std::filesystem::path path) {
  return Error(kind_of_os_error(code), code, os_error_message(code), std::move(path));
}

Error Error::custom(ErrorKind kind, std::string message, std::filesystem::path path) {
  return Error(kind, std::nullopt, std::move(message), std::move(path));
}

std::string Error::description() const {
  // Only OS errors carry the number suffix; custom errors show their message bare.
  if (os_code_) return message_ + " (os error " + std::to_string(*os_code_) + ")";
  return message_;
}

std::string Error::diagnostic() const {
  std::string out;
  if (os_code_) {
    out = "Os { code: " + std::to_string(*os_code_) + ", kind: ";
  } else {
    out = "Custom { kind: ";
  }
  out += kind_name(kind_);
  out += ", message: " + debug_quoted(message_);
  // The path appears only when one was given; errors from read_file or touch_file leave it out.
  if (!path_.empty()) out += ", path: " + debug_quoted(path_display(path_));
  out += " }";
  return out;
}

}  // namespace platform
