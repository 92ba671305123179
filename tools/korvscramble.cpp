// korvscramble: turns plain script text into a scrambled script file and back.
//   korvscramble pack OUT.zat|OUT.dat FILE...   concatenates FILEs (text mode) and scrambles;
//                                               a FILE saved as UTF-8 with its byte order
//                                               mark is converted to code page 936 first
//   korvscramble unpack IN.zat|IN.dat OUT.txt   unscrambles
// The key follows the extension of the scrambled file's name.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "script/script_keys.h"
#include "script/utf8_script.h"

namespace {

int Usage() {
  std::cerr << "usage: korvscramble pack OUT.zat|OUT.dat FILE...\n"
               "       korvscramble unpack IN.zat|IN.dat OUT.txt\n";
  return 2;
}

bool KeyFor(const std::string& name, unsigned char& key) {
  auto endsWith = [&](const char* suffix) {
    const std::string s(suffix);
    if (name.size() < s.size()) return false;
    std::string tail = name.substr(name.size() - s.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == s;
  };
  if (endsWith(".zat"))
    key = korv::kZatScriptKey;
  else if (endsWith(".dat"))
    key = korv::kDatScriptKey;
  else
    return false;
  return true;
}

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return true;
}

std::string Scramble(std::string bytes, unsigned char key) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
  return bytes;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1], scrambled = argv[2];
  unsigned char key = 0;
  if (!KeyFor(scrambled, key)) {
    std::cerr << "korvscramble: the scrambled file must end in .zat or .dat\n";
    return 2;
  }
  if (mode == "pack") {
    std::string plain;
    for (int i = 3; i < argc; ++i) {
      std::string bytes;
      if (!ReadAll(argv[i], bytes)) {
        std::cerr << "korvscramble: cannot read " << argv[i] << "\n";
        return 1;
      }
      if (auto fault = korv::ConvertUtf8Script(bytes)) {
        std::cerr << argv[i] << ":" << fault->line << ":" << fault->column
                  << ": error: a character that code page 936 cannot hold\n";
        return 1;
      }
      // The engine reads scrambled files in binary: line ends must be single line feeds.
      plain += korv::ToTextMode(bytes);
      if (!plain.empty() && plain.back() != '\n') plain += '\n';
    }
    std::ofstream out(scrambled, std::ios::binary);
    out << Scramble(plain, key);
    out.close();
    if (out) return 0;
    std::cerr << "korvscramble: cannot write " << scrambled << "\n";
    return 1;
  }
  if (mode == "unpack" && argc == 4) {
    std::string bytes;
    if (!ReadAll(scrambled, bytes)) {
      std::cerr << "korvscramble: cannot read " << scrambled << "\n";
      return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << Scramble(bytes, key);
    out.close();
    if (out) return 0;
    std::cerr << "korvscramble: cannot write " << argv[3] << "\n";
    return 1;
  }
  return Usage();
}

// Every way out is a message and a status, never an abort.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "korvscramble: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "korvscramble: unexpected failure\n";
  }
  return 1;
}
