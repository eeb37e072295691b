// A model whose Diagram supplies inputs, saved with the Diagram shown and
// opened again by kyv-solve and by a macro played by the whole program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "files/model_file_fixture.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "support/command_output.h"
#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

class SavedDiagramE2E : public ModelFileTest {
 protected:
  void TearDown() override {
    ResetDiagram();
    ModelFileTest::TearDown();
  }

  // q = 3*m and L = StringLen(F$) with m from an input field (4) and F$ from
  // a drop-down whose chosen line also sets k; y = 10*k.
  void BuildModel(const std::string& file, bool shown) {
    doc.SetText("q = 3*m\r\ny = 10*k\r\nL = StringLen(F$)\r\n");
    for (const char* name : {"q", "m", "y", "k", "L"}) AddVariable(name);
    const int16_t f = static_cast<int16_t>(AddVariable("F$"));
    Main().Variable(f).IsString = 1;
    const auto var = [this](const char* name) { return static_cast<int16_t>(FindVariable(name)); };
    TDiagramTextItem m = VariableItem(dkInput, var("m"), 4, "4");
    m.Rect = {20, 20, kUnmeasured, kUnmeasured};
    const std::vector<std::string> lines{"Air//k=3", "Water//k=5", "Steam//k=7"};
    TDiagramTextItem list = VariableItem(dkInput, f, 0, lines[1]);
    list.DropDown = TDropDown{1, lines};
    list.DropDownIndex = 1;
    list.StringCount = 3;
    list.Rect = {20, 50, kUnmeasured, kUnmeasured};
    Diagram.TextItems = {m, list};
    int16_t top = 80;
    for (const char* name : {"q", "y", "L"}) {
      TDiagramTextItem out = VariableItem(dkOutput, var(name));
      out.Rect = {20, top, kUnmeasured, kUnmeasured};
      top += 30;
      Diagram.TextItems.push_back(out);
    }
    Diagram.DiagramEmpty = false;
    Diagram.Shown = shown;
    ASSERT_TRUE(SaveModelFile(file, false, false, false));
  }

  int32_t FindVariable(const std::string& name) {
    for (int32_t v = 1; v <= Main().VariableCount(); ++v)
      if (Main().Variable(v).Name == name) return v;
    return 0;
  }
};

TEST_F(SavedDiagramE2E, AModelSavedWithItsDiagramShownSolvesWithTheDiagramsInputs) {
  MacroProgramFolder program;
  BuildModel(program.Path("shown.kyv"), true);
  ResetDiagram();
  BuildModel(program.Path("hidden.kyv"), false);

  const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " '" + program.Path("shown.kyv") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  const auto printed = Values(solved.output);
  const std::map<std::string, long double> expected{{"q", 12}, {"y", 50}, {"L", 10}, {"m", 4}, {"k", 5}};
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(printed.count(name)) << solved.output;
    EXPECT_NEAR(printed.at(name), value, 1E-9L) << name;
  }

  program.Write("run.emf", "OPEN shown.kyv\nSOLVE\nSAVESOL sol.txt\nSAVE again.kyv\n");
  const TMacroProgramResult r = program.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const auto values = SolutionValues(program.Read("sol.txt"));
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(values.count(name)) << program.Read("sol.txt");
    EXPECT_NEAR(values.at(name), value, 1E-9L) << name;
  }
  // Saved again by the program, the Diagram is still recorded as shown.
  const Outcome again = RunCommand(std::string(KYV_SOLVE) + " '" + program.Path("again.kyv") + "' 2>&1");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output, solved.output);

  // Saved with the Diagram hidden, its inputs do not count.
  const Outcome hidden = RunCommand(std::string(KYV_SOLVE) + " '" + program.Path("hidden.kyv") + "' 2>&1");
  EXPECT_EQ(hidden.status, 1);
  EXPECT_EQ(hidden.output,
            "error 100: There are 3 equations and 6 variables.  The problem is underspecified and cannot be "
            "solved.\n");
  program.Write("hidden.emf", "OPEN hidden.kyv\nSOLVE\n");
  const TMacroProgramResult h = program.Play("hidden.emf");
  EXPECT_EQ(h.ExitCode, 1);
  EXPECT_NE(h.Log.find("There are 3 equations and 6 variables."), std::string::npos) << h.Log;
}

