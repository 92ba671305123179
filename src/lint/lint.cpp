/*
 * Checks a game script without running it and returns findings with file, line and severity. The
 * entry point first looks for script files that cannot be converted to code page 936, then loads
 * the script, then walks its text once, statement by statement. During the walk, labels, uses,
 * aliases, files and flow state are only gathered, because a definition may come after its use.
 * The closing step judges what was gathered, and the findings are then sorted by offset so that
 * offsets can be turned into lines in one forward sweep. The walk also writes archive settings
 * into the engine, which the later file checks depend on.
 */
#include "lint/lint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/archive.h"
#include "core/engine.h"
#include "graphics/image_tag.h"
#include "lint/signatures.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/script_loader.h"
#include "script/utf8_script.h"

namespace korv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Goes through unsigned char because plain char may be signed. 0x80 and 0xFF fall outside the
// range and count as single bytes.
bool IsLead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Bytes that neither end, split nor nest an argument list, nor start a double-byte character.
bool PlainArgumentByte(char c) {
  // Built once, on first use. Entries from 0x81 up stay false, 0xFF included, so the slower path
  // in Arguments decides about them. The zero byte is false too, which stops the fast scan at the
  // end of the text.
  static const auto kTable = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 0x81; ++b) table[b] = true;
    for (unsigned char special : {'\0', '\n', ':', ';', '"', '(', ')', '[', ']', ','})
      table[special] = false;
    return table;
  }();
  return kTable[static_cast<unsigned char>(c)];
}

// Turns offsets into file names and lines; offsets only ever move forward.
class Locator {
 public:
  // Keeps a reference to the buffer, so the buffer must outlive the locator. For plain files there
  // is one name per index: index 3 gives "3.txt", or "03.txt" when only that one exists, while 10
  // and up are never padded.
  Locator(const ScriptBuffer& buffer, GameFiles& files) : buffer_(buffer) {
    if (!buffer.fromPlainFiles) {
      names_.assign(1, buffer.sourceName);
      return;
    }
    for (int i = 0; i < 100; ++i) {
      const std::string plain = std::to_string(i) + ".txt";
      names_.push_back(i < 10 && !files.Exists(plain) && files.Exists("0" + plain) ? "0" + plain
                                                                                   : plain);
    }
  }

  // Counts the newlines between the last position and the offset. A newline at the offset itself
  // is not counted, so a finding there belongs to the line it ends. An offset behind the last
  // position would just get the current line, hence the sort in Run.
  void MoveTo(std::size_t offset, std::string& file, int& line) {
    const std::string& text = buffer_.text;
    while (at_ < offset) {
      const void* found = std::memchr(text.data() + at_, '\n', offset - at_);
      // No newline is left before the offset, so the line stays the same and only the position
      // moves.
      if (found == nullptr) {
        at_ = offset;
        break;
      }
      const std::size_t end = static_cast<const char*>(found) - text.data();
      if (buffer_.fromPlainFiles && file_ < 99 &&
          end == static_cast<std::size_t>(buffer_.fileEnd[file_])) {
        ++file_;
        line_ = 1;
      } else {
        ++line_;
      }
      at_ = end + 1;
    }
    file = names_[std::min<std::size_t>(file_, names_.size() - 1)];
    line = line_;
  }

 private:
  const ScriptBuffer& buffer_;
  std::vector<std::string> names_;
  std::size_t at_ = 0;
  int file_ = 0;
  int line_ = 1;
};

// The name is lower-cased and has no star. The offset is that of the command holding the label, so
// findings point at the statement.
struct LabelUse {
  std::string name;
  std::size_t offset;
  bool check;  // a label argument: it must exist
};

struct LabelDefinition {
  std::size_t offset;
  bool afterFlowEnd;  // the statement before it never falls through
};

// Commands after which execution never reaches the next statement.
constexpr std::string_view kFlowEnds[] = {"goto",      "end",       "return",     "select",
                                          "tablegoto", "reset",     "jumpf",      "jumpb",
                                          "cselgoto",  "customsel", "definereset"};

// memrchr: std::string::rfind looks at one byte at a time, a second on a long script.
std::size_t LastTilde(const std::string& text) {
  const void* found = ::memrchr(text.data(), '~', text.size());
  return found ? static_cast<const char*>(found) - text.data() : std::string::npos;
}

// Made for a single Run. Resources and alias uses are kept as views into the script text, so the
// text must not change before Conclude has finished.
class Linter {
 public:
  // The tilde positions are computed from text_, and members are initialised in the order of their
  // declaration, so text_ must stay declared before them.
  Linter(Engine& engine)
      : engine_(engine),
        buffer_(engine.script.buffer),
        text_(engine.script.buffer.text),
        locator_(engine.script.buffer, engine.platform.files),
        firstTilde_(text_.find('~')),
        lastTilde_(LastTilde(text_)) {}

