// The model's life from the main window, offscreen: New, Open, the recent
// files, Save and Save As, the change question, Load Library, autosave.
// File dialogs answer through the dialog seam; question boxes are real.

#include "app/ui/model_commands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/engine_hooks.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/preferences_dialog.h"
#include "app/ui/small_dialogs.h"
#include "compiler/compile_fixture.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/file_question.h"
#include "core/files.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "files/model_file.h"
#include "model/variable_lookup.h"
#include "platform/qt/qt_text.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

constexpr const char* kSaveFilterForTest = "KYV file (*.KYV)|*.KYV|Text files (*.TXT)|*.TXT";

// What a question box showed, and the button the test pressed in it.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::StandardButtons buttons;
};

class ModelCommandsTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    Options = DefaultOptions;
    Options.RecentFileCount = 8;
    AppState.FolderWritable = true;
    Startup.VersionText = kVersionText;
    Session = TSessionState{};
    SessionHooks = TSessionHooks{};
    ModelFileHooks = TModelFileHooks{};
    InstallEngineHooks();
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    SetModelViews(main.get());
    main->InstallModelCommands();
    main->resize(900, 600);
    main->show();
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    FileDialogRunner() = [this](QWidget*, const TFileRequest& r, TFileAnswer& a) {
      requests.push_back(r);
      if (answers.empty()) return false;
      a = answers.front();
      answers.pop_front();
      return !a.Names.empty();
    };
    AppState.ModelSaved = true;
  }

  void TearDown() override {
    // Open makes the model's folder current; the folder goes with the test.
    std::error_code ec;
    if (!workingFolder.empty()) std::filesystem::current_path(workingFolder, ec);
    FileDialogRunner() = &RunQtFileDialog;
    main.reset();
    SessionHooks = TSessionHooks{};
    ModelFileHooks = TModelFileHooks{};
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }

  TOwnerDrawMemo* Editor() { return main->EquationForm->Editor; }

  // The next file dialog answers with this name (an empty one cancels).
  void Choose(const std::string& name) {
    TFileAnswer a;
    if (!name.empty()) a.Names = {name};
    answers.push_back(a);
  }

  // The next question box is answered with `button`; what it showed is kept.
  void Answer(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.push_back({box->windowTitle(), box->text(), box->standardButtons()});
      box->button(button)->click();
    });
  }

  // A model file with the given equations, written as Save As writes it.
  std::string WriteModel(const std::string& name, const std::string& text) {
    const std::string path = folder.Path(name);
    main->EquationForm->SetText(text);
    Choose(path);
    main->SaveAs1Click();
    return path;
  }

  QStringList FileMenuTexts() {
    QStringList texts;
    for (QAction* a : main->FileMenu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
  }

  std::filesystem::path workingFolder = [] {
    std::error_code ec;
    return std::filesystem::current_path(ec);
  }();
  testing::TempProgramFolder folder;
  std::unique_ptr<TKYV_D> main;
  std::vector<TFileRequest> requests;
  std::deque<TFileAnswer> answers;
  std::vector<SeenBox> seen;
};

TEST_F(ModelCommandsTest, OpenReadsTheModelAndListsItOnceAsTheNewestRecentFile) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  const std::string pump = WriteModel("Pump.KYV", "y = 4");
  Session.RecentFiles.clear();
  Choose(loop);
  main->Open1Click();
  ASSERT_EQ(requests.back().Title, "Open KYV file");
  EXPECT_EQ(Editor()->toPlainText(), "x = 3");
  EXPECT_EQ(Session.ModelFileName, loop);
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(main->windowTitle(), QString::fromStdString("KYV Professional Version:  " + loop));
  Choose(pump);
  main->Open1Click();
  Choose(loop);
  main->Open1Click();
  EXPECT_EQ(Session.RecentFiles, (std::vector<std::string>{pump, loop}));
  const QStringList texts = FileMenuTexts();
  ASSERT_GE(texts.size(), 3);
  EXPECT_EQ(texts[texts.size() - 3], "-");
  EXPECT_EQ(texts[texts.size() - 2], QString::fromStdString("&1. " + loop));
  EXPECT_EQ(texts.back(), QString::fromStdString("&2. " + pump));
  // "KYV.FNL" keeps the oldest first.
  WriteExitFiles();
  EXPECT_EQ(folder.Read("KYV.FNL"), pump + "\n" + loop + "\n");
}

