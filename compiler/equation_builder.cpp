// Builds the equation record of each compiled statement: its code, constant
// pools, call records and bound names, reusing unchanged records.

#include "compiler/equation_builder.h"

#include <algorithm>

#include "compiler/compile_equation.h"
#include "compiler/reusable_equations.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

TEquationRecord* Current() { return Compile.CurrentEquation; }

// The text of the string a value indexes, as a compile-time read takes it;
// empty when the value indexes none.
std::string StringTextOf(Extended value) {
  if (!(value >= 1) || value > static_cast<Extended>(StringValueCount())) return {};
  return GetStringValue(static_cast<int32_t>(value + 0.5L));
}

// Whether a fixed value read while compiling reads the same today.
bool ValueBindingHolds(const TContextBinding& binding) {
  bool fixed = false;
  Extended value = 0;
  if (binding.Kind == TContextKind::FixedLocal) {
    if (const TLocalVariableRecord* local = FindLocal(binding.Key)) {
      fixed = local->State == -1;
      value = local->Value;
    }
  } else if (const int32_t index = FindVariableIndex(binding.Key); index > 0) {
    const TVariableRecord& v = Model.CurrentProgramUnit->Variable(index);
    fixed = v.Order == kOrderFixed;
    if (fixed) value = v.Value;
  }
  // A value that compares unequal to itself is never taken as the same.
  if (binding.Code != (fixed ? 1 : 0) || !(value == binding.Value)) return false;
  return !binding.TextRead || StringTextOf(value) == binding.Text;
}

// The code a bound name gives in today's context.
int32_t CodeNow(const TContextBinding& binding) {
  switch (binding.Kind) {
    case TContextKind::FixedVariable:
    case TContextKind::FixedLocal:
      break;
    case TContextKind::NamedConstant:
      for (std::size_t i = 0; i < ConstantList.size(); ++i)
        if (UpperCase(ConstantList[i].Name) == binding.Key) return static_cast<int32_t>(i);
      return -1;
    case TContextKind::TableName:
      return CurrentTableCode(binding.Key);
    case TContextKind::Routine:
      for (int32_t n = 1; n <= RoutineCount(); ++n)
        if (const TRoutineRecord* r = Routine(n); r && RoutineInText(*r) && r->UpperName == binding.Key)
          return n;
      return -1;
    case TContextKind::CalledUnit:
      for (std::size_t i = 1; i < Model.ProgramUnitList.size(); ++i)
        if (const TProgramUnit* unit = Model.ProgramUnitList[i].get();
            unit && unit->CallCount > 0 && unit->UpperName == binding.Key)
          return static_cast<int32_t>(i);
      return -1;
  }
  return -1;
}

// Takes the first record of ReusableEquations with this text whose bound
// codes still hold off the chain.
EquationPtr TakeReusableRecord(std::string_view text) {
  // A first compile has nothing to reuse: neither the index nor the chain is asked.
  if (!Compile.ReusableEquations || text.empty() || text.front() == '~') return nullptr;
  if (ReusableIndexActive()) return TakeIndexedReusable(text, &ContextBindingsHold);
  for (EquationPtr* link = &Compile.ReusableEquations; *link; link = &(*link)->Next) {
    TEquationRecord& candidate = **link;
    if (candidate.Text != text || !ContextBindingsHold(candidate)) continue;
    EquationPtr record = std::move(*link);
    *link = std::move(record->Next);
    return record;
  }
  return nullptr;
}

// The spelling of a variable in an equation's text: its first occurrence
// as a whole name outside quotes; empty when the text does not hold it as
// written (an element reached through a subscript, a made variable).
std::string_view SpellingInText(std::string_view text, std::string_view upperText,
                                std::string_view upperName) {
  if (upperName.empty()) return {};
  for (std::size_t at = upperText.find(upperName); at != std::string_view::npos;
       at = upperText.find(upperName, at + 1)) {
    if (std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\'') % 2 != 0)
      continue;
    if (IsWholeWord(upperName, upperText, at, Chars.DelimiterChars))
      return text.substr(at, upperName.size());
  }
  return {};
}

