// korv-archive: packs a game's resources into archives, and lists, verifies and unpacks them.
//
//   korv-archive create ARCHIVE [--skip N] [--simple] [--stored|--lzss|--spb|--auto] FILE...
//   korv-archive list ARCHIVE [--skip N] [--simple]
//   korv-archive verify ARCHIVE [--skip N]
//   korv-archive extract ARCHIVE DIR [--skip N] [--simple]
//
// Files are named in the archive as given on the command line, with "\" separators. The
// packing flags apply to the files after them; --auto (the default) packs 24-bit bitmaps as
// spb, other bitmaps with LZSS and everything else stored. --simple writes or reads the
// second archive format (stored entries only).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/kpa_index.h"
#include "archive/lzss.h"
#include "archive/pack.h"
#include "archive/simple_archive.h"
#include "archive/spb.h"
#include "graphics/bmp_reader.h"
#include "graphics/bmp_writer.h"

namespace fs = std::filesystem;
using namespace korv;

namespace {

// Packs files into one of two archive formats and reads them back. Run parses the options first;
// create sends each file through Pack and hands the entries to the builder of the chosen format,
// while list, verify and extract start from ListEntries, and the last two pass each entry to
// Unpack. Both directions share the kind numbers: 0 stored, 1 spb, 2 LZSS. Archives and files are
// held whole in memory. The status is 0 for success, 1 for a failure and 2 for wrong usage.
enum class Packing { kAuto, kStored, kLzss, kSpb };

// Goes by the extension alone, in any case, so A.BMP counts; whether the content is a readable
// bitmap is found out in Pack.
bool PictureIsBmp(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast
  // first.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bmp";
}

int Usage() {
  std::cerr << "usage: korv-archive create ARCHIVE [--skip N] [--simple] "
               "[--stored|--lzss|--spb|--auto] FILE...\n"
               "       korv-archive list|verify ARCHIVE [--skip N] [--simple]\n"
               "       korv-archive extract ARCHIVE DIR [--skip N] [--simple]\n";
  return 2;
}

bool ReadAll(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // For an empty file this inserts nothing and sets the fail bit of s, which is not looked at: the
  // result is an empty string and true.
  s << in.rdbuf();
  out = std::move(s).str();
  return true;
}

// A view, not a copy: the string must outlive it and stay unchanged meanwhile.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string StoredName(const std::string& argument) {
  std::string name = argument;
  // Slashes are turned first, so that one prefix test covers both spellings: "./img/a.bmp" becomes
  // ".\img\a.bmp" and then "img\a.bmp".
  for (char& c : name)
    if (c == '/') c = '\\';
  while (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  return name;
}

bool Pack(const std::string& file, Packing packing, PackedEntry& entry, std::string& error) {
  std::string bytes;
  if (!ReadAll(file, bytes)) {
    error = "cannot read " + file;
    return false;
  }
  entry.name = StoredName(file);
  // The size of the source file, whatever the packing. It is taken here because the stored case
  // moves bytes away below.
  entry.unpackedLength = static_cast<std::uint32_t>(bytes.size());
  const bool bmp = PictureIsBmp(file);
  Surface picture;
  // ReadBmp runs just for names ending in .bmp, and the picture it fills is the one encoded as spb
  // below. A bitmap that cannot be read, has another depth or is compressed is not truecolour:
  // automatic packing gives it LZSS.
  const bool truecolour = bmp && ReadBmp(Bytes(bytes), picture) && picture.fileBitsPerPixel == 24 &&
                          picture.compression == 0;
  if (packing == Packing::kAuto)
    packing = truecolour ? Packing::kSpb : bmp ? Packing::kLzss : Packing::kStored;
  switch (packing) {
    case Packing::kSpb:
      // Reached with --spb given outright; the automatic choice picks spb for truecolour pictures
      // alone.
      if (!truecolour) {
        error = file + ": spb needs an uncompressed 24-bit bitmap";
        return false;
      }
      entry.kind = 1;
      entry.bytes = EncodeSpbPicture(picture);
      return true;
    case Packing::kLzss:
      entry.kind = 2;
      entry.bytes = EncodeLzss(Bytes(bytes));
      return true;
    // kStored: kAuto has been replaced above.
    default:
      entry.kind = 0;
      entry.bytes = std::move(bytes);
      return true;
  }
}

struct Options {
  int skip = 0;
  bool simple = false;
  // Every argument that is not a flag lands in both lists. extract takes its folder from
  // positional, create takes files, where each name carries the packing in force when it was read.
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, Packing>> files;
};

bool ParseOptions(int argc, char** argv, int from, Options& options) {
  // Holds until the next packing flag: in "a.txt --lzss b.txt" the first file is packed
  // automatically and the second with LZSS.
  Packing packing = Packing::kAuto;
  for (int i = from; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --skip with no value after it falls through to the unknown-flag branch and fails the
    // parse.
    if (arg == "--skip" && i + 1 < argc)
      options.skip = std::atoi(argv[++i]);
    else if (arg == "--simple")
      options.simple = true;
    else if (arg == "--stored")
      packing = Packing::kStored;
    else if (arg == "--lzss")
      packing = Packing::kLzss;
    else if (arg == "--spb")
      packing = Packing::kSpb;
    else if (arg == "--auto")
      packing = Packing::kAuto;
    else if (arg.rfind("--", 0) == 0)
      return false;
    else {
      options.positional.push_back(arg);
      options.files.emplace_back(arg, packing);
    }
  }
  return options.skip >= 0 && options.skip <= 3;
}

struct Listed {
  std::string name;
  std::uint8_t kind = 0;
  // Counted from the start of the archive file, unlike the offsets in the index. 64 bits wide, so
  // that adding the base or the skip cannot wrap.
  std::uint64_t position = 0;
  std::uint32_t stored = 0, unpacked = 0;
};

bool ListEntries(const std::string& archive, const Options& options, std::vector<Listed>& out) {
  std::string bytes;
  if (!ReadAll(archive, bytes)) return false;
  if (options.simple) {
    // Walk the index by asking for each name in turn is quadratic; read it directly instead.
    std::istringstream in(bytes);
    // Reads a big-endian number: 01 2C with width 2 gives 300. False when the data ends first.
    auto big = [&](int width, std::uint32_t& v) {
      v = 0;
      for (int i = 0; i < width; ++i) {
        const int c = in.get();
        if (c == EOF) return false;
        v = (v << 8) | static_cast<std::uint32_t>(c);
      }
      return true;
    };
    std::uint32_t count = 0, base = 0;
    // The header is a 2-byte count and the 4-byte base that entry offsets are added to. Each entry
    // is a zero-terminated name, its offset and its length.
    if (!big(2, count) || !big(4, base)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      Listed e;
      std::getline(in, e.name, '\0');
      std::uint32_t offset = 0;
      if (!in || !big(4, offset) || !big(4, e.stored)) return false;
      e.position = std::uint64_t{base} + offset;
      // This format has stored entries alone, so both lengths agree and kind keeps its 0.
      e.unpacked = e.stored;
      out.push_back(std::move(e));
    }
    return true;
  }
  // subspan must not start beyond the end of the data.
  if (bytes.size() < static_cast<std::size_t>(options.skip)) return false;
  const KpaParse result =
      ParseKpaIndex(Bytes(bytes).subspan(options.skip), [&](const KpaEntryView& v) {
        // The parser sees the data without the skipped bytes, so they are added back: offset 40
        // with a skip of 2 lies at 42 in the file.
        out.push_back({std::string(v.name), v.kind, std::uint64_t{v.offset} + options.skip,
                       v.storedLength, v.unpackedLength});
        return true;
      });
  return result == KpaParse::kComplete;
}

// The entry as the game reads it: unpacked bytes, or a bitmap file for spb pictures.
bool Unpack(const std::string& archive, const Listed& e, std::string& out) {
  std::string bytes;
  // substr throws for a start beyond the end. A start right at the end passes, which an empty last
  // entry needs.
  if (!ReadAll(archive, bytes) || e.position > bytes.size()) return false;
  const std::string stored = bytes.substr(e.position, e.stored);
  // substr shortens a range that runs over the end, so a cut-off archive shows up here.
  if (stored.size() != e.stored) return false;
  if (e.kind == 0) {
    out = stored;
    return true;
  }
  if (e.kind == 2) {
    // A new window for each entry, so entries can be unpacked in any order.
    LzssWindow window;
    out.clear();
    DecodeLzss(Bytes(stored), window, out, e.unpacked);
    return out.size() == e.unpacked;
  }
  if (e.kind == 1) {
    Surface picture;
    if (!DecodeSpbPicture(Bytes(stored), picture)) return false;
    // The bitmap file is written anew from the picture, so its size is not compared with
    // e.unpacked.
    out = EncodeBmpFile(picture);
    return true;
  }
  return false;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::string archive = argv[2];
  Options options;
  if (!ParseOptions(argc, argv, 3, options)) return Usage();
  if (command == "create") {
    std::vector<PackedEntry> entries;
    for (const auto& [file, packing] : options.files) {
      PackedEntry entry;
      std::string error;
      if (!Pack(file, packing, entry, error)) {
        std::cerr << "korv-archive: " << error << "\n";
        return 1;
      }
      // Pack has already replaced the bytes with their packed form, so the file is read again to
      // store it as it is.
      if (options.simple && entry.kind != 0) {
        entry.kind = 0;
        if (!ReadAll(file, entry.bytes)) {
          std::cerr << "korv-archive: cannot read " << file << "\n";
          return 1;
        }
      }
      entries.push_back(std::move(entry));
    }
    // The largest count that fits the 2-byte field.
    if (entries.size() > 65535) {
      std::cerr << "korv-archive: at most 65535 entries\n";
      return 1;
    }
    const std::string bytes =
        options.simple ? BuildSimpleArchive(entries) : BuildKpaArchive(entries, options.skip);
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails this late still shows in the test below.
    out.close();
    if (out) return 0;
    std::cerr << "korv-archive: cannot write " << archive << "\n";
    return 1;
  }
  std::vector<Listed> entries;
  if (!ListEntries(archive, options, entries)) {
    std::cerr << "korv-archive: cannot read the index of " << archive << "\n";
    return 1;
  }
  // Indexed by kind, in the order Pack numbers them.
  static const char* kKinds[] = {"stored", "spb", "lzss"};
  if (command == "list") {
    for (const Listed& e : entries)
      std::printf("%-7s %10u %10u  %s\n", e.kind < 3 ? kKinds[e.kind] : "?", e.stored, e.unpacked,
                  e.name.c_str());
    return 0;
  }
  if (command == "verify") {
    int bad = 0;
    // A bad entry does not stop the loop; all of them are named before the status is given.
    for (const Listed& e : entries) {
      std::string unpacked;
      if (!Unpack(archive, e, unpacked)) {
        std::fprintf(stderr, "bad entry: %s\n", e.name.c_str());
        ++bad;
      }
    }
    std::printf("%zu entries, %d bad\n", entries.size(), bad);
    return bad == 0 ? 0 : 1;
  }
  if (command == "extract" && !options.positional.empty()) {
    const fs::path folder = fs::path(options.positional[0]).lexically_normal();
    int failed = 0;
    for (const Listed& e : entries) {
      std::string unpacked;
      std::string relative = e.name;
      for (char& c : relative)
        if (c == '\\') c = '/';
      // Names that would climb out of the folder are refused.
      const fs::path rel = fs::path(relative).lexically_normal();
      // Normalising leaves ".." at the front or nowhere: "a/../../b" becomes "../b" and is
      // refused, "a/../b" becomes "b" and passes. Looking at the first part is therefore enough.
      if (rel.empty() || rel.is_absolute() || *rel.begin() == ".." || rel == ".") {
        std::fprintf(stderr, "refused: %s\n", e.name.c_str());
        ++failed;
        continue;
      }
      if (!Unpack(archive, e, unpacked)) {
        std::fprintf(stderr, "bad entry: %s\n", e.name.c_str());
        ++failed;
        continue;
      }
      const fs::path target = folder / rel;
      std::error_code ec;
      // With ec given, a failure is noted instead of thrown, and is reported together with a
      // failed write below.
      if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out.write(unpacked.data(), static_cast<std::streamsize>(unpacked.size()));
      out.close();
      if (ec || !out) {
        std::fprintf(stderr, "cannot write: %s\n", target.c_str());
        ++failed;
      }
    }
    std::printf("%zu entries extracted, %d not\n", entries.size() - failed, failed);
    return failed == 0 ? 0 : 1;
  }
  // For an unknown command, or extract without a folder. The index has been read by now, so an
  // unreadable archive is reported first, with status 1.
  return Usage();
}

// Every way out is a message and a status, never an abort.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "korv-archive: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "korv-archive: unexpected failure\n";
  }
  // Reached from the handlers alone; Run's own status is returned inside the try.
  return 1;
}