// The recent files are the user's own: a model that a script or a macro
// file opens is not listed.
TEST_F(ModelCommandsTest, AModelAScriptOpensIsNoRecentFile) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  const std::string pump = WriteModel("Pump.KYV", "y = 4");
  Session.RecentFiles = {loop};
  Automation.MacroRunning = true;
  ASSERT_TRUE(ReadModelFile(pump));
  Automation.MacroRunning = false;
  EXPECT_EQ(Session.ModelFileName, pump);
  EXPECT_EQ(Session.RecentFiles, std::vector<std::string>{loop});
  ASSERT_TRUE(ReadModelFile(pump));
  EXPECT_EQ(Session.RecentFiles, (std::vector<std::string>{loop, pump}));
}

// Save As shows each column of the folder's files whole, the date included.
TEST_F(ModelCommandsTest, TheFileDialogShowsTheDateColumnWhole) {
  folder.Write("Loop.KYV", "x");
  TFileRequest request;
  request.Title = "Save As";
  request.Save = true;
  request.Filter = kSaveFilterForTest;
  request.Folder = QString::fromStdString(folder.Dir().string());
  bool looked = false;
  QTimer::singleShot(0, [&looked] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setViewMode(QFileDialog::Detail);
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    const QModelIndex root = tree->rootIndex();
    EXPECT_TRUE(QTest::qWaitFor([tree, root] { return tree->model()->rowCount(root) > 0; }, 2000));
    QApplication::processEvents();
    const QHeaderView* header = tree->header();
    for (int column = 1; column < header->count(); ++column)
      for (int row = 0; row < tree->model()->rowCount(root); ++row) {
        const QString text = tree->model()->index(row, column, root).data().toString();
        EXPECT_GT(header->sectionSize(column), tree->fontMetrics().horizontalAdvance(text))
            << column << " " << text.toStdString();
      }
    looked = true;
    dialog->reject();
  });
  TFileAnswer answer;
  EXPECT_FALSE(RunQtFileDialog(main.get(), request, answer));
  EXPECT_TRUE(looked);
}

TEST_F(ModelCommandsTest, OpenMakesTheModelsFolderCurrentAndFindsItsVariableInformation) {
  std::filesystem::create_directory(folder.Path("models"));
  // Compiled before it is saved, so that the file holds the variable.
  main->EquationForm->SetText("x^2 = 49");
  CheckEquations(true);
  const std::string model = WriteModel("models/Root.KYV", "x^2 = 49");
  // The lower limit picks the negative root.
  folder.Write("models/Root.VAR", "X\t-5.000\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n");
  std::filesystem::current_path(folder.Dir());
  Choose(model);
  main->Open1Click();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.Path("models")));
  const int16_t x = FindVariableIndex("X");
  ASSERT_GT(x, 0);
  EXPECT_EQ(Model.MainProgramUnit->Variable(x).Units, "kPa");
}

TEST_F(ModelCommandsTest, OpenOfATextModelGivesTheVariablesItsCheckMakesTheInformationBesideIt) {
  folder.Write("Root.txt", "x^2 = 49\n");
  folder.Write("Root.VAR", "X\t-5.000\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n");
  Choose(folder.Path("Root.txt"));
  main->Open1Click();
  const int16_t x = FindVariableIndex("X");
  ASSERT_GT(x, 0);
  const TVariableRecord& v = Model.MainProgramUnit->Variable(x);
  EXPECT_EQ(v.Guess, -5);
  EXPECT_EQ(v.Lower, -10);
  EXPECT_EQ(v.Upper, 0);
  EXPECT_EQ(v.Units, "kPa");
}

