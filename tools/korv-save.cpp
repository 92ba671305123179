// korv-save: prints a save slot file ("saveN.dat") field by field, and where a damaged one
// stops making sense.
//
//   korv-save [--border N] [--arrays COUNT,COUNT,...] [--pages N] FILE
//
// The file does not say how many variables and array elements it holds: --border is the
// game's global-variable border (";value" header, default 200) and --arrays the element
// count of each array the game declares with dim, in declaration order (default none).
// --pages bounds the lookback pages (the game's maxkaisoupage; default no bound). Texts are
// shown converted from code page 936. Exit status: 0 for a whole file, 1 for a damaged one,
// 2 for a usage error or an unreadable file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "saves/slot_record.h"

using namespace korv;

namespace {

int Usage() {
  std::cerr << "usage: korv-save [--border N] [--arrays COUNT,COUNT,...] [--pages N] FILE\n";
  return 2;
}

// Accepts a whole decimal number from 0 to 16777216 (1 << 24). strtol stops at the first character
// it cannot use, so "12x" leaves end on the 'x' and is refused; an empty text would parse as 0 and
// needs its own test. A number too big for long is clamped by strtol and then fails the upper
// limit. out is written even when the result is false.
bool ParseCount(const std::string& text, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == 0 && out >= 0 && out <= 1 << 24;
}

std::string Quoted(const std::string& bytes) { return "\"" + Cp936ToUtf8(bytes) + "\""; }

// The label comes from the field number alone, so a wrong number here prints a value under another
// field's name.
void Line(int field, const std::string& value) {
  std::cout << field << " " << SlotFieldName(field) << ": " << value << "\n";
}
void Line(int field, std::int32_t value) { Line(field, std::to_string(value)); }

// Field numbers are written out by hand and must stay in step with SlotFieldName, which main also
// uses to name the damaged field.
void Print(const SlotRecord& r) {
  Line(1, r.format);
  Line(2, r.bold);
  Line(3, r.shadow);
  Line(4, r.pageLength);
  Line(5, r.rightClickOn);
  Line(6, r.red);
  Line(7, r.blue);
  Line(8, r.green);
  Line(9, Quoted(r.cursorTags[0]));
  Line(10, Quoted(r.cursorTags[1]));
  Line(11, r.windowEffectKind);
  Line(12, r.windowEffectDuration);
  Line(13, Quoted(r.windowEffectImage));
  // Position in this array decides the field number: textX at index 0 is field 14 and speed at
  // index 9 is field 23. Inserting or reordering an entry mislabels those after it.
  const std::int32_t geometry[] = {r.textX,        r.textY,      r.charsPerLine, r.lines,
                                   r.fontWidth,    r.fontHeight, r.spacingX,     r.spacingY,
                                   r.windowColour, r.speed};
  for (int i = 0; i < 10; ++i) Line(14 + i, geometry[i]);
  for (int i = 0; i < 4; ++i) Line(24 + i, r.windowRect[i]);
  Line(28, Quoted(r.windowTag));
  for (int i = 0; i < 2; ++i) Line(29 + i, r.cursorRelative[i]);
  for (int i = 0; i < 2; ++i) Line(31 + i, r.cursorX[i]);
  for (int i = 0; i < 2; ++i) Line(33 + i, r.cursorY[i]);
  Line(35, Quoted(r.background));
  for (int i = 0; i < 3; ++i) Line(36 + i, Quoted(r.characterTags[i]));
  for (int i = 0; i < 3; ++i) Line(39 + i, r.characterX[i]);
  for (int i = 0; i < 3; ++i) Line(42 + i, r.characterY[i]);
  for (int i = 0; i < 3; ++i) Line(45 + i, r.characterCell[i]);
  for (int i = 0; i < 3; ++i) Line(48 + i, r.characterAlpha[i]);
  int used = 0;
  // In use means having a tag; each comparison adds 0 or 1.
  for (const StagedSprite& s : r.sprites) used += !s.tag.empty();
  Line(51, std::to_string(used) + " of " + std::to_string(r.sprites.size()) + " in use");
  for (std::size_t n = 0; n < r.sprites.size(); ++n) {
    const StagedSprite& s = r.sprites[n];
    // Stricter than the count above: an untagged sprite with x 5 is still listed though not
    // counted. Alpha is not tested, so an untagged sprite differing only in alpha stays hidden.
    if (s.tag.empty() && s.x == 0 && s.y == 0 && s.visible == 0 && s.cell == 0) continue;
    std::cout << "  sprite " << n << ": " << Quoted(s.tag) << " x " << s.x << " y " << s.y
              << " visible " << s.visible << " cell " << s.cell << " alpha " << s.alpha << "\n";
  }
  Line(52, std::to_string(r.num.size()) + " local variables");
  // num and str are walked with one index, so str must be at least as long as num. Zeros and empty
  // texts are left out to keep the list short.
  for (std::size_t i = 0; i < r.num.size(); ++i) {
    if (r.num[i] != 0) std::cout << "  %" << i << " = " << r.num[i] << "\n";
    if (!r.str[i].empty()) std::cout << "  $" << i << " = " << Quoted(r.str[i]) << "\n";
  }
  // Entries 3 and 7 print as "depth 2 3 7"; an empty stack prints "depth 0".
  std::string calls = "depth " + std::to_string(r.calls.size());
  for (std::int32_t slot : r.calls) calls += " " + std::to_string(slot);
  Line(53, calls);
  Line(54, r.monochrome);
  for (int i = 0; i < 3; ++i) Line(55 + i, r.tint[i]);
  Line(58, r.negative);
  Line(59, Quoted(r.midiName));
  Line(60, Quoted(r.waveName));
  // Same scheme as geometry: cdTrack is field 61 and musicSave field 66, just before musicName at
  // 67.
  const std::int32_t loops[] = {r.cdTrack, r.midiLoop,  r.waveLoop,
                                r.cdLoop,  r.musicLoop, r.musicSave};
  for (int i = 0; i < 6; ++i) Line(61 + i, loops[i]);
  Line(67, Quoted(r.musicName));
  Line(68, r.textHidden);
  Line(69, r.textMode);
  if (r.hasOverlays) {
    Line(70, "");
    for (std::size_t i = 0; i < r.bars.size(); ++i) {
      const BarOverlay& b = r.bars[i];
      // An x of -1 marks an empty bar slot; the printed index is still the slot's own, so gaps in
      // the numbering are normal.
      if (b.x == -1) continue;
      std::cout << "  bar " << i << ": value " << b.value << " x " << b.x << " y " << b.y
                << " width " << b.width << " height " << b.height << " maximum " << b.maximum
                << " colour " << b.colour << "\n";
    }
    Line(71, "");
    for (std::size_t i = 0; i < r.numbers.size(); ++i) {
      const NumberOverlay& n = r.numbers[i];
      if (n.x == -1) continue;
      std::cout << "  number " << i << ": value " << n.value << " x " << n.x << " y " << n.y
                << " width " << n.charWidth << " height " << n.charHeight << " colour " << n.colour
                << "\n";
    }
  } else {
    Line(70, "absent (format flag not above 0)");
    Line(71, "absent");
  }
  Line(72, r.speedChoice);
  Line(73, r.allSpriteHide);
  Line(74, r.lookbackOn);
  Line(75, Quoted(r.buttonTag));
  std::string elements = std::to_string(r.arrayElements.size()) + " elements";
  for (std::int32_t v : r.arrayElements) elements += " " + std::to_string(v);
  Line(76, elements);
  Line(77, r.effectSpeed);
  Line(78, r.eraseMode);
  Line(79, Quoted(r.loopIntro));
  Line(80, Quoted(r.loopPart));
  Line(81, r.rubyOn);
  Line(82, r.rubyWidth);
  Line(83, r.rubyHeight);
  Line(84, Quoted(r.rubyFace));
  Line(85, static_cast<std::int32_t>(r.pages.size()));
  Line(86, "");
  // tags runs parallel to pages and must have an entry for each page.
  for (std::size_t i = 0; i < r.pages.size(); ++i)
    std::cout << "  page " << i << ": " << Quoted(r.pages[i]) << " tag " << Quoted(r.tags[i])
              << "\n";
  Line(87, r.line);
  Line(88, r.colons);
  // An absent comment prints none without quotes, which tells it apart from an empty one, printed
  // as "".
  Line(89, r.comment ? Quoted(*r.comment) : "none");
}

}  // namespace

