/*
 * Parses an image tag into an ImageTag, from left to right and in a fixed order: "*" for a layer,
 * else an optional "<...>" filter part, an optional ":...;" option part, and the rest as the file
 * name. "<b128>:a;face.png" gives brightness 128, the alpha layout and "face.png". The parsing
 * functions share one TagReader and each leaves it just after its own part. Malformed text stops
 * the script through Fail instead of returning a partial tag.
 */
#include "graphics/image_tag.h"

#include <array>
#include <cctype>

#include "core/engine.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {

namespace {

// A cursor that never passes the end: there Peek and Take give a zero character, which is no
// digit, blank or expected sign, so loops stop and Expect fails without bounds checks of their
// own.
class TagReader {
 public:
  // Holds only a view, so the tag text must outlive the reader.
  TagReader(Engine& engine, std::string_view tag) : engine_(engine), tag_(tag) {}

  bool AtEnd() const { return at_ >= tag_.size(); }
  char Peek() const { return AtEnd() ? '\0' : tag_[at_]; }
  char Take() { return AtEnd() ? '\0' : tag_[at_++]; }
  std::string_view Rest() const { return tag_.substr(std::min(at_, tag_.size())); }
  void SkipToEnd() { at_ = tag_.size(); }

  [[noreturn]] void Fail() { ReportScriptError(engine_, Msg::kCaptionTagError, Msg::kBadImageTag); }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++at_;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Decimal digits (possibly none, giving 0); the value saturates instead of overflowing.
  std::int32_t Number(bool sign = false) {
    bool negative = false;
    if (sign && (Peek() == '-' || Peek() == '+')) negative = Take() == '-';
    // Capped after every digit, so the 64-bit product cannot overflow and the negated value still
    // fits 32 bits.
    std::int64_t value = 0;
    while (IsDigit(Peek())) value = std::min<std::int64_t>(value * 10 + (Take() - '0'), 0x7FFFFFFF);
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  void Expect(char c) {
    if (Take() != c) Fail();
  }

  // Six hexadecimal digits after a "#", as red × 65536 + green × 256 + blue.
  std::int32_t Colour() {
    // The cursor is never beyond the size, so this unsigned subtraction cannot wrap.
    if (tag_.size() - at_ < 6) Fail();
    const std::string digits(tag_.substr(at_, 6));
    at_ += 6;
    for (char c : digits)
      if (!std::isxdigit(static_cast<unsigned char>(c))) Fail();
    return ParseColour(engine_, digits);
  }

  Engine& engine() { return engine_; }

 private:
  Engine& engine_;
  std::string_view tag_;
  std::size_t at_ = 0;
};

bool IsLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

void ParseFilters(TagReader& in, ImageFilters& filters) {
  in.Take();  // "<"
  for (;;) {
    // At the end of the tag this is a zero character, which reaches Fail below; an unclosed "<"
    // therefore cannot loop for ever.
    const char c = in.Take();
    if (c == '>') return;
    if (c == ' ' || c == '\t' || c == ',') continue;
    if (IsLetter(c, 'b')) {
      in.SkipBlanks();
      // Without digits the number is 0, so "<b>" makes the picture black.
      filters.brightness = in.Number();
    } else if (IsLetter(c, 'r')) {
      if (!IsLetter(in.Take(), 'g') || !IsLetter(in.Take(), 'b')) in.Fail();
      std::array<int, 3> factors{};
      for (int i = 0; i < 3; ++i) {
        if (i > 0) {
          in.SkipBlanks();
          in.Expect(',');
        }
        in.SkipBlanks();
        factors[i] = in.Number();
      }
      filters.colour = factors;
    } else {
      in.Fail();
    }
  }
}

// Reads what follows "/": "3,<100,50,200>,0" gives three cells, their times in cellIntervals,
// interval −1 and the looping mode.
void ParseAnimation(TagReader& in, ImageTag& tag) {
  in.SkipBlanks();
  tag.cellCount = std::max(1, in.Number());  // a picture always has one cell at least
  in.SkipBlanks();
  in.Expect(',');
  in.SkipBlanks();
  if (in.Peek() == '<') {
    in.Take();
    tag.interval = -1;
    // The reservation is capped so that a huge cell count cannot claim memory before its times
    // have been read.
    tag.cellIntervals.reserve(static_cast<std::size_t>(std::min(tag.cellCount, 4096)));
    for (std::int32_t i = 0; i < tag.cellCount; ++i) {
      while (!in.AtEnd() && !TagReader::IsDigit(in.Peek())) {
        if (in.Peek() == '>') in.Fail();  // the list ends early
        in.Take();
      }
      if (in.AtEnd()) in.Fail();
      tag.cellIntervals.push_back(in.Number());
    }
    // Exactly one time per cell is accepted: a further number fails here, too few fail in the
    // loop.
    in.Expect('>');
  } else {
    tag.interval = in.Number();
  }
  in.SkipBlanks();
  in.Expect(',');
  in.SkipBlanks();
  tag.animMode = static_cast<AnimationMode>(in.Number());
  // Overrides the interval just read, since this mode must not advance the cell.
  if (tag.animMode == AnimationMode::kNone) tag.interval = kNoAdvance;
}

void ParseTextPicture(TagReader& in, ImageTag& tag) {
  TextPictureTag text;
  if (in.Peek() == '/') {
    in.Take();
    text.sized = true;
    text.width = in.Number(true);
    in.Expect(',');
    text.height = in.Number(true);
    in.Expect(',');
    text.spacing = in.Number(true);
    if (in.Peek() == ',') {
      in.Take();
      text.style = in.Number(true);
    }
    while (!in.AtEnd() && in.Peek() != ';') in.Take();
    in.Expect(';');
  }
  constexpr std::size_t kMaxColours = 11;
  // Each colour becomes a cell. After eleven, another "#" is taken as part of the text.
  while (in.Peek() == '#' && text.colours.size() < kMaxColours) {
    in.Take();
    text.colours.push_back(in.Colour());
  }
  if (text.colours.empty())
    ReportScriptError(in.engine(), Msg::kCaptionError, Msg::kTextTagNeedsColour);
  std::string_view rest = in.Rest();
  if (!rest.empty() && rest[0] == '$') {
    // "$5" copies string variable 5 as it is now; anything after the number is ignored.
    TagReader number(in.engine(), rest.substr(1));
    text.text = in.engine().vars.str[CheckVariableNumber(in.engine(), number.Number())];
  } else {
    text.text = std::string(rest);
  }
  in.SkipToEnd();
  tag.text = std::move(text);
}

void ParseOptions(TagReader& in, ImageTag& tag) {
  in.Take();  // ":"
  in.SkipBlanks();
  const char letter = in.Take();
  // Letters are matched in lower case only, unlike those of the filters.
  switch (letter) {
    case 'l': tag.transparency = TransparencyMode::kLeftUp; break;
    case 'a': tag.transparency = TransparencyMode::kAlpha; break;
    case 'c': tag.transparency = TransparencyMode::kCopy; break;
    case 'r': tag.transparency = TransparencyMode::kRightUp; break;
    case '#': {
      const std::int32_t colour = in.Colour();
      tag.transparency = TransparencyMode::kKey;
      tag.keyRed = (colour >> 16) & 0xFF;
      tag.keyGreen = (colour >> 8) & 0xFF;
      tag.keyBlue = colour & 0xFF;
      break;
    }
    case '!':
      tag.transparency = TransparencyMode::kKey;
      tag.keyIndex = in.Number();
      break;
    case 'm': {
      // The name ends at "/" or ";", so a mask name cannot contain a slash.
      std::string mask;
      while (!in.AtEnd() && in.Peek() != '/' && in.Peek() != ';') mask += in.Take();
      tag.maskFile = std::move(mask);
      break;
    }
    // Returns at once because the text has used up the whole tag and there is no closing ";" left
    // to find.
    case 's': ParseTextPicture(in, tag); return;
    default: break;  // an unknown letter leaves the default transparency
  }
  for (;;) {
    if (in.AtEnd()) in.Fail();  // the option part never reaches its ";"
    const char c = in.Take();
    if (c == ';') return;
    tag.animated = true;
    if (c == '/') ParseAnimation(in, tag);
  }
}

}  // namespace

ImageTag ParseImageTag(Engine& engine, std::string_view text) {
  ImageTag tag;
  TagReader in(engine, text);
  if (in.Peek() == '*') {
    tag.layer = true;
    return tag;
  }
  if (in.Peek() == '<') ParseFilters(in, tag.filters);
  if (in.Peek() == ':') ParseOptions(in, tag);
  // A text tag has no file name, so fileName stays empty.
  if (tag.text) return tag;
  tag.fileName = std::string(in.Rest());
  return tag;
}

}  // namespace korv