TEST_F(ModelCommandsTest, AFileThatCannotBeReadGivesTheModelNoNameAndNoRecentEntry) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  Session.RecentFiles = {loop};
  const std::string missing = folder.Path("Gone.KYV");
  Choose(missing);
  main->Open1Click();
  EXPECT_NE(Session.ModelFileName, missing);
  EXPECT_EQ(Session.RecentFiles, std::vector<std::string>{loop});
  // Save cannot reach the file that was asked for.
  Choose("");
  main->Save1Click();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ModelCommandsTest, ARecentFileThatNoLongerExistsIsReportedAndDropped) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  const std::string gone = folder.Path("Gone.KYV");
  Session.RecentFiles = {gone, loop};
  main->FixFileNameList();
  main->OpenFileItem(0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, gone + " no longer exists");
  EXPECT_EQ(Session.RecentFiles, std::vector<std::string>{loop});
  EXPECT_EQ(Session.ModelFileName, loop);
  EXPECT_EQ(FileMenuTexts().back(), QString::fromStdString("&1. " + loop));
  // The item of an existing file opens it.
  main->EquationForm->SetText("changed");
  AppState.ModelSaved = true;
  main->OpenFileItem(0);
  EXPECT_EQ(Editor()->toPlainText(), "x = 3");
}

// Alt+F opens the File menu and a recent file's number opens that file.
TEST_F(ModelCommandsTest, AltFThenARecentFilesNumberOpensIt) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  const std::string pump = WriteModel("Pump.KYV", "y = 4");
  main->EquationForm->SetText("z = 5");
  AppState.ModelSaved = true;
  // Item 1 is the newest, Pump; item 2 is Loop.
  Session.RecentFiles = {loop, pump};
  main->FixFileNameList();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QTest::keyClick(main.get(), Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(QApplication::activePopupWidget() == main->FileMenu);
  QTest::keyClick(main->FileMenu, Qt::Key_2);
  QTRY_COMPARE(Editor()->toPlainText(), QString("x = 3"));
  EXPECT_EQ(Session.ModelFileName, loop);
  EXPECT_FALSE(main->FileMenu->isVisible());
}

TEST_F(ModelCommandsTest, WithNoRecentFilesKeptTheFileMenuEndsAtExit) {
  Options.RecentFileCount = 0;
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  Choose(loop);
  main->Open1Click();
  main->FixFileNameList();
  EXPECT_EQ(FileMenuTexts().back(), "E&xit");
  folder.Write("KYV.FNL", "/tmp/old.KYV\n");
  ReadRecentFiles();
  EXPECT_TRUE(Session.RecentFiles.empty());
  WriteExitFiles();
  EXPECT_EQ(folder.Read("KYV.FNL"), "/tmp/old.KYV\n");
}

TEST_F(ModelCommandsTest, SaveOfAnUntitledModelRunsSaveAsAndTheSaveItemNamesTheFile) {
  main->EquationForm->SetText("x = 3");
  AppState.ModelSaved = false;
  const std::string loop = folder.Path("Loop.KYV");
  Choose(loop);
  main->Save1Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].Save);
  EXPECT_EQ(requests[0].FileName, "");
  EXPECT_TRUE(std::filesystem::exists(loop));
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(main->Item("Save1")->text(), QString::fromStdString("Save " + loop));
  EXPECT_EQ(Session.RecentFiles, std::vector<std::string>{loop});
  // A second Save writes the same file without asking.
  main->Save1Click();
  EXPECT_EQ(requests.size(), 1u);
}

// A Save As that writes nothing names nothing: the caption, Save's item and
// the recent files stay as they were, the message says which path failed,
// and the model keeps its own file (or none) for the next Save.
TEST_F(ModelCommandsTest, AFailedSaveAsLeavesTheModelsNameAndSaysWhichPathFailed) {
  for (const bool titled : {false, true}) {
    SCOPED_TRACE(titled ? "titled" : "untitled");
    const std::string own = titled ? WriteModel("Own.KYV", "x = 1") : std::string();
    ui.boxes.clear();
    main->EquationForm->SetText("x = 3");
    AppState.ModelSaved = false;
    const QString caption = main->windowTitle();
    const QString saveItem = main->Item("Save1")->text();
    const std::vector<std::string> recent = Session.RecentFiles;
    const std::string missing = folder.Path("no such folder/Loop.KYV");
    Choose(missing);
    main->SaveAs1Click();
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "The file or a folder of its path was not found.  File: " + missing);
    EXPECT_EQ(main->windowTitle(), caption);
    EXPECT_EQ(main->Item("Save1")->text(), saveItem);
    EXPECT_EQ(Session.RecentFiles, recent);
    EXPECT_EQ(Session.ModelFileName, own);
    EXPECT_FALSE(AppState.ModelSaved);
    // Save goes on asking for a name, or writes the model's own file.
    const std::string saved = folder.Path(titled ? "Own.KYV" : "Later.KYV");
    if (!titled) Choose(saved);
    main->Save1Click();
    EXPECT_TRUE(AppState.ModelSaved);
    EXPECT_EQ(Session.ModelFileName, saved);
  }
}

