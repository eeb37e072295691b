// Compiles the whole Equations text: reset, the statement loop, the checks of
// the whole model, the first error, then the count report or the solve.

#include "compiler/compile_driver.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "compiler/builtin_special_forms.h"
#include "compiler/check_report.h"
#include "compiler/common_import.h"
#include "compiler/compile_equation.h"
#include "compiler/directives.h"
#include "compiler/duplicate_loops.h"
#include "compiler/equation_document.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/lookup_sources.h"
#include "compiler/module_calls.h"
#include "compiler/module_units.h"
#include "compiler/reference_compile.h"
#include "compiler/reusable_equations.h"
#include "compiler/routine_headers.h"
#include "compiler/statement_reader.h"
#include "compiler/substance_factory.h"
#include "compiler/syntax_check.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/reference_states.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/comment_list.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/external_routines.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/var_info_lines.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/real_fluid_state.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

TCompileRequests CompileRequests;
TCompileSteps CompileSteps;

namespace {

constexpr int32_t kErrModuleCounts = 251;
constexpr int32_t kHelpDuplicate = 102;
constexpr std::size_t kMaxLine = 253;

// The main program's records of the last compile become the reusable chain;
// records marked "~" are compiled anew every time. Records a failed compile
// left unused stay reusable.
void SetUpReusableEquations() {
  TProgramUnit* main = Model.MainProgramUnit;
  EquationPtr leftover = std::move(Compile.ReusableEquations);
  if (main) Compile.ReusableEquations = std::move(main->FirstEquation);
  EquationPtr* link = &Compile.ReusableEquations;
  while (*link) {
    if (!(*link)->Text.empty() && (*link)->Text[0] == '~') {
      EquationPtr dropped = std::move(*link);
      *link = std::move(dropped->Next);
    } else {
      link = &(*link)->Next;
    }
  }
  *link = std::move(leftover);
  IndexReusableEquations();
}

// A run remembered from before this compile may have read another body,
// unit system, reference state, table or Diagram input: every routine's,
// Subprogram's and external procedure's last run is forgotten.
void ForgetRememberedRuns() {
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* routine = Routine(n)) {
      routine->SavedLocals.clear();
      routine->ArrayElements.clear();
      routine->SavedWarnings.clear();
      routine->SavedGlobalValues.clear();
    }
  for (auto& unit : Model.ProgramUnitList)
    if (unit) {
      unit->SavedCallValues.clear();
      unit->SavedCommonValues.clear();
      unit->SavedWarnings.clear();
    }
  for (TExternalProcedureRecord& p : ExternalRoutines.ExternalProcedureList) {
    p.LastInputs.clear();
    p.LastOutputs.clear();
  }
}

void ResetProgramUnits() {
  ForgetRememberedRuns();
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    unit->CallTexts.clear();  // each compile records them anew
    Model.CurrentProgramUnit = unit.get();
    // What a unit reads of the main program may change with any unit.
    unit->GlobalReadsKnown = false;
    if (Compile.LibraryLoading || unit->FromLibrary) continue;
    unit->InUse = 0;
    // Its CALLs in this compile count anew: a unit whose header is gone is
    // called by none.
    unit->CallCount = 0;
    unit->CommonVariables.clear();
    unit->UnknownOrder.clear();
    unit->ListedOrder.clear();
    // A SUBPROGRAM's links to the main program are those its CALL makes
    // in this compile.
    for (auto& variable : unit->Variables)
      if (variable) {
        variable->Order = 0;
        if (unit->IsSubprogram && unit.get() != Model.MainProgramUnit) variable->Link = 0;
      }
  }
  // Likewise what a routine's run reads.
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* routine = Routine(n)) routine->GlobalReadsKnown = false;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  if (Model.MainProgramUnit) Model.MainProgramUnit->InUse = 1;
  Compile.CurrentEquation = nullptr;
}

