// Decoding a tool's standard error, which may be long and not always valid.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/utf8.h"

namespace {

// Repeats the line until the text reaches 8 MiB (8u << 20 = 8388608 bytes); the last append can
// carry it slightly past that size.
std::string sample(bool with_invalid) {
  std::string text;
  while (text.size() < (8u << 20)) {
    text += "READY:testid listener caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n";
    // The bytes added after each line are what make the input not always valid.
    if (with_invalid) text += "\xFF\xC0\xAF\xED\xA0\x80";
  }
  return text;
}

// Arg 0 times valid text and Arg 1 the text with the extra bytes; throughput counts input bytes.
void BM_DecodeLossy(benchmark::State& state) {
  const std::string text = sample(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::utf8::decode_lossy(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeLossy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Validation is timed on valid text only.
void BM_IsValid(benchmark::State& state) {
  const std::string text = sample(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::utf8::is_valid(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IsValid)->Unit(benchmark::kMillisecond);

}  // namespace
