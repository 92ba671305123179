// Script text from outside, read by the lint: any bytes as 0.txt of a game must give
// findings, never a crash; the lint writes nothing, so one folder serves every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/engine.h"
#include "lint/lint.h"
#include "platform/headless/headless_backend.h"

namespace {

class GameFolder {
 public:
  GameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korv-lint-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~GameFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(path_ / "0.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GameFolder folder;
  folder.Write(data, size);
  korv::HeadlessOptions options;
  options.gameDir = folder.Path();
  korv::HeadlessBackend backend(options);
  auto engine = std::make_unique<korv::Engine>(backend.platform());
  for (const korv::LintFinding& finding : korv::LintGame(*engine))
    if (finding.file.empty() && finding.line < 0) std::abort();
  return 0;
}