// The display order: alphabetical by upper-case name, the elements of one
// array by their subscripts taken as numbers.
void SortDisplayOrder(TProgramUnit& unit) {
  // Each name is read once before the sort: its subscripts go into one
  // array and the names of one array share a number, so that a comparison
  // of two elements neither compares nor upper-cases their array's name.
  struct Key {
    int16_t index;
    uint32_t group;  // shared by the names of one array (same text before "["); 0 without "["
    uint32_t first;
    uint32_t count;
    std::string_view name;
  };
  auto upperAt = [](std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(UpperChar(text[i]));
  };
  auto upperLess = [&upperAt](std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
      if (upperAt(a, i) != upperAt(b, i)) return upperAt(a, i) < upperAt(b, i);
    return a.size() < b.size();
  };
  // Compared in line: the library's comparison is a call, for a name of a
  // character or two.
  auto sameBytes = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  };
  std::vector<Key> keys;
  std::vector<long> subscripts;
  keys.reserve(unit.ListedOrder.size());
  // Most names of a large model are elements with one subscript.
  subscripts.reserve(unit.ListedOrder.size());
  std::unordered_map<std::string, uint32_t> groups;
  std::string_view lastArray;
  uint32_t lastGroup = 0;
  for (int16_t index : unit.ListedOrder) {
    const std::string& name = unit.Variable(index).Name;
    Key& key = keys.emplace_back(Key{index, 0, static_cast<uint32_t>(subscripts.size()), 0, name});
    // Looked for in line: the array names before "[" are mostly short.
    std::size_t bracket = 0;
    while (bracket < name.size() && name[bracket] != '[') ++bracket;
    if (bracket < name.size()) {
      // Names of one array mostly follow one another in the list, spelt alike.
      const std::string_view array = key.name.substr(0, bracket);
      if (lastGroup == 0 || !(sameBytes(array, lastArray) || SameText(array, lastArray))) {
        lastGroup = groups.emplace(UpperCase(array), static_cast<uint32_t>(groups.size() + 1)).first->second;
        lastArray = array;
      }
      key.group = lastGroup;
      const char* p = name.c_str() + bracket + 1;
      while (*p) {
        // Plain digits, the usual subscript, are read here; anything else
        // (a sign, a blank, more digits than fit) goes to strtol.
        const char* end = p;
        long value = 0;
        for (unsigned digit; end - p < 18 && (digit = static_cast<unsigned char>(*end) - '0') <= 9; ++end)
          value = value * 10 + static_cast<long>(digit);
        if (end == p || end - p >= 18) {
          char* parsed = nullptr;
          value = std::strtol(p, &parsed, 10);
          end = parsed;
        }
        if (end == p) break;
        subscripts.push_back(value);
        ++key.count;
        p = end;
        if (*p != ',' && *p != ';') break;
        ++p;
      }
    }
  }
  // Elements of one array by their subscripts as numbers, all else (and
  // elements whose subscripts are the same numbers) by upper-case name.
  auto before = [&](uint32_t i, uint32_t j) {
    const Key& a = keys[i];
    const Key& b = keys[j];
    if (a.group != 0 && a.group == b.group) {
      const long* sa = subscripts.data() + a.first;
      const long* sb = subscripts.data() + b.first;
      const uint32_t n = std::min(a.count, b.count);
      for (uint32_t k = 0; k < n; ++k)
        if (sa[k] != sb[k]) return sa[k] < sb[k];
      if (a.count != b.count) return a.count < b.count;
    }
    return upperLess(a.name, b.name);
  };
  // Positions are sorted rather than the keys themselves: moving a key moves
  // a string, which made the sort a large part of a compile. Names are often
  // listed in order already (an array filled from its first element on):
  // then the stable sort would leave every position where it is. Listed in
  // strictly falling order (equations typed from the last one back), no two
  // are equal and the sorted order is the list reversed.
  std::vector<uint32_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  bool falling = true;
  for (std::size_t i = 1; i < order.size() && falling; ++i) falling = before(order[i], order[i - 1]);
  if (falling)
    std::reverse(order.begin(), order.end());
  else
    std::stable_sort(order.begin(), order.end(), before);
  for (std::size_t i = 0; i < order.size(); ++i) unit.ListedOrder[i] = keys[order[i]].index;
}

void ReportLineTooLong(int32_t lineIndex) {
  Err.CalcErrorCode = kErrLineTooLong;
  ReportEquationError(kErrLineTooLong, Compile.StatementStart, Compile.StatementEnd + 1,
                      lineIndex + 1);
}