  // Reading comes first, then the checks that need the whole script, then the translation to
  // lines. The messages are moved out of the pending list at the end, so a second call would not
  // give the same result.
  std::vector<LintFinding> Run() {
    std::size_t p = 0;
    const std::size_t size = static_cast<std::size_t>(buffer_.length);
    while (p < size) p = Line(p);
    Conclude();
    // Conclude reports out of script order, and Locator can only go forward. The sort is stable,
    // so findings at one offset keep the order in which they were reported.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    std::vector<LintFinding> findings;
    findings.reserve(pending_.size());
    for (Pending& item : pending_) {
      LintFinding finding;
      locator_.MoveTo(item.offset, finding.file, finding.line);
      finding.error = item.error;
      finding.message = std::move(item.message);
      findings.push_back(std::move(finding));
    }
    return findings;
  }

 private:
  struct PendingResource {
    std::string_view name;  // in the script text
    std::size_t offset;
    bool picture;
  };

  struct Pending {
    std::size_t offset;
    bool error;
    std::string message;
  };

  // Stores the offset only; working out the line here would need the findings to arrive in order.
  void Report(std::size_t offset, bool error, std::string message) {
    pending_.push_back({offset, error, std::move(message)});
  }

  // Moves p past the name and returns it in ASCII lower case, which is what makes commands and
  // labels case-insensitive. The result is empty if p is not on a name character, and a leading
  // digit is accepted, as in "*1st".
  std::string Name(std::size_t& p) const {
    const std::size_t start = p;
    while (IsNameChar(text_[p])) ++p;  // the text ends in a zero byte
    std::string name(text_, start, p - start);
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
  }

  // One line from its start; returns the start of the next one.
  std::size_t Line(std::size_t p) {
    bool lineStart = true;  // only blanks and labels so far: a label here is in the table
    // Each branch either moves p forward or returns, so the loop ends at the newline or the zero
    // byte at the latest.
    while (true) {
      const char c = text_[p];
      if (c == '\0') return p + 1;
      if (c == '\n') return p + 1;
      if (IsBlank(c) || c == ':' || c == '~') {
        // A colon or tilde ends the stretch in which labels enter the table, a blank does not. In
        // "*a *b" both labels are entered; in ":*a" the label is not.
        if (c != ' ' && c != '\t') lineStart = false;
        ++p;
      } else if (c == '*') {
        p = Label(p, lineStart);
      } else if (c == ';') {
        return SkipLine(p);
      } else if (IsNameStart(c)) {
        lineStart = false;
        p = Command(p);
      } else {
        // Any other byte, a digit or a lead byte for instance, turns the rest of the line into
        // displayed text, so no command is looked for in it.
        return TextLine(p);
      }
    }
  }

  // Without a newline the result is the text size, which ends the loop in Run.
  std::size_t SkipLine(std::size_t p) const {
    const std::size_t end = text_.find('\n', p);
    return end == std::string::npos ? text_.size() : end + 1;
  }

  // Handles a star and the name after it. A label outside the table, or one without a name, only
  // resets the flow state.
  std::size_t Label(std::size_t p, bool inTable) {
    const std::size_t start = p++;
    const std::string name = Name(p);
    if (inTable && !name.empty()) {
      // The first definition stays in the table and the later one is reported. flowEnded_ still
      // describes the statement before the label here, so it must be read before the reset at the
      // bottom.
      auto [it, added] = labels_.emplace(name, LabelDefinition{start, flowEnded_});
      if (!added) Report(start, true, "label *" + name + " is defined twice");
      if (name == "define") inDefine_ = true;
      // Whether a section runs into the next is known only when the next label arrives, so it is
      // filled in now for the previous one. The last section keeps false; CheckRoutines looks at
      // the final flow state for it.
      if (!sections_.empty()) sections_.back().fallsThrough = !flowEnded_;
      sections_.push_back({name, start, false});
      // The flow from *start, with nothing called: a return there has nowhere to go back to.
      startFlow_ = name == "start" || (startFlow_ && !flowEnded_);
    }
    // A label can be jumped to, so what follows it counts as reachable again.
    flowEnded_ = false;
    return p;
  }

  // A text line from p; returns the start of the next line.
  std::size_t TextLine(std::size_t p) {
    flowEnded_ = false;
    if (inDefine_) Report(p, true, "text in the definition block (between *define and game)");
    const char* const begin = text_.data();
    const void* found = std::memchr(begin + p, '\n', text_.size() - p);
    const std::size_t end = found ? static_cast<const char*>(found) - begin : text_.size();
    // A character cut in two: a lead byte with no trail byte before the line end.
    std::size_t i = p;
    while (i < end) i += IsLead(begin[i]) ? 2 : 1;
    // With a lone lead byte last, the walk steps over the end: end 10, lead at 9, i becomes 11.
    // With a carriage return last, the lead byte swallows it and i equals end, so the byte before
    // it must be examined separately to tell a lead byte from a trail byte.
    if (i > end || (i == end && end > p && begin[end - 1] == '\r' && i - 2 >= p &&
                    IsLead(begin[end - 2]) && LeadBeforeCarriageReturn(p, end)))
      Report(p, false, "a lead byte at the line end: its character is cut in two");
    return end < text_.size() ? end + 1 : end;
  }

