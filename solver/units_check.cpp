// The units check of a compiled equation: its postfix code walked with units
// in place of numbers.

#include "solver/units_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "compiler/lookup_sources.h"
#include "compiler/user_calls.h"
#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/checked_math.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/property_units.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "model/equation_record.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "solver/evaluation.h"
#include "solver/lookup_calls.h"
#include "solver/units.h"
#include "substances/basic/substance.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

constexpr int32_t kHelpUnits = 182;
constexpr int32_t kHelpAngles = 259;
constexpr int32_t kHelpBoolean = 150;
// The same tolerance serves two comparisons: exponents of two units slot by slot, and a ratio of
// scales against 1.
constexpr Extended kTolerance = 1E-5L;
// Besides sizing the stack, this bounds the subscript count of an array element and the argument
// count of a list function, so both are refused before they are used to index the stack.
constexpr std::size_t kStackLimit = 50;
constexpr std::string_view kDegreeSign = "\u00B0";

// Whether every function of the opcode goes by one units rule, so that the
// sub-code need not be read to know it.
constexpr bool OneUnitsRule(int32_t opcode) {
  // Function calls this only after it has found a first row for the opcode, so the pointer is not
  // null where the loop reads it.
  const TBuiltInFunctionRow* first = FirstBuiltInRowOfOpcode(opcode);
  for (const TBuiltInFunctionRow& r : kBuiltInFunctionRows)
    if ((r.Opcode == opcode || r.SecondOpcode == opcode) && r.Units != first->Units) return false;
  return true;
}

// What the stack holds in place of a number. Units is the written form for messages, while Dims
// (the exponents) and Scale are what the comparisons go by. Operators update the two forms side by
// side instead of parsing the text again, so a change to one has to be matched in the other.
struct TUnitCheckEntry {
  std::string Text;
  std::string Units;
  TUnitVector Dims{};
  Extended Scale = 1;
  // Needed although only units are checked: sub-codes, argument counts, string indices and
  // exponents all reach the check as ordinary stack values.
  Extended Value = 0;
  // Marks an entry that may stand beside any units. The mark counts on the right of a sum or an
  // equation: T+5 passes, while 5+T is compared.
  bool IsNumber = false;
};

std::string NumberText(Extended x) {
  // NumberFormat is shared by the whole program, so the digit setting is changed just for this one
  // call and put back before the text is returned.
  const int32_t saved = NumberFormat.AutoFormatDigits;
  NumberFormat.AutoFormatDigits = 4;
  std::string text = FormatValue(PackDisplayFormat(kStyleAutomatic, 0), x);
  NumberFormat.AutoFormatDigits = saved;
  return text;
}

std::string ShownUnits(const std::string& units) {
  return units.empty() ? "dimensionless" : units;
}

bool Holds(const std::string& s, const char* chars) {
  return s.find_first_of(chars) != std::string::npos;
}

// True when the opening parenthesis is closed by the last character. "(a)/(b)" also starts and
// ends with parentheses, but its depth falls to 0 at the third character, so it does not count as
// enclosed.
bool Enclosed(const std::string& s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  int32_t depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0 && i + 1 < s.size()) return false;
  }
  return true;
}

// Makes units fit to stand before or after *, / or ^. "kJ/kg" becomes "(kJ/kg)", while "kJ", empty
// units and units already enclosed stay as they are; without this, dividing by kJ/kg would read as
// a different unit.
std::string ParenthesizeProduct(const std::string& units) {
  if (units.empty() || Enclosed(units)) return units;
  if (units[0] == '-' || Holds(units, "*/^")) return "(" + units + ")";
  return units;
}

// Works on the text shown in messages, not on units. It looks for the bare characters, so a
// negative number such as -3 is also put in parentheses.
std::string ParenthesizeSum(const std::string& text) {
  return Holds(text, "+-") ? "(" + text + ")" : text;
}

// The exponents are compared with 0 exactly, without the tolerance that CompareSides allows.
bool ZeroDims(const TUnitVector& d) {
  return std::all_of(d.begin(), d.end(), [](Extended x) { return x == 0; });
}

// With pureNumber set the text is lost as well, so a caller that wants a name in messages has to
// set Text after this call, not before.
void MakeDimensionless(TUnitCheckEntry& e, bool pureNumber) {
  e.Units.clear();
  e.Dims = {};
  e.Scale = 1;
  e.Value = 1;
  e.IsNumber = pureNumber;
  if (pureNumber) e.Text.clear();
}

// Reads the units of an entry; false with the message composed (the place
// added to its first argument) when they cannot be read.
bool ParseEntryUnits(TUnitCheckEntry& e, const std::string& place) {
  e.Scale = ParseUnitString(e.Units, e.Dims);
  // Codes of 0 and below count as no error, here and in Failed.
  if (Err.CalcErrorCode <= 0) return true;
  if (place.empty()) return false;
  const int32_t code = Err.CalcErrorCode;
  std::string& arg = Err.MessageArgs[0];
  // The place is cut first and then the whole argument, so a long variable name cannot push the
  // argument beyond 120 characters.
  arg = CutToCharacters(arg + CutToCharacters(place, 53), 120);
  // The text is fetched again because the argument has just changed; the error code itself stays
  // as the parser left it.
  Err.CalcErrorText = GetMessageText(code);
  Err.CalcErrorContext = kHelpUnits;
  return false;
}

// Units that a string variable would hold: a failure is no problem.
void ParseQuietly(TUnitCheckEntry& e) {
  e.Scale = ParseUnitString(e.Units, e.Dims);
  // The units text is kept for messages, but the entry now counts as dimensionless with a scale of
  // 1. The error has to be cleared, or Run would stop at the next opcode.
  if (Err.CalcErrorCode > 0) {
    ClearError();
    e.Scale = 1;
    e.Dims = {};
  }
}

// Reports a units problem. The arguments are set first, then the text is fetched by the message
// number, and only then is the code replaced by kErrComposed; swapping these steps would lose the
// message number or leave the text without its arguments.
void Problem(int32_t message, int32_t context, const std::string& a1, const std::string& a2 = {},
             const std::string& a3 = {}, const std::string& a4 = {}) {
  SetError(message, a1, a2, a3, a4);
  Err.CalcErrorText = GetMessageText(message);
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorContext = context;
}

// Removes the sign at the front only, and by its full byte length, since it takes more than one
// byte in UTF-8.
std::string WithoutDegreeSign(std::string s) {
  if (s.starts_with(kDegreeSign)) s.erase(0, kDegreeSign.size());
  return s;
}

// These words go into the message text and nothing is decided by them; a code outside the list
// gets a general wording.
const char* PropertyInputKindName(int32_t code) {
  switch (code) {
    case 1: return "temperature";
    case 2: return "pressure";
    case 3: return "enthalpy";
    case 4: return "internal energy";
    case 5: return "Entropy";
    case 6: return "volume";
    case 7: return "quality";
    case 11: return "wetbulb";
    case 12: return "dewpoint";
    case 13: return "humidity ratio";
    case 14: return "relative humidity";
    case 18: return "sound speed";
    default: return "an input ";
  }
}

// Inputs with these codes are compared by the spelling of their units in CheckPropertyInputs, not
// by their scale.
bool IsTemperatureInput(int32_t code) {
  return code == qkTemperature || code == qkTemperature2 || code == qkTemperature3;
}

