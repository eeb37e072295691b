// The services the engine asks of whatever presents the program to a user:
// message boxes, the keyboard poll, the tick counter, the beep, the busy
// cursor and the clipboard. The engine sees only this interface; the Qt layer
// implements it for the desktop, and tests install a scripted fake.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kyv::platform {

// Modal results as the message boxes return them.
enum ModalResult : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

// The program's own clipboard formats.
inline constexpr int32_t kClipDrawingObjects = 768;  // shared by the Diagram and the plots
inline constexpr int32_t kClipPlotTextItems = 770;
inline constexpr int32_t kClipDiagramItems = 769;
// Enhanced-metafile bytes of a picture, under a type of our own: the desktop
// has no standard type for them.
inline constexpr int32_t kClipEnhancedMetafile = 14;
// The MIME type a private format travels under.
std::string ClipboardMimeType(int32_t format);

struct ClipboardContent {
  std::map<int32_t, std::string> Blocks;  // private formats by number
  std::string Svg;                        // a picture, SVG bytes
  std::string Png;                        // a bitmap, PNG bytes
  std::string Text;                       // plain text, UTF-8
  std::string Rtf;                        // rich text
  bool Empty() const { return Blocks.empty() && Svg.empty() && Png.empty() && Text.empty() && Rtf.empty(); }
};

// What a key poll took out of the queue.
enum class PolledKey { None, Escape, Other };

// Which hourglass a long calculation shows.
enum class BusyCursor { Standard, Own };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows a modal box of one of the nine kinds (0..8) with a Windows-1252 text
  // and returns the button that closed it. A positive help context adds a Help
  // button for that topic.
  virtual int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) = 0;

  // Lets queued window messages through once.
  virtual void ProcessPendingEvents() = 0;

  // Takes at most one pending key message out of the queue.
  virtual PolledKey PollKey() = 0;

  // Milliseconds since an arbitrary origin; wraps at 2^32.
  virtual uint32_t TickCount() = 0;

  virtual void Beep() = 0;
  virtual void SetBusyCursor(BusyCursor cursor) = 0;

  // Puts Windows-1252 text on the clipboard; false when the clipboard refused.
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;

  // Everything else the clipboard carries: the program's own formats by
  // number, a picture and a bitmap. Setting replaces the whole clipboard.
  virtual bool SetClipboardContent(const ClipboardContent& content);
  virtual ClipboardContent GetClipboardContent();

 private:
  ClipboardContent content_;
};

// The button a box of this kind answers when nobody is at the screen:
// OK where that is the only choice, otherwise No or Cancel.
int32_t DefaultAnswer(int32_t kind);

// A user interface with nobody at the screen: every box takes its default
// answer, no key is ever pressed, the clock is the process's steady clock.
class HeadlessUserInterface : public UserInterface {
 public:
  int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) override;
  void ProcessPendingEvents() override {}
  PolledKey PollKey() override { return PolledKey::None; }
  uint32_t TickCount() override;
  void Beep() override {}
  void SetBusyCursor(BusyCursor) override {}
  bool SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override { return clipboard_; }

 private:
  std::string clipboard_;
};

// The interface in force. Starts as a headless one; never null.
UserInterface& UI();
// Installs `ui` (not owned); nullptr restores the headless one.
void SetUserInterface(UserInterface* ui);

}  // namespace kyv::platform