TEST_F(ModelCommandsTest, SaveAsProposesTheNameWithoutTheFilesExtensionAndItsType) {
  struct Case {
    std::string model;
    QString proposed;
    int type;
  } cases[] = {
      {"/tmp/a.kyv.d/Loop.KYV", "/tmp/a.kyv.d/Loop", 1},
      {"/tmp/w/Pump.lib", "/tmp/w/Pump", 2},
      {"/tmp/w.d/Notes", "/tmp/w.d/Notes", 1},
      {"/tmp/w/Data.txt", "/tmp/w/Data", 4},
  };
  for (const Case& c : cases) {
    Session.ModelFileName = c.model;
    Choose("");
    main->SaveAs1Click();
    EXPECT_EQ(requests.back().FileName, c.proposed) << c.model;
    EXPECT_EQ(requests.back().FilterIndex, c.type) << c.model;
    EXPECT_EQ(Session.ModelFileName, c.model) << "a cancelled Save As changes nothing";
  }
}

// Types `path` into the real file dialog once it is up and accepts it, as a user would.
void AnswerFileDialog(QObject* owner, const std::string& path) {
  auto* poll = new QTimer(owner);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
    QFileDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dlg = d;
    if (!dlg) return;
    poll->deleteLater();
    poll->stop();
    auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
      ADD_FAILURE() << "no name field";
      QMetaObject::invokeMethod(dlg, "reject");
      return;
    }
    name->setText(QString::fromStdString(path));
    QMetaObject::invokeMethod(dlg, "accept");
  });
  poll->start(10);
}

// The real Save As and Open dialogs give the file system's name of a file
// whose name holds letters beyond ASCII: it is saved and opened under that
// name, and the caption and the recent files show it.
TEST_F(ModelCommandsTest, TheDialogsSaveAndOpenAFileWhoseNameHoldsAccentedLetters) {
  FileDialogRunner() = &RunQtFileDialog;
  const std::string path = folder.Path("t\xC3\xA9st \xC3\xB3.kyv");
  main->EquationForm->SetText("x = 5");
  Session.ModelFileName.clear();
  AnswerFileDialog(main.get(), path);
  main->SaveAs1Click();
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  main->New1Click();
  AnswerFileDialog(main.get(), path);
  main->Open1Click();
  EXPECT_EQ(Editor()->toPlainText(), "x = 5");
  EXPECT_EQ(Session.ModelFileName, path);
  EXPECT_TRUE(main->windowTitle().endsWith(QString::fromUtf8("t\xC3\xA9st \xC3\xB3.kyv")))
      << main->windowTitle().toStdString();
  const QList<QAction*> items = main->FileMenu->actions();
  EXPECT_TRUE(items.back()->text().endsWith(QString::fromUtf8("t\xC3\xA9st \xC3\xB3.kyv")))
      << items.back()->text().toStdString();
}

// The real Save As dialog: a name typed without an extension gets one in
// the case it is typed in, and the file opens again.
TEST_F(ModelCommandsTest, SaveAsAddsTheExtensionInTheCaseOfTheTypedName) {
  FileDialogRunner() = &RunQtFileDialog;
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {{"pump", "pump.kyv"}, {"PUMP", "PUMP.KYV"}, {"Pump 2", "Pump 2.kyv"},
               {"42", "42.kyv"},     {"tank.KYV", "tank.KYV"}};
  for (const auto& c : cases) {
    main->EquationForm->SetText(std::string("x = ") + std::to_string(std::strlen(c.typed)));
    // An untitled model: no proposed name for the dialog to select a file by.
    Session.ModelFileName.clear();
    AnswerFileDialog(main.get(), folder.Path(c.typed));
    main->SaveAs1Click();
    EXPECT_EQ(Session.ModelFileName, folder.Path(c.saved)) << c.typed;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path(c.saved))) << c.typed;
  }
  main->EquationForm->SetText("");
  ASSERT_EQ(OpenModelFile(false, folder.Path("PUMP.KYV")), 1);
  EXPECT_EQ(Editor()->toPlainText(), "x = 4");
  ASSERT_EQ(OpenModelFile(false, folder.Path("pump.kyv")), 1);
  EXPECT_EQ(Editor()->toPlainText(), "x = 4");
}

