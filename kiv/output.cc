/*
 * Sends result lines to standard output and diagnostics to standard error, each as raw bytes plus
 * a line feed.
 */
#include "kiv/output.h"

#include <cstdio>
#include <string_view>

#include "kiv/errors.h"

namespace kiv {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
}

}  // namespace

void say(std::string_view line) {
  write_line(stderr, line);
}

void print_line(std::string_view line) {
  write_line(stdout, line);
}

void finish_output() {
  // ferror also catches an earlier failed write that fflush alone would not report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw Failure("cannot write to standard output");
  }
}

}  // namespace kiv
