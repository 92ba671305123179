// Reading a slot file into the staging record: field by field, each read checked against
// the bytes left, so that a damaged file is found before anything of the game changes.
#include <cstring>
#include <string>

#include "saves/slot_record.h"

namespace korv {
namespace {

// Fills a local record by reading the fields in a fixed sequence through one forward-moving
// cursor. The cursor object also keeps the first fault: after it, reads yield zeros or empty
// strings and move nothing, so the long parse runs to its end without a check after each read.
// Only then does the result receive either the record or the damage. The file stores no variable
// count or array sizes, so the shape passed in has to agree with the one the file was written
// under. Two small helpers stand apart: one names a field number, the other picks the comment off
// a file's end.
constexpr std::string_view kFieldNames[kSlotFieldCount] = {
    "format flag",
    "bold text",
    "shadowed text",
    "page text length",
    "right-click mode",
    "text colour red",
    "text colour blue",
    "text colour green",
    "click cursor",
    "page cursor",
    "window effect number",
    "window effect duration",
    "window effect image",
    "text x",
    "text y",
    "characters per line",
    "lines",
    "font width",
    "font height",
    "character pitch",
    "line pitch",
    "window colour",
    "text speed",
    "window left",
    "window top",
    "window right",
    "window bottom",
    "window image",
    "click cursor placement",
    "page cursor placement",
    "click cursor x",
    "page cursor x",
    "click cursor y",
    "page cursor y",
    "background",
    "left standing image",
    "centre standing image",
    "right standing image",
    "left standing x",
    "centre standing x",
    "right standing x",
    "left standing y",
    "centre standing y",
    "right standing y",
    "left standing cell",
    "centre standing cell",
    "right standing cell",
    "left standing alpha",
    "centre standing alpha",
    "right standing alpha",
    "sprites",
    "variables",
    "call stack",
    "monochrome",
    "monochrome tint blue",
    "monochrome tint green",
    "monochrome tint red",
    "negative",
    "MIDI name",
    "wave name",
    "CD track",
    "MIDI loop",
    "wave loop",
    "CD loop",
    "music loop",
    "music save flag",
    "music name",
    "text window hidden",
    "text mode",
    "bars",
    "number displays",
    "text speed choice",
    "all sprites hidden",
    "lookback enabled",
    "button image",
    "arrays",
    "effect speed",
    "erase text window",
    "loop music intro",
    "loop music loop part",
    "ruby on",
    "ruby font width",
    "ruby font height",
    "ruby font name",
    "lookback count",
    "lookback pages",
    "script line",
    "script colon count",
    "comment",
};

// Reads in file order; the first fault stops every later read.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Field(int field) {
    if (ok()) field_ = field;
  }
  // The fault text doubles as the state, so a message given to Fail must not be empty.
  bool ok() const { return damage_.what.empty(); }
  std::size_t offset() const { return at_; }
  // Cannot wrap: each read moves at_ only after finding its bytes present, so at_ never passes the
  // size.
  std::size_t left() const { return bytes_.size() - at_; }
  const SlotDamage& damage() const { return damage_; }

  // Keeps the first fault only. The offset is the cursor at that moment: the start of an integer
  // or string that could not be read, but just behind an integer that was read and then refused.
  void Fail(std::string what) {
    if (!ok()) return;
    damage_.field = field_;
    damage_.offset = at_;
    damage_.what = std::move(what);
  }

  std::int32_t Int() {
    if (!ok()) return 0;
    if (left() < 4) {
      Fail("the file ends");
      return 0;
    }
    const std::uint8_t* p = bytes_.data() + at_;
    at_ += 4;
    // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more would
    // not fit a signed int. FF FF FF FF becomes -1 on a host of either byte order.
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
  }
  template <std::size_t N>
  void Ints(std::array<std::int32_t, N>& out) {
    for (std::int32_t& v : out) v = Int();
  }

  void Str(std::string& out, std::size_t limit = kSlotStringLimit) {
    out.clear();
    if (!ok()) return;
    const std::uint8_t* start = bytes_.data() + at_;
    // One byte beyond the limit is searched, so a string of exactly `limit` bytes still finds its
    // zero. The search never runs past the bytes left.
    const std::size_t span = std::min(left(), limit + 1);
    const void* end = std::memchr(start, 0, span);
    if (end == nullptr) {
      // With no zero found, more than `limit` bytes left means the string itself is too long;
      // otherwise the data ran out first.
      Fail(left() > limit ? "a string longer than " + std::to_string(limit) + " bytes"
                          : "the file ends inside a string");
      return;
    }
    const std::size_t length = static_cast<const std::uint8_t*>(end) - start;
    out.assign(reinterpret_cast<const char*>(start), length);
    // Steps over the terminating zero too, so an empty string still takes one byte.
    at_ += length + 1;
  }

