// The CSV reader and writer: csvopen, csvclose, csvread, csveof, csvwrite.
#include <cstdio>
#include <string>
#include <system_error>

#include "archive/archive.h"
#include "core/csv_file.h"
#include "core/engine.h"
#include "core/general_commands.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

// The gate for csvread and csvwrite, which stops the script when no file is open.
CsvFile& OpenCsv(Engine& engine) {
  CsvFile& csv = engine.general.csv;
  if (!csv.open) ReportScriptError(engine, Msg::kCaptionError, Msg::kCsvNotOpen);
  return csv;
}

// The next byte, unscrambled; EOF at the end (which the next csveof reports).
int ReadByte(CsvFile& csv) {
  const int c = std::fgetc(csv.handle.get());
  // The end is tested before unscrambling, since combining EOF with the key would turn it into an
  // ordinary number.
  if (c == EOF) {
    csv.atEnd = true;
    return EOF;
  }
  // The same operation scrambles and unscrambles: "0" is 0x30, stored as 0x95, and 0x95 with the
  // key gives 0x30 again.
  return csv.scrambled ? c ^ kCsvKey : c;
}

// One field up to "," or a line feed (consumed) or the end of the file. Carriage returns
// are dropped; a double-byte character is read as a pair. Past kCsvFieldLimit bytes the
// field is read on but no longer kept.
std::string ReadField(CsvFile& csv, bool numeric) {
  std::string field;
  for (;;) {
    const int c = ReadByte(csv);
    // An empty field and a read at the end of the file both return an empty string; atEnd tells
    // them apart.
    if (c == EOF || c == ',' || c == '\n') return field;
    if (c == '\r' || (numeric && (c == ' ' || c == '\t'))) continue;
    if (!numeric && IsLeadByte(static_cast<unsigned char>(c))) {
      const int second = ReadByte(csv);
      if (second == EOF) return field;
      // A pair is kept whole or dropped whole. At 510 bytes it would make 512, over the limit of
      // 511, so neither half is added.
      if (field.size() + 2 <= kCsvFieldLimit) {
        field += static_cast<char>(c);
        field += static_cast<char>(second);
      }
      continue;
    }
    if (field.size() < kCsvFieldLimit) field += static_cast<char>(c);
  }
}

void WriteBytes(CsvFile& csv, std::string_view bytes) {
  std::string out(bytes);
  if (csv.scrambled)
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kCsvKey);
  std::fwrite(out.data(), 1, out.size(), csv.handle.get());
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// One csvwrite value as the text it writes.
std::string ReadCsvValue(Engine& engine) {
  const unsigned char c = SkipBlanks(engine);
  if (c == '%' || c == '+' || c == '-' || IsDigit(c)) return std::to_string(EvalNumber(engine));
  if (c == '"' || c == '$') return EvalString(engine);
  const std::string name = ReadName(engine);
  // String aliases are searched first, so a name in both tables writes the text.
  if (const std::string* text = engine.vars.strAliases.Find(name)) return *text;
  if (const std::int32_t* value = engine.vars.numAliases.Find(name)) return std::to_string(*value);
  ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCsvwriteValue);
}

}  // namespace

void CloseCsvFile(Engine& engine) {
  CsvFile& csv = engine.general.csv;
  // The handle is closed before the extracted file is removed, as some systems refuse to delete an
  // open file. With no file open, each step here does nothing.
  csv.handle.reset();
  if (!csv.extracted.empty()) {
    std::error_code ec;
    std::filesystem::remove(csv.extracted, ec);
  }
  csv = CsvFile{};
}

void cmd_csvopen(Engine& engine) {
  const std::string name = EvalString(engine);
  ExpectComma(engine);
  const std::string mode = EvalString(engine);
  CsvFile& csv = engine.general.csv;
  if (csv.open) ReportScriptError(engine, Msg::kCaptionError, Msg::kCsvAlreadyOpen);
  const bool reading = mode == "r" || mode == "rc";
  const bool writing = mode == "w" || mode == "wc";
  GameFiles& files = engine.platform.files;
  std::filesystem::path path, extracted;
  // An unknown mode or an empty name leaves the path empty, which ends in the same error as a file
  // that cannot be opened.
  if (reading && !name.empty()) {
    if (auto found = files.Find(name)) {
      path = *found;
    } else if (auto entry = ExtractResource(engine, name)) {
      // Set only for a file taken from an archive, so closing never deletes one found directly.
      path = extracted = *entry;
    }
  } else if (writing && !name.empty()) {
    path = files.PathForWrite(name);
  }
  std::FILE* handle = path.empty() ? nullptr : std::fopen(path.c_str(), reading ? "rb" : "wb");
  if (handle == nullptr) {
    // The record is not filled in yet, so CloseCsvFile would not know of the extracted copy; it
    // has to be deleted here.
    if (!extracted.empty()) {
      std::error_code ec;
      std::filesystem::remove(extracted, ec);
    }
    ReportScriptError(engine, Msg::kCaptionError, Msg::kCsvCannotOpen);
  }
  csv.handle.reset(handle);
  csv.open = true;
  csv.name = name;
  csv.reading = reading;
  // A mode that got this far is one of the four valid ones, so two letters mean "rc" or "wc".
  csv.scrambled = mode.size() == 2;
  csv.extracted = extracted;
  csv.firstRecord = writing;
  csv.atEnd = false;
}

void cmd_csvclose(Engine& engine) {
  // The flags are read first because CloseCsvFile resets them.
  if (engine.general.csv.open && !engine.general.csv.reading) engine.platform.files.Refresh();
  CloseCsvFile(engine);
}

void cmd_csvread(Engine& engine) {
  CsvFile& csv = OpenCsv(engine);
  engine.results.number = 0;
  for (bool first = true; first || SkipBlanks(engine) == ','; first = false) {
    if (!first) ExpectComma(engine);
    const std::optional<VariableTarget> target = ReadVariableTarget(engine);
    if (!target) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCsvreadTarget);
    // The target's kind decides how the field is parsed. A line feed ends a field just as a comma
    // does, so with more targets than fields on a line, reading goes on into the next line.
    StoreField(engine, *target, ReadField(csv, target->numeric));
  }
  ApplyLimits(engine.vars);
}

void cmd_csveof(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadCsveofTarget);
  // Set once a read has hit the end: after both fields of "1,2" and a line feed it is still 0, and
  // one more read makes it 1. With no file open it is 0.
  engine.vars.num[n] = engine.general.csv.atEnd ? 1 : 0;
  ApplyLimits(engine.vars);
}

void cmd_csvwrite(Engine& engine) {
  CsvFile& csv = OpenCsv(engine);
  // The line break goes before a record, not after it, so records 1,2 and 3 leave no break at the
  // end of the file.
  std::string record = csv.firstRecord ? "" : "\r\n";
  for (bool first = true; first || SkipBlanks(engine) == ','; first = false) {
    if (!first) {
      ExpectComma(engine);
      record += ',';
    }
    record += ReadCsvValue(engine);
  }
  // Written in one piece after all values are read, so a bad value leaves no partial record in the
  // file.
  WriteBytes(csv, record);
  std::fflush(csv.handle.get());
  csv.firstRecord = false;
}

}  // namespace korv
