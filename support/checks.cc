#include "support/checks.h"

#include <algorithm>
#include <string_view>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/utf8.h"
#include "support/golden.h"

namespace support {
namespace {

constexpr std::string_view kEqualityFailed = "assertion `left == right` failed";

// A readable window of `bytes` around `offset`.
std::string excerpt(std::string_view bytes, std::size_t offset) {
  constexpr std::size_t kBefore = 16;
  constexpr std::size_t kAfter = 32;
  const std::size_t start = offset > kBefore ? offset - kBefore : 0;
  const std::size_t end = std::min(bytes.size(), offset + kAfter);
  std::string out = start > 0 ? "..." : "";
  out += '"' + platform::utf8::escape_for_display(bytes.substr(start, end - start)) + '"';
  if (end < bytes.size()) out += "...";
  return out;
}

std::string first_difference(std::string_view left, std::string_view right) {
  const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
  const auto offset = static_cast<std::size_t>(l - left.begin());
  std::string where;
  if (l == left.end()) {
    where = "left is a prefix of right, which goes on at byte " + std::to_string(offset);
  } else if (r == right.end()) {
    where = "right is a prefix of left, which goes on at byte " + std::to_string(offset);
  } else {
    where = "first difference at byte " + std::to_string(offset);
  }
  return "  diff: " + where + ": left " + excerpt(left, offset) + ", right " +
         excerpt(right, offset);
}

}  // namespace

platform::CommandResult run_checked(const platform::Command& command,
                                    std::string_view launch_message) {
  try {
    return run(command);
  } catch (const platform::Error& error) {
    fail(std::string(launch_message) + ": " + error.diagnostic());
  }
}

void check_equal(std::int64_t left, std::int64_t right, std::string_view message) {
  if (left == right) return;
  fail(std::string(kEqualityFailed) + ": " + std::string(message) +
       "\n  left: " + std::to_string(left) + "\n right: " + std::to_string(right));
}

void check_bytes_equal(std::string_view left, std::string right) {
  if (left == right) return;
  std::string difference = "\n" + first_difference(left, right);
  harness::Message message(std::string(kEqualityFailed) + "\n  left: ");
  message.append_byte_list(std::string(left));
  message.append("\n right: ");
  message.append_byte_list(std::move(right));
  message.append(std::move(difference));
  fail(std::move(message));
}

void check_exit_code(const platform::CommandResult& run, std::string_view key,
                     std::string_view message) {
  check_equal(run.exit_code, expected_exit_code(key), message);
}

std::string stderr_text(const platform::CommandResult& run) {
  return platform::utf8::decode_lossy(run.stderr_bytes);
}

void check_contains(std::string_view text, std::string_view marker, std::string_view failure_text) {
  if (text.find(marker) != std::string_view::npos) return;
  check_contains_taking(std::string(text), marker, failure_text);
}

void check_contains_taking(std::string&& text, std::string_view marker,
                           std::string_view failure_text) {
  if (text.find(marker) != std::string_view::npos) return;
  harness::Message message{std::string(failure_text)};
  message.append(std::move(text));
  fail(std::move(message));
}

void check_exists(const std::filesystem::path& home, std::string_view relative) {
  if (platform::exists(home / relative)) return;
  fail("assertion failed: home.path().join(\"" + std::string(relative) + "\").exists()");
}

}  // namespace support