// Reads the text line by line and hands each line to the statement reader;
// true when it read the whole text. mainReached: the reading came to the main
// program's equations, above which every Function and Procedure stands.
bool ReadingLoop(bool& mainReached) {
  mainReached = false;
  TEquationDocument& doc = EquationDocument();
  Reader.PendingStatement.clear();
  int32_t lineIndex = 0;
  bool textDone = false;
  while (!textDone &&
         (Reader.ReadPosition < Reader.EquationTextLength || !Reader.PendingStatement.empty()) &&
         Err.CalcErrorCode == 0) {
    if (Err.CancelRequested) break;
    std::string line;
    // Most lines are one plain statement each: read in place, not copied.
    std::string_view plainLine;
    bool plain = false;
    if (!Reader.PendingStatement.empty()) {
      line = Reader.PendingStatement;
      Compile.StatementStart = Reader.PendingStart;
      Compile.StatementEnd = Reader.PendingEnd;
      Reader.FromPending = true;
    } else {
      int32_t lineStart = 0;
      int32_t rawLength = 0;
      Reader.JoinedPieces.clear();
      plain = PeekPlainLine(plainLine, lineStart, rawLength);
      if (!plain) line = ReadEquationLine(lineStart, rawLength);
      if (Err.CalcErrorCode > 0) {
        ReportLineTooLong(lineIndex);
        return false;
      }
      Reader.FromPending = false;
      if (!Reader.StatementFromQueue) {
        if (Compile.DiagramUpdateMode && Reader.DiagramStatementQueue.empty()) {
          Compile.DiagramUpdateMode = false;
          textDone = true;
          break;
        }
        const int32_t firstLine = lineIndex;
        Compile.StatementStart = lineStart;
        Compile.CurrentLineNumber = lineIndex;
        Reader.ReadPosition = lineStart + rawLength + 2;
        doc.SetLineOffset(lineIndex++, Reader.ReadPosition);
        while (!line.empty() && line.back() == '&') {
          line.pop_back();
          ++Compile.CurrentLineNumber;
          int32_t nextStart = 0;
          int32_t nextLength = 0;
          std::string next = ReadEquationLine(nextStart, nextLength);
          if (Err.CalcErrorCode > 0 ||
              TextCharacterCount(line) + TextCharacterCount(next) > kMaxLine) {
            Compile.StatementStart = lineStart;
            Compile.StatementEnd = lineStart + rawLength - 1;
            ReportLineTooLong(firstLine);
            return false;
          }
          if (!Reader.StatementFromQueue) {
            Reader.ReadPosition = nextStart + nextLength + 2;
            doc.SetLineOffset(lineIndex++, Reader.ReadPosition);
            if (Reader.JoinedPieces.empty()) Reader.JoinedPieces.emplace_back(lineStart, lineStart);
            Reader.JoinedPieces.emplace_back(lineStart + static_cast<int32_t>(line.size()), nextStart);
          }
          line += next;
        }
        Compile.StatementEnd = Reader.ReadPosition - 3;
      }
    }
    if (plain)
      ProcessPlainLine(plainLine);
    else if (Reader.CommentDepth == 0 && !line.empty() && line[0] == '$' &&
             UpperCase(std::string_view(line).substr(0, 8)) == "$INCLUDE")
      IncludeFromText(line);
    else
      ProcessEquationLine(std::move(line));
  }

  const bool wholeText = !textDone && Err.CalcErrorCode == 0 && !Err.CancelRequested;
  mainReached = wholeText || Compile.MainEquationsSeen;
  // The Diagram's statements come after the text when no equation of the
  // main program let them in earlier.
  Compile.MainEquationsSeen = true;
  while ((!Reader.DiagramStatementQueue.empty() || !Reader.PendingStatement.empty()) &&
         Err.CalcErrorCode == 0 && !Err.CancelRequested) {
    std::string line;
    if (!Reader.PendingStatement.empty()) {
      line = Reader.PendingStatement;
      Reader.FromPending = true;
    } else {
      int32_t lineStart = 0;
      int32_t rawLength = 0;
      line = ReadEquationLine(lineStart, rawLength);
      Reader.FromPending = false;
    }
    ProcessEquationLine(line);
  }
  return wholeText;
}

