// The main window's commands on the Diagram windows: Ctrl+D and the tool
// bar's Diagram button switch the active one between use and edit mode,
// Ctrl+Shift+D every tool bar at once, the tool bar's close picture back to
// use mode, the Windows menu's list of child windows, and the shared colour
// dialog's custom colours from and into the model.

#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/text_item_dialog.h"
#include "files/model_file.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class DiagramModeCommandsTest : public testing::DiagramWindowFixture {
 protected:
  void AddHotArea(const char* name, int32_t from) {
    THotArea area;
    area.Name = name;
    area.Area = {10, 10, 40, 40};
    area.AccessedFrom = from;
    Diagram.HotAreas.push_back(area);
    Diagram.ChildWindows.emplace_back();
  }
  QStringList DiagramItems() {
    main->Idle();
    QStringList items;
    if (QMenu* sub = main->Item("DiagramWindow1")->menu())
      for (QAction* a : sub->actions())
        items << a->text() + (a->shortcut().isEmpty() ? "" : "\t" + a->shortcut().toString());
    return items;
  }
};

TEST_F(DiagramModeCommandsTest,
       CtrlDOnTheActiveDiagramSwitchesItsModeAndTheClosePictureEndsEditMode) {
  main->DiagramWindow1Click();
  ASSERT_EQ(ActiveChildForm, form);
  EXPECT_FALSE(form->EditMode());
  AppState.ModelSaved = true;
  QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+D")));
  EXPECT_TRUE(form->EditMode());
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(main->Item("ShowDiagramToolBar")->text().toStdString(),
            CatalogueText(kMsgHideDiagramToolBar));
  auto* close = form->ToolBar->findChild<QToolButton*>(QStringLiteral("CloseToolBar"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(form->EditMode());
  EXPECT_EQ(main->Item("ShowDiagramToolBar")->text().toStdString(),
            CatalogueText(kMsgShowDiagramToolBar));
  // The tool bar's button acts on the active Diagram window the same way.
  main->Item("DiagramWindowButton1")->trigger();
  EXPECT_TRUE(form->EditMode());
  // From another window the command brings the Diagram forward, as it is.
  main->Equations1Click();
  main->DiagramWindow1Click();
  EXPECT_EQ(ActiveChildForm, form);
  EXPECT_TRUE(form->EditMode());
}

TEST_F(DiagramModeCommandsTest, CtrlShiftDShowsOrHidesEveryToolBarTogether) {
  AddHotArea("Pump", 0);
  main->DiagramWindow1Click();
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  for (bool shown : {true, false}) {
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(form->EditMode(), shown);
    EXPECT_EQ(child->EditMode(), shown);
  }
}

// Children listed depth first under the window their hot area lies in,
// four blanks a level; Ctrl+D moves to the main window's item.
TEST_F(DiagramModeCommandsTest, TheWindowsMenuListsTheChildDiagramWindows) {
  EXPECT_TRUE(DiagramItems().isEmpty());
  EXPECT_EQ(main->Item("DiagramWindow1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
  AddHotArea("Pump", 0);
  AddHotArea("Boiler", 0);
  AddHotArea("Valve", 1);
  EXPECT_EQ(DiagramItems(), (QStringList{"Main Diagram Window\tCtrl+D", "    Pump", "        Valve",
                                         "    Boiler"}));
  EXPECT_TRUE(main->Item("DiagramWindow1")->shortcut().isEmpty());
  main->Item("DiagramWindow1")->menu()->actions()[2]->trigger();
  EXPECT_EQ(ActiveChildForm, HotAreaWindow(3));
  QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+D")));
  EXPECT_EQ(ActiveChildForm, form);
  Diagram.HotAreas.clear();
  Diagram.ChildWindows.clear();
  EXPECT_TRUE(DiagramItems().isEmpty());
  EXPECT_EQ(main->Item("DiagramWindow1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
}

// The dialog starts with the program's sixteen custom colours and keeps
// what the user makes of them in the model's list, which a model file sets.
TEST_F(DiagramModeCommandsTest, TheColourDialogsCustomColoursComeFromAndGoToTheModel) {
  const std::vector<std::string> defaults = ModelFile.CustomColors;
  ASSERT_EQ(defaults.size(), 16u);
  std::vector<QColor> shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 3; ++i) shown.push_back(QColorDialog::customColor(i));
    QColorDialog::setCustomColor(15, QColor(0x12, 0x34, 0x56));
    dialog->reject();
  });
  int32_t colour = 0;
  EXPECT_FALSE(RunSharedColorDialog(main.get(), colour));
  EXPECT_EQ(shown, (std::vector<QColor>{QColor(0, 0, 0), QColor(0, 0, 0xFF), QColor(0xFF, 0, 0)}));
  EXPECT_EQ(ModelFile.CustomColors.back(), "ColorP=563412");
  EXPECT_EQ(
      std::vector<std::string>(ModelFile.CustomColors.begin(), ModelFile.CustomColors.end() - 1),
      std::vector<std::string>(defaults.begin(), defaults.end() - 1));
  ModelFile.CustomColors = {"ColorB=00FF00"};
  QTimer::singleShot(0, [&] {
    shown = {QColorDialog::customColor(1)};
    QApplication::activeModalWidget()->close();
  });
  RunSharedColorDialog(main.get(), colour);
  EXPECT_EQ(shown, (std::vector<QColor>{QColor(0, 0xFF, 0)}));
  ModelFile.CustomColors = defaults;
}

}  // namespace
}  // namespace kyv
