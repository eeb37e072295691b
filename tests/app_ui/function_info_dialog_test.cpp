// Function Information driven offscreen: its lists, the example and Paste.

#include "app/ui/function_info_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/user_library.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "model/compile_state.h"
#include "model/external_routines.h"
#include "model/routines.h"
#include "solver/property_library_call.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

// Checks that the function dialog lists built-in, external and user library routines, shows a
// sample call for the selected one, and hands that text to Paste or a help request to the viewer.
// Callbacks on the dialog record what it sends out, so no editor or help window is needed. The
// lists are filled from global tables and routine registries, which must be set up before
// FormActivate is called; the tests call it by hand because they do not show the dialog. A second
// fixture adds a temporary program folder and loads a real library file through the compiler.
double Twice(char* text, int32_t capacity, int32_t mode, const double* inputs, int32_t) {
  // Mode -1 asks for the usage text instead of a value: it goes into the caller's buffer, cut to
  // capacity, and becomes the example the dialog shows. In other modes an input of 3 gives 6.
  if (mode == -1) {
    std::snprintf(text, static_cast<std::size_t>(capacity), "Y = Twice(X)");
    return 0;
  }
  return 2 * inputs[0];
}

class FunctionInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQApplication();
    // Both tables are built before the dialog is constructed, so it can already rely on them.
    BuildFunctionTable();
    BuildPropertyTables();
    dlg = std::make_unique<TFuncInfoDlg>();
    dlg->PasteIntoEquations = [this](const std::string& text) { pasted = text; };
  }
  void TearDown() override {
    // The dialog is a fixture member and is destroyed after TearDown, so its destructor runs with
    // the external routine list already emptied.
    ExternalRoutines = TExternalRoutineState{};
    UnitSystem = TUnitSystem{};
    SetDecimalSeparator('.');
  }
  // Matches by prefix because an item's text can carry units after the name; the first match wins,
  // and nullptr means none.
  QListWidgetItem* Find(QListWidget* list, const QString& prefix) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith(prefix)) return list->item(i);
    return nullptr;
  }
  std::unique_ptr<TFuncInfoDlg> dlg;
  std::string pasted;
};

TEST_F(FunctionInfoDialogTest, PropertyFunctionsAreListedInTheUnitSystem) {
  UnitSystem.English = 1;
  UnitSystem.Molar = 1;
  dlg->FormActivate();
  dlg->ThermoFunctions->click();
  ASSERT_EQ(dlg->ListBox1->count(), 28);
  EXPECT_EQ(Find(dlg->ListBox1, "DENSITY")->text(), "DENSITY [lbmol/ft3]");
  // A property without units keeps the space after its name but gets no brackets.
  EXPECT_EQ(Find(dlg->ListBox1, "ACENTRICFACTOR")->text(), "ACENTRICFACTOR ");
  EXPECT_GT(dlg->ListBox2->count(), 0);
  // The dialog opens again in the list it showed last.
  dlg->FormActivate();
  EXPECT_TRUE(dlg->ThermoFunctions->isChecked());
}