// The name and units of a property function's result.
struct TPropertyResult {
  std::string Text;
  std::string Units;
  // Copied to the entry's IsNumber, which frees the result from comparison when it stands on the
  // right of a sum or an equation.
  bool PureNumber = false;
  // False for the constants of a substance, which take no inputs from the stack.
  bool CheckInputs = true;
};

// The units of a result follow from the unit system in force, not from what is on the stack. Both
// the opcode and, for transport properties and substance constants, the sub-code decide the row.
TPropertyResult PropertyResult(int32_t code, int32_t subCode) {
  const bool english = UnitSystem.English != 0;
  const bool molar = UnitSystem.Molar != 0;
  auto label = [](int32_t kind) { return GetUnitsLabel(kind); };
  switch (code) {
    case op::kTemperature: return {"Temperature", label(qkTemperature)};
    case op::kPressure: return {"Pressure", label(qkPressure)};
    case op::kEnthalpy: return {"Enthalpy", label(qkEnthalpy)};
    case op::kIntEnergy: return {"IntEnergy", label(qkEnthalpy)};
    case op::kEntropy: return {"Entropy", label(qkEntropy)};
    case op::kVolume: return {"Volume", label(qkVolume)};
    case op::kQuality: return {"Quality", "", true};
    case op::kWetBulb: return {"WetBulb", label(qkTemperature)};
    case op::kDewPoint: return {"DewPt", label(qkTemperature)};
    case op::kHumRat: return {"HumRat", "", true};
    case op::kRelHum: return {"RelHum", "", true};
    case op::kDensity: return {"Density", label(qkDensity)};
    case op::kTransportProperty: {
      const std::string specHeat = english ? (molar ? "Btu/lbmol-R" : "Btu/lbm-R")
                                           : (molar ? "kJ/kmol-K" : "kJ/kg-K");
      switch (subCode) {
        case op::sub::kSpecHeat:
        case op::sub::kCp: return {"SpecHeat", specHeat};
        case op::sub::kViscosity: return {"Viscosity", english ? "lb_m/ft-hr" : "kg/m-s"};
        case op::sub::kConductivity: return {"Conductivity", english ? "Btu/hr-ft-R" : "W/m-K"};
        // Empty units but not a pure number: unlike a quality, this result is compared with the
        // other side even when it stands on the right.
        case op::sub::kPrandtl: return {"Prandtl", ""};
        case op::sub::kSoundSpeed: return {"SoundSpeed", english ? "ft/s" : "m/s"};
        case op::sub::kSurfaceTension: return {"SurfaceTension", english ? "lbf/ft" : "N/m"};
        case op::sub::kVolExpCoef: return {"VolExpCoef", english ? "1/R" : "1/K"};
        case op::sub::kCv: return {"Cvf", specHeat};
        case op::sub::kFugacity: {
          return {"Fugacity", PressureUnitName(UnitSystem)};
        }
        default: return {"SpecHeat", specHeat};
      }
    }
    case op::kSubstanceConstant:
      switch (subCode) {
        case op::sub::kMolarMass:
          return {"MolarMass", english ? "lbm/lbmol" : "g/gmol", false, false};
        case op::sub::kTCrit: return {"T_Crit", label(qkTemperature), false, false};
        case op::sub::kPCrit: return {"P_Crit", label(qkPressure), false, false};
        case op::sub::kVCrit: return {"V_Crit", label(qkVolume), false, false};
        default: return {"", "", true, false};
      }
    // An opcode without a case gives a nameless, dimensionless result.
    default: return {"", ""};
  }
}

// Walks one equation's code once. Run pushes an entry for each operand and hands operators to
// Binary and other calls to Function, which replace their arguments by one result entry. The walk
// ends early in two ways: an error in the global Err, which is a finding, or done_, which gives up
// on the equation without one. Methods that set either just return, and Run looks at both before
// the next opcode. The object keeps a reference to the equation, which must outlive it.
class TUnitsCheck {
 public:
  TUnitsCheck(TEquationRecord& equation, int32_t helpContext, int32_t routine)
      : eq_(equation), help_(helpContext), routine_(routine) {}

  void Run();

 private:
  // Reads the global error state, so an error already pending when Run starts keeps the walk from
  // taking its first step.
  bool Failed() const { return Err.CalcErrorCode > 0; }
  std::size_t Depth() const { return depth_; }
  // Counts down from the top, with 0 for the top itself, and tests no bounds. The depth is
  // unsigned, so a Need for at least below + 1 entries has to come first.
  TUnitCheckEntry& Top(std::size_t below = 0) { return stack_[depth_ - 1 - below]; }
  TUnitCheckEntry& At(std::size_t fromBottom) { return stack_[fromBottom]; }
  // On false the error is already set, so callers simply return.
  bool Need(std::size_t n) {
    if (depth_ >= n) return true;
    SetError(kErrSyntaxOperator);
    return false;
  }
  // Null means that the stack is full and the error is set. A slot may hold an entry given up
  // earlier, so it is reset here. The array does not move, so pointers to other entries stay valid
  // after a push.
  TUnitCheckEntry* Push() {
    if (depth_ >= kStackLimit) {
      SetError(kErrStackLimit);
      return nullptr;
    }
    stack_[depth_] = TUnitCheckEntry{};
    return &stack_[depth_++];
  }
  // Replaces the top n entries by one, which the caller fills: the lowest.
  TUnitCheckEntry& Collapse(std::size_t n) {
    // The lowest entry keeps its old contents. Binary relies on this for its left operand, and
    // callers that want a fresh result assign an empty entry first. References to the entries
    // above must not be used once something new has been pushed.
    depth_ -= n - 1;
    return Top();
  }

  void PushNumber(Extended value);
  void PushVariable(int32_t index);
  void PushLocal(int32_t index);
  void ArrayElement();
  void Binary(int32_t code);
  void CompareSides(const TUnitCheckEntry& l, const TUnitCheckEntry& r);
  bool CheckDimensionless(const TUnitCheckEntry& arg, const std::string& name, int32_t context464,
                          int32_t context474, bool only464 = false);
  void Function(int32_t code);
  void Property(int32_t code);
  void TableFunction(int32_t code);
  void Integral();
  void TableValue();
  bool ColumnUnits(const TLookupTable& table, const TUnitCheckEntry& argument, bool byName,
                   std::string& units, int32_t& column);
  bool CheckPropertyInputs(const TPropertyCall& object, const std::string& name);

  TEquationRecord& eq_;
  int32_t help_;
  // Above 0, array elements are looked up among this routine's locals and IF relations are
  // compared; otherwise elements come from the current program unit.
  int32_t routine_;
  std::array<TUnitCheckEntry, kStackLimit> stack_;
  std::size_t depth_ = 0;
  // Where in the equation's chain of property calls the search for the next one starts.
  std::size_t nextSubstance_ = 0;
  bool done_ = false;  // ended without a problem
};

void TUnitsCheck::PushNumber(Extended value) {
  TUnitCheckEntry* e = Push();
  if (!e) return;
  e->Text = NumberText(value);
  e->Value = value;
  e->IsNumber = true;
}

