// The temporary files of golden writes that were killed before they ended:
// a golden or dump file is written to a temporary file beside it and renamed
// over it (write_golden), and a kill between the two leaves the temporary
// file behind. The next run that writes into the directory removes those
// that no live run is writing, and any other run names them, so that none
// is ever committed or fetched with the golden files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/reporter.h"
#include "harness/run_modes.h"

namespace support {

struct GoldenTemporaries {
  // The names of the temporary files of golden files (KEY.exitcode,
  // KEY.stdout) in the directory that no live run is writing, sorted: those
  // removed, or, when not asked to remove, those found.
  std::vector<std::string> abandoned;
  // What could not be looked at or removed, each a phrase naming the path
  // and why.
  std::vector<std::string> errors;
};

// The temporary files of golden files in `dir` that no live run is writing
// (platform/temporary_files.h tells them by their lock, never by the process
// id in their names); removed when `remove`. Nothing else in `dir` is
// touched, and a temporary file a live run is writing is left out.
GoldenTemporaries abandoned_golden_temporaries(const std::filesystem::path& dir, bool remove);

// "removed 1 temporary file an interrupted write left in DIR: NAME"; the
// names after the colon are comma-separated.
std::string removed_temporaries_line(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names);

// "DIR holds 2 temporary files an interrupted write left: NAME, NAME; the
// next run with --bless removes them", for a warning.
std::string left_temporaries_warning(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names);

// The fields of the closing words that name them by their whole paths
// (harness::ClosingField): those removed, from both directories, and those
// a run without --bless found in the golden directory and left.
inline constexpr std::string_view kRemovedTemporariesField = "removed_temporaries";
inline constexpr std::string_view kLeftTemporariesField = "left_temporaries";

// What the run does with them and says of them, added to its closing words
// (closing_words): with --bless, those of the golden directory are removed
// and a line after the summary names them; with --dump, those of the dump
// directory; without --bless, those of the golden directory are named in a
// warning and left. Each such line or warning has its files in a field too,
// each only when it names one. What could not be looked at or removed is a
// warning.
void add_golden_temporaries_words(harness::ClosingWords& words, const harness::RunModes& modes);

}  // namespace support
