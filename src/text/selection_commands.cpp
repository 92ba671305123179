// select, selgosub, selnum and the custom selection (csel, customsel, getcselnum, getcselstr,
// cselgoto).
#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/graphics_commands.h"
#include "graphics/stage.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/selection.h"

namespace korv {
namespace {

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// Items follow one another separated by commas, also across line ends; without a further
// comma the cursor stays at the end of the last item's line.
bool NextItem(Engine& engine) {
  Script& script = engine.script;
  // Looking past line ends for a comma moves the cursor; when none follows, it goes back here so
  // that the line end is still there for the code that reads on.
  const std::int32_t before = script.cursor;
  for (;;) {
    const unsigned char c = SkipBlanks(engine);
    if (c == ',') {
      // After a comma the item may start on a later line, past blank ones.
      ++script.cursor;
      while (IsLineEnd(SkipBlanks(engine))) ++script.cursor;
      return true;
    }
    if (!IsLineEnd(c) || script.cursor >= script.buffer.length) break;
    ++script.cursor;
  }
  script.cursor = before;
  return false;
}

// Text and label pairs; an empty text drops its pair. More than 50 shown items are refused.
void ReadChoicePairs(Engine& engine, std::vector<std::string>& texts,
                     std::vector<std::string>& labels) {
  // Both lists grow together, so an index into the shown texts is also the index of its label.
  texts.clear();
  labels.clear();
  do {
    std::string text = EvalString(engine);
    ExpectComma(engine);
    // Read before the empty text is tested, because the cursor has to pass the label of a dropped
    // pair too.
    std::string label = ReadLabel(engine);
    // In a do loop, continue still evaluates the condition, so NextItem moves on to the next pair.
    if (text.empty()) continue;
    // Tested before adding: with kSelectCapacity items stored, the next non-empty one is reported.
    if (static_cast<int>(texts.size()) == kSelectCapacity)
      ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyChoices);
    texts.push_back(std::move(text));
    labels.push_back(std::move(label));
  } while (NextItem(engine));
}

void ClearWindowAfterChoice(Engine& engine) {
  MessageWindow& w = engine.text;
  // Committed before NewPage, so the finished page is in the log when the next one starts.
  CommitPage(engine);
  NewPage(engine);
  if (w.visible) RedrawMessageWindow(engine, false);
}

// The choice loop for the shown items; nothing more happens when the game was restarted,
// loaded or jumped away meanwhile.
std::optional<int> Choose(Engine& engine, const std::vector<std::string>& texts) {
  // Closes the text before the choice as a page of its own.
  CommitPage(engine);
  const int chosen = SelectChoice(engine, texts);
  const Waits& waits = engine.waits;
  // A negative index alone does not cover these cases: SelectChoice returns 0 when a pending reset
  // ends its loop, and that must not count as the first choice.
  if (chosen < 0 || waits.resetPending || waits.resetAfterWait || waits.loadDone ||
      waits.waitInterrupted)
    return std::nullopt;
  ClearWindowAfterChoice(engine);
  return chosen;
}

}  // namespace

void cmd_select(Engine& engine) {
  Selection& selection = engine.selection;
  ReadChoicePairs(engine, selection.texts, selection.labels);
  // SelectChoice needs at least one text, so a list of nothing but empty texts ends the command
  // without a jump.
  if (selection.texts.empty()) return;
  if (const auto chosen = Choose(engine, selection.texts))
    JumpToLabel(engine, selection.labels[*chosen]);
}

// Works like select, but enters the chosen label as a subroutine.
void cmd_selgosub(Engine& engine) {
  Selection& selection = engine.selection;
  ReadChoicePairs(engine, selection.texts, selection.labels);
  if (selection.texts.empty()) return;
  if (const auto chosen = Choose(engine, selection.texts))
    GosubToLabel(engine, selection.labels[*chosen], Msg::kGosubOverflow);
}

void cmd_selnum(Engine& engine) {
  const int target = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadSelnumTarget);
  Selection& selection = engine.selection;
  selection.texts.clear();
  // The comma after the variable is taken by the first NextItem, so this loop tests before
  // reading, unlike the one for pairs.
  while (NextItem(engine)) {
    std::string text = EvalString(engine);
    if (text.empty()) continue;
    if (static_cast<int>(selection.texts.size()) == kSelectCapacity)
      ReportScriptError(engine, Msg::kCaptionError, Msg::kTooManyChoices);
    selection.texts.push_back(std::move(text));
  }
  if (selection.texts.empty()) return;
  if (const auto chosen = Choose(engine, selection.texts)) {
    // The number counts shown items only: for "A", "", "B", picking B stores 1. An interrupted
    // choice leaves the variable as it was.
    engine.vars.num[target] = *chosen;
    ApplyLimits(engine.vars);
  }
}

// Shows no choice itself: it stores the pairs, brings up the window and jumps to the script's
// customsel label. The script there can read the texts with getcselnum and getcselstr and finish
// with cselgoto.
void cmd_csel(Engine& engine) {
  Selection& selection = engine.selection;
  // labels is shared with select and selgosub, so cselgoto jumps by the pairs read last by any of
  // the three.
  ReadChoicePairs(engine, selection.customTexts, selection.labels);
  MessageWindow& w = engine.text;
  w.drawInComposition = true;
  ComposeFrame(engine);
  AddDirtyScreen(engine);
  RunEffect(engine, 1, 0, std::nullopt, std::nullopt);
  JumpToLabel(engine, "customsel");
}

void cmd_customsel(Engine& engine) { JumpToLabel(engine, "customsel"); }

void cmd_getcselnum(Engine& engine) {
  const int target = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetcselnumTarget);
  engine.vars.num[target] = static_cast<std::int32_t>(engine.selection.customTexts.size());
  ApplyLimits(engine.vars);
}

void cmd_getcselstr(Engine& engine) {
  const int target = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetcselstrTarget);
  ExpectComma(engine);
  const std::int32_t item = EvalNumber(engine);
  const auto& items = engine.selection.customTexts;
  // An index outside the list gives an empty text, not a script error.
  engine.vars.str[target] =
      item >= 0 && item < static_cast<std::int32_t>(items.size()) ? items[item] : std::string();
}

void cmd_cselgoto(Engine& engine) {
  const std::int32_t item = EvalNumber(engine);
  const auto& labels = engine.selection.labels;
  // The index is checked before the page is committed and cleared.
  if (item < 0 || item >= static_cast<std::int32_t>(labels.size()))
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadCselItem);
  ClearWindowAfterChoice(engine);
  JumpToLabel(engine, labels[item]);
}

}  // namespace korv