void TUnitsCheck::PushVariable(int32_t index) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  // Variable numbers start at 1, so 0 is as invalid as a number past the count.
  if (!unit || index < 1 || index > unit->VariableCount()) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const TVariableRecord& v = unit->Variable(index);
  TUnitCheckEntry* e = Push();
  if (!e) return;
  // A MODULE's variable in its caller by the MODULE's name, as the
  // Solution window shows it.
  e->Text = ExpandUnitPrefixedName(v.Name);
  // A string variable is entered with its own text as units, since the string may name some. Value
  // stays the string's index, from which later calls can fetch the text again.
  if (v.IsString) {
    e->Units = GetStringValue(static_cast<int32_t>(std::llround(v.Value)));
    e->Value = v.Value;
    ParseQuietly(*e);
    return;
  }
  std::string units = ResolveStringVariable(v.Units);
  const std::size_t first = units.find_first_not_of(' ');
  // Blanks at both ends are dropped, so " kJ/kg " reads as "kJ/kg" and units made of blanks alone
  // count as dimensionless.
  units = first == std::string::npos ? std::string() : units.substr(first, units.find_last_not_of(' ') - first + 1);
  e->Units = units;
  // A variable that is not fixed is represented by its guess. This matters where a value shapes
  // the units, as in an exponent or a choice between arguments.
  e->Value = v.Order == kOrderFixed ? v.Value : v.Guess;
  ParseEntryUnits(*e, " appearing in variable " + e->Text);
}

void TUnitsCheck::PushLocal(int32_t index) {
  // A negative index stands for a variable of the main program: -3 is its variable 3.
  if (index < 0) {
    TProgramUnit* main = Model.MainProgramUnit;
    TUnitCheckEntry* e = Push();
    if (!e) return;
    // The entry is already pushed, so a variable that does not exist counts as a nameless
    // dimensionless value and the stack keeps its depth.
    if (!main || -index > main->VariableCount()) return;
    const TVariableRecord& v = main->Variable(-index);
    e->Text = v.Name;
    e->Units = v.Units;
    e->Value = v.Value;
    ParseEntryUnits(*e, " appearing in variable " + v.Name);
    return;
  }
  TRoutineRecord* r = Routine(routine_);
  if (!r || static_cast<std::size_t>(index) >= r->LocalArray.size() || !r->LocalArray[index]) {
    // A local that cannot be found ends the check without a message.
    done_ = true;
    return;
  }
  const TLocalVariableRecord& local = *r->LocalArray[index];
  TUnitCheckEntry* e = Push();
  if (!e) return;
  e->Text = local.Name;
  e->Value = local.Value;
  // Unlike a string variable of a program unit, a string local gets no units from its text.
  if (local.IsString) return;
  e->Units = local.Units;
  ParseEntryUnits(*e, " appearing in variable " + local.Name);
}

namespace {

// The elements of one array share their units: where the element the check
// meets has none of its own (or was never made), another element's stand.
bool ElementOf(std::string_view upperBase, const std::string& upperName) {
  // Both names must be in upper case. For the base T, "T[3]" is an element, but "TX[1]" is not, as
  // its second character is no bracket; the length test keeps that character within the name.
  return upperName.size() > upperBase.size() + 1 && upperName.starts_with(upperBase) &&
         upperName[upperBase.size()] == '[';
}

}  // namespace

// A run-time subscript: the element its subscripts' values name, with the
// units set for it or, failing those, for another element of the array.
void TUnitsCheck::ArrayElement() {
  if (!Need(1)) return;
  // The count on top includes the array name, so a value of 3 stands for two subscripts. Anything
  // that leaves fewer than one subscript is refused.
  const long long subscripts = std::llround(Top().Value) - 1;
  if (subscripts < 1 || subscripts > static_cast<long long>(kStackLimit)) {
    SetError(kErrSyntaxOperator);
    return;
  }
  // Two subscripts make five entries: the subscripts themselves and three more, among them the
  // count on top and the name.
  const auto taken = static_cast<std::size_t>(subscripts) + 3;
  if (!Need(taken)) return;
  const std::string base = GetStringValue(static_cast<int32_t>(
      std::llround(op::StringOperandIndex(Top(static_cast<std::size_t>(subscripts) + 1).Value))));
  std::string name = base + "[";
  for (long long i = 0; i < subscripts; ++i) {
    if (i > 0) name += Chars.ListSeparator;
    name += std::to_string(std::lrint(Top(static_cast<std::size_t>(subscripts - 1 - i)).Value));
  }
  name += "]";
  // The entries go before the element is pushed, because PushLocal and PushVariable add an entry
  // of their own. The name has been copied out by now.
  depth_ -= taken;
  const std::string upperBase = UpperCase(base);
  const std::string upperName =
      UpperCase(routine_ > 0 ? LocalVariableName(name) : CutToCharacters(name, kNameLength));
  if (routine_ > 0) {
    if (TRoutineRecord* r = Routine(routine_)) {
      const TLocalVariableRecord* local = FindRoutineLocal(*r, upperName);
      // When no other element has units either, the local found first stays chosen, or null if
      // there was none.
      if (!local || local->Units.empty())
        for (const LocalVariablePtr& other : r->Locals)
          if (other && !other->Units.empty() && ElementOf(upperBase, other->UpperName)) {
            local = other.get();
            break;
          }
      if (local) {
        PushLocal(local->LocalNumber);
        // Messages should show the element that was asked for, not the one that lent its units.
        // PushLocal may have stopped without pushing anything, hence the two tests.
        if (!Failed() && !done_) Top().Text = name;
        return;
      }
    }
  } else if (TProgramUnit* unit = Model.CurrentProgramUnit) {
    int32_t index = FindVariableIndex(upperName);
    // An index of 0 or less means that the name was not found; the test comes first, so Variable
    // is not called with it.
    if (index <= 0 || unit->Variable(index).Units.empty())
      for (int32_t k = 1; k <= unit->VariableCount(); ++k)
        if (!unit->Variable(k).Units.empty() && ElementOf(upperBase, unit->Variable(k).UpperName)) {
          index = k;
          break;
        }
    if (index > 0) {
      PushVariable(index);
      if (!Failed()) Top().Text = name;
      return;
    }
  }
  // An element never made and an array without units: a value without units.
  if (TUnitCheckEntry* e = Push()) e->Text = name;
}

// Compares dimensions first and scales only if these agree, so one message at most comes out.
// Units, text and values of the entries are left alone.
void TUnitsCheck::CompareSides(const TUnitCheckEntry& l, const TUnitCheckEntry& r) {
  // A scale of 0 on the right cannot be divided by; the ratio is then taken as 1 and the scales
  // count as equal.
  const Extended ratio = r.Scale != 0 ? l.Scale / r.Scale : 1;
  const bool sameScale = std::fabs(ratio - 1) <= kTolerance;
  for (int slot = 0; slot < kUnitSlots; ++slot) {
    if (std::fabs(l.Dims[slot] - r.Dims[slot]) <= kTolerance) continue;
    // The slot lettered A is treated leniently: a difference there passes if the scales agree or
    // if both sides have some exponent in it. In the second case a differing scale is still
    // reported below.
    if (kUnitLetters[slot] == 'A' && (sameScale || (l.Dims[slot] != 0 && r.Dims[slot] != 0)))
      continue;
    const std::string left = l.Text + " [" + ShownUnits(l.Units) + "]";
    // An equation written as 0=... has a bare zero on the left, which may equal a quantity of any
    // units.
    if (left == "0 [dimensionless]" && eq_.WrittenText().starts_with("0=")) return;
    Problem(kMsgDimensions, help_, left, r.Text + " [" + ShownUnits(r.Units) + "]");
    return;
  }
  // Reached with matching dimensions only. Scales of 1000 and 1 give the ratio 1000, which the
  // message shows as the factor between the sides.
  if (!sameScale)
    Problem(kMsgFactor, help_, l.Text + " [" + ShownUnits(l.Units) + "]",
            r.Text + " [" + ShownUnits(r.Units) + "]", NumberText(ratio));
}

