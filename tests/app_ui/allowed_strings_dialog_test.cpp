// The allowed strings of a Diagram drop-down: one a line, empty lines
// dropped, and a dialog that cannot be dragged too small.

#include "diagram/ui/allowed_strings_dialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "support/qt_application.h"

namespace kyv::testing {
namespace {

TEST(AllowedStrings, EmptyLinesAreDroppedAndTheTextHasItsLimit) {
  EnsureQApplication();
  TGetDiagramStrings dlg;
  dlg.SetVariableName("Fluid$");
  EXPECT_EQ(dlg.windowTitle(), "Enter allowable strings for Fluid$");
  dlg.SetChoices({"Water", "Air"});
  EXPECT_EQ(dlg.theChoices->toPlainText(), "Water\nAir");
  dlg.theChoices->setPlainText("Water\n\nAir\n\n");
  EXPECT_EQ(dlg.Choices(), (std::vector<std::string>{"Water", "Air"}));
  dlg.theChoices->setPlainText("");
  EXPECT_TRUE(dlg.Choices().empty());
  dlg.theChoices->setPlainText(QString(300, 'a'));
  EXPECT_EQ(dlg.theChoices->toPlainText().size(), TGetDiagramStrings::kMaxText);
}

TEST(AllowedStrings, TheLimitHoldsForEachLine) {
  EnsureQApplication();
  TGetDiagramStrings dlg;
  const QString line(200, 'b');
  dlg.theChoices->setPlainText(line + '\n' + line + '\n' + QString(300, 'c'));
  const auto choices = dlg.Choices();
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].size(), 200u);
  EXPECT_EQ(choices[1].size(), 200u);
  EXPECT_EQ(choices[2], std::string(TGetDiagramStrings::kMaxText, 'c'));
}

TEST(AllowedStrings, TheDialogStopsAtItsSmallestSize) {
  EnsureQApplication();
  EXPECT_EQ(TGetDiagramStrings::MinimumSizeAt(96), QSize(200, 150));
  EXPECT_EQ(TGetDiagramStrings::MinimumSizeAt(120), QSize(250, 187));
  TGetDiagramStrings dlg;
  dlg.show();
  dlg.resize(120, 90);
  const int dpi = dlg.logicalDpiY();
  EXPECT_EQ(dlg.size(), TGetDiagramStrings::MinimumSizeAt(dpi));
  // The buttons stay below the text box, Cancel flush with its right edge.
  EXPECT_GE(dlg.OKBtn->y(), dlg.theChoices->geometry().bottom());
  EXPECT_EQ(dlg.CancelBtn->geometry().right(), dlg.theChoices->geometry().right());
}

}  // namespace
}  // namespace kyv::testing
