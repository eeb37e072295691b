// kyv-solve opens a model file as Open does: the equations and the
// variable information stored with them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "files/model_file_fixture.h"
#include "model/variables.h"

namespace kyv::testing {
namespace {

// Runs the solver through the shell and returns stdout and stderr as one string, so error text can
// be compared like results. If the pipe can't be opened, status keeps the caller's value.
std::string KyvSolve(const std::string& file, int& status) {
  const std::string command = std::string(KYV_SOLVE) + " " + file + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int raw = pclose(pipe);
  // A child ended by a signal has no exit code; -1 can't be mistaken for one.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

TEST_F(ModelFileTest, KyvSolveOpensAModelFile) {
  doc.SetText("x = 2.5*y\r\ny = 2");
  AddVariable("y");
  Main().Variable(1).Units = "m";
  Save("m.kyv");
  Save("m.xpt");
  Save("m.txt");
  int status = -1;
  // x = 2.5*2 = 5. It has no units, so its line ends in a tab.
  EXPECT_EQ(KyvSolve(folder.Path("m.kyv"), status), "x\t5\t\ny\t2\tm\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(KyvSolve(folder.Path("m.xpt"), status), "x\t5\t\ny\t2\tm\n");
  EXPECT_EQ(status, 0);
  // The text file brings back the equations but not y's unit.
  EXPECT_EQ(KyvSolve(folder.Path("m.txt"), status), "x\t5\t\ny\t2\t\n");
  EXPECT_EQ(status, 0);

  std::string newer = folder.Read("m.kyv");
  // 1 + 4 + 11 = 16 bytes replace 16, so later bytes keep their offsets.
  newer.replace(0, 16, std::string("\x04X9.9") + std::string(11, '\0'));
  folder.Write("n.kyv", newer);
  EXPECT_EQ(KyvSolve(folder.Path("n.kyv"), status),
            "error 561: This file was saved with KYV version 9.9.  You are using version 6.481.  "
            "KYV may be able to read the file, but you should consider updating your version of "
            "KYV.\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace kyv::testing