// The result is built in the left operand's slot, so whatever a case does not change is inherited
// from the left side.
void TUnitsCheck::Binary(int32_t code) {
  if (code == op::kUnaryMinus) {
    if (Need(1)) Top().Value = -Top().Value;
    return;
  }
  if (!Need(2)) return;
  // Copied out because its slot is given up by the Collapse that follows.
  TUnitCheckEntry r = Top();
  TUnitCheckEntry& l = Collapse(2);
  switch (code) {
    case op::kPlus:
    case op::kMinus:
    case op::kEquals: {
      // A sum takes its units, dimensions and scale from the left operand. If the comparison
      // fails, the entry is still finished here, and Run stops on the error afterwards.
      if (!r.IsNumber) CompareSides(l, r);
      l.Value = code == op::kPlus ? l.Value + r.Value : l.Value - r.Value;
      // Combining numbers gives a number; one operand with units of its own is enough to make the
      // result subject to comparison.
      l.IsNumber = l.IsNumber && r.IsNumber;
      if (code == op::kEquals) {
        // Brings a product into parentheses, so that a*b=c is shown as (a*b)=c.
        auto side = [](const std::string& t) { return Holds(t, "*/^") ? "(" + t + ")" : t; };
        l.Text = side(l.Text) + "=" + side(r.Text);
      } else {
        l.Text += (code == op::kPlus ? "+" : "-") + r.Text;
      }
      break;
    }
    case op::kTimes:
      // With units on one side only, those are taken over: "kJ/kg" times a plain number gives
      // "(kJ/kg)". With both, "kJ" times "kg/s" gives "kJ*(kg/s)".
      if (l.Units.empty() || r.Units.empty())
        l.Units = ParenthesizeProduct(l.Units.empty() ? r.Units : l.Units);
      else
        l.Units = ParenthesizeProduct(l.Units) + "*" + ParenthesizeProduct(r.Units);
      l.Scale *= r.Scale;
      l.Value *= r.Value;
      // Multiplying quantities adds their exponents; the division below subtracts them.
      for (int i = 0; i < kUnitSlots; ++i) l.Dims[i] += r.Dims[i];
      l.Text = ParenthesizeSum(l.Text) + "*" + ParenthesizeSum(r.Text);
      l.IsNumber = l.IsNumber && r.IsNumber;
      break;
    case op::kDivide:
      if (l.Units.empty() && !r.Units.empty())
        l.Units = "1/" + ParenthesizeProduct(r.Units);
      else if (!r.Units.empty())
        l.Units = ParenthesizeProduct(l.Units) + "/" + ParenthesizeProduct(r.Units);
      // A divisor of 0, common for a guess, leaves scale or value as it was instead of producing
      // infinities that would spoil later steps.
      if (r.Scale != 0) l.Scale /= r.Scale;
      if (r.Value != 0) l.Value /= r.Value;
      for (int i = 0; i < kUnitSlots; ++i) l.Dims[i] -= r.Dims[i];
      l.Text = ParenthesizeSum(l.Text) + "/" + ParenthesizeSum(r.Text);
      l.IsNumber = l.IsNumber && r.IsNumber;
      break;
    case op::kPower: {
      if (!r.Units.empty()) {
        Problem(kMsgExponentUnits, help_, r.Units);
        return;
      }
      // The exponent's value shapes the resulting units, so a variable exponent counts with the
      // value it has at the time of the check, which is its guess unless it is fixed.
      const Extended e = r.Value;
      // Anything to the power 0 is a dimensionless 1. The number flag is saved around
      // MakeDimensionless, which would overwrite it.
      if (e == 0) {
        const bool number = l.IsNumber;
        MakeDimensionless(l, false);
        l.IsNumber = number;
        l.Text = "1";
        break;
      }
      std::string power = NumberText(e);
      // Keeps a negative power readable: units of "s" to the power -1 become "s^(-1)".
      if (!power.empty() && power[0] == '-') power = "(" + power + ")";
      // Units of a dimensionless base stay empty, so that the result is
      // still taken as dimensionless where it stands.
      if (!l.Units.empty()) l.Units = ParenthesizeProduct(l.Units) + "^" + power;
      // Exponents are multiplied by the power and the scale is raised to it, so a length squared
      // has twice the exponent and the square of the scale.
      for (Extended& d : l.Dims) d *= e;
      l.Scale = RealPower(l.Scale, e);
      l.Value = RealPower(l.Value, e);
      l.Text = "(" + l.Text + ")^" + power;
      break;
    }
    default:
      break;
  }
}

// Tests an argument that must have no units. Units that cancel in dimension can still leave a
// factor: a ratio of feet to inches has zero dimensions but a scale of 12, and gets the factor
// message. With only464 set, such a factor is let through. False means that the problem has been
// reported.
bool TUnitsCheck::CheckDimensionless(const TUnitCheckEntry& arg, const std::string& name,
                                     int32_t context464, int32_t context474, bool only464) {
  if (!ZeroDims(arg.Dims)) {
    Problem(kMsgArgumentUnits, context464, name, "dimensionless", ShownUnits(arg.Units));
    return false;
  }
  if (!only464 && std::fabs(arg.Scale - 1) > kTolerance) {
    Problem(kMsgArgumentFactor, context474, name, arg.Text, NumberText(arg.Scale));
    return false;
  }
  return true;
}

// Relies on Property having made sure that the entries are there. The top entry is not an input,
// so inputs start one below it.
bool TUnitsCheck::CheckPropertyInputs(const TPropertyCall& object, const std::string& name) {
  const int32_t n = std::clamp(object.InputCount, 0, 3);
  for (int32_t k = 1; k <= n; ++k) {
    const TUnitCheckEntry& input = Top(static_cast<std::size_t>(k));
    // The last input lies highest on the stack. With two inputs, the entry one below the top goes
    // with code 1 and the entry two below with code 0.
    const int32_t code = object.InputCodes[n - k];
    const bool temperature = IsTemperatureInput(code);
    std::string expected = UpperCase(GetUnitsLabel(code));
    if (temperature) expected = WithoutDegreeSign(expected);
    const std::string units = WithoutDegreeSign(input.Units);
    TUnitVector dims{};
    const Extended scale = ParseUnitString(expected, dims);
    // If the expected units themselves cannot be read, there is nothing to compare with, and this
    // input is passed over.
    if (Err.CalcErrorCode > 0) {
      ClearError();
      continue;
    }
    bool problem = false;
    if (!SameUnitDimensions(input.Dims, dims))
      problem = !input.IsNumber;
    else if (temperature)
      problem = UpperCase(units) != expected;
    else
      problem = scale == 0 || std::fabs(input.Scale / scale - 1) > kTolerance;
    if (problem) {
      Problem(kMsgPropertyInput, help_, name, PropertyInputKindName(code), ShownUnits(expected),
              ShownUnits(units));
      return false;
    }
  }
  return true;
}

