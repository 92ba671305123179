// The records of the run itself: the start-up state, the interpreter's own settings and
// what the general commands keep between statements.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace korv {

struct StartupState {
  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  std::int32_t globalBorder = 200;
  bool cdFadeOff = false;
  bool debugMarker = false;
  bool restartRequested = false;
  bool quitRequested = false;
  bool gameStarted = false;
  bool audioThreadStarted = false;
  bool firstPass = true;
};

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

struct GeneralState {
  CsvFile csv;
  int programsStarted = 0;  // names each started program's answer file
};

// The interpreter's own settings.
struct CoreSettings {
  bool zenkakko = false;
  bool linepage = false;
  bool linepage2 = false;
  int linepage2Lines = 0;
};

}  // namespace korv
