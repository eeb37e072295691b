// Names, lines and the string functions count, search and case a letter of
// any script as one character, as they do a Latin one: each row is a plain
// letter's model beside its Greek, Cyrillic, Chinese and beyond-U+FFFF twins.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class TextLettersNames : public KyvSolveModelTest {};

std::string Times(const std::string& letter, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += letter;
  return out;
}

struct Script {
  const char* name;
  const char* letter;
  const char* upper;  // the same where the script has no case
};
constexpr Script kScripts[] = {{"plain", "d", "D"},
                               {"Greek", "λ", "Λ"},
                               {"Cyrillic", "д", "Д"},
                               {"Chinese", "长", "长"},
                               {"beyond U+FFFF", "\U0001D70B", "\U0001D70B"}};

void ExpectValues(const Outcome& run,
                  const std::vector<std::pair<std::string, long double>>& expected) {
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(values.count(name), 1u) << name << "\n" << run.output;
    EXPECT_NEAR(static_cast<double>(values.at(name)), static_cast<double>(value), 1e-12) << name;
  }
}

TEST_F(TextLettersNames, NamesAndLinesHoldTheirCharactersInEveryScript) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.name);
    // Two names of the full 30 characters that differ in the last, and a
    // line of the full 253 characters holding a string.
    const std::string stem = "x_" + Times(s.letter, 27);
    const std::string text = Times(s.letter, 246);
    const Outcome run = Solve(stem + "1 = 2\n" + stem + "2 = 3\nA = " + stem + "1 * " + stem +
                              "2\n" + "s$ = '" + text + "'\n" + "n = STRINGLEN(s$)\n" +
                              "k$ = COPY$(s$, 245, 9)\n" + "m = STRINGLEN(k$)\n");
    ExpectValues(run, {{"A", 6}, {"n", 246}, {"m", 2}});
    EXPECT_EQ(run.output.find("truncated"), std::string::npos) << run.output;
    // The string is shown whole.
    EXPECT_NE(run.output.find("s$\t" + text + "\t"), std::string::npos) << run.output;
    // One character more is a name cut, and a line refused, as a plain one.
    const Outcome longer = Solve(stem + "12 = 2\n");
    EXPECT_NE(longer.output.find("Variable " + stem + "12 has been truncated."), std::string::npos)
        << longer.output;
    // The equation named beside the message is the line's first 254
    // letters, ending after a whole one.
    const Outcome longLine = Solve("s$ = '" + text + Times(s.letter, 3) + "'\n");
    EXPECT_NE(longLine.output.find("Each line must be less than 253 characters"), std::string::npos)
        << longLine.output;
    EXPECT_NE(
        longLine.output.find("\nequation at line 1: s$ = '" + text + Times(s.letter, 2) + "\n"),
        std::string::npos)
        << longLine.output;
  }
}

// A line of an included file holds as many letters as a typed one: one more
// is refused by name, never cut into another equation. A comment does not
// count, as on a typed line.
TEST_F(TextLettersNames, AnIncludedLineIsLimitedAsATypedOne) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.name);
    const std::string text = Times(s.letter, 246);
    const std::string include =
        "$INCLUDE '" + (dir_ / "inc.txt").string() + "'\nn = STRINGLEN(s$)\n";
    std::ofstream(dir_ / "inc.txt", std::ios::binary)
        << "y = 1\ns$ = '" + text + "'{" + Times(s.letter, 30) + "}\n";
    ExpectValues(Solve(include), {{"n", 246}, {"y", 1}});
    const std::string longer = "s$ = '" + text + s.letter + "'";
    std::ofstream(dir_ / "inc.txt", std::ios::binary) << "y = 1\n" + longer + "\n";
    const Outcome refused = Solve(include);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(
        refused.output.find("error 42: Each line must be less than 253 characters, terminated by "
                            "a carriage return.\nequation at line 2 of " +
                            (dir_ / "inc.txt").string() + ": " + longer + "\n"),
        0u)
        << refused.output;
  }
}

