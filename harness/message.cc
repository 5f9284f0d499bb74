/*
 * Holds a message as an ordered list of text and byte-list pieces and builds its text only while
 * rendering. render walks the pieces, giving each to render_text or render_byte_list, which cut it
 * into blocks for the caller's write callback and stop as soon as that callback returns false. str
 * and operator<< are both built on render: one gathers the blocks into a string, the other writes
 * them to a stream and stops once the stream has failed.
 */
#include "harness/message.h"

#include <algorithm>
#include <utility>

namespace harness {

namespace {

// Renders a byte list block by block, so that a list of any length needs no
// more than one block in memory.
bool render_byte_list(std::string_view bytes, const std::function<bool(std::string_view)>& write) {
  std::string block = "[";
  block.reserve(Message::kBlock + 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) block += ", ";
    block += std::to_string(static_cast<unsigned char>(bytes[i]));
    // The block is flushed only after a whole number is added, so it may run past kBlock by one ",
    // " and three digits; with the closing ']' it stays under kBlock + 8.
    if (block.size() >= Message::kBlock) {
      if (!write(block)) return false;
      block.clear();
    }
  }
  block += ']';
  return write(block);
}

bool render_text(std::string_view text, const std::function<bool(std::string_view)>& write) {
  while (!text.empty()) {
    const std::size_t count = std::min(text.size(), Message::kBlock);
    if (!write(text.substr(0, count))) return false;
    text.remove_prefix(count);
  }
  return true;
}

}  // namespace

Message::Message(std::string text) {
  append(std::move(text));
}

Message& Message::append(std::string text) {
  // Empty text adds no piece, so a text piece is never empty and last.bytes.back() in ends_with
  // always has a byte to read.
  if (!text.empty()) pieces_.push_back({Kind::kText, std::move(text)});
  return *this;
}

Message& Message::append_byte_list(std::string bytes) {
  // Kept even when empty, since an empty byte list still renders as "[]".
  pieces_.push_back({Kind::kByteList, std::move(bytes)});
  return *this;
}

bool Message::empty() const {
  return pieces_.empty();
}

bool Message::ends_with(char c) const {
  if (pieces_.empty()) return false;
  const Piece& last = pieces_.back();
  // A byte list's rendering always ends in ']', so no other character can end it.
  return last.kind == Kind::kText ? last.bytes.back() == c : c == ']';
}

void Message::render(const std::function<bool(std::string_view)>& write) const {
  for (const Piece& piece : pieces_) {
    const bool more = piece.kind == Kind::kText ? render_text(piece.bytes, write)
                                                : render_byte_list(piece.bytes, write);
    if (!more) return;
  }
}

const std::string& Message::head() const {
  // Static, so the reference stays valid when no piece is text.
  static const std::string kNone;
  for (const Piece& piece : pieces_) {
    if (piece.kind == Kind::kText) return piece.bytes;
  }
  return kNone;
}

std::string Message::str() const {
  std::string text;
  render([&](std::string_view block) {
    text += block;
    return true;
  });
  return text;
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
  message.render([&](std::string_view block) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out);
  });
  return out;
}

}  // namespace harness
