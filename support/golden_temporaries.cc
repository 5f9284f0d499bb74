/*
 * Finds, reports and, when asked, removes temporary files left by interrupted golden writes.
 * abandoned_golden_temporaries lists a directory's temporaries through the platform, keeps only
 * those whose target is a golden file name, and asks each one's state, removing it first when
 * asked; errors become phrases rather than exceptions. The line builders turn the sorted names
 * into text. add_golden_temporaries_words chooses per mode whether to clean or only warn, then
 * pushes lines, warnings and whole-path fields into the closing words.
 */
#include "support/golden_temporaries.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "platform/path_text.h"
#include "platform/temporary_files.h"
#include "support/golden.h"

namespace support {
namespace {

// Whether `name` is KEY.exitcode or KEY.stdout for some KEY: the only files
// a golden write makes.
bool is_golden_file_name(std::string_view name) {
  // An empty key yields the bare suffixes; the size check demands a nonempty key, so ".exitcode"
  // alone never matches.
  for (const std::string& suffix : {exit_code_file_name(""), stdout_file_name("")}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

std::string files(std::size_t count) {
  // The singular is used only for exactly one.
  return std::to_string(count) + (count == 1 ? " temporary file" : " temporary files");
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

GoldenTemporaries abandoned_golden_temporaries(const std::filesystem::path& dir, bool remove) {
  GoldenTemporaries found;
  std::vector<std::filesystem::path> candidates;
  try {
    // When the directory cannot be listed, the search ends with one error and no names.
    candidates = platform::temporary_files_in(dir);
  } catch (const platform::Error& error) {
    found.errors.push_back("cannot look for temporary files in " + platform::path_display(dir) +
                           ": " + error.description());
    return found;
  }
  for (const std::filesystem::path& path : candidates) {
    const std::string name = platform::path_to_utf8(path.filename());
    const auto target = platform::temporary_file_target(name);
    // Skips files that are not temporaries and temporaries of anything but a golden file, such as
    // report.xml.tmp5-0 in the test.
    if (!target || !is_golden_file_name(*target)) continue;
    try {
      // With remove, the platform's call does the removal and returns the state; a file held by a
      // live writer comes back in another state and is neither listed nor removed.
      const platform::TemporaryFileState state = remove ? platform::remove_abandoned_temporary(path)
                                                        : platform::temporary_file_state(path);
      if (state == platform::TemporaryFileState::kAbandoned) found.abandoned.push_back(name);
    } catch (const platform::Error& error) {
      // An error on one file is recorded and the loop goes on with the rest.
      found.errors.push_back("cannot " + std::string(remove ? "remove" : "look at") +
                             " the temporary file " + platform::path_display(path) + ": " +
                             error.description());
    }
  }
  // Sorted, so the names come out in the same order whatever order the listing gave.
  std::sort(found.abandoned.begin(), found.abandoned.end());
  return found;
}

std::string removed_temporaries_line(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names) {
  return "removed " + files(names.size()) + " an interrupted write left in " +
         platform::path_display(dir) + ": " + joined(names);
}

std::string left_temporaries_warning(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names) {
  return platform::path_display(dir) + " holds " + files(names.size()) +
         " an interrupted write left: " + joined(names) + "; the next run with --bless removes " +
         (names.size() == 1 ? "it" : "them");
}

void add_golden_temporaries_words(harness::ClosingWords& words, const harness::RunModes& modes) {
  // Both fields are filled first and pushed only if they got values, so an empty field never
  // reaches the closing words.
  harness::ClosingField removed_paths{std::string(kRemovedTemporariesField), {}};
  harness::ClosingField left_paths{std::string(kLeftTemporariesField), {}};
  auto add_paths = [](harness::ClosingField& field, const std::filesystem::path& dir,
                      const std::vector<std::string>& names) {
    for (const std::string& name : names)
      field.values.push_back(platform::path_to_utf8(dir / platform::path_from_utf8(name)));
  };
  // Removes the abandoned temporaries in `dir`; those removed get a line after the summary and
  // their paths in the removed field, and every error becomes a warning.
  auto clean = [&](const std::filesystem::path& dir) {
    GoldenTemporaries removed = abandoned_golden_temporaries(dir, true);
    if (!removed.abandoned.empty()) {
      words.after_summary.push_back(removed_temporaries_line(dir, removed.abandoned));
      add_paths(removed_paths, dir, removed.abandoned);
    }
    for (std::string& error : removed.errors)
      words.warnings.push_back(std::move(error));
  };
  if (modes.bless) {
    clean(golden_dir());
  } else {
    // Without bless the golden directory is only looked at; its abandoned files are named in a
    // warning and left for a run with bless.
    GoldenTemporaries left = abandoned_golden_temporaries(golden_dir(), false);
    if (!left.abandoned.empty()) {
      words.warnings.push_back(left_temporaries_warning(golden_dir(), left.abandoned));
      add_paths(left_paths, golden_dir(), left.abandoned);
    }
    for (std::string& error : left.errors)
      words.warnings.push_back(std::move(error));
  }
  // The dump directory is cleaned under --dump whatever bless says; both cleanups share the
  // removed field.
  if (modes.dump_dir) clean(*modes.dump_dir);
  // When both fields have values, the removed one comes first.
  for (harness::ClosingField* field : {&removed_paths, &left_paths}) {
    if (!field->values.empty()) words.fields.push_back(std::move(*field));
  }
}

}  // namespace support