  // Whether the byte before a line's final carriage return is a lead byte of its own.
  bool LeadBeforeCarriageReturn(std::size_t p, std::size_t end) const {
    // Lead and trail bytes share values, so the walk has to start at the line's beginning. For B0
    // A1 0D it jumps from B0 straight to 0D and gives false; for 41 B0 0D it lands on B0 and gives
    // true.
    std::size_t i = p;
    while (i < end - 1) {
      if (i == end - 2) return IsLead(text_[i]);
      i += IsLead(text_[i]) ? 2 : 1;
    }
    return false;
  }

  // The arguments of a command from p to the statement's end: top-level commas split them.
  std::size_t Arguments(std::size_t p, std::vector<std::string_view>& args) const {
    // The views point into the script text. The returned position is that of the byte that ended
    // the statement, which is left for Line to handle.
    args.clear();
    std::size_t start = p;
    int depth = 0;
    bool quoted = false;
    const char* const text = text_.c_str();
    while (true) {
      while (PlainArgumentByte(text[p])) ++p;  // most bytes change nothing
      const char c = text[p];
      // A newline ends the statement even inside quotes, so an unclosed string cannot swallow the
      // next line. A colon or semicolon inside quotes or brackets is part of the argument.
      if (c == '\0' || c == '\n' || (!quoted && (c == ':' || c == ';') && depth == 0)) break;
      // Outside quotes a double-byte character is skipped as a pair, since its trail byte can
      // equal "[" or "]" and would upset the depth. A lead byte right before the line end is not
      // paired, or the newline would be missed.
      if (!quoted && IsLead(c) && text_[p + 1] != '\n' && text_[p + 1] != '\0') {
        p += 2;
        continue;
      }
      if (c == '"') quoted = !quoted;
      if (!quoted) {
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        // Commas inside brackets belong to the argument, as in an array index. A depth below zero
        // still splits.
        if (c == ',' && depth <= 0) {
          args.push_back(Trim(start, p));
          start = p + 1;
        }
      }
      ++p;
    }
    std::string_view last = Trim(start, p);
    // No text at all gives no arguments, but "a," gives two, the second one empty, so a trailing
    // comma shows up in the count.
    if (!last.empty() || !args.empty()) args.push_back(last);
    return p;
  }

  // Also drops carriage returns at the end, so files with CRLF line ends give the same arguments
  // as others.
  std::string_view Trim(std::size_t from, std::size_t to) const {
    while (from < to && IsBlank(text_[from])) ++from;
    while (to > from && (IsBlank(text_[to - 1]) || text_[to - 1] == '\r')) --to;
    return std::string_view(text_).substr(from, to - from);
  }

  // "*name" or "\"*name\"" as a label argument gives its name.
  static bool LabelLiteral(std::string_view arg, std::string& name) {
    // Strips one pair of quotes, then reads up to the first byte that cannot be in a name: "*Main"
    // in quotes gives main, and *abc+1 gives abc. A star with no name after it is not a label.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
      arg = arg.substr(1, arg.size() - 2);
    if (arg.empty() || arg.front() != '*') return false;
    name.clear();
    for (std::size_t i = 1; i < arg.size() && IsNameChar(arg[i]); ++i)
      name += static_cast<char>(arg[i] >= 'A' && arg[i] <= 'Z' ? arg[i] - 'A' + 'a' : arg[i]);
    return !name.empty();
  }