int main(int argc, char** argv) {
  SlotShape shape;
  // The same ceiling ParseCount enforces, so --pages can lower this bound but not raise it.
  shape.maxPages = 1 << 24;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    long value = 0;
    // The i + 1 test comes before argv[++i] is read. An option given last without its value falls
    // through to the usage error, since it starts with "--".
    if ((arg == "--border" || arg == "--pages") && i + 1 < argc) {
      if (!ParseCount(argv[++i], value) || (arg == "--border" && value > 4096)) return Usage();
      (arg == "--border" ? shape.border : shape.maxPages) = static_cast<int>(value);
    } else if (arg == "--arrays" && i + 1 < argc) {
      std::stringstream counts(argv[++i]);
      // "3,,4" is refused because its middle piece is empty, while "3," passes, as getline yields
      // nothing after a final comma. A repeated --arrays appends to the sizes already collected.
      for (std::string count; std::getline(counts, count, ',');) {
        if (!ParseCount(count, value)) return Usage();
        shape.arraySizes.push_back(static_cast<std::size_t>(value));
      }
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  // Binary mode prevents line-end translation, which would alter the data and shift the byte
  // offsets reported for damage.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "korv-save: cannot read " << file << "\n";
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The span only borrows the buffer of bytes, which therefore has to stay alive and unchanged
  // during the call.
  const SlotParse parse = ParseSlotFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), shape);
  // damage is consulted only when there is no record. The report goes to standard output as the
  // tool's result, unlike usage and read errors, and no field values are printed with it.
  if (!parse.record) {
    const SlotDamage& d = parse.damage;
    std::cout << "damaged: field " << d.field << " (" << SlotFieldName(d.field) << ") at byte "
              << d.offset << ": " << d.what << "\n";
    return 1;
  }
  Print(*parse.record);
  return 0;
}
