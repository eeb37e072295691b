// Drop-down lists whose strings come from a text file: the allowed-strings
// dialog links and unlinks the file, and the list in the Diagram window
// follows the file when it changes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/session.h"
#include "core/errors.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/ui/allowed_strings_dialog.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/text_item_dialog.h"
#include "files/model_file.h"
#include "model/model_views.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class StringsFileWindowTest : public testing::DiagramWindowFixture {
 protected:
  void WriteFile(const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // A string input for m$ whose list is linked to the file.
  TDiagramTextItem& LinkedInput(std::vector<std::string> lines) {
    Equations("z$ = m$");
    TDiagramTextItem item = VariableItem(dkInput, Index("m$"), 0, lines.front());
    item.Rect = {25, 20, kUnmeasured, kUnmeasured};
    item.ShowUnits = 1;
    item.DropDown = TDropDown{0, std::move(lines)};
    SetStringsFile(item, path);
    Diagram.TextItems.push_back(item);
    return Diagram.TextItems.back();
  }
  // The Diagram window makes its drop-down lists once it is shown.
  bool OneListShown() {
    return QTest::qWaitFor([this] { return form->Canvas->findChildren<TDropDownBox*>().size() == 1; });
  }
  static QStringList Entries(const TDropDownBox* box) {
    QStringList entries;
    for (int k = 0; k < box->count(); ++k) entries << box->itemText(k);
    return entries;
  }

  QTemporaryDir dir;
  std::string path = dir.filePath(QStringLiteral("metals.txt")).toStdString();
};

TEST_F(StringsFileWindowTest, AClickOnTheListShowsTheLinesOfAChangedFileOnly) {
  WriteFile("Steel\nCopper\n");
  LinkedInput({"Steel", "Copper"});
  main->DiagramWindow1Click();
  ASSERT_TRUE(OneListShown());
  auto boxes = form->Canvas->findChildren<TDropDownBox*>();
  TDropDownBox* box = boxes[0];
  auto click = [box] {
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    box->hidePopup();
  };

  // The file grew while the model was open.
  WriteFile("Steel\nCopper\nBrass\n");
  click();
  EXPECT_EQ(Entries(box), (QStringList{"Steel", "Copper", "Brass"}));
  const auto loaded = std::filesystem::last_write_time(path);

  // Same date, other lines: no reload.
  WriteFile("Lead\n");
  std::filesystem::last_write_time(path, loaded);
  click();
  EXPECT_EQ(Entries(box), (QStringList{"Steel", "Copper", "Brass"}));

  // A later date: the new lines, and what was chosen stays chosen if it is there.
  WriteFile("Lead\nSteel\n");
  std::filesystem::last_write_time(path, loaded + std::chrono::seconds(5));
  click();
  EXPECT_EQ(Entries(box), (QStringList{"Lead", "Steel"}));
  EXPECT_EQ(box->currentText(), QStringLiteral("Steel"));
  EXPECT_EQ(Diagram.TextItems[0].Text, "Steel");
}

