// The command reference in docs/reference/ names every command of every command table,
// and nothing else: one heading "### name" (or "### name, other") per entry, each with an
// indented example.
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_commands.h"
#include "audio/audio_commands.h"
#include "buttons/button_commands.h"
#include "core/dispatch.h"
#include "graphics/graphics_commands.h"
#include "host/host.h"
#include "menus/menus.h"
#include "movie/movie.h"
#include "persist/persist_commands.h"
#include "plugin/plugin_commands.h"
#include "plugin_api/plugin_api_commands.h"
#include "saves/saves_commands.h"
#include "support/read_file.h"
#include "text/text_commands.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

struct Table {
  const char* name;
  std::span<const CommandEntry> entries;
};

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = {
      {"kCoreCommands", kCoreCommands},           {"kHostCommands", kHostCommands},
      {"kArchiveCommands", kArchiveCommands},     {"kGraphicsCommands", kGraphicsCommands},
      {"kAudioCommands", kAudioCommands},         {"kTextCommands", kTextCommands},
      {"kPersistCommands", kPersistCommands},     {"kPluginCommands", kPluginCommands},
      {"kPluginApiCommands", kPluginApiCommands}, {"kButtonCommands", kButtonCommands},
      {"kSavesCommands", kSavesCommands},         {"kMovieCommands", kMovieCommands},
      {"kMenusCommands", kMenusCommands}};
  return tables;
}

using korv::test::ReadFile;

std::string Trim(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '`' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

struct Entry {
  std::string file;
  bool hasExample = false;  // an indented example line under the heading
};

// Every name under a "### " heading of docs/reference/, with its entry.
std::multimap<std::string, Entry> DocumentedCommands() {
  std::multimap<std::string, Entry> documented;
  for (const auto& file : fs::directory_iterator(fs::path(KORV_DOCS) / "reference")) {
    if (file.path().extension() != ".md") continue;
    std::istringstream lines(ReadFile(file.path()));
    std::vector<std::string> heading;
    Entry entry{file.path().filename().string()};
    const auto close = [&] {
      for (const std::string& name : heading) documented.emplace(name, entry);
      heading.clear();
      entry.hasExample = false;
    };
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("#", 0) == 0) close();
      if (line.rfind("### ", 0) == 0) {
        std::istringstream names(line.substr(4));
        for (std::string name; std::getline(names, name, ',');) heading.push_back(Trim(name));
      } else if (line.rfind("    ", 0) == 0 && !heading.empty()) {
        entry.hasExample = true;
      }
    }
    close();
  }
  return documented;
}

std::set<std::string> TableCommands() {
  std::set<std::string> names;
  for (const Table& table : Tables())
    for (const CommandEntry& entry : table.entries) names.emplace(entry.name);
  return names;
}

TEST(CommandReference, TheTestKnowsEveryTableTheDispatcherMerges) {
  const std::string dispatch = ReadFile(fs::path(KORV_SOURCE) / "src/core/dispatch.cpp");
  const std::size_t start = dispatch.find("kCommandTables[] = {");
  ASSERT_NE(start, std::string::npos);
  const std::string list = dispatch.substr(start, dispatch.find("};", start) - start);
  std::set<std::string> merged;
  const std::regex name(R"(k[A-Za-z]+Commands)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator();
       ++it)
    merged.insert(it->str());
  std::set<std::string> known;
  for (const Table& table : Tables()) known.insert(table.name);
  EXPECT_EQ(merged, known) << "a command table was added or removed: update Tables()";
}

TEST(CommandReference, EveryTableCommandIsReachable) {
  for (const std::string& name : TableCommands()) EXPECT_NE(FindCommand(name), nullptr) << name;
}

TEST(CommandReference, EveryCommandHasOneEntryAndEveryEntryIsACommand) {
  const std::set<std::string> commands = TableCommands();
  const std::multimap<std::string, Entry> documented = DocumentedCommands();
  for (const std::string& name : commands)
    EXPECT_EQ(documented.count(name), 1u) << "command " << name << " needs exactly one \"### "
                                          << name << "\" heading in docs/reference/";
  for (const auto& [name, entry] : documented) {
    EXPECT_TRUE(commands.contains(name)) << "docs/reference/" << entry.file << " documents \""
                                         << name << "\", which no command table holds";
    EXPECT_TRUE(entry.hasExample) << "the entry of " << name << " in docs/reference/" << entry.file
                                  << " has no example (an indented line)";
  }
}

}  // namespace
}  // namespace korv
