// Writing golden files from what a run observed: blessing an intended change
// into the golden directory, or dumping the values into another directory
// for review. The suite otherwise only reads golden files (golden.h); these
// are the modes a user asks for.
//
// A write is planned first and carried out later, so that the caller decides
// when: a blessed case writes nothing until its verdict is final and it
// passed, and names the files it would have written when it did not.
//
//   if (auto write = plan_exit_code_bless(golden_dir(), exit_code_file_name(key), code)) {
//     // ... once the case has passed:
//     write_golden(*write);
//   }
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

// A golden file's new content, and what it held before.
struct GoldenWrite {
  std::filesystem::path path;
  // What the file held; nothing when it was missing or could not be read
  // (a directory, a FIFO: write_golden refuses those).
  std::optional<std::string> old_bytes;
  std::string new_bytes;
};

// The bytes of an exit-code file for an observed value: the decimal value
// and a line feed ("2\n", "-1\n"). A standard-output file holds the bytes
// themselves.
std::string exit_code_file_bytes(std::int32_t observed);

// The write that brings `dir`/`file_name` to the observed value, or nothing
// when the file already yields it as the check reads it (" 2\r\n" yields 2),
// which is then left byte for byte as it is. A file that is missing or
// cannot be read is always written.
std::optional<GoldenWrite> plan_exit_code_bless(const std::filesystem::path& dir,
                                                std::string_view file_name, std::int32_t observed);
std::optional<GoldenWrite> plan_stdout_bless(const std::filesystem::path& dir,
                                             std::string_view file_name, std::string_view observed);

// The write of an observed value into a dump directory, whatever the file
// there held: the same names and formats as the golden files.
GoldenWrite plan_exit_code_dump(const std::filesystem::path& dir, std::string_view file_name,
                                std::int32_t observed);
GoldenWrite plan_stdout_dump(const std::filesystem::path& dir, std::string_view file_name,
                             std::string_view observed);

// A golden file, or a dump directory, that cannot be written: the message
// names the path and why ("cannot write PATH: No space left on device (os
// error 28)", "cannot make the dump directory PATH: ...").
class GoldenWriteError : public std::runtime_error {
 public:
  GoldenWriteError(const std::string& message, std::filesystem::path path)
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Carries out a planned write (platform::replace_regular_file): the bytes go
// to a temporary file in the file's own directory, renamed over the old one.
// A failure (a full disk, a directory that cannot be written) leaves the old
// file whole and no temporary file behind. A symbolic link is written
// through: the file it names is replaced, beside itself, and the link stays.
// A directory, a FIFO, any other entry that is not a regular file, and a
// link to nothing are refused. Throws GoldenWriteError.
//
// No lock is taken: cases run at once, but no two of them read the same
// golden file (each has its own key), so no two write the same one; the
// temporary names are the process's own and never collide either.
void write_golden(const GoldenWrite& write);

// Makes `dump_dir` ready before any case runs: creates it, and its parents,
// when missing. Refuses one that is not a directory, and one that is
// `golden_dir` itself, told by the file system's identity of the directory
// (another spelling of its path, a link to it), since dumping there would
// bless every case unasked. Throws GoldenWriteError naming `dump_dir`.
void prepare_dump_dir(const std::filesystem::path& dump_dir,
                      const std::filesystem::path& golden_dir);

}  // namespace support
