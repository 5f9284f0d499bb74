#include "suite/testing/e2e_fixture-posix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/file.h"

namespace suite::e2e {

std::string SuiteTest::conforming_tool(const std::string& tag) {
  return R"(log() { [ -n "$FIXTURE_LOG" ] && printf '%s\n' "$*" >> "$FIXTURE_LOG"; }
log )" + tag +
         R"( "$@"
case "$1" in
  setup) mkdir -p "$QEL_HOME/kivery/$2" && : > "$QEL_HOME/kivery/$2/ready"
         echo "READY:$2" >&2; exit 0 ;;
  deliver) cat > /dev/null
           if [ -e "$QEL_HOME/kivery/$2/ready" ]; then echo "SENT:$2" >&2; exit 0; fi
           echo "NO_PERCH:$2" >&2; exit 1 ;;
  stop) echo "STOPPED:$2" >&2; exit 0 ;;
  list) echo "No online listeners. Pass --all to include offline." >&2; exit 0 ;;
  cleanup-session|session-resume) exit 0 ;;
  *) echo "unknown command '$1'" >&2; echo "Usage: kiv <command>" >&2; exit 2 ;;
esac
)";
}

void SuiteTest::SetUp() {
  scratch_.emplace(platform::TempDir::create());
  tmpdir_.emplace(platform::TempDir::create());
  fs::remove_all(root());
  fs::create_directories(root() / "tests/golden/kiv");
  fs::copy(fs::path(SOURCE_ROOT) / "tests/golden/kiv", root() / "tests/golden/kiv");
  write_default_tool(conforming_tool("default"));
}

void SuiteTest::TearDown() {
  fs::remove_all(root());
  tmpdir_.reset();
  scratch_.reset();
}

SuiteTest::SuiteTest() : SuiteTest(FIXTURE_ROOT, FIXTURE_SUITE) {}

SuiteTest::SuiteTest(fs::path root, std::string suite)
    : root_(std::move(root)), suite_(std::move(suite)) {}

fs::path SuiteTest::write_script(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  platform::write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

fs::path SuiteTest::write_default_tool(const std::string& body) const {
  return write_script(default_tool(), body);
}

void SuiteTest::write_golden(const std::string& name, const std::string& bytes) const {
  platform::write_file(root() / "tests/golden/kiv" / name, bytes);
}

void SuiteTest::remove_golden(const std::string& name) const {
  fs::remove(root() / "tests/golden/kiv" / name);
}

std::vector<std::string> SuiteTest::logged_calls() const {
  std::vector<std::string> calls;
  std::ifstream in(log_path());
  for (std::string line; std::getline(in, line);)
    calls.push_back(line);
  return calls;
}

bool SuiteTest::temp_dir_is_empty() const {
  return fs::is_empty(tmpdir_->path());
}

SuiteRun SuiteTest::run_suite(std::vector<std::string> args,
                              std::vector<std::pair<std::string, std::string>> env) {
  // The suite under test reads these from its own environment; the test
  // process's values must not leak into it.
  ::unsetenv("KIV_BINARY");
  ::unsetenv("GOLDEN_KIV_TEST_THREADS");
  env.insert(env.begin(),
             {{"TMPDIR", tmpdir_->path().native()}, {"FIXTURE_LOG", log_path().native()}});
  const auto result = platform::run_process({suite_, std::move(args), std::move(env)});
  return {result.exit_code, result.stdout_bytes.str(), result.stderr_bytes.str()};
}

}  // namespace suite::e2e
