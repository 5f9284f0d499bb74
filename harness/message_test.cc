#include "harness/message.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/escape.h"

namespace harness {
namespace {

// The byte list as a plain loop writes it, to hold the rendering to.
std::string plain_byte_list(std::string_view bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out += (i > 0 ? ", " : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
  return out + "]";
}

// Every byte value, again and again, so that the list spans several blocks
// and its numbers fall across their boundaries.
std::string all_bytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>(i * 7 % 256);
  return bytes;
}

TEST(Message, RendersTextAndByteListsInOrderInBoundedBlocks) {
  const std::string bytes = all_bytes(3 * Message::kBlock / 4 + 5);
  const std::string text(Message::kBlock * 2 + 3, 't');
  Message message("assertion `left == right` failed\n  left: ");
  message.append_byte_list(bytes).append("\n right: ").append_byte_list("").append(text);
  std::string rendered;
  message.render([&](std::string_view block) {
    EXPECT_LE(block.size(), Message::kBlock + 8);
    rendered += block;
    return true;
  });
  EXPECT_EQ(rendered, "assertion `left == right` failed\n  left: " + plain_byte_list(bytes) +
                          "\n right: []" + text);
  EXPECT_EQ(message.str(), rendered);
  EXPECT_TRUE(message.ends_with('t'));
  EXPECT_EQ(message.head(), "assertion `left == right` failed\n  left: ");

  std::size_t blocks = 0;
  message.render([&](std::string_view) { return ++blocks < 2; });
  EXPECT_EQ(blocks, 2u) << "rendering went on after it was told to stop";
}

TEST(Message, EmptyPiecesLeaveAnEmptyMessage) {
  Message message;
  message.append("");
  EXPECT_TRUE(message.empty());
  EXPECT_FALSE(message.ends_with('\n'));
  EXPECT_EQ(message.str(), "");
  EXPECT_FALSE(Message("x\n").empty());
  EXPECT_TRUE(Message("x\n").ends_with('\n'));
}

// A text whose multi-byte sequences, controls and invalid bytes fall on every
// offset around the block boundaries.
std::string awkward_text() {
  // The backslashes are doubled or not by what follows them: another
  // backslash, "x" and two hex digits, "u{", or an escaped byte.
  const std::string unit =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC3\n\"<&\x01\x7F\xC2\x9B\r\t"
      "\\x4f\\u{2}\\\\\\\x01\\xg\\";
  std::string text;
  while (text.size() < 3 * Message::kBlock)
    text += unit;
  return text;
}

TEST(Message, EscapedBlockByBlockAsTheWholeWouldBe) {
  const std::string text = awkward_text();
  // Shifted by each offset, so that every kind of sequence meets a boundary.
  for (std::size_t shift = 0; shift < 48; ++shift) {
    const std::string shifted = std::string(shift, 'p') + text;
    const Message message(shifted);
    std::ostringstream json;
    write_json_string(json, message);
    EXPECT_EQ(json.str(), json_string(shifted)) << shift;
    for (const bool attribute : {false, true}) {
      std::ostringstream xml;
      write_xml_text(xml, message, attribute);
      EXPECT_EQ(xml.str(), xml_text(shifted, attribute)) << shift;
    }
    std::ostringstream report;
    write_report_message(report, message);
    EXPECT_EQ(report.str(), report_text(shifted)) << shift;
  }
}

TEST(Message, TheFirstLineStopsAtTheFirstLineFeedWhereverItFalls) {
  const std::string long_line(Message::kBlock + 10, 'x');
  Message message(long_line);
  message.append("\xC3\xA9 still\nnext line");
  std::ostringstream xml;
  write_xml_text(xml, message, true, true);
  EXPECT_EQ(xml.str(), long_line + "&#xE9; still");

  std::ostringstream none;
  write_xml_text(none, Message("\nafter"), true, true);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace harness
