// Runs every benchmark, then prints one table: each korv figure beside the reference measured
// in the same run. Pairs are found by name ("X/ours" and "X/reference"); Google Benchmark's own
// lines go to stderr, the table to stdout.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench_support.h"

namespace korv::bench {
namespace {

// These two must equal what Ours() and Reference() append to a name. With other endings both
// halves of a pair would be listed as separate rows with no ratio.
constexpr std::string_view kOursSuffix = "/ours";
constexpr std::string_view kReferenceSuffix = "/reference";

// One benchmark's best run (the fastest over repetitions).
struct Side {
  // Stays false until a run has given a time. While it is false, seconds means nothing and error
  // may say why.
  bool ran = false;
  std::string error;
  double seconds = 0;  // real time per iteration
  std::string label;
  std::map<std::string, double> counters;

  // A counter named "figure" replaces the time where time is not what counts.
  const double* Figure() const {
    auto it = counters.find("figure");
    return it == counters.end() ? nullptr : &it->second;
  }
  // Each side chooses for itself, so a "figure" counter has to be set on both halves of a pair for
  // their ratio to compare like with like.
  double Value() const { return Figure() ? *Figure() : seconds; }
};

struct Row {
  Row(std::string measuredText, Side oursSide, Side referenceSide = {})
      : measured(std::move(measuredText)),
        ours(std::move(oursSide)),
        reference(std::move(referenceSide)) {}

  std::string measured;
  Side ours, reference;
  bool paired = false;   // there is a reference side
  double target = 0;     // 0: none given
  std::string oursNote;  // from the older form
  std::string referenceNote;
};

// The format must hold exactly one conversion for a double. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Join(std::string a, const std::string& b) {
  if (b.empty()) return a;
  return a.empty() ? b : a + "; " + b;
}

// Keeps every benchmark's best run, by its name (with its arguments), in the order they ran.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  using Name = std::pair<std::string, std::string>;  // function name, arguments

  // Colours only on a terminal, so that logs stay plain text.
  TableReporter() : ConsoleReporter(isatty(STDERR_FILENO) ? OO_ColorTabular : OO_Tabular) {
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
  }

