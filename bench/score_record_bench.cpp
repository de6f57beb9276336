// The score server decodes and parses every submission on a request thread;
// these keep an eye on that path and on the game's encoder.

#include <benchmark/benchmark.h>

#include "store/score_record.h"

namespace {

const std::string kRecord =
    vv::BuildScoreRecord("Barracuda|", 4294967295u, 'F', "AbCdEfGhJk1234567890XyZw", "Hello|z=00");

void BM_EncodeRecord(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vv::EncodeRecord(kRecord));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRecord.size()));
}
BENCHMARK(BM_EncodeRecord);

void BM_DecodeAndParseRecord(benchmark::State& state) {
    const std::string letters = vv::EncodeRecord(kRecord);
    for (auto _ : state) {
        auto bytes = vv::DecodeRecord(letters);
        benchmark::DoNotOptimize(vv::ParseScoreRecord(*bytes));
    }
}
BENCHMARK(BM_DecodeAndParseRecord);

} // namespace
