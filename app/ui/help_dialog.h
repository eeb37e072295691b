// The help window, which is also the Warnings window: a help text, a
// listing with a passage selected, or the warnings of the last calculation.
// HTML pages and help-system files go to the desktop instead.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/help_text.h"

class QPlainTextEdit;
class QPushButton;

namespace kyv {

class TAddHelpDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAddHelpDlg(QWidget* parent = nullptr);

  QPlainTextEdit* HelpMemo;
  QPushButton* CopyB;
  QPushButton* OKBtn;

  std::string HelpFileName;
  std::string HelpTopic;
  std::string SearchText;
  bool HasTopicSections = false;
  bool JoinLines = true;
  bool ListingMode = false;
  // The help went to the desktop: the caller does not show the window.
  bool ShownElsewhere = false;

  // Takes the file the desktop's program for it would open (never a shell);
  // unset, the desktop opens it. Tests set it.
  static inline std::function<void(const std::string& path)> OpenOnDesktop;

  void SetupWindow();
  // The warnings of the last calculation.
  void SetupForWarnings();
  void CopyBClick();
};

// Fills the help window from a request and shows it unless the help went to
// the desktop or a box said why there is none.
void ShowHelp(QWidget* parent, const THelpRequest& request);

}  // namespace kyv
