/*
 * Checks the text-to-LaTeX conversions in two layers: single passes run on their own, then the
 * full chains behind NameToLatex and HeaderToLatex. The passes under test mostly edit a string in
 * place, so small wrappers take a copy and return it, which lets one table drive them all.
 * Expected strings are compared exactly, trailing blanks included. The decimal separator is state
 * shared by the tests, so each sets it before converting anything.
 */
#include "report/latex_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/char_conventions.h"

namespace kyv::latex {
namespace {

// One row of the pass table: Run is applied to In and must give Out; Pass only labels a failure
// message.
struct TCase {
  const char* Pass;
  std::function<std::string(std::string)> Run;
  std::string In;
  std::string Out;
};

std::string Greek(std::string t) { ConvertGreekLetters(t, TMode::Math); return t; }
std::string GreekText(std::string t) { ConvertGreekLetters(t, TMode::Text); return t; }
std::string Power(std::string t) { ConvertSuperscripts(t, '^', TMode::Math); return t; }
std::string Bar(std::string t) { ConvertSuperscripts(t, '|', TMode::Math); return t; }
// The pass joins several subscripts with an internal mark instead of a printable character. It is
// swapped for a comma here so that rows can be written readably: X_a_b is expected as X_{a,b}.
std::string Sub(std::string t) {
  ConvertSubscripts(t, TMode::Math);
  for (char& c : t) c = c == kMarkListSeparator ? ',' : c;
  return t;
}
std::string SubText(std::string t) { ConvertSubscripts(t, TMode::Text); return t; }
std::string Brackets(std::string t) { ConvertArrayBrackets(t); return t; }
std::string Accent(std::string t) { ConvertAccents(t, " ", TMode::Math); return t; }
// The flag picks the form of the exponent: with true, 1.5E-03 becomes 1.5\times 10^{-3}; with
// false, 1.5\mbox{E-3}.
std::string Product(std::string t) { ConvertENotation(t, true); return t; }
std::string EForm(std::string t) { ConvertENotation(t, false); return t; }
std::string Italic(std::string t) { ItalicizeWords(t); return t; }
std::string Ring(std::string t) { ConvertARing(t, TMode::Math); return t; }

TEST(LatexText, PassesGiveTheirLatex) {
  SetDecimalSeparator('.');
  // Many rows pin what must stay untouched: Greek names match whole words, so Alphabet is kept,
  // and an unclosed or quoted bracket is no subscript. T_infinity still holds its mark here, which
  // NameToLatex later turns into \infty.
  const TCase cases[] = {
      {"greek", Greek, "OMEGA", "\\Omega "},
      {"greek", Greek, "ALPHA", "\\alpha "},
      {"greek", Greek, "Omega", "\\omega "},
      {"greek", Greek, "betax+thetas", "betax+thetas"},
      {"greek", Greek, "Alphabet", "Alphabet"},
      {"greek", Greek, "DELTAT=5", "{\\Delta T}=5"},
      {"greek", Greek, "x=DELTAT", "x=\\Delta T"},
      {"greek", Greek, "x=DELTA", "x=\\Delta "},
      {"greek", Greek, "delta_p", "{\\delta }_p"},
      {"greek", Greek, "theta+eta", "\\theta +\\eta "},
      {"greek", GreekText, "rho of water", "$\\rho $ of water"},
      {"power", Power, "x^2+1", "x^{2}+1"},
      {"power", Power, "x^(a+b)", "x^{a+b}"},
      {"power", Power, "x^y^z", "x^{y}^{z}"},
      {"power", Power, "x^-2", "x^{}-2"},
      {"power", Power, "(a^b)*c", "(a^{b})*c"},
      {"power", Bar, "c|2", "c^{2}"},
      {"power", Bar, "c|2_a", "c^{2}_a"},
      {"sub", Sub, "T_in=5", "T_{in}=5"},
      {"sub", Sub, "X_a_b", "X_{a,b}"},
      {"sub", Sub, "X_a[1]+y", "X_{a,1}+y"},
      {"sub", Sub, "T_ x", "Tx"},
      {"sub", Sub, "T_infinity", std::string("T_{") + kMarkInfinity + "}"},
      {"sub", SubText, "T_in is", "T$_{in}$ is"},
      {"brackets", Brackets, "X[i]+Y[i,j]", "X_{i}+Y_{i,j}"},
      {"brackets", Brackets, "X[A[2]]", "X_{A_{2}}"},
      {"brackets", Brackets, "X[1", "X[1"},
      {"brackets", Brackets, "'a[1]'", "'a[1]'"},
      {"accent", Accent, "m_dot_in", "\\dot {m}_in"},
      {"accent", Accent, "v_BAR+x_hat", "\\bar {v}+\\hat {x}"},
      {"enote", Product, "2.5e3", "2.5\\times 10^{3}"},
      {"enote", Product, "1.5E-03", "1.5\\times 10^{-3}"},
      {"enote", Product, "2E+05", "2\\times 10^{5}"},
      {"enote", Product, "1E0", "1\\times 10^{}"},
      {"enote", Product, "VE+x2E3", "VE+x2E3"},
      {"enote", EForm, "1.5E-03", "1.5\\mbox{E-3}"},
      {"italic", Italic, "abc+x", "\\V{abc} +x "},
      {"italic", Italic, "\\alpha +T1", "\\alpha +\\V{T1}  "},
      {"italic", Italic, "x^{ab}+\\SC{cd ef}", "x^{ab}+\\SC{cd ef} "},
      {"ring", Ring, "\xC3\xA5", "\\mbox{\\aa}"},
      {"escape", EscapeSpecialChars, "a$%#&{}&", "a\\$\\%\\#\\&\\{\\}\\&"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const TCase& c : cases) EXPECT_EQ(c.Run(c.In), c.Out) << c.Pass << ": " << c.In;
}

TEST(LatexText, NamesAndHeadersGoThroughTheirPipelines) {
  SetDecimalSeparator('.');
  // Both alpha and ALPHA give \alpha, as LaTeX has no command for a capital that looks Latin,
  // while OMEGA gives \Omega.
  const std::pair<std::string, std::string> names[] = {
      {"alpha_1", "\\alpha_{1} "},
      {"ALPHA", "\\alpha  "},
      {"OMEGA", "\\Omega  "},
      {"Alphabet", "\\V{Alphabet}  "},
      {"DELTAP_2", "\\Delta P_{2} "},
      {"Cp_air", "\\V{Cp} _{air} "},
      {"m_dot", "\\dot{m} "},
      {"Cost$", "Cost\\$ "},
      {"x_a_b", "x_{a,b} "},
      {"Na|plus", "\\V{Na} ^{+} "},
      {"T_infinity", "T_{\\infty} "},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(NameToLatex(in), out) << in;

  // A header comes back wrapped in dollar signs, and the unit after the carriage return is
  // dropped: T_in\r[C] keeps only T_{in}.
  const std::pair<std::string, std::string> headers[] = {
      {"T_in\r[C]", "$T_{in} $"},
      {"X[2]", "$X_{2} $"},
      {"m_dot_1", "$\\dot {m}_{1} $"},
      {"a\\b", "$a\\backslash b $"},
      {"rate%", "$rate\\% $"},
  };
  for (const auto& [in, out] : headers) EXPECT_EQ(HeaderToLatex(in), out) << in;
}

TEST(LatexText, ADecimalCommaChangesTheNumberCharacters) {
  // With a comma as decimal sign, 2,5E3 is one number, and joined subscripts are separated by a
  // semicolon instead.
  SetDecimalSeparator(',');
  std::string t = "2,5E3";
  ConvertENotation(t, true);
  EXPECT_EQ(t, "2,5\\times 10^{3}");
  EXPECT_EQ(NameToLatex("x_a_b"), "x_{a;b} ");
  // Puts the point back for later tests in the same process; the EXPECT checks above don't return
  // early, so a mismatch still reaches this line.
  SetDecimalSeparator('.');
}

}  // namespace
}  // namespace kyv::latex