// Replaces a property call by the units of its result. The input codes come from the equation's
// chain of property calls, which therefore has to be matched to the call met in the code.
void TUnitsCheck::Property(int32_t code) {
  const auto& chain = eq_.Substances;
  std::size_t chosen = chain.size();
  // The next call in the chain is preferred, so that two Enthalpy calls in one equation use chain
  // entries 0 and 1 in turn. If the order does not fit, the first entry with the same opcode is
  // taken.
  if (nextSubstance_ < chain.size() && chain[nextSubstance_].Object &&
      chain[nextSubstance_].PropertyOpcode == code) {
    chosen = nextSubstance_;
  } else {
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (chain[i].Object && chain[i].PropertyOpcode == code) {
        chosen = i;
        break;
      }
  }
  if (chosen == chain.size()) {
    // Without a matching call the inputs cannot be known, so the check ends without a message.
    done_ = true;
    return;
  }
  nextSubstance_ = chosen + 1;
  const TPropertyCall& object = chain[chosen];
  const bool withSubCode = code == op::kTransportProperty || code == op::kSubstanceConstant;
  const bool inputsTaken = code != op::kSubstanceConstant;
  const std::size_t inputs = inputsTaken ? static_cast<std::size_t>(std::clamp(object.InputCount, 0, 3)) : 0;
  // A viscosity with two inputs takes 1 + 2 + 1 = 4 entries, with the sub-code at the bottom,
  // three below the top.
  const std::size_t taken = 1 + inputs + (withSubCode ? 1 : 0);
  if (!Need(taken)) return;
  const int32_t subCode =
      withSubCode ? static_cast<int32_t>(std::llround(Top(taken - 1).Value)) : 0;
  TPropertyResult result = PropertyResult(code, subCode);
  if (inputsTaken && result.CheckInputs && !CheckPropertyInputs(object, result.Text)) return;
  TUnitCheckEntry& e = Collapse(taken);
  e = TUnitCheckEntry{};
  e.Text = result.Text;
  e.Units = result.Units;
  e.Value = 1;
  e.IsNumber = result.PureNumber;
  ParseQuietly(e);
}

