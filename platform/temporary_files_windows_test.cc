/*
 * Checks on Windows that a writer's temporary file, held by a child process stopped mid-write, can
 * be taken neither by the cleaner nor by a plain delete until the child is terminated, after which
 * it is removed and the target keeps its old contents. StoppedWriter starts the child probe with
 * the target and a named event, then waits for whichever comes first, that event or the child's
 * exit.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/temporary_files.h"
#include "platform/testing/entry_names.h"
#include "platform/testing/probe_path-windows.h"
#include "platform/unique_handle-windows.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A writer in a process of its own (child_probe stop-writing), stopped in the
// middle of its write until it is killed, as an interrupted --bless is.
class StoppedWriter {
 public:
  explicit StoppedWriter(const fs::path& target) {
    // The process id in the name keeps test processes running at once from sharing an event.
    const std::wstring event_name =
        L"Local\\golden_kiv_writing_" + std::to_wstring(::GetCurrentProcessId());
    // Manual reset and not signalled yet; the child opens it by name, since no handles are
    // inherited.
    const UniqueHandle ready(::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
    if (!ready) return;
    std::wstring command_line = L"\"" + wtf8_to_wide(test::child_probe_path()) +
                                L"\" stop-writing \"" + target.native() + L"\" " + event_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
      return;
    }
    ::CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    const HANDLE either[] = {ready.get(), process_.get()};
    // WAIT_OBJECT_0 means the event, first in the array, was signalled; a child that exits first
    // or a 30-second timeout leaves started_ false.
    started_ = ::WaitForMultipleObjects(2, either, FALSE, 30 * 1000) == WAIT_OBJECT_0;
  }
  ~StoppedWriter() { kill(); }
  StoppedWriter(const StoppedWriter&) = delete;
  StoppedWriter& operator=(const StoppedWriter&) = delete;

  bool started() const { return started_; }
  // Waits up to 30 seconds for the process to end, so that its handle, and the share lock with it,
  // is gone before the test goes on.
  void kill() {
    if (!process_) return;
    ::TerminateProcess(process_.get(), 9);
    ::WaitForSingleObject(process_.get(), 30 * 1000);
    process_.reset();
  }

 private:
  UniqueHandle process_;
  bool started_ = false;
};

TEST(TemporaryFilesWindows, AWriterHoldsItsFileUntilItIsKilledAndThenItIsRemoved) {
  const TempDir dir = TempDir::create();
  const fs::path target = dir.path() / "stop_all.exitcode";
  write_file(target, "0\n");
  StoppedWriter writer(target);
  ASSERT_TRUE(writer.started());

  const std::vector<fs::path> found = temporary_files_in(dir.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(temporary_file_state(found[0]), TemporaryFileState::kBeingWritten);
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kBeingWritten);
  // Nor can anything else take it from the writer.
  EXPECT_FALSE(::DeleteFileW(found[0].c_str()));
  EXPECT_TRUE(fs::exists(found[0]));

  writer.kill();
  EXPECT_EQ(temporary_files_in(dir.path()), found) << "the killed writer leaves its file";
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kAbandoned);
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"stop_all.exitcode"});
  EXPECT_EQ(read_file(target), "0\n");
}

}  // namespace
}  // namespace platform
