// The Diagram tool bars of the main and the child windows stand where the
// user left them, shown or hidden, once the model is saved and opened again.

#include <gtest/gtest.h>

#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "core/startup_state.h"
#include "diagram/ui/hot_area_form.h"
#include "files/diagram_sections.h"
#include "files/model_file.h"
#include "model/model_views.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class ToolBarPlacesTest : public testing::DiagramWindowFixture {};

TEST_F(ToolBarPlacesTest, TheToolBarsComeBackWhereTheyStoodShownOrHidden) {
  Equations("x = 1");
  TDiagramTextItem label;
  label.Text = "Plant";
  label.Rect = {10, 10, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(label);
  Diagram.HotAreas.push_back({"Pump", {100, 100, 150, 150}, 1, 0, 0});
  Diagram.DiagramEmpty = false;
  main->DiagramWindow1Click();
  form->resize(600, 450);
  QApplication::processEvents();
  form->SetEditMode(true);
  form->ToolBar->move(40, 50);
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  child->setGeometry(20, 20, 400, 300);
  child->show();
  QApplication::processEvents();
  child->SetEditMode(true);
  child->ToolBar->move(30, 35);
  child->SetEditMode(false);  // the child's tool bar is hidden, its place kept

  // The main window's Calculate record holds its tool bar; the hot area its child's.
  TByteWriter w;
  WriteDiagramSections(w);
  const std::string bytes = w.Bytes();
  auto i16 = [&bytes](std::size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
  };
  const std::size_t calc = 4 + 2;  // after the picture size and the record count
  EXPECT_EQ(bytes[calc], 3);
  EXPECT_EQ(i16(calc + 27), 40);
  EXPECT_EQ(i16(calc + 29), 50);
  EXPECT_EQ(bytes[calc + 50], 1);
  ASSERT_EQ(Diagram.ChildWindows.size(), 1U);
  EXPECT_FALSE(Diagram.ChildWindows[0].ToolBarShown);
  EXPECT_EQ(Diagram.ChildWindows[0].ToolBarLeft, 30);
  EXPECT_EQ(Diagram.ChildWindows[0].ToolBarTop, 35);

  QTemporaryDir dir;
  const std::string model = dir.filePath(QStringLiteral("Plant.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(model, false, false, false));
  // Moved and switched after the save: the open puts them back.
  form->ToolBar->move(5, 5);
  form->SetEditMode(false);
  SetModelViews(main.get());
  main->New1Click();
  main->OpenFileName(model);
  QApplication::processEvents();
  EXPECT_TRUE(form->EditMode());
  EXPECT_EQ(form->ToolBar->pos(), QPoint(40, 50));
  EXPECT_EQ(main->Item("ShowDiagramToolBar")->text().toStdString(), CatalogueText(535));

  THotAreaForm* reopened = HotAreaWindow(1) ? HotAreaWindow(1) : CreateHotAreaWindow(1);
  ASSERT_NE(reopened, nullptr);
  reopened->show();
  QApplication::processEvents();
  EXPECT_FALSE(reopened->EditMode());
  reopened->SetEditMode(true);
  EXPECT_EQ(reopened->ToolBar->pos(), QPoint(30, 35));
}

// The tool bar opens beside the values it would hide, the window widened for
// it; once the user has dragged it, it stays where it was put.
TEST_F(ToolBarPlacesTest, TheToolBarOpensBesideTheOutputsItWouldCover) {
  Equations("Q = 125\nW = 41.67");
  main->DiagramWindow1Click();
  ASSERT_EQ(ActiveChildForm, form);
  form->resize(420, 260);
  QApplication::processEvents();
  // Where the tool bar opens: at the top right.
  const int client = form->Scroll->viewport()->width();
  for (const auto& [name, top] : {std::pair{"Q", 20}, std::pair{"W", 60}}) {
    AddItem(dkOutput, name, static_cast<int16_t>(top));
    Diagram.TextItems.back().Rect.Left = static_cast<int16_t>(client - 70);
  }
  Diagram.DiagramEmpty = false;
  const int width = form->width();
  auto covered = [this] {
    const QRect bar(form->ToolBar->pos() - form->Canvas->pos(), form->ToolBar->size());
    std::string under;
    for (const TDiagramTextItem& item : Diagram.TextItems)
      if (QRect(QPoint(item.Rect.Left, item.Rect.Top), QPoint(item.Rect.Right, item.Rect.Bottom))
              .intersects(bar))
        under += item.Text + " ";
    return under;
  };
  QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+D")));
  ASSERT_TRUE(form->EditMode());
  QApplication::processEvents();
  EXPECT_EQ(covered(), "");
  EXPECT_GT(form->width(), width);
  EXPECT_TRUE(
      QRect(QPoint(0, 0), form->Scroll->viewport()->size()).contains(form->ToolBar->geometry()));

  // Dragged by its grip over the outputs, it stays there the next time.
  const QPoint grip = form->ToolGrip->rect().center();
  QTest::mousePress(form->ToolGrip, Qt::LeftButton, {}, grip);
  QMouseEvent move(QEvent::MouseMove, QPointF(grip),
                   form->ToolGrip->mapToGlobal(QPointF(grip)) - QPointF(80, 0), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(form->ToolGrip, &move);
  QTest::mouseRelease(form->ToolGrip, Qt::LeftButton, {}, grip);
  const QPoint put = form->ToolBar->pos();
  ASSERT_NE(covered(), "");
  form->HideorShowToolBar();
  form->HideorShowToolBar();
  EXPECT_EQ(form->ToolBar->pos(), put);
}

TEST_F(ToolBarPlacesTest, AToolBarStoredBeyondTheWindowComesBackInsideIt) {
  main->DiagramWindow1Click();
  form->resize(600, 450);
  QApplication::processEvents();
  form->SetEditMode(true);  // already shown when the model is opened
  DiagramMainWindow.ToolBarShown = true;
  DiagramMainWindow.ToolBarLeft = 2000;
  DiagramMainWindow.ToolBarTop = 1500;
  ASSERT_TRUE(ModelFileHooks.ShowStoredWindows);
  ModelFileHooks.ShowStoredWindows();
  EXPECT_TRUE(form->EditMode());
  const QRect client(QPoint(0, 0), form->Scroll->viewport()->size());
  EXPECT_TRUE(client.contains(form->ToolBar->geometry())) << form->ToolBar->x() << "," << form->ToolBar->y();
}

}  // namespace
}  // namespace kyv
