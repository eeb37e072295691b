// Unit names of any script through kyv-solve: a unit of the units file
// named in Greek, Cyrillic, Chinese or beyond U+FFFF converts as a plain
// one does, in either case and joined by the middle dot, and an unknown one
// is named whole. The letters chosen end in the byte of the middle dot's
// Windows-1252 form.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

std::string Forty(const std::string& letter) {
  std::string out;
  for (int i = 0; i < 40; ++i) out += letter;
  return out;
}

class TextLettersUnits : public KyvSolveModelTest {
 protected:
  // A program folder whose units file (UTF-8) defines m<letter> as a
  // millimetre and a name of 40 such letters, the most a name holds, as a
  // kilometre.
  Outcome SolveWithUnit(const std::string& model, const std::string& letter) {
    const fs::path program = dir_ / "program";
    fs::create_directories(program);
    fs::copy_file(fs::path(KYV_SOLVE).parent_path() / "KYV.DFT", program / "KYV.DFT",
                  fs::copy_options::overwrite_existing);
    std::ofstream(program / "UNITS.TXT", std::ios::binary)
        << "$Length (L)\r\nm 1\r\nmm 0.001\r\nm" + letter + " 0.001\r\n" + Forty(letter) +
               " 1000\r\n$Mass (M)\r\nkg 1\r\ng 0.001\r\n";
    return Run(model, "--program-dir " + program.string() + " ");
  }
};

struct UnitScript {
  const char* name;
  const char* letter;
  const char* upper;  // the same where the script has no case
  const char* shown;  // in a message: a to z in upper case, other letters as typed
};
constexpr UnitScript kUnitScripts[] = {{"plain", "h", "H", "H"},
                                       {"Greek", "η", "Η", "η"},
                                       {"Cyrillic", "з", "З", "з"},
                                       {"Chinese", "丷", "丷", "丷"},
                                       {"beyond U+FFFF", "\U0001F337", "\U0001F337", "\U0001F337"}};

TEST_F(TextLettersUnits, UnitNamesOfEveryScriptConvertAndAreNamedWhole) {
  for (const UnitScript& s : kUnitScripts) {
    SCOPED_TRACE(s.name);
    const std::string unit = std::string("m") + s.letter;
    const Outcome run = SolveWithUnit(
        "$CHECKUNITS ON\na = CONVERT('" + unit + "', 'm')\n" + "b = CONVERT('M" + s.upper +
            "', 'mm')\n" + "c = CONVERT('" + unit + "·kg', 'm·g')\n" + "u$ = '" + unit +
            "'\nd = CONVERT(u$, mm)\n" + "x = 2 {[" + unit + "]}\ny = x + z\n" + "z = 3 {[m]}\n" +
            "k = CONVERT('" + Forty(s.letter) + "', 'm')\n",
        s.letter);
    ASSERT_EQ(run.status, 0) << run.output;
    // The units check knows the unit: a millimetre beside a metre.
    EXPECT_NE(run.output.find("warning: y=x+z: The units of x [" + unit +
                              "] and z [m] differ by a factor of 0.001.\n"),
              std::string::npos)
        << run.output;
    const auto values = Values(run.output);
    for (const auto& [name, value] :
         {std::pair{"a", 0.001}, {"b", 1.0}, {"c", 1.0}, {"d", 1.0}, {"k", 1000.0}}) {
      ASSERT_EQ(values.count(name), 1u) << name << "\n" << run.output;
      EXPECT_NEAR(static_cast<double>(values.at(name)), value, 1e-12) << name;
    }

    const std::string unknown = std::string("x") + s.letter;
    const std::string named = std::string("X") + s.shown + " is not a recognized unit.";
    const Outcome convert = SolveWithUnit("f = CONVERT('" + unknown + "', 'm')\n", s.letter);
    EXPECT_EQ(convert.status, 1);
    EXPECT_NE(convert.output.find("error 346: " + named), std::string::npos) << convert.output;
    const Outcome viaString =
        SolveWithUnit("u$ = '" + unknown + "'\nf = CONVERT(u$, 'm')\n", s.letter);
    EXPECT_NE(viaString.output.find("error 346: " + named), std::string::npos) << viaString.output;
    const Outcome check = SolveWithUnit(
        "$CHECKUNITS ON\nx = 2 {[" + unknown + "]}\ny = x + z\nz = 3 {[m]}\n", s.letter);
    EXPECT_NE(check.output.find("warning: y=x+z: " + std::string("X") + s.shown +
                                " appearing in variable y is not a recognized unit."),
              std::string::npos)
        << check.output;
  }
}

// A Windows-1252 file that builds of the mark's time wrote holds such a
// letter as the mark byte and six hex digits of its code point: the letter.
TEST_F(TextLettersUnits, AMarkedLetterOfAnOldFileIsTheLetter) {
  const Outcome run = SolveWithUnit(
      "f = CONVERT('m\x81"
      "0003B7', 'm')\ns$ = 'caf\xE9 \x81"
      "0003A9'\n",
      "η");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("f\t0.001\t\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("s$\tcafé Ω\t\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kyv::testing