// Handles each call that is not a plain operator. The opcodes with rules of their own are dealt
// with first, and the rest go by the units rule of their row in the table of built-in functions.
void TUnitsCheck::Function(int32_t code) {
  auto dimensionlessResult = [](TUnitCheckEntry& e, const std::string& name,
                                const std::string& argText) {
    MakeDimensionless(e, false);
    e.Text = name + "(" + argText + ")";
  };
  // Codes and counts are stored on the stack as floating values, so they are rounded rather than
  // cut off.
  auto subCodeOf = [](const TUnitCheckEntry& e) {
    return static_cast<int32_t>(std::llround(e.Value));
  };
  // The codes of no built-in function: the IF statement's relations,
  // Function calls and the property calls.
  if (code == op::kIfRelation) {
    if (routine_ <= 0) return;
    if (depth_ < 3) {
      SetError(kErrBooleanOperator);
      Err.CalcErrorContext = kHelpBoolean;
      return;
    }
    const TUnitCheckEntry r = Top();
    // The right side is exempt if it is a plain number, as in a sum, so IF (T>100) passes.
    if (!r.IsNumber) CompareSides(Top(1), r);
    // The two compared sides go, and the third entry stays as the single one that Run expects at
    // the end.
    depth_ -= 2;
    return;
  }
  if (code == op::kUserFunction) {
    if (!Need(1)) return;
    const int32_t number = subCodeOf(Top());
    TRoutineRecord* r = Routine(number);
    if (number < 0 || number > RoutineCount() || !r) {
      done_ = true;
      return;
    }
    // A routine with outputs has no single result whose units could stand for the call.
    if (r->OutputCount > 0) {
      done_ = true;
      return;
    }
    const std::size_t taken = 1 + static_cast<std::size_t>(std::max(r->InputCount, 0));
    if (!Need(taken)) return;
    TUnitCheckEntry& e = Collapse(taken);
    e = TUnitCheckEntry{};
    // The first local supplies the units and the name of the call's result. The arguments are
    // dropped without being compared.
    if (!r->Locals.empty() && r->Locals[0]) {
      e.Units = r->Locals[0]->Units;
      e.Value = r->Locals[0]->Value;
      e.Text = r->Locals[0]->Name;
    }
    ParseQuietly(e);
    routine_ = number;
    return;
  }
  // A property opcode reaches Property only from within this range, so a new one has to be
  // numbered between these two.
  if (code >= op::kTemperature && code <= op::kDensity) {
    Property(code);
    return;
  }
  if (code == op::kArrayElement) {
    ArrayElement();
    return;
  }

  // A built-in function: its row says how its units go. Where the functions
  // of one opcode go by different rules, the sub-code below the arguments
  // picks the row.
  const TBuiltInFunctionRow* row = FirstBuiltInRowOfOpcode(code);
  // An opcode without a row leaves the stack as it is.
  if (!row) return;
  if (code == op::kErrorWarning) {
    // The kind, the text and the value: the value only fills the message,
    // what it is made of was checked as it was built, and the call stands
    // for a plain number.
    if (!Need(3)) return;
    const TBuiltInFunctionRow* called = BuiltInRowOfCode(code, subCodeOf(Top(2)));
    TUnitCheckEntry& e = Collapse(3);
    e = TUnitCheckEntry{};
    MakeDimensionless(e, true);
    e.Text = called ? called->Name : row->Name;
    return;
  }
  if (row->SubCode > 0 && !OneUnitsRule(code)) {
    // The sub-code is the lowest entry of the call, so with three entries it lies two below the
    // top.
    const auto entries = static_cast<std::size_t>(CodeEntries(*row));
    if (!Need(entries)) return;
    row = BuiltInRowOfCode(code, subCodeOf(Top(entries - 1)));
    // A sub-code without a row gives a plain number, which lets the rest of the equation be
    // checked.
    if (!row) {
      MakeDimensionless(Collapse(entries), true);
      return;
    }
  }
  const auto taken = static_cast<std::size_t>(std::max(CodeEntries(*row), 0));
  const std::string name = row->UnitsName;
  switch (row->Units) {
    case TUnitsRule::kUnchecked:
      return;
    case TUnitsRule::kBessel: {
      if (!Need(2)) return;
      // An opcode whose functions share one rule skips the choice of a row above, so the
      // function's own name for messages is looked up here.
      const TBuiltInFunctionRow* bessel = BuiltInRowOfCode(code, subCodeOf(Top(1)));
      const std::string besselName = bessel ? bessel->UnitsName : name;
      const TUnitCheckEntry arg = Top();
      if (!CheckDimensionless(arg, besselName, kHelpUnits, help_)) return;
      dimensionlessResult(Collapse(2), besselName, arg.Text);
      return;
    }
    case TUnitsRule::kUnitConversion: {
      if (!Need(3)) return;
      auto text = [](const TUnitCheckEntry& e) { return GetStringValue(StringIndexOf(e.Value)); };
      const std::string from = text(Top(1));
      const std::string to = text(Top());
      Extended factor = 1;
      std::string factorText;
      ConvertUnits(from, to, factor, factorText);
      // The converter's own error is replaced by one that carries the text it returned.
      if (Err.CalcErrorCode != 0) {
        SetError(kErrUnexpected, factorText);
        return;
      }
      TUnitCheckEntry& e = Collapse(3);
      if (factor != 0) {
        // Dimensions stay as they are, and only the scale takes up the conversion: a factor of 12
        // divides it by 12, matching units written as target over source.
        e.Scale /= factor;
        e.Value /= factor;
      }
      if (from.empty())
        e.Units = to;
      else
        e.Units = ParenthesizeProduct(to.empty() ? std::string("1") : to) + "/" +
                  ParenthesizeProduct(from);
      e.Text = factorText;
      e.IsNumber = false;
      return;
    }
    // The two lowest of the five entries are compared, and the other three are the results for
    // less, equal and greater. With 1 and 2 the entry two below the top is picked. The choice
    // rests on the values at the time of the check, and the results are not compared with each
    // other.
    case TUnitsRule::kChosenArgument: {
      if (!Need(5)) return;
      const TUnitCheckEntry& a = Top(4);
      const TUnitCheckEntry& b = Top(3);
      Extended av = a.Value, bv = b.Value;
      if (code == op::kIfStrings) {
        // The strings' comparison result is set against 0, so the same three-way choice serves
        // both forms.
        av = CompareStringOperands(av, bv);
        bv = 0;
      }
      const std::size_t pick = av < bv ? 2 : (av == bv ? 1 : 0);
      const TUnitCheckEntry chosen = Top(pick);
      Collapse(5) = chosen;
      return;
    }
    case TUnitsRule::kDimensionless:
    case TUnitsRule::kHyperbolic: {
      if (!Need(1)) return;
      const int32_t context = row->Units == TUnitsRule::kHyperbolic ? kHelpAngles : help_;
      const TUnitCheckEntry arg = Top();
      if (!CheckDimensionless(arg, name, context, context)) return;
      dimensionlessResult(Top(), name, arg.Text);
      return;
    }
    case TUnitsRule::kAngleArgument: {
      if (!Need(1)) return;
      const TUnitCheckEntry arg = Top();
      // A plain number such as 30 is taken to be in the angle unit in force. Anything else must
      // match that unit in dimension and in scale.
      if (!arg.IsNumber) {
        const std::string angle = UnitSystem.Radians ? "rad" : "deg";
        TUnitVector dims{};
        const Extended scale = ParseUnitString(angle, dims);
        if (Err.CalcErrorCode > 0) ClearError();
        if (!SameUnitDimensions(arg.Dims, dims)) {
          Problem(kMsgArgumentUnits, kHelpAngles, name, angle, ShownUnits(arg.Units));
          return;
        }
        if (arg.Scale != scale) {
          Problem(kMsgArgumentUnits, kHelpUnits, name, angle, ShownUnits(arg.Units));
          return;
        }
      }
      dimensionlessResult(Top(), name, arg.Text);
      return;
    }
    // Halves the exponents and takes the root of the scale, so units of m^2 are written sqrt(m^2)
    // but compare as m. The absolute values keep a negative guess from turning into NaN.
    case TUnitsRule::kSquareRoot: {
      if (!Need(1)) return;
      TUnitCheckEntry& e = Top();
      if (!e.Units.empty()) e.Units = "sqrt(" + e.Units + ")";
      e.Value = std::sqrt(std::fabs(e.Value));
      e.Scale = std::sqrt(std::fabs(e.Scale));
      for (Extended& d : e.Dims) d /= 2;
      return;
    }
    case TUnitsRule::kAbsolute:
      if (Need(1)) Top().Value = std::fabs(Top().Value);
      return;
    case TUnitsRule::kList: {
      if (!Need(2)) return;
      const Extended countValue = Top().Value;
      // Written as a negated range test so that a NaN count fails too, and placed first so that
      // the count is converted only when it is in range.
      if (!(countValue >= 1 && countValue < kStackLimit) ||
          !Need(static_cast<std::size_t>(countValue) + 2)) {
        SetError(kErrSyntaxOperator);
        return;
      }
      const auto n = static_cast<std::size_t>(countValue);
      // With three arguments the call has five entries: the count on top, the arguments below it,
      // and the kind four below the top.
      const int32_t kind = subCodeOf(Top(n + 1));
      const TBuiltInFunctionRow* listed = BuiltInRowOfCode(code, kind);
      const std::string text = listed ? listed->UnitsName : name;
      // The last argument sets the units that the others are held to. If it is a plain number,
      // nothing is compared.
      const TUnitCheckEntry reference = Top(1);
      Extended low = Top(n).Value, high = low, sum = 0;
      const TUnitCheckEntry* offending = nullptr;
      // Goes from the first argument to the last, so of several that do not match, the one nearest
      // the last is reported. Only dimensions are compared here, not scales.
      for (std::size_t k = n; k >= 1; --k) {
        const TUnitCheckEntry& a = Top(k);
        low = std::min(low, a.Value);
        high = std::max(high, a.Value);
        sum += a.Value;
        if (k > 1 && !reference.IsNumber && !SameUnitDimensions(a.Dims, reference.Dims))
          offending = &a;
      }
      // The pointer refers to the stack, so it has to be used before the entries are collapsed.
      if (offending) {
        Problem(kMsgArgumentUnits, kHelpUnits, text, ShownUnits(reference.Units),
                ShownUnits(offending->Units));
        return;
      }
      TUnitCheckEntry& e = Collapse(n + 2);
      e = TUnitCheckEntry{};
      e.Text = text;
      e.Units = reference.Units;
      e.IsNumber = reference.IsNumber;
      e.Value = kind == op::sub::kMin       ? low
                : kind == op::sub::kMax     ? high
                : kind == op::sub::kAverage ? sum / static_cast<Extended>(n)
                                            : sum;
      ParseQuietly(e);
      return;
    }
    case TUnitsRule::kAngleResult: {
      if (!Need(1)) return;
      const TUnitCheckEntry arg = Top();
      if (!CheckDimensionless(arg, name, kHelpUnits, kHelpUnits)) return;
      TUnitCheckEntry& e = Top();
      dimensionlessResult(e, name, arg.Text);
      // For degrees the units are spelled out in all three forms, text, exponent and scale. For
      // radians only the text is set, and the entry keeps zero dimensions and a scale of 1.
      if (!UnitSystem.Radians) {
        e.Units = "deg";
        e.Dims[4] = 1;
        e.Scale = UnitSystem.AngleFactor;
      } else {
        e.Units = "rad";
      }
      return;
    }
    case TUnitsRule::kDimensionlessAnyScale: {
      if (!Need(taken)) return;
      // The last argument flag makes this rule ask for zero dimensions only, so a leftover factor
      // is accepted.
      if (!CheckDimensionless(Top(), name, kHelpAngles, kHelpAngles, true)) return;
      Collapse(taken).Units.clear();
      return;
    }
    case TUnitsRule::kArgumentUnits:
      // The lowest entry stands for the result unchanged, with its units, scale and text.
      if (Need(taken)) Collapse(taken);
      return;
    case TUnitsRule::kNumber:
      if (Need(taken)) MakeDimensionless(Collapse(taken), true);
      return;
    case TUnitsRule::kNamedNumber: {
      if (!Need(taken)) return;
      TUnitCheckEntry& e = Collapse(taken);
      // Saved because MakeDimensionless clears the text of a pure number.
      const std::string text = e.Text;
      MakeDimensionless(e, true);
      e.Text = text;
      return;
    }
    case TUnitsRule::kRemainder: {
      if (!Need(3)) return;
      const TUnitCheckEntry a = Top(1);
      const TUnitCheckEntry b = Top();
      TUnitCheckEntry& e = Collapse(3);
      e = a;
      // The quotient is cut towards 0, so the remainder has the sign of the first argument: 7 and
      // 3 give 1, while -7 and 3 give -1. The result keeps the first argument's units.
      e.Value = b.Value != 0 ? a.Value - std::trunc(a.Value / b.Value) * b.Value : a.Value;
      e.Text = name + "(" + a.Text + "," + b.Text + ")";
      e.IsNumber = false;
      return;
    }
    case TUnitsRule::kTemperatureConversion: {
      if (!Need(4)) return;
      const Extended target = Top(1).Value;
      TUnitCheckEntry& e = Collapse(4);
      MakeDimensionless(e, true);
      // A target given as a string constant names the units of the result. For any other target it
      // stays a plain number.
      if (op::IsStringConstantCode(target)) {
        e.Units = GetStringValue(StringIndexOf(target));
        e.Text = name;
        e.IsNumber = false;
        ParseQuietly(e);
        e.Value = 1;
      }
      return;
    }
    case TUnitsRule::kTableColumns:
      TableFunction(code);
      return;
    case TUnitsRule::kIntegral:
      Integral();
      return;
    case TUnitsRule::kTableValue:
      TableValue();
      return;
    case TUnitsRule::kNotFollowed:
      // Its units are not followed, so the equation is passed as it stands.
      done_ = true;
      return;
  }
}

