/*
 * Derives what an end-to-end test expects of the suite from the case registry and each case's
 * contract runs, and cuts the pieces a test checks out of a suite's report text. calls_by_case
 * turns each contract run into a CaseCall (its arguments, whether it is piped, the golden files it
 * settles) and rejects a case with no command of its own; calls_of, golden_files_of and every_call
 * all read from it. The report helpers find a case's section by its "---- name stdout ----" header
 * and slice out failure, beside, record and labelled blocks by searching forward for known
 * separators.
 */
#include "suite/testing/e2e_report.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "suite/registry.h"
#include "support/contract.h"
#include "support/golden.h"

namespace suite::e2e {

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& one : registry())
    names.emplace_back(one.name);
  return names;
}

// With five registered cases and `less` of 2 this gives "3".
std::string of_all(std::size_t less) {
  return std::to_string(registry().size() - less);
}

std::string golden_key(const std::string& name) {
  const std::string prefix = "golden_";
  // "golden_help" gives "help"; a name without the prefix throws instead of yielding a wrong key.
  if (!name.starts_with(prefix)) throw std::logic_error("not a case name: " + name);
  return name.substr(prefix.size());
}

namespace {

CaseCall direct(std::span<const std::string_view> args) {
  CaseCall call;
  // Words are joined by single spaces with none in front: {"run", "-q"} gives "run -q".
  for (const auto arg : args)
    call.args += (call.args.empty() ? "" : " ") + std::string(arg);
  return call;
}

// What a case's own command settles: its exit code, and its standard output
// when it compares that.
template <typename Command>
std::vector<std::string> settled_by(const Command& command) {
  std::vector<std::string> files = {support::exit_code_file_name(command.key)};
  if (command.compares_stdout) files.push_back(support::stdout_file_name(command.key));
  return files;
}

CaseCall direct(const contract::DirectCommand& command) {
  CaseCall call = direct(command.args);
  call.golden_files = settled_by(command);
  return call;
}

// What the script runs the tool with: the words after "{}".
CaseCall piped(const contract::PipedCommand& command) {
  // The script marks the tool with "{} ", and everything after those three characters is the
  // argument text: "cat x | {} run -q" yields "run -q".
  const auto tool = command.script.find("{} ");
  if (tool == std::string_view::npos) throw std::logic_error("no tool in a piped script");
  CaseCall call;
  call.args = command.script.substr(tool + 3);
  call.piped = true;
  call.golden_files = settled_by(command);
  return call;
}

// The call a run of the contract makes.
CaseCall call_of(const contract::Run& run) {
  // A direct command is preferred over a piped one; a run with neither becomes a call of its bare
  // args, which settles no golden files.
  CaseCall call = run.direct  ? direct(*run.direct)
                  : run.piped ? piped(*run.piped)
                              : direct(run.args);
  call.after_checks = run.after_checks;
  return call;
}

}  // namespace

std::vector<std::vector<CaseCall>> calls_by_case() {
  std::vector<std::vector<CaseCall>> calls;
  for (const auto& one : registry()) {
    std::vector<CaseCall> made;
    for (const contract::Run& run : contract_runs(one.name))
      made.push_back(call_of(run));
    // Only direct and piped commands set golden_files, so a case whose calls all have none has no
    // command of its own, and its contract throws.
    if (std::none_of(made.begin(), made.end(),
                     [](const CaseCall& call) { return !call.golden_files.empty(); })) {
      throw std::logic_error("the contract of " + std::string(one.name) +
                             " has no command of the case's own (a direct or piped run)");
    }
    calls.push_back(std::move(made));
  }
  return calls;
}

std::vector<CaseCall> calls_of(const std::string& name) {
  const std::vector<std::string> names = case_names();
  const auto at = std::find(names.begin(), names.end(), name);
  if (at == names.end()) throw std::logic_error("not a case of the registry: " + name);
  // Indexing by position is sound because case_names and calls_by_case both walk registry() in the
  // same order; every case's calls are recomputed on each call.
  return calls_by_case()[std::size_t(at - names.begin())];
}

std::vector<std::string> golden_files_of(const std::string& name) {
  std::vector<std::string> files;
  for (const CaseCall& call : calls_of(name))
    files.insert(files.end(), call.golden_files.begin(), call.golden_files.end());
  std::sort(files.begin(), files.end());
  return files;
}

std::string exit_code_mismatch(const std::string& key, const std::string& left,
                               const std::string& right) {
  return "assertion `left == right` failed: exit code mismatch for " + key + "\n  left: " + left +
         "\n right: " + right;
}

