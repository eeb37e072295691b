// The pending-error state, the message catalogue, message boxes, the report
// of file errors, the user's break request and the rate-limited beep.
//
// A routine that detects a failure sets CalcErrorCode (the number of a
// catalogue message) with its arguments and returns; callers test the code
// and unwind; the outermost command shows the message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/message_ids.h"

namespace kyv {

// Codes with a meaning of their own.
inline constexpr int32_t kErrComposed = 100;    // CalcErrorText holds the whole text
inline constexpr int32_t kErrWarningText = 900;  // warning whose text is in CalcErrorText

struct TErrorState {
  // 0 nothing pending; > 0 a failure (catalogue message number); < 0 a warning.
  int32_t CalcErrorCode = 0;
  // Help topic of the pending message; consumed by the next message box.
  int32_t CalcErrorContext = 0;
  // The composed text (codes 100 and 900) or a prefix for the catalogue text.
  std::string CalcErrorText;
  // The catalogue message a composed text (code 100) was built on, 0 when
  // none is known: lets a report name the message, not the marker.
  int32_t ComposedFrom = 0;
  // Replace "%%1".."%%4" the next time a message is composed (120 characters each).
  std::array<std::string, 4> MessageArgs;
  // Escape or an Abort button asked to stop the running calculation.
  bool CancelRequested = false;
};

extern TErrorState Err;

// A Stop (Escape, an Abort button) is unwinding the run: code 58 is pending.
inline bool CancelPending() { return Err.CalcErrorCode == kErrCancelled; }

// Guards an error probe: a trial whose failure answers its caller (this
// input names no state, that guess leads nowhere, that name is no file) and
// is no failure of the run. The error record is saved where the guard is
// made and put back where it ends, so that nothing the trial set (code,
// text, arguments) reaches the caller, unless
// - the caller keeps the trial's error (`Keep`: its failure is the answer), or
// - the run was cancelled during the trial: code 58 pending, or a Stop
//   requested and not yet turned into it. A Stop must end the run, so the
//   guard never forgets one; no probe writes its own cancel test.
// A probe is written as
//   {
//     TErrorProbe probe;
//     Trial();
//     if (<the trial's error is the caller's>) probe.Keep();
//   }
class TErrorProbe {
 public:
  TErrorProbe() : saved_(Err) {}
  ~TErrorProbe() {
    if (kept_ || CancelPending() || (Err.CancelRequested && !saved_.CancelRequested)) return;
    Err = std::move(saved_);
  }
  TErrorProbe(const TErrorProbe&) = delete;
  TErrorProbe& operator=(const TErrorProbe&) = delete;

  // The trial's error stands when the guard ends.
  void Keep() { kept_ = true; }

 private:
  TErrorState saved_;
  bool kept_ = false;
};

// The raw catalogue text of a message, "" when the catalogue has no such number.
const std::string& CatalogueText(int32_t id);

// Composes message `id` with the current MessageArgs (at most 255 characters).
std::string GetMessageText(int32_t id);
// Puts the MessageArgs into a text's "%%1".."%%4" (at most 255 characters).
std::string ComposeMessageText(std::string text);
// The catalogue text of message `id` with its "%%1".."%%4" replaced by the
// texts given, whole: for a message around a file name or a line, which
// GetMessageText would cut (120 characters an argument, 255 in all).
std::string CatalogueTextWith(int32_t id, const std::string& arg1, const std::string& arg2 = {},
                              const std::string& arg3 = {}, const std::string& arg4 = {});

// Sets the pending error with up to four arguments (each cut at 120 characters).
void SetError(int32_t code, const std::string& arg1 = {}, const std::string& arg2 = {},
              const std::string& arg3 = {}, const std::string& arg4 = {});

// Clears code, context and text.
void ClearError();

// Shows a modal box of kind 0..8 and returns the button that closed it
// (platform::ModalResult). Consumes CalcErrorContext.
int32_t ShowMessageBox(const std::string& text, int32_t kind, bool beep);

// The catalogue message that says in words why a file input/output result
// code failed (388 for 5); `otherwise` for a code that has none.
int32_t IOFailureMessage(int32_t code, int32_t otherwise);
// The text of the box for a file input/output result code; `message` gets
// the catalogue message it is built on, 0 for the "Disk full" text.
std::string IOErrorText(int32_t code, int32_t* message = nullptr);
// The box for a file input/output result code.
void ShowIOErrorMessage(int32_t code);
// Leaves pending the message that box shows, for a macro or automation
// caller that must stop with it.
void SetIOError(int32_t code);

// Polls the keyboard at most every 250 ms; Escape requests a cancel, which
// becomes code 58.
void CheckUserBreak();

// Turns a pending cancel request into CalcErrorCode 58.
void AbortIfCancelled();

// The default beep, at most once a second.
void BeepOnce();

// Resets the busy-cursor cycle; called at start-up and when a long calculation begins.
void StartBusyCursorCycle();

// Hook for AbortIfCancelled: forgets the current program unit's last equation
// so that the report of a cancel highlights none: the program units'
// ForgetLastEquation, installed at start-up.
extern void (*ForgetCurrentEquation)();

}  // namespace kyv
