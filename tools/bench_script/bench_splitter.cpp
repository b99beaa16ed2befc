// Lines per second that the script runner's statement splitter reads, for
// scripts whose statements stand between long runs of blank lines (empty, or
// four spaces each), at 20,000 and 200,000 lines. The two sizes show whether
// reading stays linear: lines per second should not fall with the larger
// script.
//
//   bench_splitter [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scripts/IBSQLParser.h"

namespace {

// An INSERT, then `count` blank lines, then another INSERT.
std::vector<std::string> BlankRun(int count, const std::string& blank) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count) + 2);
  lines.push_back("INSERT INTO T VALUES (1);");
  lines.insert(lines.end(), static_cast<size_t>(count), blank);
  lines.push_back("INSERT INTO T VALUES (2);");
  return lines;
}

void Split(benchmark::State& state, const std::vector<std::string>& lines) {
  TIBSQLParser parser;
  int statements = 0;
  for (auto _ : state) {
    parser.Start(lines);
    statements = 0;
    while (auto statement = parser.Next()) ++statements;
    benchmark::DoNotOptimize(statements);
  }
  if (statements != 2) state.SkipWithError("the script did not split into its two statements");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_SplitEmptyLines(benchmark::State& state) {
  Split(state, BlankRun(static_cast<int>(state.range(0)), ""));
}

void BM_SplitFourSpaceLines(benchmark::State& state) {
  Split(state, BlankRun(static_cast<int>(state.range(0)), "    "));
}

}  // namespace

BENCHMARK(BM_SplitEmptyLines)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFourSpaceLines)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
