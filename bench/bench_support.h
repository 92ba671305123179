// Shared pieces of the benchmarks: temporary game folders and the pairing of each korv
// measurement with its reference, printed as ratios after the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// One line of the ratio table: korv's benchmark against the reference's.
struct Comparison {
  std::string title;
  std::string korvBenchmark;
  std::string referenceBenchmark;
  std::string korvLabel;
  std::string referenceLabel;
  double targetRatio;
  // When set, both sides are also printed as statements per second; each iteration
  // executes this many statements.
  double statementsPerIteration = 0;
  std::string countingNote;
};

// Called at static initialisation by the benchmark files.
void AddComparison(Comparison comparison);
const std::vector<Comparison>& Comparisons();

// Extra facts a benchmark wants printed under its comparison (sizes, counts).
void AddNote(const std::string& title, const std::string& note);
const std::vector<std::pair<std::string, std::string>>& Notes();

}  // namespace korv::bench
