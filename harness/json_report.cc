/*
 * Writes a run's events to out_ as JSON objects, one per line, each ended by std::endl or by a
 * line feed that a later std::endl flushes, and writes held-output notices to err_ as text. Waits
 * on held output are summed per case name in output_held_ until that case's finished event reports
 * and erases them. end writes a started and an ignored event for each case never run, then one
 * suite object whose fields follow in a fixed order: counts, shard, leftover homes, blessings,
 * dump, suite fields and the rerun command.
 */
#include "harness/json_report.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "harness/case_text.h"
#include "harness/duration.h"
#include "harness/escape.h"
#include "harness/report.h"

namespace harness {

JsonReport::JsonReport(std::ostream& out, std::ostream& err, bool show_output,
                       std::optional<Shard> shard)
    : out_(out), err_(err), show_output_(show_output), shard_(shard) {}

void JsonReport::begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  out_ << R"({"type":"suite","event":"started","test_count":)" << selected;
  if (shuffle_seed) {
    // The string copy keeps every digit for a reader that parses JSON numbers as doubles, which
    // hold integers exactly only up to 2^53.
    out_ << R"(,"shuffle_seed":)" << *shuffle_seed << R"(,"shuffle_seed_text":")" << *shuffle_seed
         << '"';
  }
  write_shard();
  out_ << '}' << std::endl;
}

void JsonReport::write_shard() {
  if (!shard_) return;
  // The index is written plus one, so index 0 with total 4 reads "shard":1,"shard_count":4.
  out_ << R"(,"shard":)" << shard_->index + 1 << R"(,"shard_count":)" << shard_->total;
}

void JsonReport::case_started(std::string_view name) {
  out_ << R"({"type":"test","event":"started","name":)" << json_string(name) << '}' << std::endl;
}

void JsonReport::case_finished(const CaseResult& result) {
  // Only kPassed is "ok"; an interrupted case is "failed" too, told apart by the reason added
  // below.
  out_ << R"({"type":"test","name":)" << json_string(result.name) << R"(,"event":")"
       << (result.outcome == CaseOutcome::kPassed ? "ok" : "failed") << R"(","exec_time":)"
       << format_seconds(result.duration);
  if (result.outcome == CaseOutcome::kInterrupted) out_ << R"(,"reason":"interrupted")";
  // Erasing the total means a later case with the same name starts again from zero.
  if (auto held = output_held_.find(result.name); held != output_held_.end()) {
    out_ << R"(,"output_held_seconds":)" << format_threshold(held->second);
    output_held_.erase(held);
  }
  // Text goes out for every case that did not pass, and for passed ones only when show_output_ is
  // set.
  if (result.outcome != CaseOutcome::kPassed || show_output_) write_case_text(result);
  out_ << '}' << std::endl;
}

void JsonReport::write_case_text(const CaseResult& result) {
  // With nothing to write, the "stdout" key is left out rather than written empty.
  if (!has_case_text(result, {})) return;
  out_ << R"(,"stdout":")";
  // Message, text and names are each written as bare JSON characters between the quote opened
  // above and the one closed below, so together they form a single "stdout" string.
  harness::write_case_text(
      result, {}, [this](const Message& message) { write_json_message_chars(out_, message); },
      [this](std::string_view text) { write_json_chars(out_, text); },
      [this](std::string_view name) { write_json_chars(out_, name); });
  out_ << '"';
}

void JsonReport::case_slow(std::string_view name, const RunningCommand* running) {
  out_ << R"({"type":"test","event":"timeout","name":)" << json_string(name);
  if (running) {
    out_ << R"(,"command":)" << json_string(running->command) << R"(,"tool_run":)"
         << running->number << R"(,"running_for":)" << format_seconds(running->running_for);
  }
  out_ << '}' << std::endl;
}

void JsonReport::case_output_held(std::string_view name, std::string_view command,
                                  std::chrono::nanoseconds waited) {
  // The notice goes to err_, so that out_ carries JSON objects alone.
  write_output_held_notice(err_, name, command, waited);
  err_ << std::endl;
  auto held = output_held_.find(name);
  // Repeated notices for one case add up: waits of 2s and 3s report 5s at its finished event.
  if (held == output_held_.end()) held = output_held_.emplace(std::string(name), 0).first;
  held->second += waited;
}

