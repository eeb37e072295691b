// The text form of a model, the conversion between the decimal
// conventions, the library form and the line ends of old text.

#include <gtest/gtest.h>

#include "files/model_file_fixture.h"
#include "files/text_model.h"
#include "model/variables.h"

namespace kyv::testing {
namespace {

// Takes model text through saving, opening and merging, and calls the conversion helpers directly.
// The fixture's document is saved to a temporary folder and opened again, and the text, the
// leading bytes and the message boxes are compared. The decimal separator is global state that
// both saving and opening depend on, so tests set it before the step it should affect.
TEST_F(ModelFileTest, TextFormCarriesItsSeparatorAndIsConvertedOnOpening) {
  doc.SetText("P[1,2]=2.5; q=P[1,2]*2\r\n$INTEGRALTABLE t:0.5, y\r\n{a,b} s$='x,y'\r\n"
              "$EXPORT 'A.CSV' x, y");
  const std::string bytes = Save("m.txt");
  // The marker carries the separator in force at saving, here a point; opening under another one
  // relies on it to convert.
  EXPECT_EQ(bytes.substr(0, 6), "{$DS.}");
  EXPECT_EQ(bytes.back(), '\0');

  SetDecimalSeparator(',');
  ASSERT_EQ(Open("m.txt"), 1);
  EXPECT_EQ(doc.Text(),
            "P[1;2]=2,5: q=P[1;2]*2\r\n$INTEGRALTABLE t:0,5; y\r\n{a,b} s$='x,y'\r\n"
            "$EXPORT 'A.CSV' x, y");
}

// Three signs change roles at once, so the result must match a single mapping. Turning ';' into
// ',' and afterwards ',' into '.' would make X[1;2] into X[1.2]. The colon of ':=' and everything
// in braces or quotes must stay.
TEST(SeparatorConversion, CommaFilesOnAPointComputer) {
  SetDecimalSeparator('.');
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"X[1;2]=1,5: b=2", "X[1,2]=1.5; b=2"},
      {"a:=2 {c,d: e} \"f,1: g\" 'h;i'", "a:=2 {c,d: e} \"f,1: g\" 'h;i'"},
      {"y=f(1,5: 2)", "y=f(1.5: 2)"},     // a colon inside parentheses stays
      {"$TABSTOPS 1,5 2\r\nz=,5", "$TABSTOPS 1,5 2\r\nz=.5"},
      {"a=1:", "a=1:"},                    // the last character stays
  };
  // The source text is printed on failure, since the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(ConvertDecimalSeparator(c.from, ','), c.to) << c.from;
  // Text of the computer's own convention is left alone.
  EXPECT_EQ(ConvertDecimalSeparator("a=1,5", '.'), "a=1,5");
}

TEST(SeparatorConversion, OnACommaComputerOnlyIntDirectivesAreConverted) {
  SetDecimalSeparator(',');
  EXPECT_EQ(ConvertDecimalSeparator("$INTEGRALTABLE t:0.5, y\r\n$UNITS SI, C", '.'),
            "$INTEGRALTABLE t:0,5; y\r\n$UNITS SI, C");
  EXPECT_EQ(ConvertDecimalSeparator("x=sin(1.5, 2) \"c.5;\" {1.5}", '.'),
            "x=sin(1,5; 2) \"c.5;\" {1.5}");
  // The separator outlasts the test, and others expect a point.
  SetDecimalSeparator('.');
}

