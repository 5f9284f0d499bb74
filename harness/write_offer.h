// A file write a case offers rather than makes (under --bless, a golden
// file): the harness decides whether and when, and does it once the case's
// verdict is final, only if the case passed, so that a case that failed or
// was cut short writes nothing. What is written, and how, stays the
// offerer's: the harness knows only what to call it in the report. No two
// cases of a run offer the same file (each golden file belongs to one case),
// so the writes, made as cases end while others run, need no lock.
#pragma once

#include <functional>
#include <string>

namespace harness {

struct WriteOffer {
  // The file, as UTF-8 text.
  std::string path;
  // What changes, old against new, as lines for the report.
  std::string change;
  // Throws a std::exception naming the path when it cannot.
  std::function<void()> write;
};

// An offer as the case's result keeps it: whether it was written.
struct OfferedWrite {
  std::string path;
  // WriteOffer::change.
  std::string change;
  bool written = false;
};

// A file a case writes at once at the user's asking rather than offers
// (under --dump, a value), or leaves out.
struct ImmediateWrite {
  // As UTF-8 text.
  std::string path;
  // Empty when it was written; else why not, as a phrase for the report.
  std::string left_out_because = {};
};

}  // namespace harness