TEST_F(TextLettersNames, AnIncludedFileOfLongNameIsReadAndMatchedInAnyCase) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.name);
    const std::string file = "t_" + Times(s.letter, 40) + ".inc";
    std::ofstream(dir_ / file, std::ios::binary) << "z = 7\n";
    const Outcome run = Solve("$INCLUDE '" + (dir_ / file).string() + "'\ny = z + 1\n");
    ExpectValues(run, {{"y", 8}});
    // The name written in capitals finds the file, as "A.TXT" finds "a.txt".
    const std::string capitals = "T_" + Times(s.upper, 3) + ".INC";
    std::ofstream(dir_ / ("t_" + Times(s.letter, 3) + ".inc"), std::ios::binary) << "z = 5\n";
    ExpectValues(Solve("$INCLUDE '" + (dir_ / capitals).string() + "'\ny = z + 1\n"), {{"y", 6}});
  }
}

TEST_F(TextLettersNames, StringPosFindsWholeLetters) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.name);
    const std::string l = s.letter;
    // A letter held with its code point holds digits and "0": none of them
    // is found inside it.
    const Outcome run = Solve("p = STRINGPOS('9', '" + l + "T9')\nq = STRINGPOS('0', '" + l +
                              "')\nr = STRINGPOS('" + l + "', 'ab" + l + l + "')\n");
    ExpectValues(run, {{"p", 3}, {"q", 0}, {"r", 3}});
  }
}

TEST_F(TextLettersNames, CaseIsFoldedInEveryScriptWithCase) {
  struct Pair {
    const char* script;
    const char* lower;
    const char* upper;
  };
  for (const Pair& c : {Pair{"plain", "vhod", "VHOD"}, Pair{"Latin-1", "été", "ÉTÉ"},
                        Pair{"Greek", "είσοδο", "ΕΊΣΟΔΟ"}, Pair{"Cyrillic", "вход ёж", "ВХОД ЁЖ"},
                        Pair{"beyond U+FFFF", "\U00010428\U00010429", "\U00010400\U00010401"}}) {
    SCOPED_TRACE(c.script);
    const std::string lower = c.lower, upper = c.upper;
    std::string name = "T_" + lower;
    std::string upperName = "T_" + upper;
    std::erase(name, ' ');
    std::erase(upperName, ' ');
    const Outcome run = Solve(
        "Function same(a$, b$)\n  If (a$ = b$) Then\n    same := 1\n  Else\n    same := 0\n  "
        "EndIf\nEnd\n" +
        upperName + " = 99\ny = " + name + " + 1\n" + "u$ = UPPERCASE$('" + lower + "')\n" +
        "l$ = LOWERCASE$('" + upper + "')\n" + "e = same('" + upper + "', '" + lower + "')\n" +
        "p = STRINGPOS(LOWERCASE$('" + upper + "'), '" + lower + "')\n");
    // One variable, whichever case the name is written in.
    ExpectValues(run, {{"y", 100}, {"e", 1}, {"p", 1}});
    EXPECT_NE(run.output.find("u$\t" + upper + "\t"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("l$\t" + lower + "\t"), std::string::npos) << run.output;
  }
}

TEST_F(TextLettersNames, ACharacterThatCannotStartANameIsRefusedAlike) {
  for (const char* letter : {"é", "α", "ж", "中", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    for (const std::string& model :
         {std::string(letter) + " = 5\n", "x = 2*" + std::string(letter) + "\n"}) {
      const Outcome run = Solve(model);
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.output.find("Illegal variable name"), std::string::npos) << run.output;
    }
  }
}

// À and Á were once the bytes the compiler marks the end of an equation and
// a unary minus with: a name holding one solved to 0 or to its negative.
// The characters of the bytes that mark them now are letters of their own.
TEST_F(TextLettersNames, NoLetterIsTakenForTheCompilersOwnMarks) {
  for (const char* letter : {"\u00C0", "\u00C1", "\u0080", "\u008D", "\u008F"}) {
    SCOPED_TRACE(letter);
    const std::string x = std::string("x_") + letter;
    ExpectValues(Solve(x + " = 5\ny = -" + x + "*2 + z_" + letter + "\nz_" + letter + " = 1\n"),
                 {{x, 5}, {"y", -9}});
  }
}

TEST_F(TextLettersNames, ATypedMarkCharacterIsALetterOfItsOwn) {
  // U+0081 followed by the digits of Omega is seven characters, not Omega.
  const Outcome run = Solve("x_\u00810003A9 = 1\nx_Ω = 2\n");
  ExpectValues(run, {{"x_\u00810003A9", 1}, {"x_Ω", 2}});
}

}  // namespace
}  // namespace kyv::testing
