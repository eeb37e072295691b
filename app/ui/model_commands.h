// The file dialogs of the model commands (Open, Save As, Merge, Load
// Library), behind one seam that tests replace.
#pragma once

#include <QStringList>
#include <QWidget>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyv {

// What a file dialog is asked: filters as "Text (*.TXT)|*.TXT|..." pairs,
// FilterIndex counted from 1.
struct TFileRequest {
  QString Title;
  QString DefaultExt;
  QString Filter;
  QString Folder;
  QString FileName;
  int FilterIndex = 1;
  bool Save = false;
  bool Multiple = false;
  // Open a file that may not exist yet (the macro file).
  bool ExistingOrNew = false;
  // Save As: the purge box (with the unused count) and the older-format box.
  bool PurgeBox = false;
  bool OlderFormatBox = false;
  int32_t UnusedCount = 0;
};

struct TFileAnswer {
  std::vector<std::string> Names;
  int FilterIndex = 1;
  bool OlderFormat = false;
  bool Purge = false;
};

// Shows the dialog; false when the user cancels. Tests install their own.
using TFileDialogRunner = std::function<bool(QWidget* owner, const TFileRequest&, TFileAnswer&)>;
TFileDialogRunner& FileDialogRunner();
bool RunQtFileDialog(QWidget* owner, const TFileRequest& request, TFileAnswer& answer);
// Lets the engine's file questions ($OPENLOOKUP and $SAVELOOKUP with "?")
// open their dialogs through FileDialogRunner, over `owner`.
void InstallFileQuestions(QWidget* owner);

// Commits what the user is typing in a table cell or a Diagram input, which
// a save writes and the question before a model is replaced covers (false:
// an entry was refused, with its reason shown).
bool CommitTypedEntries();
// Takes back the refused entries, leaving their cells and inputs as they were.
void DropTypedEntries();

// The printer as the printer-setup dialog left it.
struct TPrinterChoice {
  bool PrinterExists = false;
  std::string Name;
  bool Landscape = false;
  int Copies = 1;
};
// Runs the printer-setup dialog; false when it was cancelled. Tests install their own.
using TPrinterSetupRunner = std::function<bool(QWidget* owner, TPrinterChoice&)>;
TPrinterSetupRunner& PrinterSetupRunner();
// "PRINTSETUP  PRINTER='name'  ORIENTATION=PORTRAIT  COPIES=1": a copy count
// below one is recorded as one.
std::string PrintSetupMacroLine(const TPrinterChoice& choice);

// The filter list of a file dialog from "Description|patterns|..." pairs;
// each pattern also matches its lower-case spelling.
QStringList DialogFilters(const QString& pairs);


}  // namespace kyv
