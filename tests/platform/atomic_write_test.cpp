// The atomic writer: a write that fails or is cut off leaves the old file whole.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/null_platform.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace korv::test {
namespace {

using korv::test::ReadFile;

int FilesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTestFolder();
    target_ = folder_ / "out.bmp";
    std::ofstream(target_, std::ios::binary) << old_;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the write in a child whose files may hold at most 4096 bytes, so the write stops
  // half-way; the child ends by the signal (ignored: false) or by the write's own answer.
  int WriteInLimitedChild(bool ignoreSignal) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (ignoreSignal) std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const bool written = WriteFileAtomically(target_, std::string(1 << 20, 'n'));
      ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  fs::path folder_, target_;
  const std::string old_ = "old picture bytes";
};

TEST_F(AtomicWrite, ReplacesTheFileWhole) {
  EXPECT_TRUE(WriteFileAtomically(target_, "new"));
  EXPECT_EQ(ReadFile(target_), "new");
  EXPECT_EQ(FilesIn(folder_), 1);
}

TEST_F(AtomicWrite, AKilledWriteLeavesTheOldFileWhole) {
  const int status = WriteInLimitedChild(false);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadFile(target_), old_);
}

TEST_F(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const int status = WriteInLimitedChild(true);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(target_), old_);
  EXPECT_EQ(FilesIn(folder_), 1);
}

TEST_F(AtomicWrite, AFailedRenameLeavesTheOldEntryAndNoTemporary) {
  const fs::path busy = folder_ / "busy";
  fs::create_directories(busy / "inside");
  EXPECT_FALSE(WriteFileAtomically(busy, "x"));
  EXPECT_TRUE(fs::is_directory(busy / "inside"));
  EXPECT_EQ(FilesIn(folder_), 2);
}

}  // namespace
}  // namespace korv::test
