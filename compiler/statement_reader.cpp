// Reads the Equations text for the compile: lines, statements, comments,
// $INCLUDE files, and the order in which each statement is handled.

#include "compiler/statement_reader.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>

#include "compiler/char_scan.h"
#include "compiler/common_import.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_equation.h"
#include "compiler/directives.h"
#include "compiler/duplicate_loops.h"
#include "compiler/equation_document.h"
#include "compiler/module_calls.h"
#include "compiler/module_units.h"
#include "compiler/reusable_equations.h"
#include "compiler/routine_headers.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/comment_list.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/warnings.h"
#include "platform/user_interface.h"

namespace kyv {

TReaderState Reader;
TIncludeServices IncludeServices;

namespace {

constexpr std::size_t kMaxLine = 253;

constexpr const char* kIncludeFilter =
    "Text files (.TXT)|*.TXT|KYV Library files (.LIB)|*.LIB|FORTRAN DLLs (.FDL)|*.FDL|"
    "C/Pascal functions (.DLF)|*.DLF|C/Pascal procs (.DLP)|*.DLP|"
    "Variable Info files (*.VAR)|*.VAR";

// While a long line is only measured, comments are neither recorded nor coloured.
bool MeasuringOnly = false;

// The offsets of the current statement are those of the Equations text
// (not of an included file or a Diagram statement).
bool PositionsExact() { return !Compile.IncludeFileActive && !Reader.StatementFromQueue; }

// Whether a line of the Equations text or of an included file holds more
// letters than a line may. A long line may still be short enough without
// its comments. Only measured here: the statement reader removes them for
// real, so that a comment left open at the end of the line goes on to the
// next one.
bool LineTooLong(const std::string& line, int32_t lineStart) {
  if (!LongerThanCharacters(line, kMaxLine)) return false;
  const uint8_t kind = Reader.CommentKind;
  const int32_t depth = Reader.CommentDepth;
  const int32_t startOffset = Reader.CommentStartOffset;
  const int32_t endOffset = Reader.CommentEndOffset;
  MeasuringOnly = true;
  const bool tooLong = LongerThanCharacters(StripComments(line, lineStart), kMaxLine);
  MeasuringOnly = false;
  Reader.CommentKind = kind;
  Reader.CommentDepth = depth;
  Reader.CommentStartOffset = startOffset;
  Reader.CommentEndOffset = endOffset;
  return tooLong;
}

void RecordComment(bool isQuote) {
  if (MeasuringOnly || Compile.LibraryLoading || Compile.IncludeFileActive ||
      Reader.StatementFromQueue)
    return;
  const int32_t start = Reader.CommentStartOffset;
  const int32_t end = Reader.CommentEndOffset;
  const std::string& text = ReaderText();
  if (!(start + 1 < end) || end > static_cast<int32_t>(text.size())) return;
  TCommentRecord record;
  record.First = start + 1;
  record.Last = end;
  record.Bang = text[record.First] == '!';
  EquationDocument().ColorRange(start, end + 1, record.Bang ? 2 : 1);
  if (text[record.First] == '[') {
    std::string_view body(text.data() + record.First, std::min<int32_t>(end - record.First, 500));
    std::size_t close = body.find(']');
    if (close != std::string_view::npos) {
      Reader.UnitsComment = CutToCharacters(std::string(body.substr(1, close - 1)), kNameLength);
      Reader.UnitsCommentLine = Compile.CurrentLineNumber;
    }
  }
  record.IsQuote = isQuote;
  int32_t sum = 0;
  for (int32_t i = record.First; i <= record.Last; ++i) sum += static_cast<unsigned char>(text[i]);
  record.CharSum = sum;
  // A comment the user moved keeps its place: the first kept record with
  // the same sum and length, used once.
  for (TCommentRecord& moved : Comments.MovedCommentList) {
    if (moved.CharSum != 0 && moved.CharSum == sum && moved.Last - moved.First == end - start - 1) {
      record.OffsetX = moved.OffsetX;
      record.OffsetY = moved.OffsetY;
      moved.CharSum = 0;
      break;
    }
  }
  if (!WithMemoryGuard([&] { Comments.CommentList.push_back(record); }))
    Err.CalcErrorCode = kErrOutOfMemory;
}

// The next comment delimiter from `from` for the current comment kind.
std::size_t NextCommentDelimiter(const std::string& text, std::size_t from) {
  std::size_t best = std::string::npos;
  if (Reader.CommentKind != 2) best = std::min(text.find('{', from), text.find('}', from));
  if (Reader.CommentKind != 1) best = std::min(best, text.find('"', from));
  return best;
}

// The upper-cased extension with its dot, at most four characters.
std::string UpperExtension(const std::string& name) {
  std::string ext = std::filesystem::path(NormalizeSeparators(name)).extension().string();
  return CutText(UpperCase(ext), 4);
}

int32_t FilterIndexFor(const std::string& ext) {
  if (ext == ".LIB") return 2;
  if (ext == ".FDL") return 3;
  if (ext == ".DLF") return 4;
  if (ext == ".DLP") return 5;
  if (ext == ".VAR") return 6;
  return 1;
}

// The lines of an included text file as the engine's Windows-1252 (a
// UTF-8 file is decoded); the characters it cannot hold are a warning.
std::vector<std::string> IncludedLines(const std::string& name, const std::string& bytes) {
  int32_t unheld = 0;
  std::vector<std::string> lines = TextLines(WithoutTextModelEnd(TextFileToUtf8(bytes, unheld)));
  if (unheld > 0) {
    const std::array<std::string, 4> args = Err.MessageArgs;
    Err.MessageArgs[0] = TextFromPath(name);
    Err.MessageArgs[1] = std::to_string(unheld);
    AddWarning(GetMessageText(kMsgUnheldCharactersRead));
    Err.MessageArgs = args;
  }
  if (const std::string stray = StrayBytesWarning(bytes, TextFromPath(name)); !stray.empty())
    AddWarning(stray);
  return lines;
}

// The path that FileExistsInLibraryPath found for a name.
std::string ResolvedPath(const std::string& name) {
  std::string found = FindFileNoCase(NormalizeSeparators(name));
  if (!found.empty()) return found;
  for (const auto& folder : LibraryFolders.Folders) {
    found = FindFileNoCase(NormalizeSeparators(folder) + "/" + NormalizeSeparators(name));
    if (!found.empty()) return found;
  }
  return NormalizeSeparators(name);
}

// Asks for a file that replaces a missing include file and writes its path
// into the Equations text. Returns the new name, or "" when the user
// declined.
std::string BrowseForMissingInclude(const std::string& name) {
  Err.MessageArgs[0] = CutToCharacters(name, kArgumentLength);
  if (Automation.MacroRunning) return {};
  if (ShowMessageBox(GetMessageText(kAskBrowseForFile), 6, true) != platform::mrYes) return {};
  if (!IncludeServices.BrowseForIncludeFile) return {};
  std::string chosen =
      IncludeServices.BrowseForIncludeFile(name, kIncludeFilter, FilterIndexFor(UpperExtension(name)));
  if (chosen.empty()) return {};
  AddLibraryFolder(std::filesystem::path(chosen).parent_path().string());
  TEquationDocument& doc = EquationDocument();
  const std::string text = doc.Text();
  const std::size_t at = UpperCase(text).find(UpperCase(name));
  if (at != std::string::npos) {
    int32_t line = doc.LineFromChar(static_cast<int32_t>(at));
    std::string lineText = doc.LineText(line);
    std::size_t column = UpperCase(lineText).find(UpperCase(name));
    if (column != std::string::npos) {
      const std::string written = TextFromPath(chosen);
      lineText.replace(column, name.size(), written);
      doc.ReplaceLine(line, lineText);
      int32_t shift = static_cast<int32_t>(written.size()) - static_cast<int32_t>(name.size());
      Reader.ReadPosition += shift;
      TakeEquationText(doc);
    }
  }
  AppState.ModelSaved = false;
  return chosen;
}

// Reads an included text file statement by statement.
void IncludeTextFile(const std::string& path) {
  std::string bytes;
  errno = 0;
  if (!ReadWholeFile(path, bytes)) {
    // Compiling on without the file would solve only part of the model:
    // the compile stops at the $INCLUDE line instead.
    const int code = errno;
    Err.CalcErrorText.clear();
    const int32_t io = IOResultFromErrno(code);
    SetError(IOFailureMessage(io, kErrUnexpectedIO), std::to_string(io));
    ReportCompileError();
    return;
  }
  std::vector<std::string> lines = IncludedLines(path, bytes);
  // A zero byte ends no line and starts none: a file that holds one is no
  // text, and taking its lines up to it would compile part of it.
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find('\0') != std::string::npos) {
      Err.CalcErrorText.clear();
      SetError(kErrZeroByteInText, TextFromPath(path), std::to_string(k + 1));
      ReportCompileError();
      return;
    }
  Reader.IncludedLine = 0;
  const char savedSource = Chars.SourceDecimalSeparator;
  Chars.SourceDecimalSeparator = Chars.DecimalSeparator;
  std::size_t next = 0;
  if (!lines.empty()) {
    std::string first = lines[next++];
    if (first.rfind("{$DS", 0) == 0 && first.size() >= 5) {
      Chars.SourceDecimalSeparator = first[4] == ',' ? ',' : '.';
      first.erase(0, std::min<std::size_t>(6, first.size()));
    }
    ConvertListSeparators(first);
    Reader.PendingStatement = first;
  }
  Compile.IncludeFileActive = true;
  // The first line stands as the pending statement: it is measured as the
  // others are.
  bool measure = !lines.empty();
  while (Err.CalcErrorCode == 0) {
    std::string statement;
    if (!Reader.PendingStatement.empty()) {
      statement = Reader.PendingStatement;
      Reader.FromPending = true;
    } else if (next < lines.size()) {
      statement = lines[next++];
      ConvertListSeparators(statement);
      Reader.FromPending = false;
      measure = true;
    } else {
      break;
    }
    Reader.IncludedLine = static_cast<int32_t>(next);
    Reader.IncludedText = statement;
    if (statement.empty()) {
      Reader.PendingStatement.clear();
      continue;
    }
    // Refused as a line of the Equations text is: cut, it would compile
    // as another equation.
    if (measure && LineTooLong(statement, 0)) {
      Err.CalcErrorText.clear();
      SetError(kErrLineTooLong);
      ReportCompileError();
      break;
    }
    measure = false;
    ProcessEquationLine(statement);
  }
  Reader.PendingStatement.clear();
  Reader.FromPending = false;
  Compile.IncludeFileActive = false;
  Reader.IncludedFile.clear();
  Reader.IncludedText.clear();
  Reader.IncludedLine = 0;
  Chars.SourceDecimalSeparator = savedSource;
}

// Compiles an equation library through the Equations document and puts the
// user's text back afterwards; the user's text stays in memory, never on
// the clipboard. The library's compile runs the compile driver again, so
// everything of this compile that it resets is kept aside meanwhile.
void IncludeLibrary(const std::string& path) {
  TEquationDocument& doc = EquationDocument();
  TProgramUnit* main = Model.MainProgramUnit;
  TReaderState savedReader;
  std::string userText;
  std::vector<TCommentRecord> savedComments;
  TWarningsState savedWarnings;
  if (!WithMemoryGuard([&] {
        savedReader = Reader;
        userText = doc.Text();
        savedComments = Comments.CommentList;
        savedWarnings = Warnings;
      })) {
    Err.CalcErrorCode = 0;
    ShowMessageBox(GetMessageText(kErrNotEnoughMemory), 1, true);
    Err.CalcErrorCode = kErrOutOfMemory;
    return;
  }
  const TCompileState savedFlags = [] {
    TCompileState flags;
    flags.CheckMode = Compile.CheckMode;
    flags.CheckOnlyCompile = Compile.CheckOnlyCompile;
    flags.EquationsCompiled = Compile.EquationsCompiled;
    flags.SolutionAvailable = Compile.SolutionAvailable;
    flags.MainEquationsSeen = Compile.MainEquationsSeen;
    flags.StatementStart = Compile.StatementStart;
    flags.StatementEnd = Compile.StatementEnd;
    flags.CurrentLineNumber = Compile.CurrentLineNumber;
    flags.CompileStartTime = Compile.CompileStartTime;
    flags.CurrentEquation = Compile.CurrentEquation;
    return flags;
  }();
  EquationPtr mainChain = main ? std::move(main->FirstEquation) : nullptr;
  TEquationRecord* mainLast = main ? main->LastEquation : nullptr;
  TSetAsideIndex reusableIndex = SetReusableIndexAside();
  EquationPtr reusable = std::move(Compile.ReusableEquations);
  if (main) main->LastEquation = nullptr;

  Compile.LibraryLoading = true;
  Compile.IncludeFileActive = true;
  IncludeServices.LoadLibraryFile(path, true);
  const int32_t error = Err.CalcErrorCode;

  // What the library compiled outside its routines follows the equations
  // read so far.
  if (main) {
    EquationPtr libraryChain = std::move(main->FirstEquation);
    TEquationRecord* libraryLast = main->LastEquation;
    main->FirstEquation = std::move(mainChain);
    main->LastEquation = mainLast;
    if (libraryChain) {
      if (mainLast) mainLast->Next = std::move(libraryChain);
      else main->FirstEquation = std::move(libraryChain);
      main->LastEquation = libraryLast;
    }
  }
  Compile.ReusableEquations = std::move(reusable);
  RestoreReusableIndex(std::move(reusableIndex));
  Model.CurrentProgramUnit = main;
  Compile.CheckMode = savedFlags.CheckMode;
  Compile.CheckOnlyCompile = savedFlags.CheckOnlyCompile;
  Compile.EquationsCompiled = savedFlags.EquationsCompiled;
  Compile.SolutionAvailable = savedFlags.SolutionAvailable;
  Compile.MainEquationsSeen = savedFlags.MainEquationsSeen;
  Compile.CompileStartTime = savedFlags.CompileStartTime;
  Compile.CurrentEquation = main && main->LastEquation ? main->LastEquation : savedFlags.CurrentEquation;
  Compile.CurrentRoutineIndex = 0;
  Compile.CurrentModuleNumber = 0;
  Compile.IncludeFileActive = false;
  doc.SetText(userText);
  Reader = std::move(savedReader);
  Comments.CommentList = std::move(savedComments);
  Warnings = std::move(savedWarnings);
  // The library's compile cleared the window's comment colours and line
  // offsets of the lines read so far: put them back.
  for (const TCommentRecord& comment : Comments.CommentList)
    doc.ColorRange(comment.First - 1, comment.Last + 1, comment.Bang ? 2 : 1);
  int32_t line = 0;
  const std::string& text = ReaderText();
  for (std::size_t at = text.find("\r\n");
       at != std::string::npos && static_cast<int32_t>(at) < Reader.ReadPosition;
       at = text.find("\r\n", at + 2))
    doc.SetLineOffset(line++, static_cast<int32_t>(at) + 2);
  Err.CalcErrorCode = error;
  SortRoutineTable();
  Compile.LibraryLoading = false;
  Compile.CurrentLineNumber = savedFlags.CurrentLineNumber + 1;
  Compile.StatementStart = savedFlags.StatementStart;
  Compile.StatementEnd = savedFlags.StatementEnd;
}

// Statements offered since the compile began: the keyboard is polled at the
// first and at every 64th. A poll looks at the keyboard every 250 ms at
// most, and 64 statements take well under a millisecond to compile.
uint32_t StatementsOffered = 0;

// The room of the last statement read, handed on to the next line: a
// statement's text would otherwise take an allocation of its own and give
// it back a moment later, for every line of the text.
std::string SpareLineRoom;

// Replaces the text of a buffer kept for its room: a clear and an append
// copy the bytes, where an assign takes the general replace.
void CopyInto(std::string& buffer, std::string_view text) {
  buffer.clear();
  buffer.append(text.data(), text.size());
}

}  // namespace

