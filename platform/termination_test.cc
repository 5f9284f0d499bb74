#include "platform/termination.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform {
namespace {

TEST(TerminationText, NamesHowTheRunEnded) {
  struct Row {
    Termination termination;
    const char* expected;
  };
  const Row rows[] = {
      {{.exit_code = 0}, "exited with code 0"},
      {{.exit_code = 3}, "exited with code 3"},
      {{.exit_code = 255}, "exited with code 255"},
      // Below the error statuses a negative code is an ordinary one.
      {{.exit_code = static_cast<std::int32_t>(0xBFFFFFFFu)}, "exited with code -1073741825"},
      {{.exit_code = static_cast<std::int32_t>(0xC0000005u)},
       "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)"},
      {{.exit_code = static_cast<std::int32_t>(0xC000013Au)},
       "exited with status 0xC000013A (STATUS_CONTROL_C_EXIT)"},
      {{.exit_code = static_cast<std::int32_t>(0xC0000001u)}, "exited with status 0xC0000001"},
      {{.exit_code = static_cast<std::int32_t>(0xFFFFFFFFu)}, "exited with status 0xFFFFFFFF"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(termination_text(row.termination), row.expected) << row.termination.exit_code;
  }
}

TEST(TerminationText, AnUnnamedSignalKeepsItsNumber) {
  EXPECT_EQ(termination_text({.exit_code = -1, .signal = 123}), "killed by signal 123");
  EXPECT_EQ(termination_text({.exit_code = -1, .signal = 123, .core_dumped = true}),
            "killed by signal 123, core dumped");
}

TEST(NtstatusName, NamesTheCommonCrashStatuses) {
  struct Row {
    std::uint32_t status;
    const char* name;
  };
  const Row rows[] = {
      {0xC0000005, "STATUS_ACCESS_VIOLATION"},
      {0xC00000FD, "STATUS_STACK_OVERFLOW"},
      {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"},
      {0xC000001D, "STATUS_ILLEGAL_INSTRUCTION"},
      {0xC0000094, "STATUS_INTEGER_DIVIDE_BY_ZERO"},
      {0xC0000374, "STATUS_HEAP_CORRUPTION"},
      {0xC000013A, "STATUS_CONTROL_C_EXIT"},
      {0xC0000000, ""},
      {0, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ntstatus_name(row.status), row.name) << std::hex << row.status;
  }
}

}  // namespace
}  // namespace platform
