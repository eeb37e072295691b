// Variable names in their display form (Greek letters, subscripts, accents),
// as the windows and the equation typesetter draw them.

#include "core/display_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/char_conventions.h"
#include "core/display_geometry.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace kyv {

namespace {

constexpr char kInfinityCode = kSubscriptInfinity[1];

struct TGreekEntry {
  char Letter;        // the letter of the old symbol face
  const char* Name;   // what the user types, in capitals
  const char* Small;  // UTF-8
  const char* Capital;
};

// Only letters with a capital form of their own (D F G J L Q S W X Y) have
// one here; the others show the small letter even when typed in capitals.
// JTHETA is the script theta in both cases.
constexpr std::array<TGreekEntry, 23> kGreek = {{
    {'A', "ALPHA", "\u03B1", nullptr},
    {'B', "BETA", "\u03B2", nullptr},
    {'C', "CHI", "\u03C7", nullptr},
    {'D', "DELTA", "\u03B4", "\u0394"},
    {'E', "EPSILON", "\u03B5", nullptr},
    {'F', "PHI", "\u03C6", "\u03A6"},
    {'G', "GAMMA", "\u03B3", "\u0393"},
    {'H', "ETA", "\u03B7", nullptr},
    {'I', "IOTA", "\u03B9", nullptr},
    {'J', "JTHETA", "\u03D1", "\u03D1"},
    {'K', "KAPPA", "\u03BA", nullptr},
    {'L', "LAMBDA", "\u03BB", "\u039B"},
    {'M', "MU", "\u03BC", nullptr},
    {'N', "NU", "\u03BD", nullptr},
    {'Q', "THETA", "\u03B8", "\u0398"},
    {'R', "RHO", "\u03C1", nullptr},
    {'S', "SIGMA", "\u03C3", "\u03A3"},
    {'T', "TAU", "\u03C4", nullptr},
    {'U', "UPSILON", "\u03C5", nullptr},
    {'W', "OMEGA", "\u03C9", "\u03A9"},
    {'X', "XI", "\u03BE", "\u039E"},
    {'Y', "PSI", "\u03C8", "\u03A8"},
    {'Z', "ZETA", "\u03B6", nullptr},
}};

const TGreekEntry* FindGreekName(std::string_view upperName) {
  for (const auto& e : kGreek)
    if (upperName == e.Name) return &e;
  return nullptr;
}

// The UTF-8 letter that a letter of the symbol face stands for; "" when none.
std::string GreekLetterText(char letter) {
  const char upper = UpperChar(letter);
  for (const auto& e : kGreek) {
    if (e.Letter != upper) continue;
    if (letter == upper && e.Capital) return e.Capital;
    return e.Small;
  }
  return {};
}

bool StartsWith(std::string_view text, std::string_view word) {
  return text.substr(0, word.size()) == word;
}

// Rewrites a leading accent or symbol word of a suffix into its code, when
// the word stands alone (at the end or before a delimiter or "_").
void RewriteSuffixWord(std::string& suffix) {
  struct Word {
    std::string_view Upper;
    std::string_view Code;
  };
  static constexpr Word kWords[] = {
      {"_DOT", "\\."}, {"_BAR", "\\_"}, {"_HAT", "\\^"}, {"|STAR", "*"}, {"|PLUS", "|+"}};
  const std::string upper = UpperCase(suffix);
  for (const auto& w : kWords) {
    if (!StartsWith(upper, w.Upper)) continue;
    if (suffix.size() > w.Upper.size()) {
      const char next = suffix[w.Upper.size()];
      if (next != '_' && Chars.DelimiterChars.find(next) == std::string::npos) return;
    }
    suffix = std::string(w.Code) + suffix.substr(w.Upper.size());
    return;
  }
}

class RunBuilder {
 public:
  explicit RunBuilder(std::vector<TDisplayRun>& runs) : runs_(runs) {}

  void Append(char c) { text_ += c; }

  void Flush() {
    if (text_.empty()) return;
    runs_.push_back({text_, false, level_, TAccent::None});
    text_.clear();
  }

  void Emit(std::string utf8, bool greek, int level) {
    Flush();
    runs_.push_back({std::move(utf8), greek, level, TAccent::None});
  }

  void Subscript() {
    Flush();
    level_ = std::min(level_, 0) - 1;
  }
  void Superscript() {
    Flush();
    level_ = std::max(level_, 0) + 1;
  }
  void Normal() {
    Flush();
    level_ = 0;
  }
  int SuperscriptLevel() const { return std::max(level_, 0) + 1; }
  int Level() const { return level_; }

