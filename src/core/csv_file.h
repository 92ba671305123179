// The one CSV file the script may have open, from csvopen to csvclose or the next
// EngineReset.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace korv {

struct Engine;

struct CsvFile {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  bool open = false;
  std::string name;  // as the script gave it
  std::unique_ptr<std::FILE, Closer> handle;
  bool reading = false;
  bool scrambled = false;
  std::filesystem::path extracted;  // an archive entry to delete at close; empty otherwise
  bool firstRecord = false;
  bool atEnd = false;  // the last read reached the end of the file
};

// Every byte of a scrambled CSV file is combined with this key by exclusive-or.
inline constexpr unsigned char kCsvKey = 0xA5;
// Longest field csvread keeps (the rest of a longer field is read and dropped).
inline constexpr std::size_t kCsvFieldLimit = 511;

// Closes the file and deletes it when it was extracted from an archive.
void CloseCsvFile(Engine& engine);

}  // namespace korv
