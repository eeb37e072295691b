// The hook slots that check_layers finds in a small tree: the forms a slot is
// declared in, who installs each, and the faults it reports.

#include "tools/hook_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kyv::layers {
namespace {

namespace fs = std::filesystem;

// Core is lowest, below the solver and app files that fill its slots. The seam line is what lets
// Clock stand without an installer, and the unchecked line keeps the assignment to Forgotten in
// tests/steps_test.cpp from counting as one.
constexpr const char* kHookOrder = R"(core
solver
app
platform/qt
seam Clock
unchecked tests
)";

using THookFile = std::pair<std::string, std::string>;

// Each pair is a path under the root and the text written there. The header declares slots as a
// function pointer member, a std::function member, a global of an alias type and plain globals;
// Count and the NotASlot comment must yield none. Report = nullptr in core/steps.cpp, like the
// clearing of Forgotten, must not be listed as an install.
const std::vector<THookFile> kHookTree = {
    {"core/steps.h",
     "// Steps.\n#pragma once\n#include <functional>\n"
     "struct TSteps {\n"
     "  // A comment naming void (*NotASlot)() is no declaration.\n"
     "  void (*Solve)(int run) = nullptr;\n"
     "  std::function<bool()> Check;\n"
     "  int Count = 0;\n"
     "};\n"
     "extern TSteps Steps;\n"
     "using Reporter = void (*)(const char*);\n"
     "extern Reporter Report;\n"
     "extern std::function<long()> Clock;\n"
     "extern void (*Forgotten)();\n"},
    {"core/steps.cpp",
     "// Steps.\n#include \"core/steps.h\"\nTSteps Steps;\nReporter Report = nullptr;\n"},
    {"solver/solve.cpp",
     "// The solve.\n#include \"core/steps.h\"\n"
     "void SolveRun(int) {}\n"
     "namespace {\n"
     "struct TInstaller {\n"
     "  TInstaller() { Steps.Check = [] { return true; }; }\n"
     "} installer;\n"
     "}\n"},
    {"app/engine.cpp",
     "// Start-up.\n#include \"core/steps.h\"\n"
     "void InstallEngine() {\n"
     "  Steps.Solve = &SolveRun;\n"
     "  Report = [](const char* s) { (void)s; };\n"
     "  Forgotten = nullptr;  // a clearing is no install\n"
     "}\n"},
    {"tests/steps_test.cpp", "// A test.\nvoid F() { Forgotten = &F; }\n"},
};

TEST(HookSlotsTest, ListsEachSlotWithItsInstallersAndNamesWhatNobodyInstalls) {
  // The process id keeps runs at the same time apart, and the removal clears what a stopped run
  // with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("kyv_hook_slots" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const THookFile& file : kHookTree) {
    fs::create_directories((root / file.first).parent_path());
    std::ofstream(root / file.first) << file.second;
  }
  std::string error;
  const TLayerOrder order = ParseLayerOrder(kHookOrder, error);
  ASSERT_EQ(error, "");
  const std::vector<THookSlot> slots = FindHookSlots(root, order);
  const std::string listing = HookListing(slots);
  std::vector<std::string> faults;
  for (const TViolation& v : CheckHookSlots(slots, order)) faults.push_back(v.Text());
  fs::remove_all(root);

  // The installer is the function that assigns, not the one assigned: Steps.Solve gets SolveRun of
  // solver/solve.cpp, yet the listing names InstallEngine. A constructor that runs for a global
  // object is marked as static initialisation. The slots stand in the order of their declaration.
  EXPECT_NE(listing.find("core/steps.h\n"
                         "  Steps.Solve\n"
                         "      app/engine.cpp: InstallEngine\n"
                         "  Steps.Check\n"
                         "      solver/solve.cpp: TInstaller::TInstaller (static initialisation)\n"
                         "  Report\n"
                         "      app/engine.cpp: InstallEngine\n"
                         "  Clock\n"
                         "      (a seam: tests replace it)\n"
                         "  Forgotten\n"
                         "      NOT INSTALLED\n"),
            std::string::npos)
      << listing;
  // Steps.Check has an installer, yet it is a fault because a global's constructor does it. Clock
  // has none and brings no fault, as it is a seam.
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "solver/solve.cpp: installs the hook Steps.Check by static initialisation",
                        "core/steps.h: nothing installs the hook Forgotten"}));
}

// A name that is only spelled like a global record's instance fills none
// of its slots: a member of the function's own record, a local, a
// parameter, or a member of another object.
TEST(HookSlotsTest, NamesThatOnlyLookLikeAnInstanceInstallNothing) {
  // Four functions write to something spelled Steps, but none reaches the extern one of
  // core/steps.h. The constructor's Steps is a member declared in app/dialog.h, so telling it
  // apart takes the header as well as the .cpp file.
  const std::vector<THookFile> tree = {
      {"core/steps.h",
       "#pragma once\nstruct TSteps {\n  void (*Solve)() = nullptr;\n};\nextern TSteps Steps;\n"},
      {"app/dialog.h",
       "#pragma once\n#include \"core/steps.h\"\nstruct TDialog {\n  TDialog();\n"
       "  class TSteps* Steps = nullptr;\n};\nstruct TBox {\n  TSteps Steps;\n};\n"},
      {"app/dialog.cpp",
       "#include \"app/dialog.h\"\nvoid Run() {}\n"
       "TDialog::TDialog() { Steps = new TSteps; }\n"
       "void Local() {\n  TSteps Steps;\n  Steps.Solve = &Run;\n}\n"
       "void Parameter(TSteps& Steps) { Steps.Solve = &Run; }\n"
       "void Other(TBox& box) { box.Steps.Solve = &Run; }\n"},
  };
  const fs::path root =
      fs::temp_directory_path() / ("kyv_hook_lookalikes" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const THookFile& file : tree) {
    fs::create_directories((root / file.first).parent_path());
    std::ofstream(root / file.first) << file.second;
  }
  std::string error;
  const TLayerOrder order = ParseLayerOrder("core\napp\n", error);
  ASSERT_EQ(error, "");
  const std::vector<THookSlot> slots = FindHookSlots(root, order);
  std::vector<std::string> faults;
  for (const TViolation& v : CheckHookSlots(slots, order)) faults.push_back(v.Text());
  const std::string listing = HookListing(slots);
  fs::remove_all(root);
  // Matching both lines together makes sure that no installer stands between the slot and NOT
  // INSTALLED.
  EXPECT_NE(listing.find("  Steps.Solve\n      NOT INSTALLED\n"), std::string::npos) << listing;
  EXPECT_EQ(faults,
            std::vector<std::string>{"core/steps.h: nothing installs the hook Steps.Solve"});
}

// The seam is matched against the slot list handed in, so an empty list is enough and no tree is
// written. The fault names layers.txt, where seams are declared, rather than a source file.
TEST(HookSlotsTest, ASeamThatIsNoSlotIsAFault) {
  std::string error;
  const TLayerOrder order = ParseLayerOrder("core\nseam Nowhere\n", error);
  std::vector<std::string> faults;
  for (const TViolation& v : CheckHookSlots({}, order)) faults.push_back(v.Text());
  EXPECT_EQ(faults, std::vector<std::string>{"layers.txt: the seam Nowhere is no hook slot"});
}

}  // namespace
}  // namespace kyv::layers