  // Receives a batch of finished runs, folds them into results_ and passes the batch on to the
  // console output. Rows() reads the result once all benchmarks are done.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Means, medians and other aggregates arrive here as runs too; only real measurements may
      // compete for the best time.
      if (run.run_type != Run::RT_Iteration) continue;
      const Name name{run.run_name.function_name, run.run_name.args};
      auto [it, inserted] = results_.try_emplace(name);
      // results_ is sorted by name, so order_ keeps the order of first appearance for the table.
      if (inserted) order_.push_back(name);
      Side& side = it->second;
      if (run.error_occurred || run.iterations == 0) {
        // A failure is noted only while no run has succeeded, and a later success clears it: one
        // good repetition is enough for a figure.
        if (!side.ran) side.error = run.error_message.empty() ? "no iterations" : run.error_message;
        continue;
      }
      // The accumulated time covers the whole run: 0.5 s over 1000 iterations gives 0.0005 s for
      // one.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      // Time alone picks the best run, even where a "figure" counter is shown. Label and counters
      // are then replaced along with the time, so that all of them describe the same run.
      if (side.ran && seconds >= side.seconds) continue;
      side.ran = true;
      side.error.clear();
      side.seconds = seconds;
      side.label = run.report_label;
      side.counters.clear();
      for (const auto& [counter, value] : run.counters) side.counters[counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Builds one row for a pair, placed where the first of its halves ran. The older form is tried
  // first, then the name endings; a benchmark that fits neither gets a row of its own without a
  // reference.
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    std::vector<std::string> done;
    // True the first time a key is seen, which keeps the second half of a pair from making a
    // second row.
    auto once = [&](const std::string& key) {
      if (std::find(done.begin(), done.end(), key) != done.end()) return false;
      done.push_back(key);
      return true;
    };
    for (const Name& name : order_) {
      const auto& [function, args] = name;
      if (const Comparison* c = OlderForm(function)) {
        // The leading newline keeps titles of the older form apart from benchmark names in the
        // shared list of keys.
        if (once("\n" + c->title)) rows.push_back(FromComparison(*c));
        continue;
      }
      const bool ours = EndsWith(function, kOursSuffix);
      const bool reference = EndsWith(function, kReferenceSuffix);
      const std::string withArgs = args.empty() ? "" : "/" + args;
      if (!ours && !reference) {
        if (once(function + withArgs)) rows.emplace_back(function + withArgs, Find(name));
        continue;
      }
      // Cuts the ending and puts the arguments back behind it: "sort/ours" with arguments "8"
      // becomes the row "sort/8".
      const std::string prefix =
          function.substr(0, function.size() - (ours ? kOursSuffix : kReferenceSuffix).size());
      if (!once(prefix + withArgs)) continue;
      const Name oursName{prefix + std::string(kOursSuffix), args};
      const Name referenceName{prefix + std::string(kReferenceSuffix), args};
      Row row(prefix + withArgs, Find(oursName), Find(referenceName));
      // Goes by whether the reference was reported, not by whether it succeeded, so a failed
      // reference still shows as "failed" instead of "-".
      row.paired = results_.count(referenceName) > 0;
      if (auto it = row.ours.counters.find("target"); it != row.ours.counters.end())
        row.target = it->second;
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  Side Find(const Name& name) const {
    auto it = results_.find(name);
    return it == results_.end() ? Side{} : it->second;
  }

  // The pointer leads into the list behind Comparisons(), so no comparison may be added while it
  // is in use.
  static const Comparison* OlderForm(const std::string& name) {
    for (const Comparison& c : Comparisons())
      if (c.korvBenchmark == name || c.referenceBenchmark == name) return &c;
    return nullptr;
  }

  // Looks both benchmarks up with empty arguments. Notes are put together in a fixed order: the
  // label, the counting note, notes added under the same title, then the statement rate.
  Row FromComparison(const Comparison& c) const {
    Row row(c.title, Find({c.korvBenchmark, ""}), Find({c.referenceBenchmark, ""}));
    row.paired = true;
    row.target = c.targetRatio;
    row.oursNote = Join(row.ours.label.empty() ? c.korvLabel : row.ours.label, c.countingNote);
    for (const auto& [title, note] : Notes())
      if (title == c.title) row.oursNote = Join(row.oursNote, note);
    // 1000 statements in 0.0005 s give 2.00 M statements/s. Without a successful run the time
    // would be 0, hence the check.
    if (c.statementsPerIteration > 0 && row.ours.ran)
      row.oursNote = Join(row.oursNote, Format("%.2f M statements/s",
                                               c.statementsPerIteration / row.ours.seconds / 1e6));
    row.referenceNote = row.reference.label.empty() ? c.referenceLabel : row.reference.label;
    // The labels already went into the notes; left in place, PrintTable would print them a second
    // time.
    row.ours.label.clear();
    row.reference.label.clear();
    return row;
  }

  std::map<Name, Side> results_;
  std::vector<Name> order_;
};

// A static inside a function is built on first use, so other files can add entries from their own
// static initializers, whatever order those run in.
std::vector<Comparison>& ComparisonList() {
  static std::vector<Comparison> list;
  return list;
}

std::vector<std::pair<std::string, std::string>>& NoteList() {
  static std::vector<std::pair<std::string, std::string>> list;
  return list;
}

std::string TimeText(double seconds) {
  struct Unit {
    double scale;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};
  // Takes the largest unit that gives at least 1, with nanoseconds for all that is smaller, zero
  // included. 0.00025 s becomes "250 us", and the number of decimals shrinks as the value grows.
  for (const Unit& unit : kUnits)
    if (seconds >= unit.scale || unit.scale == 1e-9) {
      const double v = seconds / unit.scale;
      return Format(v >= 100 ? "%.0f " : v >= 10 ? "%.1f " : "%.2f ", v) + unit.name;
    }
  return {};
}

std::string FigureText(const Side& side) {
  // "-" means that nothing was reported for this side, "failed" that it ran into an error.
  if (!side.ran) return side.error.empty() ? "-" : "failed";
  if (const double* figure = side.Figure()) return Format("%.3g", *figure);
  return TimeText(side.seconds);
}

std::string CountersText(const Side& side) {
  std::string text;
  for (const auto& [name, value] : side.counters) {
    if (name == "target" || name == "figure") continue;
    const double size = std::fabs(value);
    // 2500000 shows as "2.5M" and 25000 as "25k", but 5000 stays "5000": the k form starts only at
    // ten thousand.
    const std::string shown = size >= 1e9   ? Format("%.3gG", value / 1e9)
                              : size >= 1e6 ? Format("%.3gM", value / 1e6)
                              : size >= 1e4 ? Format("%.3gk", value / 1e3)
                                            : Format("%.4g", value);
    text += (text.empty() ? "" : ", ") + name + " " + shown;
  }
  return text;
}

void PrintTable(const std::vector<Row>& rows) {
  if (rows.empty()) return;
  std::size_t width = std::string_view("measured").size();
  for (const Row& row : rows) width = std::max(width, row.measured.size());
  const int w = static_cast<int>(width);
  std::printf("\n%-3s %-*s %10s %10s %8s %8s\n", "#", w, "measured", "ours", "reference", "ratio",
              "target");
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::string ratio = "-";
    // A ratio needs a result on both sides and a divisor above zero. 3 ms against 2 ms gives
    // "1.50x".
    if (row.ours.ran && row.reference.ran && row.reference.Value() > 0)
      ratio = Format("%.2fx", row.ours.Value() / row.reference.Value());
    const std::string target = row.target > 0 ? Format("%gx", row.target) : "-";
    std::printf("%-3zu %-*s %10s %10s %8s %8s\n", i + 1, w, row.measured.c_str(),
                FigureText(row.ours).c_str(), row.paired ? FigureText(row.reference).c_str() : "-",
                ratio.c_str(), target.c_str());

    const std::string number = "[" + std::to_string(i + 1) + "] ";
    // Labels, counters and errors can be long, so they are collected under the row's number and
    // printed below the table, keeping its columns aligned.
    auto note = [&](const char* side, const Side& s, const std::string& extra) {
      std::string text = Join(extra, s.label);
      const std::string counters = CountersText(s);
      if (!counters.empty()) text += (text.empty() ? "" : "; ") + counters;
      if (!s.error.empty()) text += (text.empty() ? "" : "; ") + ("failed: " + s.error);
      if (!text.empty()) notes.push_back(number + side + text);
    };
    note(row.paired ? "ours: " : "", row.ours, row.oursNote);
    if (row.paired) note("reference: ", row.reference, row.referenceNote);
  }
  std::printf(
      "\nratio = ours / reference (time per iteration, or the \"figure\" counter); "
      "lower is better\n");
  for (const std::string& line : notes) std::printf("%s\n", line.c_str());
}

}  // namespace

TempDir::TempDir(std::string_view tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("korv-bench-" + std::string(tag) + "-XXXXXX"))
          .string();
  // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer and why
  // path_ is set only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing it, which a destructor
  // must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void AddComparison(Comparison comparison) { ComparisonList().push_back(std::move(comparison)); }
const std::vector<Comparison>& Comparisons() { return ComparisonList(); }

void AddNote(const std::string& title, const std::string& note) {
  // The library may call a benchmark function several times while it looks for an iteration count;
  // the same note would otherwise pile up.
  for (const auto& entry : NoteList())
    if (entry.first == title && entry.second == note) return;
  NoteList().emplace_back(title, note);
}
const std::vector<std::pair<std::string, std::string>>& Notes() { return NoteList(); }

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

}  // namespace korv::bench

int main(int argc, char** argv) {
  // Takes the library's own options out of argv, so whatever is left for the next check is
  // unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korv::bench::TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  korv::bench::PrintTable(reporter.Rows());
  benchmark::Shutdown();
  return 0;
}
