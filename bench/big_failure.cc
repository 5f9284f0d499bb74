/*
 * Builds one harness case whose check fails with a message of about `bytes` bytes, then runs it
 * through harness::run_main with the report flags that `formats` selects. The case's lambda
 * captures the scenario and size by value and calls one of the two helpers below, each of which
 * sets up a result its check cannot accept. Text and JSON reports go to the null device, and the
 * JUnit file is written through platform::replace_file.
 */
#include "bench/big_failure.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "harness/case.h"
#include "harness/driver.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "support/checks.h"

namespace bench {
namespace {

// Fills standard error with `bytes` copies of 'x' through prepare and commit, so the marker is
// never found and the failure message carries the whole text.
void containment_case(std::size_t bytes) {
  platform::CommandResult run;
  char* at = run.stderr_bytes.prepare(bytes);
  std::fill(at, at + bytes, 'x');
  run.stderr_bytes.commit(bytes);
  support::check_contains(support::stderr_text(run), "READY:testid",
                          "setup stderr should contain 'READY:testid', got: ");
}

// The result is never written, so its standard output cannot equal `bytes` copies of 'x' for any
// nonzero size.
void golden_case(std::size_t bytes) {
  const platform::CommandResult run;
  support::check_bytes_equal(run.stdout_bytes, std::string(bytes, 'x'));
}

}  // namespace

int run_big_failure(BigFailure scenario, int formats, std::size_t bytes,
                    const std::string& null_device, const std::string& junit) {
  // Two streams on one device, so the context gets a distinct out and err.
  std::ofstream out(null_device, std::ios::binary);
  std::ofstream err(null_device, std::ios::binary);
  const std::vector<harness::Case> cases = {{"golden_big", [=] {
                                               scenario == BigFailure::kContainment
                                                   ? containment_case(bytes)
                                                   : golden_case(bytes);
                                             }}};
  std::vector<std::string> args = {"--test-threads=1"};
  // Formats 1 and 3 add JSON and formats 2 and 3 add JUnit; format 0 passes neither flag and keeps
  // the text report.
  if (formats == 1 || formats == 3) args.push_back("--format=json");
  if (formats >= 2) args.push_back("--junit=" + junit);
  // The views point into `args`, which must outlive run_main.
  const std::vector<std::string_view> views(args.begin(), args.end());
  harness::Context context{
      .test_threads_env = {},
      .out = out,
      .err = err,
      .hostname = "bench",
      .replace_file =
          [](const std::string& path, const std::function<void(std::ostream&)>& write) {
            platform::replace_file(platform::path_from_utf8(path), write);
          },
  };
  return harness::run_main(cases, views, context);
}

}  // namespace bench
