// The check that code names the catalogue messages rather than writing their
// numbers: a literal number passed as a message argument, or compared with or
// stored in a field that holds a message code. For check_layers.

#include "tools/message_numbers.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kyv::layers {

namespace fs = std::filesystem;

namespace {

enum class TKind { Word, Number, Mark };

struct TToken {
  TKind Kind;
  std::string Text;
  int Line;
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a blanked text; operators of two or three characters stay whole,
// so that "=" is never read out of "==" or "<=".
std::vector<TToken> Tokens(const std::string& text) {
  static const char* const kMarks[] = {
      "<<=", ">>=", "::", "->", "==", "!=", "<=", ">=", "&&", "||", "<<",
      ">>",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=", "++", "--"};
  std::vector<TToken> out;
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    TKind kind = TKind::Mark;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      kind = TKind::Number;
      while (end < text.size() && (IsWordChar(text[end]) || text[end] == '.' || text[end] == '\''))
        ++end;
    } else if (IsWordChar(c)) {
      kind = TKind::Word;
      while (end < text.size() && IsWordChar(text[end])) ++end;
    } else {
      for (const char* mark : kMarks)
        if (text.compare(i, std::char_traits<char>::length(mark), mark) == 0) {
          end = i + std::char_traits<char>::length(mark);
          break;
        }
    }
    out.push_back({kind, text.substr(i, end - i), line});
    i = end;
  }
  return out;
}

// The names the catalogue gives its messages ("#name kSomeName" lines).
std::set<std::string> CatalogueNames(const fs::path& catalogue) {
  std::set<std::string> names;
  std::ifstream in(catalogue);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag, name;
    if (words >> tag >> name && tag == "#name") names.insert(name);
  }
  return names;
}

bool IsKeyword(const std::string& word) {
  static const std::set<std::string> kKeywords = {
      "if",       "while",   "for",           "switch", "return", "sizeof",  "catch",
      "decltype", "alignof", "static_assert", "case",   "throw",  "noexcept"};
  return kKeywords.count(word) > 0;
}

// A literal written as a message: any number but 0, which means "no message".
bool IsMessageLiteral(const std::vector<TToken>& t, std::size_t at, std::size_t end) {
  if (at < end && t[at].Text == "-") ++at;
  if (at >= end || t[at].Kind != TKind::Number) return false;
  return t[at].Text.find_first_not_of('0') != std::string::npos;
}

// The number that IsMessageLiteral accepted, with its sign.
std::string LiteralText(const std::vector<TToken>& t, std::size_t at) {
  return t[at].Text == "-" ? "-" + t[at + 1].Text : t[at].Text;
}

// The end of the expression that starts at `at`: the ",", ";" or closing
// bracket that ends it.
std::size_t ExpressionEnd(const std::vector<TToken>& t, std::size_t at) {
  int depth = 0;
  for (; at < t.size(); ++at) {
    const std::string& s = t[at].Text;
    if (s == "(" || s == "[" || s == "{") ++depth;
    if (s == ")" || s == "]" || s == "}") {
      if (depth == 0) return at;
      --depth;
    }
    if ((s == "," || s == ";") && depth == 0) return at;
  }
  return at;
}

// The literal messages an expression gives: the expression itself, or the
// branches of a choice ("cond ? 392 : 393").
void MessageLiterals(const std::vector<TToken>& t, std::size_t begin, std::size_t end,
                     std::vector<std::size_t>& out) {
  if (IsMessageLiteral(t, begin, end)) {
    out.push_back(begin);
    return;
  }
  int depth = 0;
  std::size_t question = end;
  int choices = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const std::string& s = t[i].Text;
    if (s == "(" || s == "[" || s == "{") ++depth;
    if (s == ")" || s == "]" || s == "}") --depth;
    if (depth != 0) continue;
    if (s == "?" && choices++ == 0) question = i;
    if (s == ":" && question != end && --choices == 0) {
      MessageLiterals(t, question + 1, i, out);
      MessageLiterals(t, i + 1, end, out);
      return;
    }
  }
}

// A call's first argument that is a catalogue name alone (or its negative, a warning).
bool IsNameAlone(const std::vector<TToken>& t, std::size_t at, std::size_t end,
                 const std::set<std::string>& names) {
  if (at < end && t[at].Text == "-") ++at;
  return at + 1 == end && names.count(t[at].Text) > 0;
}

// The field or variable that ends at token `at`: its last word, and whether it
// is a member ("Err.CalcErrorCode", "q->Message") rather than a plain name.
struct THolder {
  std::string Word;
  bool Member = false;
  std::string Shown;
};

bool HolderBefore(const std::vector<TToken>& t, std::size_t at, THolder& h) {
  if (at >= t.size() || t[at].Kind != TKind::Word || IsKeyword(t[at].Text)) return false;
  h.Word = t[at].Text;
  h.Member = at > 0 && (t[at - 1].Text == "." || t[at - 1].Text == "->");
  h.Shown = h.Word;
  if (h.Member && at > 1 && t[at - 2].Kind == TKind::Word)
    h.Shown = t[at - 2].Text + t[at - 1].Text + h.Word;
  return true;
}

