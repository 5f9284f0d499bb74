// Test-only: runs a built copy of the suite as a user would, against fixture
// tools and a fixture project root, in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/temp_dir.h"
#include "suite/testing/e2e_report.h"

namespace suite::e2e {

namespace fs = std::filesystem;

struct SuiteRun {
  int status = 0;
  std::string out;
  std::string err;
};

class SuiteTest : public ::testing::Test {
 protected:
  // The usual fixture root and its copy of the suite.
  SuiteTest();
  // Another root, with the copy of the suite built for it.
  SuiteTest(fs::path root, std::string suite);

  // Fresh fixture root holding the stand-in's golden files and, as its
  // default tool, a shell script that honours the tool's contract.
  void SetUp() override;
  void TearDown() override;

  // The fixture root's copy of the suite, with TMPDIR pointing at a private
  // directory and KIV_BINARY unset unless `env` sets it.
  SuiteRun run_suite(std::vector<std::string> args,
                     std::vector<std::pair<std::string, std::string>> env = {});

  // Writes an executable shell script; returns its path.
  static fs::path write_script(const fs::path& path, const std::string& body);
  // Replaces the fixture root's default tool.
  fs::path write_default_tool(const std::string& body) const;
  void write_golden(const std::string& name, const std::string& bytes) const;
  void remove_golden(const std::string& name) const;

  // The calls the fixture tools logged ("<tag> <args...>" a line), in order.
  std::vector<std::string> logged_calls() const;
  // Whether the private temporary directory is empty: no home left behind.
  bool temp_dir_is_empty() const;

  const fs::path& root() const { return root_; }
  // The copy of the suite this fixture runs.
  const std::string& suite() const { return suite_; }
  // The suite's temporary directory (its TMPDIR), where homes are made.
  const fs::path& temp_dir() const { return tmpdir_->path(); }
  fs::path default_tool() const { return root() / "target/debug/kiv"; }
  const fs::path& scratch() const { return scratch_->path(); }
  fs::path log_path() const { return scratch() / "calls.log"; }

  // A script that behaves as the tool must, logging each call with `tag`.
  static std::string conforming_tool(const std::string& tag);

 private:
  fs::path root_;
  std::string suite_;
  std::optional<platform::TempDir> scratch_;
  std::optional<platform::TempDir> tmpdir_;
};

}  // namespace suite::e2e
