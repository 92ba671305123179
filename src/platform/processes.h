// Programs and documents started with posix_spawn, never through a shell. Both backends use
// this; the headless one also records what was started.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/platform.h"

namespace korv {

class GameFiles;

// A command line cut into arguments as Windows cuts it: blanks separate; double quotes group
// (a doubled quote inside quotes is one quote); 2n backslashes before a quote are n
// backslashes, 2n + 1 are n and a literal quote; other backslashes are themselves.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

class PosixProcesses final : public Processes {
 public:
  explicit PosixProcesses(GameFiles& files) : files_(files) {}
  PosixProcesses(const PosixProcesses&) = delete;
  PosixProcesses& operator=(const PosixProcesses&) = delete;

  // The program is found in the game folder (any letter case, "\" separators, with or
  // without ".exe"), else a bare name on the PATH.
  int Start(std::string_view cp936CommandLine, const std::string& answerFile) override;
  bool WaitForExit(int id, int ms) override;
  // Through xdg-open; a name of a file or folder in the game folder is passed as its path.
  bool Open(std::string_view cp936Target) override;

 private:
  pid_t Spawn(const std::string& program, bool searchPath, const std::vector<std::string>& args,
              const std::vector<std::string>& extraEnvironment);
  void ReapFinished();

  GameFiles& files_;
  int nextId_ = 1;
  std::map<int, pid_t> running_;
  std::vector<pid_t> detached_;  // xdg-open children, reaped when they end
};

}  // namespace korv
