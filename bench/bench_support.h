// Shared pieces of the benchmarks: temporary game folders, and the names that pair each korv
// measurement with the reference measured in the same run.
//
// A pair is two benchmarks named "<what is measured>/ours" and "<what is measured>/reference"
// (see bench/README.md). bench_main.cpp finds the pairs by name and prints one table of them;
// the reference says what it is with state.SetLabel, ours may add a note the same way, and a
// counter named "target" on ours gives the ratio it aims to stay within.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace korv::bench {

// A folder under the temporary directory, removed with its contents on destruction.
class TempDir {
 public:
  explicit TempDir(std::string_view tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

inline std::string Ours(std::string_view measured) { return std::string(measured) + "/ours"; }
inline std::string Reference(std::string_view measured) {
  return std::string(measured) + "/reference";
}

// Registers `run` under `name`; a non-empty label (what the benchmark is) replaces any label
// the run set itself.
template <class Run>
benchmark::internal::Benchmark* Register(const std::string& name, Run run, std::string label) {
  return benchmark::RegisterBenchmark(name.c_str(), [run, label](benchmark::State& state) {
    run(state);
    if (!label.empty()) state.SetLabel(label);
  });
}

// The ratio (ours / reference) the pair aims to stay within, shown in the table.
inline void SetTarget(benchmark::State& state, double ratio) { state.counters["target"] = ratio; }

// The older way to pair two benchmarks, by their function names, still read into the same
// table. New benchmarks use the names above.
struct Comparison {
  std::string title;
  std::string korvBenchmark;
  std::string referenceBenchmark;
  std::string korvLabel;
  std::string referenceLabel;
  double targetRatio;
  double statementsPerIteration = 0;  // when set, the note gives statements per second
  std::string countingNote;
};
void AddComparison(Comparison comparison);
const std::vector<Comparison>& Comparisons();
// Extra facts printed under a row of the older form (sizes, counts).
void AddNote(const std::string& title, const std::string& note);
const std::vector<std::pair<std::string, std::string>>& Notes();

}  // namespace korv::bench
