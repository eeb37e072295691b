// Part of the LaTeX report: names, numbers and equation text turned into
// LaTeX mathematics by successive passes.

#include "report/latex_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/char_conventions.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace kyv::latex {

namespace {

// Turns names, column headers and equation text into LaTeX mathematics, mainly through passes that
// each rewrite a whole string in place. Where finished output would be misread by a later pass or
// round, a pass leaves a control character, and FinishMarks, RestoreSpecialChars or the end of the
// pass swaps it for its text. The order of passes therefore matters; NameToLatex and HeaderToLatex
// each run a full chain. In Text mode a piece of mathematics carries its own dollar signs, in Math
// mode none. Plain text goes another way: EscapeText escapes it letter by letter, and
// SetUnheldLetters replaces what Windows-1252 lacks.
const char* MathSign(TMode mode) { return mode == TMode::Text ? "$" : ""; }

bool In(const std::string& set, char c) { return set.find(c) != std::string::npos; }

bool IsDelimiter(char c) { return In(Chars.DelimiterChars, c); }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Compares capitals on both sides at each position in turn. An empty search text is never found,
// so a loop that searches and replaces cannot match nothing for ever.
std::size_t FindNoCase(const std::string& text, const std::string& what, std::size_t from) {
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  // The lengths are added on the left rather than subtracted on the right, where an unsigned
  // difference could wrap. A start beyond the end gives npos.
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && UpperChar(text[i + k]) == UpperChar(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string::npos;
}

// Builds a new string, so the replacement may itself contain the character it replaces:
// HeaderToLatex turns a backslash into a command that begins with one.
void ReplaceChars(std::string& text, char from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  text = std::move(out);
}

namespace {

struct TGreek {
  const char* Name;
  // Whether the name typed all in capitals gives the capital command: SIGMA gives \Sigma, while
  // PI, marked false, gives \pi.
  bool Capital;
};
// Entries with an empty name are skipped by both users of the table. The order counts for DELTA: a
// name that stands after it here is still found in the operand DELTA leaves, so DELTAPHI ends as
// \Delta followed by \Phi.
constexpr std::array<TGreek, 26> kGreek = {{{"ALPHA", false},  {"BETA", false},
                                            {"CHI", false},    {"DELTA", true},
                                            {"EPSILON", false}, {"PHI", true},
                                            {"GAMMA", true},   {"ETA", false},
                                            {"IOTA", false},   {"JTHETA", true},
                                            {"KAPPA", false},  {"LAMBDA", true},
                                            {"MU", false},     {"NU", false},
                                            {"PI", false},     {"", false},
                                            {"THETA", true},   {"RHO", false},
                                            {"SIGMA", true},   {"TAU", false},
                                            {"UPSILON", false}, {"", false},
                                            {"OMEGA", true},   {"XI", true},
                                            {"PSI", true},     {"ZETA", false}}};

}  // namespace

// The underscore is left out on purpose of this set: ConvertAccent walks back over it, so Q_1_dot
// puts the dot over Q_1 as a whole. ConvertGreekLetters adds it for its own test.
const std::string& WordBreakChars() {
  static const std::string set = std::string(" =+-*/^{}(),:;[]") + kUnaryMinusMarker + "\r\"";
  return set;
}

// Brackets are absent because ConvertSuperscripts counts their depth itself and applies this set
// only outside them.
const std::string& ExponentBreakChars() {
  static const std::string set = std::string(" =+-*/^,:;") + kUnaryMinusMarker + "\r\"";
  return set;
}

bool IsLatexNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == Chars.DecimalSeparator;
}

// Without the test for an empty entry, an empty name could match one of the table's blanks.
bool IsGreekName(const std::string& name) {
  for (const TGreek& g : kGreek)
    if (g.Name[0] != '\0' && SameText(name, g.Name)) return true;
  return false;
}

// Searches the text once per table name and replaces whole words only. A word here also ends at an
// underscore or a backslash, so alpha_1 is recognised and its subscript is left for
// ConvertSubscripts.
void ConvertGreekLetters(std::string& text, TMode mode) {
  const std::string m = MathSign(mode);
  auto isBreak = [](char c) { return In(WordBreakChars(), c) || c == '_' || c == '\\'; };
  for (const TGreek& g : kGreek) {
    const std::string name = g.Name;
    if (name.empty()) continue;
    const bool delta = name == "DELTA";
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = FindNoCase(text, name, from);
      if (at == std::string::npos) break;
      const std::size_t end = at + name.size();
      const bool before = at == 0 || isBreak(text[at - 1]);
      // DELTA may run straight into its operand, as in DELTAT. The other names must end at a
      // break, or MU would match at the start of MUCH.
      const bool after = delta || end >= text.size() || isBreak(text[end]);
      if (!before || !after) {
        from = at + 1;
        continue;
      }
      const std::string typed = text.substr(at, name.size());
      std::string command = LowerCase(name);
      // Only the spelling in full capitals counts as a capital: Sigma and sigma both give \sigma.
      if (g.Capital && typed == name) command[0] = UpperChar(command[0]);
      std::string replacement;
      std::size_t replaced = name.size();
      if (delta) {
        // The operand of DELTA reaches to the next break and is replaced together with the name,
        // so the command and its operand can be put into one group.
        std::size_t stop = end;
        while (stop < text.size() && !isBreak(text[stop])) ++stop;
        const std::string operand = text.substr(end, stop - end);
        replaced = stop - at;
        // With more text behind it the pair is braced: in Math mode DELTAT+1 becomes {\Delta T}+1.
        if (stop < text.size()) {
          replacement = m + "{\\" + command + " " + operand + "}" + m;
        } else if (operand.empty()) {
          replacement = m + "\\" + command + " " + m;
        } else {
          replacement = m + "\\" + command + " " + operand.substr(0, operand.size() - 1) + m +
                        operand.back();
        }
      } else if (mode == TMode::Math && end < text.size() && text[end] == '_') {
        // Joined to its subscript, the letter stays one operand of a
        // fraction or a power: a blank would end the operand before "_".
        replacement = "\\" + command;
      } else {
        replacement = m + "\\" + command + " " + m;
      }
      text.replace(at, replaced, replacement);
      // The search goes on behind the replacement. The command just written holds the same name
      // between a backslash and a break, and would otherwise be found again without end.
      from = at + replacement.size();
    }
  }
}