// A drop-down entry's text is as long as its field says, less the one zero
// byte after it: an entry whose length byte was lowered ("Water//k=5" read
// as "Water//k=") is damage, refused naming the section, not solved with
// k empty.
TEST_F(SavedDiagramE2E, ADropDownEntryShorterThanItsFieldIsRefused) {
  MacroProgramFolder program;
  BuildModel(program.Path("shown.kyv"), true);
  const std::string good = program.Read("shown.kyv");
  const std::size_t entry = good.find("\x0AWater//k=5");
  ASSERT_NE(entry, std::string::npos);
  for (const int length : {9, 0, 11}) {
    std::string damaged = good;
    damaged[entry] = static_cast<char>(length);
    program.Write("damaged.kyv", damaged);
    const Outcome run = RunCommand(std::string(KYV_SOLVE) + " '" + program.Path("damaged.kyv") + "' 2>&1");
    EXPECT_EQ(run.status, 1) << length;
    EXPECT_EQ(run.output, "error 368: Unexpected error (Diagram items) occurred while reading " +
                              program.Path("damaged.kyv") + ".\n")
        << length;
  }
}

// A file that a drop-down entry's $INCLUDE names holds lines as long as a
// typed line, counted in letters; a longer line is refused, naming the file
// and the line, never cut into another equation.
TEST_F(SavedDiagramE2E, AnEntrysIncludedLineIsLimitedAsATypedOne) {
  // The Diagram's statements are read after the first equation of the main
  // program, or after the whole text where it has none.
  for (const char* equations : {"L = StringLen(F$)\r\n", "{All from the Diagram}\r\n"}) {
    SCOPED_TRACE(equations);
    ResetDiagram();
    MacroProgramFolder program;
    const std::string inc = program.Path("inc.txt");
    doc.SetText(equations);
    ClearUnitVariables(Main());
    AddVariable("L");
    const int16_t f = static_cast<int16_t>(AddVariable("F$"));
    Main().Variable(f).IsString = 1;
    const std::string entry = "Air//$INCLUDE '" + inc + "'";
    TDiagramTextItem list = VariableItem(dkInput, f, 0, entry);
    list.DropDown = TDropDown{0, {entry}};
    list.StringCount = 1;
    list.Rect = {20, 50, kUnmeasured, kUnmeasured};
    Diagram.TextItems = {list};
    Diagram.DiagramEmpty = false;
    Diagram.Shown = true;
    ASSERT_TRUE(SaveModelFile(program.Path("m.kyv"), false, false, false));
    const std::string solve = std::string(KYV_SOLVE) + " '" + program.Path("m.kyv") + "' 2>&1";
    for (const char* letter : {"d", "\u0434", "\u957F", "\U0001D70B"}) {
      SCOPED_TRACE(letter);
      std::string text;
      for (int i = 0; i < 246; ++i) text += letter;
      program.Write("inc.txt", "w = 3\ns$ = '" + text + "'\nn = StringLen(s$)\n");
      const Outcome held = RunCommand(solve);
      ASSERT_EQ(held.status, 0) << held.output;
      EXPECT_NEAR(Values(held.output).at("n"), 246, 1E-9L) << held.output;
      const std::string longer = "s$ = '" + text + letter + "'";
      program.Write("inc.txt", "w = 3\n" + longer + "\nn = StringLen(s$)\n");
      const Outcome refused = RunCommand(solve);
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.output,
                "error 42: Diagram input error.  Each line must be less than 253 characters, "
                "terminated by a carriage return.\nequation at line 2 of " +
                    inc + ": " + longer + "\n");
    }
  }
}