bool TakeEquationText(TEquationDocument& doc) {
  // A large text is read where it stands when the document lends it: a
  // copy of it was a sizeable part of a compile.
  Reader.LentText = doc.LendText();
  if (Reader.LentText) {
    Reader.EquationText.clear();
  } else if (!WithMemoryGuard([&] { Reader.EquationText = doc.Text(); })) {
    return false;
  }
  Reader.EquationTextLength = static_cast<int32_t>(ReaderText().size()) + 1;
  return true;
}

void DropEquationText() {
  Reader.LentText = nullptr;
  Reader.EquationText.clear();
  Reader.EquationText.shrink_to_fit();
}

void ResetReader() {
  StatementsOffered = 0;
  Reader.CommentKind = 0;
  Reader.CutInsideString = false;
  Reader.CommentDepth = 0;
  Reader.CommentStartOffset = 0;
  Reader.CommentEndOffset = 0;
  Reader.PendingStatement.clear();
  Reader.FromPending = false;
  Reader.StatementFromQueue = false;
  Reader.ReadPosition = 0;
  Reader.LastGoodStatementStart = 0;
  Reader.UnitsComment.clear();
  Reader.UnitsCommentLine = 0;
  Reader.IncludedFile.clear();
  Reader.IncludedLine = 0;
  Reader.IncludedText.clear();
  Reader.JoinedPieces.clear();
}

