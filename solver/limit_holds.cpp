// The reports of what held a block at the iteration limit: the unknowns a
// limit held, named with that limit, for the window's question and for the
// lines of kyv-solve, the macro log and automation.

#include "solver/limit_holds.h"

#include "core/errors.h"
#include "core/headless_text.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "solver/newton.h"

namespace kyv {

namespace {

std::string LimitText(const TVariableRecord& v, Extended x) {
  if (x >= InfiniteValue) return "infinity";
  if (x <= -InfiniteValue) return "-infinity";
  return FormatValue(PackDisplayFormat(v.Format, v.Digits), x);
}

}  // namespace

std::vector<TLimitHold> CurrentLimitHolds() {
  // The unit may have gone with a new problem since the stop.
  for (const auto& unit : Model.ProgramUnitList)
    if (unit && unit.get() == LimitHolds.Unit) return LimitHolds.Held;
  return {};
}

std::string HeldVariableText(const TLimitHold& hold) {
  const TProgramUnit* unit = LimitHolds.Unit;
  if (!unit || hold.Variable < 1 || hold.Variable > unit->VariableCount()) return {};
  const TVariableRecord& v = unit->Variable(hold.Variable);
  std::string text = ExpandUnitPrefixedName(v.Name) + " (" + (hold.Lower ? "lower" : "upper") +
                     " limit " + LimitText(v, hold.Lower ? v.Lower : v.Upper) + ")";
  if (unit != Model.MainProgramUnit) text += " in " + unit->Name;
  return text;
}

std::string IterationLimitQuestion() {
  const std::string text = GetMessageText(kErrIterationLimit);
  const std::vector<TLimitHold> holds = CurrentLimitHolds();
  if (holds.empty()) return text;
  std::string names;
  for (std::size_t i = 0; i < holds.size(); ++i) {
    if (i > 0) names += i + 1 == holds.size() ? " and " : ", ";
    names += HeldVariableText(holds[i]);
  }
  const auto saved = Err.MessageArgs;
  Err.MessageArgs = {names, {}, {}, {}};
  const std::string held = GetMessageText(kMsgHeldAtLimits);
  Err.MessageArgs = saved;
  // The sentence goes before the question, which stays the box's last words.
  const std::string statement = WithoutClosingQuestion(text);
  return statement + "  " + held + text.substr(statement.size());
}

}  // namespace kyv
