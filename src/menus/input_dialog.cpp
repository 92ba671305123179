// The input dialog: the platform shows it and hands over what was typed; the checks are
// made here, so every platform refuses the same texts.
#include <cstdint>
#include <optional>
#include <string>

#include "core/engine.h"
#include "menus/dialogs.h"
#include "script/lead_byte.h"
#include "script/messages.h"

namespace korv {
namespace {

constexpr int kMostDigits = 10;

// The message a typed text is refused with, or nothing when it passes.
std::optional<Msg> Refusal(const InputRequest& request, const std::string& text) {
  if (request.number) {
    if (!ParseInputNumber(text)) return Msg::kEnterHalfWidthDigits;
    return std::nullopt;
  }
  if (text.empty()) return Msg::kEnterText;
  if (request.maximumBytes > 0 && static_cast<int>(text.size()) > request.maximumBytes)
    return Msg::kTextTooLong;
  if (request.fullWidthOnly && !AllFullWidth(text)) return Msg::kEnterFullWidth;
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ParseInputNumber(const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  const std::size_t digits = text.size() - i;
  if (digits < 1 || digits > kMostDigits) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool AllFullWidth(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (!IsLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return false;
  return true;
}

std::optional<std::string> AskInput(Engine& engine, const InputRequest& request) {
  const Msg caption = request.number ? Msg::kCaptionInputNumber : Msg::kCaptionInputText;
  Dialogs::TextRequest shown;
  shown.caption = Text(caption);
  shown.prompt = request.prompt;
  shown.text = request.defaultText;
  shown.sized = request.sized;
  shown.dialogWidth = request.dialogWidth;
  shown.dialogHeight = request.dialogHeight;
  shown.fieldWidth = request.fieldWidth;
  shown.fieldHeight = request.fieldHeight;
  shown.closable = request.closable || !request.defaultText.empty();
  Platform& platform = engine.platform;
  platform.transcript.Record("dialog", shown.caption);
  const auto accept = [&](const std::string& text) {
    platform.transcript.Record("answered", text);
    const std::optional<Msg> refusal = Refusal(request, text);
    if (!refusal) return true;
    platform.dialogs.MessageBox(Text(caption), Text(*refusal), MessageBoxKind::kOk);
    return false;
  };
  std::optional<std::string> answer = platform.dialogs.AskText(shown, accept);
  if (answer) return answer;
  platform.transcript.Record("closed");
  // Closing gives the default; without one the platform refuses it and only the end of the
  // run closes the dialog.
  return request.closable ? std::nullopt : std::optional(request.defaultText);
}

}  // namespace korv
