// DUPLICATE loops: the enclosed lines collected and compiled once per index
// value, nested loops included.

#include "compiler/duplicate_loops.h"

#include <memory>
#include <vector>

#include "compiler/call_arguments.h"
#include "compiler/char_scan.h"
#include "compiler/compile_equation.h"
#include "compiler/routine_headers.h"
#include "compiler/statement_reader.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"

namespace kyv {

namespace {

constexpr int32_t kHelpDuplicate = 102;
constexpr std::size_t kMaxExpanded = 252;
constexpr std::size_t kIndexNameLength = 30;

// Where a line of the loop was read: in the Equations text, and, for one
// read from an included file, its line there, which a failure names.
struct TLinePlace {
  int32_t Start = 0;
  int32_t End = 0;
  int32_t Line = 0;
  int32_t IncludedLine = 0;
  std::string IncludedText;

  static TLinePlace Current() {
    return {Compile.StatementStart, Compile.StatementEnd, Compile.CurrentLineNumber,
            Reader.IncludedLine, Reader.IncludedText};
  }
  void Restore() const {
    Compile.StatementStart = Start;
    Compile.StatementEnd = End;
    Compile.CurrentLineNumber = Line;
    Reader.IncludedLine = IncludedLine;
    Reader.IncludedText = IncludedText;
  }
};

struct TDuplicateLine {
  std::string Text;
  TLinePlace Place;
  // The mark of a nested loop's place among the lines.
  bool NestedLoop = false;
};

struct TDuplicateRecord {
  TDuplicateRecord* Enclosing = nullptr;
  std::unique_ptr<TDuplicateRecord> Nested;
  int32_t Current = -999;
  int32_t Lower = -999;
  std::string LowerText;
  std::string UpperText;
  std::string IndexName;  // upper case
  std::string WrittenName;
  std::vector<TDuplicateLine> Lines;
  TLinePlace Place;  // of the DUPLICATE line
  bool Used = false;
};

// The outermost loop being collected; the chain runs through Nested.
std::unique_ptr<TDuplicateRecord> DuplicateRecords;
// The innermost open loop, null when none is open.
TDuplicateRecord* CurrentDuplicate = nullptr;
// Some END closed a loop of the chain being collected.
bool DuplicateClosed = false;

bool StartsWith(std::string_view upper, std::string_view word) {
  return upper.substr(0, word.size()) == word;
}

// Replaces every whole-word index name of the chain from `first` on by its
// current value. Returns true when every loop is at its first value.
bool SubstituteDuplicateIndexes(TDuplicateRecord* first, std::string& text) {
  bool firstIteration = true;
  for (TDuplicateRecord* r = first; r && Err.CalcErrorCode == 0; r = r->Nested.get()) {
    const std::string value = std::to_string(r->Current);
    if (r->Lower < r->Current) firstIteration = false;
    r->Used = false;
    std::string upper = UpperCase(text);
    std::size_t at = upper.find(r->IndexName);
    while (at != std::string::npos) {
      if (IsWholeWord(r->IndexName, upper, at, Chars.DelimiterChars)) {
        text.replace(at, r->IndexName.size(), value);
        upper.replace(at, r->IndexName.size(), value);
        r->Used = true;
      }
      at = upper.find(r->IndexName, at + 1);
    }
  }
  if (text.size() > kMaxExpanded && Err.CalcErrorCode == 0) SetError(kErrExpandedTooLong);
  return firstIteration;
}

// A SUM or PRODUCT of the line whose index is a loop's index: the loop's
// value would take the index's place, and the sum would run over nothing of
// its own. Message 224.
bool SumIndexIsLoopIndex(const std::string& line) {
  const std::string upper = UpperCase(line);
  for (const char* function : {"SUM", "PRODUCT"}) {
    const std::string_view word(function);
    for (std::size_t at = upper.find(word); at != std::string::npos;
         at = upper.find(word, at + 1)) {
      std::size_t open = at + word.size();
      while (open < upper.size() && upper[open] == ' ') ++open;
      if (open >= upper.size() || upper[open] != '(' ||
          (at > 0 && Chars.DelimiterChars.find(upper[at - 1]) == std::string::npos))
        continue;
      TCall call;
      if (!ScanCall(upper, open, call) || call.Args.size() != 3) continue;
      const std::string range = call.Arg(upper, 1);
      const std::size_t equals = range.find('=');
      if (equals == std::string::npos) continue;
      std::string index = range.substr(0, equals);
      TrimShortStr(index, std::string::npos);
      if (!IsDuplicateIndex(index)) continue;
      SetError(kErrDuplicateIndex, index, index, std::string(word) + " function");
      Err.CalcErrorContext = kHelpDuplicate;
      return true;
    }
  }
  return false;
}

// The record that the next compiled record follows: null when the chain
// being compiled into is still empty.
TEquationRecord* ChainEnd() {
  return Model.CurrentProgramUnit ? Model.CurrentProgramUnit->LastEquation : nullptr;
}

// Marks the records that one copy of a line linked behind `before` (a CALL
// makes several, complex mode a pair) as DUPLICATE copies; returns the last
// of them, null when the line made none.
TEquationRecord* MarkDuplicateCopies(TEquationRecord* before) {
  TEquationRecord* last = ChainEnd();
  if (!last || last == before) return nullptr;
  TEquationRecord* first = nullptr;
  if (before) {
    first = before->Next.get();
  } else if (Compile.CurrentRoutineIndex > 0) {
    if (const TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex))
      first = routine->Body.get();
  } else {
    first = Model.CurrentProgramUnit->FirstEquation.get();
  }
  bool reached = false;
  for (TEquationRecord* r = first; r && !reached; r = r->Next.get()) reached = r == last;
  for (TEquationRecord* r = reached ? first : last; r; r = r->Next.get()) {
    r->FromDuplicate = 1;
    DisposeEquationAttachment(*r);
    if (r == last) break;
  }
  return last;
}

// The first copy of a line carries what the Formatted Equations window shows
// for all of them: the line as written, compiled for display only, and the
// loops with their bounds.
void AttachDuplicateDescription(TEquationRecord& equation, const TDuplicateLine& line) {
  auto attachment = std::make_unique<TEquationAttachment>();
  // The copy already told the user what its compile had to say.
  const uint8_t warnings = Options.DisplayWarnings;
  Options.DisplayWarnings = 0;
  Compile.FormattingOnly = true;
  Compile.FormattedEquation.reset();
  CompilePlainEquation(line.Text, line.Place.Start, false, line.Place.Line, line.Place.End);
  Compile.FormattingOnly = false;
  Options.DisplayWarnings = warnings;
  // A line the display compile cannot take (a CALL) is shown without it;
  // the copies themselves compiled.
  if (Err.CalcErrorCode <= 0) attachment->DisplayEquation = std::move(Compile.FormattedEquation);
  ClearError();
  Compile.FormattedEquation.reset();
  Compile.CurrentEquation = &equation;
  for (const TDuplicateRecord* r = DuplicateRecords.get(); r; r = r->Nested.get())
    attachment->Items.push_back({r->Used, r->WrittenName, r->LowerText, r->UpperText});
  equation.EditExtras().Attachment = std::move(attachment);
}

int32_t EvaluateDuplicateBound(TDuplicateRecord& r, std::string bound) {
  if (r.Enclosing) {
    // The bounds see the enclosing loops' indexes, not this loop's own.
    TDuplicateRecord* outer = DuplicateRecords.get();
    std::unique_ptr<TDuplicateRecord>& cut = r.Enclosing->Nested;
    std::unique_ptr<TDuplicateRecord> self = std::move(cut);
    SubstituteDuplicateIndexes(outer, bound);
    cut = std::move(self);
    if (Err.CalcErrorCode != 0) return 0;
  }
  return EvaluateIntegerText(bound, "Duplicate");
}

void RestoreDuplicatePosition(const TDuplicateRecord& r) { r.Place.Restore(); }

void CompileDuplicateBody(TDuplicateRecord& r) {
  const int32_t lower = EvaluateDuplicateBound(r, r.LowerText);
  if (Err.CalcErrorCode != 0) {
    RestoreDuplicatePosition(r);
    return;
  }
  r.Lower = lower;
  const int32_t upper = EvaluateDuplicateBound(r, r.UpperText);
  if (Err.CalcErrorCode != 0) {
    RestoreDuplicatePosition(r);
    return;
  }
  for (int32_t i = lower; i <= upper && Err.CalcErrorCode == 0 && !Err.CancelRequested; ++i) {
    CheckUserBreak();
    r.Current = i;
    for (const TDuplicateLine& line : r.Lines) {
      if (Err.CalcErrorCode != 0 || Err.CancelRequested) break;
      if (line.Text.empty()) continue;
      if (line.NestedLoop) {
        if (r.Nested) {
          CompileDuplicateBody(*r.Nested);
          r.Nested->Current = r.Nested->Lower;
        }
        continue;
      }
      std::string text = line.Text;
      line.Place.Restore();
      if (SumIndexIsLoopIndex(text)) break;
      const bool firstIteration = SubstituteDuplicateIndexes(DuplicateRecords.get(), text);
      if (Err.CalcErrorCode != 0) break;
      TEquationRecord* before = ChainEnd();
      if (Compile.CurrentRoutineIndex > 0 &&
          (TranslateIfThenElse(text) || Err.CalcErrorCode != 0)) {
        // The rewritten IF of a later copy is not shown again.
        if (Err.CalcErrorCode == 0 && !firstIteration) MarkDuplicateCopies(before);
        continue;
      }
      if (IncludeServices.ShowCompileProgress) IncludeServices.ShowCompileProgress(line.Place.Line);
      CompileReadStatement(text);
      if (Err.CalcErrorCode != 0 || Err.CancelRequested) {
        line.Place.Restore();
        continue;
      }
      TEquationRecord* made = MarkDuplicateCopies(before);
      if (made && firstIteration) AttachDuplicateDescription(*made, line);
    }
  }
}

bool CheckDuplicateIndexName(std::string& name) {
  ValidateVariableName(name);
  if (Err.CalcErrorCode != 0) return false;
  for (TDuplicateRecord* r = DuplicateRecords.get(); r; r = r->Nested.get()) {
    if (r->IndexName == UpperCase(name)) {
      SetError(kErrDuplicateIndex, r->IndexName, r->IndexName, "Duplicate statement");
      return false;
    }
  }
  return true;
}

void OpenDuplicate(std::string line) {
  NormalizeNameCase(std::string_view(line).substr(0, 9), "DUPLICATE", Compile.StatementStart,
                    TNameKind::Keyword);
  line.erase(0, 9);
  std::erase(line, ' ');
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) {
    SetError(kErrDuplicateForm, std::string(1, Chars.ListSeparator));
    return;
  }
  std::string name = line.substr(0, equals);
  const std::string written = name;
  if (!CheckDuplicateIndexName(name)) return;
  auto record = std::make_unique<TDuplicateRecord>();
  record->Place = TLinePlace::Current();
  record->IndexName = UpperCase(name).substr(0, kIndexNameLength);
  record->WrittenName = written.substr(0, kIndexNameLength);
  const std::string bounds = line.substr(equals + 1);
  const std::size_t separator = bounds.find(Chars.ListSeparator);
  if (separator == std::string::npos) {
    SetError(kErrDuplicateForm, std::string(1, Chars.ListSeparator));
    return;
  }
  record->LowerText = bounds.substr(0, separator);
  record->UpperText = bounds.substr(separator + 1);
  if (DuplicateRecords) {
    if (DuplicateClosed) {
      Err.CalcErrorContext = kHelpDuplicate;
      SetError(kErrNestedTwice);
      return;
    }
    TDuplicateRecord* innermost = DuplicateRecords.get();
    while (innermost->Nested) innermost = innermost->Nested.get();
    // Where the nested loop runs among the enclosing loop's lines.
    innermost->Lines.push_back({"DUPLICATE", {}, true});
    record->Enclosing = innermost;
    CurrentDuplicate = record.get();
    innermost->Nested = std::move(record);
  } else {
    DuplicateClosed = false;
    CurrentDuplicate = record.get();
    DuplicateRecords = std::move(record);
  }
}

}  // namespace

