// The count of running copies. Each copy holds, for the whole run, a shared
// lock on the lock file "KYVApp" and, when others run, an exclusive lock on
// "KYVApp(n)" for its number n from 2 to 10, in the user's runtime folder,
// both names followed by the user's id and the display, so that only copies
// of the same user on the same screen count. A lock that another process
// holds shows a copy that runs; the locks go with the process, however it ends.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/session.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kyv {

class TRunningCopies {
 public:
  // The folder for the lock files; empty: the user's runtime folder. The
  // session names whose copies count together; empty: this user and display.
  explicit TRunningCopies(std::string folder = {}, std::string session = {});
  ~TRunningCopies();
  TRunningCopies(const TRunningCopies&) = delete;
  TRunningCopies& operator=(const TRunningCopies&) = delete;

  // Takes this copy's locks; true when another copy runs.
  bool Register();
  // This copy's number, 2 to 10, when another copy runs.
  int CopyNumber() const { return copyNumber_; }

 private:
  int OpenLockFile(const std::string& name) const;

  std::string folder_;
  std::string session_;
  std::vector<int> files_;
  int copyNumber_ = 2;
};

// The question shown when another copy runs.
class TWarnMultCopy : public QDialog {
  Q_OBJECT
 public:
  explicit TWarnMultCopy(QWidget* parent = nullptr);
  QLabel* Label1;
  QPushButton* YesBtn;
  QPushButton* Button2;
  QCheckBox* nomoreWarnCB;
  void FormActivate();
};

// Counts the copies and asks, unless "/MULT" was given, "KYV.NWM" exists or
// nobody can answer (a command-line macro runs, or askUser is false). False
// when the program must end.
bool CountRunningInstances(const TCommandLine& commandLine, TRunningCopies& copies,
                           QWidget* parent = nullptr, bool askUser = true);

}  // namespace kyv