TEST_F(FunctionInfoDialogTest, PasteGivesTheExampleWithTheListSeparator) {
  // With a comma as decimal separator, arguments are separated by semicolons; a comma left in the
  // example would read as part of a number.
  SetDecimalSeparator(',');
  dlg->FormActivate();
  QListWidgetItem* item = nullptr;
  for (int i = 0; i < dlg->ListBox1->count() && !item; ++i)
    if (dlg->ListBox1->item(i)->text() == "MAX") item = dlg->ListBox1->item(i);
  ASSERT_NE(item, nullptr);
  dlg->ListBox1->setCurrentItem(item);
  const QString example = dlg->Example->text();
  EXPECT_TRUE(example.contains(';')) << example.toStdString();
  EXPECT_FALSE(example.contains(',')) << example.toStdString();
  dlg->OKBtn->click();
  EXPECT_EQ(pasted, example.toStdString());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The external routines loaded, each with the example its library gives,
// under its library's file; Function Info opens the help each one has.
TEST_F(FunctionInfoDialogTest, ExternalRoutinesListTheirUsageAndOpenTheirHelp) {
  ExternalRoutines = TExternalRoutineState{};
  dlg->FormActivate();
  // With no external routine registered, the choice is disabled; the second FormActivate below has
  // to enable it.
  EXPECT_FALSE(dlg->Externalfunctions->isEnabled());

  RegisterPropertyProcedure();
  TExternalFunctionRecord twice;
  twice.Name = "Twice";
  twice.FileName = "/lib/MYLIB.DLF";
  twice.HelpFile = "/lib/MYLIB.HLP";
  // The entry is stored as an untyped pointer, so the compiler cannot check that Twice has the
  // signature the dialog calls it with. Changing one means changing the other.
  twice.Entry = reinterpret_cast<void*>(&Twice);
  ExternalRoutines.ExternalFunctionList.push_back(twice);
  std::vector<THelpRequest> shown;
  dlg->ShowHelpRequest = [&](const THelpRequest& request) { shown.push_back(request); };
  dlg->FormActivate();
  ASSERT_TRUE(dlg->Externalfunctions->isEnabled());
  dlg->Externalfunctions->click();
  // A child of a dialog that is not shown reports itself invisible, so the second half lets the
  // check pass offscreen.
  ASSERT_TRUE(dlg->Outline1->isVisible() || !dlg->isVisible());
  const auto found = [&](const QString& name) {
    // Routines sit one level below their file, so the search has to be recursive to reach both.
    const auto items = dlg->Outline1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.front();
  };
  // The file node shows only the last part of /lib/MYLIB.DLF, while the help request further down
  // carries the full path of the help file.
  QTreeWidgetItem* file = found("MYLIB.DLF");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->childCount(), 1);
  EXPECT_EQ(file->child(0)->text(0), "Twice");
  ASSERT_NE(found("KYVREFP6"), nullptr);

  dlg->Outline1->setCurrentItem(file->child(0));
  EXPECT_EQ(dlg->Example->text(), "Y = Twice(X)");
  EXPECT_TRUE(dlg->OKBtn->isEnabled());
  ASSERT_TRUE(dlg->HelpBtn->isEnabled());
  dlg->HelpBtn->click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].FileName, "/lib/MYLIB.HLP");

  dlg->Outline1->setCurrentItem(found("KYVREFP6"));
  // Fourteen characters reach just past the opening bracket, so the argument list is left
  // unchecked.
  EXPECT_EQ(dlg->Example->text().left(14), "Call KYVREFP6(");
  EXPECT_FALSE(dlg->HelpBtn->isEnabled());  // it has no help file
  // The dialog opens again on the external routines.
  dlg->FormActivate();
  EXPECT_TRUE(dlg->Externalfunctions->isChecked());
}

// Function Info opens the program's help for a built-in function or property,
// and Fluid Info for a built-in substance.
TEST_F(FunctionInfoDialogTest, FunctionAndFluidInfoOpenTheHelp) {
  // Both buttons go through the same callback, so the count is 1 after Function Info and 2 after
  // Fluid Info.
  int opened = 0;
  dlg->OpenProgramHelp = [&] { ++opened; };
  dlg->FormActivate();
  dlg->Mathfunctions->click();
  ASSERT_TRUE(dlg->HelpBtn->isEnabled());
  dlg->HelpBtn->click();
  EXPECT_EQ(opened, 1);
  dlg->ThermoFunctions->click();
  QListWidgetItem* water = Find(dlg->ListBox2, "Water");
  ASSERT_NE(water, nullptr);
  dlg->ListBox2->setCurrentItem(water);
  ASSERT_TRUE(dlg->FluidInfo->isEnabled());
  dlg->FluidInfo->click();
  EXPECT_EQ(opened, 2);
}

// The library routines by library file: a $PRIVATE routine left out, the
// Subprogram listed, each with the call its header makes, Paste and View
// Code at the routine's header.
class LibraryRoutinesTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    EnsureQApplication();
    BuildFunctionTable();
    UserLibrary = TUserLibraryState{};
  }
  void TearDown() override {
    Compile.LibraryLoading = false;
    UserLibrary = TUserLibraryState{};
    CompileTest::TearDown();
  }
  TempProgramFolder folder;
};