  // Reads one statement from its name and returns where the next one begins. Names outside the
  // special list go to Ordinary, conditions to Condition, and the rest is handled here because it
  // changes state that later statements or Conclude need.
  std::size_t Command(std::size_t p) {
    const std::size_t start = p;
    std::string name = Name(p);
    // One leading underscore is dropped, so "_end" is looked up as "end". A lone underscore is
    // kept, as the name would be empty otherwise.
    if (name.size() > 1 && name[0] == '_') name.erase(0, 1);
    while (IsBlank(text_[p])) ++p;
    // Assume the statement falls through; EndFlow sets the flag again for those that do not.
    // Unknown commands and conditions keep this value.
    flowEnded_ = false;

    const Known known = Lookup(name);
    if (!known.special) return Ordinary(start, p, name, known);
    if (name == "if" || name == "notif") return Condition(start, p);
    // The entries are never taken off again: Conclude compares each one with the position of the
    // last next, so this is no pairing of loops.
    if (name == "for") fors_.push_back(start);
    if (name == "next") {
      if (fors_.empty()) Report(start, true, "next with no for before it");
      lastNext_ = start;
    }
    if (name == "game") inDefine_ = false;
    // p is already past the name here. One tilde anywhere later is enough, so comparing with the
    // last one in the script answers the question without a search.
    if (name == "jumpf" && (lastTilde_ == std::string::npos || lastTilde_ < p))
      Report(start, true, "jumpf without a \"~\" after it");
    if (name == "jumpb" && (firstTilde_ == std::string::npos || firstTilde_ >= p))
      Report(start, true, "jumpb without a \"~\" before it");

    const CommandSignature* signature = known.signature;
    if (signature == nullptr) {
      // Judged in Conclude, since a defsub further down may still define it. Its labels count as
      // used but are not required to exist.
      unknown_.push_back({name, start});
      std::vector<std::string_view> args;
      p = Arguments(p, args);
      for (std::string_view arg : args) Use(arg, start, false);
      return p;
    }
    if (signature->checked && signature->maxArgs == 0) {
      // A command without arguments can still switch archive reading on, so the settings are
      // updated before returning.
      Archive(name, {});
      EndFlow(known, name, start);
      return p;  // what follows is the next statement
    }
    std::vector<std::string_view>& args = args_;
    p = Arguments(p, args);
    // The name is cut at the first byte that cannot be in a name and lower-cased, to match what
    // Name returns for the calls.
    if (name == "defsub" && !args.empty()) {
      std::size_t at = 0;
      std::string sub;
      while (at < args[0].size() && IsNameChar(args[0][at]))
        sub += static_cast<char>(std::tolower(static_cast<unsigned char>(args[0][at++])));
      userCommands_.insert(sub);
    }
    if (name == "kpa" || name == "kp2" || name == "kp3" || name == "kpadir" ||
        name == "addkpadir" || name == "arc")
      Archive(name, args);
    // Files the script makes itself count as there.
    if ((name == "createdummy" || name == "filecreate") && !args.empty() && args[0].size() >= 2 &&
        args[0].front() == '"')
      made_.insert(Lower(args[0].substr(1, args[0].size() - 2)));
    // The first argument is the name being defined, so it is not counted as a use of itself.
    // emplace keeps the earliest definition, which is the one uses are compared with.
    if ((name == "numalias" || name == "stralias") && !args.empty()) {
      aliases_.emplace(Lower(args[0]), start);
      for (std::size_t i = 1; i < args.size(); ++i) AliasUses(args[i], start);
    } else {
      for (std::string_view arg : args) AliasUses(arg, start);
    }
    if (signature->checked) CheckArguments(*signature, name, args, start);
    // Records each literal label as used, whatever the signature says about its place. One that
    // CheckArguments has already recorded is listed twice, but only the checked entry can lead to
    // a report.
    for (std::string_view arg : args) Use(arg, start, false);
    EndFlow(known, name, start);
    return p;
  }

  // The default value stands for a name found nowhere: no signature, not special, falls through.
  struct Known {
    const CommandSignature* signature = nullptr;
    bool special = false;   // one of the few commands the lint reads itself
    bool endsFlow = false;  // the next statement is not reached from it
  };

  // One lookup a statement: the signature, and whether Command looks closer.
  static Known Lookup(std::string_view name) {
    // Three lists are merged into one map on first use. A name may be in several of them, so each
    // pass sets its own fields and leaves the others alone.
    static const std::unordered_map<std::string_view, Known> kKnown = [] {
      std::unordered_map<std::string_view, Known> map;
      for (const CommandSignature& entry : kCommandSignatures) map[entry.name].signature = &entry;
      for (std::string_view special : {"if", "notif", "for", "next", "game", "jumpf", "jumpb",
                                       "defsub", "numalias", "stralias", "kpa", "kp2", "kp3",
                                       "kpadir", "arc", "addkpadir", "createdummy", "filecreate"}) {
        map[special].special = true;
        map[special].signature = FindSignature(special);
      }
      for (std::string_view name : kFlowEnds) map[name].endsFlow = true;
      return map;
    }();
    const auto found = kKnown.find(name);
    return found == kKnown.end() ? Known{} : found->second;
  }

  // A command none of the special cases concern.
  std::size_t Ordinary(std::size_t start, std::size_t p, const std::string& name,
                       const Known& known) {
    const CommandSignature* signature = known.signature;
    if (signature == nullptr) {
      unknown_.push_back({name, start});
      p = Arguments(p, args_);
      for (std::string_view arg : args_) Use(arg, start, false);
      return p;
    }
    // Nothing is read as an argument, so whatever follows the name on the line is taken as the
    // next statement.
    if (signature->checked && signature->maxArgs == 0) {
      EndFlow(known, name, start);
      return p;
    }
    p = Arguments(p, args_);
    for (std::string_view arg : args_) AliasUses(arg, start);
    if (signature->checked) CheckArguments(*signature, name, args_, start);
    for (std::string_view arg : args_) Use(arg, start, false);
    EndFlow(known, name, start);
    return p;
  }

