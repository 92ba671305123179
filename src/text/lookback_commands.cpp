// The commands of the lookback and the page log.
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "script/lead_byte.h"
#include "script/readers.h"
#include "script/targets.h"
#include "text/page_log.h"
#include "text/text_commands.h"

namespace korv {
namespace {

// "$n, n": the string variable and the entry number.
std::pair<int, int> ReadLogArguments(Engine& engine, Msg message) {
  // The target is read before the comma and the number, in the order the script gives them.
  const int variable = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, message);
  ExpectComma(engine);
  return {variable, EvalNumber(engine)};
}

std::string WithoutLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A double-byte character is copied whole, so its second byte is not tested as a line end. A
    // lead byte at the very end of the text is copied alone.
    if (IsLeadByte(c) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    } else if (c != '\n') {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// Switching the log on or off leaves the pages already kept as they are; cmd_lookbackflush is the
// command that empties it.
void cmd_lookbackon(Engine& engine) { engine.log.logging = true; }
void cmd_lookbackoff(Engine& engine) { engine.log.logging = false; }
void cmd_lookbackflush(Engine& engine) { FlushPageLog(engine); }

void cmd_lookbackcolor(Engine& engine) {
  engine.log.look.colour = ReadColourArgument(engine, Msg::kCaptionError, Msg::kBadLookbackcolor);
}

// Tag i goes to buttons[i], so the script must give the tags in the order of the button indices
// that LookbackScreen uses.
void cmd_lookbackbutton(Engine& engine) {
  std::string tags[4];
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ExpectComma(engine);
    tags[i] = EvalString(engine);
  }
  // Loading starts after all four tags are read, so the old buttons stay in place while the
  // arguments are still being parsed.
  LookbackLook& look = engine.log.look;
  for (int i = 0; i < 4; ++i) {
    LoadTaggedImage(engine, look.buttons[i], tags[i]);
    look.buttonGiven[i] = true;
  }
}

// An empty string makes page turns silent, because Turn checks for it before playing.
void cmd_lookbackvoice(Engine& engine) { engine.log.look.pageTurnVoice = EvalString(engine); }

void cmd_rlookback(Engine& engine) {
  // The flag is cleared together with setting the mode, so that the two do not both ask for the
  // right click.
  engine.waits.rightClickRunsRgosub = false;
  engine.waits.rightClickMode = RightClickMode::kLookback;
}

void cmd_getlog(Engine& engine) {
  const auto [variable, n] = ReadLogArguments(engine, Msg::kBadGetlogTarget);
  // The number goes to PageText unchecked; 0 asks for the page now being written, as in
  // CurrentPageText.
  engine.vars.str[variable] = PageText(engine, n);
}

void cmd_gettaglog(Engine& engine) {
  const auto [variable, n] = ReadLogArguments(engine, Msg::kBadGettaglogTarget);
  engine.vars.str[variable] = TagText(engine, n);
}

void cmd_getlogtext(Engine& engine) {
  const auto [variable, n] = ReadLogArguments(engine, Msg::kBadGetlogtextTarget);
  // Line ends are taken out but "\\" wrap markers stay, unlike in CurrentPageText, which drops
  // both.
  engine.vars.str[variable] = WithoutLineEnds(PageText(engine, n));
}

}  // namespace korv
