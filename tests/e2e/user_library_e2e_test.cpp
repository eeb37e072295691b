// The user library of the program folder as the program meets it: a library
// Function that a model's own replaced and then let go.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

// Once dbl(4) failed with "Function dbl is not defined." until the program
// was started again.
TEST(UserLibraryE2E, ALibraryFunctionAnswersAgainOnceTheModelThatReplacedItIsGone) {
  MacroProgramFolder folder;
  fs::create_directories(folder.Path("USERLIB"));
  folder.Write("USERLIB/DBL.LIB", "FUNCTION dbl(x)\r\ndbl := 2*x\r\nEND\r\n");
  folder.Write("own.txt", "FUNCTION dbl(x)\r\ndbl := 3*x\r\nEND\r\ny = dbl(4)\r\n");
  folder.Write("uses.txt", "y = dbl(4)\r\n");
  folder.Write("run.emf",
               "OPEN uses.txt\nSOLVE\nSAVESOL r0.txt\nOPEN own.txt\nSOLVE\nSAVESOL r1.txt\n"
               "OPEN uses.txt\nSOLVE\nSAVESOL r2.txt\n");
  const TMacroProgramResult run = folder.Play("run.emf");
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Errors;
  EXPECT_EQ(SolutionValues(folder.Read("r0.txt")).at("y"), 8);
  EXPECT_EQ(SolutionValues(folder.Read("r1.txt")).at("y"), 12);
  EXPECT_EQ(SolutionValues(folder.Read("r2.txt")).at("y"), 8) << run.Log;
}

}  // namespace
}  // namespace kyv::testing
