// External functions and procedures: the routines of the user's shared
// objects, called through the convention of model/kyv_external.h. The
// library's folder is the working folder during a call, so that a routine
// finds its own data files by relative name.

#include "solver/external_calls.h"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "model/equation_record.h"
#include "model/external_routines.h"
#include "model/kyv_external.h"
#include "solver/evaluation.h"
#include "solver/property_library_call.h"
#include "substances/basic/janaf/janaf.h"

namespace kyv {

namespace {

constexpr int32_t kTextCapacity = 256;
constexpr double kNotWritten = -999.0;
constexpr double kUnconvertible = 1e99;
constexpr int32_t kLeastValues = 20;

// Reused by every call: a call allocates nothing once they have grown.
struct TExternalCallWork {
  char Text[kTextCapacity];
  std::vector<double> Inputs;
  std::vector<double> Outputs;
  std::string LastFolderAdded;
};

TExternalCallWork Work;

const std::string kNoText;

// The text of a string argument on the stack; empty for index 0 or an index
// outside the table.
const std::string& StringArgument(Extended value) {
  const int64_t index = StringIndexOf(value);
  const auto& entries = StringValueTable.Entries;
  if (index < 1 || static_cast<std::size_t>(index) > entries.size()) return kNoText;
  return entries[static_cast<std::size_t>(index) - 1];
}

void FillText(const std::string& argument) {
  const std::size_t n = std::min<std::size_t>(argument.size(), kTextCapacity - 1);
  std::memcpy(Work.Text, argument.data(), n);
  Work.Text[n] = '\0';
}

// What the routine left in the text buffer, when it is a message: a text
// equal to the string argument is not one.
bool ReturnedMessage(const std::string& argument) {
  Work.Text[kTextCapacity - 1] = '\0';
  return Work.Text[0] != '\0' && argument != Work.Text;
}

void FailWithReturnedText() {
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = Work.Text;
}

void FailUnresolvable(const std::string& name, const std::string& after) {
  SetError(kErrUnresolvable, name);
  const std::string text = GetMessageText(kErrUnresolvable) + after;
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = text;
  Err.ComposedFrom = kErrUnresolvable;
}

// Makes the library's folder the working folder for the life of the object.
// The folder left is offered to later file searches.
class TFolderSwitch {
 public:
  explicit TFolderSwitch(const std::string& folder) {
    if (folder.empty() || !getcwd(saved_, sizeof saved_)) return;
    if (Work.LastFolderAdded != saved_) {
      Work.LastFolderAdded = saved_;
      AddLibraryFolder(saved_);
    }
    switched_ = chdir(folder.c_str()) == 0;
  }
  ~TFolderSwitch() {
    if (switched_ && chdir(saved_) != 0) SetError(kErrUnresolvable, saved_);
  }
  TFolderSwitch(const TFolderSwitch&) = delete;
  TFolderSwitch& operator=(const TFolderSwitch&) = delete;