std::vector<std::string> every_call(const std::string& direct, const std::string& piped) {
  std::vector<std::string> calls;
  for (const auto& one : calls_by_case()) {
    for (const auto& call : one)
      calls.push_back((call.piped ? piped : direct) + " " + call.args);
  }
  // Each entry is the kind's prefix, a space and the args: piped prefix "bash" and args "run" give
  // "bash run"; sorted, the list does not depend on registry order.
  std::sort(calls.begin(), calls.end());
  return calls;
}

namespace {

// How the lines the harness shows beside a failure's message begin.
constexpr const char* kBesideStarts[] = {"golden file: ", "    --- "};

}  // namespace

std::string failure_block(const std::string& report, const std::string& name) {
  const std::string header = "---- " + name + " stdout ----\n\n";
  const auto start = report.find(header);
  if (start == std::string::npos) return "";
  const auto body = start + header.size();
  // The block ends at the earliest following separator: the next case's section, the failures
  // list, this case's tool-run record, a home line, an interruption or a beside line. npos loses
  // every min unless all are missing, and then the block runs to the report's end.
  auto end = std::min({report.find("\n\n---- ", body), report.find("\n\nfailures:\n", body),
                       report.find("\n\n== " + name + ": tool run ", body),
                       report.find("\n\nhome ", body), report.find("\n\ninterrupted:\n", body)});
  for (const char* beside : kBesideStarts)
    end = std::min(end, report.find(std::string("\n\n") + beside, body));
  std::string block =
      end == std::string::npos ? report.substr(body) : report.substr(body, end - body);
  // Trailing newlines are dropped, so an expected block is written without them.
  while (block.ends_with('\n'))
    block.pop_back();
  return block;
}

std::string record_block(const std::string& report, const std::string& name, std::size_t number) {
  // A record runs from a header such as "== golden_x: tool run 2 ==" up to the first blank line.
  const std::string header = "== " + name + ": tool run " + std::to_string(number) + " ==\n";
  const auto start = report.find(header);
  if (start == std::string::npos) return "";
  const auto body = start + header.size();
  const auto end = report.find("\n\n", body);
  return report.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

std::string record_field(const std::string& record, const std::string& field) {
  const std::string label = field + ": ";
  // A field must start the record or follow a newline, so "code: " does not match inside "exit
  // code: "; at + 1 then skips that newline.
  const auto at = record.starts_with(label) ? 0 : record.find("\n" + label);
  if (at == std::string::npos) return "";
  const auto start = at == 0 ? label.size() : at + 1 + label.size();
  // With no newline after the value, find gives npos and substr takes the rest of the record.
  return record.substr(start, record.find('\n', start) - start);
}

std::string beside_block(const std::string& report, const std::string& name) {
  const std::string block = failure_block(report, name);
  if (block.empty()) return "";
  const std::string header = "---- " + name + " stdout ----\n\n";
  const auto body = report.find(header) + header.size() + block.size();
  // Beside lines start right after the failure block and its blank-line separator; when anything
  // else follows, there are none.
  if (report.compare(body, 2, "\n\n") != 0) return "";
  const auto end =
      std::min({report.find("\n\n---- ", body), report.find("\n\nfailures:\n", body),
                report.find("\n\n== " + name + ": tool run ", body), report.find("\n\nhome ", body),
                report.find("\n\ninterrupted:\n", body)});
  const auto rest = body + 2;
  // end + 1 keeps one newline of the separator found, so the block ends with a newline.
  return report.substr(rest, end == std::string::npos ? std::string::npos : end + 1 - rest);
}

std::string block_after(const std::string& report, const std::string& name,
                        const std::string& label, const std::string& last) {
  const auto section = report.find("---- " + name + " stdout ----\n");
  if (section == std::string::npos) return "";
  // The label is searched only from the case's section onward, and the block returned includes
  // `last`.
  const auto at = report.find(label, section);
  if (at == std::string::npos) return "";
  const auto start = at + label.size();
  const auto end = report.find(last, start);
  if (end == std::string::npos) return "";
  return report.substr(start, end + last.size() - start);
}

bool reported(const std::string& report, const std::string& name, const std::string& outcome) {
  // The line as libtest writes it, with or without --report-time's time.
  const std::string line = "test " + name + " ... " + outcome;
  for (auto at = report.find(line); at != std::string::npos; at = report.find(line, at + 1)) {
    const bool starts_line = at == 0 || report[at - 1] == '\n';
    const std::string_view rest = std::string_view(report).substr(at + line.size());
    // Every occurrence is tried; a match must begin a line and end there or at " <", so text
    // quoted mid-line in other output is not counted.
    if (starts_line && (rest.starts_with('\n') || rest.starts_with(" <"))) return true;
  }
  return false;
}

}  // namespace suite::e2e
