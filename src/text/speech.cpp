#include "text/speech.h"

#include "core/engine.h"
#include "platform/platform.h"
#include "script/lead_byte.h"

namespace korv {
namespace {

// Where the character at i ends: two bytes for a lead byte with its trail.
std::size_t NextCharacter(std::string_view text, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? i + 2 : i + 1;
}

// The end of a "(base/reading)" ruby starting at open, and where its "/" is; 0 when the
// bracket is no ruby.
std::size_t RubyEnd(std::string_view text, std::size_t open, std::size_t& slash) {
  slash = 0;
  for (std::size_t i = open + 1; i < text.size(); i = NextCharacter(text, i)) {
    if (text[i] == '/' && slash == 0) slash = i;
    if (text[i] == ')') return slash != 0 ? i : 0;
    if (text[i] == '(' || text[i] == '\n') return 0;
  }
  return 0;
}

}  // namespace

std::string SpokenText(std::string_view text) {
  std::string said;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t slash = 0;
    if (c == '(' && RubyEnd(text, i, slash) != 0) {
      said.append(text.substr(i + 1, slash - i - 1));
      i = RubyEnd(text, i, slash) + 1;
      continue;
    }
    const std::size_t next = NextCharacter(text, i);
    if (next == i + 2 || (c != '\\' && c != '@' && c != '\n' && c != '\r'))
      said.append(text.substr(i, next - i));
    i = next;
  }
  // Nothing but blanks is nothing to say.
  if (said.find_first_not_of(" \t") == std::string::npos) said.clear();
  return said;
}

void Speak(Engine& engine, std::string_view cp936Text) {
  Speech* speech = engine.platform.speech;
  if (!speech) return;
  const std::string said = SpokenText(cp936Text);
  if (!said.empty()) speech->Say(said);
}

std::string TakeUnsaidPage(Engine& engine) {
  PageLog& log = engine.log;
  if (log.spoken >= log.current.size()) return {};
  std::string unsaid = log.current.substr(log.spoken);
  log.spoken = log.current.size();
  return unsaid;
}

}  // namespace korv