// Each round takes the first operator, finds where its operand ends and writes the operand in
// braces. In Math mode x^(a+b) becomes x^{a+b}, and x^2+1 becomes x^{2}+1. The number of operators
// falls by one a round, which ends the loop.
void ConvertSuperscripts(std::string& text, char op, TMode mode) {
  const std::string m = MathSign(mode);
  for (;;) {
    const std::size_t at = text.find(op);
    if (at == std::string::npos) break;
    std::size_t i = at + 1;
    int depth = 0;
    // Outside brackets the operand ends at an exponent break. For "|" it also ends at an
    // underscore, a backslash or "[", so that T|star_1 keeps its subscript outside the
    // superscript.
    while (i < text.size()) {
      const char c = text[i];
      // Control characters end the operand even inside brackets. The cast matters: as a signed
      // char, a byte of a UTF-8 letter would be negative and would end it too.
      if (static_cast<unsigned char>(c) < 32) break;
      if (c == '(' || c == '[' || c == '{') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        // A closing bracket that was not opened in the operand belongs to a group around it, as
        // the last brace does in {x^2}.
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && (In(ExponentBreakChars(), c) ||
                                (op == '|' && (c == '_' || c == '\\' || c == '[')))) {
        break;
      }
      ++i;
    }
    std::string operand = text.substr(at + 1, i - at - 1);
    if (!operand.empty() && operand.back() == '\\') operand.pop_back();
    // The length is taken before the outer parentheses are dropped, because the replaced stretch
    // must include them.
    const std::size_t taken = operand.size();
    if (operand.size() >= 2 && operand.front() == '(' && operand.back() == ')')
      operand = operand.substr(1, operand.size() - 2);
    // The mark stands for the operator until every one is converted, so that
    // a power inside an operand is found by a later round.
    text.replace(at, taken + 1, m + kMarkTemp + "{" + operand + "}" + m);
  }
  // Whatever the operator was, the result is a TeX power sign. Had it been written in the loop, a
  // search for "^" would have found its own output.
  for (char& c : text)
    if (c == kMarkTemp) c = '^';
}