// The export form holds numbers only: a string cell of a table is written as
// its string number, and Save As says so when it has written the file.
TEST_F(ModelCommandsTest, AnExportWithStringCellsWarnsAndStillWritesTheFile) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  main->EquationForm->SetText("L = STRINGLEN(n$)");
  CheckEquations(true);
  const int16_t n = FindVariableIndex("N$");
  ASSERT_GT(n, 0);
  ASSERT_TRUE(NewTable(tkParametric, 2, 1, "Table 1", {n}));
  const std::string plain = folder.Path("plain.xpt");
  Choose(plain);
  main->SaveAs1Click();
  EXPECT_TRUE(ui.boxes.empty());  // no string cell yet
  EXPECT_TRUE(std::filesystem::is_regular_file(plain));

  Tables.Display(tkParametric).Shown->Columns[0]->Values[0] = StoreStringValue("pump");
  const std::string strings = folder.Path("strings.xpt");
  Choose(strings);
  main->SaveAs1Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "The strings of column n$ of the Parametric table are written to strings.xpt as "
                              "numbers: an export file holds no strings, and they are read back as numbers.");
  EXPECT_TRUE(std::filesystem::is_regular_file(strings));
}

// A text model written in UTF-8 opens as its characters, those Windows-1252
// lacks too, and saves as them again (in UTF-8), without a word.
TEST_F(ModelCommandsTest, AUtf8TextModelOpensAsItsCharactersAndSavesThemAgain) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  const std::string name = folder.Path("Name.txt");
  folder.Write("Name.txt", "\xEF\xBB\xBFs$ = 'M\xC3\xBCller' {\xCE\xB1}\r\nn = STRINGLEN(s$)");
  Choose(name);
  main->Open1Click();
  EXPECT_EQ(Editor()->toPlainText(),
            QString::fromUtf8("s$ = 'M\xC3\xBCller' {\xCE\xB1}\nn = STRINGLEN(s$)"));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.back().text;
  main->Save1Click();
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.back().text;
  EXPECT_EQ(folder.Read("Name.txt"),
            std::string("{$DS.}s$ = 'M\xC3\xBCller' {\xCE\xB1}\r\nn = STRINGLEN(s$)") + '\0');
}

TEST_F(ModelCommandsTest, TheCaptionShowsTheFileAndComplexMode) {
  Session.ModelFileName = "/tmp/w/Loop.KYV";
  main->setCaption();
  EXPECT_EQ(main->windowTitle(), "KYV Professional Version:  /tmp/w/Loop.KYV");
  Options.ComplexMode = 1;
  main->setCaption();
  EXPECT_EQ(main->windowTitle(), "KYV Professional Version:  /tmp/w/Loop.KYV -  (Complex Mode)");
  // A name in any script, as the file system has it.
  Options.ComplexMode = 0;
  Session.ModelFileName = "/tmp/K\xC3\xA4lte Anlage/\xCE\xA9mega \xE6\x96\x87.KYV";
  main->setCaption();
  EXPECT_EQ(
      main->windowTitle(),
      QString::fromUtf8(
          "KYV Professional Version:  /tmp/K\xC3\xA4lte Anlage/\xCE\xA9mega \xE6\x96\x87.KYV"));
}

