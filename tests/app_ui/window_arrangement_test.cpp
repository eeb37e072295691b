// The whole program offscreen: Windows > Tile shares the area among the
// shown windows, and after File > Print into a PDF file the keys reach the
// window that printed.

#include <gtest/gtest.h>

#include <QDialog>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "model/compile_state.h"
#include "model/variable_lookup.h"
#include "platform/qt/gform.h"
#include "printing/ui/print_dialog.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"
#include "support/fake_user_interface.h"
#include "support/pdf_print_setup.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class WindowArrangementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  void TearDown() override {
    testing::ResetPrintRun();
    AskPdfFileName = AskPdfFileNameDialog;
    main.reset();
  }

  // The shown document windows, with no snap of a table window still to come.
  std::vector<QRect> Shown() {
    std::vector<QRect> shown;
    for (QMdiSubWindow* w : main->MdiArea->subWindowList()) {
      if (!w->isVisible()) continue;
      const auto timers = w->findChildren<QTimer*>();
      EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QTimer* t : timers)
          if (t->isActive()) return false;
        return true;
      }));
      shown.push_back(w->geometry());
    }
    return shown;
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
};

// Three to five windows, a Parametric table among them: they fill the area
// between them, and none lies over another's caption.
TEST_F(WindowArrangementTest, TileFillsTheAreaWithoutOverlap) {
  main->EquationForm->SetText("y = 2*x\nx = 3");
  main->Solve1Click();
  ASSERT_TRUE(Compile.SolutionAvailable);
  const auto x = static_cast<int16_t>(FindVariableIndex("x")), y = static_cast<int16_t>(FindVariableIndex("y"));
  ASSERT_TRUE(NewTable(tkParametric, 12, 2, "Table 1", {x, y}));
  std::vector<void (TKYV_D::*)()> commands = {&TKYV_D::Equations1Click, &TKYV_D::ParametricTable1Click,
                                              &TKYV_D::DiagramWindow1Click, &TKYV_D::Solution1Click,
                                              &TKYV_D::FormattedEquations1Click};
  for (auto command : commands) (main.get()->*command)();
  QApplication::processEvents();
  for (int hide : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(5 - hide) + " windows");
    if (hide > 0) {
      TGForm* form = WindowSlots[hide == 1 ? wsFormatted : wsSolution];
      ASSERT_NE(form, nullptr);
      form->Hide();
    }
    main->Tile1Click();
    QApplication::processEvents();
    const QRect area = main->MdiArea->viewport()->rect();
    const std::vector<QRect> shown = Shown();
    ASSERT_GE(shown.size(), 3u);
    long covered = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(area.contains(shown[i])) << i;
      covered += static_cast<long>(shown[i].width()) * shown[i].height();
      for (std::size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " " << j;
    }
    EXPECT_EQ(covered, static_cast<long>(area.width()) * area.height());
  }
}

// Print into a PDF file through its name dialog, the progress box and the
// Print dialog closing: the Equations window that printed takes the keys.
TEST_F(WindowArrangementTest, TheWindowThatPrintedKeepsTheKeys) {
  main->EquationForm->SetText("x = 1\n");
  main->Equations1Click();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), main->EquationForm->Editor);
  QTemporaryDir dir;
  const std::string pdf = dir.filePath("eq.pdf").toStdString();
  testing::PrintToPdfFile(pdf);
  main->InstallPrinting();
  // A file dialog of its own comes and goes, as the name dialog does.
  AskPdfFileName = [pdf](QWidget* owner) {
    QDialog names(owner);
    QTimer::singleShot(0, &names, &QDialog::accept);
    names.exec();
    return pdf;
  };
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TPrintDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->PrinterListBox->setCurrentText(kPdfPrinterName);
    dialog->OKBtn->click();
  });
  main->Print1Click();
  QApplication::processEvents();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(QApplication::activeWindow(), main.get());
  ASSERT_EQ(QApplication::focusWidget(), main->EquationForm->Editor);
  QTest::keyClicks(QApplication::focusWidget(), "y");
  EXPECT_NE(main->EquationForm->Text().find('y'), std::string::npos);
}

}  // namespace
}  // namespace kyv