// Copies the text in one scan with at most one subscript group open. Further underscores in the
// same name become separator marks instead of nested groups, so T_in_1 ends as T_{in,1} when the
// list separator is a comma.
void ConvertSubscripts(std::string& text, TMode mode) {
  const std::string m = MathSign(mode);
  // An underscore before a blank has no operand, so the two are removed. The search restarts from
  // the front because a removal can bring another such pair together.
  for (std::size_t p; (p = text.find("_ ")) != std::string::npos;) text.erase(p, 2);

  // A quotient the fraction pass kept inline, or a typed backslash, is a "/"
  // by now: it ends the subscript as "/" does (C_min/C_max is C_{min}/C_{max}).
  static const std::string closers = std::string(" =+-*/^(){},:;") + kUnaryMinusMarker + "\r\"\\" +
                                     kMarkSlash + kMarkBackslash;
  std::string out;
  out.reserve(text.size() + 8);
  int underscores = 0;
  // Counts the square brackets opened within the subscript. While it is above zero, commas and
  // operators belong to the index list and do not close the group.
  int depth = 0;
  auto close = [&] {
    out += "}" + m;
    underscores = 0;
    depth = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The group is closed before the character is handled, so the brace comes in front of the
    // operator. In Text mode a dollar sign ends it as well, because mathematics made by an earlier
    // pass begins or ends there.
    if (underscores > 0 && depth == 0 && (In(closers, c) || (mode == TMode::Text && c == '$')))
      close();
    if (c == '_') {
      if (underscores == 0) {
        out += m + "_{";
      } else {
        out += kMarkListSeparator;
      }
      ++underscores;
      // The word is matched in small letters right behind the underscore. Adding eight, with the
      // step of the loop, passes over the underscore and the word. Comparing at the very end of
      // the text is allowed and finds no match.
      if (text.compare(i + 1, 8, "infinity") == 0) {
        out += kMarkInfinity;
        i += 8;
      }
      continue;
    }
    // Indices join the subscript that is already open: X_a[1,2] becomes X_{a,1,2}, the first comma
    // being a mark until FinishMarks. The closing bracket is dropped.
    if (underscores > 0 && c == '[') {
      out += kMarkListSeparator;
      ++depth;
      continue;
    }
    if (underscores > 0 && c == ']') {
      if (depth > 0) --depth;
      continue;
    }
    out += c;
  }
  // A name that ends in its subscript meets no closing character, so the group is closed here.
  if (underscores > 0) close();
  text = std::move(out);
}

// Rewrites one bracket pair a round and starts again, the outer pair first: X[Y[1]] becomes
// X_{Y[1]} and then X_{Y_{1}}. Each change removes a "[", so the rounds come to an end.
void ConvertArrayBrackets(std::string& text) {
  bool changed = true;
  while (changed) {
    changed = false;
    // Brackets between single quotes are part of a string and stay as typed.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\'') quoted = !quoted;
      if (quoted || c != '[') continue;
      int depth = 0;
      std::size_t close = std::string::npos;
      for (std::size_t k = i + 1; k < text.size(); ++k) {
        if (text[k] == '[') ++depth;
        else if (text[k] == ']') {
          if (depth == 0) {
            close = k;
            break;
          }
          --depth;
        }
      }
      // A bracket without a partner is left alone and the scan goes on to the next one.
      if (close == std::string::npos) continue;
      if (i >= 2 && text[i - 1] == '}' && IsLatexNumberChar(text[i - 2])) {
        text[i] = ',';
      } else {
        // The closing bracket is changed first, since the insertion at the front moves what lies
        // behind it by one place.
        text[close] = '}';
        text.replace(i, 1, "_{");
      }
      changed = true;
      break;
    }
  }
  // Brackets meant to be printed wait as marks until the rounds are over; restored earlier, they
  // would be made into subscripts.
  for (char& c : text)
    if (c == kMarkBracket) c = '[';
}

