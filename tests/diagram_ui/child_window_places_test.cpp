// A child Diagram window opened from a model file stands where the file
// says, with its Home and Up a Level buttons in their stored places (the
// bottom-right corner when stored at (0, 0)), and a save keeps where the
// user left them.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <cstring>

#include "core/byte_io.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "files/diagram_sections.h"
#include "files/model_file.h"
#include "support/diagram_records.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class ChildWindowPlacesTest : public testing::DiagramWindowFixture {
 protected:
  static void Put16(std::string& r, std::size_t at, int16_t v) { std::memcpy(r.data() + at, &v, 2); }

  THotAreaForm* OpenChild() {
    main->DiagramWindow1Click();
    THotAreaForm* child = CreateHotAreaWindow(1);
    child->show();
    QApplication::processEvents();
    child->Canvas->repaint();
    QApplication::processEvents();
    return child;
  }
  QPushButton* Up(THotAreaForm* child) {
    return child->Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"));
  }
};

TEST_F(ChildWindowPlacesTest, AnOlderFileWithButtonsAtTheOriginShowsThemInTheCorner) {
  // 6.0: the hot area carries the window's place and the buttons at (39, 41)
  // and (43, 45), here both (0, 0).
  TByteWriter w;
  w.I32(0);
  w.I16(3);
  testing::WriteDiagramRecord(w, 3, 0, "Calculate");
  testing::WriteDiagramRecord(w, 0, -1, "Pump", [](std::string& r) {
    Put16(r, 27, 30);
    Put16(r, 29, 40);
    Put16(r, 31, 420);
    Put16(r, 33, 330);
  });
  testing::WriteDiagramRecord(w, 6, 0, "Help");
  Extended version = 0;
  ASSERT_TRUE(VersionNumber("6.0", version));
  TByteReader r(w.Bytes());
  ASSERT_TRUE(ReadDiagram(r, version));
  Diagram.DiagramEmpty = false;

  THotAreaForm* child = OpenChild();
  EXPECT_EQ(child->geometry(), QRect(30, 40, 420, 330));
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Pump"));
  const QWidget* view = child->Scroll->viewport();
  EXPECT_EQ(child->HomeButton->geometry().bottomRight(), QPoint(view->width() - 1, view->height() - 1));
  ASSERT_NE(Up(child), nullptr);
  EXPECT_EQ(Up(child)->geometry().right() + 1, child->HomeButton->x());
}

TEST_F(ChildWindowPlacesTest, StoredButtonPlacesAndWindowPlacesTravelThroughTheFile) {
  Diagram.HotAreas.push_back({"Seal", {10, 10, 60, 40}, 1, 0, 0});
  Diagram.ChildWindows.resize(1);
  TChildWindowState& stored = Diagram.ChildWindows[0];
  stored.Left = 20;
  stored.Top = 25;
  stored.Width = 380;
  stored.Height = 300;
  stored.Up = {10, 12, 110, 37};
  stored.UpCaption = "Back";
  // A drop-down input of the child window shows there, not in the main window.
  Equations("z$ = m$");
  TDiagramTextItem list = VariableItem(dkInput, Index("m$"), 0, "Steel");
  list.Window = 1;
  list.Rect = {25, 60, kUnmeasured, kUnmeasured};
  list.DropDown = TDropDown{0, {"Steel", "Copper"}};
  Diagram.TextItems.push_back(list);
  Diagram.DiagramEmpty = false;

  THotAreaForm* child = OpenChild();
  form->Canvas->repaint();
  EXPECT_EQ(child->Canvas->findChildren<TDropDownBox*>().size(), 1);
  for (const TDropDownBox* box : form->Canvas->findChildren<TDropDownBox*>()) EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(child->geometry(), QRect(20, 25, 380, 300));
  ASSERT_NE(Up(child), nullptr);
  EXPECT_EQ(Up(child)->geometry(), QRect(10, 12, 100, 25));
  EXPECT_EQ(Up(child)->text(), QStringLiteral("Back"));
  // A wider window leaves the stored button where it is; Home follows the corner.
  child->resize(500, 320);
  QApplication::processEvents();
  EXPECT_EQ(Up(child)->pos(), QPoint(10, 12));
  EXPECT_EQ(child->HomeButton->geometry().right(), child->Scroll->viewport()->width() - 1);

  // Saving takes the window's place now; the corner button stays at (0, 0).
  child->move(60, 70);
  TByteWriter w;
  WriteDiagramSections(w);
  Extended version = 0;
  ASSERT_TRUE(VersionNumber("6.481", version));
  Diagram.ChildWindows.clear();
  Diagram.HotAreas.clear();
  TByteReader r(w.Bytes());
  ASSERT_TRUE(ReadDiagram(r, version));
  ASSERT_EQ(Diagram.ChildWindows.size(), 1u);
  const TChildWindowState& read = Diagram.ChildWindows[0];
  EXPECT_EQ(QRect(read.Left, read.Top, read.Width, read.Height), QRect(60, 70, 500, 320));
  EXPECT_EQ(read.Up, (TSmallRect{10, 12, 110, 37}));
  EXPECT_EQ(read.UpCaption, "Back");
  EXPECT_EQ(read.Home, (TSmallRect{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kyv
