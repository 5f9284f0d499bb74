/*
 * Checks the termination helpers against tables of inputs and expected results, one loop per
 * table, streaming the input on failure so that the failing row can be told apart. The tests run
 * unchanged on POSIX and Windows: rows use statuses whose meaning is the same on both, and where
 * the platforms differ, one test works out which platform it is on from the results themselves.
 */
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
      {{.exit_code = static_cast<std::int32_t>(0xC0000135u)},
       "exited with status 0xC0000135 (STATUS_DLL_NOT_FOUND)"},
      {{.exit_code = static_cast<std::int32_t>(0xDFFFFFFFu)}, "exited with status 0xDFFFFFFF"},
      // With the customer bit set, a status is the program's own: `return -1`.
      {{.exit_code = static_cast<std::int32_t>(0xE0000000u)}, "exited with code -536870912"},
      {{.exit_code = static_cast<std::int32_t>(0xFFFFFFFFu)}, "exited with code -1"},
  };
  for (const Row& row : rows) {
    // The exit code is streamed as a signed decimal, which names the row that failed.
    EXPECT_EQ(termination_text(row.termination), row.expected) << row.termination.exit_code;
  }
}

TEST(TerminationText, AnUnnamedSignalKeepsItsNumber) {
  // Signal 123 is not in the signal table, so only its number is written; core_dumped adds ", core
  // dumped".
  EXPECT_EQ(termination_text({.exit_code = -1, .signal = 123}), "killed by signal 123");
  EXPECT_EQ(termination_text({.exit_code = -1, .signal = 123, .core_dumped = true}),
            "killed by signal 123, core dumped");
}

// Exit codes 127, 139 and -1 with signal 0 count as normal exits: only a nonzero signal or a
// status from 0xC0000000 to 0xDFFFFFFF makes one abnormal.
TEST(ExitedNormally, OnlyASignalOrAnErrorStatusIsNoExitOfTheProgramsOwn) {
  struct Row {
    Termination termination;
    bool exited;
  };
  const Row rows[] = {
      {{.exit_code = 0}, true},
      {{.exit_code = 127}, true},
      {{.exit_code = 139}, true},
      {{.exit_code = -1}, true},
      {{.exit_code = static_cast<std::int32_t>(0xBFFFFFFFu)}, true},
      {{.exit_code = static_cast<std::int32_t>(0xC0000000u)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xC0000005u)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xC00000FDu)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xC000013Au)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xC0000135u)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xDFFFFFFFu)}, false},
      {{.exit_code = static_cast<std::int32_t>(0xE0000000u)}, true},
      {{.exit_code = -1, .signal = 11, .core_dumped = true}, false},
      {{.exit_code = -1, .signal = 9}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(exited_normally(row.termination), row.exited) << termination_text(row.termination);
  }
  // has_exit_code reads only `signal`, so -1 with signal 0 still has a code while -1 with signal 9
  // has none.
  EXPECT_FALSE(has_exit_code({.exit_code = -1, .signal = 9}));
  EXPECT_TRUE(has_exit_code({.exit_code = -1}));
}

// POSIX observes -1 for a child a signal ended, and exits give 0 to 255;
// Windows children exit with any code, but an error status is no exit.
TEST(OnlyWithoutAnExit, IsMinusOneOnPosixAndAnErrorStatusOnWindows) {
  // Codes from 0 to 255 are ordinary exits on either platform.
  for (const std::int32_t code : {0, 1, 127, 139, 255}) {
    EXPECT_FALSE(only_without_an_exit(code)) << code;
  }
  // The test does not know its platform. On POSIX -1 is the only answer and 0xC0000005, read as a
  // negative int32, is not; on Windows it is the other way round. So the two results must differ,
  // and signal_name(11) is empty only on Windows, where the error status is the one that counts.
  const bool minus_one = only_without_an_exit(-1);
  const bool error_status = only_without_an_exit(static_cast<std::int32_t>(0xC0000005u));
  EXPECT_NE(minus_one, error_status);
  EXPECT_EQ(signal_name(11).empty(), error_status);
}

// 128 is 128 + 0, and no signal 0 exists, so it gets no text. 125 and 255 lie outside 126, 127 and
// 128 + a signal of the table, and are the command's own.
TEST(BashStatusText, NamesWhatBashSaysOfTheCommandAndNothingForItsOwnStatus) {
  struct Row {
    std::int32_t status;
    const char* expected;
  };
  // Signals that POSIX and Cygwin number alike.
  const Row rows[] = {
      {126, "bash could not run the command"},
      {127, "bash could not find the command"},
      {130, "the command was killed by signal 2 (SIGINT)"},
      {137, "the command was killed by signal 9 (SIGKILL)"},
      {139, "the command was killed by signal 11 (SIGSEGV)"},
      {0, ""},
      {1, ""},
      {125, ""},
      {128, ""},
      {255, ""},
      {-1, ""},
      {static_cast<std::int32_t>(0xC0000005u), ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bash_status_text(row.status), row.expected) << row.status;
  }
  // Checks both edges of the signal range: with a maximum of 64, status 192 is named and 193 is
  // empty.
  const int max = bash_signal_max();
  EXPECT_GE(max, 31);
  EXPECT_NE(bash_status_text(128 + max), "");
  EXPECT_EQ(bash_status_text(128 + max + 1), "");
}

// 0xC0000000 is an error status but not one the table names, so it maps to empty, as does 0.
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
      {0xC0000135, "STATUS_DLL_NOT_FOUND"},
      {0xC0000000, ""},
      {0, ""},
  };
  for (const Row& row : rows) {
    // std::hex makes a failing status print as hex, the form the table uses.
    EXPECT_EQ(ntstatus_name(row.status), row.name) << std::hex << row.status;
  }
}

}  // namespace
}  // namespace platform