  // An accent decorates what stands before it.
  void Accent(TAccent accent) {
    Flush();
    if (!runs_.empty()) runs_.back().Accent = accent;
  }

 private:
  std::vector<TDisplayRun>& runs_;
  std::string text_;
  int level_ = 0;
};

}  // namespace

void FormatNameForDisplay(std::string& name, int32_t max, bool& isSymbol) {
  isSymbol = false;
  if (!Options.ShowSubscripts) return;
  const std::size_t limit = static_cast<std::size_t>(std::max<int32_t>(max, 0));

  std::string base;
  std::string suffix;
  const std::size_t underscore = name.find('_');
  if (name.size() >= 5 && UpperCase(name.substr(0, 5)) == "DELTA" && underscore != 5) {
    // A name run together with DELTA (DeltaP) shows the Greek letter and
    // then the rest in normal type.
    base = name.substr(0, 5);
    if (name.size() > 5) suffix = "_@" + name.substr(5);
  } else {
    const std::size_t cut = underscore != std::string::npos ? underscore : name.find('|');
    base = name.substr(0, cut);
    if (cut != std::string::npos) suffix = name.substr(cut);
    if (StartsWith(UpperCase(suffix), "_INFINITY")) {
      name = CutToCharacters(base + '_' + kInfinityCode + suffix.substr(9), limit);
      return;
    }
    RewriteSuffixWord(suffix);
  }

  const std::string upperBase = UpperCase(base);
  if (const TGreekEntry* greek = FindGreekName(upperBase)) {
    isSymbol = true;
    const bool capital = greek->Capital != nullptr && base == upperBase;
    base = std::string(1, capital ? greek->Letter : LowerChar(greek->Letter));
  }
  name = CutToCharacters(base + suffix, limit);
}

int32_t EstimateNameWidth(const std::string& name) {
  if (!Options.ShowSubscripts)
    return static_cast<int32_t>(name.size()) * DisplayState.AverageCharWidth;
  if (name.empty()) return 0;
  int32_t count = 1;
  bool quoted = false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\'') quoted = !quoted;
    if (c == '_' && !quoted) {
      // The code and the character after it take no room; a two-character
      // code ("_@", "_." ...) hides one more.
      ++i;
      if (i < name.size() && std::string_view(".@\\_").find(name[i]) != std::string_view::npos)
        ++i;
      continue;
    }
    ++count;
  }
  return count * DisplayState.AverageCharWidth;
}

std::vector<TDisplayRun> DisplayRunsOfFormattedName(const std::string& formatted, bool isSymbol) {
  std::vector<TDisplayRun> runs;
  RunBuilder b(runs);
  std::size_t i = 0;
  if (isSymbol && !formatted.empty()) {
    std::string letter = GreekLetterText(formatted[0]);
    if (!letter.empty()) {
      b.Emit(std::move(letter), true, 0);
      i = 1;
    }
  }
  for (; i < formatted.size(); ++i) {
    const char c = formatted[i];
    const char next = i + 1 < formatted.size() ? formatted[i + 1] : '\0';
    // A UTF-8 letter first: a byte after its first may equal the infinity's code.
    if (std::size_t bytes = 1; LetterAt(formatted, i, bytes) >= 0x80) {
      for (std::size_t k = 0; k < bytes; ++k) b.Append(formatted[i + k]);
      i += bytes - 1;
    } else if (c == '\\' && (next == '.' || next == '_' || next == '^')) {
      b.Accent(next == '.' ? TAccent::Dot : next == '_' ? TAccent::Bar : TAccent::Hat);
      ++i;
    } else if (c == '_' && next == '@') {
      b.Normal();
      ++i;
    } else if (c == '_') {
      b.Subscript();
    } else if (c == '|') {
      b.Superscript();
    } else if (c == '*') {
      b.Emit("*", false, b.SuperscriptLevel());
    } else if (c == kInfinityCode) {
      b.Emit("\u221E", true, b.Level());
    } else {
      b.Append(c);
    }
  }
  b.Flush();
  return runs;
}

std::vector<TDisplayRun> NameDisplayRuns(const std::string& name) {
  if (!Options.ShowSubscripts) {
    if (name.empty()) return {};
    return {{name, false, 0, TAccent::None}};
  }
  std::string formatted = name;
  bool isSymbol = false;
  FormatNameForDisplay(formatted, 255, isSymbol);
  return DisplayRunsOfFormattedName(formatted, isSymbol);
}

}  // namespace kyv
