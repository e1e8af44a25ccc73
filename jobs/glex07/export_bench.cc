// Micro-benchmarks of the export's hot pieces: the general number format, the
// label look-up, the record assembly (line splitting) and the code-page
// encoding.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "jobs/glex07/account_labels.h"
#include "platform/codepage.h"
#include "platform/float_format.h"
#include "platform/string_list.h"

namespace {

// The number format over 4096 values: whole numbers up to `most` divided by `divisor`.
void AppendFloats(benchmark::State& state, int most, double divisor) {
  std::mt19937 rng(7);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) values.push_back(std::uniform_int_distribution<int>(0, most)(rng) / divisor);
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    qrv::AppendFloat(out, values[i++ & 4095]);
    benchmark::DoNotOptimize(out.data());
  }
}
// Amounts with two decimals: the format's fast path.
void BM_AppendFloat(benchmark::State& state) { AppendFloats(state, 10000000, 1e2); }
BENCHMARK(BM_AppendFloat);
// Values beyond two decimals (exchange rates, quantities): the general path.
void BM_AppendFloatManyDecimals(benchmark::State& state) { AppendFloats(state, 100000000, 1e7); }
BENCHMARK(BM_AppendFloatManyDecimals);

void BM_LabelLookup(benchmark::State& state) {
  qrv::glex07::AccountLabels labels;
  std::vector<std::string> codes;
  for (int i = 0; i < 5000; ++i) {
    std::string top = std::to_string(1000 + i / 25);
    std::string code = top + std::to_string(10 + i % 25);
    labels.AddTreeRow(top, top);
    labels.AddTreeRow(top, code);
    codes.push_back(code);
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(labels.Label(codes[i++ % codes.size()]).size());
}
BENCHMARK(BM_LabelLookup);

void BM_RecordAssemblyAndSplit(benchmark::State& state) {
  const std::string record =
      "\"1002-01-03\"\t\"2003-01-16\"\t\"记\"\t\"R10002\"\t0\t\"收到货款\"\t40\t0\t0\t0\t5."
      "3333\t0\t\"USD\"\t7.5";
  std::string text;
  for (int i = 0; i < 10000; ++i) text += record + "\r\n";
  for (auto _ : state) {
    std::string out;
    out.reserve(text.size());
    qrv::AppendNormalizedLines(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RecordAssemblyAndSplit);

void BM_EncodeGbk(benchmark::State& state) {
  const qrv::CodePageEncoder& gbk = qrv::CodePageEncoder::For("936");
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text +=
        "\"1002-01-03\"\t\"2003-01-16\"\t\"记\"\t\"R10002\"\t0\t\"收到货款\"\t40\t0\t0\t0\t5."
        "3333\t0\t\"USD\"\t7.5\r\n";
  }
  for (auto _ : state) {
    std::string out;
    out.reserve(text.size());
    std::string bad;
    benchmark::DoNotOptimize(gbk.Encode(text, out, &bad));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EncodeGbk);

}  // namespace

BENCHMARK_MAIN();