std::string ReadEquationLine(int32_t& lineStart, int32_t& rawLength) {
  Reader.StatementFromQueue = false;
  if (Compile.MainEquationsSeen && !Reader.DiagramStatementQueue.empty() &&
      Compile.CurrentModuleNumber == 0) {
    std::string line = std::move(Reader.DiagramStatementQueue.front());
    Reader.DiagramStatementQueue.pop_front();
    Reader.StatementFromQueue = true;
    lineStart = -1;
    rawLength = 0;
    return line;
  }
  const std::string& text = ReaderText();
  lineStart = Reader.ReadPosition;
  if (Reader.ReadPosition >= static_cast<int32_t>(text.size())) {
    rawLength = 0;
    return {};
  }
  std::size_t eol = text.find("\r\n", static_cast<std::size_t>(Reader.ReadPosition));
  if (eol == std::string::npos) eol = text.size();
  rawLength = static_cast<int32_t>(eol) - Reader.ReadPosition;
  std::string line = std::move(SpareLineRoom);
  CopyInto(line, std::string_view(text).substr(static_cast<std::size_t>(Reader.ReadPosition),
                                               static_cast<std::size_t>(rawLength)));
  if (!LineTooLong(line, lineStart)) return line;
  Compile.StatementStart = lineStart;
  // The end is the last byte of the first letter too many, so that the
  // selection and the text reported end after a whole letter.
  Compile.StatementEnd =
      lineStart + static_cast<int32_t>(TextCharacterOffset(line, kMaxLine + 1)) - 1;
  Err.CalcErrorCode = kErrLineTooLong;
  return {};
}