// Finds the column that an argument means and the units set for it. False is returned only with an
// error set; a column that does not exist gives true with empty units, so callers that care test
// the number themselves.
bool TUnitsCheck::ColumnUnits(const TLookupTable& table, const TUnitCheckEntry& argument,
                              bool byName, std::string& units, int32_t& column) {
  Extended number = argument.Value;
  if (byName) {
    const int32_t index = StringIndexOf(argument.Value);
    const std::string text = GetStringValue(index);
    // A text such as "#12" gives the column number directly, while any other text is looked up as
    // a column name.
    bool written = text.size() > 1 && text[0] == '#';
    for (std::size_t i = 1; written && i < text.size(); ++i)
      written = text[i] >= '0' && text[i] <= '9';
    if (written)
      number = std::stol(text.substr(1));
    else
      number = GetLookupColumnArg(index, table.File, table.Code);
    if (Err.CalcErrorCode > 0) return false;
  }
  column = static_cast<int32_t>(std::trunc(number));
  units.clear();
  if (table.File) {
    for (const TLookupColumn& c : table.File->Columns)
      if (c.Number == column) units = c.Units;
  } else if (table.Entry) {
    for (const TableColumnPtr& c : table.Entry->Columns) {
      if (!c || c->Number != column) continue;
      // A table on the screen keeps its units in the header: "Flow [kg/s]" gives "kg/s". The first
      // opening and the last closing bracket are taken.
      const std::size_t open = c->Header.find('[');
      const std::size_t close = c->Header.rfind(']');
      if (open != std::string::npos && close != std::string::npos && close > open)
        units = c->Header.substr(open + 1, close - open - 1);
    }
  }
  return true;
}

void TUnitsCheck::TableFunction(int32_t code) {
  const std::size_t taken = code == op::kInterpolate ? 6
                            : code == op::kLookup    ? 5
                            : code == op::kLookupCol ? 4
                                                     : 5;
  if (!Need(taken)) return;
  // The sub-code is the lowest entry and the table lies just above it, whatever the number of
  // entries.
  const int32_t sub = static_cast<int32_t>(std::llround(Top(taken - 1).Value));
  TLookupTable table;
  if (!ResolveLookupTable(Model.CurrentProgramUnit, routine_, Top(taken - 2).Value, table)) return;
  // These two return a position in the table, so the column's units do not matter.
  if (code == op::kLookupCol || code == op::kLookupRow) {
    TUnitCheckEntry& e = Collapse(taken);
    MakeDimensionless(e, false);
    e.Text = code == op::kLookupCol ? "LookupCol()" : "LookupRow()";
    return;
  }
  std::string units;
  int32_t column = 0;
  std::string text;
  if (code == op::kLookup) {
    const Extended row = Top(2).Value;
    if (!ColumnUnits(table, Top(1), Top().Value > 0, units, column)) return;
    // The row may lie between two rows: in a table of 10 rows, 10.5 is accepted and 11 is not.
    // Outside the table the result is a plain number instead of an error.
    if (row < 1 || row >= table.Rows + 1 || column < 1 || column > table.Columns) {
      MakeDimensionless(Collapse(taken), true);
      return;
    }
    text = "Lookup()";
  } else {
    std::string second;
    int32_t secondColumn = 0;
    if (!ColumnUnits(table, Top(3), true, units, column) ||
        !ColumnUnits(table, Top(2), true, second, secondColumn))
      return;
    if (sub == op::sub::kDifferentiate) {
      // A negative value here turns the derivative round, so numerator and denominator units
      // change places.
      if (Top(1).Value < 0) std::swap(units, second);
      text = "Differentiate(" + units + ", " + second + ")";
      units = "(" + units + ")/(" + second + ")";
    } else {
      text = "Interpolate()";
    }
  }
  TUnitCheckEntry& e = Collapse(taken);
  e = TUnitCheckEntry{};
  e.Units = units;
  e.Text = text;
  e.Value = 1;
  ParseEntryUnits(e, " appearing in column " + std::to_string(column) + " of the table");
}

// The units come from the main program's variable that the column belongs to, not from the table
// itself. Of the three entries, the lowest names the table and the top one the column; the middle
// one has no bearing on the units.
void TUnitsCheck::TableValue() {
  if (!Need(3)) return;
  const TTableDisplay& display = Tables.Display(tkParametric);
  if (!display.Exists || !display.Shown) {
    SetError(kErrTableMissing, "Parametric");
    Err.CalcErrorContext = kHelpUnits;
    return;
  }
  auto text = [](Extended value) { return GetStringValue(StringIndexOf(value)); };
  const std::string name = text(Top(2).Value);
  const TTableEntry* entry = nullptr;
  for (const auto& tab : Tables.List(tkParametric))
    if (tab && UpperCase(tab->Name) == UpperCase(name)) entry = tab.get();
  // The table on display is tried only after the list has given no match.
  if (!entry && UpperCase(display.Shown->Name) == UpperCase(name)) entry = display.Shown;
  if (!entry) {
    SetError(kErrNoParametricTable, name);
    Err.CalcErrorContext = kHelpUnits;
    return;
  }
  TProgramUnit* main = Model.MainProgramUnit;
  const TTableColumn* column = nullptr;
  const Extended argument = Top().Value;
  std::string columnText;
  // Above the base value the argument is a string's index added to that base, so the column is
  // meant by its name; up to it, the value is the column number.
  if (argument > op::kColumnByNameBase) {
    columnText = text(argument - op::kColumnByNameBase);
    for (const auto& c : entry->Columns)
      if (c && main && c->Variable >= 1 && c->Variable <= main->VariableCount() &&
          UpperCase(main->Variable(c->Variable).Name) == UpperCase(columnText))
        column = c.get();
  } else {
    const auto number = static_cast<int64_t>(std::llround(argument));
    columnText = std::to_string(number);
    for (const auto& c : entry->Columns)
      if (c && c->Number == number) column = c.get();
  }
  if (!column || !main || column->Variable < 1 || column->Variable > main->VariableCount()) {
    SetError(kErrTableColumn, columnText);
    Err.CalcErrorContext = kHelpUnits;
    return;
  }
  TUnitCheckEntry& e = Collapse(3);
  e = TUnitCheckEntry{};
  e.Units = ResolveStringVariable(main->Variable(column->Variable).Units);
  e.Text = "TableValue( )";
  e.Value = 1;
  ParseEntryUnits(e, " appearing in column " + std::to_string(column->Number) + " of the table");
}

