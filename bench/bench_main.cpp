// Runs every benchmark, then prints each korv figure beside its reference from the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "bench_support.h"

namespace korv::bench {
namespace {

std::vector<Comparison>& ComparisonList() {
  static std::vector<Comparison> list;
  return list;
}

std::vector<std::pair<std::string, std::string>>& NoteList() {
  static std::vector<std::pair<std::string, std::string>> list;
  return list;
}

// Keeps the fastest seconds-per-iteration of each benchmark (over repetitions, if any).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that logs stay plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
        continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [it, inserted] = best_.emplace(run.run_name.function_name, seconds);
      if (!inserted && seconds < it->second) it->second = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const double* Seconds(const std::string& name) const {
    auto it = best_.find(name);
    return it == best_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, double> best_;
};

void PrintTime(const std::string& label, double seconds, double statements) {
  std::printf("  %-36s %10.2f ms", label.c_str(), seconds * 1e3);
  if (statements > 0) std::printf("   %8.2f M statements/s", statements / seconds / 1e6);
  std::printf("\n");
}

void PrintComparisons(const RatioReporter& reporter) {
  std::printf("\nkorv against references measured in the same run "
              "(ratio = korv time / reference time, lower is better)\n");
  for (const Comparison& c : Comparisons()) {
    const double* korv = reporter.Seconds(c.korvBenchmark);
    const double* reference = reporter.Seconds(c.referenceBenchmark);
    if (!korv && !reference) continue;  // filtered out
    std::printf("\n%s\n", c.title.c_str());
    for (const auto& [title, note] : Notes())
      if (title == c.title) std::printf("  %s\n", note.c_str());
    if (!c.countingNote.empty()) std::printf("  %s\n", c.countingNote.c_str());
    if (korv) PrintTime(c.korvLabel, *korv, c.statementsPerIteration);
    if (reference) PrintTime(c.referenceLabel, *reference, c.statementsPerIteration);
    if (korv && reference)
      std::printf("  %-36s %10.2fx   (target: within %.0fx)\n", "ratio", *korv / *reference,
                  c.targetRatio);
    else
      std::printf("  ratio not available: a side did not run or failed (see above)\n");
  }
}

}  // namespace

TempDir::TempDir(std::string_view tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("korv-bench-" + std::string(tag) + "-XXXXXX"))
          .string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

void AddComparison(Comparison comparison) { ComparisonList().push_back(std::move(comparison)); }
const std::vector<Comparison>& Comparisons() { return ComparisonList(); }

void AddNote(const std::string& title, const std::string& note) {
  for (const auto& entry : NoteList())
    if (entry.first == title && entry.second == note) return;
  NoteList().emplace_back(title, note);
}
const std::vector<std::pair<std::string, std::string>>& Notes() { return NoteList(); }

}  // namespace korv::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  korv::bench::PrintComparisons(reporter);
  benchmark::Shutdown();
  return 0;
}
