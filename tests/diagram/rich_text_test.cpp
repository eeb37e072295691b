// Formatted text: the RTF reader and writer, the variable placeholders shown
// in use mode, and the sub- and superscript commands.
#include <gtest/gtest.h>

#include <map>

#include "core/char_conventions.h"
#include "core/options.h"
#include "diagram/rich_text.h"
#include "diagram/rich_text_placeholders.h"

namespace kyv::testing {
namespace {

// Formatted text is held as paragraphs of runs. The tests carry such documents through RTF and
// back, feed the reader damaged input, and replace placeholders that begin with "#".
// ProcessPlaceholders takes RTF, so its tests write a document with WriteRichText first and let
// Fake stand in for the table of variables; Shown can then flatten the result into one string that
// also tells face and offset. Two tests change the global Options or Chars and put them back
// themselves, so nothing in between may leave the test early.
TRichCharFormat Fmt(std::string face, int32_t size, bool b, bool i, bool u, int32_t colour, int32_t offset,
                    int32_t script = 0) {
  TRichCharFormat f;
  f.Face = std::move(face);
  // In half-points, as in RTF: \fs20 is 20 here and 10 points on the page.
  f.Size = size;
  f.Bold = b;
  f.Italic = i;
  f.Underline = u;
  // Red is the low byte: \red255 without green or blue reads as 0x0000FF, blue alone as 0xFF0000.
  f.Color = colour;
  f.Offset = offset;
  f.Script = script;
  return f;
}

// Every control word the reader knows, in one document.
TRichDocument EveryFeature() {
  TRichDocument d;
  TRichParagraph p1;
  p1.Tabs = {720, 2880};
  p1.Runs = {{Fmt("Arial", 24, false, false, false, 0, 0), "Plain\ttab {braces} back\\slash"},
             {Fmt("Times New Roman", 20, true, false, false, 0x0000FF, 0), " bold red"},
             {Fmt("Arial", 16, false, true, false, 0xFF0000, 8), "up"},
             {Fmt("Arial", 16, false, false, true, 0x008000, -8), "down"}};
  // This paragraph has no tab stops although the one before has some. As stops last until \pard,
  // the round trip holds only if the writer cancels them.
  TRichParagraph p2;
  p2.Runs = {{Fmt("Courier New", 36, true, true, true, 0x808080, 0, 1), "sup"},
             {Fmt("Courier New", 36, false, false, false, 0, 0, 2), "sub"},
             {Fmt("Symbol", 24, false, false, false, 0, 0), "caf\u00e9 \u03b1\u20ac\u2028next line\x01"}};
  TRichParagraph empty;
  empty.Tabs = {360};
  d.Paragraphs = {p1, p2, empty};
  return d;
}

TEST(RichText, WrittenAndReadBackGivesTheSameDocument) {
  const TRichDocument d = EveryFeature();
  const std::string rtf = WriteRichText(d);
  // Taken as unsigned, since a byte above 0x7F in a signed char would be negative and pass the
  // check.
  for (unsigned char c : rtf) EXPECT_LT(c, 0x80) << "the RTF stays 7-bit";
  EXPECT_EQ(ReadRichText(rtf), d);
  EXPECT_EQ(WriteRichText(ReadRichText(rtf)), rtf);
}

TEST(RichText, ReadsWhatOtherRichEditorsWrite) {
  // The header groups, the \pntext group and the unknown \* group hold text that must not appear
  // in the result.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}{\\f2\\fnil Symbol}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
      "{\\stylesheet{\\s0 Normal;}}{\\*\\generator Riched20 10.0;}{\\info{\\title x}}"
      "\\viewkind4\\uc1\\pard\\tx1440\\lang1033\\f0\\fs20 a\\b b\\b0 c\\i\\ul d\\ulnone\\i0\\cf1 e\\cf0 "
      "\\tab f\\up6 g\\dn4 h\\up0\\super i\\nosupersub\\f1 \\'e9\\u945?\\uc0\\u946 \\f2 D\\par\r\n"
      "\\pard{\\pntext\\f0 1.\\tab}{\\*\\unknowngroup hidden}\\plain\\fs28\\cf2 x\\{y\\}\\\\z\\par\r\n}";
  TRichDocument want;
  TRichParagraph p1;
  p1.Tabs = {1440};
  const auto f = [](int32_t size, bool b, bool i, bool u, int32_t colour, int32_t offset, int32_t script = 0,
                    std::string face = "Arial") { return Fmt(std::move(face), size, b, i, u, colour, offset, script); };
  AppendRun(p1, f(20, false, false, false, 0, 0), "a");
  AppendRun(p1, f(20, true, false, false, 0, 0), "b");
  AppendRun(p1, f(20, false, false, false, 0, 0), "c");
  AppendRun(p1, f(20, false, true, true, 0, 0), "d");
  AppendRun(p1, f(20, false, false, false, 0x0000FF, 0), "e");
  AppendRun(p1, f(20, false, false, false, 0, 0), "\tf");
  AppendRun(p1, f(20, false, false, false, 0, 6), "g");
  AppendRun(p1, f(20, false, false, false, 0, -4), "h");
  AppendRun(p1, f(20, false, false, false, 0, 0, 1), "i");
  AppendRun(p1, f(20, false, false, false, 0, 0, 0, "Times New Roman"), "\u00e9\u03b1\u03b2");
  AppendRun(p1, f(20, false, false, false, 0, 0, 0, "Symbol"), "D");
  TRichParagraph p2;
  AppendRun(p2, f(28, false, false, false, 0xFF0000, 0), "x{y}\\z");
  // The last \par opens a third paragraph, which stays empty.
  want.Paragraphs = {p1, p2, TRichParagraph{}};
  EXPECT_EQ(ReadRichText(rtf), want);
}

TEST(RichText, BrokenOrHostileInputReadsWithoutHarm) {
  // Text nested this deep is dropped, but its braces must still be counted: only then is "b" read
  // as part of the outer group again.
  const std::string deep = "{\\rtf1 a" + std::string(100000, '{') + "lost" + std::string(100000, '}') + "b}";
  EXPECT_EQ(ReadRichText(deep).PlainText(), "ab");
  const std::pair<const char*, const char*> broken[] = {
      {"{\\rtf1 x\\", "x"},  {"{\\rtf1 x\\'", "x"},     {"{\\rtf1 x\\u y", "xy"},
      {"{\\rtf1 {{x", "x"}, {"{\\rtf1 x}}}}y", "x"}, {"{\\rtf1 \\fs99999999999999 x\\cf77 y}", "xy"}};
  for (const auto& [rtf, text] : broken) EXPECT_EQ(ReadRichText(rtf).PlainText(), text) << rtf;
  EXPECT_EQ(ReadRichText("{\\rtf1 \\cf77 y}").Paragraphs[0].Runs[0].Format.Color, 0);
}

// Tab stops last until \pard; repeated ones add nothing and a paragraph holds
// at most 64, so piled-up stops neither grow the document nor its RTF.
TEST(RichText, TabStopsAreASetPerParagraphUntilPard) {
  EXPECT_EQ(ReadRichText("{\\rtf1 \\tx2880\\tx720\\tx720 a\\par b\\pard\\tx360 c\\par d}").Paragraphs.size(), 3u);
  const TRichDocument mixed = ReadRichText("{\\rtf1 \\tx2880\\tx720\\tx720 a\\par b\\pard\\tx360 c\\par d}");
  EXPECT_EQ(mixed.Paragraphs[0].Tabs, (std::vector<int32_t>{720, 2880}));
  EXPECT_EQ(mixed.Paragraphs[1].Tabs, (std::vector<int32_t>{360}));
  EXPECT_EQ(mixed.Paragraphs[2].Tabs, (std::vector<int32_t>{360}));

  std::string piled = "{\\rtf1\\ansi ";
  // Stops pass on to each new paragraph, so if repeats were kept, 6000 stops would be held 6001
  // times, some 36 million in all.
  for (int k = 0; k < 6000; ++k) piled += "\\tx1";
  piled += " a";
  for (int k = 0; k < 6000; ++k) piled += "\\par";
  piled += "}";
  const TRichDocument doc = ReadRichText(piled);
  ASSERT_EQ(doc.Paragraphs.size(), 6001u);
  EXPECT_EQ(doc.Paragraphs.back().Tabs, (std::vector<int32_t>{1}));
  const std::string written = WriteRichText(doc);
  EXPECT_EQ(ReadRichText(written), doc);
  EXPECT_LT(written.size(), 3 * piled.size());

  std::string many = "{\\rtf1 ";
  // The stops come in falling order from 10000. The first 64 are kept and later ones ignored, so
  // the lowest is 10000 - 63 * 100 = 3700.
  for (int k = 100; k >= 1; --k) many += "\\tx" + std::to_string(100 * k);
  const TRichDocument bounded = ReadRichText(many + " a}");
  ASSERT_EQ(bounded.Paragraphs[0].Tabs.size(), 64u);
  EXPECT_EQ(bounded.Paragraphs[0].Tabs.front(), 3700);
  EXPECT_EQ(bounded.Paragraphs[0].Tabs.back(), 10000);
}

TEST(RichText, PlainTextIsReadAsParagraphs) {
  // Without an RTF header the input is plain text: \r\n is one break and the single byte 0xE9
  // becomes U+00E9.
  const TRichDocument d = ReadRichText("first\r\nsecond \xe9");
  EXPECT_EQ(d.PlainText(), "first\nsecond \u00e9");
}

// The shown text with marks: _{..} subscript, ^{..} superscript, <S:..> the Symbol face.
std::string Shown(const TRichDocument& d) {
  std::string out;
  for (std::size_t p = 0; p < d.Paragraphs.size(); ++p) {
    if (p > 0) out += "|";
    for (const TRichRun& r : d.Paragraphs[p].Runs) {
      std::string t = r.Text;
      if (r.Format.Face == "Symbol") t = "<S:" + t + ">";
      // Only the sign of Offset shows here, not its amount or the smaller size, which need checks
      // of their own.
      if (r.Format.Offset < 0) t = "_{" + t + "}";
      if (r.Format.Offset > 0) t = "^{" + t + "}";
      out += t;
    }
  }
  return out;
}

TPlaceholderLookup Fake() {
  // Keys are in capitals for the lookup below, while the first field keeps the spelling to show:
  // DELTAP finds DeltaP. The value of S$ holds a brace and a backslash, which mean something in
  // RTF but must come out as text.
  static const std::map<std::string, TPlaceholderVariable> vars = {
      {"T_IN", {"T_in", "12.5", "m^2"}},
      {"X", {"X", "3", ""}},
      {"DELTAP", {"DeltaP", "100", "kPa"}},
      {"V_DOT", {"V_dot", "0.25", "m^3/s"}},
      {"S$", {"S$", "a}b\\c", ""}},
      {"ETA", {"eta", "0.4096", ""}},
      {"ETA_S", {"eta_s", "0.8", ""}},
  };
  return [](std::string_view name, TPlaceholderVariable& v) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto it = vars.find(upper);
    if (it == vars.end()) return false;
    v = it->second;
    return true;
  };
}

struct TPlaceholderCase {
  const char* source;  // the text of one paragraph
  const char* shown;   // nullptr: nothing replaced, the text shows as written
};

TEST(RichTextPlaceholders, UseModeShowsValuesUnitsAndNames) {
  const uint8_t greek = Options.ShowSubscripts;
  Options.ShowSubscripts = 1;
  // The digit chooses what is shown: 1 the value, 2 value and unit, 3 name, value and unit, 4 the
  // unit, 5 the name. Next to a real replacement an unknown name loses just its "#". Neither that
  // nor #5 counts as a replacement by itself, so the row with only these expects nullptr.
  const TPlaceholderCase cases[] = {
      {"#2T_in is the area", "12.5 [m^{2}] is the area"},
      {"#3T_in ", "T_{in}=12.5 [m^{2}] "},
      {"#4T_in ", "[m^{2}] "},
      {"#1x.", "3."},  // the dot of a sentence stays after the value
      {"It is #1X.", "It is 3."},
      {"#1X and #5X and #1Nope", "3 and X and 1Nope"},
      {"#3DELTAP ", "<S:\xCE\x94>P=100 [kPa] "},
      {"#3V_dot ", "V=0.25 [m^{3}/s] "},
      {"#3eta ", "<S:h>=0.4096 "},  // the Greek letter, as the fields show it
      {"#3eta_s ", "<S:h>_{s}=0.8 "},
      {"#1S$ as text", "a}b\\c as text"},
      {"no placeholder #5X names #1Nope", nullptr},
      {"plain text", nullptr},
  };
  for (const auto& c : cases) {
    TRichDocument source;
    source.Paragraphs.resize(1);
    AppendRun(source.Paragraphs[0], TRichCharFormat{}, c.source);
    TRichDocument shown;
    const bool replaced = ProcessPlaceholders(WriteRichText(source), Fake(), shown);
    if (!c.shown) {
      EXPECT_FALSE(replaced) << c.source;
      continue;
    }
    EXPECT_TRUE(replaced) << c.source;
    if (!replaced) continue;
    // The Delta is the Symbol letter D, shown as the capital Delta.
    std::string text = Shown(shown);
    if (auto at = text.find("<S:D>"); at != std::string::npos) text.replace(at, 5, "<S:\xCE\x94>");
    EXPECT_EQ(text, c.shown) << c.source;
  }
  Options.ShowSubscripts = greek;
}

TEST(RichTextPlaceholders, ScriptsShrinkTheTextAndKeepTheParagraphs) {
  TRichDocument source;
  source.Paragraphs.resize(2);
  AppendRun(source.Paragraphs[0], Fmt("Arial", 24, true, false, false, 0xFF, 0), "cost #");
  AppendRun(source.Paragraphs[1], TRichCharFormat{}, "Area #2T_in ");
  TRichDocument shown;
  ASSERT_TRUE(ProcessPlaceholders(WriteRichText(source), Fake(), shown));
  ASSERT_EQ(shown.Paragraphs.size(), 2U);
  // Run 0 holds the text up to the "m", run 1 the raised 2 of the unit. Size 16 and offset 8 are
  // two thirds and one third of 24.
  const TRichRun& two = shown.Paragraphs[1].Runs[1];
  EXPECT_EQ(two.Text, "2");
  EXPECT_EQ(two.Format.Size, 16);
  EXPECT_EQ(two.Format.Offset, 8);
  // A "#" at the end of a paragraph goes, the paragraph break and format stay.
  ASSERT_EQ(shown.Paragraphs[0].Runs.size(), 1U);
  EXPECT_EQ(shown.Paragraphs[0].Runs[0].Text, "cost ");
  EXPECT_TRUE(shown.Paragraphs[0].Runs[0].Format.Bold);
}

TEST(RichTextPlaceholders, DecimalCommaSeparatesSubscriptListsWithSemicolons) {
  Chars.ListSeparator = ';';
  Chars.DecimalSeparator = ',';
  std::vector<TPlaceholderMark> marks;
  const std::string out = ParseMarks("h_a_b,1", marks);
  // Put back before the ASSERT below, which leaves the test at once when it fails.
  Chars.ListSeparator = ',';
  Chars.DecimalSeparator = '.';
  // \x01 stands where the script begins, and the second "_" becomes a list separator. The literal
  // is split because "\x01a" would be read as one longer hex number.
  EXPECT_EQ(out, "h\x01" "a;b,1");
  ASSERT_EQ(marks.size(), 1U);
  EXPECT_EQ(marks[0].Text, "a;b,1");
}

TEST(RichTextCommands, SubscriptAndSuperscriptToggle) {
  struct Case {
    int32_t height, offset;
    bool superscript;
    int32_t wantHeight, wantOffset;
  };
  // A script has two thirds of the height and a third of it as offset: 240 gives 160 and 80, 200
  // gives 133 and 66 with the fractions cut. Either command on a subscript restores the full
  // height, so superscript does not turn it into a raised one.
  const Case cases[] = {{240, 0, false, 160, -80}, {160, -80, false, 240, 0}, {160, -80, true, 240, 0},
                        {240, 0, true, 160, 80},   {200, 0, false, 133, -66}};
  for (const Case& c : cases) {
    int32_t h = c.height, o = c.offset;
    ToggleScript(h, o, c.superscript);
    EXPECT_EQ(h, c.wantHeight) << c.height << " " << c.offset;
    EXPECT_EQ(o, c.wantOffset) << c.height << " " << c.offset;
  }
}

}  // namespace
}  // namespace kyv::testing
