// KYVREFP6 through kyv-solve with the stand-in library: a library the user
// agreed to (a Y line of LibraryManager.txt) is called once for two equal
// calls; one never agreed to is refused without asking under kyv-solve.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/kyv_solve_run.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;
using testing::KyvSolveModelTest;
using testing::RunCommand;
using testing::Values;

class PropertyLibrarySolve : public KyvSolveModelTest {
 protected:
  void SetUp() override {
    KyvSolveModelTest::SetUp();
    fs::create_directories(dir_ / "rp" / "FLUIDS");
    std::ofstream(dir_ / "rp" / "FLUIDS" / "A.FLD") << "x";
    std::ofstream(dir_ / "rp" / "HMX.BNC") << "x";
    fs::copy_file(FAKE_REFP32, dir_ / "rp" / "REFP32.DLL");
    // USERLIB starts empty: with no LibraryManager.txt, no library is agreed to until a test
    // writes one.
    fs::create_directories(dir_ / "program" / "USERLIB");
    for (const char* f : {"KYV.DFT", "Constants.txt", "UNITS.TXT"})
      fs::copy_file(fs::path(KYV_PROGRAM_DIR) / f, dir_ / "program" / f);
    // Both calls have the same inputs and differ only in their output names, so one calculation
    // can serve both.
    std::ofstream(dir_ / "model.txt")
        << "CALL KYVREFP6('" << (dir_ / "rp").string() << "/A', 12, 300, 100 : T1, P1)\n"
        << "CALL KYVREFP6('" << (dir_ / "rp").string() << "/A', 12, 300, 100 : T2, P2)\n";
  }
  testing::Outcome SolveWithLog() {
    return RunCommand("KYV_FAKE_REFP_LOG=" + (dir_ / "calls.log").string() + " " + KYV_SOLVE +
                      " --program-dir " + (dir_ / "program").string() + " " +
                      (dir_ / "model.txt").string() + " 2>&1");
  }
  // Counts one call per line; a log that was never created reads as 0.
  int LoggedCalls() {
    std::ifstream in(dir_ / "calls.log");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }
};

TEST_F(PropertyLibrarySolve, AgreedLibraryIsCalledOnceForEqualCalls) {
  // The temporary stream closes at the end of this statement, so the agreement is on disk before
  // the solver starts.
  std::ofstream(dir_ / "program" / "USERLIB" / "LibraryManager.txt")
      << fs::weakly_canonical(dir_ / "rp" / "REFP32.DLL").string() << " Y\r\n";
  const auto run = SolveWithLog();
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  EXPECT_EQ(v.at("T1"), 1);
  // P2 belongs to the second call, so its outputs are filled although the log shows one
  // calculation.
  EXPECT_EQ(v.at("P2"), 2);
  EXPECT_EQ(LoggedCalls(), 2);  // the set-up call and one calculation
}

TEST_F(PropertyLibrarySolve, LibraryNeverAgreedToIsNotLoaded) {
  const auto run = SolveWithLog();
  EXPECT_NE(run.status, 0);
  // SetUp did copy REFP32.DLL to this path, so the error comes from the lack of an agreement, not
  // from an absent file.
  EXPECT_NE(run.output.find("error 100: Error 126 while reading " + (dir_ / "rp").string() +
                            "/REFP32.DLL."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(LoggedCalls(), 0);
}

}  // namespace
}  // namespace kyv
