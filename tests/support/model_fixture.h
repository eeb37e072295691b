#pragma once
// A fresh model for engine tests: an empty main program, default variable
// information, cleared compile state and no windows; at the end the whole
// model is released as at exit.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/new_problem.h"
#include "compiler/equation_builder.h"
#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/string_values.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variables.h"
#include "solver/solver_services.h"
#include "support/fake_user_interface.h"
#include "tables/table_model.h"

namespace kyv::testing {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    Err.MessageArgs = {};
    Err.CancelRequested = false;
    ResetStringValueTable();
    SetDecimalSeparator('.');
    DefaultVarInfoTable = TDefaultVarInfoTable{};
    Compile = TCompileState{};
    Routines = TRoutineState{};
    LookupFiles = TLookupFileState{};
    Tables = TTableState{};
    Diagram = TDiagramModel{};
    Solver = TSolverState{};
    AppState.LanguageName = "ENU";
    AppState.ExitingFlag = false;
    NormalizeVariableNameCase = nullptr;
    // What engine start-up installs for the program units.
    ForgetCurrentEquation = &ForgetLastEquation;
    CreateMainProgramUnit();
  }

  void TearDown() override {
    AppState.ExitingFlag = true;
    NewProblem();
    AppState.ExitingFlag = false;
    Compile = TCompileState{};
    NormalizeVariableNameCase = nullptr;
    ClearError();
    Err.CancelRequested = false;
  }

  TProgramUnit& Main() { return *Model.MainProgramUnit; }

  // A compiled equation of the current unit whose code names the given
  // variables, made as the compiler would; an unchanged text keeps its record.
  TEquationRecord* Equation(std::string_view text, std::initializer_list<std::string_view> vars = {}) {
    if (NewEquationRecord(text, 1)) return Compile.CurrentEquation;
    for (auto name : vars) {
      int32_t index = FindOrAddVariable(name, 0);
      AppendCode(op::kVariable);
      AppendCode(index);
    }
    return Compile.CurrentEquation;
  }

  // What the compile driver does before it compiles a unit again.
  void StartRecompile(TProgramUnit& unit) {
    Compile.ReusableEquations = std::move(unit.FirstEquation);
    unit.LastEquation = nullptr;
    unit.UnknownOrder.clear();
    unit.ListedOrder.clear();
    for (auto& v : unit.Variables) v->Order = 0;
  }

  FakeUserInterface ui;
};

}  // namespace kyv::testing
