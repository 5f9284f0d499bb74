#include "platform/error.h"

#include <string>

namespace platform {
namespace {

// Quotes a text the way the diagnostic form shows strings: between double
// quotes, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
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
  return "Other";
}

Error::Error(ErrorKind kind, std::optional<int> os_code, std::string message,
             std::filesystem::path path)
    : kind_(kind), os_code_(os_code), message_(std::move(message)), path_(std::move(path)) {
  what_ = description();
  if (!path_.empty()) what_ += ": " + path_.string();
}

Error Error::os(int code, std::filesystem::path path) {
  return Error(kind_of_os_error(code), code, os_error_message(code), std::move(path));
}

Error Error::custom(ErrorKind kind, std::string message, std::filesystem::path path) {
  return Error(kind, std::nullopt, std::move(message), std::move(path));
}

std::string Error::description() const {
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
  if (!path_.empty()) out += ", path: " + debug_quoted(path_.string());
  out += " }";
  return out;
}

}  // namespace platform
