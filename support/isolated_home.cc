#include "support/isolated_home.h"

#include <string_view>

#include "platform/error.h"
#include "platform/file.h"
#include "support/fail.h"
#include "support/tool_path.h"

namespace support {
namespace {

std::string json_string_content(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

std::string settings_text(std::string_view tool) {
  const std::string value = json_string_content(tool);
  return R"({"env":{"KIV":")" + value + R"(","LIVE":")" + value + R"( live"},"hooks":{}})";
}

IsolatedHome isolated_home() {
  try {
    IsolatedHome home(platform::TempDir::create());
    platform::create_directories(home.path() / ".claude");
    platform::write_file(home.path() / ".claude" / "settings.json",
                         settings_text(tool_path_text(default_tool_path())));
    return home;
  } catch (const platform::Error& error) {
    fail_with_error(error.diagnostic());
  }
}

}  // namespace support
