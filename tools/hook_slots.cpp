// The hook slots of the source tree and who installs them, read from the
// text of the sources: declarations in headers, assignments anywhere.

#include "tools/hook_slots.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kyv::layers {

namespace fs = std::filesystem;

namespace {

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string Blank(const std::string& text) {
  std::string out = text;
  const std::size_t n = out.size();
  std::size_t i = 0;
  bool lineStart = true;
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (lineStart && c == '#') {
      std::size_t end = i;
      // A directive runs on over lines ended by a backslash.
      while (end < n && text[end] != '\n') {
        if (text[end] == '\\' && end + 1 < n && text[end + 1] == '\n') ++end;
        ++end;
      }
      blank(i, end);
      i = end;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      std::size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' && (i == 0 || !IsWord(text[i - 1]))) {
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      std::size_t end = text.find(close, open);
      end = end == std::string::npos ? n : end + close.size();
      blank(i + 1, end);
      i = end;
    } else if (c == '"' ||
               (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A quote after a digit is a digit separator (1'000).
      std::size_t k = i + 1;
      while (k < n && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i + 1, std::min(k, n));
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

namespace {

std::string Squeeze(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A statement at namespace or record scope, with where it stands.
struct TStatement {
  std::string Text;      // squeezed
  std::string Record;    // the innermost record around it, "" at namespace scope
  bool Derived = false;  // that record derives from another (a window, a dialog)
};

// A function body: its name and extent, and its head (the parameters).
struct TFunctionSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::string Name;
  std::string Head;
  bool ConstructorOfLocalRecord = false;
};

struct TScan {
  std::vector<TStatement> Statements;
  std::vector<TFunctionSpan> Functions;
};

enum class TScope { Namespace, Record, Function, Other };

// The name before the first "(" of a function's head: "TKYV_D::FormCreate".
std::string FunctionName(const std::string& head) {
  const std::size_t paren = head.find('(');
  if (paren == std::string::npos) return {};
  std::size_t end = paren;
  while (end > 0 && head[end - 1] == ' ') --end;
  std::size_t begin = end;
  while (begin > 0 && (IsWord(head[begin - 1]) || head[begin - 1] == ':' || head[begin - 1] == '~'))
    --begin;
  return head.substr(begin, end - begin);
}

// Walks the braces of a blanked file: the statements of namespace and record
// scope, and the span and name of each function body.
TScan ScanScopes(const std::string& text, bool sourceFile) {
  static const std::regex record(
      R"((?:^|\s)(?:struct|class|union)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)[^()]*$)");
  TScan scan;
  struct TOpen {
    TScope Scope;
    std::string Record;
    std::size_t Function = 0;  // index into scan.Functions for a Function scope
    bool Derived = false;
    std::string Head;  // the statement before the brace
  };
  static const std::regex functionHead(
      R"(\)\s*(?:const|noexcept|override|final|mutable|&|&&|\s)*(?:->[^{]*)?$|\)$)");
  std::vector<TOpen> stack;
  std::set<std::string> localRecords;
  std::string statement;
  auto scope = [&] { return stack.empty() ? TScope::Namespace : stack.back().Scope; };
  auto innermostRecord = [&]() -> const TOpen* {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (it->Scope == TScope::Record) return &*it;
    return nullptr;
  };
  auto recordName = [&]() -> std::string {
    const TOpen* r = innermostRecord();
    return r ? r->Record : std::string();
  };
  int parens = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const TScope here = scope();
    const bool outside = here == TScope::Namespace || here == TScope::Record;
    if (c == '(') ++parens;
    if (c == ')') parens = std::max(0, parens - 1);
    if (c == '{') {
      const std::string head = Squeeze(statement);
      statement.clear();
      TOpen open{TScope::Other, {}, 0, false, head};
      std::smatch m;
      if (!outside) {
        open.Scope = here == TScope::Function ? TScope::Other : here;
        if (!stack.empty()) open.Function = stack.back().Function;
        if (here == TScope::Function) open.Scope = TScope::Function;
      } else if (StartsWith(head, "namespace") || StartsWith(head, "inline namespace") ||
                 StartsWith(head, "extern \"") || head == "extern") {
        open.Scope = TScope::Namespace;
      } else if (!StartsWith(head, "enum") && std::regex_search(head, m, record)) {
        open.Scope = TScope::Record;
        open.Record = m[1];
        open.Derived = head.find(" : ", head.find(open.Record)) != std::string::npos ||
                       head.find(": ", head.find(open.Record)) != std::string::npos;
        if (sourceFile) localRecords.insert(open.Record);
      } else if (parens == 0 && std::regex_search(head, functionHead) &&
                 (head.find('=') == std::string::npos || head.find('=') > head.find('(') ||
                  head.find("operator") != std::string::npos)) {
        std::string name = FunctionName(head);
        const std::string record = recordName();
        if (here == TScope::Record && !record.empty() && name.find("::") == std::string::npos)
          name = record + "::" + name;
        TFunctionSpan span{i, text.size(), name, head, false};
        const std::size_t colons = name.rfind("::");
        if (colons != std::string::npos) {
          const std::string owner = name.substr(0, colons);
          const std::string leaf = name.substr(colons + 2);
          const std::size_t ownerLeaf = owner.rfind("::");
          const std::string ownerName =
              ownerLeaf == std::string::npos ? owner : owner.substr(ownerLeaf + 2);
          span.ConstructorOfLocalRecord = leaf == ownerName && localRecords.count(ownerName) > 0;
        }
        scan.Functions.push_back(span);
        open.Scope = TScope::Function;
        open.Function = scan.Functions.size() - 1;
      }
      if (open.Scope == TScope::Other && here == TScope::Function) open.Scope = TScope::Function;
      stack.push_back(open);
      continue;
    }
    if (c == '}') {
      if (!stack.empty()) {
        const TOpen closed = stack.back();
        stack.pop_back();
        if (closed.Scope == TScope::Function &&
            (stack.empty() || stack.back().Scope != TScope::Function))
          scan.Functions[closed.Function].End = i + 1;
        // A brace initialiser at namespace or record scope ends in ";": keep
        // its statement whole ("std::function<void()> Hook{};").
        if (closed.Scope == TScope::Other &&
            (scope() == TScope::Namespace || scope() == TScope::Record)) {
          statement = closed.Head + "{}";
          continue;
        }
      }
      statement.clear();
      continue;
    }
    if (!outside) continue;
    if (c == ';' && parens == 0) {
      const TOpen* r = innermostRecord();
      scan.Statements.push_back(
          {Squeeze(statement), r ? r->Record : std::string(), r && r->Derived});
      statement.clear();
      continue;
    }
    if (c == ':' && here == TScope::Record) {
      // "public:" ends nothing but must not start the next statement.
      const std::string s = Squeeze(statement);
      if (s == "public" || s == "private" || s == "protected" || s == "signals" ||
          s == "public slots" || s == "private slots" || s == "protected slots") {
        statement.clear();
        continue;
      }
    }
    statement += c;
  }
  return scan;
}

// The end of the template argument list that opens at text[open] ('<').
std::size_t CloseAngle(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '<' || text[i] == '(') ++depth;
    if (text[i] == '>' || text[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return std::string::npos;
}

std::string DropQualifiers(std::string s, bool& isStatic, bool& isExtern) {
  isStatic = isExtern = false;
  for (bool again = true; again;) {
    again = false;
    for (const char* q : {"static ", "extern ", "inline ", "mutable ", "constinit "}) {
      if (StartsWith(s, q)) {
        if (std::string(q) == "static ") isStatic = true;
        if (std::string(q) == "extern ") isExtern = true;
        s.erase(0, std::string(q).size());
        again = true;
      }
    }
  }
  return s;
}

// The name a statement declares when it declares a variable of a function
// type (std::function, a function pointer, or an alias of either, or an array
// of them); "" otherwise.
std::string FunctionVariable(const std::string& s, const std::set<std::string>& aliases) {
  static const std::regex pointer(
      R"(^[\w:<>,\s\*&]*?\(\s*\*\s*(\w+)\s*\)\s*\([^=]*\)\s*(?:=.*|\{\})?$)");
  static const std::regex named(R"(^\s*(\w+)\s*(?:=.*|\{.*\})?$)");
  std::smatch m;
  auto after = [&](std::size_t from) -> std::string {
    const std::string rest = s.substr(from);
    return std::regex_match(rest, m, named) ? std::string(m[1]) : std::string();
  };
  if (StartsWith(s, "std::function<")) {
    const std::size_t close = CloseAngle(s, s.find('<'));
    return close == std::string::npos ? std::string() : after(close + 1);
  }
  if (StartsWith(s, "std::array<")) {
    const std::size_t close = CloseAngle(s, s.find('<'));
    if (close == std::string::npos) return {};
    const std::string inner = s.substr(11, close - 11);
    const std::size_t comma = inner.rfind(',');
    if (comma == std::string::npos) return {};
    std::string element = Squeeze(inner.substr(0, comma));
    if (StartsWith(element, "std::function<") || aliases.count(element) > 0)
      return after(close + 1);
    return {};
  }
  if (std::regex_match(s, m, pointer)) return m[1];
  static const std::regex aliased(R"(^(?:const\s+)?(\w+)\s+(\w+)\s*(?:=.*|\{.*\})?$)");
  if (std::regex_match(s, m, aliased) && aliases.count(m[1]) > 0) return m[2];
  return {};
}

// The record type and name of a global instance: "extern TSolveSteps
// SolveSteps", "extern std::array<TPrintWindowHooks, 11> PrintWindows".
bool GlobalInstance(const std::string& s, std::string& type, std::string& name) {
  static const std::regex plain(R"(^extern (?:const )?(\w+) (\w+)$)");
  static const std::regex array(R"(^extern std::array<\s*(\w+)\s*,[^>]*> (\w+)$)");
  std::smatch m;
  if (std::regex_match(s, m, plain) || std::regex_match(s, m, array)) {
    type = m[1];
    name = m[2];
    return true;
  }
  return false;
}

struct TFileText {
  const TCheckedFile* File = nullptr;
  std::string Text;  // blanked
  TScan Scan;
};

// The function around an offset; "" outside every function.
const TFunctionSpan* FunctionAt(const TScan& scan, std::size_t at) {
  const TFunctionSpan* best = nullptr;
  for (const TFunctionSpan& f : scan.Functions)
    if (f.Begin <= at && at < f.End && (!best || f.Begin >= best->Begin)) best = &f;
  return best;
}

// The assignment's right side clears the slot rather than fills it.
bool ClearsSlot(const std::string& text, std::size_t afterEquals) {
  std::size_t k = afterEquals;
  while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
  auto followedByEnd = [&](std::size_t from) {
    while (from < text.size() && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
    return from < text.size() && (text[from] == ';' || text[from] == ')' || text[from] == ',');
  };
  if (text.compare(k, 7, "nullptr") == 0 && followedByEnd(k + 7)) return true;
  if (text.compare(k, 2, "{}") == 0 && followedByEnd(k + 2)) return true;
  return false;
}

// The lvalue that ends just before `end`: "A.B", "A[2].B", "x->B", "T::B",
// "B"; its pieces split at "." and "->", the brackets dropped.
struct TTarget {
  std::vector<std::string> Pieces;
  std::size_t Begin = 0;
};

TTarget TargetBefore(const std::string& text, std::size_t end) {
  TTarget target;
  std::size_t i = end;
  auto skipSpace = [&] {
    while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
  };
  skipSpace();
  std::string current;
  for (;;) {
    if (i > 0 && text[i - 1] == ']') {
      int depth = 0;
      while (i > 0) {
        --i;
        if (text[i] == ']') ++depth;
        if (text[i] == '[' && --depth == 0) break;
      }
      skipSpace();
    }
    std::size_t wordEnd = i;
    while (i > 0 && (IsWord(text[i - 1]) || (text[i - 1] == ':' && i > 1 && text[i - 2] == ':'))) {
      if (text[i - 1] == ':')
        i -= 2;
      else
        --i;
    }
    if (i == wordEnd) break;
    target.Pieces.insert(target.Pieces.begin(), text.substr(i, wordEnd - i));
    target.Begin = i;
    skipSpace();
    if (i > 0 && text[i - 1] == '.') {
      --i;
      skipSpace();
      continue;
    }
    if (i > 1 && text[i - 1] == '>' && text[i - 2] == '-') {
      i -= 2;
      skipSpace();
      continue;
    }
    break;
  }
  return target;
}

std::string LastPiece(const std::string& name);

// The names a statement of a record declares as data members: "class
// TPrintProgressDlg* Progress = nullptr" declares Progress; a function, a
// type or an alias declares none here.
std::vector<std::string> MemberNames(const std::string& statement) {
  std::string s = statement;
  for (const char* skip : {"using ", "typedef ", "friend ", "enum ", "template"})
    if (StartsWith(s, skip)) return {};
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '<' || c == '(' || c == '[') ++depth;
    if (c == '>' || c == ')' || c == ']') --depth;
    if (depth == 0 && (c == '=' || c == '{')) {
      s.resize(i);
      break;
    }
  }
  if (s.find('(') != std::string::npos) return {};
  std::vector<std::string> names;
  // "int a, b": each declarator after the type.
  std::size_t from = 0;
  depth = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && (s[i] == '<' || s[i] == '[')) ++depth;
    if (i < s.size() && (s[i] == '>' || s[i] == ']')) --depth;
    if (i < s.size() && !(s[i] == ',' && depth == 0)) continue;
    std::string part = s.substr(from, i - from);
    const std::size_t bracket = part.find('[');
    if (bracket != std::string::npos) part.resize(bracket);
    std::size_t end = part.size();
    while (end > 0 && !IsWord(part[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && IsWord(part[begin - 1])) --begin;
    if (begin < end && (begin > 0 || !names.empty()))
      names.push_back(part.substr(begin, end - begin));
    from = i + 1;
  }
  return names;
}

// Whether `name` inside the function at `at` is one of the function's own:
// a parameter, a local declared before `at`, or a member of the function's
// record. Such a name only looks like a global record's instance.
bool OwnName(const std::string& text, const TFunctionSpan* function, std::size_t at,
             const std::string& name, const std::map<std::string, std::set<std::string>>& members) {
  if (!function) return false;
  const std::regex declared(
      "(?:^|[;{}(,])\\s*(?:const\\s+)?[\\w:]+(?:<[^;{}()]*>)?(?:\\s*[*&]+\\s*|\\s+)" + name +
      "\\s*(?:[=;{(:,)\\[])");
  const std::string before = text.substr(function->Begin, at - function->Begin);
  if (std::regex_search(function->Head, declared) || std::regex_search(before, declared))
    return true;
  const std::size_t colons = function->Name.rfind("::");
  if (colons == std::string::npos) return false;
  const std::string owner = LastPiece(function->Name.substr(0, colons));
  const auto it = members.find(owner);
  return it != members.end() && it->second.count(name) > 0;
}

// The declaration that an assignment is part of: a type name stands before
// its target ("TFileQuestionHook FileQuestionHook = ...").
bool DeclaresTarget(const std::string& text, std::size_t begin) {
  std::size_t i = begin;
  while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
  if (i == 0) return false;
  const char c = text[i - 1];
  return IsWord(c) || c == '>' || c == '*' || c == '&';
}

std::string LastPiece(const std::string& name) {
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace

std::vector<THookSlot> FindHookSlots(const fs::path& root, const TLayerOrder& order) {
  std::vector<TFileText> files;
  const std::vector<TCheckedFile> checked = CheckedFiles(root, order);
  for (const TCheckedFile& file : checked) {
    TFileText f;
    f.File = &file;
    f.Text = Blank(ReadAll(file.Path));
    f.Scan = ScanScopes(f.Text, file.Path.extension() == ".cpp");
    files.push_back(std::move(f));
  }

  // The aliases of function types, from every header.
  std::set<std::string> aliases;
  static const std::regex usingFunction(
      R"(^using (\w+) = (?:std::function<.*|[^=]*\(\s*\*\s*\)\s*\(.*))");
  static const std::regex typedefPointer(R"(^typedef [^;]*\(\s*\*\s*(\w+)\s*\)\s*\(.*)");
  for (const TFileText& f : files) {
    if (f.File->Path.extension() != ".h") continue;
    for (const TStatement& s : f.Scan.Statements) {
      std::smatch m;
      if (std::regex_match(s.Text, m, usingFunction) || std::regex_match(s.Text, m, typedefPointer))
        aliases.insert(m[1]);
    }
  }

  // The global instances of records, by record type.
  std::map<std::string, std::vector<std::string>> instances;
  for (const TFileText& f : files) {
    if (f.File->Path.extension() != ".h") continue;
    for (const TStatement& s : f.Scan.Statements) {
      std::string type, name;
      if (s.Record.empty() && GlobalInstance(s.Text, type, name) && aliases.count(type) == 0)
        instances[type].push_back(name);
    }
  }

  // The data members of every record, by record name: a member named like
  // a global instance hides the instance in its record's functions.
  std::map<std::string, std::set<std::string>> members;
  for (const TFileText& f : files)
    for (const TStatement& s : f.Scan.Statements)
      if (!s.Record.empty())
        for (const std::string& name : MemberNames(s.Text)) members[s.Record].insert(name);

  // The slots, as declared.
  std::vector<THookSlot> slots;
  std::map<std::string, std::size_t> byName;                      // "A.B", "B", "T::B"
  std::map<std::string, std::vector<std::size_t>> windowMembers;  // member name -> per-window slots
  std::map<std::string, std::vector<std::size_t>> ofInstance;     // record instance -> its slots
  std::map<std::size_t, std::string> slotFolder;
  auto add = [&](const std::string& name, const TFileText& f, bool perWindow) {
    if (byName.count(name)) return byName[name];
    slots.push_back({name, f.File->Name, perWindow, false, {}});
    byName[name] = slots.size() - 1;
    slotFolder[slots.size() - 1] = f.File->Folder;
    return slots.size() - 1;
  };
  for (const TFileText& f : files) {
    if (f.File->Path.extension() != ".h") continue;
    for (const TStatement& s : f.Scan.Statements) {
      bool isStatic = false, isExtern = false;
      const std::string text = DropQualifiers(s.Text, isStatic, isExtern);
      if (StartsWith(text, "using ") || StartsWith(text, "typedef ") || StartsWith(text, "friend "))
        continue;
      const std::string variable = FunctionVariable(text, aliases);
      if (variable.empty()) continue;
      if (s.Record.empty()) {
        if (isExtern) add(variable, f, false);
        continue;
      }
      if (isStatic) {
        add(s.Record + "::" + variable, f, false);
        continue;
      }
      if (auto it = instances.find(s.Record); it != instances.end()) {
        for (const std::string& instance : it->second)
          ofInstance[instance].push_back(add(instance + "." + variable, f, false));
        continue;
      }
      if (f.File->Window && s.Derived) {
        slots.push_back({s.Record + "::" + variable, f.File->Name, true, false, {}});
        slotFolder[slots.size() - 1] = f.File->Folder;
        windowMembers[variable].push_back(slots.size() - 1);
      }
    }
  }

  // The assignments to them.
  static const std::regex reference(R"(\b\w+\s*&\s*(\w+)\s*=\s*(\w+)\s*;)");
  for (const TFileText& f : files) {
    const std::string& text = f.Text;
    // A local reference to a record's global instance ("TTableCommands& c =
    // TableCommands;") fills the instance's slots through its name.
    std::map<std::string, std::string> referenceTo;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), reference);
         it != std::sregex_iterator(); ++it)
      if (ofInstance.count((*it)[2]) > 0) referenceTo[(*it)[1]] = (*it)[2];
    for (std::size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
      const char before = at > 0 ? text[at - 1] : ' ';
      const char after = at + 1 < text.size() ? text[at + 1] : ' ';
      if (after == '=' || std::string("=!<>+-*/%&|^").find(before) != std::string::npos) continue;
      const TTarget target = TargetBefore(text, at);
      if (target.Pieces.empty() || ClearsSlot(text, at + 1)) continue;
      const TFunctionSpan* function = FunctionAt(f.Scan, at);
      const bool declared = DeclaresTarget(text, target.Begin);
      THookInstall install{f.File->Name, function ? function->Name : ""};
      if (function && function->ConstructorOfLocalRecord)
        install.Function += " (static initialisation)";
      auto record = [&](std::size_t slot) {
        auto& list = slots[slot].Installs;
        if (std::find(list.begin(), list.end(), install) == list.end()) list.push_back(install);
      };
      const auto& p = target.Pieces;
      if (p.size() == 1) {
        // A global, or a static member ("T::B", or "B" in a member function
        // of T); a declaration counts only at file scope, where it is the
        // slot's own definition. A whole record assigned fills each slot.
        const std::string name = StartsWith(p[0], "kyv::") ? p[0].substr(5) : p[0];
        if (declared && function) continue;
        if (auto it = byName.find(name); it != byName.end()) {
          if (!OwnName(text, function, at, name, members)) record(it->second);
        } else if (auto whole = ofInstance.find(name); whole != ofInstance.end()) {
          if (!OwnName(text, function, at, name, members))
            for (std::size_t slot : whole->second) record(slot);
        } else if (function && function->Name.find("::") != std::string::npos) {
          const std::string owner = function->Name.substr(0, function->Name.rfind("::"));
          if (auto member = byName.find(owner + "::" + name); member != byName.end())
            record(member->second);
        }
        continue;
      }
      if (declared) continue;
      // A global instance's slot is written as the instance and its member:
      // "x.Progress.CreateWindow" fills x's member, not the instance's.
      const std::string written = LastPiece(p[p.size() - 2]);
      std::string object = written;
      bool ofGlobal = p.size() == 2;
      if (ofGlobal) {
        if (auto it = referenceTo.find(written);
            it != referenceTo.end() && !byName.count(written + "." + p.back()))
          object = it->second;
        else if (OwnName(text, function, at, written, members))
          ofGlobal = false;
      }
      const std::string member = p.back();
      if (auto it = byName.find(object + "." + member); it != byName.end()) {
        if (ofGlobal) record(it->second);
        continue;
      }
      if (auto it = windowMembers.find(member); it != windowMembers.end())
        for (std::size_t slot : it->second)
          if (slotFolder[slot] != f.File->Folder) record(slot);
    }
  }

  // A member of a window class counts only when another folder fills it on
  // a live window; its own window's callbacks are no hooks.
  std::vector<THookSlot> out;
  for (THookSlot& slot : slots) {
    if (slot.PerWindow && slot.Installs.empty()) continue;
    slot.Seam = std::find(order.Seams.begin(), order.Seams.end(), slot.Name) != order.Seams.end();
    out.push_back(std::move(slot));
  }
  return out;
}

std::string HookListing(const std::vector<THookSlot>& slots) {
  std::ostringstream out;
  out << "# Every hook slot of the tree: a function that one layer declares and calls and\n"
         "# another installs, with the places that install it (file: function). Made by\n"
         "# `check_layers --write-hooks ROOT`; the layer_check test fails when this file\n"
         "# is not what the sources give, or when nothing installs a slot. Per-window\n"
         "# slots (a window's member that another folder sets) are matched by name.\n";
  std::string header;
  for (const THookSlot& slot : slots) {
    if (slot.Header != header) {
      header = slot.Header;
      out << "\n" << header << "\n";
    }
    out << "  " << slot.Name << (slot.PerWindow ? "  (per window)" : "") << "\n";
    if (slot.Installs.empty())
      out << (slot.Seam ? "      (a seam: tests replace it)\n" : "      NOT INSTALLED\n");
    std::vector<std::string> lines;
    for (const THookInstall& install : slot.Installs)
      lines.push_back(install.File + ": " +
                      (install.Function.empty() ? "(its definition)" : install.Function));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out << "      " << line << "\n";
  }
  return out.str();
}

std::vector<TViolation> CheckHookSlots(const std::vector<THookSlot>& slots,
                                       const TLayerOrder& order) {
  std::vector<TViolation> out;
  for (const std::string& seam : order.Seams)
    if (std::none_of(slots.begin(), slots.end(),
                     [&](const THookSlot& s) { return s.Name == seam; }))
      out.push_back({"layers.txt", "", "the seam " + seam + " is no hook slot"});
  for (const THookSlot& slot : slots) {
    if (slot.Installs.empty() && !slot.Seam)
      out.push_back({slot.Header, "", "nothing installs the hook " + slot.Name});
    for (const THookInstall& install : slot.Installs)
      if (install.Function.find("(static initialisation)") != std::string::npos)
        out.push_back(
            {install.File, "", "installs the hook " + slot.Name + " by static initialisation"});
  }
  return out;
}

}  // namespace kyv::layers
