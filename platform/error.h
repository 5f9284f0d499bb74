// The error type of the platform layer: a kind, for operating-system errors
// the error number and the system's message, and the path concerned if any.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ErrorKind {
  kNotFound,
  kPermissionDenied,
  kAlreadyExists,
  kInvalidInput,
  kInvalidData,
  kInterrupted,
  kOther,
};

std::string_view kind_name(ErrorKind kind);

class Error : public std::exception {
 public:
  // An operating-system error from its error number (errno on POSIX).
  static Error os(int code, std::filesystem::path path = {});
  // An error of the suite's own making with a fixed text.
  static Error custom(ErrorKind kind, std::string message, std::filesystem::path path = {});

  ErrorKind kind() const { return kind_; }
  std::optional<int> os_code() const { return os_code_; }
  const std::string& message() const { return message_; }
  const std::filesystem::path& path() const { return path_; }

  // The error as a person reads it: "No such file or directory (os error 2)".
  std::string description() const;
  // The structured form used in failure messages:
  // Os { code: 2, kind: NotFound, message: "No such file or directory" }.
  std::string diagnostic() const;

  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Error(ErrorKind kind, std::optional<int> os_code, std::string message,
        std::filesystem::path path);

  ErrorKind kind_;
  std::optional<int> os_code_;
  std::string message_;
  std::filesystem::path path_;
  std::string what_;
};

// Maps an operating-system error number to its kind and its message text.
ErrorKind kind_of_os_error(int code);
std::string os_error_message(int code);

}  // namespace platform
