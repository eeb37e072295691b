// Compiles the curve fit's typed equation on its own and binds its variables
// and coefficients to the fit's iteration.

#include "plots/curve_fit_user_equation.h"

#include <cctype>

#include "compiler/compile_equation.h"
#include "core/errors.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Prepares a typed equation for the iteration in three stages: it is compiled apart from the
// model, its variables are sorted into x, y and coefficients, and an Evaluate function is bound to
// them. The first problem found is shown in a box and ends the work with false. The refusals made
// through Refuse set a text but no error code here, so a caller must go by the returned value.
void Refuse(const std::string& text) {
  Err.CalcErrorText = text;
  ShowMessageBox(text, 0, true);
}

}  // namespace

bool CheckUserEqn(const std::string& text, const std::string& xName, const std::string& yName,
                  TUserEquation& out) {
  CurveFitSettings.UserEquation = text;
  ClearError();
  out = TUserEquation{};
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return false;
  Compile.CompileStandalone = true;
  Compile.StandaloneEquation.reset();
  CompileEquation(MarkCoefficientNames(text), 0, -1, 0);
  Compile.CompileStandalone = false;
  out.Equation = std::move(Compile.StandaloneEquation);
  if (Err.CalcErrorCode > 0 || !out.Equation) {
    ReportEquationError(Err.CalcErrorCode > 0 ? Err.CalcErrorCode : kErrUnmatchedParentheses, -1,
                        -1, -1);
    return false;
  }
  bool ok = true;
  ForEachCode(*out.Equation, [&](int32_t code, int32_t index) {
    // The walk has no early exit here, so ok makes the remaining codes pass without a second box.
    if (!ok || code != op::kVariable || index < 1 || index > unit->VariableCount()) return;
    // The axes' names are matched as the compiler matches names: without
    // regard to the case of a letter of any script.
    const std::string& name = unit->Variable(index).Name;
    if (SameLettersNoCase(name, xName)) {
      out.XVariable = index;
    } else if (SameLettersNoCase(name, yName)) {
      out.YVariable = index;
    } else if (name.size() == 3 && UpperChar(name[0]) == 'A' &&
               std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '!') {
      out.CoefficientVariables[name[1] - '0'] = index;
    } else {
      Refuse(CatalogueTextWith(kErrFitUnknownVariable, unit->Variable(index).Name));
      ok = false;
    }
  });
  if (!ok) return false;
  if (out.XVariable == 0) {
    Refuse(CatalogueText(kErrFitNoX));
    return false;
  }
  if (out.YVariable == 0) {
    Refuse(CatalogueText(kErrFitNoY));
    return false;
  }
  out.SlotMap.fill(-1);
  // Slots are filled in rising coefficient number without gaps: A0 and A3 give SlotMap 0, 3, then
  // -1, and M = 2.
  for (int32_t k = 0; k < kCurveFitMaxParameters; ++k)
    if (out.CoefficientVariables[k] != 0) out.SlotMap[out.M++] = k;
  if (out.M == 0) {
    Refuse(CatalogueText(kErrFitNoParameters));
    return false;
  }
  for (int32_t s = 0; s < out.M; ++s) {
    const TVariableRecord& v = unit->Variable(out.CoefficientVariables[out.SlotMap[s]]);
    out.Model.Guess[s] = v.Guess;
    out.Model.Lower[s] = v.Lower;
    out.Model.Upper[s] = v.Upper;
  }
  TUserEquation* self = &out;
  // Holds the addresses of out and of the program unit, so both must outlive the fit and out must
  // not be moved. Each call overwrites the variables' values. With Y at 0, an equation Y=f(X)
  // leaves 0 - f(x), and the minus sign turns that into f(x).
  out.Model.Evaluate = [self, unit](const Extended* a, Extended x) -> Extended {
    for (int32_t s = 0; s < self->M; ++s)
      unit->Variable(self->CoefficientVariables[self->SlotMap[s]]).Value = a[s];
    unit->Variable(self->XVariable).Value = x;
    unit->Variable(self->YVariable).Value = 0;
    return -EvaluateEquation(*self->Equation);
  };
  return true;
}

}  // namespace kyv