TEST_F(ModelCommandsTest, AChangedUntitledModelAsksBeforeNewAndCancelKeepsIt) {
  main->EquationForm->SetText("x = 3");
  AppState.ModelSaved = false;
  Answer(QMessageBox::Cancel);
  main->New1Click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "File Changed");
  EXPECT_EQ(seen[0].text, "Untitled file has changed. Save?");
  EXPECT_EQ(seen[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(Editor()->toPlainText(), "x = 3");
  Answer(QMessageBox::No);
  main->New1Click();
  EXPECT_EQ(Editor()->toPlainText(), "");
  EXPECT_TRUE(AppState.ModelSaved);
}

TEST_F(ModelCommandsTest, AnUnchangedLibraryModelOffersToBeSavedAsAKyvFile) {
  const std::string lib = folder.Path("Pump.LIB");
  folder.Write("Pump.LIB", "y = 4\n");
  Choose(lib);
  main->Open1Click();
  ASSERT_EQ(Session.ModelFileName, lib);
  ASSERT_TRUE(AppState.ModelSaved);
  Answer(QMessageBox::Yes);
  main->New1Click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, QString::fromStdString("This file has been saved as " + lib +
                                                 ".  Do you wish to save it as " +
                                                 folder.Path("Pump.KYV") + "?"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("Pump.KYV")));
}

TEST_F(ModelCommandsTest, LoadingALibraryLeavesTheEquationsCaretAndSavedStateAlone) {
  static std::string loaded;
  IncludeServices.LoadLibraryFile = [](const std::string& path, bool) {
    loaded = path;
    EquationDocument().SetText("FUNCTION f(a)\nf := a\nEND");
    AppState.ModelSaved = false;
  };
  main->EquationForm->SetText("x = 3\ny = 4");
  QTextCursor caret = Editor()->textCursor();
  caret.setPosition(6);
  caret.setPosition(9, QTextCursor::KeepAnchor);
  Editor()->setTextCursor(caret);
  AppState.ModelSaved = true;
  TFileAnswer a;
  a.Names = {folder.Path("Funcs.LIB")};
  answers.push_back(a);
  main->LoadLibrary1Click();
  EXPECT_EQ(loaded, folder.Path("Funcs.LIB"));
  EXPECT_EQ(Editor()->toPlainText(), "x = 3\ny = 4");
  EXPECT_EQ(Editor()->textCursor().selectedText(), "y =");
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_FALSE(Compile.LibraryLoading);
}

TEST_F(ModelCommandsTest, MenusOpenInTheStateTheirCommandsNeed) {
  AppState.ModelSaved = true;
  QMenu* options = nullptr;
  QMenu* edit = nullptr;
  for (QAction* a : main->menuBar()->actions()) {
    if (a->text() == "&Options") options = a->menu();
    if (a->text() == "&Edit") edit = a->menu();
  }
  ASSERT_TRUE(options && edit);
  emit options->aboutToShow();
  EXPECT_FALSE(AppState.ModelSaved);
  main->EquationForm->Hide();
  ActiveChildForm = nullptr;
  emit edit->aboutToShow();
  for (QAction* a : edit->actions()) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(a->isEnabled()) << FromQString(a->text());
  }
}

TEST_F(ModelCommandsTest, AutosaveCopiesATitledModelBesideItAndTheCopyGoesWithIt) {
  const std::string loop = WriteModel("Loop.KYV", "x = 3");
  main->EquationForm->SetText("x = 5");
  AppState.ModelSaved = false;
  const std::string copy = folder.Path("~Loop.KYV");
  // A running command owns the model: the tick waits.
  Session.Calculating = true;
  main->AutoSaveTimerTimer();
  EXPECT_FALSE(std::filesystem::exists(copy));
  Session.Calculating = false;
  main->AutoSaveTimerTimer();
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_FALSE(AppState.ModelSaved);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(loop, bytes));
  EXPECT_EQ(bytes.find("x = 5"), std::string::npos) << "the model's own file is untouched";
  Answer(QMessageBox::No);
  main->New1Click();
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(Session.AutoSaveCopyName.empty());
}

