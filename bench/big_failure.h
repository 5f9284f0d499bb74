// A whole run of the harness over one case whose failure message is big, for
// measuring what such a failure costs from the check that makes its message
// to the last report that writes it.
//
//   containment: a tool's standard error of N bytes without the marker, so
//     the message carries the whole text after ", got: ".
//   golden: an expected standard output of N bytes that the tool's (empty)
//     output does not match, so the message carries its byte list.
//
// Formats: 0 the text report, 1 JSON, 2 text and JUnit, 3 JSON and JUnit.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

enum class BigFailure { kContainment = 0, kGolden = 1 };

// Runs the case on the runner's thread, then every report asked for, the
// text or JSON to `null_device` and the JUnit file to `junit`. Returns the
// run's exit status, which is 101 when the case failed as it should.
int run_big_failure(BigFailure scenario, int formats, std::size_t bytes,
                    const std::string& null_device, const std::string& junit);

}  // namespace bench
