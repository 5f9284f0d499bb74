// The --list output, libtest's: `NAME: test` lines and then, unless terse,
// a blank line and the count; or, as JSON, libtest's discovery events:
//
//   {"type":"suite","event":"discovery"}
//   {"type":"test","event":"discovered","name":"golden_a","ignore":false,"ignore_message":""}
//   {"type":"suite","event":"completed","tests":1,"benchmarks":0,"total":1,"ignored":0}
//
// A case has no source line to point to, so the discovered events leave
// libtest's source fields out.
#pragma once

#include <ostream>
#include <span>

#include "harness/case.h"
#include "harness/options.h"

namespace harness {

void write_list(std::span<const Case> selected, ReportFormat format, std::ostream& out);

}  // namespace harness
