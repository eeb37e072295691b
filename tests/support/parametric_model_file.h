#pragma once
// Writes a model file that holds equations and a Parametric table, made
// through the table engine as the New Parametric Table command would, for
// tests that solve the table's runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "model/variable_lookup.h"
#include "solver/solve_table.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"

namespace kyv::testing {

// One row of entered cells: a value for each column, nullopt where the row
// leaves the column to the run.
using EnteredRow = std::vector<std::optional<long double>>;

class ParametricModelFileTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    Startup.VersionText = kVersionText;
    ModelFile = TModelFileState{};
    TableRunSettings = TTableRunSettings{};
    SetEquationDocument(&document_);
  }
  void TearDown() override {
    SetEquationDocument(nullptr);
    ModelTest::TearDown();
  }

  // The equations and a table "Table 1" whose columns are the named
  // variables, with the cells of `entered` entered and those of `computed`
  // holding results of an earlier solve.
  void WriteModel(const std::string& path, const std::string& equations,
                  const std::vector<std::string>& columns, const std::vector<EnteredRow>& entered,
                  const std::vector<EnteredRow>& computed = {}) {
    document_.SetText(equations);
    CheckEquations(true);
    ASSERT_LE(Err.CalcErrorCode, 0) << Err.CalcErrorText;
    std::vector<int16_t> variables;
    for (const auto& name : columns) {
      const int32_t index = FindVariableIndex(name);
      ASSERT_GT(index, 0) << name;
      variables.push_back(static_cast<int16_t>(index));
    }
    const auto rows = static_cast<int32_t>(std::max(entered.size(), computed.size()));
    ASSERT_TRUE(NewTable(tkParametric, rows, static_cast<int32_t>(columns.size()), "Table 1",
                         variables));
    for (std::size_t r = 0; r < entered.size(); ++r)
      for (std::size_t c = 0; c < entered[r].size(); ++c)
        if (entered[r][c])
          SetmyCell(tkParametric, 0, -1, 1, static_cast<int32_t>(c) + 1,
                    static_cast<int32_t>(r) + 1, *entered[r][c]);
    for (std::size_t r = 0; r < computed.size(); ++r)
      for (std::size_t c = 0; c < computed[r].size(); ++c)
        if (computed[r][c])
          SetmyCell(tkParametric, 0, -1, 0, static_cast<int32_t>(c) + 1,
                    static_cast<int32_t>(r) + 1, *computed[r][c]);
    Tables.ParametricRunRange = {1, rows};
    MultipleTableRefresh(tkParametric);
    ASSERT_TRUE(SaveModelFile(path, false, false, false));
  }

 private:
  TTextEquationDocument document_;
};

}  // namespace kyv::testing