  // Called after the arguments are handled, for known commands. The warning needs the flow from
  // *start to be unbroken up to this statement; startFlow_ is updated at labels in the table.
  void EndFlow(const Known& known, const std::string& name, std::size_t at) {
    flowEnded_ = known.endsFlow;
    if (flowEnded_ && startFlow_ && name == "return")
      Report(at, false, "return with nothing to return to: the flow from *start reaches it");
  }

  // Commands whose label argument is run as a routine that returns.
  static bool CallsRoutine(std::string_view name) {
    return name == "gosub" || name == "selgosub" || name == "textgosub" || name == "pretextgosub" ||
           name == "loadgosub" || name == "rgosub";
  }

  // Past the listed kinds, an open-ended command repeats its last period kinds. With kinds "x$l"
  // and period 2, index 3 gives 1 + 0, a "$", and index 4 gives 1 + 1, an "l". The period must not
  // be longer than the list. An "x" is not checked.
  char KindAt(const CommandSignature& signature, std::size_t i) const {
    const std::size_t listed = std::strlen(signature.kinds);
    if (i < listed) return signature.kinds[i];
    if (signature.maxArgs >= 0 || signature.period == 0 || listed == 0) return 'x';
    const std::size_t period = static_cast<std::size_t>(signature.period);
    return signature.kinds[listed - period + (i - listed) % period];
  }

  void CheckArguments(const CommandSignature& signature, const std::string& name,
                      const std::vector<std::string_view>& args, std::size_t at) {
    const int count = static_cast<int>(args.size());
    // A negative maximum means no upper limit. A wrong count does not stop the checks of the
    // single arguments below.
    if (count < signature.minArgs || (signature.maxArgs >= 0 && count > signature.maxArgs)) {
      // With limits 1 and 3 this gives "1 to 3", with 2 and 2 just "2", and without an upper limit
      // "at least 1".
      std::string wanted =
          signature.maxArgs < 0 ? "at least " + std::to_string(signature.minArgs)
          : signature.minArgs == signature.maxArgs
              ? std::to_string(signature.minArgs)
              : std::to_string(signature.minArgs) + " to " + std::to_string(signature.maxArgs);
      Report(at, true,
             name + " takes " + wanted + " argument" + (wanted == "1" ? "" : "s") + ", " +
                 std::to_string(count) + " given");
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      const char kind = KindAt(signature, i);
      // A lambda, so that the text is built only when something is reported.
      const auto which = [&] { return "argument " + std::to_string(i + 1) + " of " + name; };
      if (arg.empty()) continue;
      if (kind == 'l' && name == "labelexist") {
        Use(arg, at, false);  // asks whether the label is there: a missing one is no fault
      } else if (kind == 'l') {
        // A string or string variable can hold a label name known only at run time. Use records it
        // only if it is a literal label, so the others pass without a check.
        if (arg.front() != '*' && arg.front() != '"' && arg.front() != '$')
          Report(at, true, which() + " must be a label (*name)");
        else
          Use(arg, at, true);
        if (std::string routine; CallsRoutine(name) && LabelLiteral(arg, routine))
          routines_.insert(std::move(routine));
      } else if (kind == 'p' || kind == 'f') {
        Resource(arg, at, kind == 'p');
      } else if (kind == 'L') {
        // This kind also takes something other than a label, so only an argument with a star is
        // required to exist.
        if (arg.front() == '*') Use(arg, at, true);
      } else if (kind == '%' && arg.front() != '%') {
        Report(at, true, which() + " must be a numeric variable (%...)");
      } else if (kind == '$' && arg.front() != '$') {
        Report(at, true, which() + " must be a string variable ($...)");
      }
    }
  }

  // A picture or sound named by a literal string, checked once the whole script is read (the
  // archive settings of the definition block are known then).
  void Resource(std::string_view arg, std::size_t at, bool picture) {
    // Only a single literal can be checked; a name put together from variables or several strings
    // is left alone.
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') return;
    std::string_view name = arg.substr(1, arg.size() - 2);
    if (name.find('"') != std::string_view::npos || name.empty()) return;  // "a"+"b"
    if (name[0] == '*' || name[0] == '#' || name[0] == '$') return;        // CD track, colour
    if (picture && (name == "black" || name == "white")) return;
    resources_.push_back({name, at, picture});
  }

