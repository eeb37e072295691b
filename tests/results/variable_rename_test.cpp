// Renaming variables: the checks of the new name with their messages, the
// occurrences rewritten in the unit's text, and the Diagram's drop-downs.

#include "compiler/compile_fixture.h"
#include "results/variable_rename.h"

namespace kyv::testing {
namespace {

// Each test drives one stage of a rename directly. CheckRename judges the new name,
// FindRenameOccurrences and ReplaceOccurrences edit a text, and RenameVariable changes the text
// and the unit's variable together. These tests first compile a small model, because the stages
// work on the unit returned by Main(). The drop-down test needs no compile and fills the shared
// Diagram itself.
class RenameTest : public CompileTest {};

TEST_F(RenameTest, NewNamesAreCheckedWithTheirMessages) {
  Check("p1 = 2\nq = p1");
  struct Case {
    const char* from;
    const char* to;
    int32_t code;
    const char* text;
  };
  // Names compare without regard to case, so p1 to P1 collides with the variable itself. An index
  // must be a number here: y[1,2] passes, y[1,x] does not.
  const Case cases[] = {
      {"p1", "P1", 473, "Variable p1 cannot be changed to P1 because variable P1 is already defined."},
      {"p1", "q", 473, "Variable p1 cannot be changed to q because variable q is already defined."},
      {"p1", "3q", 472, "3q is not a legal variable name."},
      {"p1", "y[1", 472, "y[1 is not a legal variable name."},
      {"p1", "a+b", 472, "a+b is not a legal variable name."},
      {"p1", "y[1,x]", 472, "y[1,x] is not a legal variable name."},
      {"p1", "", 472, " is not a legal variable name."},
      {"p1", "Temp", 0, ""},
      {"p1", "y[1,2]", 0, ""},
  };
  for (const Case& c : cases) {
    // The error state is shared, and the message text is built from it, so names left by one case
    // must not reach the next.
    ClearError();
    Err.MessageArgs = {};
    EXPECT_EQ(CheckRename(Main(), c.from, c.to), c.code) << c.to;
    // Code 0 means the name was accepted, so there is no message to compare.
    if (c.code) {
      EXPECT_EQ(GetMessageText(c.code), c.text);
    }
  }
}

// In T=T the left T is the function's input letter and stays, while the right one is the variable
// and changes. The lone lower-case t changes too.
TEST_F(RenameTest, RewritesNamesButNotCommentsQuotesInputLettersOrLongerNames) {
  const std::string text =
      "T = 300 {T in K} \"T\"\n"
      "h = enthalpy(Water, T=T, P=p) // T again\n"
      "T_1 = T*2 + XT + t\n"
      "s$ = 'T'\n"
      "v = interpolate('tab', T=T)";
  Check(text);
  std::string rewritten = text;
  const auto range = UnitTextRange(rewritten, Main());
  ReplaceOccurrences(rewritten, FindRenameOccurrences(rewritten, range, "T", true), 1, "Temp");
  EXPECT_EQ(rewritten,
            "Temp = 300 {T in K} \"T\"\n"
            "h = enthalpy(Water, T=Temp, P=p) // T again\n"
            "T_1 = Temp*2 + XT + Temp\n"
            "s$ = 'T'\n"
            "v = interpolate('tab', T=Temp)");
  // The unit phrase brings its own leading blank, so an empty one leaves no gap.
  EXPECT_EQ(RenameQuestion(false, "T", "", "Temp"), "Change every occurrence of variable T to Temp?");
  EXPECT_EQ(RenameQuestion(true, "X[]", " in Module M", "Z[]"),
            "Change every occurrence of array X[] in Module M to Z[]?");
}

TEST_F(RenameTest, TheMainProgramsRenameLeavesAModuleAlone) {
  const std::string text =
      "MODULE M(a : b)\n  b = 2*a + T\n  T = 1\nEND\n"
      "CALL M(3 : c)\nT = c + 1";
  Check(text);
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  // FindVariableIndex takes no unit, so the main program is made current before the lookups below.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // Positions of the compile are those of the document's text.
  std::string rewritten = doc.Text();
  // The document ends lines with two characters where the literal has one, so the T on the sixth
  // line lies five characters further on than in the literal.
  RenameVariable(Main(), FindVariableIndex("T"), "T", "Temp", rewritten);
  EXPECT_EQ(rewritten,
            "MODULE M(a : b)\r\n  b = 2*a + T\r\n  T = 1\r\nEND\r\n"
            "CALL M(3 : c)\r\nTemp = c + 1");
  // Lookup ignores case, but the stored name keeps the case typed; 0 means not found.
  EXPECT_EQ(FindVariableIndex("TEMP") > 0, true);
  EXPECT_EQ(FindVariableIndex("T"), 0);
  EXPECT_EQ(Main().Variable(FindVariableIndex("Temp")).Name, "Temp");
}

TEST_F(RenameTest, DropDownLinesChangeAfterTheirMarker) {
  Diagram.TextItems.resize(1);
  Diagram.TextItems[0].Kind = dkInput;
  // The text before // is a label, so the T in "T low" must survive.
  Diagram.TextItems[0].DropDown = TDropDown{1, {"T low//T=300", "T high//T=400; P=T"}};
  RenameInDiagramDropDowns("T", "Temp");
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines,
            (std::vector<std::string>{"T low//Temp=300", "T high//Temp=400; P=T"}));
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Selected, 1);
}

}  // namespace
}  // namespace kyv::testing