bool PlainLinesEnabled = true;

bool PeekPlainLine(std::string_view& line, int32_t& lineStart, int32_t& rawLength) {
  if (!PlainLinesEnabled || !Reader.DiagramStatementQueue.empty() || Reader.CommentDepth != 0 ||
      Compile.IncludeFileActive || Compile.LibraryLoading)
    return false;
  const std::string& text = ReaderText();
  if (Reader.ReadPosition < 0 || Reader.ReadPosition >= static_cast<int32_t>(text.size())) return false;
  const std::size_t at = static_cast<std::size_t>(Reader.ReadPosition);
  // The line ends at the first CR LF, and the CR is a control character: the
  // first byte of the kinds that the general path handles is the line's end,
  // or the line is not plain.
  // The first byte the statement reader treats apart: a control character,
  // "{", a double quote or the separator.
  std::size_t eol = FirstControlOr(text, at, '{', '"', Chars.EquationSeparator);
  if (eol == std::string::npos)
    eol = text.size();
  else if (!(text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n'))
    return false;
  const std::string_view view(text.data() + at, eol - at);
  // A long line, a "$" line and a continued line take the general path,
  // which counts the letters of a long one.
  if (view.size() > kMaxLine) return false;  // bytes: the general path counts
  if (!view.empty() && (view.front() == '$' || view.back() == '&')) return false;
  Reader.StatementFromQueue = false;
  line = view;
  lineStart = Reader.ReadPosition;
  rawLength = static_cast<int32_t>(view.size());
  return true;
}

std::size_t FindStatementSeparator(std::string& line) {
  if (Chars.EquationSeparator != ':') return line.find(Chars.EquationSeparator);
  // The keywords are compared where they stand, in any case, rather than in
  // upper-cased copies of the line.
  auto startsWith = [&line](std::size_t at, std::string_view word) {
    return line.size() >= at + word.size() && SameText(std::string_view(line).substr(at, word.size()), word);
  };
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  for (std::string_view keyword : {"CALL", "PROCEDURE", "MODULE"})
    if (startsWith(first, keyword)) return std::string::npos;
  const bool integralTable = startsWith(1, "INTEGRALTABLE");
  bool inString = false;
  bool labelSoFar = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\'') {
      inString = !inString;
      labelSoFar = false;
      continue;
    }
    if (inString) continue;
    if (c != ':') {
      if (!(c >= '0' && c <= '9') && c != Chars.DecimalSeparator && c != ' ') labelSoFar = false;
      continue;
    }
    // A statement label, an assignment ":=", or the $INTEGRALTABLE list.
    if (labelSoFar || integralTable) continue;
    if (i + 1 < line.size() && line[i + 1] == '=') continue;
    if (i + 1 == line.size()) {
      line.erase(i);
      return std::string::npos;
    }
    return i;
  }
  return std::string::npos;
}