// A strings file another program wrote in UTF-8: the list shows its
// entries as the characters they are, a character the program cannot hold
// as a question mark after the warning that says so; a chosen entry is the
// text the model takes.
TEST_F(StringsFileWindowTest, AUtf8FileShowsItsEntriesAsTheirCharacters) {
  WriteFile("\xEF\xBB\xBF" "Caf\xC3\xA9\nWei\xC3\x9F \xC3\x9C \xCE\xA9\n");
  LinkedInput({"Steel"});
  main->DiagramWindow1Click();
  ASSERT_TRUE(OneListShown());
  auto boxes = form->Canvas->findChildren<TDropDownBox*>();
  ui.boxes.clear();
  QTest::mouseClick(boxes[0], Qt::LeftButton);
  QApplication::processEvents();
  boxes[0]->hidePopup();
  EXPECT_EQ(Entries(boxes[0]), (QStringList{QString::fromUtf8("Caf\xC3\xA9"), QString::fromUtf8("Wei\xC3\x9F \xC3\x9C ?")}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            path + " holds 1 character(s) that Windows-1252 cannot hold.  Each was read as a question mark.");
  boxes[0]->setCurrentIndex(1);
  emit boxes[0]->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(Diagram.TextItems[0].Text, "Wei\xC3\x9F \xC3\x9C ?");
}

// A file of more lines than the model file counts: the list shows them all,
// and File > Save says the model cannot be stored and leaves the old file.
TEST_F(StringsFileWindowTest, AListTooLongForTheModelFileIsNotSaved) {
  WriteFile("Steel\nCopper\n");
  LinkedInput({"Steel", "Copper"});
  const std::string model = dir.filePath(QStringLiteral("Plant.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(model, false, false, false));
  std::ifstream in(model, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Session.ModelFileName = model;
  SessionHooks.SaveModelFile = &SaveModelFile;
  main->DiagramWindow1Click();
  ASSERT_TRUE(OneListShown());
  auto boxes = form->Canvas->findChildren<TDropDownBox*>();
  std::string lines;
  for (int k = 0; k < 32800; ++k) lines += "Alloy " + std::to_string(k) + "\n";
  WriteFile(lines);
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  QTest::mouseClick(boxes[0], Qt::LeftButton);
  QApplication::processEvents();
  boxes[0]->hidePopup();
  EXPECT_EQ(boxes[0]->count(), 32800);

  ui.boxes.clear();
  main->Save1Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Plant.kyv was not saved: the number of the Diagram's items, buttons and drop-down entries is "
            "32805, and the file can hold at most 32767.  Nothing was written.");
  std::ifstream after(model, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
}

TEST_F(StringsFileWindowTest, TheAllowedStringsDialogLinksAndUnlinksTheFile) {
  WriteFile("Air\n\nArgon\n");
  TDiagramTextItem& first = LinkedInput({"Water"});
  first.StringsFile = 0;
  TDiagTextDlg dlg(form, 0);
  EXPECT_EQ(dlg.ShowUnitsB->text(), QStringLiteral("Use string list"));
  EXPECT_TRUE(dlg.EditButton->isVisibleTo(&dlg));

  // Picking a file checks the box and shows all its lines, greyed.
  dlg.RunStringsDialog = [this](TGetDiagramStrings& s) {
    EXPECT_FALSE(s.CB1->isChecked());
    EXPECT_FALSE(s.FileNameEdit->isEnabled());
    EXPECT_EQ(s.theChoices->toPlainText(), QStringLiteral("Water"));
    s.OpenDialog1 = [this](std::string& name) {
      name = path;
      return true;
    };
    s.FileNameEditEnter();
    EXPECT_TRUE(s.CB1->isChecked());
    EXPECT_TRUE(s.FileNameEdit->isEnabled());
    EXPECT_TRUE(s.theChoices->isReadOnly());
    EXPECT_EQ(s.theChoices->toPlainText(), QStringLiteral("Air\n\nArgon"));
    return static_cast<int>(QDialog::Accepted);
  };
  dlg.EditButton->click();
  const TDiagramTextItem& item = Diagram.TextItems[0];
  EXPECT_EQ(StringsFileName(item), path);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"Air", "Argon"}));

  // Unchecking keeps the lines as the list's own.
  dlg.RunStringsDialog = [this](TGetDiagramStrings& s) {
    EXPECT_TRUE(s.CB1->isChecked());
    EXPECT_EQ(s.FileNameEdit->text().toStdString(), path);
    s.CB1->click();
    EXPECT_FALSE(s.theChoices->isReadOnly());
    EXPECT_FALSE(s.FileNameEdit->isEnabled());
    EXPECT_EQ(s.theChoices->toPlainText(), QStringLiteral("Air\n\nArgon"));
    return static_cast<int>(QDialog::Accepted);
  };
  dlg.EditButton->click();
  EXPECT_EQ(item.StringsFile, 0);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"Air", "Argon"}));
  WriteFile("Neon\n");
  EXPECT_FALSE(ReloadFromFile(Diagram.TextItems[0]));
}

TEST_F(StringsFileWindowTest, AFileThatIsGoneIsReportedAndTheListKeepsItsLines) {
  LinkedInput({"Water", "Air"});
  TDiagTextDlg dlg(form, 0);
  bool opened = false;
  dlg.RunStringsDialog = [&opened](TGetDiagramStrings&) {
    opened = true;
    return static_cast<int>(QDialog::Rejected);
  };
  dlg.EditButton->click();
  EXPECT_FALSE(opened);
  ASSERT_EQ(ui.boxes.size(), 1u);
  std::string expected = CatalogueText(374);
  expected.replace(expected.find("%%1"), 3, path);
  EXPECT_EQ(ui.boxes[0].text, expected);
  EXPECT_EQ(Diagram.TextItems[0].StringsFile, 0);
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines, (std::vector<std::string>{"Water", "Air"}));
}

TEST_F(StringsFileWindowTest, AListMadeInTheDialogFixesItsVariableAtTheNextSolve) {
  Equations("z$ = m$");
  main->DiagramWindow1Click();
  QTest::qWait(20);
  {
    TDiagTextDlg dlg(form, -1);
    dlg.InputRB->click();
    const auto found = dlg.ListBox1->findItems(QStringLiteral("m$"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dlg.ListBox1->setCurrentItem(found[0]);
    dlg.ShowUnitsB->setChecked(true);
    dlg.RunStringsDialog = [](TGetDiagramStrings& s) {
      s.theChoices->setPlainText(QStringLiteral("Steel\nCopper"));
      return static_cast<int>(QDialog::Accepted);
    };
    dlg.OKBtnClick();
  }
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  ASSERT_TRUE(Diagram.TextItems[0].DropDown);
  main->Solve1Click();
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("z$")->Value)), "Steel");

  // Saved and opened again after New, the list still fixes its variable.
  const std::string model = dir.filePath(QStringLiteral("Plant.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(model, false, false, false));
  SetModelViews(main.get());  // as the program's start-up does
  main->New1Click();
  main->OpenFileName(model);
  main->DiagramWindow1Click();
  QTest::qWait(20);
  ui.boxes.clear();
  main->Solve1Click();
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("z$")->Value)), "Steel");
}

}  // namespace
}  // namespace kyv
