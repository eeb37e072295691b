// The Print dialog's Diagram box before the first run since a new problem:
// a shown Diagram window is chosen, and a click clears that choice again.

#include <gtest/gtest.h>

#include <QCheckBox>

#include "diagram/diagram_model.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "platform/qt/gform.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

class DiagramPrintChoiceTest : public testing::DiagramWindowFixture {};

TEST_F(DiagramPrintChoiceTest, AShownDiagramIsChosenFirstAndItsBoxClearsIt) {
  Equations("q = 3*m");
  AddItem(dkOutput, "q", 50);
  SavedPrintChoice.fill(-1);
  Diagram.OutputSelected = 0;
  {
    TPrintDlg hidden;
    hidden.FormActivate();
    EXPECT_TRUE(hidden.Boxes[wsDiagram]->isEnabled());
    EXPECT_EQ(hidden.Boxes[wsDiagram]->checkState(), Qt::Unchecked);
  }
  main->DiagramWindow1Click();
  TPrintDlg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.Boxes[wsDiagram]->checkState(), Qt::Checked);
  EXPECT_EQ(Diagram.OutputSelected, 1);
  dlg.SelectionBoxClick(wsDiagram);
  EXPECT_EQ(dlg.Boxes[wsDiagram]->checkState(), Qt::Unchecked);
  EXPECT_EQ(Diagram.OutputSelected, 0);
}

}  // namespace
}  // namespace kyv
