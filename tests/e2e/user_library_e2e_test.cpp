// The user library of the program folder as both programs meet it at start:
// a library Function that a model's own replaced and then let go, and a
// native library file cut short.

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

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

// A native library cut short once killed both programs at start-up with a
// bus error: the loader mapped pages past the file's end. It is refused with
// a message naming it, and the program starts without it.
TEST(UserLibraryE2E, ANativeLibraryCutShortIsRefusedAndBothProgramsStart) {
  const std::string janaf = FileBytes(fs::path(KYV_PROGRAM_DIR) / "USERLIB" / "JANAF.DLP");
  const std::string a = FileBytes(fs::path(KYV_TEST_LIBS) / "A.DLF");
  ASSERT_GT(janaf.size(), 12000u);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"JANAF.DLP", janaf.substr(0, 800)},
               {"JANAF.DLP", janaf.substr(0, 5000)},
               {"JANAF.DLP", janaf.substr(0, 12000)},
               {"A.DLF", a.substr(0, a.size() / 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
    MacroProgramFolder folder;
    fs::create_directories(folder.Path("USERLIB"));
    folder.Write(std::string("USERLIB/") + c.name, c.bytes);
    folder.Write("model.txt", "x = 1\n");
    const std::string refusal = "Unexpected error (incomplete library file) occurred while reading " +
                                folder.Path("USERLIB") + "/" + c.name + ".";
    const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " --program-dir " + folder.Path("") +
                                      " " + folder.Path("model.txt") + " 2>&1");
    EXPECT_EQ(solved.status, 0) << solved.output;
    EXPECT_NE(solved.output.find("x\t1\t"), std::string::npos) << solved.output;
    EXPECT_NE(solved.output.find("warning: " + refusal + "\n"), std::string::npos) << solved.output;

    folder.Write("run.emf", "OPEN model.txt\nSOLVE\nSAVESOL out.txt\n");
    const TMacroProgramResult played = folder.Play("run.emf");
    EXPECT_EQ(played.ExitCode, 0) << played.Log << played.Errors;
    EXPECT_EQ(SolutionValues(folder.Read("out.txt")).at("x"), 1) << played.Log;
  }
}

}  // namespace
}  // namespace kyv::testing