 private:
  char saved_[PATH_MAX];
  bool switched_ = false;
};

double ToDouble(Extended x) {
  if (std::isfinite(x) && std::fabs(x) > static_cast<Extended>(DBL_MAX)) return kUnconvertible;
  return static_cast<double>(x);
}

// Copies n values from the stack slot `first` on into the input buffer.
// The buffer holds at least 20 values: a FORTRAN routine may read that many.
bool GatherInputs(const TEvaluation& ev, int32_t first, int32_t n) {
  const auto size = static_cast<std::size_t>(std::max(n, kLeastValues));
  if (size > Work.Inputs.size() && !WithMemoryGuard([&] { Work.Inputs.resize(size); }))
    return false;
  for (int32_t i = 0; i < n; ++i) Work.Inputs[i] = ToDouble(ev.Re[first + i]);
  return true;
}

TExternalFunctionRecord* FindFunction(int32_t number) {
  for (TExternalFunctionRecord& f : ExternalRoutines.ExternalFunctionList)
    if (f.Number == number) return &f;
  return nullptr;
}

TExternalProcedureRecord* FindProcedure(int32_t number) {
  for (TExternalProcedureRecord& p : ExternalRoutines.ExternalProcedureList)
    if (p.Number == number) return &p;
  return nullptr;
}

int32_t Rounded(Extended x) {
  if (!(std::fabs(x) < static_cast<Extended>(INT32_MAX))) return -1;
  return static_cast<int32_t>(std::lrint(x));
}

}  // namespace

void RunExternalFunction(TEvaluation& ev) {
  if (!ev.Need(1)) return;
  const int32_t n = Rounded(ev.Re[ev.Depth]) - 1;
  if (n < 0 || !ev.Need(n + 3)) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t slot = ev.Depth - n - 2;  // the routine number's, which takes the value
  const int32_t number = Rounded(ev.Re[slot]);
  const std::string& argument = StringArgument(ev.Re[slot + 1]);
  TExternalFunctionRecord* f = FindFunction(number);
  const CallChain& calls = ev.Equation.Extras().Calls;
  const TFunctionCallRecord* call =
      ev.NextCall < calls.size() ? calls[ev.NextCall].get() : nullptr;
  ++ev.NextCall;
  if (!f || !f->Entry) {
    SetError(kErrExternalNotFound, f ? f->Name : call ? call->Name : std::to_string(number));
    ev.SetRealResult(slot, -999);
    ev.StopNow = true;
    return;
  }
  if (!GatherInputs(ev, slot + 2, n)) return;
  FillText(argument);
  Extended value = 0;
  bool raised = false;
  {
    TFolderSwitch folder(f->Folder);
    try {
      value = reinterpret_cast<KyvExternalFunction>(f->Entry)(Work.Text, kTextCapacity, 0,
                                                              Work.Inputs.data(), n);
    } catch (...) {
      raised = true;
    }
  }
  if (raised) {
    FailUnresolvable(f->Name, "  " + CatalogueText(kErrCallingParameters));
    ev.SetRealResult(slot, -999);
    ev.StopNow = true;
    return;
  }
  if (ReturnedMessage(argument)) {
    FailWithReturnedText();
    value = 0;
  }
  ev.SetRealResult(slot, value);
}

namespace {

// Same inputs and string argument as the last successful call.
bool SameCall(const TExternalProcedureRecord& p, int32_t n, int32_t m, int32_t stringIndex) {
  if (p.LastOutputs.empty() || p.LastStringIndex != stringIndex || p.LastOutputCount != m ||
      p.LastInputs.size() != static_cast<std::size_t>(n))
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (p.LastInputs[i] != Work.Inputs[i]) return false;
  return true;
}

// Runs the procedure; false when it failed (the error is pending).
bool RunProcedure(TExternalProcedureRecord& p, int32_t n, int32_t m, int32_t stringIndex,
                  const std::string& argument) {
  if (!WithMemoryGuard([&] {
        p.LastInputs.assign(Work.Inputs.begin(), Work.Inputs.begin() + n);
        // The FORTRAN form may write up to 20 values whatever the count says.
        p.LastOutputs.assign(static_cast<std::size_t>(std::max(m, kLeastValues)), kNotWritten);
      }))
    return false;
  p.LastStringIndex = stringIndex;
  p.LastOutputCount = m;
  FillText(argument);
  int32_t status = 0;
  int32_t inputCount = n;
  int32_t outputCount = m;
  bool raised = false;
  {
    TFolderSwitch folder(p.Folder);
    try {
      if (p.IsFortran && !p.FortranEntry && SameText(p.Name, "KYVREFP6"))
        CallRefpropProcedure(Work.Text, kTextCapacity, &status, &inputCount, Work.Inputs.data(),
                             &outputCount, p.LastOutputs.data());
      else if (p.IsFortran)
        reinterpret_cast<KyvFortranProcedure>(p.FortranEntry)(
            Work.Text, kTextCapacity, &status, &inputCount, Work.Inputs.data(), &outputCount,
            p.LastOutputs.data());
      else if (SameText(p.Name, "JANAF"))
        // The shipped library only names the procedure; the data are read here.
        CallJanafProcedure(Work.Text, 0, Work.Inputs.data(), n, p.LastOutputs.data(), m);
      else
        reinterpret_cast<KyvExternalProcedure>(p.Entry)(Work.Text, kTextCapacity, 0,
                                                        Work.Inputs.data(), n,
                                                        p.LastOutputs.data(), m);
    } catch (...) {
      raised = true;
    }
  }
  if (raised) {
    p.LastOutputs.clear();
    // A FORTRAN routine's exception is reported like the other forms'.
    FailUnresolvable(p.Name, p.IsFortran ? std::string() : CatalogueText(kErrCallingParameters));
    return false;
  }
  const bool message = ReturnedMessage(argument);
  if (p.IsFortran && status != 0) {
    if (message) {
      FailWithReturnedText();
    } else {
      SetError(kErrRoutineFailed, std::to_string(status), p.Name);
    }
    // The next evaluation runs the routine again, whatever its inputs.
    std::fill(p.LastInputs.begin(), p.LastInputs.end(), std::numeric_limits<double>::infinity());
    if (p.LastInputs.empty()) p.LastOutputs.clear();
    return false;
  }
  if (!p.IsFortran && message) {
    p.LastInputs.clear();
    p.LastOutputs.clear();
    FailWithReturnedText();
    return false;
  }
  return true;
}

}  // namespace

void RunExternalProcedure(TEvaluation& ev) {
  if (!ev.Need(4)) return;
  const int32_t k = Rounded(ev.Re[ev.Depth]);
  const int32_t number = Rounded(ev.Re[ev.Depth - 1]);
  const int32_t m = Rounded(ev.Re[ev.Depth - 2]);
  const int32_t n = Rounded(ev.Re[ev.Depth - 3]) - 1;
  if (n < 0 || m < 0 || !ev.Need(n + 5)) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t slot = ev.Depth - n - 4;  // the string argument's, which takes the value
  TExternalProcedureRecord* p = FindProcedure(number);
  const bool builtIn = p && p->IsFortran && SameText(p->Name, "KYVREFP6");
  if (!p || !(builtIn || (p->IsFortran ? p->FortranEntry : p->Entry))) {
    SetError(kErrExternalNotFound, p ? p->Name : std::to_string(number));
    ev.SetRealResult(slot, -999);
    ev.StopNow = true;
    return;
  }
  const int32_t stringIndex = Rounded(ev.Re[slot]);
  if (!GatherInputs(ev, slot + 1, n)) return;
  if (!SameCall(*p, n, m, stringIndex) &&
      !RunProcedure(*p, n, m, stringIndex, StringArgument(ev.Re[slot]))) {
    ev.SetRealResult(slot, -999);
    ev.StopNow = true;
    return;
  }
  const bool inRange = k >= 1 && k <= m && static_cast<std::size_t>(k) <= p->LastOutputs.size();
  ev.SetRealResult(slot, inRange ? static_cast<Extended>(p->LastOutputs[k - 1]) : kNotWritten);
}

std::string ExternalRoutineExample(const TExternalRoutineItem& item) {
  constexpr int32_t kCapacity = 256;
  char text[kCapacity] = {};
  const auto& functions = ExternalRoutines.ExternalFunctionList;
  const auto& procedures = ExternalRoutines.ExternalProcedureList;
  const auto at = static_cast<std::size_t>(item.Index);
  if (!item.Procedure && at < functions.size() && functions[at].Entry) {
    reinterpret_cast<KyvExternalFunction>(functions[at].Entry)(text, kCapacity, -1, nullptr, 0);
  } else if (item.Procedure && at < procedures.size()) {
    const TExternalProcedureRecord& p = procedures[at];
    if (p.IsFortran && !p.FortranEntry && SameText(p.Name, "KYVREFP6")) {
      int32_t status = -1;
      int32_t inputs = 0;
      int32_t outputs = 0;
      CallRefpropProcedure(text, kCapacity - 1, &status, &inputs, nullptr, &outputs, nullptr);
    } else if (p.IsFortran && p.FortranEntry) {
      int32_t status = -1;
      int32_t inputs = 0;
      int32_t outputs = 0;
      reinterpret_cast<KyvFortranProcedure>(p.FortranEntry)(text, kCapacity - 1, &status, &inputs, nullptr,
                                                            &outputs, nullptr);
    } else if (p.Entry) {
      reinterpret_cast<KyvExternalProcedure>(p.Entry)(text, kCapacity, -1, nullptr, 0, nullptr, 0);
    }
  }
  text[kCapacity - 1] = '\0';
  std::string example(text, strnlen(text, kCapacity));
  while (!example.empty() && example.back() == ' ') example.pop_back();
  return example.empty() ? "no example available" : example;
}

}  // namespace kyv
