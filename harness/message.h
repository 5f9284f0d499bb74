// A case's failure message, held as the pieces a check made it of and
// rendered only as it is written. A message may carry a whole captured
// output; kept as pieces, it costs about the bytes it carries however many
// reports write it, where one string per form would cost several copies.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

class Message {
 public:
  Message() = default;
  // A message that is one text; implicit, since a plain text is a message.
  Message(std::string text);
  Message(const char* text) : Message(std::string(text)) {}

  // Appends text as it is.
  Message& append(std::string text);
  // Appends the bytes as a list of their decimal values, "[104, 105]".
  Message& append_byte_list(std::string bytes);

  bool empty() const;
  // Whether the text ends with `c`.
  bool ends_with(char c) const;

  // Hands the text to `write` in order, in blocks of at most kBlock bytes,
  // until it is all written or `write` returns false.
  void render(const std::function<bool(std::string_view)>& write) const;
  static constexpr std::size_t kBlock = 64 * 1024;

  // The start of the message: its first piece of text. For an exception's
  // what(), which must not render a message of any size.
  const std::string& head() const;

  // The whole text as one string; for tests and small messages.
  std::string str() const;

  friend bool operator==(const Message& message, std::string_view text) {
    return message.str() == text;
  }

 private:
  enum class Kind { kText, kByteList };
  struct Piece {
    Kind kind;
    std::string bytes;
  };
  std::vector<Piece> pieces_;
};

std::ostream& operator<<(std::ostream& out, const Message& message);

}  // namespace harness
