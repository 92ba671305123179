// korv: the command line, the choice of backend, and the start of the run.
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "command_line.h"
#include "core/engine.h"
#include "core/startup.h"
#include "game_folder.h"
#include "lint/lint.h"
#include "platform/codepage.h"
#include "platform/file_watch.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/speech_dispatcher.h"
#include "script/messages.h"
#include "script/variables.h"

#ifndef KORV_VERSION
#define KORV_VERSION "0.0.0"
#endif

namespace korv {
namespace {

// Kept apart from the 1 that RunLint returns for a script with errors, so a caller can tell a bad
// script from a run that could not start.
constexpr int kExitStartupFailure = 2;

// Carries a message for the user up to main, which prints it after "korv: " and returns
// kExitStartupFailure.
struct StartupFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Zero numbers and empty strings are skipped, so a variable missing from the output holds its
// empty value. Strings are converted from code page 936 to UTF-8 on the way out.
void DumpVariables(const Engine& engine) {
  for (int i = 0; i < kVariableCount; ++i)
    if (engine.vars.num[i] != 0) std::cout << '%' << i << '=' << engine.vars.num[i] << '\n';
  for (int i = 0; i < kVariableCount; ++i)
    if (!engine.vars.str[i].empty())
      std::cout << '$' << i << '=' << Cp936ToUtf8(engine.vars.str[i]) << '\n';
  std::cout.flush();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StartupFailure("cannot read the input file " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error midway would otherwise look like a shorter file; bad() tells it from the normal
  // end of the file.
  if (in.bad()) throw StartupFailure("cannot read the input file " + path.string());
  return bytes;
}

// The transcript stream: stdout for "-", else a new file; none when not asked for.
std::ostream* OpenTranscript(const CommandLine& line, std::unique_ptr<std::ofstream>& file) {
  if (!line.transcript) return nullptr;
  if (*line.transcript == "-") return &std::cout;
  // The caller's unique_ptr owns the stream and the returned pointer only borrows it, so the
  // caller must keep `file` alive as long as anything writes to the transcript. An existing file
  // is emptied.
  file = std::make_unique<std::ofstream>(*line.transcript, std::ios::binary | std::ios::trunc);
  if (!*file) throw StartupFailure("cannot write the transcript " + *line.transcript);
  return file.get();
}

// The game folder becomes the working folder, as games expect. A launcher file or a script
// file names its folder.
std::filesystem::path EnterGameFolder(const std::filesystem::path& named) {
  const std::filesystem::path gameDir = GameFolderOf(named);
  std::error_code ec;
  if (!std::filesystem::is_directory(gameDir, ec))
    throw StartupFailure("not a game folder: " + gameDir.string());
  // Resolved before chdir, because a relative path would point somewhere else once the working
  // folder has changed.
  std::filesystem::path absolute = std::filesystem::canonical(gameDir, ec);
  if (ec) throw StartupFailure("not a game folder: " + gameDir.string());
  if (::chdir(absolute.c_str()) != 0) throw StartupFailure("cannot enter " + absolute.string());
  return absolute;
}

std::function<void(const Engine&)> AtEnd(const CommandLine& line) {
  if (!line.dumpVars) return {};
  return DumpVariables;
}

// Relative paths on the command line are meant from the folder korv was started in. The input is
// therefore read, the transcript opened and the frames folder made absolute before EnterGameFolder
// changes the working folder; a new option that takes a path must be handled before that call too.
int RunHeadless(const CommandLine& line) {
  HeadlessOptions options;
  if (line.inputFile) options.inputText = ReadWholeFile(*line.inputFile);
  // Declared before the backend so that it is destroyed after it, as the backend is given a
  // pointer to this stream.
  std::unique_ptr<std::ofstream> transcriptFile;
  options.transcript = OpenTranscript(line, transcriptFile);
  if (line.framesDir) {
    std::error_code ec;
    std::filesystem::create_directories(*line.framesDir, ec);
    // This test decides, not the error from create_directories: a folder that was already there is
    // fine, while a plain file of that name is not.
    if (!std::filesystem::is_directory(*line.framesDir, ec))
      throw StartupFailure("cannot make the frames folder " + line.framesDir->string());
    options.framesDir = std::filesystem::absolute(*line.framesDir, ec);
  }
  if (line.maxTimeMs) options.maxTimeMs = *line.maxTimeMs;
  if (line.menuFonts) {
    std::istringstream faces(*line.menuFonts);
    // "A,,B" gives two faces, since empty pieces are dropped. Spaces are kept, so "A, B" gives "
    // B" as the second face.
    for (std::string face; std::getline(faces, face, ',');)
      if (!face.empty()) options.menuFaces.push_back(Utf8ToCp936(face));
  }
  options.selfVoicing = line.selfVoicing;
  options.keepSound = false;  // only tests read the mixed sound
  options.gameDir = EnterGameFolder(line.gameDir);
  std::unique_ptr<HeadlessBackend> backend;
  try {
    backend = std::make_unique<HeadlessBackend>(std::move(options));
  } catch (const std::runtime_error& error) {
    throw StartupFailure(error.what());  // a bad input file
  }
  FileWatch watch;
  if (line.watch) backend->platform().watch = &watch;
  return RunGame(backend->platform(), AtEnd(line));
}

// Prints every finding of the lint; 1 when one is an error.
int RunLint(const CommandLine& line) {
  HeadlessOptions options;
  options.gameDir = EnterGameFolder(line.gameDir);
  // The headless backend lets the check run without a display. It is declared before the engine,
  // which is built on its platform, and so outlives it.
  HeadlessBackend backend(std::move(options));
  Engine engine(backend.platform());
  bool error = false;
  for (const LintFinding& finding : LintGame(engine)) {
    std::cout << FormatFinding(finding) << "\n";
    // Warnings alone leave the result at 0.
    error = error || finding.error;
  }
  return error ? 1 : 0;
}

// The order of the steps matters. The transcript is opened while the starting folder is still
// current, the display is checked before the folder chooser needs it, and the instance lock is
// taken before the game runs.
int RunDesktop(const CommandLine& line) {
  if (line.inputFile || line.framesDir || line.maxTimeMs || line.menuFonts)
    std::cerr << "korv: --input, --frames, --max-time and --menu-fonts are for --headless runs; "
                 "ignored\n";
  std::unique_ptr<std::ofstream> transcriptFile;
  std::ostream* transcript = OpenTranscript(line, transcriptFile);
  if (!GtkBackend::Available())
    throw StartupFailure("cannot open a window (no display); --headless runs without one");
  std::filesystem::path named = line.gameDir;
  // Started with no game (from a menu, say): the player picks the game's folder.
  if (!line.gameDirGiven && !HoldsScript(named)) {
    const std::optional<std::filesystem::path> chosen = GtkBackend::ChooseGameFolder();
    if (!chosen) return 0;
    named = *chosen;
  }
  std::filesystem::path gameDir = EnterGameFolder(named);
  GtkBackend backend(gameDir, transcript);
  if (!backend.AcquireInstanceLock()) {
    backend.MessageBox(Text(Msg::kCaptionStartupError), Text(Msg::kSecondInstance),
                       MessageBoxKind::kOkError);
    return kExitStartupFailure;
  }
  // Screens of 1, 4 or 8 bits per pixel are refused; every other depth is taken.
  if (const int depth = backend.ScreenDepth(); depth == 1 || depth == 4 || depth == 8) {
    backend.MessageBox(Text(Msg::kCaptionStartupError), Text(Msg::kColourDepthTooLow),
                       MessageBoxKind::kOk);
    return 0;
  }
  FileWatch watch;
  if (line.watch) backend.platform().watch = &watch;
  SpeechDispatcher speech;
  if (line.selfVoicing) backend.platform().speech = &speech;
  return RunGame(backend.platform(), AtEnd(line));
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  using namespace korv;
  CommandLine line;
  try {
    // Parsing comes before everything else, so "--help" together with an unknown option still
    // reports the error and returns 2.
    line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const CommandLineError& error) {
    std::cerr << "korv: " << error.what() << "\n(korv --help lists the options)\n";
    return kExitStartupFailure;
  }
  // The checks run in order of precedence: help, version, lint, then the choice of backend.
  // "--lint --headless" therefore only lints.
  if (line.help) {
    std::cout << UsageText();
    return 0;
  }
  if (line.version) {
    std::cout << "korv " KORV_VERSION "\n";
    return 0;
  }
  try {
    if (line.lint) return RunLint(line);
    return line.headless ? RunHeadless(line) : RunDesktop(line);
  } catch (const StartupFailure& failure) {
    std::cerr << "korv: " << failure.what() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "korv: " << error.what() << "\n";
  }
  return kExitStartupFailure;
}
