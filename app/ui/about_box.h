// The splash and About box: stays on top while the user library is loaded at
// start-up, then waits until the user presses a key or clicks OK.
#pragma once

#include <QDialog>
#include <QUrl>
#include <string>

class QLabel;
class QMouseEvent;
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
  // The maker's address line, shown when the address is set.
  QLabel* Address;

  // The web address a press on the logo or the address line opens; empty
  // when none is set or it is no web address.
  static QUrl MakerUrl();

  // Loads the user library with "Loading user library... " shown; nothing is
  // loaded while Ctrl is held.
  void ReadExternals();
  // Hides the loading line and shows OK, ready for WaitEvent.
  void ShowReady();
  // Waits until a key is pressed without Ctrl, or OK is clicked.
  void WaitEvent();
  void OKButtonClick();
  // After a start-up whose library was read without a manager list: the
  // choice among the textbook files found ("Select .TXB file"), offered
  // when there are several and `ask` is set. The chosen path, or "" when
  // nothing was chosen; the list of found files is emptied in every case.
  std::string FormDestroy(bool ask);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // Centred on the screen each time it shows: at start-up the main window
  // has no settled place yet, and OK makes the box taller.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool waiting_ = false;
};

}  // namespace kyv
