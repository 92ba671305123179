// Save slot files as read back from disk: any bytes parse without a fault or a read past
// them, a record holds exactly what its shape asks for, and the comment reader stays inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "saves/slot_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korv::SlotShape shape;
  // The first three bytes choose the shape, so small borders and arrays are reached too.
  if (size >= 3) {
    shape.border = data[0] == 0xFF ? 200 : data[0] % 8;  // 0xFF: a game's usual border
    shape.maxPages = data[1] % 20;
    for (int i = 0; i < data[2] % 4; ++i)
      shape.arraySizes.push_back(static_cast<std::size_t>(i + 1));
    data += 3;
    size -= 3;
  }
  const korv::SlotParse parse = korv::ParseSlotFile(std::span(data, size), shape);
  if (parse.record) {
    const korv::SlotRecord& r = *parse.record;
    std::size_t elements = 0;
    for (std::size_t n : shape.arraySizes) elements += n;
    if (r.sprites.size() != 1000 || r.num.size() != static_cast<std::size_t>(shape.border) ||
        r.arrayElements.size() != elements || r.calls.size() > 1000 ||
        r.pages.size() > static_cast<std::size_t>(shape.maxPages) || r.line < 0 || r.colons < 0)
      std::abort();
  } else if (parse.damage.field < 1 || parse.damage.field > korv::kSlotFieldCount ||
             parse.damage.offset > size) {
    std::abort();
  }
  const std::string comment =
      korv::SlotComment(std::string_view(reinterpret_cast<const char*>(data), size));
  if (comment.size() > size) std::abort();
  return 0;
}