TEST_F(ModelCommandsTest, AutosaveOfAnUntitledModelAsksForANameOrStops) {
  Options.AutosaveMinutes = 1;
  main->ArmAutoSave();
  EXPECT_TRUE(main->AutoSaveTimer.isActive());
  EXPECT_EQ(main->AutoSaveTimer.interval(), 60000);
  QString caption;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TAutoSaveDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    caption = dlg->windowTitle();
    dlg->DisableBtn->click();
  });
  main->AutoSaveTimerTimer();
  EXPECT_EQ(caption, "Message from  AutoSave");
  EXPECT_FALSE(main->AutoSaveTimer.isActive());
  // "Save File As..." with a name arms the timer again.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TAutoSaveDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    QTest::keyClick(dlg, Qt::Key_Return);
  });
  Choose(folder.Path("Loop.KYV"));
  main->AutoSaveTimerTimer();
  EXPECT_EQ(Session.ModelFileName, folder.Path("Loop.KYV"));
  EXPECT_TRUE(main->AutoSaveTimer.isActive());
  // Autosave unticked in Preferences stops the timer.
  TPreferencesDlg dlg(main.get());
  dlg.show();
  dlg.AutosaveCB->setChecked(false);
  dlg.OKBtn->click();
  EXPECT_EQ(Options.AutosaveMinutes, 0);
  EXPECT_FALSE(main->AutoSaveTimer.isActive());
}

// A tick while the user types in a modal dialog shows nothing there: the keys
// stay the dialog's, and the question comes once the dialog has closed.
TEST_F(ModelCommandsTest, AnAutosaveTickDuringAModalDialogWaitsUntilItCloses) {
  Options.AutosaveMinutes = 1;
  main->ArmAutoSave();
  int boxes = 0;
  // Answers any autosave box, so that a fault shows as a count, not a hang.
  std::function<void()> watch = [&] {
    if (auto* box = qobject_cast<TAutoSaveDlg*>(QApplication::activeModalWidget())) {
      ++boxes;
      box->DisableBtn->click();
    }
  };
  QDialog dialog(main.get());
  auto* edit = new QLineEdit(&dialog);
  QString typed;
  QTimer::singleShot(0, [&] {
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    edit->setFocus();
    QTimer::singleShot(0, watch);
    QMetaObject::invokeMethod(&main->AutoSaveTimer, "timeout");
    main->Idle();
    QWidget* top = QApplication::activeModalWidget();
    QTest::keyClicks(top->focusWidget() ? top->focusWidget() : top, "abc");
    typed = edit->text();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    dialog.accept();
  });
  main->TypingPause = 600000;
  dialog.exec();
  EXPECT_EQ(typed, "abc");
  EXPECT_EQ(boxes, 0);
  // Just after the typing the question still waits; once it paused, it comes.
  main->Idle();
  EXPECT_EQ(boxes, 0);
  main->TypingPause = 0;
  QTimer::singleShot(0, watch);
  main->Idle();
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(main->AutoSaveTimer.isActive());
  main->Idle();
  EXPECT_EQ(boxes, 1) << "the waiting tick is spent";
}

// The question of an untitled model never takes the keys of a user typing in
// the Equations window: it waits for a pause, and the keys stay the editor's.
TEST_F(ModelCommandsTest, TheAutosaveQuestionWaitsWhileTheUserTypes) {
  Options.AutosaveMinutes = 1;
  main->ArmAutoSave();
  main->TypingPause = 600000;
  int boxes = 0;
  std::function<void()> watch = [&] {
    if (auto* box = qobject_cast<TAutoSaveDlg*>(QApplication::activeModalWidget())) {
      ++boxes;
      box->DisableBtn->click();
    }
  };
  Editor()->setFocus();
  QTest::keyClicks(Editor(), "x = 1");
  QTimer::singleShot(0, watch);
  QMetaObject::invokeMethod(&main->AutoSaveTimer, "timeout");
  main->Idle();
  QTest::keyClick(Editor(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClicks(Editor(), "0");
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(Editor()->toPlainText(), "x = 10");
  EXPECT_TRUE(main->AutoSavePending);
  main->TypingPause = 0;
  QTimer::singleShot(0, watch);
  main->Idle();
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(main->AutoSaveTimer.isActive());
}

// No autosave copy outlives a normal exit: neither the one of the model's
// present name nor the one of the model it was saved from under another.
TEST_F(ModelCommandsTest, ExitLeavesNoAutosaveCopyBehind) {
  const std::string model = WriteModel("Loop.txt", "x = 3");
  ASSERT_TRUE(main->OpenFileName(model));
  main->EquationForm->SetText("x = 5");
  main->AutoSaveTimerTimer();
  // In the program's own form, which keeps what a text form would drop.
  const std::string textCopy = folder.Path("~Loop.KYV");
  ASSERT_TRUE(std::filesystem::exists(textCopy));
  Choose(folder.Path("Pipe.KYV"));
  main->SaveAs1Click();
  ASSERT_EQ(Session.ModelFileName, folder.Path("Pipe.KYV"));
  main->EquationForm->SetText("x = 6");
  main->AutoSaveTimerTimer();
  const std::string copy = folder.Path("~Pipe.KYV");
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(textCopy)) << "the copy of the earlier name goes";
  AppState.ModelSaved = true;
  main->Exit1Click();
  EXPECT_TRUE(Session.ClosingDown);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(model));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("Pipe.KYV")));
}

