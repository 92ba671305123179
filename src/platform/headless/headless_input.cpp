/*
 * Turns the text of an input file into a list of InputLine records, one for each line that holds
 * more than blanks and a comment. ParseInput cuts and counts the lines and SplitWords breaks each
 * into words; a line whose first word is "answer" then goes raw to AnswerLine, the others go as
 * words to ParseLine. The first bad line throws a std::runtime_error with its number, so a caller
 * gets the whole list or none of it. Nothing is kept between calls.
 */
#include "platform/headless/headless_input.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "host/host_state.h"
#include "platform/platform.h"

namespace korv {
namespace {

struct NamedKey {
  std::string_view name;
  int code;
  int character;
};

// Names match exactly, case included, and several may share one code, as "Prior" and "Page_Up" do.
// A character of 0 means the key types nothing. Letters, digits and F1 to F12 are worked out in
// KeyCodeFromName instead.
constexpr NamedKey kNamedKeys[] = {
    {"Return", key::kReturn, '\r'},
    {"KP_Enter", key::kReturn, '\r'},
    {"space", key::kSpace, ' '},
    {"Escape", key::kEscape, 0x1B},
    {"Tab", key::kTab, '\t'},
    {"BackSpace", key::kBackspace, 0x08},
    {"Up", key::kUp, 0},
    {"Down", key::kDown, 0},
    {"Left", key::kLeft, 0},
    {"Right", key::kRight, 0},
    {"Page_Up", key::kPageUp, 0},
    {"Page_Down", key::kPageDown, 0},
    {"Prior", key::kPageUp, 0},
    {"Next", key::kPageDown, 0},
    {"Home", key::kHome, 0},
    {"End", key::kEnd, 0},
    {"Insert", key::kInsert, 0},
    {"Delete", key::kDelete, 0},
    {"Control_L", key::kControl, 0},
    {"Control_R", key::kControl, 0},
    {"Shift_L", key::kShift, 0},
    {"Shift_R", key::kShift, 0},
    {"Alt_L", key::kAlt, 0},
    {"Alt_R", key::kAlt, 0},
};

// The words are views into the line, so its text must outlive them. A blank or comment-only line
// gives an empty list.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    // Tested at the start of a word only: "key a #b" gives two words, but "key a#b" keeps "a#b"
    // whole.
    if (line[i] == '#') break;  // a comment runs to the end of the line
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// std::from_chars takes a minus but no plus, so one leading plus is dropped first. The whole word
// must be used up: "12x" fails, though out then already holds 12.
bool ParseInt(std::string_view word, int& out) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
  return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

// A menu keyword (any case) or a command id.
int MenuCommandId(std::string_view word) {
  // A number is returned as it stands, negative ones too; ParseLine turns those away together with
  // the -1 for an unknown keyword.
  int id = 0;
  if (ParseInt(word, id)) return id;
  for (const menu::MenuKeyword& entry : menu::kMenuKeywords) {
    const std::string_view keyword = entry.keyword;
    if (keyword.size() != word.size()) continue;
    bool same = true;
    // Only the typed word is raised to upper case, so a table keyword must be in upper case to
    // match.
    for (std::size_t i = 0; i < word.size(); ++i)
      same =
          same && (word[i] >= 'a' && word[i] <= 'z' ? word[i] - 'a' + 'A' : word[i]) == keyword[i];
    if (same) return entry.id;
  }
  return -1;
}

[[noreturn]] void Fail(int lineNumber, const std::string& what) {
  throw std::runtime_error("input line " + std::to_string(lineNumber) + ": " + what);
}

// Needs at least one word, since words[0] is read unchecked.
InputLine ParseLine(const std::vector<std::string_view>& words, int lineNumber) {
  InputLine line;
  line.lineNumber = lineNumber;
  std::string_view command = words[0];
  // The count leaves out the command word. This must run before words[1] or number(1) is used,
  // because those index without a check.
  auto expectArgs = [&](std::size_t count) {
    if (words.size() != count + 1)
      Fail(lineNumber, "\"" + std::string(command) + "\" takes " + std::to_string(count) +
                           (count == 1 ? " argument" : " arguments"));
  };
  auto number = [&](std::size_t index) {
    int value = 0;
    if (!ParseInt(words[index], value))
      Fail(lineNumber, "not a number: \"" + std::string(words[index]) + "\"");
    return value;
  };
  if (command == "click" || command == "rclick") {
    expectArgs(0);
    line.kind = command == "click" ? InputLine::Kind::kClick : InputLine::Kind::kRightClick;
  } else if (command == "move") {
    expectArgs(2);
    line.kind = InputLine::Kind::kMove;
    line.x = number(1);
    line.y = number(2);
  } else if (command == "key" || command == "keydown" || command == "keyup") {
    expectArgs(1);
    line.kind = command == "key"       ? InputLine::Kind::kKey
                : command == "keydown" ? InputLine::Kind::kKeyDown
                                       : InputLine::Kind::kKeyUp;
    // Also fills line.character; a code of 0 means the name is unknown.
    line.keyCode = KeyCodeFromName(words[1], line.character);
    if (line.keyCode == 0) Fail(lineNumber, "unknown key name \"" + std::string(words[1]) + "\"");
  } else if (command == "wheel") {
    expectArgs(1);
    line.kind = InputLine::Kind::kWheel;
    line.value = number(1);
    if (line.value == 0) Fail(lineNumber, "wheel needs a non-zero count");
  } else if (command == "sleep") {
    expectArgs(1);
    line.kind = InputLine::Kind::kSleep;
    line.value = number(1);
    if (line.value < 0) Fail(lineNumber, "sleep needs a count of milliseconds of 0 or more");
  } else if (command == "choose") {
    expectArgs(1);
    line.kind = InputLine::Kind::kChoose;
    line.value = number(1);
    if (line.value < 1) Fail(lineNumber, "choose needs a choice number from 1");
  } else if (command == "button") {
    expectArgs(1);
    line.kind = InputLine::Kind::kButton;
    line.value = number(1);
  } else if (command == "menu") {
    expectArgs(1);
    line.kind = InputLine::Kind::kMenu;
    line.value = MenuCommandId(words[1]);
    // Ids from 0: the font menu's items are numbered from there.
    if (line.value < 0) Fail(lineNumber, "unknown menu command \"" + std::string(words[1]) + "\"");
  } else if (command == "debugstep") {
    expectArgs(1);
    line.kind = InputLine::Kind::kDebugStep;
    if (words[1] != "on" && words[1] != "off") Fail(lineNumber, "debugstep takes on or off");
    line.value = words[1] == "on" ? 1 : 0;
  } else if (command == "debugclose") {
    expectArgs(0);
    line.kind = InputLine::Kind::kDebugClose;
  } else if (command == "cancel") {
    expectArgs(0);
    line.kind = InputLine::Kind::kCancel;
  } else {
    Fail(lineNumber, "unknown event \"" + std::string(command) + "\"");
  }
  return line;
}

// The answer is the rest of the line as written, blanks and "#" included (one blank after
// the word is the separator).
InputLine AnswerLine(std::string_view raw, int lineNumber) {
  InputLine line;
  line.kind = InputLine::Kind::kAnswer;
  line.lineNumber = lineNumber;
  // In a file with CRLF line ends the '\r' would otherwise become part of the answer.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  // The caller has checked that "answer" is the first word, so the search finds it; 6 is its
  // length. For "  answer  yes" this gives 8, the next step skips one blank to 9, and the text is
  // " yes". A bare "answer" gives an empty text.
  std::size_t at = raw.find("answer") + 6;
  if (at < raw.size() && (raw[at] == ' ' || raw[at] == '\t')) ++at;
  line.text = std::string(raw.substr(std::min(at, raw.size())));
  return line;
}

}  // namespace

int KeyCodeFromName(std::string_view name, int& character) {
  character = 0;
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) {
      character = named.character;
      return named.code;
    }
  }
  if (name.size() == 1) {
    char c = name[0];
    // Both cases name the same key: "a" and "A" each give code 65 ('A') and character 97 ('a').
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      character = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
      return c;
    }
    return 0;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    // "F5" gives kF1 + 4. The '+' test is needed because ParseInt would accept "F+5".
    if (ParseInt(name.substr(1), n) && n >= 1 && n <= 12 && name[1] != '+') return key::kF1 + n - 1;
  }
  return 0;
}

std::vector<InputLine> ParseInput(std::string_view text) {
  std::vector<InputLine> lines;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Counted before blank lines are dropped, so error messages match the file's own numbering.
    ++lineNumber;
    const std::string_view raw = text.substr(start, end - start);
    std::vector<std::string_view> words = SplitWords(raw);
    if (!words.empty() && words[0] == "answer")
      lines.push_back(AnswerLine(raw, lineNumber));
    else if (!words.empty())
      lines.push_back(ParseLine(words, lineNumber));
    // Steps over the newline; on a last line without one, start passes the end of the text and the
    // loop stops.
    start = end + 1;
  }
  return lines;
}

}  // namespace korv
