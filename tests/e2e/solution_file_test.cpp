// kyv-solve --solution-file writes the solution text file with the code the
// Solution window saves it with, so its bytes can be checked without a window.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "support/program_folder.h"

namespace kyv::testing {
namespace {

int KyvSolve(const std::string& arguments) {
  const std::string command = std::string(KYV_SOLVE) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SolutionFile, WrittenByKyvSolveInTheVariablesFormats) {
  TempProgramFolder folder;
  std::filesystem::copy_file(std::string(KYV_PROGRAM_DIR) + "/KYV.DFT", folder.Path("KYV.DFT"));
  // Variables beginning with A or B are shown fixed with two decimals.
  TDefaultVarInfoTable info;
  for (int letter : {0, 1}) {
    info[letter].DisplayStyle = 1;
    info[letter].Digits = 2;
  }
  TByteWriter dvi;
  dvi.Raw(std::string(11, ' '));
  WriteDefaultVarInfo(dvi, info);
  folder.Write("KYV_DFLT.DVI", dvi.Bytes());

  const std::string model = std::string(KYV_TEST_FIXTURES) + "/solution_file.txt";
  const std::string out = folder.Path("out.txt");
  ASSERT_EQ(KyvSolve("--program-dir " + folder.Dir().string() + " --solution-file " + out + " " +
                     model),
            0);
  EXPECT_EQ(folder.Read("out.txt"), "a=2.50 [m]\r\nb=10.00 \r\n\r\n");

  // A file that cannot be written fails the run with the file error.
  EXPECT_EQ(KyvSolve("--program-dir " + folder.Dir().string() + " --solution-file " +
                     folder.Path("missing/out.txt") + " " + model),
            1);
}

}  // namespace
}  // namespace kyv::testing