  // A count of records of `recordBytes` each, at most `limit`, that the bytes left can hold.
  std::int32_t Count(std::int32_t limit, std::size_t recordBytes, const char* what) {
    const std::int32_t n = Int();
    if (!ok()) return 0;
    if (n < 0 || n > limit) {
      Fail(std::string(what) + " " + std::to_string(n) + " outside 0 … " + std::to_string(limit));
      return 0;
    }
    // Checked before the caller sizes a vector by the count. With 4-byte records, a count of 1000
    // needs 4000 bytes left. For records of varying size, `recordBytes` is their minimum, and the
    // later reads still check themselves.
    if (static_cast<std::size_t>(n) * recordBytes > left()) {
      Fail("the file ends inside the " + std::string(what));
      return 0;
    }
    return n;
  }

 private:
  // A view, not a copy: the caller's bytes must outlive the reader.
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  int field_ = 1;
  SlotDamage damage_;
};

}  // namespace

std::string_view SlotFieldName(int field) {
  // Field numbers start at 1 and the table at 0; a number outside the range, such as the 0 of an
  // untouched SlotDamage, gives an empty name.
  if (field < 1 || field > kSlotFieldCount) return "";
  return kFieldNames[field - 1];
}

SlotParse ParseSlotFile(std::span<const std::uint8_t> bytes, const SlotShape& shape) {
  SlotRecord r;
  FieldReader in(bytes);
  in.Field(1);
  r.format = in.Int();
  in.Field(2);
  r.bold = in.Int();
  in.Field(3);
  r.shadow = in.Int();
  in.Field(4);
  r.pageLength = in.Int();
  in.Field(5);
  r.rightClickOn = in.Int();
  in.Field(6);
  r.red = in.Int();
  in.Field(7);
  r.blue = in.Int();
  in.Field(8);
  r.green = in.Int();
  for (int i = 0; i < 2; ++i) {
    in.Field(9 + i);
    in.Str(r.cursorTags[i]);
  }
  in.Field(11);
  r.windowEffectKind = in.Int();
  in.Field(12);
  r.windowEffectDuration = in.Int();
  in.Field(13);
  in.Str(r.windowEffectImage);
  // Listed in file order, fields 14 to 23; reordering the pointers would put values in the wrong
  // members.
  std::int32_t* const geometry[] = {&r.textX,        &r.textY,      &r.charsPerLine, &r.lines,
                                    &r.fontWidth,    &r.fontHeight, &r.spacingX,     &r.spacingY,
                                    &r.windowColour, &r.speed};
  for (int i = 0; i < 10; ++i) {
    in.Field(14 + i);
    *geometry[i] = in.Int();
  }
  for (int i = 0; i < 4; ++i) {
    in.Field(24 + i);
    r.windowRect[i] = in.Int();
  }
  in.Field(28);
  in.Str(r.windowTag);
  for (int i = 0; i < 2; ++i) {
    in.Field(29 + i);
    r.cursorRelative[i] = in.Int();
  }
  for (int i = 0; i < 2; ++i) {
    in.Field(31 + i);
    r.cursorX[i] = in.Int();
  }
  for (int i = 0; i < 2; ++i) {
    in.Field(33 + i);
    r.cursorY[i] = in.Int();
  }
  in.Field(35);
  in.Str(r.background);
  for (int i = 0; i < 3; ++i) {
    in.Field(36 + i);
    in.Str(r.characterTags[i]);
  }
  // The file holds all three x values, then all y, cells and alphas. Field 39 + 3 * k + i follows
  // that: k = 2, i = 1 is 46, the centre cell.
  std::array<std::int32_t, 3>* const characterInts[] = {&r.characterX, &r.characterY,
                                                        &r.characterCell, &r.characterAlpha};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) {
      in.Field(39 + 3 * k + i);
      (*characterInts[k])[i] = in.Int();
    }
  in.Field(51);
  // The file holds no sprite count; a full set is read, all under field 51, so only the offset
  // tells which sprite was damaged.
  r.sprites.resize(kSpriteCount);
  for (StagedSprite& s : r.sprites) {
    in.Str(s.tag);
    s.x = in.Int();
    s.y = in.Int();
    s.visible = in.Int();
    s.cell = in.Int();
    s.alpha = in.Int();
  }
  in.Field(52);
  // A negative border counts as zero before the cast, which would otherwise turn it into a huge
  // size.
  const std::size_t border = static_cast<std::size_t>(std::max(shape.border, 0));
  r.num.resize(border);
  r.str.resize(border);
  for (std::size_t i = 0; i < border; ++i) {
    r.num[i] = in.Int();
    in.Str(r.str[i]);
  }
  in.Field(53);
  // Count gives 0 after any fault, so the resize stays harmless.
  r.calls.resize(static_cast<std::size_t>(in.Count(1000, 4, "call stack depth")));
  for (std::int32_t& slot : r.calls) slot = in.Int();
  in.Field(54);
  r.monochrome = in.Int();
  for (int i = 0; i < 3; ++i) {
    in.Field(55 + i);
    r.tint[i] = in.Int();
  }
  in.Field(58);
  r.negative = in.Int();
  in.Field(59);
  in.Str(r.midiName);
  in.Field(60);
  in.Str(r.waveName);
  std::int32_t* const loops[] = {&r.cdTrack, &r.midiLoop,  &r.waveLoop,
                                 &r.cdLoop,  &r.musicLoop, &r.musicSave};
  for (int i = 0; i < 6; ++i) {
    in.Field(61 + i);
    *loops[i] = in.Int();
  }
  in.Field(67);
  in.Str(r.musicName);
  in.Field(68);
  r.textHidden = in.Int();
  in.Field(69);
  r.textMode = in.Int();
  // Without the flag the file goes straight from field 69 to 72, and the bars and numbers keep
  // their zeros.
  r.hasOverlays = r.format > 0;
  if (r.hasOverlays) {
    in.Field(70);
    for (BarOverlay& b : r.bars) {
      b.value = in.Int();
      b.x = in.Int();
      b.y = in.Int();
      b.width = in.Int();
      b.height = in.Int();
      b.maximum = in.Int();
      b.colour = in.Int();
    }
    in.Field(71);
    for (NumberOverlay& n : r.numbers) {
      n.value = in.Int();
      n.x = in.Int();
      n.y = in.Int();
      n.charWidth = in.Int();
      n.charHeight = in.Int();
      n.colour = in.Int();
    }
  }
  in.Field(72);
  r.speedChoice = in.Int();
  in.Field(73);
  r.allSpriteHide = in.Int();
  in.Field(74);
  r.lookbackOn = in.Int();
  in.Field(75);
  in.Str(r.buttonTag);
  in.Field(76);
  std::size_t elements = 0;
  for (std::size_t size : shape.arraySizes) elements += size;
  // Dividing the bytes left avoids overflow in elements * 4 and rounds down: 10 bytes hold 2
  // elements, so 3 are refused before any memory is taken for them.
  if (elements > in.left() / 4) {
    in.Fail("the file ends inside the arrays");
  } else {
    r.arrayElements.resize(elements);
    for (std::int32_t& v : r.arrayElements) v = in.Int();
  }
  in.Field(77);
  r.effectSpeed = in.Int();
  in.Field(78);
  r.eraseMode = in.Int();
  in.Field(79);
  in.Str(r.loopIntro);
  in.Field(80);
  in.Str(r.loopPart);
  in.Field(81);
  r.rubyOn = in.Int();
  in.Field(82);
  r.rubyWidth = in.Int();
  in.Field(83);
  r.rubyHeight = in.Int();
  in.Field(84);
  in.Str(r.rubyFace);
  in.Field(85);
  // Each page and its tag take at least their two zero bytes, hence 2 bytes a record.
  const std::int32_t pages = in.Count(std::max(shape.maxPages, 0), 2, "lookback page count");
  in.Field(86);
  r.pages.resize(static_cast<std::size_t>(pages));
  r.tags.resize(static_cast<std::size_t>(pages));
  for (std::int32_t i = 0; i < pages; ++i) {
    in.Str(r.pages[i]);
    in.Str(r.tags[i]);
  }
  in.Field(87);
  r.line = in.Int();
  // Int gives 0 after a fault, so only a value really read can be negative here.
  if (in.ok() && r.line < 0) in.Fail("a negative line");
  in.Field(88);
  r.colons = in.Int();
  if (in.ok() && r.colons < 0) in.Fail("a negative colon count");
  in.Field(89);
  // A file ending right after the colon count is valid and leaves the comment unset.
  if (in.ok() && in.left() > 0) {
    const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + in.offset(),
                                in.left());
    // The remainder must be a quote, the text, then a quote and an asterisk. The size test comes
    // first, as front() and the subtractions need it. Three bytes make an empty comment; "Hi"* has
    // 5, so 5 - 3 = 2 characters are taken from index 1.
    if (rest.size() < 3 || rest.front() != '"' || rest.substr(rest.size() - 2) != "\"*" ||
        rest.size() - 3 > kSlotStringLimit)
      in.Fail("bytes after the script position that are no comment");
    else
      r.comment = std::string(rest.substr(1, rest.size() - 3));
  }
  SlotParse parse;
  if (in.ok())
    parse.record = std::move(r);
  else
    parse.damage = in.damage();
  return parse;
}

std::string SlotComment(std::string_view bytes) {
  // Needs only the end of the file and parses no fields. Both quotes and the asterisk must be
  // there, so fewer than three bytes cannot hold a comment.
  if (bytes.size() < 3 || bytes.back() != '*' || bytes[bytes.size() - 2] != '"') return {};
  const std::string_view body = bytes.substr(0, bytes.size() - 2);
  // The earliest place the opening quote may stand for the text to keep within the limit: a body
  // of limit + 5 bytes gives 4, and a quote there leaves exactly `limit` bytes.
  const std::size_t from = body.size() > kSlotStringLimit ? body.size() - kSlotStringLimit - 1 : 0;
  const std::size_t open = body.rfind('"');
  if (open == std::string_view::npos || open < from) return {};
  return std::string(body.substr(open + 1));
}

}  // namespace korv