// Walks back from the suffix to the start of the word and wraps that word in the command, so
// Q_dot_in becomes \dot{Q}_in. The suffix disappears with each replacement, which lets the search
// start from the front again.
void ConvertAccent(std::string& text, const std::string& suffix, const std::string& command,
                   TMode mode) {
  const std::string m = MathSign(mode);
  for (;;) {
    const std::size_t at = FindNoCase(text, suffix, 0);
    if (at == std::string::npos) break;
    std::size_t start = at;
    // An inline quotient's mark stands for "/", which ends the word:
    // W_dot/Q_dot puts a dot on W and on Q.
    while (start > 0 && !In(WordBreakChars(), text[start - 1]) &&
           text[start - 1] != kMarkSlash && text[start - 1] != kMarkBackslash &&
           !(mode == TMode::Text && text[start - 1] == '$'))
      --start;
    const std::string word = text.substr(start, at - start);
    text.replace(start, at + suffix.size() - start, m + command + "{" + word + "}" + m);
  }
}

void ConvertAccents(std::string& text, const std::string& tail, TMode mode) {
  ConvertAccent(text, "_dot", "\\dot" + tail, mode);
  ConvertAccent(text, "_bar", "\\bar" + tail, mode);
  ConvertAccent(text, "_hat", "\\hat" + tail, mode);
}

// The marks follow the order of this string: "$" is at index 0 and becomes kMarkDollar, "}" at
// index 5 becomes kMarkCloseBrace. RestoreSpecialChars relies on the same order.
void ProtectSpecialChars(std::string& text) {
  static const std::string specials = "$%#&{}";
  for (char& c : text) {
    const std::size_t k = specials.find(c);
    if (k != std::string::npos) c = static_cast<char>(kMarkDollar + k);
  }
  // A final ampersand is handed back as typed; a caller that wants it escaped must mark it again,
  // as EscapeSpecialChars does.
  if (!text.empty() && text.back() == kMarkAmpersand) text.back() = '&';
}

void RestoreSpecialChars(std::string& text) {
  static const char* const escapes[] = {"\\$", "\\%", "\\#", "\\&", "\\{", "\\}"};
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // The range test picks out the six marks of ProtectSpecialChars, and the distance from the
    // first one is the index of the escape.
    if (c >= kMarkDollar && c <= kMarkCloseBrace) out += escapes[c - kMarkDollar];
    else out += c;
  }
  text = std::move(out);
}

// Goes through the marks so that the braces and backslashes of the escapes are written in a single
// step and are not escaped in turn.
std::string EscapeSpecialChars(std::string text) {
  ProtectSpecialChars(text);
  if (!text.empty() && text.back() == '&') text.back() = kMarkAmpersand;
  RestoreSpecialChars(text);
  return text;
}

std::string TextChar(char c) {
  switch (c) {
    case '$': return "\\$";
    case '%': return "\\%";
    case '#': return "\\#";
    case '&': return "\\&";
    case '{': return "\\{";
    case '}': return "\\}";
    // The default encoding has no glyph for these four: "\^{}" and "\~{}"
    // are accents over nothing, and "\_" a rule that no reader of the page
    // finds. The T1 glyphs are the characters themselves.
    case '_': return "{\\fontencoding{T1}\\selectfont\\_}";
    case '^': return "{\\fontencoding{T1}\\selectfont\\textasciicircum}";
    case '~': return "{\\fontencoding{T1}\\selectfont\\textasciitilde}";
    case '\\': return "{\\fontencoding{T1}\\selectfont\\textbackslash}";
    default:
      break;
  }
  return std::string(1, c);
}

