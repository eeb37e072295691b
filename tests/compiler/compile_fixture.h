#pragma once
// A fresh model with an in-memory Equations document, for tests that
// compile text as the Check and Solve commands do.

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/compile_equation.h"
#include "compiler/equation_document.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/statement_flags.h"
#include "compiler/statement_reader.h"
#include "core/automation_state.h"
#include "core/options.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "support/model_fixture.h"

namespace kyv::testing {

class CompileTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // What engine start-up installs for the compiler's respelling of names.
    NormalizeVariableNameCase = &RespellVariableName;
    Reader = TReaderState{};
    CompileRequests = TCompileRequests{};
    Statement = TStatementFlags{};
    Postfix.PendingTexts.clear();
    LastErrorReport = TErrorReport{};
    IncludeServices = TIncludeServices{};
    Warnings = TWarningsState{};
    Automation = TAutomationState{};
    savedOptions_ = Options;
    Options.DisplayWarnings = 1;
    SetEquationDocument(&doc);
  }
  void TearDown() override {
    SetEquationDocument(nullptr);
    IncludeServices = TIncludeServices{};
    Options = savedOptions_;
    SetDecimalSeparator('.');
    ModelTest::TearDown();
  }

  // Compiles the text as Check/Format does; returns the count report ("" on error).
  std::string Check(const std::string& text) {
    doc.SetText(text);
    CompileRequests.LastCheckReport.clear();
    Compile.CheckMode = true;
    CompileEquations(true, false);
    return Err.CalcErrorCode > 0 ? std::string() : CompileRequests.LastCheckReport;
  }

  // The variable of the main program with this name, or null.
  TVariableRecord* Var(const std::string& name) {
    int32_t index = FindVariableIndex(name);
    return index > 0 ? &Main().Variable(index) : nullptr;
  }

  int32_t EquationCount() { return CountUnitEquations(Main()); }

  // The text of the last message box.
  std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().text; }

  TTextEquationDocument doc;

 private:
  TOptions savedOptions_;
};

}  // namespace kyv::testing