// What the text no longer holds goes, with what shows it. A routine whose
// header a failed compile did not reach yet is made anew by the next one,
// its settings with it; a Module or Subprogram goes only once the whole text
// was read, since it may stand anywhere in it and the Diagram's update reads
// the text only up to the main program.
void DropWhatTheTextLost(bool wholeText, bool mainReached) {
  if (Compile.LibraryLoading || Err.CancelRequested) return;
  DropRoutinesNotInText(mainReached);
  if (wholeText && Err.CalcErrorCode == 0) DropUnitsNotInText();
}

}  // namespace

namespace {
// Counts the discards, so that a compile whose equations were thrown away
// before it ended (a No to the counts question) is not taken as compiled.
uint32_t DiscardCount = 0;
// No name is respelled before the first compile: a model read at start-up
// keeps its text as the file holds it.
bool FirstCompileBegun = false;
}  // namespace

void RespellVariableName(std::string_view storedName, int32_t textPosition) {
  // Asked at every name met again, mostly with uniform spelling off: that is
  // seen here before the general respelling is entered.
  if (!Options.UniformVariableCase || !FirstCompileBegun) return;
  NormalizeNameCase({}, storedName, textPosition, TNameKind::Variable);
}

void DiscardCompiledEquations() {
  ++DiscardCount;
  Compile.EquationsCompiled = false;
  PurgeRoutines();
  SubstanceState.WaterLastState.Forget(EmptyValue);
  RealFluidState.MartinHouLastState.Forget(EmptyValue);
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit || !DisposedByReset(*unit)) continue;
    DisposeUnitEquations(*unit);
    for (auto& v : unit->Variables) {
      v->Order = 0;
      v->ArrayMarker = -32766;
    }
    unit->BlockValues.fill(EmptyValue);
  }
}

void ReportCompileError() {
  if (CompileSteps.ShowProgressWindow) CompileSteps.ShowProgressWindow(false);
  if (Err.CalcErrorCode == kErrModuleCounts) {
    TEquationDocument& doc = EquationDocument();
    doc.ShowRange(Compile.StatementStart, Compile.StatementEnd + 1);
    std::string text;
    if (Model.CurrentProgramUnit) text = BuildCheckReport(*Model.CurrentProgramUnit, 0);
    text += CatalogueText(kMsgShowDebug);
    LastErrorReport = TErrorReport{};
    LastErrorReport.Code = kErrModuleCounts;
    LastErrorReport.Text = text;
    LastErrorReport.Start = Compile.StatementStart;
    LastErrorReport.End = Compile.StatementEnd + 1;
    if (ShowMessageBox(text, 3, true) == platform::mrYes) {
      if (CompileSteps.BlockUnits) CompileSteps.BlockUnits();
      Solver.DebugWindowOffered = true;
      if (CompileSteps.ShowDebugWindow) CompileSteps.ShowDebugWindow();
    } else {
      DiscardCompiledEquations();
    }
  } else {
    ReportEquationError(Err.CalcErrorCode, Compile.StatementStart, Compile.StatementEnd + 1,
                        Compile.CurrentLineNumber);
  }
  // A record that failed must be compiled again next time, never reused.
  if (Compile.CurrentEquation) Compile.CurrentEquation->Text.clear();
}