std::string TextLetter(std::string_view letter) {
  if (letter.size() == 1) return TextChar(letter[0]);
  // The input encoding gives these only in math mode (a micro sign in text
  // would open math for the rest of the line): they are set there.
  if (IsMathOnlyLetter(LetterAt(letter, 0))) return "$" + std::string(letter) + "$";
  return std::string(letter);
}

bool IsMathOnlyLetter(char32_t cp) {
  switch (cp) {
    case 0xAC:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB5:
    case 0xB9:
    case 0xD7:
    case 0xF7:
      return true;
    default:
      return false;
  }
}

std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  // A letter that Windows-1252 lacks stays as the engine holds it, for
  // SetUnheldLetters to set once the whole report is written.
  for (std::size_t at = 0; at < text.size();) {
    // At least one byte is taken, so the loop moves on even where no letter length is found.
    const std::size_t bytes = std::max<std::size_t>(1, LetterBytesAt(text, at));
    out += TextLetter(std::string_view(text).substr(at, bytes));
    at += bytes;
  }
  return out;
}

namespace {

// The Greek letters as TeX's mathematical ones; the capitals that look like
// Latin ones are those, upright.
const char* GreekCommand(char32_t cp) {
  // Indexed by the distance from 0x391. The null entry stands at 0x3A2, where Unicode has no
  // letter; SetUnheldLetters then prints a question mark.
  static constexpr const char* kCapitals[] = {
      "\\mathrm{A}", "\\mathrm{B}", "\\Gamma",     "\\Delta",     "\\mathrm{E}",
      "\\mathrm{Z}", "\\mathrm{H}", "\\Theta",     "\\mathrm{I}", "\\mathrm{K}",
      "\\Lambda",    "\\mathrm{M}", "\\mathrm{N}", "\\Xi",        "\\mathrm{O}",
      "\\Pi",        "\\mathrm{P}", nullptr,       "\\Sigma",     "\\mathrm{T}",
      "\\Upsilon",   "\\Phi",       "\\mathrm{X}", "\\Psi",       "\\Omega"};
  static constexpr const char* kSmall[] = {
      "\\alpha", "\\beta", "\\gamma", "\\delta",    "\\epsilon", "\\zeta", "\\eta",
      "\\theta", "\\iota", "\\kappa", "\\lambda",   "\\mu",      "\\nu",   "\\xi",
      "o",       "\\pi",   "\\rho",   "\\varsigma", "\\sigma",   "\\tau",  "\\upsilon",
      "\\phi",   "\\chi",  "\\psi",   "\\omega"};
  if (cp >= 0x391 && cp <= 0x3A9) return kCapitals[cp - 0x391];
  if (cp >= 0x3B1 && cp <= 0x3C9) return kSmall[cp - 0x3B1];
  switch (cp) {
    case 0x3D1:
      return "\\vartheta";
    case 0x3D5:
      return "\\varphi";
    case 0x3D6:
      return "\\varpi";
    case 0x3F1:
      return "\\varrho";
    case 0x3F5:
      return "\\varepsilon";
    default:
      return nullptr;
  }
}

// The Cyrillic letters by their T2A names, capital and small alike.
std::string CyrillicCommand(char32_t cp) {
  // The 32 names serve both cases, since the small letters follow the capitals in the same order.
  // For 0x436 the distance is 38, which leaves 6 and gives \cyrzh.
  static constexpr const char* kBasic[] = {
      "A", "B",  "V",  "G",    "D",     "E",   "ZH",    "Z",    "I",  "ISHRT", "K",
      "L", "M",  "N",  "O",    "P",     "R",   "S",     "T",    "U",  "F",     "H",
      "C", "CH", "SH", "SHCH", "HRDSN", "ERY", "SFTSN", "EREV", "YU", "YA"};
  struct TOther {
    char32_t Capital;
    const char* Name;
  };
  static constexpr TOther kOther[] = {{0x401, "YO"}, {0x404, "IE"},    {0x406, "II"},
                                      {0x407, "YI"}, {0x40E, "USHRT"}, {0x490, "GUP"}};
  std::string name;
  bool small = false;
  if (cp >= 0x410 && cp <= 0x44F) {
    small = cp >= 0x430;
    name = kBasic[(cp - 0x410) % 32];
  } else {
    for (const TOther& o : kOther) {
      // The small letters of 0x400..0x40F stand 0x50 above their capitals;
      // Ghe with upturn's just after it.
      const char32_t smallCp = o.Capital == 0x490 ? 0x491 : o.Capital + 0x50;
      if (cp == o.Capital || cp == smallCp) {
        small = cp == smallCp;
        name = o.Name;
      }
    }
  }
  // An empty result tells the caller that the letter is not one of these.
  if (name.empty()) return {};
  return (small ? "\\cyr" + LowerCase(name) : "\\CYR" + name);
}

}  // namespace

