// Test helpers for running the kiv binary (or another program) as a child
// process in a scratch directory of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::test_support {

// A fresh directory in the system's temporary directory, removed with all it
// holds on destruction.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  // The status of a normal exit, all 32 bits of it on Windows; -1 when the
  // child was killed by a signal.
  int exit_code = -1;
  std::string out;
  std::string err;

  bool operator==(const RunResult&) const = default;
};

// Shows a result in failure messages with its streams quoted.
void PrintTo(const RunResult& result, std::ostream* os);

struct Invocation {
  std::filesystem::path program;
  // UTF-8; each reaches the child as one argument, unchanged.
  std::vector<std::string> args;
  // QEL_HOME for the child; nullopt removes it from the environment.
  std::optional<std::filesystem::path> qel_home;
  std::string input;
  // The child's working directory, so a stray relative path lands where a
  // test can see it; empty for the test's own.
  std::filesystem::path cwd;
};

// A started program. Its output is collected by wait(); one dropped without
// waiting is killed and reaped.
class Child {
 public:
  explicit Child(const Invocation& invocation);
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  ~Child();

  RunResult wait();

 private:
  // The process and its output pipes, whose types are the platform's.
  struct Running;
  std::unique_ptr<Running> running_;
};

inline RunResult run(const Invocation& invocation) {
  return Child(invocation).wait();
}

// The paths of everything under `root`, relative to it with forward
// slashes, sorted.
std::vector<std::string> tree(const std::filesystem::path& root);

std::string read_file(const std::filesystem::path& path);

// `text` (UTF-8) as a path, and a path's text as UTF-8.
std::filesystem::path utf8_path(std::string_view text);
std::string path_utf8(const std::filesystem::path& path);

}  // namespace kiv::test_support