// Every statement passes here: most leave on their first character, in a
// call that makes no frame for the rest.
[[gnu::noinline]] static bool ExpandDuplicateLoopRest(std::string& statement);

bool ExpandDuplicateLoop(std::string& statement) {
  if (!CurrentDuplicate) {
    const std::size_t first = FirstNotOf(statement, ' ', ' ');
    if (first == std::string::npos || UpperChar(statement[first]) != 'D') return false;
  }
  return ExpandDuplicateLoopRest(statement);
}

static bool ExpandDuplicateLoopRest(std::string& statement) {
  std::string line = statement;
  TrimShortStr(line, std::string::npos);
  const std::string upper = UpperCase(line);
  if (StartsWith(upper, "DUPLICATE")) {
    if (Compile.CurrentRoutineIndex > 0 && Options.DisplayWarnings && !Compile.LibraryLoading)
      ShowMessageBox(GetMessageText(kWarnDuplicateInRoutine), 1, false);
    OpenDuplicate(line);
    return true;
  }
  if (!CurrentDuplicate) return false;
  if (StartsWith(upper, "END") && upper != "ENDIF") {
    NormalizeNameCase(std::string_view(line).substr(0, 3), "END", Compile.StatementStart,
                      TNameKind::Keyword);
    DuplicateClosed = true;
    CurrentDuplicate = CurrentDuplicate->Enclosing;
    if (!CurrentDuplicate) {
      // A failure names the loop's line it came from; otherwise an included
      // file's reading goes on from its END line.
      const TLinePlace end = TLinePlace::Current();
      CompileDuplicateBody(*DuplicateRecords);
      if (Err.CalcErrorCode == 0) {
        Reader.IncludedLine = end.IncludedLine;
        Reader.IncludedText = end.IncludedText;
      }
      FreeDuplicateRecords();
    }
    return true;
  }
  CurrentDuplicate->Lines.push_back({line, TLinePlace::Current(), false});
  return true;
}

bool DuplicateLoopOpen() { return CurrentDuplicate != nullptr; }

void FreeDuplicateRecords() {
  DuplicateRecords.reset();
  CurrentDuplicate = nullptr;
  DuplicateClosed = false;
}

bool IsDuplicateIndex(std::string_view upperName) {
  for (TDuplicateRecord* r = DuplicateRecords.get(); r; r = r->Nested.get())
    if (r->IndexName == upperName) return true;
  return false;
}

}  // namespace kyv
