#pragma once
// The splash and About box: stays on top while the user library is loaded at
// start-up, then waits until the user presses a key or clicks OK.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kyv {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QPushButton* OKButton;
  QLabel* Loading;
  QLabel* Logo;
  QLabel* Version;

  // Loads the user library with "Loading user library... " shown; nothing is
  // loaded while Ctrl is held.
  void ReadExternals();
  // Hides the loading line and shows OK, ready for WaitEvent.
  void ShowReady();
  // Waits until a key is pressed without Ctrl, or OK is clicked.
  void WaitEvent();
  void OKButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool waiting_ = false;
};

}  // namespace kyv
