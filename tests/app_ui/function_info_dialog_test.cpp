// Function Information driven offscreen: its lists, the example and Paste.

#include "app/ui/function_info_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

class FunctionInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQApplication();
    BuildFunctionTable();
    BuildPropertyTables();
    dlg = std::make_unique<TFuncInfoDlg>();
    dlg->PasteIntoEquations = [this](const std::string& text) { pasted = text; };
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    SetDecimalSeparator('.');
  }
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
  EXPECT_EQ(Find(dlg->ListBox1, "ACENTRICFACTOR")->text(), "ACENTRICFACTOR ");
  EXPECT_GT(dlg->ListBox2->count(), 0);
  // The dialog opens again in the list it showed last.
  dlg->FormActivate();
  EXPECT_TRUE(dlg->ThermoFunctions->isChecked());
}

TEST_F(FunctionInfoDialogTest, PasteGivesTheExampleWithTheListSeparator) {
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

}  // namespace
}  // namespace kyv::testing
