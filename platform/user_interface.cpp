// The engine's user-interface services: the headless default that answers
// every box with its default, and the switch to the installed one.

#include "platform/user_interface.h"

#include <chrono>
#include <cstdio>

namespace kyv::platform {

// Keeps the engine running with or without a screen: UI() gives the installed interface, or a
// headless one that answers boxes through DefaultAnswer and holds clipboard data in memory. Both
// kinds of interface take their private clipboard type names from ClipboardMimeType or inherit the
// in-memory store.
int32_t DefaultAnswer(int32_t kind) {
  switch (kind) {
    case 2:
    case 8:
      return mrCancel;
    case 3:
    case 5:
    case 6:
    case 7:
      return mrNo;
    default:
      return mrOk;
  }
}

int32_t HeadlessUserInterface::ShowMessageBox(const std::string&, int32_t kind, int32_t) {
  return DefaultAnswer(kind);
}

uint32_t HeadlessUserInterface::TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool HeadlessUserInterface::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  return true;
}

namespace {
// Built on first use, so UI() works even during static initialisation.
HeadlessUserInterface& Headless() {
  static HeadlessUserInterface headless;
  return headless;
}
UserInterface* current = nullptr;
}  // namespace

// Looked up on each call; a reference kept across SetUserInterface may name the wrong interface.
UserInterface& UI() { return current ? *current : Headless(); }

void SetUserInterface(UserInterface* ui) { current = ui; }

}  // namespace kyv::platform

namespace kyv::platform {

// Writer and reader must agree on these names. An unlisted number carries itself: 900 gives
// application/x-kyv-format-900.
std::string ClipboardMimeType(int32_t format) {
  switch (format) {
    case kClipDrawingObjects: return "application/x-kyv-drawing-objects";
    case kClipPlotTextItems: return "application/x-kyv-plot-text-items";
    case kClipDiagramItems: return "application/x-kyv-diagram-items";
    case kClipEnhancedMetafile: return "application/x-kyv-enhanced-metafile";
    default: return "application/x-kyv-format-" + std::to_string(format);
  }
}

// Used by interfaces that do not override it, such as the headless one; the previous content is
// replaced whole.
bool UserInterface::SetClipboardContent(const ClipboardContent& content) {
  content_ = content;
  return true;
}

ClipboardContent UserInterface::GetClipboardContent() { return content_; }

}  // namespace kyv::platform