bool HolderAfter(const std::vector<TToken>& t, std::size_t at, THolder& h) {
  std::size_t last = at;
  while (last + 2 < t.size() && t[last].Kind == TKind::Word &&
         (t[last + 1].Text == "." || t[last + 1].Text == "->") && t[last + 2].Kind == TKind::Word)
    last += 2;
  if (last + 1 < t.size() && (t[last + 1].Text == "(" || t[last + 1].Text == "[")) return false;
  return HolderBefore(t, last, h);
}

struct TFileScan {
  std::string Name;
  std::vector<TToken> Tokens;
};

// What the sources teach: the functions that take a message number first and
// the fields and variables that hold one, each learned from a place that
// passes, compares or stores a catalogue name. A name declared in a header
// counts everywhere; any other (a helper or a lambda of one file, a local
// variable) counts only in the file that taught it.
struct TLearned {
  std::set<std::string> Functions, Holders;
  std::map<std::string, std::set<std::string>> FileFunctions, FileHolders;
  bool Function(const std::string& file, const std::string& name) const {
    if (Functions.count(name)) return true;
    auto it = FileFunctions.find(file);
    return it != FileFunctions.end() && it->second.count(name);
  }
  bool Holder(const std::string& file, const THolder& h) const {
    if (h.Member && Holders.count(h.Word)) return true;
    auto it = FileHolders.find(file);
    return it != FileHolders.end() && it->second.count(h.Word);
  }
};

bool IsStdCall(const std::vector<TToken>& t, std::size_t at) {
  return at >= 2 && t[at - 1].Text == "::" && t[at - 2].Text == "std";
}

bool IsCompareOrStore(const std::string& s) { return s == "==" || s == "!=" || s == "="; }

}  // namespace

std::vector<TViolation> CheckMessageNumbers(const fs::path& root, const TLayerOrder& order) {
  const std::set<std::string> names = CatalogueNames(root / "resources" / "messages.txt");
  std::vector<TFileScan> files;
  std::set<std::string> headerWords;  // words that a header calls or declares as functions
  for (const TCheckedFile& file : CheckedFiles(root, order)) {
    std::ifstream in(file.Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({file.Name, Tokens(Blank(text.str()))});
    if (file.Path.extension() == ".h") {
      const auto& t = files.back().Tokens;
      for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].Kind == TKind::Word && t[i + 1].Text == "(") headerWords.insert(t[i].Text);
    }
  }

  TLearned learned;
  for (const TFileScan& f : files) {
    const auto& t = f.Tokens;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i].Kind == TKind::Word && t[i + 1].Text == "(" && !IsKeyword(t[i].Text) &&
          !IsStdCall(t, i)) {
        const std::size_t end = ExpressionEnd(t, i + 2);
        if (IsNameAlone(t, i + 2, end, names)) {
          if (headerWords.count(t[i].Text))
            learned.Functions.insert(t[i].Text);
          else
            learned.FileFunctions[f.Name].insert(t[i].Text);
        }
      }
      if (i > 0 && IsCompareOrStore(t[i].Text)) {
        THolder h;
        const bool nameAfter =
            names.count(t[i + 1].Text) > 0 &&
            (i + 2 >= t.size() || (t[i + 2].Text != "(" && t[i + 2].Text != "."));
        const bool nameBefore = t[i].Text != "=" && names.count(t[i - 1].Text) > 0;
        if ((nameAfter && HolderBefore(t, i - 1, h)) || (nameBefore && HolderAfter(t, i + 1, h))) {
          if (h.Member)
            learned.Holders.insert(h.Word);
          else
            learned.FileHolders[f.Name].insert(h.Word);
        }
      }
    }
  }

  std::vector<TViolation> out;
  const std::string why = ": name it (a \"#name\" line in resources/messages.txt)";
  for (const TFileScan& f : files) {
    const auto& t = f.Tokens;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      const std::string place = f.Name + ":" + std::to_string(t[i].Line);
      if (t[i].Kind == TKind::Word && t[i + 1].Text == "(" && !IsStdCall(t, i) &&
          learned.Function(f.Name, t[i].Text)) {
        std::vector<std::size_t> literals;
        MessageLiterals(t, i + 2, ExpressionEnd(t, i + 2), literals);
        for (std::size_t at : literals)
          out.push_back(
              {place, "",
               "passes message " + LiteralText(t, at) + " to " + t[i].Text + " as a number" + why});
      }
      if (i == 0 || !IsCompareOrStore(t[i].Text)) continue;
      THolder h;
      if (HolderBefore(t, i - 1, h) && learned.Holder(f.Name, h)) {
        // A comparison's right side is one value; only a store takes a choice.
        std::vector<std::size_t> literals;
        if (t[i].Text == "=")
          MessageLiterals(t, i + 1, ExpressionEnd(t, i + 1), literals);
        else if (IsMessageLiteral(t, i + 1, t.size()))
          literals.push_back(i + 1);
        const std::string verb =
            t[i].Text == "=" ? "sets " + h.Shown + " to" : "compares " + h.Shown + " with";
        for (std::size_t at : literals)
          out.push_back(
              {place, "", verb + " message " + LiteralText(t, at) + " as a number" + why});
      } else if (t[i].Text != "=" && t[i - 1].Kind == TKind::Number &&
                 IsMessageLiteral(t, i - 1, i) && HolderAfter(t, i + 1, h) &&
                 learned.Holder(f.Name, h)) {
        out.push_back(
            {place, "",
             "compares " + h.Shown + " with message " + t[i - 1].Text + " as a number" + why});
      }
    }
  }
  return out;
}

}  // namespace kyv::layers