// A record taken over enters the new compile as if compiled now: its
// variables take their places in this compile's order, and one first met in
// it takes its spelling from it, as a fresh compile of the text would give.
void ReenterCompile(TEquationRecord& record) {
  // Which part of a complex equation the record stands for is the new
  // compile's to say: the two parts share their text, and either may be
  // taken for the other.
  record.ComplexPart = 0;
  if (Compile.CurrentRoutineIndex == 0) {
    const std::string_view text = record.WrittenText();
    std::string upperText;
    TProgramUnit* unit = Model.CurrentProgramUnit;
    ForEachCode(record, [&](int32_t code, int32_t index) {
      if (code != op::kVariable && code != op::kImaginaryPart) return;
      std::string_view spelling;
      if (unit && index >= 1 && index <= unit->VariableCount() && unit->Variable(index).Order == 0) {
        if (upperText.empty()) upperText = UpperCase(text);
        spelling = SpellingInText(text, upperText, unit->Variable(index).UpperName);
      }
      AddToVariableOrder(index, spelling);
    });
    for (const auto& integral : record.Extras().Integrals)
      if (integral) AddToVariableOrder(integral->VariableNumber, {});
  } else if (record.Code.size() >= 2 && record.Code[1] == 0) {
    if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex))
      routine->ResultAssigned = 1;
  }
  record.SolvedAtCompile = 0;
  // A DUPLICATE loop marks its copies again; the same text outside a loop is
  // an equation of its own.
  record.FromDuplicate = 0;
  DisposeEquationAttachment(record);
  // These point at records of the old chain; the compiler links them afresh.
  if (TEquationExtras* extras = record.ExistingExtras()) {
    extras->IfBranches.reset();
    extras->JumpTarget = nullptr;
  }
}

// Links a new record where the compile stands; false when there is no place
// to link it (no current unit or routine body).
bool LinkNewRecord(EquationPtr& record) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  EquationPtr* place = nullptr;
  if (Compile.FormattingOnly) {
    place = &Compile.FormattedEquation;
  } else if (Compile.CompileStandalone) {
    place = &Compile.StandaloneEquation;
  } else if (unit && unit->LastEquation) {
    place = &unit->LastEquation->Next;
  } else if (Compile.CurrentRoutineIndex > 0) {
    if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex)) place = &routine->Body;
  } else if (unit) {
    place = &unit->FirstEquation;
  }
  if (!place) return false;
  *place = std::move(record);
  return true;
}

template <class List, class T>
bool Append(List& pool, T value) {
  return WithMemoryGuard([&] { pool.push_back(value); });
}

void AppendToChain(CallChain TEquationExtras::*chain, CallRecordPtr record) {
  TEquationRecord* e = Current();
  if (!e || !record) {
    SetError(kErrStack);
    return;
  }
  WithMemoryGuard([&] { (e->EditExtras().*chain).push_back(std::move(record)); });
}

}  // namespace

bool NewEquationRecord(std::string_view text, int32_t sourceLine) {
  Compile.CurrentEquation = nullptr;
  EquationPtr record;
  bool reused = false;
  if (!Compile.FormattingOnly && !Compile.CompileStandalone) record = TakeReusableRecord(text);
  if (record) {
    reused = true;
    ReenterCompile(*record);
  } else if (!WithMemoryGuard([&] {
               // Every field has its initial value in the record's definition:
               // no zeroing first, as make_unique's value-initialisation would.
               record.reset(new TEquationRecord);
               record->Text = text;
             })) {
    return false;
  }
  record->SourceLine = sourceLine;
  record->StartPos = Compile.StatementStart;
  record->EndPos = Compile.StatementEnd + 1;
  record->FromLibrary = Compile.IncludeFileActive;
  TEquationRecord* raw = record.get();
  if (!LinkNewRecord(record)) {
    SetError(kErrStack);
    return false;
  }
  Compile.CurrentEquation = raw;
  if (Compile.IncludeFileActive) NoteIncludedEquation(*raw);
  if (Compile.CompileStandalone) return reused;

  if (Compile.CurrentRoutineIndex == 0 && Compile.CurrentModuleNumber == 0)
    Compile.MainEquationsSeen = true;
  else if (Compile.CurrentModuleNumber > 0 && Model.CurrentProgramUnit)
    Model.CurrentProgramUnit->HasEquations = true;
  if (!Compile.FormattingOnly && Model.CurrentProgramUnit)
    Model.CurrentProgramUnit->LastEquation = raw;
  return reused;
}