void BlankControlCharacters(std::string& statement) {
  // Most statements hold none of these: one pass says so.
  if (!HoldsAnyOf(statement, "\n\x1A\t\0")) return;
  bool lineFeedSeen = false;
  bool endOfFileSeen = false;
  for (char& c : statement) {
    if (c == '\n' && !lineFeedSeen) {
      lineFeedSeen = true;
      c = ' ';
    } else if (c == '\x1A' && !endOfFileSeen) {
      endOfFileSeen = true;
      c = ' ';
    } else if (c == '\t' || c == '\0') {
      c = ' ';
    }
  }
}

namespace {

// Removes the comments and, in `kept`, gives for each character left the
// index it had in `text`.
std::string StripCommentsMapped(const std::string& text, int32_t offset, std::vector<int32_t>* kept) {
  std::string out;
  out.reserve(text.size());
  auto keep = [&](std::size_t from, std::size_t to) {
    out.append(text, from, to - from);
    if (kept)
      for (std::size_t i = from; i < to; ++i) kept->push_back(static_cast<int32_t>(i));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t d = NextCommentDelimiter(text, i);
    if (Reader.CommentDepth > 0) {
      if (d == std::string::npos) break;
      char c = text[d];
      if (c == '{') {
        ++Reader.CommentDepth;
      } else {
        // "}" closes a brace comment; a double quote closes its own kind.
        if (--Reader.CommentDepth == 0) {
          Reader.CommentEndOffset = offset + static_cast<int32_t>(d);
          RecordComment(Reader.CommentKind == 2);
          Reader.CommentKind = 0;
        }
      }
      i = d + 1;
      continue;
    }
    if (d == std::string::npos) {
      keep(i, text.size());
      break;
    }
    if (text[d] == '}') {
      // A "}" outside a brace comment is no delimiter: the compiler refuses it.
      keep(i, d + 1);
      i = d + 1;
      continue;
    }
    keep(i, d);
    Reader.CommentDepth = 1;
    Reader.CommentKind = text[d] == '{' ? 1 : 2;
    Reader.CommentStartOffset = offset + static_cast<int32_t>(d);
    i = d + 1;
  }
  return out;
}

}  // namespace