// A Diagram input saved with its model and later given an equation of its
// own, with the Diagram closed, is an unknown of its block again: the
// model solves as the same equations typed afresh do.
TEST_F(SavedDiagramE2E, AFormerDiagramInputIsAnUnknownAgainAfterSaveAndReopen) {
  MacroProgramFolder program;
  doc.SetText("q + p = 3*m\r\nq - p = m\r\n");
  for (const char* name : {"q", "p", "m"}) AddVariable(name);
  TDiagramTextItem m = VariableItem(dkInput, static_cast<int16_t>(FindVariable("m")), 4, "4");
  m.Rect = {20, 20, kUnmeasured, kUnmeasured};
  Diagram.TextItems = {m};
  Diagram.DiagramEmpty = false;
  Diagram.Shown = true;
  ASSERT_TRUE(SaveModelFile(program.Path("shown.kyv"), false, false, false));
  program.Write("run.emf", "OPEN shown.kyv\nSOLVE\nSAVE again.kyv\n");
  const TMacroProgramResult r = program.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;

  // The user opens the saved model, closes the Diagram and adds an
  // equation that ties m to q and p: the three form one block.
  ResetDiagram();
  ASSERT_EQ(OpenModelFile(false, program.Path("again.kyv")), 1);
  Diagram.TextItems.clear();
  Diagram.Shown = false;
  doc.SetText("q + p = 3*m\r\nq - p = m\r\nm*m + q = 20\r\n");
  ASSERT_TRUE(SaveModelFile(program.Path("later.kyv"), false, false, false));
  const Outcome later = RunCommand(std::string(KYV_SOLVE) + " '" + program.Path("later.kyv") + "' 2>&1");
  EXPECT_EQ(later.status, 0) << later.output;
  const auto values = Values(later.output);
  const long double root = -1 + std::sqrt(21.0L);  // q = 2m, p = m, m^2 + 2m = 20
  const std::map<std::string, long double> expected{{"m", root}, {"p", root}, {"q", 2 * root}};
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(values.count(name)) << later.output;
    EXPECT_NEAR(values.at(name), value, 1E-9L) << name;
  }
}

// The printed Diagram as the user reads it: the drop-down's chosen entry in
// a frame after its label, and the input's value in a black frame, on the
// page as a viewer shows it at screen resolution.
TEST_F(SavedDiagramE2E, ThePrintedDiagramShowsTheChosenEntryAndBlackValueFrames) {
  MacroProgramFolder program;
  BuildModel(program.Path("shown.kyv"), true);
  program.Write("run.emf", "OPEN shown.kyv\nSOLVE\nPRINTSETUP PRINTER='PDF file'\nPRINT DIAG\n");
  const TMacroProgramResult r = program.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string pdf = program.Path("run.pdf");
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  // The list shows no name: its chosen entry stands alone on its line.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n +Water//k=5\n)"))) << text;

  // Where the words stand (points), and the page in grey at 96 pixels an inch.
  const std::string words = CommandOutput("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  struct Box { double x0, y0, x1, y1; std::string text; };
  std::vector<Box> boxes;
  for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator(); ++it)
    boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  ASSERT_EQ(std::system(("pdftoppm -r 96 -gray -f 1 -l 1 '" + pdf + "' '" + program.Path("page") + "'").c_str()), 0);
  std::ifstream in(program.Path("page-1.pgm"), std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  ASSERT_EQ(magic, "P5");
  std::vector<unsigned char> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  const auto darkest = [&](double x0, double x1, double y) {
    int least = 255;
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
      if (x >= 0 && x < width && y >= 0 && y < height)
        least = std::min<int>(least, grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)]);
    return least;
  };
  const double s = 96.0 / 72.0;
  // The frame stands a few pixels before the first character it holds.
  for (const char* value : {"4", "Water//k=5"}) {
    SCOPED_TRACE(value);
    const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text == value; });
    ASSERT_NE(box, boxes.end()) << words;
    EXPECT_LT(darkest(box->x0 * s - 8, box->x0 * s - 1, (box->y0 + box->y1) / 2 * s), 96);
  }
}

}  // namespace
}  // namespace kyv::testing