std::string SetUnheldLetters(std::string_view text, std::string& notSet, bool& cyrillic) {
  std::string out;
  out.reserve(text.size());
  // Consecutive Cyrillic letters share one \cyrword group. Any other letter, a blank included,
  // closes it first; the brace also keeps the last command apart from a Latin letter behind it.
  bool inCyrillic = false;
  auto closeCyrillic = [&] {
    if (inCyrillic) out += "}";
    inCyrillic = false;
  };
  // The report's file is Windows-1252 (ansinew): a letter it holds is its
  // byte, a Greek or Cyrillic one a command.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = 1;
    const char32_t cp = LetterAt(text, at, bytes);
    if (cp < 0x80 || HeldByCp1252(cp)) {
      closeCyrillic();
      // Where no letter can be read from a byte that is not itself zero, the byte is passed on
      // unchanged.
      out += cp == 0 && text[at] != '\0' ? text.substr(at, 1)
                                         : Utf8ToCp1252Only(text.substr(at, bytes));
      at += bytes;
      continue;
    }
    const std::string_view letter = text.substr(at, bytes);
    at += letter.size();
    if (const std::string command = CyrillicCommand(cp); !command.empty()) {
      if (!inCyrillic) out += "\\cyrword{";
      inCyrillic = true;
      // Set but never cleared here, so the caller must start it as false and may collect over
      // several texts.
      cyrillic = true;
      out += command;
      continue;
    }
    closeCyrillic();
    if (const char* greek = GreekCommand(cp)) {
      out += "\\ensuremath{" + std::string(greek) + "}";
      continue;
    }
    out += '?';
    // Each letter is listed once, with blanks between, however often it occurs in the text.
    if (notSet.find(letter) == std::string::npos)
      notSet += (notSet.empty() ? "" : " ") + std::string(letter);
  }
  closeCyrillic();
  return out;
}

// The four choices serve display, text, script and second-level script style. The sizes for the
// last two are internal names with an at sign, hence \makeatletter around the definition.
std::string CyrillicWordDefinition() {
  // A box keeps the size of the text around it, and math sets its own:
  // \mathchoice gives each style its box, at the sizes its letters have.
  const std::string at = "\\fontencoding{T2A}";
  const std::string box = "\\mbox{" + at + "\\selectfont#1}";
  return "\\makeatletter\r\n\\DeclareRobustCommand{\\cyrword}[1]{\\relax\\ifmmode\\mathchoice{" +
         box + "}{" + box + "}{\\mbox{" + at +
         "\\fontsize{\\sf@size}{\\z@}\\selectfont#1}}{\\mbox{" + at +
         "\\fontsize{\\ssf@size}{\\z@}\\selectfont#1}}\\else" + box + "\\fi}\r\n\\makeatother\r\n";
}

