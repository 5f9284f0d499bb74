// The report as libtest's JSON event stream, one object a line, each written
// and flushed as its event happens, so that tools written for libtest's
// stream read it:
//
//   {"type":"suite","event":"started","test_count":3,"shuffle_seed":42,"shuffle_seed_text":"42"}
//   {"type":"test","event":"started","name":"golden_a"}
//   {"type":"test","event":"timeout","name":"golden_a"}
//   {"type":"test","name":"golden_a","event":"ok","exec_time":0.012000000,
//    "output_held_seconds":5}
//   {"type":"test","name":"golden_b","event":"failed","exec_time":0.01,"stdout":"..."}
//   {"type":"test","name":"golden_c","event":"failed","exec_time":3.1,"reason":"interrupted"}
//   {"type":"test","event":"started","name":"golden_d"}
//   {"type":"test","name":"golden_d","event":"ignored","message":"not run: ..."}
//   {"type":"suite","event":"failed","passed":1,"failed":2,"ignored":1,"measured":0,
//    "filtered_out":0,"exec_time":3.2,"interrupted":1,"not_run":1}
//
// (each object on one line). What libtest lacks rides on its shapes as extra
// fields, and never as an event of its own, which some of libtest's typed
// readers reject: the seed of a shuffled run as libtest's number and as a
// string twin, for readers that hold numbers as doubles; an interrupted
// case, a failed event with "reason"; a case that never started, started and
// then ignored with a "message". A case's timeout event is libtest's, for a
// case still running after the slow threshold. The held-output notice goes
// to the error stream as it happens (the text report's line), and the case's
// own event carries "output_held_seconds", the waits of its notices summed.
// So passed + failed + ignored + measured is test_count: the suite's failed
// counts the interrupted cases as well, its ignored the cases not run. A
// failed event's stdout is the case's text (case_text.h): its message, what
// its check showed beside it, its records and what its homes held; with
// --show-output a passing case's ok event carries its records as stdout too.
// The suite's last event names, in "leftover_homes", any home that could not
// be removed, with its case; with --bless, in "blessed" and "not_blessed",
// the files the cases offered (write_offer.h) that were written and those
// that were not (their case did not pass, or the write failed); with
// --dump, in "dumped" and "dump_dir", how many files the cases wrote at
// once into which directory, and in "not_dumped" (name, path, why) those
// they left out; then the fields the suite's closing words give
// (ClosingWords::fields: the golden temporary files the run removed or left
// in place); in "rerun", after a failure, the command that runs the
// failed cases again. A shard's run says which shard it is in both suite
// events, as "shard" (counted from 1, as --partition counts) and
// "shard_count".
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "harness/reporter.h"
#include "harness/shard.h"

namespace harness {

class JsonReport final : public Reporter {
 public:
  // Notices that are no event of libtest's go to `err`; `shard` is the run's,
  // when it runs one.
  JsonReport(std::ostream& out, std::ostream& err, bool show_output = false,
             std::optional<Shard> shard = std::nullopt);

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(std::string_view name) override;
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name, const RunningCommand* running = nullptr) override;
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override;
  void end(const RunEnd& run) override;

 private:
  // The one place a case's text (its failure message and its records)
  // reaches the stream: the "stdout" field, when there is anything for it.
  void write_case_text(const CaseResult& result);
  // The homes that could not be removed, as the suite's last event's
  // "leftover_homes" field; nothing when there are none.
  void write_leftover_homes(std::span<const CaseResult> results);
  // With --bless, the "blessed" (name, path, change) and "not_blessed"
  // (name, path) fields, each a list, empty or not.
  void write_offered_writes(const RunEnd& run);
  // With --dump, the "dumped", "dump_dir" and "not_dumped" fields.
  void write_dump(const RunEnd& run);
  // Each of the suite's fields as an array of strings.
  void write_suite_fields(std::span<const ClosingField> fields);
  void write_shard();

  std::ostream& out_;
  std::ostream& err_;
  bool show_output_;
  std::optional<Shard> shard_;
  // The held-output waits of the cases still running, to go on their events.
  std::map<std::string, std::chrono::nanoseconds, std::less<>> output_held_;
};

}  // namespace harness