std::string StripComments(const std::string& text, int32_t offset) {
  return StripCommentsMapped(text, offset, nullptr);
}

void IncludeFromText(const std::string& line) {
  std::string name = line.size() > 9 ? line.substr(9) : std::string();
  TrimShortStr(name, std::string::npos);
  // Quote marks enclose the name; an apostrophe in it is part of it.
  std::size_t used = 0;
  name = DirectiveFileName(name, true, used);
  std::string wanted = PathFromText(name);
  if (!FileExistsInLibraryPath(wanted)) {
    std::string chosen = BrowseForMissingInclude(name);
    if (chosen.empty()) {
      // Declining must not compile, and solve, only part of the model.
      Err.CalcErrorText.clear();
      SetError(kErrFileNotFound, name);
      ReportEquationError(Err.CalcErrorCode, Compile.StatementStart, Compile.StatementEnd + 1,
                          Compile.CurrentLineNumber + 1);
      return;
    }
    wanted = chosen;
    name = TextFromPath(chosen);
  }
  const std::string path = ResolvedPath(wanted);
  const std::string ext = UpperExtension(name);
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  WithMemoryGuard([&] {
    CompileRequests.IncludeList.emplace_back("$Include " + name, Compile.CurrentLineNumber);
  });

  if (ext == ".KYV") {
    SetError(kErrModelFileIncluded);
    ReportEquationError(Err.CalcErrorCode, Compile.StatementStart, Compile.StatementEnd + 1,
                        Compile.CurrentLineNumber + 1);
    return;
  }
  if (ext == ".VAR") {
    if (IncludeServices.LoadVariableInfoFile) IncludeServices.LoadVariableInfoFile(path);
    CarryArgumentGuessesToCopies();
    ++Compile.CurrentLineNumber;
    return;
  }
  if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL") {
    if (IncludeServices.LoadLibraryFile) IncludeServices.LoadLibraryFile(path, false);
    ++Compile.CurrentLineNumber;
    Compile.LibraryLoading = false;
    return;
  }
  if (ext == ".LIB") {
    if (IncludeServices.LoadLibraryFile) IncludeLibrary(path);
    else ++Compile.CurrentLineNumber;
    return;
  }
  ++Compile.CurrentLineNumber;
  Reader.IncludedFile = name;
  IncludeTextFile(path);
}

void ProcessEquationLine(std::string line) {
  if (!Reader.StatementFromQueue) {
    ProcessStatement(std::move(line));
    return;
  }
  Compile.StatementStart = Compile.StatementEnd = -1;
  const std::string upper = UpperCase(line);
  if (upper.find("$INCLUDE ") == std::string::npos) {
    ProcessStatement(line);
    return;
  }
  std::string name = line.size() > 9 ? line.substr(9) : std::string();
  TrimShortStr(name, std::string::npos);
  std::size_t used = 0;
  name = DirectiveFileName(name, true, used);
  const std::string path = PathFromText(name);
  if (!FileExistsInLibraryPath(path)) {
    Err.CalcErrorText = CatalogueText(kMsgDiagramInputError);
    SetError(kErrFileNotFound, name + CatalogueText(kMsgIncludeReferenced));
    ReportCompileError();
    return;
  }
  if (UpperExtension(name) != ".TXT") {
    Err.CalcErrorText = CatalogueText(kMsgDiagramInputError);
    SetError(kErrDiagramIncludeNotText, line);
    ReportCompileError();
    return;
  }
  std::string bytes;
  if (!ReadWholeFile(ResolvedPath(path), bytes)) {
    Err.CalcErrorText = CatalogueText(kMsgDiagramInputError);
    SetError(kErrFileNotFound, name + CatalogueText(kMsgIncludeReferenced));
    ReportCompileError();
    return;
  }
  const std::vector<std::string> lines = IncludedLines(name, bytes);
  for (std::size_t k = 0; k < lines.size() && Err.CalcErrorCode == 0; ++k) {
    // Refused as a line of an $INCLUDE in the Equations text is, and named
    // by its file and line the same way: cut, it would compile as another
    // equation.
    if (LineTooLong(lines[k], 0)) {
      Err.CalcErrorText = CatalogueText(kMsgDiagramInputError);
      Reader.IncludedFile = name;
      Reader.IncludedLine = static_cast<int32_t>(k + 1);
      Reader.IncludedText = lines[k];
      Compile.IncludeFileActive = true;
      SetError(kErrLineTooLong);
      ReportCompileError();
      Compile.IncludeFileActive = false;
      Reader.IncludedFile.clear();
      Reader.IncludedText.clear();
      Reader.IncludedLine = 0;
      return;
    }
    ProcessStatement(lines[k]);
  }
}

