// Archive indexes from outside: the KPA parser and the second format's reader walk any bytes
// without reading past them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "archive/kpa_index.h"
#include "archive/simple_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t names = 0;
  korv::ParseKpaIndex({data, size}, [&](const korv::KpaEntryView& entry) {
    names += entry.name.size();
    return true;
  });
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  korv::FindInSimpleArchive(in, "a\\b.bmp");
  return names > size ? 1 : 0;
}
