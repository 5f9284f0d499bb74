// Test helpers for running the kiv binary as a child process in a scratch
// directory of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/unique_fd.h"

namespace kiv::testing {

// A fresh directory from mkdtemp, removed with all it holds on destruction.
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
  // The status of a normal exit; -1 when the child was killed by a signal.
  int exit_code = -1;
  std::string out;
  std::string err;

  bool operator==(const RunResult&) const = default;
};

// Shows a result in failure messages with its streams quoted.
void PrintTo(const RunResult& result, std::ostream* os);

struct Invocation {
  std::vector<std::string> args;
  // QEL_HOME for the child; nullopt removes it from the environment.
  std::optional<std::string> qel_home;
  std::string input;
  // The child's working directory, so a stray relative path lands where a
  // test can see it.
  std::filesystem::path cwd;
};

// A started kiv. Its output is collected by wait(); one dropped without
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
  pid_t pid_ = -1;
  UniqueFd out_;
  UniqueFd err_;
};

inline RunResult run_kiv(const Invocation& invocation) {
  return Child(invocation).wait();
}

// The paths of everything under `root`, relative to it and sorted.
std::vector<std::string> tree(const std::filesystem::path& root);

std::string read_file(const std::filesystem::path& path);

}  // namespace kiv::testing
