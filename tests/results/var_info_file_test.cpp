// Variable information files: the line written for a variable, reading a
// file back into the current unit, and the VARINFO macro line.

#include <filesystem>
#include <fstream>

#include "core/default_var_info.h"
#include "core/files.h"
#include "core/number_format.h"
#include "compiler/statement_reader.h"
#include "model/var_info_lines.h"
#include "model/variables.h"
#include "results/solution_fixture.h"
#include "results/var_info_file.h"

namespace kyv::testing {
namespace {

class VarInfoFileTest : public SolutionTest {
 protected:
  void SetUp() override {
    SolutionTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("kyv_varinfo_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    VarFileDecimalSeparator = 0;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    SolutionTest::TearDown();
  }
  std::string File(const std::string& name) { return (dir / name).string(); }
  std::string Read(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
  }
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::filesystem::path dir;
};

TEST_F(VarInfoFileTest, WritesOneTabSeparatedLinePerVariableSortedAndReplacedOnSave) {
  Compiled("X = 2*b\nb = 1");
  TVariableRecord& x = Set("X", 0, 1, 3);
  x.Guess = 2;
  x.Units = "kPa";
  EXPECT_EQ(VarInfoLine(Main(), x), "X\t2.000\t-infinity\tinfinity\tF3\t1\tkPa");

  const std::string path = File("A.VAR");
  Write(path, "ZZ\t1\t-infinity\tinfinity\tA4\t1\t\r\n");
  ASSERT_TRUE(SaveVariableInfoFile(path, Main(), "/models/Pump.KYV"));
  x.Units = "bar";
  ASSERT_TRUE(SaveVariableInfoFile(path, Main(), "/models/Pump.KYV"));
  // One line per variable, the other variable's line kept, the model named first.
  EXPECT_EQ(Read(path),
            "///models/Pump.KYV\r\n"
            "B\t1\t-infinity\tinfinity\tA4\t1\t\r\n"
            "X\t2.000\t-infinity\tinfinity\tF3\t1\tbar\r\n"
            "ZZ\t1\t-infinity\tinfinity\tA4\t1\t\r\n");
}

TEST_F(VarInfoFileTest, AGuessAtItsLimitReadsBackExactly) {
  Compiled("X = 2*b\nb = 1");
  TVariableRecord& x = Set("X", 0, 1, 3);
  x.Guess = 1.0L / 3;
  x.Upper = x.Guess;
  const std::string path = File("B.VAR");
  ASSERT_TRUE(SaveVariableInfoFile(path, Main(), ""));
  x.Guess = 5;
  x.Upper = 7;
  LoadVariableInfoFile(path, true, false, "");
  EXPECT_EQ(x.Guess, 1.0L / 3);
  EXPECT_LE(x.Guess, x.Upper);
  // A guess that its shown text already gives exactly is written as shown.
  x.Guess = 0.25L;
  EXPECT_EQ(VarInfoGuessText(x), "0.250");
}

// Units whose Windows-1252 bytes happen to read as UTF-8 come back as
// themselves, and the model's path is named in the file as text.
TEST_F(VarInfoFileTest, UnitsAndTheModelsNameReadBackAsWritten) {
  Compiled("X = 2*b\nb = 1");
  TVariableRecord& x = Set("X", 0, 1, 3);
  const std::string path = File("C.VAR");
  x.Units = "\xC3\xA9";
  ASSERT_TRUE(SaveVariableInfoFile(path, Main(), ""));
  x.Units = "kPa";
  LoadVariableInfoFile(path, true, false, "");
  EXPECT_EQ(x.Units, "\xC3\xA9");
  std::filesystem::remove(path);
  x.Units = "kPa";
  ASSERT_TRUE(SaveVariableInfoFile(path, Main(), "/models/P\xC3\xBCmp.KYV"));
  EXPECT_EQ(Read(path).rfind("///models/P\xFCmp.KYV\r\n", 0), 0u) << Read(path);
}

TEST_F(VarInfoFileTest, AModuleVariableIsReadOnlyWhileItsUnitIsCurrent) {
  Compiled("a = 1");
  TProgramUnit* m = FindOrCreateProgramUnit("M");
  m->Name = "M";
  m->UpperName = "M";
  Model.CurrentProgramUnit = m;
  const int32_t y = AddVariable("y");
  m->ListedOrder.push_back(static_cast<int16_t>(y));
  m->Variable(y).Guess = 4;
  EXPECT_EQ(VarInfoLine(*m, m->Variable(y)).substr(0, 4), "M/Y\t");
  const std::string path = File("M.VAR");
  ASSERT_TRUE(SaveVariableInfoFile(path, *m, ""));

  m->Variable(y).Guess = 1;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  LoadVariableInfoFile(path, true, false, "");
  EXPECT_EQ(m->Variable(y).Guess, 1);
  Model.CurrentProgramUnit = m;
  LoadVariableInfoFile(path, true, false, "");
  EXPECT_EQ(m->Variable(y).Guess, 4);
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

TEST_F(VarInfoFileTest, AFileWrittenWithAPointReadsRightUnderTheComma) {
  SetDecimalSeparator(',');
  Compiled("x[1;2] = 1\nv = 3");
  ASSERT_GT(FindVariableIndex("X[1;2]"), 0);
  const std::string path = File("C.VAR");
  Write(path, "V\t1.5\t-2.5\t1E+01\tE3\t1\tm\r\nX[1,2]\t2.25\t0.5\tinfinity\tF2\t1\tkg\r\n");
  LoadVariableInfoFile(path, true, false, "");
  TVariableRecord& v = Main().Variable(FindVariableIndex("V"));
  EXPECT_EQ(v.Guess, 1.5L);
  EXPECT_EQ(v.Lower, -2.5L);
  EXPECT_EQ(v.Upper, 10.0L);
  EXPECT_EQ(v.Format, 0);
  EXPECT_EQ(v.Digits, 3);
  TVariableRecord& x = Main().Variable(FindVariableIndex("X[1;2]"));
  EXPECT_EQ(x.Guess, 2.25L);
  EXPECT_EQ(x.Lower, 0.5L);
  EXPECT_EQ(x.Units, "kg");
  EXPECT_EQ(VarFileDecimalSeparator, '.');
}

// A line that does not read is left out and named; the lines after it are
// read all the same.
TEST_F(VarInfoFileTest, AttributesAndLinesThatDoNotRead) {
  Compiled("a = 1\nb = 2\nc = 3\nd = 4\ne = 5");
  const std::string path = File("D.VAR");
  Write(path,
        "A\t1\t-infinity\tinfinity\tA4\t1231\tm\r\n"
        "B\t1\t-infinity\tinfinity\tA4\t-2\tm\r\n"
        "C\t1\t-infinity\tinfinity\tA4\t\tm\r\n"
        "no tab here\r\n"
        "\r\n"
        "E\t6\t0\tten\tA4\t1\tm\r\n"
        "D\t9\t-infinity\tinfinity\tA4\t1\tm\r\n");
  for (const char* name : {"A", "B", "C"}) Main().Variable(FindVariableIndex(name)).Attributes = 7;
  LoadVariableInfoFile(path, true, false, "");
  EXPECT_EQ(Main().Variable(FindVariableIndex("A")).Attributes, 1231);
  EXPECT_EQ(Main().Variable(FindVariableIndex("B")).Attributes, 2);
  EXPECT_EQ(Main().Variable(FindVariableIndex("C")).Attributes, 1);
  EXPECT_EQ(Main().Variable(FindVariableIndex("D")).Guess, 9);
  // Nothing of a line refused is taken, not even the fields before the one
  // that did not read.
  EXPECT_EQ(Main().Variable(FindVariableIndex("E")).Guess, 1);
  EXPECT_EQ(Main().Variable(FindVariableIndex("E")).Lower, DefaultVarInfoFor('E').Lower);
  EXPECT_EQ(LastBox(),
            "Line 4 of D.VAR could not be read, so it was left out: no tab here\n"
            "Line 6 of D.VAR could not be read, so it was left out: E\t6\t0\tten\tA4\t1\tm");
}

// The Variable Information dialog takes INF for a limit, and people write it so.
TEST_F(VarInfoFileTest, InfReadsAsAnInfiniteLimit) {
  Compiled("a = 1\nb = 2");
  const std::string path = File("I.VAR");
  Write(path,
        "A\t2\t-INF\tINF\tA4\t1\tm\r\n"
        "B\t3\t-inf\tInf\tA4\t1\tkPa\r\n");
  for (const char* name : {"A", "B"}) {
    Var(name)->Lower = -5;
    Var(name)->Upper = 5;
  }
  LoadVariableInfoFile(path, true, false, "");
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Main().Variable(FindVariableIndex(name)).Lower, -InfiniteValue);
    EXPECT_EQ(Main().Variable(FindVariableIndex(name)).Upper, InfiniteValue);
  }
  EXPECT_EQ(Main().Variable(FindVariableIndex("B")).Guess, 3);
  EXPECT_EQ(Main().Variable(FindVariableIndex("B")).Units, "kPa");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(VarInfoFileTest, AMissingFileAndAFileOfAnotherModel) {
  Compiled("a = 1");
  LoadVariableInfoFile(File("NONE.VAR"), true, false, "");
  EXPECT_EQ(Err.CalcErrorCode, 374);
  EXPECT_EQ(LastBox(), "File " + File("NONE.VAR") + " was not found.");
  ClearError();

  const std::string path = File("E.VAR");
  Write(path, "//C:\\work\\Other.KYV\r\nA\t5\t-infinity\tinfinity\tA4\t1\t\r\n");
  ui.answers.push_back(platform::mrNo);
  LoadVariableInfoFile(path, true, true, "/home/u/Mine.KYV");
  EXPECT_EQ(LastBox(), "This variable information file was saved with file C:\\work\\Other.KYV.  Continue?");
  EXPECT_EQ(Main().Variable(FindVariableIndex("A")).Guess, 1);
}

TEST_F(VarInfoFileTest, MacroLineNamesOnlyWhatChanged) {
  Compiled("X = 2*b\nb = 1");
  TVariableRecord& x = Set("X", 0, 1, 3);
  const TVariableRecord before = x;
  x.Guess = 2;
  EXPECT_EQ(VarInfoMacroLine(Main(), x, before), "VARINFO  X   GUESS=2.000");
  x.Lower = -InfiniteValue + 0;
  x.Upper = 100;
  x.Units = "kPa";
  EXPECT_EQ(VarInfoMacroLine(Main(), x, before),
            "VARINFO  X   GUESS=2.000 UPPER=100 UNITS='kPa'");
  EXPECT_EQ(VarInfoMacroLine(Main(), before, before), "");
}

// An $INCLUDE reads the file as the compile meets it, before the equations
// below it make their variables.
void IncludeVarFileForThisCompile(const std::string& path) {
  LoadVariableInfoFile(path, true, false, "", false, TVarInfoKeep::ThisCompile);
}

TEST_F(VarInfoFileTest, AnIncludeBeforeTheEquationsReachesTheVariablesTheyMake) {
  IncludeServices.LoadVariableInfoFile = &IncludeVarFileForThisCompile;
  const std::string path = File("G.VAR");
  Write(path,
        "B\t-3\t-1.0000E+01\t0.0000E+00\tF2\t5\tkPa\r\n"
        "C\t4\tnot a number\tinfinity\tA4\t1\tm\r\n"
        "D\t9\t-infinity\tinfinity\tA4\t1\tm\r\n");
  Compiled("$INCLUDE " + path + "\nx = 2*b\nb = 1\nc = b\nd = c");
  const TVariableRecord& b = *Var("B");
  EXPECT_EQ(b.Guess, -3);
  EXPECT_EQ(b.Lower, -10);
  EXPECT_EQ(b.Upper, 0);
  EXPECT_EQ(b.Format, 1);
  EXPECT_EQ(b.Digits, 2);
  EXPECT_EQ(b.Attributes, 5);
  EXPECT_EQ(b.Units, "kPa");
  // A line that does not read is left out with the compile's warning; the
  // lines after it apply.
  EXPECT_EQ(Var("C")->Guess, 1);
  EXPECT_EQ(Var("C")->Lower, DefaultVarInfoFor('C').Lower);
  EXPECT_EQ(Var("D")->Guess, 9);
  EXPECT_TRUE(TakeVarInfoNotes().empty());
  EXPECT_TRUE(ui.boxes.empty());
  std::string warnings;
  for (const std::string& line : Warnings.Lines) warnings += line + "\n";
  EXPECT_NE(
      warnings.find("Line 2 of G.VAR could not be read, so it was left out: C\t4\tnot a number"),
      std::string::npos)
      << warnings;

  // A name no equation has is reported after the compile, each time the
  // compile reads the file; a variable left over from before counts as none.
  Write(path, "B\t-3\t-infinity\tinfinity\tA4\t1\t\r\nX\t2\t-infinity\tinfinity\tA4\t1\t\r\n"
              "ZZ\t7\t-infinity\tinfinity\tA4\t1\t\r\n");
  for (int compile = 0; compile < 2; ++compile) {
    Compiled("$INCLUDE " + path + "\nb = 1");
    EXPECT_EQ(TakeVarInfoNotes(),
              (std::vector<std::string>{
                  "G.VAR: X is in no equation, so its guess and limits were not used.",
                  "G.VAR: ZZ is in no equation, so its guess and limits were not used."}));
  }
  // Without the $INCLUDE its lines are gone: a later variable takes nothing.
  Compiled("b = 1\nzz = 3");
  EXPECT_EQ(Var("ZZ")->Guess, 1);
  EXPECT_TRUE(TakeVarInfoNotes().empty());
}

// Read for the main program by a compile, the lines of a unit reach it: a
// unit compiled before the $INCLUDE at once, one compiled after it when it
// makes the variable; a unit the model lacks is reported as any name is.
TEST_F(VarInfoFileTest, AnIncludeInTheMainProgramReachesTheLinesOfItsUnits) {
  IncludeServices.LoadVariableInfoFile = &IncludeVarFileForThisCompile;
  const std::string path = File("S.VAR");
  Write(path,
        "SQ/X\t-3\t-1.0000E+01\t1.0000E+01\tA4\t1\t\r\n"
        "LATER/Z\t-4\t-infinity\tinfinity\tA4\t1\t\r\n"
        "NONE/Q\t5\t-infinity\tinfinity\tA4\t1\t\r\n");
  Compiled("SUBPROGRAM Sq(a : x)\nx^2 = a\nEND\n$INCLUDE " + path +
           "\nSUBPROGRAM Later(b : z)\nz = 2*b\nEND\nCALL Sq(4 : y)\nCALL Later(1 : w)\n");
  auto guess = [](const std::string& unitName, const std::string& name) -> Extended {
    for (const auto& unit : Model.ProgramUnitList) {
      if (!unit || unit->UpperName != unitName) continue;
      const int32_t slot = FindVariableSlot(*unit, name);
      const int32_t index = slot > 0 ? unit->VariableHash[slot] : 0;
      if (index > 0) return unit->Variable(index).Guess;
    }
    ADD_FAILURE() << unitName << "/" << name;
    return 0;
  };
  EXPECT_EQ(guess("SQ", "X"), -3);
  EXPECT_EQ(guess("LATER", "Z"), -4);
  EXPECT_EQ(TakeVarInfoNotes(),
            (std::vector<std::string>{"S.VAR: NONE/Q is in no equation, so its guess and limits were not used."}));
}

TEST_F(VarInfoFileTest, AFileReadWithATextModelWaitsForTheFirstWholeCompile) {
  const std::string path = File("M.VAR");
  Write(path,
        "X\t-3\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n"
        "NAME$\tpump\t-infinity\tinfinity\tS0\t1\t\r\n"
        "ZZ\t7\t-infinity\tinfinity\tA4\t1\t\r\n");
  LoadVariableInfoFile(path, true, false, "", false, TVarInfoKeep::UntilCompiled);
  // A compile that stops before the variables keeps the lines for the next.
  Check("a = 1\nb = (\nx^2 = 4");
  ASSERT_GT(Err.CalcErrorCode, 0);
  ClearError();
  EXPECT_TRUE(TakeVarInfoNotes().empty());
  Compiled("x^2 = 4\ns$ = name$");
  EXPECT_EQ(Var("X")->Guess, -3);
  EXPECT_EQ(Var("X")->Units, "kPa");
  EXPECT_EQ(StringVariableText(Var("NAME$")->Value), "pump");
  EXPECT_EQ(TakeVarInfoNotes(), (std::vector<std::string>{
                                    "M.VAR: ZZ is in no equation, so its guess and limits were not used."}));
  // Read once with the model: the next compile neither applies nor reports it.
  Var("X")->Guess = 1;
  Compiled("x^2 = 4\nzz = 1");
  EXPECT_EQ(Var("X")->Guess, 1);
  EXPECT_EQ(Var("ZZ")->Guess, 1);
  EXPECT_TRUE(TakeVarInfoNotes().empty());
}

}  // namespace
}  // namespace kyv::testing