std::string TidyExponent(std::string exponent) {
  for (int k = 0; k < 2 && !exponent.empty() && exponent[0] == '+'; ++k) exponent.erase(0, 1);
  // With a minus sign the zero stands second: -03 becomes -3, while +05 loses its sign above and
  // its zero below. One zero goes, so 00 leaves 0.
  if (exponent.compare(0, 2, "-0") == 0) exponent.erase(1, 1);
  if (!exponent.empty() && exponent[0] == '0') exponent.erase(0, 1);
  return exponent;
}

// Takes the leftmost E each round. If digits alone lead up to it from the last delimiter, the
// number is rewritten: 2E+06 becomes 2\times 10^{6} in product form. Any other E is masked, so
// that the next search gets past it.
void ConvertENotation(std::string& text, bool productForm) {
  std::vector<char> remembered;
  // A letter set aside uses up a round as well, including the e of a \times that was just
  // inserted.
  for (int round = 0; round < 26; ++round) {
    const std::size_t at = text.find_first_of("Ee");
    if (at == std::string::npos) break;
    std::size_t start = at;
    while (start > 0 && !IsDelimiter(text[start - 1])) --start;
    bool number = at > 0 && start < at;
    for (std::size_t k = start; number && k < at; ++k) number = IsLatexNumberChar(text[k]);
    if (!number) {
      remembered.push_back(text[at]);
      text[at] = kMarkTemp;
      continue;
    }
    std::size_t end = at + 1;
    if (end < text.size() && (IsLatexNumberChar(text[end]) || text[end] == '+' || text[end] == '-'))
      ++end;
    while (end < text.size() && IsLatexNumberChar(text[end])) ++end;
    const std::string exponent = TidyExponent(text.substr(at + 1, end - at - 1));
    text.replace(at, end - at,
                 productForm ? "\\times 10^{" + exponent + "}" : "\\mbox{E" + exponent + "}");
  }
  // Letters were masked from left to right, so handing them back in that order restores each one's
  // own case.
  std::size_t next = 0;
  for (char& c : text) {
    if (c != kMarkTemp) continue;
    c = next < remembered.size() ? remembered[next] : 'E';
    ++next;
  }
}

