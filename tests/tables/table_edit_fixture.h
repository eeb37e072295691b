#pragma once
// A fresh model for the table-editing tests: no undo copies, no window
// hooks, no Sum row, and the macro lines recorded into `RecordedLines`.

#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/options.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"

namespace kyv::testing {

inline std::vector<std::string> RecordedLines;

class TableEditingTest : public ModelTest {
 protected:
  FakeUserInterface ui;

  void SetUp() override {
    ModelTest::SetUp();
    for (int32_t k = tkParametric; k <= tkIntegral; ++k) DisposeUndo(k);
    TableViewHooks = TTableViewHooks{};
    Options.TableSumRow = 0;
    RecordedLines.clear();
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = [](const std::string& line) { RecordedLines.push_back(line); };
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    Options.TableSumRow = 0;
    for (int32_t k = tkParametric; k <= tkIntegral; ++k) DisposeUndo(k);
    ModelTest::TearDown();
  }
};

}  // namespace kyv::testing
