#include "harness/escape.h"
#include <sstream>
#include <string_view>

#include <gtest/gtest.h>

namespace harness {
namespace {

struct Row {
  std::string_view bytes;
  std::string_view expected;
};

TEST(QuotedForDisplay, EscapesControlsAndInvalidBytesKeepsText) {
  const Row rows[] = {
      {"plain", "'plain'"},
      {"it's a\\b", "'it\\'s a\\\\b'"},
      {"1\n2\t3\r", "'1\\n2\\t3\\x0d'"},
      {"\x1b[31m\x7f", "'\\x1b[31m\\x7f'"},
      // A lone 0x9B would be a terminal's control sequence introducer.
      {"a\x9b"
       "b",
       "'a\\x9bb'"},
      {"\xff\xc3", "'\\xff\\xc3'"},
      // U+009B, well-formed, is a C1 control all the same.
      {"\xc2\x9b", "'\\u{9b}'"},
      {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "'\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80'"},
      // Overlong, surrogate and beyond U+10FFFF forms are invalid bytes.
      {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "'\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80'"},
      {"a\xe2\x80\xaez", "'a\\u{202e}z'"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(quoted_for_display(row.bytes), row.expected);
  }
}

TEST(JsonString, EscapesWhatJsonCannotHoldRaw) {
  const Row rows[] = {
      {"", "\"\""},
      {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {"\n\r\t\x01\x1f\x7f", "\"\\n\\r\\t\\u0001\\u001f\\u007f\""},
      {std::string_view("\0", 1), "\"\\u0000\""},
      {"\xc2\x85\xc3\xa9", "\"\\u0085\xc3\xa9\""},
      {"x\xffy\xe2\x82", "\"x\xef\xbf\xbdy\xef\xbf\xbd\xef\xbf\xbd\""},
      // Valid in JSON, but they end a line of JavaScript and reorder a
      // rendered page.
      {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaa\xe2\x81\xa9", "\"\\u2028\\u2029\\u202a\\u2069\""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(json_string(row.bytes), row.expected);
  }
}

TEST(XmlText, EscapesMarkupAndWhatXmlCannotHold) {
  struct XmlRow {
    std::string_view bytes;
    std::string_view text;
    std::string_view attribute;
  };
  const XmlRow rows[] = {
      {"<a & \"b\" 'c'> ]]>", "&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt; ]]&gt;",
       "&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt; ]]&gt;"},
      {"1\n2\t3\r4", "1\n2\t3&#xD;4", "1&#xA;2&#x9;3&#xD;4"},
      {"\x01\x1b", "\\x01\\x1b", "\\x01\\x1b"},
      {std::string_view("\0", 1), "\\x00", "\\x00"},
      {"\x7f\xc2\x9b", "&#x7F;&#x9B;", "&#x7F;&#x9B;"},
      {"\xff\xef\xbf\xbe\xc3\xa9", "\\xff\\xef\\xbf\\xbe&#xE9;", "\\xff\\xef\\xbf\\xbe&#xE9;"},
      // Outside ASCII, whatever the plane: no reader's guess at the
      // encoding can break the file.
      {"\xef\xbf\xbd \xe4\xb8\xad \xf0\x9f\x98\x80", "&#xFFFD; &#x4E2D; &#x1F600;",
       "&#xFFFD; &#x4E2D; &#x1F600;"},
      // A tool's literal "\x01" is not the byte 0x01.
      {"\\x01 \x01", "\\\\x01 \\x01", "\\\\x01 \\x01"},
      {"\xe2\x80\xae", "\\u{202e}", "\\u{202e}"},
  };
  for (const XmlRow& row : rows) {
    EXPECT_EQ(xml_text(row.bytes), row.text);
    EXPECT_EQ(xml_text(row.bytes, true), row.attribute);
  }
}

// Each row's text must read back as its bytes by the rule: \\ is a
// backslash, \xNN a byte, \u{N} a character, any other backslash itself.
TEST(ReportText, BackslashesAreDoubledOnlyWhereTheyWouldReadAsAnEscape) {
  const Row rows[] = {
      {"C:\\Users\\kiv\\bin\\kiv.exe", "C:\\Users\\kiv\\bin\\kiv.exe"},
      {"\\x01 \x01", "\\\\x01 \\x01"},
      {"\\xav \\u0 \\u{2} \\", "\\xav \\u0 \\\\u{2} \\"},
      {"a\\\\b", "a\\\\\\b"},
      // Before an escape, the backslash is doubled so the escape stays whole.
      {"\\\x1b", "\\\\\\x1b"},
      {"\\\xff", "\\\\\\xff"},
      {"line\n\tindented\r\n", "line\n\tindented\\x0d\n"},
      {"\x7f\xc2\x9b\xe2\x81\xa6 caf\xc3\xa9", "\\x7f\\u{9b}\\u{2066} caf\xc3\xa9"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(report_text(row.bytes), row.expected) << row.bytes;
  }
}

// A name within a line: a line break in it is an escape of the form's own
// rule, so that it cannot split the line; everything else is as the form
// writes any text, a literal escape's backslash doubled included.
TEST(LineText, ALineBreakInANameIsAnEscape) {
  struct LineRow {
    std::string_view bytes;
    std::string_view report;
    std::string_view xml;
  };
  const LineRow rows[] = {
      {"a\nb\rc\td", "a\\x0ab\\x0dc\td", "a\\x0ab\\x0dc\td"},
      {"lit\\x0a", "lit\\\\x0a", "lit\\\\x0a"},
      // A backslash before a line break is doubled, as before any escape.
      {"d\\\n", "d\\\\\\x0a", "d\\\\\\x0a"},
      {"<&> caf\xc3\xa9 \x01", "<&> caf\xc3\xa9 \\x01", "&lt;&amp;&gt; caf&#xE9; \\x01"},
  };
  for (const LineRow& row : rows) {
    std::ostringstream report;
    write_report_line_text(report, row.bytes);
    EXPECT_EQ(report.str(), row.report) << row.bytes;
    EXPECT_EQ(xml_line_text(row.bytes), row.xml) << row.bytes;
  }
}

}  // namespace
}  // namespace harness
