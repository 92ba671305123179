// Files that are there but are no plain readable file: a FIFO, a link to /dev/zero, a folder,
// a link loop. The engine neither waits on them nor reads without end, and says which file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

using Maker = void (*)(const fs::path&);
void Folder(const fs::path& p) { fs::create_directories(p); }
void Fifo(const fs::path& p) { ::mkfifo(p.c_str(), 0600); }
void LinkLoop(const fs::path& p) { fs::create_symlink(p.filename(), p); }
void Zero(const fs::path& p) { fs::create_symlink("/dev/zero", p); }
void NoPermission(const fs::path& p) {
  std::ofstream(p) << "*define\ngame\n*start\nend\n";
  ::chmod(p.c_str(), 0);
}

struct Kind {
  const char* name;
  Maker make;
};
const Kind kKinds[] = {{"Folder", Folder},
                       {"Fifo", Fifo},
                       {"LinkLoop", LinkLoop},
                       {"Zero", Zero},
                       {"NoPermission", NoPermission}};

TEST(UnreadableFiles, AScriptFileThatCannotBeReadIsNamed) {
  for (const Kind& kind : kKinds) {
    if (kind.make == NoPermission && ::geteuid() == 0) continue;  // root reads it
    GameFolder folder;
    kind.make(folder.path() / "0.txt");
    const GameResult run = RunGameIn(folder);
    EXPECT_EQ(run.status, 1) << kind.name;
    EXPECT_NE(run.transcript.find("error: 启动错误: 无法读取剧本档案0.txt。\n"), std::string::npos)
        << kind.name << ": " << run.transcript;
  }
}

TEST(UnreadableFiles, APictureOrReadFileThatIsNoPlainFileIsCannotOpen) {
  for (const Kind& kind : kKinds) {
    if (kind.make == NoPermission) continue;
    GameFolder picture;
    kind.make(picture.path() / "odd.bmp");
    picture.WriteText("0.txt", GameWithStart("bg \"odd.bmp\",1"));
    const GameResult shown = RunGameIn(picture);
    EXPECT_EQ(shown.status, 1) << kind.name;
    EXPECT_NE(shown.transcript.find("error: 读取错误: 无法开启档案odd.bmp。\n"), std::string::npos)
        << kind.name << ": " << shown.transcript;

    GameFolder read;
    kind.make(read.path() / "odd.txt");
    read.WriteText("0.txt", GameWithStart("mov $1,\"kept\"\nreadfile $1,\"odd.txt\""));
    const GameResult text = RunGameIn(read);
    EXPECT_EQ(text.status, 0) << kind.name << ": " << text.transcript;
    EXPECT_EQ(text.str[1], "kept") << kind.name;
  }
}

}  // namespace
}  // namespace korv::test