namespace {

// The later stages of the compile, in the order a statement is offered to
// them. Each returns true when it took the statement; it may leave
// CalcErrorCode set, which also ends the offering.
bool Offer(bool (*handler)(std::string& statement), std::string& statement) {
  return handler(statement) || Err.CalcErrorCode != 0;
}

// Whether a directive, a header or a DUPLICATE handler may take the
// statement: each takes only a statement whose first character (after
// blanks, upper case) is one of theirs ("$"; P; F, E or a digit; M, S or E;
// D), or any statement while a DUPLICATE is open. Most equations begin
// otherwise and are offered to none of them.
bool MayOpenBlock(const std::string& statement) {
  if (DuplicateLoopOpen()) return true;
  if (statement.empty() || statement[0] == ' ' || statement[0] == '\t') return true;
  const char initial = UpperChar(statement[0]);
  switch (initial) {
    case '$': case 'P': case 'F': case 'E': case 'M': case 'S': case 'D':
      return true;
    default:
      return initial >= '0' && initial <= '9';
  }
}

void OfferStatement(std::string& statement) {
  // The progress window polls its Abort button; without it, Escape alone.
  if (IncludeServices.ShowCompileProgress)
    IncludeServices.ShowCompileProgress(Compile.CurrentLineNumber);
  else if (StatementsOffered++ % 64 == 0)
    CheckUserBreak();
  if (Err.CalcErrorCode != 0) return;
  bool mayOpen = MayOpenBlock(statement);
  // A handler that saw the statement and left it may have rewritten it: the
  // DUPLICATE handler's question is then asked again.
  bool offered = false;
  if (mayOpen) {
    offered = true;
    if (Offer(&HandleDirective, statement)) return;
    if (Offer(&BeginProcedure, statement)) return;
    if (Offer(&BeginFunction, statement)) return;
    if (Compile.CurrentRoutineIndex == 0 && Offer(&BeginModule, statement)) return;
  }
  if (Compile.CurrentRoutineIndex > 0 || Compile.CurrentModuleNumber > 0) {
    offered = true;
    if (Offer(&HandleCommonStatement, statement)) return;
    if (Offer(&TranslateIfThenElse, statement)) return;
  }
  if (offered) mayOpen = MayOpenBlock(statement);
  if (mayOpen && Offer(&ExpandDuplicateLoop, statement)) return;
  // The reader's own statement is not read again once compiled, except by
  // a complex unit's second compile and a Diagram statement's message.
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!Reader.StatementFromQueue && !(unit && unit->ComplexMode))
    CompileReadStatement(statement, &statement);
  else
    CompileReadStatement(statement);
}

}  // namespace

namespace {

// A string has no imaginary part: its statement is one equation.
bool AssignsString(const TProgramUnit& unit, const TEquationRecord& e) {
  const auto& c = e.Code;
  return c.size() >= 2 && c[0] == op::kVariable && c[1] >= 1 && c[1] <= unit.VariableCount() &&
         unit.Variable(c[1]).IsString;
}

}  // namespace

void CompileReadStatement(const std::string& statement, std::string* own) {
  const std::string& copy = statement;
  if (own)
    CompileEquationInPlace(*own, Compile.CurrentLineNumber);
  else
    CompileEquationCopy(statement, Compile.StatementStart, Compile.CurrentLineNumber,
                        Compile.StatementEnd);
  TEquationRecord* equation = Compile.CurrentEquation;
  if (!equation || Err.CalcErrorCode != 0) return;
  if (Reader.StatementFromQueue) equation->FromLibrary = 1;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (unit && unit->ComplexMode && Compile.CurrentRoutineIndex == 0 && equation->ComplexPart == 0) {
    if (equation->LeftIsReal || AssignsString(*unit, *equation)) return;
    if (equation->LeftIsImag) {
      equation->ComplexPart = 1;
      return;
    }
    CompileEquation(copy, Compile.StatementStart, equation->SourceLine, Compile.StatementEnd);
    if (Err.CalcErrorCode == 0 && Compile.CurrentEquation && Compile.CurrentEquation != equation)
      Compile.CurrentEquation->ComplexPart = 1;
  }
}

namespace {
// Offers a statement made ready to the handlers and the compiler, and
// reports what failed.
void OfferAndFinish(std::string& stripped);
}  // namespace

