// The Macro window: the lines of the macro being recorded in an editor, a
// Play button that runs them and a Help button. While it exists the program
// records every command that changes the model as a macro line at its end.
// At most one exists; `MacroWindow` points to it.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/gform.h"

class QPlainTextEdit;
class QPushButton;

namespace kyv {

class TMacroWindow : public TGForm {
  Q_OBJECT
 public:
  static constexpr int kHelpContext = 337;

  explicit TMacroWindow(QWidget* parent = nullptr);
  ~TMacroWindow() override;

  QPlainTextEdit* MacroMemo;
  QPushButton* PlayB;
  QPushButton* HelpB;

  // Selects line `line` (0-based) of the memo, its first character to its last.
  void SelectLine(int line);
  // The memo's lines, as Play runs them.
  std::vector<std::string> Lines() const;
  // Appends one recorded line at the end of the memo.
  void AppendLine(const std::string& line);
  // Loads the file's lines into the memo, unmodified; false when it cannot be read.
  bool LoadFile(const std::string& path);
  bool SaveFile(const std::string& path) const;
  // Saves the memo in the macro's file, unmodified afterwards; false, and
  // said so in a box, when it could not be written.
  bool SaveLines();

  // Plays the memo's lines; nothing is recorded meanwhile.
  void PlayBClick();
  void HelpButtonClick();
  // Asks whether a modified memo is to be saved in its file, then destroys
  // the window and ends the recording.
  void Destroy();
  // The same question before the program ends, with Cancel: false when the
  // user cancelled, and the program keeps running. Answered, the memo counts
  // as saved, so that Destroy does not ask again.
  bool AskBeforeExit();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormResize();
  // Asks, and saves on Yes; false when that save failed (and said so).
  bool AskToSave(int32_t kind, int32_t& answer);
  bool destroying_ = false;
};

extern QPointer<TMacroWindow> MacroWindow;

// What the window asks of the program; an unset one is skipped.
struct TMacroWindowHooks {
  // Opens the window's help topic.
  std::function<void(int topic)> OpenHelp;
};

extern TMacroWindowHooks MacroWindowHooks;

// The commands a user gives while recording become lines of the Macro window
// (when there is one).
void InstallMacroRecording();

}  // namespace kyv