void JsonReport::end(const RunEnd& run) {
  const std::string message = run.not_run_message();
  for (std::string_view name : run.not_run) {
    // Both events are closed by "\n"; the suite line's std::endl flushes them.
    out_ << R"({"type":"test","event":"started","name":)" << json_string(name) << "}\n"
         << R"({"type":"test","name":)" << json_string(name) << R"(,"event":"ignored","message":)"
         << json_string(message) << "}\n";
  }
  const OutcomeCounts counts = count_outcomes(run);
  // "failed" folds interrupted cases in, while "interrupted" and "not_run" give them apart;
  // "measured" is always 0.
  out_ << R"({"type":"suite","event":")" << (counts.ok() ? "ok" : "failed") << R"(","passed":)"
       << counts.passed << R"(,"failed":)" << counts.failed + counts.interrupted << R"(,"ignored":)"
       << counts.not_run << R"(,"measured":0,"filtered_out":)" << run.filtered_out
       << R"(,"exec_time":)" << format_seconds(run.elapsed) << R"(,"interrupted":)"
       << counts.interrupted << R"(,"not_run":)" << counts.not_run;
  write_shard();
  write_leftover_homes(run.results);
  write_offered_writes(run);
  write_dump(run);
  write_suite_fields(run.suite_words.fields);
  if (!run.rerun.empty()) out_ << R"(,"rerun":)" << json_string(run.rerun);
  out_ << '}' << std::endl;
}

void JsonReport::write_offered_writes(const RunEnd& run) {
  // With blessing on, both arrays are written, even when empty.
  if (!run.blessing) return;
  // Two passes over the same writes: written ones into "blessed" with their change, the rest into
  // "not_blessed" without it.
  for (const bool written : {true, false}) {
    out_ << (written ? R"(,"blessed":[)" : R"(,"not_blessed":[)");
    bool first = true;
    for (const CaseResult& result : run.results) {
      for (const OfferedWrite& offered : result.offered_writes) {
        if (offered.written != written) continue;
        out_ << (first ? "" : ",") << R"({"name":)" << json_string(result.name) << R"(,"path":)"
             << json_string(offered.path);
        if (written) out_ << R"(,"change":)" << json_string(offered.change);
        out_ << '}';
        first = false;
      }
    }
    out_ << ']';
  }
}

void JsonReport::write_dump(const RunEnd& run) {
  // No dump directory, no dump fields at all.
  if (run.dump_dir.empty()) return;
  std::size_t dumped = 0;
  std::string left_out;
  for (const CaseResult& result : run.results) {
    for (const ImmediateWrite& write : result.immediate_writes) {
      // An empty reason marks a write that was dumped, which is only counted.
      if (write.left_out_because.empty()) {
        ++dumped;
        continue;
      }
      // The array is built in a string so the count, found in the same pass, can be written ahead
      // of it.
      left_out += std::string(left_out.empty() ? "" : ",") + R"({"name":)" +
                  json_string(result.name) + R"(,"path":)" + json_string(write.path) +
                  R"(,"why":)" + json_string(write.left_out_because) + "}";
    }
  }
  out_ << R"(,"dumped":)" << dumped << R"(,"dump_dir":)" << json_string(run.dump_dir)
       << R"(,"not_dumped":[)" << left_out << ']';
}

void JsonReport::write_suite_fields(std::span<const ClosingField> fields) {
  for (const ClosingField& field : fields) {
    out_ << ',' << json_string(field.name) << ":[";
    for (std::size_t i = 0; i < field.values.size(); ++i)
      out_ << (i == 0 ? "" : ",") << json_string(field.values[i]);
    out_ << ']';
  }
}

void JsonReport::write_leftover_homes(std::span<const CaseResult> results) {
  // The key appears only once some path exists; the first path opens the array and `any` decides
  // whether to close it.
  bool any = false;
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes) {
      out_ << (any ? "," : R"(,"leftover_homes":[)") << R"({"name":)" << json_string(result.name)
           << R"(,"path":)" << json_string(path) << '}';
      any = true;
    }
  }
  if (any) out_ << ']';
}

}  // namespace harness
