// Small forms of the main program: the compile-progress window with its
// Abort button, the question for a results file while a macro is recorded,
// the autosave question, the choice of a textbook index file and the
// problem index of a textbook.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kyv {

// Stays on top while the equations are compiled, shows the line being
// compiled, and lets the user stop the compile.
class TCompiling : public QWidget {
  Q_OBJECT
 public:
  explicit TCompiling(QWidget* parent = nullptr);

  QLabel* label1;
  QLabel* LineL;
  QPushButton* OKBtn;  // "Abort"
  // The window is shown for a running compile.
  bool Running = false;

  // Shows the line number and lets queued events through; a key other than
  // Shift, or a click on Abort, cancels the compile (code 58).
  void Update(int32_t line);
  void FormActivate();
  // Shown for a running compile (show) or hidden when it ends.
  void ShowForCompile(bool show);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RequestAbort();
  bool polling_ = false;
  uint32_t lastEvents_ = 0;
  QPointer<QWidget> previousActive_;
};

// Asks for a file for the results of a calculation while a macro is recorded.
class TSaveAppendDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSaveAppendDlg(const QString& caption, QWidget* parent = nullptr);

  QLineEdit* FileNameEdit;
  QPushButton* Browse;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QCheckBox* doAppendCB;
  QFileDialog* BrowseDialog;

  void BrowseClick();
  // The macro line for the results: keyword, the file name, and
  // "  /APPEND" when the box is ticked.
  std::string MacroLine(const std::string& keyword) const;
};

// The autosave question for an untitled model: OK saves, Cancel disables.
class TAutoSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAutoSaveDlg(QWidget* parent = nullptr);
  QPushButton* SaveAsBtn;
  QPushButton* DisableBtn;
};

// The choice among the textbook index files found in the user library.
class TSelTXB : public QDialog {
  Q_OBJECT
 public:
  explicit TSelTXB(QWidget* parent = nullptr);
  QListWidget* ListBox1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

// The problem index of a textbook: one section of a ".TXB" file.
class TIndexDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TIndexDlg(QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QListWidget* theList;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  // Set by the caller: the index file and the section to list (from 1).
  std::string IndexFileName;
  int32_t Section = 1;
  // On entry a title for the caption; after OK the chosen problem's model file.
  std::string Title;
  std::string TextbookFolder;
  std::vector<std::string> ProblemNames;
  std::string ProblemHelpFile;
  std::string ProblemName;

  // Shows a problem's help file with a topic title; set by the help window.
  std::function<void(const std::string& file, const std::string& topic)> ShowProblemHelp;

  void FormActivate();
  void theListClick();
  void OKBtnClick();
  void theListDblClick();
  void HelpBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool activated_ = false;
};

}  // namespace kyv
