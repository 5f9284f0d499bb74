#include "platform/byte_buffer.h"

#include <string_view>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ByteBuffer, KeepsEveryByteAcrossGrowth) {
  ByteBuffer buffer;
  std::string expected;
  // Past 20 MiB, so that a platform that moves its storage at some sizes
  // (from the heap to reserved address space on Windows, then to larger
  // reservations) has moved it more than once.
  for (std::size_t chunk = 1; expected.size() < (20u << 20); chunk = chunk * 3 % 70001 + 1) {
    const std::string bytes(chunk, static_cast<char>('a' + chunk % 26));
    // Write into prepared room only part of what was asked for, as read() does.
    char* room = buffer.prepare(bytes.size() + 100);
    std::copy(bytes.begin(), bytes.end(), room);
    buffer.commit(bytes.size());
    expected += bytes;
  }
  buffer.append(std::string_view("\0end", 4));
  expected += std::string("\0end", 4);
  EXPECT_EQ(buffer.size(), expected.size());
  EXPECT_TRUE(buffer == expected);

  ByteBuffer moved = std::move(buffer);
  EXPECT_TRUE(moved == expected);
  EXPECT_TRUE(buffer.empty());
  moved.clear();
  EXPECT_TRUE(moved == "");
}

}  // namespace
}  // namespace platform