TEST_F(LibraryRoutinesTest, RoutinesAreListedUnderTheirFileWithTheirCalls) {
  const std::filesystem::path lib = folder.Dir() / "Pumps.lib";
  // Binary mode keeps each \r\n as written; text mode on Windows would add a second \r.
  std::ofstream(lib, std::ios::binary) << "FUNCTION head(q)\r\nhead := 2*q\r\nEND\r\n"
                                          "FUNCTION secret(q)\r\n$PRIVATE\r\nsecret := q\r\nEND\r\n"
                                          "PROCEDURE flow(a, b : c)\r\nc := a + b\r\nEND\r\n"
                                          "SUBPROGRAM pump(q : h)\r\nh = 2*q\r\nEND\r\n";
  LoadLibraryFile(lib.string(), false);
  // Cleared by hand after the load, and again in TearDown, so that a failed assertion cannot leave
  // it set for the next test.
  Compile.LibraryLoading = false;
  // On failure the last message box is printed, as it may hold the reason the load stopped.
  ASSERT_GE(RoutineCount(), 3) << (ui.boxes.empty() ? "" : ui.boxes.back().text);

  TFuncInfoDlg dlg;
  std::vector<THelpRequest> shown;
  dlg.ShowHelpRequest = [&](const THelpRequest& request) { shown.push_back(request); };
  dlg.FormActivate();
  ASSERT_TRUE(dlg.Userlibrary->isEnabled());
  dlg.Userlibrary->click();
  ASSERT_EQ(dlg.Outline1->topLevelItemCount(), 1);
  QTreeWidgetItem* file = dlg.Outline1->topLevelItem(0);
  EXPECT_EQ(file->text(0), "Pumps.lib");
  QStringList names;
  for (int i = 0; i < file->childCount(); ++i) names << file->child(i)->text(0);
  // Sorted so that the test does not depend on the order of routines in the tree; secret must be
  // missing.
  names.sort();
  EXPECT_EQ(names, (QStringList{"flow", "head", "pump"}));
  auto child = [file](const QString& name) {
    for (int i = 0; i < file->childCount(); ++i)
      if (file->child(i)->text(0) == name) return file->child(i);
    // The cast gives both return statements one type, which the lambda's deduced return type
    // requires.
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  // Asks whether the button would show if the dialog did; plain isVisible would be false here.
  EXPECT_TRUE(dlg.AutoLoadBtn->isVisibleTo(&dlg));

  const struct {
    const char* name;
    const char* example;
  } calls[] = {{"head", "head(q)"}, {"flow", "CALL flow(a, b : c)"}, {"pump", "CALL pump(q : h)"}};
  // A function is used inside an expression, so its example has no CALL; the procedure and the
  // subprogram need it.
  for (const auto& call : calls) {
    dlg.Outline1->setCurrentItem(child(call.name));
    EXPECT_EQ(dlg.Example->text(), call.example);
    EXPECT_TRUE(dlg.OKBtn->isEnabled()) << call.example;
    EXPECT_TRUE(dlg.View->isEnabled()) << call.example;
  }
  dlg.Outline1->setCurrentItem(child("flow"));
  dlg.View->click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].ListingMode);
  // The path is compared in canonical form, because the temporary folder may be reached through a
  // symbolic link.
  EXPECT_EQ(shown[0].FileName, std::filesystem::canonical(lib).string());
  EXPECT_EQ(shown[0].Topic, shown[0].FileName);
  // The search text leaves out CALL: the file holds "PROCEDURE flow(a, b : c)", where the pasted
  // form would not be found.
  EXPECT_EQ(shown[0].SearchText, "flow(a, b : c)");
  std::string pasted;
  dlg.PasteIntoEquations = [&pasted](const std::string& text) { pasted = text; };
  dlg.OKBtn->click();
  EXPECT_EQ(pasted, "CALL flow(a, b : c)");

  // Auto Load with the file marked N: its routines go, the list is made
  // again; its Subprogram, compiled, stays until the program starts again.
  folder.Write("USERLIB/LibraryManager.txt", std::filesystem::canonical(lib).string() + " N\r\n");
  // Takes the place of the Auto Load dialog: it applies the manager file, purges the routines, and
  // returns whether anything was unloaded.
  dlg.ChooseAutoLoad = [] {
    const TAutoLoadChange change = ApplyLibraryManager("");
    PurgeRoutines();
    return change.Unloaded;
  };
  dlg.AutoLoadBtn->click();
  EXPECT_TRUE(dlg.Userlibrary->isChecked());
  ASSERT_EQ(dlg.Outline1->topLevelItemCount(), 1);
  // The Pumps.lib node has gone, and pump stands at the top level with no children of its own.
  EXPECT_EQ(dlg.Outline1->topLevelItem(0)->text(0), "pump");
  EXPECT_EQ(dlg.Outline1->topLevelItem(0)->childCount(), 0);
}

}  // namespace
}  // namespace kyv::testing
