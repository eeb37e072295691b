// A macro host that answers every request with nothing: for tests of macro
// commands that never open, save or solve a model. A test needing one answer
// overrides that method alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "macros/macro_language.h"

namespace kyv::testing {

class IdleMacroHost : public TMacroHost {
 public:
  bool FileExists(const std::string&) override { return false; }
  bool OpenModel(const std::string&) override { return true; }
  void NewModel() override {}
  bool SaveModel(const std::string&) override { return true; }
  int32_t EquationsLength() override { return 0; }
  void AppendEquationsLineBreak() override {}
  bool MergeModel(const std::string&, int32_t) override { return true; }
  void LoadLibrary(const std::string&) override {}
  std::string ModelFileName() override { return {}; }
  void Solve() override {}
  void CheckEquations() override {}
  void UpdateGuesses() override {}
  void ResetGuesses() override {}
  void Quit() override {}
  bool VariableExists(const std::string&) override { return false; }
  void RunMinMax(bool, const std::string&, const std::vector<std::string>&) override {}
};

}  // namespace kyv::testing
