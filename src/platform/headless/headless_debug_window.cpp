// The headless debug window: open or not, its text kept for tests, the step box ticked by
// input lines.
#include "platform/headless/headless_backend.h"

namespace korv {

void HeadlessBackend::OpenDebugWindow(std::string_view, std::string_view, int) {
  debugWindowOpen_ = true;
}

void HeadlessBackend::WaitForStep(std::string_view caption, std::string_view text) {
  // Recorded and answered as a question box: Return (or Escape) goes on.
  MessageBox(caption, text, MessageBoxKind::kOkCancel);
}

}  // namespace korv
