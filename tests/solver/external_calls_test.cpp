// External routines called from equations, from a shared object the tests
// build: the working folder during and after a call, a FORTRAN routine
// called again after it failed, and exceptions turned into messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/user_library.h"
#include "core/errors.h"
#include "model/external_routines.h"
#include "solver/evaluator.h"
#include "solver_fixture.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

class ExternalCallTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    folder_ = std::make_unique<testing::TempProgramFolder>();
    lib_ = folder_->Dir() / "USERLIB";
    fs::create_directories(lib_);
    fs::copy_file(KYV_TEST_EXTERNALS, lib_ / "TESTEXT.DLL");
    std::ofstream(lib_ / "inlib.marker") << "1";
    ReadExternals();
    ASSERT_EQ(ExternalRoutines.ExternalProcedureList.size(), 3u);
    work_ = folder_->Dir() / "work";
    fs::create_directories(work_);
    saved_ = fs::current_path();
    fs::current_path(work_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    FreeExternalRoutines();
    folder_.reset();
    SolverTest::TearDown();
  }

  std::unique_ptr<testing::TempProgramFolder> folder_;
  fs::path lib_;
  fs::path work_;
  fs::path saved_;
};

TEST_F(ExternalCallTest, LibraryFolderIsCurrentOnlyDuringTheCall) {
  Solve("y = INLIB(1)\nz = y + 1\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("y"), 1);
  EXPECT_EQ(fs::current_path(), work_);
}

TEST_F(ExternalCallTest, FailedFortranRoutineRunsAgainWithTheSameInputs) {
  // Status 3 without a text at the first run.
  Solve("CALL FSTAT(2 : y)\n");
  EXPECT_EQ(Err.CalcErrorCode, 324);
  EXPECT_EQ(GetMessageText(324), "Error 3 in external routine FSTAT.");
  // Same input: the routine runs again, and its second run succeeds.
  Solve("CALL FSTAT(2 : y)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("y"), 2);
}

// What a procedure reads besides its inputs (here its count of runs; a
// property library's fluid files) may change between two solves: each
// compile runs it again rather than taking the outputs of the last.
TEST_F(ExternalCallTest, EachCompileRunsAnExternalProcedureAgain) {
  Solve("CALL COUNTED(3, 4 : s, p, runs)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  const Extended first = Value("runs");
  Solve("CALL COUNTED(3, 4 : s, p, runs)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("s"), 7);
  EXPECT_EQ(Value("runs"), first + 1);
}

TEST_F(ExternalCallTest, ExceptionsBecomeMessage662) {
  Solve("y = THROWS(1)\n");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  Err.MessageArgs = {"THROWS", "", "", ""};
  EXPECT_EQ(Err.CalcErrorText, ComposeMessageText(CatalogueText(662)) + "  " + CatalogueText(663));

  Solve("CALL FTHROWS(1 : y)\n");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  Err.MessageArgs = {"FTHROWS", "", "", ""};
  EXPECT_EQ(Err.CalcErrorText, ComposeMessageText(CatalogueText(662)));
}

}  // namespace
}  // namespace kyv
