#pragma once
// A model in memory with an Equations document, a program folder of its own
// and the model-file hooks installed, for the model-file tests.

#include <string>

#include "app/new_problem.h"
#include "compiler/equation_document.h"
#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "plots/plot_model.h"
#include "support/model_fixture.h"
#include "support/program_folder.h"

namespace kyv::testing {

// The Equations window's document: text with the editor's limit.
struct TEditorDocument : TTextEquationDocument {
  int64_t TextLimit() const override { return kEditorLimit; }
};

class ModelFileTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Startup.VersionText = kVersionText;
    Options = TOptions{};
    ModelFile = TModelFileState{};
    ModelFileHooks = TModelFileHooks{};
    ModelFileHooks.NewProblem = &NewProblem;
    Plots.PlotList.clear();
    SetEquationDocument(&doc);
    doc.SetText("");
  }
  void TearDown() override {
    SetEquationDocument(nullptr);
    Plots.PlotList.clear();
    SetDecimalSeparator('.');
    Options = TOptions{};
    ModelTest::TearDown();
  }

  std::string Save(const std::string& name) {
    EXPECT_TRUE(SaveModelFile(folder.Path(name), false, false, false));
    return folder.Read(name);
  }
  uint8_t Open(const std::string& name) { return OpenModelFile(false, folder.Path(name)); }

  TEditorDocument doc;
  TempProgramFolder folder;
};

// The sections of a binary file of an older version, built byte by byte as
// that version wrote them: header and text, then what `tables` and `rest`
// append.
inline void OldFileStart(TByteWriter& w, const std::string& version, const std::string& text) {
  w.ShortString("X" + version, 15);
  w.I32(static_cast<int32_t>(text.size()) + 1);
  w.Raw(text);
  w.U8(0);
  WriteUnitSystem(w, TUnitSystem{});
  WriteStopCriteria(w, TStopCriteria{});
  WriteDefaultVarInfo(w, TDefaultVarInfoTable{});
}

// One variable record of 122 bytes.
inline void OldVariable(TByteWriter& w, const std::string& name, Extended value, Extended upper) {
  w.ShortString(name, 30);
  w.Ext(value);
  w.Ext(1);
  w.Ext(-InfiniteValue);
  w.Ext(upper);
  w.U8(0);
  w.I16(0);
  w.U8(3);
  w.U8(4);
  w.U8(0);
  w.ShortString("", 30);
  for (int i = 0; i < 6; ++i) w.I16(0);
  w.I16(1);
}

// Plots, Min/Max, window layout and the Diagram of a file from 4.43 to 4.6.
inline void OldFileEnd(TByteWriter& w) {
  w.I16(0);                            // no plots
  w.Raw(std::string(43, '\0'));        // Min/Max
  w.I16(9);                            // window layout
  w.Raw(std::string(9 * 19, '\0'));
  w.I16(1);
  w.I32(0);                            // no Diagram picture
  w.I16(0);                            // no Diagram records
  w.I32(0);                            // section 12
  w.I16(0);                            // section 13
}

}  // namespace kyv::testing