  // Applies the script's archive commands to the engine's own settings, so that Exists searches in
  // the same places. Switches work without arguments, folders need a literal string.
  void Archive(const std::string& name, const std::vector<std::string_view>& args) {
    ArchiveSettings& settings = engine_.archives.settings;
    if (name == "kpa" || name == "kp2" || name == "kp3") settings.enabled = true;
    if (name == "kp2") settings.oneLeadingByte = true;
    if (name == "kp3") settings.twoLeadingBytes = true;
    const bool literal =
        !args.empty() && args[0].size() >= 2 && args[0].front() == '"' && args[0].back() == '"';
    if (!literal) return;
    std::string folder(args[0].substr(1, args[0].size() - 2));
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (name == "kpadir") settings.folder = folder;
    if (name == "addkpadir") settings.extraFolder = folder;
    if (name == "arc") settings.plugins.push_back(folder);
  }

  // Both slashes become a backslash, so "bg/a.png" and "BG\A.PNG" share one key.
  static std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '/') c = '\\';
    }
    return lower;
  }

  // Answers are cached, also negative ones, so this must not be asked before the walk has gathered
  // the archive settings and the files the script creates.
  bool Exists(const std::string& name) {
    const std::string key = Lower(name);
    if (auto known = exists_.find(key); known != exists_.end()) return known->second;
    bool found = made_.count(key) > 0 || engine_.platform.files.Exists(name);
    // Archives are consulted only after the game folder has no such file and the script has
    // enabled them.
    if (!found && engine_.archives.settings.enabled) {
      BuildArchiveIndex(engine_);
      found = FindInArchive(engine_, name).has_value();
    }
    exists_.emplace(key, found);
    return found;
  }

  void CheckResources() {
    // An archive plug-in may hold anything: nothing can be said then.
    if (!engine_.archives.settings.plugins.empty()) return;
    // Games name the same few pictures again and again: each tag is looked at once.
    std::unordered_map<std::string_view, std::string> verdicts;  // tag → message, "" = fine
    for (const PendingResource& resource : resources_) {
      auto [known, added] = verdicts.try_emplace(resource.name);
      if (added) known->second = Verdict(resource);
      // The verdict is shared, but each place that names the file gets its own finding.
      if (!known->second.empty()) Report(resource.offset, true, known->second);
    }
  }

  // Returns the message, or an empty string if there is nothing to report. A picture string is a
  // tag that may wrap the file name, so it is parsed first; layer and text tags name no file to
  // look for.
  std::string Verdict(const PendingResource& resource) {
    std::string file(resource.name);
    if (resource.picture) {
      try {
        const ImageTag tag = ParseImageTag(engine_, resource.name);
        if (tag.layer || tag.text) return {};
        file = tag.fileName;
      } catch (const ScriptError& error) {
        return "bad image tag: " + Cp936ToUtf8(error.report.message);
      }
    }
    if (file.empty() || Exists(file)) return {};
    // File names are in the script's code page and messages in UTF-8, hence the conversion.
    return std::string(resource.picture ? "picture" : "file") + " \"" + Cp936ToUtf8(file) +
           "\" is neither in the game folder nor in its archives";
  }

  // Names in an argument outside strings and labels: aliases, if the script defines them.
  void AliasUses(std::string_view arg, std::size_t at) {
    if (arg.size() >= 2 && arg.front() == '"' &&
        arg.find('"', 1) == arg.size() - 1)  // one string literal, the common case
      return;
    bool quoted = false;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      const char c = arg[i];
      // Skips the trail byte, which could otherwise look like a letter and begin a false name.
      if (IsLead(c)) {
        ++i;
        continue;
      }
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      // The whole run is skipped, so the letters in "#ff00aa" or "*main" are not taken for
      // aliases.
      if (c == '*' || c == '#' || (c >= '0' && c <= '9')) {
        while (i + 1 < arg.size() && IsNameChar(arg[i + 1])) ++i;  // a label or a colour
        continue;
      }
      if (!IsNameStart(c)) continue;
      std::size_t end = i;
      while (end < arg.size() && IsNameChar(arg[end])) ++end;
      // Each name is kept, alias or not, because the aliases may be defined later; Conclude sorts
      // them out.
      aliasUses_.push_back({arg.substr(i, end - i), at});
      // One less than the end, as the loop adds one itself.
      i = end - 1;
    }
  }

  // With check false the label counts as used but may be missing. Arguments that are not literal
  // labels are dropped without notice.
  void Use(std::string_view arg, std::size_t at, bool check) {
    if (arg.empty() || (arg.front() != '*' && arg.front() != '"')) return;  // most arguments
    std::string name;
    if (LabelLiteral(arg, name)) uses_.push_back({std::move(name), at, check});
  }

  // if/notif: the conditions, then commands to the line end. Jumps in it are checked; every
  // "*name" in it counts as a use.
  std::size_t Condition(std::size_t start, std::size_t p) {
    // Without a newline find gives npos, the largest value, so min falls back to the text size.
    const std::size_t end = std::min(text_.find('\n', p), text_.size());
    bool quoted = false;
    for (std::size_t i = p; i < end; ++i) {
      const char c = text_[i];
      if (IsLead(c)) {
        ++i;
        continue;
      }
      if (c == '"') quoted = !quoted;
      // A star followed by a digit or a variable sign is a multiplication, as in "%a*2".
      if (quoted || c != '*' || i + 1 >= end || !IsNameStart(text_[i + 1])) continue;
      // A label right after goto/gosub (or a comma of a jump's list) must exist.
      std::size_t back = i;
      while (back > p && IsBlank(text_[back - 1])) --back;
      // Walks back over the word before the label: for "if %a=1 goto *next" it finds "goto".
      std::size_t wordStart = back;
      while (wordStart > p && IsNameChar(text_[wordStart - 1])) --wordStart;
      std::string word(text_, wordStart, back - wordStart);
      std::transform(word.begin(), word.end(), word.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      const CommandSignature* signature = FindSignature(word);
      // Existence is required only if the command before the label takes a label as its first
      // argument.
      const bool check = signature != nullptr && signature->kinds[0] == 'l';
      // The piece may still end in a carriage return; LabelLiteral stops before it.
      std::size_t q = i;
      while (q < end && text_[q] != ',' && text_[q] != ':' && !IsBlank(text_[q])) ++q;
      Use(std::string_view(text_).substr(i, q - i), start, check);
      if (std::string routine;
          CallsRoutine(word) && LabelLiteral(std::string_view(text_).substr(i, q - i), routine))
        routines_.insert(std::move(routine));
    }
    // Stops at the newline, not after it. The flow is not marked as ended, even with a goto on the
    // line, because the condition may fail.
    return end;
  }

  // A routine whose flow falls through its labels into the end of the script stops the game
  // there; falling into another label is how routines loop, so only the end is reported.
  void CheckRoutines() {
    // flowEnded_ now describes the last statement of the script. If that one never falls through,
    // no routine can run off the end.
    if (sections_.empty() || flowEnded_) return;
    std::unordered_map<std::string_view, std::size_t> index;
    // emplace keeps the first section of a name defined twice. The keys are views into sections_,
    // which must not grow while the index is in use.
    for (std::size_t i = 0; i < sections_.size(); ++i) index.emplace(sections_[i].name, i);
    // An ordered set merges labels called in several ways and makes the order of the reports
    // repeatable.
    std::set<std::string> routines(routines_.begin(), routines_.end());
    routines.insert(userCommands_.begin(), userCommands_.end());
    for (const std::string& routine : routines) {
      const auto found = index.find(routine);
      // A name without a label has no flow to follow.
      if (found == index.end()) continue;
      std::size_t i = found->second;
      while (i + 1 < sections_.size() && sections_[i].fallsThrough) ++i;
      // With sections a, b, c where a and b fall through, starting at a ends at index 2 of 3, so a
      // is reported. If b ended with a return, the walk would stop at index 1.
      if (i + 1 == sections_.size())
        Report(sections_[found->second].offset, false,
               "the routine *" + routine + " runs into the end of the script without return");
    }
  }

  // Runs once, after the last line is read, since each check here depends on definitions, settings
  // or positions that may come later than the place they concern.
  void Conclude() {
    CheckResources();
    CheckRoutines();
    // One next after a for is enough, so a single next at the end satisfies each for before it.
    for (const std::size_t at : fors_)
      if (lastNext_ == std::string::npos || lastNext_ < at)
        Report(at, true, "for with no next after it");
    if (!aliases_.empty()) {
      for (const AliasUse& use : aliasUses_) {
        const std::string name = Lower(use.name);
        const auto defined = aliases_.find(name);
        // Compares places in the script text, not the order in which statements would run.
        if (defined != aliases_.end() && defined->second > use.offset)
          Report(use.offset, false, "alias " + name + " is used before it is defined");
      }
    }
    for (const LabelUse& use : uses_) {
      if (use.check && labels_.count(use.name) == 0)
        Report(use.offset, true, "label *" + use.name + " does not exist");
    }
    for (const Unknown& unknown : unknown_) {
      const std::string& name = unknown.name;
      if (userCommands_.count(name) > 0) continue;
      // Voice shorthands: v…, dv…, mv… play voice files.
      if (name[0] == 'v' ||
          (name.size() > 1 && (name[0] == 'd' || name[0] == 'm') && name[1] == 'v'))
        continue;
      Report(unknown.offset, true, "unknown command \"" + name + "\"");
    }
    // Uses that were not checked count here too, so a label named only in a string argument is not
    // called unreachable.
    std::unordered_set<std::string> used;
    for (const LabelUse& use : uses_) used.insert(use.name);
    for (const std::string& name : userCommands_) used.insert(name);
    for (const char* name : {"define", "start", "customsel"}) used.insert(name);
    // The map has no fixed order; the sort in Run puts these warnings in script order.
    for (const auto& [name, definition] : labels_) {
      if (definition.afterFlowEnd && used.count(name) == 0)
        Report(
            definition.offset, false,
            "label *" + name + " is never jumped to and the line before it does not fall through");
    }
  }

  struct Unknown {
    std::string name;
    std::size_t offset;
  };

  // Not const, because the archive settings are written and the archive index is built through it.
  Engine& engine_;
  const ScriptBuffer& buffer_;
  const std::string& text_;
  Locator locator_;
  std::unordered_map<std::string, LabelDefinition> labels_;
  std::vector<LabelUse> uses_;
  std::vector<PendingResource> resources_;
  // Keys made by Lower, as Exists looks them up in that form.
  std::unordered_set<std::string> made_;
  std::unordered_map<std::string, std::size_t> aliases_;  // name → first definition
  struct AliasUse {
    std::string_view name;  // in the script text, as written
    std::size_t offset;
  };
  std::vector<AliasUse> aliasUses_;
  std::vector<std::size_t> fors_;
  std::size_t lastNext_ = std::string::npos;
  std::unordered_map<std::string, bool> exists_;  // by lower-cased name
  std::vector<Unknown> unknown_;
  std::unordered_set<std::string> userCommands_;
  // Reused for each statement to save allocations, so its contents are valid only until the next
  // call of Arguments with it.
  std::vector<std::string_view> args_;
  std::vector<Pending> pending_;
  std::size_t firstTilde_, lastTilde_;  // where jumpf and jumpb can land
  // Whether the statement just read never falls through. Labels read it before they reset it.
  bool flowEnded_ = false;
  // Set by a *define label in the table and cleared by game; text lines are reported in between.
  bool inDefine_ = false;
  // The labels of the table in script order; whether each one's flow runs into the next.
  struct Section {
    std::string name;
    std::size_t offset;
    bool fallsThrough;
  };
  std::vector<Section> sections_;
  std::unordered_set<std::string> routines_;  // labels gosub and the hooks call
  // True while the current position is reached from *start by falling through labels.
  bool startFlow_ = false;
};

