// The desktop implementation of the engine's user-interface services.
#pragma once

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/user_interface.h"

class QMessageBox;

namespace kyv {

class QtUserInterface : public QObject, public platform::UserInterface {
  Q_OBJECT
 public:
  QtUserInterface();
  ~QtUserInterface() override;

  int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) override;
  void ProcessPendingEvents() override;
  platform::PolledKey PollKey() override;
  uint32_t TickCount() override;
  void Beep() override;
  void SetBusyCursor(platform::BusyCursor cursor) override;
  bool SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  bool SetClipboardContent(const platform::ClipboardContent& content) override;
  platform::ClipboardContent GetClipboardContent() override;

  // Opens a help topic; called by a box's Help button. Set by the main window
  // once there is a help system; while unset, boxes show no Help button.
  std::function<void(int32_t)> OpenHelpTopic;
  // Called with the box before it runs; lets tests drive it.
  std::function<void(QMessageBox&)> BeforeBoxShown;

  // Widgets whose clicks still go through while a calculation polls the
  // keyboard (progress windows' Abort buttons) carry this property.
  static constexpr const char* kAbortButtonProperty = "kyvAbortButton";
  // Whether a mouse event seen by an application event filter is meant for
  // such a button. Mouse events reach the top-level window before the widget
  // under the pointer, so the window's event is judged by that widget.
  static bool IsForAbortButton(QObject* watched, QEvent* event);
  // While a calculation polls, input other than clicks on Abort buttons is
  // held back (true); a key press held back is handed out in `pressed`.
  static bool HoldsBackInput(QObject* watched, QEvent* event, const QKeyEvent*& pressed);

  // While set (a command that another program sent runs), the keys typed
  // while a calculation polls are kept rather than dropped: the user did not
  // start it and goes on typing. EndKeptKeys hands them on to where they were
  // typed, or drops them where the command replaced what they were typed into.
  bool KeepHeldKeys = false;
  void EndKeptKeys(bool deliver);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QElapsedTimer clock_;
  bool polling_ = false;
  platform::PolledKey polled_ = platform::PolledKey::None;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> keptKeys_;
};

}  // namespace kyv