void AppendCode(int32_t code) {
  TEquationRecord* e = Current();
  if (!e) {
    SetError(kErrStack);
    return;
  }
  Append(e->Code, code);
}

void StoreNumericConstant(Extended value) {
  if (TEquationRecord* e = Current()) Append(e->Consts, value);
}

void AddNumericConstant(Extended value) {
  TEquationRecord* e = Current();
  if (!e || !Append(e->Consts, value)) return;
  AppendCode(op::kConstant);
}

void AddStringConstant(int32_t index) {
  TEquationRecord* e = Current();
  if (!e || !Append(e->StrConsts, index)) return;
  AppendCode(op::kStringConstant);
}

void AddNamedConstant(std::string_view upperName, int32_t index) {
  AppendCode(op::kNamedConstant);
  AppendCode(index);
  BindContextCode(TContextKind::NamedConstant, upperName, index);
}

void BindContextCode(TContextKind kind, std::string_view key, int32_t code) {
  TEquationRecord* e = Current();
  if (!e) return;
  WithMemoryGuard([&] {
    e->EditExtras().ContextBindings.push_back({kind, UpperCase(key), code, 0, false, {}});
  });
}

void BindFixedValue(TContextKind kind, std::string_view name, bool fixed, Extended value,
                    bool readsText) {
  TEquationRecord* e = Current();
  if (!e) return;
  TContextBinding binding{kind, UpperCase(name), fixed ? 1 : 0, value, readsText, {}};
  if (readsText) binding.Text = StringTextOf(binding.Value);
  // A read made between statements lands on the last record: once is enough.
  for (const TContextBinding& b : e->Extras().ContextBindings)
    if (b.Kind == binding.Kind && b.Key == binding.Key && b.Code == binding.Code &&
        b.Value == binding.Value && b.TextRead == binding.TextRead && b.Text == binding.Text)
      return;
  WithMemoryGuard([&] { e->EditExtras().ContextBindings.push_back(std::move(binding)); });
}

bool ContextBindingsHold(const TEquationRecord& equation) {
  const auto& bindings = equation.Extras().ContextBindings;
  return std::all_of(bindings.begin(), bindings.end(), [](const TContextBinding& b) {
    if (b.Kind == TContextKind::FixedVariable || b.Kind == TContextKind::FixedLocal)
      return ValueBindingHolds(b);
    return CodeNow(b) == b.Code;
  });
}

TFunctionCallRecord* NewCallRecord(int32_t routineNumber, std::string_view name,
                                   CallChain& chain) {
  TFunctionCallRecord* raw = nullptr;
  WithMemoryGuard([&] {
    auto record = std::make_unique<TFunctionCallRecord>();
    record->Name = CutToCharacters(std::string(name), kNameLength);
    record->RoutineNumber = routineNumber;
    raw = record.get();
    chain.insert(chain.begin(), std::move(record));
  });
  return raw;
}

void AppendToCalls(CallRecordPtr record) {
  AppendToChain(&TEquationExtras::Calls, std::move(record));
}

void AppendToArgLists(CallRecordPtr record) {
  AppendToChain(&TEquationExtras::ArgLists, std::move(record));
}

void AttachPendingCall() {
  if (!Current() || Compile.PendingCalls.empty()) {
    SetError(kErrStack);
    return;
  }
  CallRecordPtr record = std::move(Compile.PendingCalls.front());
  Compile.PendingCalls.erase(Compile.PendingCalls.begin());
  AppendToCalls(std::move(record));
  AppendCode(op::kUserFunction);
}

void AppendCallCode(TFunctionCallRecord& record, int32_t code) {
  WithMemoryGuard([&] {
    if (record.Codes.empty()) {
      record.ArgumentCount = 0;
      record.ArgumentCodeCounts.clear();
    }
    record.Codes.push_back(code);
    if (code >= 0) {
      ++record.ArgumentCount;
      record.ArgumentCodeCounts.push_back(1);
    } else if (!record.ArgumentCodeCounts.empty()) {
      ++record.ArgumentCodeCounts.back();
    }
  });
}

}  // namespace kyv
