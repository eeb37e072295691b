// A run that has made more strings than a 16-bit number counts (a long day
// of work, a big lookup file): a model file's Parametric, Lookup and Arrays
// string cells, its Diagram drop-down's strings file and a ".LKT" file keep
// their text through every reader and writer of the whole program and of
// kyv-solve.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_model.h"
#include "files/model_file_fixture.h"
#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

class ManyStringsE2E : public ModelFileTest {
 protected:
  void TearDown() override {
    ResetDiagram();
    ModelFileTest::TearDown();
  }
};

TEST_F(ManyStringsE2E, CellsLookupFilesAndADropDownKeepTheirTextAfterSeventyThousandStrings) {
  MacroProgramFolder program;
  // 70,000 names, two a row, none of them a cell of the model.
  std::string names = "35000 2\r\n", namesCsv;
  for (int i = 0; i < 70000; i += 2) {
    const std::string row = "'n" + std::to_string(i) + "'\t'n" + std::to_string(i + 1) + "'\t\r\n";
    names += row;
    namesCsv += "'n" + std::to_string(i) + "','n" + std::to_string(i + 1) + "',\r\n";
  }
  program.Write("names.txt", names);
  program.Write("small.txt", "2 -2\r\nS0 fluid\r\nF2 v\r\n'Water'\t1\t\r\n'Nitrogen'\t2\t\r\n");
  program.Write("gases.txt", "Air\nArgon\n");
  program.Write("p.txt",
                "n = STRINGLEN(F$)\na$[1] = 'alpha'\na$[2] = CONCAT$(a$[1], '-beta')\nG$ = LOOKUP$('small', 2, 1)\n");
  // Made in a run of few strings: what every later reading must give back.
  program.Write("make.emf",
                "OPEN p.txt\nOPENLOOK small.txt\nNEWTABLE 'T' Runs=3 F$ n\nPARAMETRIC['T',1,1]=water\n"
                "PARAMETRIC['T',2,1]=steam\nPARAMETRIC['T',3,1]=ice\nSOLVETABLE 'T'\nSAVETABLE 'T' t0.txt\n"
                "SAVELOOK 'small' l0.txt\nSAVELOOK 'small' fluids.lkt\nSAVEARR a0.txt\nSAVE p.kyv\n");
  TMacroProgramResult r = program.Play("make.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  ASSERT_EQ(program.Read("t0.txt"), "F$\tn\r\nwater\t 5.00000E+0000\r\nsteam\t 5.00000E+0000\r\nice\t 3.00000E+0000\r\n");
  ASSERT_EQ(program.Read("a0.txt"), "a$[i]\r\nalpha\r\nalpha-beta\r\n");

  // The Diagram gets a drop-down whose entries come from a file.
  ASSERT_EQ(OpenModelFile(false, program.Path("p.kyv")), 1);
  int16_t g = 0;
  for (int32_t v = 1; v <= Main().VariableCount(); ++v)
    if (Main().Variable(v).Name == "G$") g = static_cast<int16_t>(v);
  ASSERT_GT(g, 0);
  TDiagramTextItem list = VariableItem(dkInput, g, 0, "Air");
  list.DropDown = TDropDown{0, {"Air", "Argon"}};
  list.StringCount = 2;
  SetStringsFile(list, program.Path("gases.txt"));
  Diagram.TextItems = {list};
  Diagram.DiagramEmpty = false;
  ASSERT_TRUE(SaveModelFile(program.Path("p.kyv"), false, false, false));
  const std::string gases = program.Path("gases.txt");
  const std::string namedGases = std::string(1, static_cast<char>(gases.size())) + gases;
  ASSERT_NE(program.Read("p.kyv").find(namedGases), std::string::npos);

  // After 70,000 strings: the model file read, solved and saved, a .LKT
  // opened, and the names saved in the text forms.
  program.Write("big.emf",
                "OPENLOOK names.txt\nOPEN p.kyv\nSAVETABLE 'T' t1.txt\nSAVELOOK 'small' l1.txt\nSAVEARR a1.txt\n"
                "SOLVETABLE 'T'\nSAVETABLE 'T' t2.txt\nSAVE q.kyv\nOPENLOOK fluids.lkt\nSAVELOOK 'fluids' l2.txt\n"
                "OPENLOOK names.txt\nSAVELOOK 'names' names.csv\nSAVELOOK 'names' again.txt\n");
  r = program.Play("big.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  for (const char* file : {"t1.txt", "t2.txt"}) EXPECT_EQ(program.Read(file), program.Read("t0.txt")) << file;
  for (const char* file : {"l1.txt", "l2.txt"}) EXPECT_EQ(program.Read(file), program.Read("l0.txt")) << file;
  EXPECT_EQ(program.Read("a1.txt"), program.Read("a0.txt"));
  // Compared whole, shown only where they part.
  const auto partAt = [](const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return a.substr(static_cast<std::size_t>(at.first - a.begin()), 40);
  };
  const std::string csv = program.Read("names.csv");
  EXPECT_TRUE(csv == namesCsv) << partAt(csv, namesCsv);
  const std::string text = program.Read("again.txt");
  const std::string rows = text.substr(std::min(text.size(), text.find("\r\n'n0'") + 2));
  EXPECT_TRUE(rows == names.substr(names.find("'n0'"))) << partAt(rows, names.substr(names.find("'n0'")));
  EXPECT_NE(program.Read("q.kyv").find(namedGases), std::string::npos);

  // The model file saved in that run, opened by a run of few strings.
  program.Write("reopen.emf", "OPEN q.kyv\nSAVETABLE 'T' t3.txt\nSAVELOOK 'small' l3.txt\nSAVEARR a3.txt\n");
  r = program.Play("reopen.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(program.Read("t3.txt"), program.Read("t0.txt"));
  EXPECT_EQ(program.Read("l3.txt"), program.Read("l0.txt"));
  EXPECT_EQ(program.Read("a3.txt"), program.Read("a0.txt"));

  // kyv-solve: the .LKT as a Lookup tab and named by a call, after the names.
  program.Write("look.txt",
                "$OPENLOOKUP 'names.txt' N$\n$OPENLOOKUP 'fluids.lkt' F$\na$ = LOOKUP$(F$, 2, 1)\n"
                "b$ = LOOKUP$('fluids.lkt', 2, 1)\nc$ = LOOKUP$(N$, 35000, 2)\nv = LOOKUP(F$, 2, 2)\n");
  const Outcome looked =
      RunCommand("cd '" + program.Path("") + "' && " + std::string(KYV_SOLVE) + " look.txt 2>&1");
  EXPECT_EQ(looked.status, 0) << looked.output;
  EXPECT_EQ(looked.output, "a$\tNitrogen\t\nb$\tNitrogen\t\nc$\tn69999\t\nF$\tfluids\t\nN$\tnames\t\nv\t2\t\n");
}

}  // namespace
}  // namespace kyv::testing
