// The main Diagram window comes back shown or closed as the model file
// recorded it, and its inputs count at the next Solve only when shown.

#include <gtest/gtest.h>

#include <algorithm>

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/startup_state.h"
#include "files/model_file.h"
#include "model/model_views.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class StoredDiagramWindowTest : public testing::DiagramWindowFixture {};

TEST_F(StoredDiagramWindowTest, TheDiagramShowsAsSavedAndItsInputsCountOnlyThen) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 50);
  Diagram.TextItems[0].Value = 4;
  Diagram.TextItems[0].Text = "4";
  Diagram.DiagramEmpty = false;
  QTemporaryDir dir;
  const std::string shown = dir.filePath(QStringLiteral("shown.kyv")).toStdString();
  const std::string hidden = dir.filePath(QStringLiteral("hidden.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  main->DiagramWindow1Click();
  ASSERT_TRUE(SaveModelFile(shown, false, false, false));
  form->close();
  ASSERT_FALSE(Diagram.Shown);
  ASSERT_TRUE(SaveModelFile(hidden, false, false, false));
  SetModelViews(main.get());

  struct Case {
    const std::string& file;
    bool before;  // the Diagram window shows when the file is opened
    bool after;
  };
  for (const Case& c : {Case{shown, false, true}, Case{shown, true, true}, Case{hidden, true, false}}) {
    SCOPED_TRACE(c.file + (c.before ? " over a shown Diagram" : ""));
    main->New1Click();
    if (c.before)
      main->DiagramWindow1Click();
    else
      form->close();
    main->OpenFileName(c.file);
    QApplication::processEvents();
    EXPECT_EQ(form->isVisible(), c.after);
    EXPECT_EQ(Diagram.Shown, c.after);
    ui.boxes.clear();
    main->Solve1Click();
    if (c.after) {
      EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
      EXPECT_EQ(Var("q")->Value, 12);
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text,
                "There is one equation and 2 variables.  The problem is underspecified and cannot be solved. "
                "Show Debug information?");
    }
  }
}

// Items beyond a small window: the window comes back at its place and size,
// scrolled where it was, not at the default size scrolled elsewhere.
TEST_F(StoredDiagramWindowTest, TheDiagramComesBackAtItsPlaceSizeAndScroll) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 900);
  Diagram.DiagramEmpty = false;
  main->DiagramWindow1Click();
  form->setGeometry(30, 40, 500, 300);
  form->Relayout();
  QApplication::processEvents();
  ASSERT_GT(form->Scroll->verticalScrollBar()->maximum(), 60);
  form->Scroll->verticalScrollBar()->setValue(60);
  QTemporaryDir dir;
  const std::string model = dir.filePath(QStringLiteral("placed.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(model, false, false, false));
  SetModelViews(main.get());
  main->New1Click();
  form->setGeometry(0, 0, 420, 260);
  form->Scroll->verticalScrollBar()->setValue(0);
  form->close();

  main->OpenFileName(model);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->geometry(), QRect(30, 40, 500, 300));
  EXPECT_EQ(form->Scroll->verticalScrollBar()->value(), 60);
  EXPECT_EQ(form->Scroll->horizontalScrollBar()->value(), 0);

  // A tool bar the user never placed comes back at the right of the items,
  // not over the first of them.
  form->SetEditMode(true);
  const int right = form->Scroll->viewport()->width() - form->ToolBar->width();
  EXPECT_EQ(form->ToolBar->pos(), QPoint(std::min(325, right), 15));
}

TEST_F(StoredDiagramWindowTest, AMaximisedActiveWindowComesBackMaximisedInFront) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  Diagram.DiagramEmpty = false;
  main->DiagramWindow1Click();
  form->showMaximized();
  QTemporaryDir dir;
  const std::string maximised = dir.filePath(QStringLiteral("max.kyv")).toStdString();
  const std::string normal = dir.filePath(QStringLiteral("normal.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(maximised, false, false, false));
  form->showNormal();
  ASSERT_TRUE(SaveModelFile(normal, false, false, false));
  SetModelViews(main.get());

  for (const auto& [file, max] : {std::pair{maximised, true}, std::pair{normal, false}}) {
    SCOPED_TRACE(file);
    main->New1Click();
    form->showNormal();
    form->close();
    main->OpenFileName(file);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->isMaximized(), max);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), form);
  }
}

}  // namespace
}  // namespace kyv
