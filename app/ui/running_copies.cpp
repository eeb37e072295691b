// Counts the running copies of the program by lock files, and the warning
// box when several run.

#include "app/ui/running_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

constexpr int kLastCopyNumber = 10;

// The user's id and the display the copy shows on, as a file-name part.
std::string CurrentSession() {
  std::string display = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
  if (display.empty()) display = qEnvironmentVariable("DISPLAY").toStdString();
  std::string session = "u" + std::to_string(getuid()) + "-" + display;
  for (char& c : session)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
  return session;
}

}  // namespace

TRunningCopies::TRunningCopies(std::string folder, std::string session)
    : folder_(std::move(folder)), session_(std::move(session)) {
  if (session_.empty()) session_ = CurrentSession();
  if (folder_.empty()) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    folder_ = runtime.toStdString();
  }
}

TRunningCopies::~TRunningCopies() {
  for (int fd : files_) close(fd);
}

int TRunningCopies::OpenLockFile(const std::string& name) const {
  const std::string path = (std::filesystem::path(folder_) / (name + "." + session_ + ".lock")).string();
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool TRunningCopies::Register() {
  // Every copy keeps a shared lock on the first name, so each later copy
  // sees that another one runs.
  const int first = OpenLockFile("KYVApp");
  if (first < 0) return false;  // without lock files no other copy can be seen
  const bool others = flock(first, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  while (flock(first, LOCK_SH) != 0 && errno == EINTR) {
  }
  files_.push_back(first);
  if (!others) return false;
  // A number belongs to one copy at a time; the first free one is this copy's.
  copyNumber_ = 2;
  for (int n = 2; n <= kLastCopyNumber; ++n) {
    const int fd = OpenLockFile("KYVApp(" + std::to_string(n) + ")");
    if (fd < 0) break;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      files_.push_back(fd);
      copyNumber_ = n;
      break;
    }
    close(fd);
  }
  return true;
}

TWarnMultCopy::TWarnMultCopy(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Warning");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel(this);
  Label1->setAlignment(Qt::AlignCenter);
  YesBtn = new QPushButton("Yes", this);
  Button2 = new QPushButton("No", this);
  YesBtn->setDefault(true);
  nomoreWarnCB = new QCheckBox("Do not show this dialog next time", this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Label1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(YesBtn);
  buttons->addWidget(Button2);
  buttons->addStretch();
  v->addLayout(buttons);
  v->addWidget(nomoreWarnCB);
  connect(YesBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

void TWarnMultCopy::FormActivate() { Label1->setText(ToQString(GetMessageText(kMsgAnotherCopy))); }

bool CountRunningInstances(const TCommandLine& commandLine, TRunningCopies& copies,
                           QWidget* parent, bool askUser) {
  if (commandLine.Multiple) return true;
  if (!copies.Register()) return true;
  // With nobody to answer, the copy goes ahead.
  if (NoCopyWarningFileExists() || Automation.MacroRunning || !askUser) return true;
  TWarnMultCopy dialog(parent);
  const bool yes = dialog.exec() == QDialog::Accepted;
  if (!yes) return false;
  if (dialog.nomoreWarnCB->isChecked()) WriteNoCopyWarningFile();
  return true;
}

}  // namespace kyv