TEST_F(ModelCommandsTest, PrintSetupWhileRecordingWritesThePrinterWithAtLeastOneCopy) {
  static std::vector<std::string> lines;
  lines.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { lines.push_back(line); };
  const TPrinterSetupRunner saved = PrinterSetupRunner();
  struct Case {
    int copies;
    bool landscape;
    const char* line;
  } cases[] = {
      {0, false, "PRINTSETUP  PRINTER='Office'  ORIENTATION=PORTRAIT  COPIES=1"},
      {3, true, "PRINTSETUP  PRINTER='Office'  ORIENTATION=LANDSCAPE  COPIES=3"},
  };
  for (const Case& c : cases) {
    PrinterSetupRunner() = [&c](QWidget*, TPrinterChoice& p) {
      p = {true, "Office", c.landscape, c.copies};
      return true;
    };
    main->Item("PrintSetup1")->trigger();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.line);
  }
  PrinterSetupRunner() = saved;
  Automation = TAutomationState{};
}

TEST_F(ModelCommandsTest, TheRescueAfterAFatalErrorWritesAModelThatOpensAgain) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Dir());
  main->EquationForm->SetText("x = 3\ny = x + 1");
  const TRescueResult r = RescueModel(kFatalExitCode);
  std::filesystem::current_path(before);
  ASSERT_TRUE(r.Saved) << r.Text;
  EXPECT_EQ(r.Path, folder.Path("KYVERROR.KYV"));
  main->EquationForm->SetText("");
  AppState.ModelSaved = true;
  EXPECT_TRUE(main->ReadaFile(r.Path));
  EXPECT_EQ(Editor()->toPlainText(), "x = 3\ny = x + 1");
}

TEST_F(ModelCommandsTest, MergePutsTheFilesEquationsAtTheCaret) {
  folder.Write("Part.TXT", "c = 3\n");
  main->EquationForm->SetText("a = 1\nb = 2");
  QTextCursor c = Editor()->textCursor();
  c.setPosition(6);
  Editor()->setTextCursor(c);
  AppState.ModelSaved = true;
  Choose(folder.Path("Part.TXT"));
  main->Merge1Click();
  EXPECT_EQ(requests.back().Title, "Merge KYV file at cursor position");
  EXPECT_EQ(Editor()->toPlainText(), "a = 1\nc = 3\nb = 2");
  EXPECT_EQ(Editor()->textCursor().position(), 12);
  EXPECT_FALSE(AppState.ModelSaved);
}

TEST_F(ModelCommandsTest, AQuestionMarkInOpenLookupAsksThroughTheFileDialogAndTheLineKeepsTheChoice) {
  const std::string table = folder.Path("Fans.txt");
  std::ofstream(table, std::ios::binary) << "1 -1\r\nF2 x\r\n1\t\r\n";
  main->EquationForm->SetText("$OPENLOOKUP ? T$\r\nx = 1");
  Choose(table);
  Compile.CheckMode = true;
  CompileEquations(true, false);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Title, "Open Lookup File");
  EXPECT_EQ(requests[0].DefaultExt, "LKT");
  EXPECT_FALSE(requests[0].Save);
  EXPECT_EQ(FromQString(Editor()->toPlainText()), "$OPENLOOKUP " + table + "  T$\nx = 1");
  Tables.List(tkLookup).clear();
  Tables.Display(tkLookup) = TTableDisplay{};
  FileQuestionHook = nullptr;
}

}  // namespace
}  // namespace kyv
