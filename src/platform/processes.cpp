/*
 * Cuts a Windows command line into arguments, looks for the program in the game folder and then on
 * the search path, and spawns it with that folder as its working directory. Start hands out an id
 * that WaitForExit polls until the child is reaped. Open launches xdg-open without an id; those
 * children are kept in detached_ and reaped by a later Start or Open. Names stay in code page 936
 * for the file lookup and become UTF-8 for the child.
 */
#include "platform/processes.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/files.h"

extern char** environ;

namespace korv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWithExe(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".exe";
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      const char c = line[i];
      if (c == '\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        // Three backslashes and a quote give 3 / 2 = 1 backslash and a literal quote. After an
        // even run the quote stays unread, and the next turn takes it as opening or closing.
        if (i < line.size() && line[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(run, '\\');
        }
        continue;
      }
      if (c == '"') {
        // The text "a ""b"" c" d, quotes included, becomes two arguments: a "b" c, and d. A lone
        // "" outside quotes opens and closes at once, which leaves an empty argument that still
        // counts.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(std::move(arg));
  }
}

// Returns the child's pid, or -1 when the spawn fails. The argv and envp arrays only borrow the
// characters of the strings passed in, so those must stay alive and unchanged until the spawn call
// returns.
pid_t PosixProcesses::Spawn(const std::string& program, bool searchPath,
                            const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnvironment) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) envp.push_back(*e);
  for (const std::string& entry : extraEnvironment)
    envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = files_.Root().native();
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int error =
      searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

void PosixProcesses::ReapFinished() {
  // Zero means the child still runs and stays listed. A pid says it was just reaped, and -1 that
  // there is nothing left to wait for, so both leave the list.
  std::erase_if(detached_, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

int PosixProcesses::Start(std::string_view cp936CommandLine, const std::string& answerFile) {
  ReapFinished();
  std::vector<std::string> args;
  for (const std::string& arg : SplitCommandLine(cp936CommandLine))
    args.push_back(Cp936ToUtf8(arg));
  if (args.empty()) return -1;
  const std::string cp936Program = SplitCommandLine(cp936CommandLine).front();
  std::vector<std::string> environment{"KORV_ANSWER=" + answerFile};

  // Windows finds programs beside the game first, then on the search path.
  std::vector<std::string> names{cp936Program};
  if (EndsWithExe(cp936Program)) names.push_back(cp936Program.substr(0, cp936Program.size() - 4));
  pid_t pid = -1;
  for (const std::string& name : names) {
    if (auto found = files_.Find(name)) pid = Spawn(found->native(), false, args, environment);
    if (pid > 0) break;
  }
  // The separator test uses the UTF-8 name, where a backslash byte is really a backslash; in code
  // page 936 it can also be the second byte of a character.
  if (pid <= 0 && args[0].find('/') == std::string::npos &&
      args[0].find('\\') == std::string::npos) {
    for (const std::string& name : names) {
      pid = Spawn(Cp936ToUtf8(name), true, args, environment);
      if (pid > 0) break;
    }
  }
  if (pid <= 0) return -1;
  const int id = nextId_++;
  running_[id] = pid;
  return id;
}

// Polls about once a millisecond, and at least once even when ms is 0. The entry is erased as soon
// as the child is reaped, because the system may reuse its pid; later calls with that id return
// true at once.
bool PosixProcesses::WaitForExit(int id, int ms) {
  auto it = running_.find(id);
  if (it == running_.end()) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t result = ::waitpid(it->second, &status, WNOHANG);
    if (result == it->second || (result < 0 && errno != EINTR)) {
      running_.erase(it);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool PosixProcesses::Open(std::string_view cp936Target) {
  ReapFinished();
  if (cp936Target.empty()) return false;
  std::string target = Cp936ToUtf8(cp936Target);
  if (auto found = files_.Find(cp936Target)) {
    // The path must be absolute because xdg-open starts in the game folder, not in the engine's
    // current directory.
    target = std::filesystem::absolute(*found).native();
  } else if (target.find(':') == std::string::npos) {
    std::string mapped = target;
    for (char& c : mapped)
      if (c == '\\') c = '/';
    std::error_code ec;
    const std::filesystem::path folder = files_.Root() / mapped;
    if (std::filesystem::is_directory(folder, ec))
      target = std::filesystem::absolute(folder).native();
  }
  // Success from here on means that xdg-open was started, not that it managed to open the target.
  const pid_t pid = Spawn("xdg-open", true, {"xdg-open", target}, {});
  if (pid <= 0) return false;
  detached_.push_back(pid);
  return true;
}

}  // namespace korv
