// Runs with nobody at the screen, through the whole program and kyv-solve:
// lookup files read again when they change, file names of macro lines in
// the case they are written, the iteration-limit stop and the start-up
// warnings of kyv-solve.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Two lookup files, a model that opens both, solved and saved by a macro;
// then the second file changes and the saved model is solved again, by
// kyv-solve and by a macro: the changed table replaces its old copy and
// the other table stays.
TEST(UnattendedRunsE2E, AChangedLookupFileReplacesOnlyItsOwnTable) {
  MacroProgramFolder folder;
  folder.Write("first.txt", "2 2\n1 10\n2 20\n");
  folder.Write("second.txt", "2 2\n1 100\n2 200\n");
  folder.Write("m.txt",
               "$OPENLOOKUP 'first.txt' A$\n$OPENLOOKUP 'second.txt' B$\n"
               "a = Lookup(A$, 2, 'Column2')\nb = Lookup(B$, 2, 'Column2')\n");
  folder.Write("save.emf", "OPEN m.txt\nSOLVE\nSAVESOL before.txt\nSAVE m.kyv\n");
  TMacroProgramResult r = folder.Play("save.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  auto before = SolutionValues(folder.Read("before.txt"));
  EXPECT_EQ(before["a"], 20);
  EXPECT_EQ(before["b"], 200);

  folder.Write("second.txt", "2 2\n1 100\n2 222\n");
  const fs::path second = folder.Path("second.txt");
  fs::last_write_time(second, fs::last_write_time(second) + std::chrono::seconds(10));

  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m.kyv") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  auto v = Values(solved.output);
  EXPECT_EQ(v["a"], 20);
  EXPECT_EQ(v["b"], 222);

  folder.Write("again.emf", "OPEN m.kyv\nSOLVE\nSAVESOL after.txt\nSAVE m2.kyv\n");
  r = folder.Play("again.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
  auto after = SolutionValues(folder.Read("after.txt"));
  EXPECT_EQ(after["a"], 20);
  EXPECT_EQ(after["b"], 222);
  // Both tables were saved with the model: solved once more, unchanged files.
  const Outcome again = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m2.kyv") + "' 2>&1");
  ASSERT_EQ(again.status, 0) << again.output;
  v = Values(again.output);
  EXPECT_EQ(v["a"], 20);
  EXPECT_EQ(v["b"], 222);
}

}  // namespace
}  // namespace kyv::testing