// A UTF-8 file with a character code page 936 cannot hold, named at its own line.
std::vector<LintFinding> Utf8Faults(GameFiles& files) {
  std::vector<LintFinding> findings;
  for (int i = 0; i < 100; ++i) {
    // Both spellings of the first ten are tried, whichever of them is then loaded.
    for (const std::string& name : {std::to_string(i) + ".txt", "0" + std::to_string(i) + ".txt"}) {
      // From 10 on only the padded spelling begins with a zero, so "010.txt" is passed over and
      // "10.txt" is kept.
      if (i >= 10 && name[0] == '0') continue;
      // Only a file with the mark needs reading twice.
      const auto path = files.Find(name);
      if (!path) continue;
      // Zero-filled, so a file shorter than three bytes does not match the mark.
      char mark[3] = {};
      std::ifstream(*path, std::ios::binary).read(mark, 3);
      if (std::string_view(mark, 3) != "\xEF\xBB\xBF") continue;
      auto bytes = files.ReadBinary(name);
      if (!bytes) continue;
      if (auto fault = ConvertUtf8Script(*bytes))
        findings.push_back({name, fault->line, true,
                            "column " + std::to_string(fault->column) +
                                ": a character that code page 936 cannot hold"});
    }
  }
  return findings;
}

}  // namespace

// Bad characters are reported alone, before the script is loaded. The engine is changed on the
// way: it holds the loaded script and the archive settings found in it.
std::vector<LintFinding> LintGame(Engine& engine) {
  if (auto faults = Utf8Faults(engine.platform.files); !faults.empty()) return faults;
  try {
    // A script that does not load leaves nothing to walk, so the error becomes the single finding.
    LoadScript(engine);
  } catch (const ScriptError& error) {
    LintFinding finding;
    const std::string& location = error.report.location;  // "0.txt line:5"
    const std::size_t space = location.find(" line:");
    finding.file = location.substr(0, space);
    // In "0.txt line:5" the separator is at 5 and is 6 characters long, so the number is read from
    // position 11. Without a separator the whole location becomes the file name and the line is 0.
    finding.line = space == std::string::npos ? 0 : std::atoi(location.c_str() + space + 6);
    finding.message = Cp936ToUtf8(error.report.caption + ": " + error.report.message);
    return {finding};
  }
  return Linter(engine).Run();
}

// Gives one line such as "0.txt:5: error: next with no for before it", without a newline at the
// end.
std::string FormatFinding(const LintFinding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " +
         (finding.error ? "error: " : "warning: ") + finding.message;
}

}  // namespace korv