// The result has the units of the integrand times those of the integration variable. The top value
// tells which of two layouts was compiled, with four entries or seven; call number and integrand
// are found by counting from the lowest entry, so the same expressions serve both.
void TUnitsCheck::Integral() {
  if (!Need(4)) return;
  const Extended top = Top().Value;
  const bool tableForm = top > 88880 && top <= 88889;
  if (!tableForm && !Need(7)) return;
  const std::size_t taken = tableForm ? 4 : 7;
  const auto callNumber = static_cast<int32_t>(std::llround(Top(taken - 4).Value));
  const TIntegralState* integral = nullptr;
  // The call number ties this call to its record, which alone tells the integration variable.
  for (const auto& candidate : eq_.Extras().Integrals)
    if (candidate && candidate->CallNumber == callNumber) integral = candidate.get();
  if (!integral) {
    SetError(kErrNestedIntegrals);
    return;
  }
  TProgramUnit* unit = Model.CurrentProgramUnit;
  const int32_t index = integral->VariableNumber;
  if (!unit || index < 1 || index > unit->VariableCount()) {
    done_ = true;
    return;
  }
  const TVariableRecord& variable = unit->Variable(index);
  const TUnitCheckEntry integrand = Top(taken - 2);
  TUnitCheckEntry byVariable;
  byVariable.Units = ResolveStringVariable(variable.Units);
  ParseQuietly(byVariable);
  // Only the shown text is shortened. Dimensions and scale below come from the parsed entries, so
  // cutting cannot change the outcome of a comparison.
  const std::string a = CutToCharacters(integrand.Units, 30);
  const std::string b = CutToCharacters(byVariable.Units, 30);
  TUnitCheckEntry& e = Collapse(taken);
  e.Value *= integrand.Value;
  if (a.empty() || b.empty())
    e.Units = ParenthesizeProduct(a.empty() ? b : a);
  else
    e.Units = ParenthesizeProduct(a) + "*" + ParenthesizeProduct(b);
  for (int i = 0; i < kUnitSlots; ++i) e.Dims[i] = integrand.Dims[i] + byVariable.Dims[i];
  e.Scale = integrand.Scale * byVariable.Scale;
  e.Text = "Integral(" + ParenthesizeSum(integrand.Text) + "," + ParenthesizeSum(variable.Name) + ")";
  e.IsNumber = false;
}

// Besides the code, the walk uses two pools, the equation's constants and its string constants.
void TUnitsCheck::Run() {
  const auto& code = eq_.Code;
  std::size_t nextConst = 0;
  std::size_t nextString = 0;
  for (std::size_t p = 0; p < code.size() && !Failed() && !done_; ++p) {
    const int32_t c = code[p];
    if (c == op::kCallEnd) break;
    int32_t index = 0;
    // An opcode with an index word takes two places in the code. The second has to be consumed
    // here, or it would be read as an opcode.
    if (op::HasIndexWord(c)) {
      if (p + 1 >= code.size()) {
        SetError(kErrSyntaxOperator);
        break;
      }
      index = code[++p];
    }
    switch (c) {
      case op::kConstant:
        // Constants are taken in the order of their opcodes, with no index in the code, so each
        // kConstant has to pass through here exactly once or all later numbers would shift.
        PushNumber(nextConst < eq_.Consts.size() ? eq_.Consts[nextConst++] : 0);
        break;
      case op::kVariable:
        PushVariable(index);
        break;
      case op::kLocal:
        PushLocal(index);
        break;
      case op::kStringConstant: {
        const auto& pool = eq_.StrConsts;
        const int32_t s = nextString < pool.size() ? pool[nextString++] : 0;
        if (TUnitCheckEntry* e = Push()) {
          e->Value = s;
          e->Text = "'" + GetStringValue(s) + "'";
          // Strings count as numbers so that they are not compared; the value is the index by
          // which later calls fetch the text.
          e->IsNumber = true;
        }
        break;
      }
      case op::kTableRun:
      case op::kTableName:
        if (TUnitCheckEntry* e = Push()) {
          e->Text = c == op::kTableRun ? "TableRun#" : "TableName$";
          e->Value = 1;
          e->IsNumber = true;
        }
        break;
      case op::kNamedConstant: {
        if (index < 0 || static_cast<std::size_t>(index) >= ConstantList.size()) {
          SetError(kErrSyntaxOperator);
          break;
        }
        const TConstantRecord& k = ConstantList[index];
        if (TUnitCheckEntry* e = Push()) {
          e->Text = k.Name;
          e->Units = ConstantUnits(k);
          e->Value = ConstantValue(k);
          // A named constant keeps its units in products but is exempt on the right of a sum or an
          // equation.
          e->IsNumber = true;
          ParseQuietly(*e);
        }
        break;
      }
      case op::kPlus:
      case op::kMinus:
      case op::kEquals:
      case op::kTimes:
      case op::kDivide:
      case op::kUnaryMinus:
      case op::kPower:
        Binary(c);
        break;
      default:
        // Opcodes below kIfRelation that have no case here are passed over, apart from
        // kErrorWarning.
        if (c >= op::kIfRelation || c == op::kErrorWarning) Function(c);
        break;
    }
  }
  // A check given up midway leaves operands on the stack, so it returns before the depth test,
  // which would take them for a syntax error.
  if (done_ && !Failed()) {
    ClearError();
    return;
  }
  // A complete equation has been reduced to a single entry; more or fewer means that the code was
  // malformed.
  if (!Failed() && depth_ != 1) SetError(kErrSyntaxOperator);
}

// The cases that the check passes without a look.
bool Unchecked(const TEquationRecord& equation, int32_t routine) {
  int32_t operands = 0;
  bool function = false;
  // Inside a routine the operands are its locals, elsewhere the variables of the program unit.
  const int32_t operand = routine > 0 ? op::kLocal : op::kVariable;
  for (int32_t c : equation.Code) {
    if (c == operand) ++operands;
    // The range tests depend on the numbering of the opcodes, so a new function has to lie within
    // them to be noticed here.
    if ((c >= op::kUserFunction && c <= op::kDensity) || c == op::kInterpolate ||
        (c >= op::kLookup && c <= op::kLookupRow) || c == op::kTableValue)
      function = true;
    if (c == op::kCallSubprogram || c == op::kCallExternalProcedure ||
        c == op::kExternalFunction)
      return true;
    // With the display of local values switched off, equations that call user functions are not
    // checked.
    if (c == op::kUserFunction && !Options.ShowLocalValues) return true;
  }
  // An equation such as x=5 has one operand and no function, so there is no pair of units that
  // could disagree.
  return operands < 2 && !function;
}

}  // namespace

// There is no return value: a problem shows as a CalcErrorCode above 0 in Err, together with its
// text. The help context given here goes with those messages that have no fixed one of their own,
// and a null equation is ignored.
void CheckEquationUnits(TEquationRecord* equation, int32_t helpContext, int32_t routine) {
  if (!equation || Unchecked(*equation, routine)) return;
  TUnitsCheck check(*equation, helpContext, routine);
  check.Run();
}

}  // namespace kyv