TEST(LineEnds, BareCarriageReturnsAndLineFeedsBecomePairs) {
  // Existing pairs are not doubled, and a return at the very end, with nothing after it, still
  // gets its line feed.
  EXPECT_EQ(ExpandCarriageReturns("a=1\rb=2\r\nc=3\r"), "a=1\r\nb=2\r\nc=3\r\n");
  EXPECT_EQ(NormalizeLineEnds("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
}

TEST_F(ModelFileTest, OldFilesWithoutALetterHaveBareCarriageReturns) {
  TByteWriter w;
  w.ShortString("3.0", 15);
  // Seven characters of text and the closing zero make 8.
  w.I32(8);
  w.Raw("a=1\rb=2");
  w.U8(0);
  folder.Write("old.kyv", w.Bytes());
  ASSERT_EQ(Open("old.kyv"), 1);  // the file ends early: what was read stays
  EXPECT_EQ(doc.Text(), "a=1\r\nb=2");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unexpected error 999 occurred while reading " + folder.Path("old.kyv") + ".");
}

TEST_F(ModelFileTest, LibraryFormOnlyWithModulesAndRoutineLibrariesAreRefused) {
  doc.SetText("a=1");
  EXPECT_EQ(Save("plain.lib").substr(0, 6), "{$DS.}");

  TProgramUnit* unit = FindOrCreateProgramUnit("Pump");
  unit->InUse = 1;
  // AddVariable puts the name into the current unit, so Pump is made current for this one call and
  // the main unit is restored before saving.
  Model.CurrentProgramUnit = unit;
  AddVariable("q");
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  doc.SetText("MODULE Pump(q)\r\nq=1\r\nEND");
  const std::string bytes = Save("pump.lib");
  // The length byte 12 covers eleven characters and the carriage return, 13 bytes in all.
  EXPECT_EQ(bytes.substr(0, 13), std::string("\x0C$SB1-X6.481\r", 13));

  ASSERT_EQ(Open("pump.lib"), 1);
  EXPECT_EQ(doc.Text(), "MODULE Pump(q)\r\nq=1\r\nEND");
  bool found = false;
  for (auto& u : Model.ProgramUnitList)
    if (u && u->Name == "Pump") found = u->VariableCount() == 1;
  // True only if Pump came back with exactly one variable.
  EXPECT_TRUE(found);

  folder.Write("r.dlf", "whatever");
  EXPECT_EQ(Open("r.dlf"), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ModelFileTest, AMergeAddsTheTextAndRespectsTheEditorLimit) {
  doc.SetText("b=2");
  Save("b.txt");
  doc.SetText("a=1\r\n");
  ASSERT_EQ(OpenModelFile(true, folder.Path("b.txt")), 1);
  EXPECT_EQ(doc.Text(), "a=1\r\nb=2");

  // One letter below the limit, so the three letters of b=2 no longer fit and the merge must leave
  // the text untouched.
  doc.SetText(std::string(kEditorLimit - 1, 'x'));
  EXPECT_EQ(OpenModelFile(true, folder.Path("b.txt")), 0);
  EXPECT_EQ(doc.Text().size(), static_cast<std::size_t>(kEditorLimit - 1));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This operation exceeds the 196608 maximum character limit of the editor.  Sorry...");
}

// The limit counts letters, as the editor does: a text of the limit's
// letters in two bytes each opens, one letter more is refused.
TEST_F(ModelFileTest, TheEditorLimitCountsLetters) {
  std::string letters;
  for (int32_t i = 0; i < kEditorLimit; ++i) letters += "\xD0\xB6";
  // The three leading bytes are the UTF-8 mark; they count neither as letters nor as text.
  folder.Write("long.txt", "\xEF\xBB\xBF" + letters);
  ASSERT_EQ(OpenModelFile(false, folder.Path("long.txt")), 1);
  EXPECT_EQ(doc.Text(), letters);
  EXPECT_TRUE(ui.boxes.empty());
  // The model file stores each of them in seven bytes and reads them back.
  doc.SetText(letters);
  Save("long.kyv");
  // Emptied so that the text compared below can only come from the file.
  doc.SetText("");
  ASSERT_EQ(OpenModelFile(false, folder.Path("long.kyv")), 1);
  EXPECT_EQ(doc.Text(), letters);
  // The streamed part is evaluated only on failure, so indexing the list does no harm when it is
  // empty.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  folder.Write("over.txt", "\xEF\xBB\xBF" + letters + "\xD0\xB6");
  EXPECT_EQ(OpenModelFile(false, folder.Path("over.txt")), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This operation exceeds the 196608 maximum character limit of the editor.  Sorry...");
}

}  // namespace
}  // namespace kyv::testing