// Copies finished LaTeX unchanged and wraps the remaining words of two or more characters in \V.
// The blank added at the end gives a command that closes the text a blank to stop at, and it stays
// in the result.
void ItalicizeWords(std::string& text) {
  text += ' ';
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{') {
      const bool fraction = out.size() >= 5 && out.compare(out.size() - 5, 5, "\\frac") == 0;
      if (!fraction) {
        // A braced group is copied whole, so subscripts and exponents already set are not wrapped.
        // If its end is missing, the rest of the text is copied.
        int depth = 0;
        std::size_t k = i;
        for (; k < text.size(); ++k) {
          if (text[k] == '{') ++depth;
          else if (text[k] == '}' && --depth == 0) break;
        }
        const std::size_t stop = k < text.size() ? k + 1 : k;
        out.append(text, i, stop - i);
        i = stop;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    if (c == '\\') {
      // Its argument may contain blanks, so it is copied up to the matching brace rather than to
      // the next blank.
      if (text.compare(i, 4, "\\SC{") == 0) {
        int depth = 0;
        std::size_t k = i + 3;
        for (; k < text.size(); ++k) {
          if (text[k] == '{') ++depth;
          else if (text[k] == '}' && --depth == 0) break;
        }
        const std::size_t stop = k < text.size() ? k + 1 : k;
        out.append(text, i, stop - i);
        i = stop;
        continue;
      }
      // Everything up to the next blank passes unread, so a word directly behind a command is not
      // wrapped. Earlier passes end their commands with a blank where what follows should be
      // looked at.
      std::size_t k = text.find(' ', i);
      if (k == std::string::npos) k = text.size();
      out.append(text, i, k - i);
      i = k;
      continue;
    }
    // A letter of any script begins a word as a Latin one does.
    if (IsLetter(c) || static_cast<unsigned char>(c) >= 0xC2) {
      std::size_t k = i;
      // An inline quotient's mark stands for "/": it ends a word as "/" does,
      // so q/C_c keeps the name C_c whole.
      while (k < text.size() && !IsDelimiter(text[k]) && text[k] != '\\' && text[k] != '_' &&
             text[k] != kMarkSlash && text[k] != kMarkBackslash)
        ++k;
      const std::string word = text.substr(i, k - i);
      const bool afterBackslash = i > 0 && text[i - 1] == '\\';
      const bool beforeBackslash = k < text.size() && text[k] == '\\';
      // Counts characters, not bytes: a single letter of another script takes several bytes but is
      // still one symbol, like x.
      if (TextCharacterCount(word) >= 2 && !afterBackslash && !beforeBackslash)
        out += "\\V{" + word + "} ";
      else out += word;
      i = k;
      continue;
    }
    out += c;
    ++i;
  }
  text = std::move(out);
}

void ConvertARing(std::string& text, TMode mode) {
  const std::string ring = "\u00E5";
  const std::string to = mode == TMode::Math ? "\\mbox{\\aa}" : "\\aa";
  // The search resumes behind each replacement. In Math mode the letter needs a box, since \aa is
  // a command for text.
  for (std::size_t at = text.find(ring); at != std::string::npos;
       at = text.find(ring, at + to.size()))
    text.replace(at, ring.size(), to);
}

namespace {
// The separator stays a mark until the passes that treat a comma or semicolon as the end of an
// operand are done.
void FinishMarks(std::string& text) {
  ReplaceChars(text, kMarkListSeparator, std::string(1, Chars.ListSeparator));
  ReplaceChars(text, kMarkInfinity, "\\infty");
}
}  // namespace

std::string NameToLatex(const std::string& name) {
  std::string text = name;
  ConvertGreekLetters(text, TMode::Math);
  // The Greek pass puts braces around DELTA and its operand. They must go before the escaping,
  // which would otherwise print them.
  std::erase(text, '{');
  std::erase(text, '}');
  text = EscapeSpecialChars(text);
  // The accents come before the subscripts, which would take _dot for an ordinary subscript.
  ConvertAccents(text, "", TMode::Math);
  ConvertSuperscripts(text, '|', TMode::Math);
  ConvertSubscripts(text, TMode::Math);
  for (char& c : text)
    if (c == '`') c = '\'';
  FinishMarks(text);
  ItalicizeWords(text);
  // These forms exist only once the superscripts are set: T|plus arrives here as T^{plus} and
  // becomes T^{+}.
  text = ReplaceAllNoCase("^{plus}", "^{+}", text);
  text = ReplaceAllNoCase("^{star}", "^{*}", text);
  return text;
}

std::string HeaderToLatex(const std::string& columnName) {
  std::string text = columnName.substr(0, columnName.find('\r'));
  // Typed backslashes are converted first, while none written by a pass is in the text yet.
  ReplaceChars(text, '\\', "\\backslash ");
  text = EscapeSpecialChars(text);
  // The blank after the command ends the stretch that ItalicizeWords copies unread.
  ConvertAccents(text, " ", TMode::Math);
  ConvertSubscripts(text, TMode::Math);
  // ConvertSubscripts has already taken the brackets inside a subscript; what is left, as in X[1],
  // becomes a subscript of its own.
  ConvertArrayBrackets(text);
  ConvertSuperscripts(text, '|', TMode::Math);
  ConvertGreekLetters(text, TMode::Math);
  ItalicizeWords(text);
  FinishMarks(text);
  return "$" + text + "$";
}

}  // namespace kyv::latex