namespace {

// The offset in the text of an offset of the line being read: past the
// "&" and line break of each line it was joined from.
int32_t TextOffset(int32_t joined) {
  const auto& pieces = Reader.JoinedPieces;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    if (joined >= piece->first) return piece->second + (joined - piece->first);
  return joined;
}

}  // namespace

void ProcessStatement(std::string statement) {
  const bool fromPending = Reader.FromPending;
  Reader.FromPending = false;
  const bool exact = PositionsExact();
  const std::size_t separator = FindStatementSeparator(statement);
  if (!fromPending && !Compile.IncludeFileActive && !Compile.LibraryLoading)
    ++Compile.CurrentLineNumber;
  Reader.CutInsideString = false;
  if (separator != std::string::npos) {
    const auto quotes = [](std::string_view part) {
      return std::count(part.begin(), part.end(), '\'');
    };
    Reader.CutInsideString = quotes(std::string_view(statement).substr(0, separator)) % 2 == 1 &&
                             quotes(std::string_view(statement).substr(separator + 1)) % 2 == 1;
    Reader.PendingStatement = statement.substr(separator + 1);
    Reader.PendingStart = Compile.StatementStart + static_cast<int32_t>(separator) + 1;
    Reader.PendingEnd = Compile.StatementEnd;
    statement.resize(separator);
    if (exact) Compile.StatementEnd = Compile.StatementStart + static_cast<int32_t>(separator) - 1;
  } else {
    Reader.PendingStatement.clear();
  }
  // Most statements hold neither control characters nor comments: one pass
  // over the statement says so for both (any control character counts:
  // each step after looks for its own).
  const bool special = HoldsControlOr(statement, '{', '"');
  if (special) BlankControlCharacters(statement);

  // A statement outside comments that opens none keeps every character in
  // its place: no copy and no map of positions.
  const bool noComment = Reader.CommentDepth == 0 && (!special || !HoldsAnyOf(statement, "{\""));
  std::vector<int32_t> kept;
  std::string stripped =
      noComment ? std::move(statement)
                : StripCommentsMapped(statement, Compile.StatementStart, exact ? &kept : nullptr);
  // The range an error selects runs from the first to the last character
  // that is left once comments and blanks are gone.
  // Looked for in line: the library's search is a call, and a search of the
  // set of four for each character it passes.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t first = 0;
  while (first < stripped.size() && blank(stripped[first])) ++first;
  if (first == stripped.size()) {
    stripped.clear();
  } else {
    std::size_t last = stripped.size() - 1;
    while (blank(stripped[last])) --last;  // stops at `first` at the latest
    if (exact) {
      const int32_t base = Compile.StatementStart;
      Compile.StatementStart =
          TextOffset(base + (noComment ? static_cast<int32_t>(first) : kept[first]));
      Compile.StatementEnd = TextOffset(base + (noComment ? static_cast<int32_t>(last) : kept[last]));
    }
    stripped.erase(last + 1);
    stripped.erase(0, first);
  }

  OfferAndFinish(stripped);
}

void ProcessPlainLine(std::string_view line) {
  // ProcessStatement's steps for a line without separator, comment or
  // control character: the only blanks to trim are spaces.
  Reader.FromPending = false;
  ++Compile.CurrentLineNumber;
  Reader.PendingStatement.clear();
  std::string statement = std::move(SpareLineRoom);
  statement.clear();
  const std::size_t first = line.find_first_not_of(' ');
  if (first != std::string_view::npos) {
    const std::size_t last = line.find_last_not_of(' ');
    const int32_t base = Compile.StatementStart;
    Compile.StatementStart = base + static_cast<int32_t>(first);
    Compile.StatementEnd = base + static_cast<int32_t>(last);
    CopyInto(statement, line.substr(first, last + 1 - first));
  }
  OfferAndFinish(statement);
}

namespace {

void OfferAndFinish(std::string& stripped) {
  if (Err.CalcErrorCode == 0 && !stripped.empty()) {
    try {
      OfferStatement(stripped);
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory();
    } catch (...) {
      BeepOnce();
    }
  }

  if (Err.CalcErrorCode == 0) {
    Reader.LastGoodStatementStart = Compile.StatementStart;
    SpareLineRoom = std::move(stripped);
    return;
  }
  if (Err.CalcErrorCode == kErrCallFormat && Compile.LibraryLoading) {
    Err.CalcErrorCode = 0;
    return;
  }
  if (Reader.StatementFromQueue) {
    Err.CalcErrorText = CatalogueText(kMsgDiagramInputError) + ": " + stripped;
    Compile.StatementStart = Compile.StatementEnd = 0;
  }
  ReportCompileError();
  Reader.LastGoodStatementStart = Compile.StatementStart;
}

}  // namespace

}  // namespace kyv