void CompileEquations(bool showReport, bool withIntegralTable) {
  auto& ui = platform::UI();
  TEquationDocument& doc = EquationDocument();

  SetupForWarnings();
  ForgetSharedFluidObjects();
  FirstCompileBegun = true;
  Compile.CompileStartTime = ui.TickCount();
  CompileRequests.IntegralTableRequest.clear();
  CompileRequests.SaveLookupRequested = false;
  CompileRequests.SaveLookupRequests.clear();
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // What a solve leaves in the values is no longer the opened file's solution.
  if (!Compile.CheckMode || Compile.TableRunCompile) Compile.StringsNotKept.clear();
  Solver.DebugWindowOffered = false;
  if (TProgramUnit* main = Model.MainProgramUnit) {
    main->IntegrationCount = 0;
    main->LastEquation = nullptr;
  }
  if (!Compile.LibraryLoading) {
    Compile.IncludeFileActive = false;
    CompileRequests.IncludeList.clear();
    CompileRequests.ExportRequests.clear();
    CompileRequests.SaveLookupRequests.clear();
    CompileRequests.SaveLookupRequested = false;
    CompileRequests.IntegralTableRequest.clear();
    ForgetIncludedVarInfo();
    ForgetIncludedEquations();
  }

  SaveFormatOffsets();
  Compile.FormattingOnly = false;
  doc.ClearLineOffsets();
  const bool showProgress = !Compile.LibraryLoading && !Automation.MacroRunning &&
                            !Compile.DiagramUpdateMode;
  if (CompileSteps.ShowProgressWindow) CompileSteps.ShowProgressWindow(showProgress);

  Err.CancelRequested = false;
  const uint32_t discardsBefore = DiscardCount;
  ResetReader();
  SetUpReusableEquations();
  Compile.CurrentRoutineIndex = 0;
  // Until the text names them again, the library's routines answer.
  if (!Compile.LibraryLoading) BringBackLibraryRoutines();
  // The first call of each routine in this compile marks its equation; a
  // library's compile inside this one leaves the headers met so far.
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* routine = Routine(n)) {
      routine->IsCalled = 0;
      if (!Compile.LibraryLoading && !routine->IsLibrary) routine->InCurrentText = 0;
    }
  Compile.CurrentModuleNumber = 0;
  Solver.FirstPassDone = false;
  Compile.MainEquationsSeen = false;
  Postfix.PendingTexts.clear();
  Postfix.TextShift = 0;

  ResetProgramUnits();

  doc.BeginCompile();
  Err.CalcErrorCode = 0;
  Compile.StatementStart = 0;
  Compile.StatementEnd = 0;
  Compile.CurrentLineNumber = 0;
  Reader.ReadPosition = 0;

  if (!Compile.LibraryLoading) {
    ApplyDiagramInputs();
    if (Err.CalcErrorCode != 0) {
      if (Compile.CheckMode && !showReport)
        Err.CalcErrorCode = 0;
      else
        ShowMessageBox(Err.CalcErrorText, 1, false);
      Compile.SolutionAvailable = false;
      Err.CancelRequested = true;
    }
  }

  if (!TakeEquationText(doc)) {
    Err.CalcErrorCode = 0;
    ShowMessageBox(GetMessageText(kErrNotEnoughMemory), 0, true);
    Err.CalcErrorCode = kErrOutOfMemory;
    doc.EndCompile(false);
    Compile.EquationsCompiled = false;
    return;
  }
  doc.ClearRangeColor();

  bool mainReached = false;
  const bool wholeText = ReadingLoop(mainReached);

  Compile.CompileEndTime = ui.TickCount();
  const int32_t textEnd = Reader.EquationTextLength - 1;
  DropEquationText();
  doc.SetLineOffset(doc.LineCount(), Compile.StatementEnd + 1);
  if (CompileSteps.ShowProgressWindow) CompileSteps.ShowProgressWindow(false);
  const bool cancelled = Err.CancelRequested;
  // An option changed under objects already made: the wrapper compiles
  // again, so this pass neither solves nor reports.
  const bool recompiling = ReferenceStates.RecompileOnChange && ReferenceStates.ReferencesChanged;

  if (Err.CalcErrorCode == 0 && !cancelled && DuplicateLoopOpen()) {
    Err.CalcErrorContext = kHelpDuplicate;
    Err.CalcErrorCode = kErrDuplicateOpen;
    Compile.StatementStart = Reader.LastGoodStatementStart;
    ReportCompileError();
  }
  DropWhatTheTextLost(wholeText, mainReached);
  doc.EndCompile(Err.CalcErrorCode == 0 && !Compile.LibraryLoading);
  ForgetReusableIndex();
  if (Err.CalcErrorCode == 0) Compile.ReusableEquations.reset();

  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!Compile.CheckMode && unit)
    for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
      if (e->SolvedAtCompile == 0) e->Residual = EmptyValue;
  // What the DUPLICATE and IF rewriting kept for this compile.
  FreeDuplicateRecords();
  DisposeOpenUnit();
  DisposeOpenRoutine();

  if (Err.CalcErrorCode == 0 && !cancelled) {
    CheckRoutinesAtEnd();
    if (Err.CalcErrorCode > 0) {
      ReportCompileError();
    } else if (Reader.CommentDepth > 0) {
      Err.CalcErrorCode = kErrUnclosedComment;
      Compile.StatementStart = Reader.CommentStartOffset;
      Compile.StatementEnd = textEnd - 1;
      Compile.CurrentLineNumber = std::max(Compile.CurrentLineNumber, 1);
      ReportCompileError();
    } else if (unit && !recompiling) {
      Compile.SolutionAvailable = true;
      if (wholeText && !Compile.LibraryLoading) {
        CarryGivenGuesses();
        NoteUnusedVarInfo();
        if (unit == Model.MainProgramUnit) FollowVariableSpelling();
      }
      if (unit->ListedCount() > 0) {
        SortDisplayOrder(*unit);
        if (withIntegralTable && CompileSteps.SetUpIntegralTable) {
          CompileSteps.SetUpIntegralTable();
          if (Err.CalcErrorCode > 0) {
            // The directive is no statement of the text: nothing to select.
            Compile.StatementStart = Compile.StatementEnd = 0;
            Compile.CurrentLineNumber = 0;
            ReportCompileError();
            Compile.SolutionAvailable = false;
            return;
          }
        }
        if (Compile.CheckMode && showReport) {
          int32_t slots = 0;
          if (CompileSteps.CountIntegrationSlots) CompileSteps.CountIntegrationSlots(slots);
          CompileRequests.LastCheckReport = BuildCheckReport(*unit, 0);
          if (Automation.MacroRunning) {
            Err.CalcErrorCode = kErrComposed;
            Err.CalcErrorText = CompileRequests.LastCheckReport;
          } else {
            ShowMessageBox(CompileRequests.LastCheckReport, 1, false);
          }
        } else if (!Compile.CheckMode && !Compile.LibraryLoading && Err.CalcErrorCode <= 0) {
          if (CompileSteps.SolveModel) CompileSteps.SolveModel();
        }
      } else if ((!Compile.CheckMode || showReport) && !Compile.LibraryLoading &&
                 unit->FirstEquation) {
        // Equations that name no variable leave nothing to solve for: the
        // solve is refused at the first of them rather than shown as done,
        // and a check that would have no count to report says so too.
        const TEquationRecord& e = *unit->FirstEquation;
        Err.CalcErrorCode = kErrNoVariable;
        ReportErrorAtEquation(kErrNoVariable, &e);
      }
    }
  }

  Compile.TableRunCompile = false;
  // A cancelled compile read only part of the text: it is not compiled.
  if (Err.CalcErrorCode > 0 || cancelled) {
    Compile.SolutionAvailable = false;
    Compile.EquationsCompiled = false;
  } else {
    Compile.EquationsCompiled = DiscardCount == discardsBefore;
  }
}

void CheckEquations(bool numberTableVariables) {
  Err.CalcErrorCode = 0;
  Compile.CheckMode = true;
  const bool savedCheckOnly = Compile.CheckOnlyCompile;
  if (!numberTableVariables) Compile.CheckOnlyCompile = true;
  if (Compile.EquationsCompiled)
    numberTableVariables = false;
  else
    CompileWithReferenceStates(false, false);
  Compile.CheckOnlyCompile = savedCheckOnly;
  Compile.SolutionAvailable = false;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // The Parametric table's columns are variables of the model even where
  // no equation names them.
  if (numberTableVariables && Tables.Display(tkParametric).Exists)
    for (int16_t index : Tables.ParametricVariables) AddToVariableOrder(index, {});
  if (numberTableVariables && Err.CalcErrorCode <= 0) {
    Compile.EquationsCompiled = true;
    Err.CalcErrorCode = 0;
  }
}

}  // namespace kyv
