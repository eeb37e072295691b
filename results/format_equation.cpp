// The equation typesetter's walk over postfix code: operands become chains,
// operators join them.

#include "results/format_equation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/display_names.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/external_routines.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "results/format_calls.h"
#include "results/format_forms.h"
#include "solver/units.h"
#include "substances/basic/substance.h"
#include "tables/table_model.h"

namespace kyv {

// Tries 2 to 8 significant digits and keeps the first text that reads back as exactly the same
// value. 12345 passes at 5 digits, because the shorter forms such as "1.2e+04" carry an exponent
// that is refused below a million. 2500000 passes at once as "2.5e+06" and ends as "2.5E6".
std::string FormatNumberText(Extended value) {
  char buf[64];
  std::string text;
  for (int digits = 2; digits <= 8 && text.empty(); ++digits) {
    std::snprintf(buf, sizeof buf, "%.*Lg", digits, static_cast<long double>(value));
    // Exponents only for numbers that would otherwise be long.
    const long double size = std::fabs(static_cast<long double>(value));
    // The test for size > 0 keeps zero out of the small-number case.
    const bool exponent_fits = size >= 1e6L || (size < 1e-4L && size > 0);
    if (std::strchr(buf, 'e') != nullptr && !exponent_fits) continue;
    if (std::strtold(buf, nullptr) == static_cast<long double>(value)) text = buf;
  }
  // No short form read back exactly, as with 1/3, so four digits are shown: "0.3333". The exponent
  // rule is not applied here, so 12345.678912 becomes "1.235E4".
  if (text.empty()) {
    std::snprintf(buf, sizeof buf, "%.4Lg", static_cast<long double>(value));
    text = buf;
  }
  // "3.2e-07" reads "3.2E-7".
  if (const auto e = text.find('e'); e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    // The sign is noted before it is cut, and leading zeros then go until one digit is left, so
    // "-07" becomes "7" with the minus put back in front.
    if (exponent[0] == '+' || exponent[0] == '-') exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
  }
  return text;
}

namespace {

// Turns a constant into an item. Values within 1e-11 of the literal show as pi. The full-precision
// pi differs from it by about 2e-13 and matches, while 3.14159 is off by some 2.7e-6 and stays a
// number.
TFormatChain NumberOperand(const TFormatLayout& layout, Extended value) {
  if (std::fabs(static_cast<double>(value) - 3.14159265359) < 1e-11) {
    TFormatChain pi = NewFormatItem(layout, "p", layout.BaseSize, 0);
    pi->Kind = 13;
    return pi;
  }
  TFormatChain item = NewFormatItem(layout, FormatNumberText(value), layout.BaseSize, 0);
  if (item->Text.find('E') != std::string::npos) {
    item->Kind = 19;
    // The text keeps its "E", but the width is reckoned as if "x10 " and one HUnit stood in its
    // place. Rect.right must follow Width, since neighbours are placed by the right edge. The box
    // also grows by two VUnits above and below.
    item->Width = layout.StringWidth("x10 ", layout.BaseSize, 0) + item->Width + layout.HUnit -
                  layout.StringWidth("E", layout.BaseSize, 0);
    item->Rect.right = item->Rect.left + item->Width;
    item->Rect.top -= 2 * layout.VUnit;
    item->Rect.bottom += 2 * layout.VUnit;
  }
  return item;
}

// With subscripts on, an array element is rewritten as a subscripted name before formatting:
// "T[1]" becomes "T_1" and "X[1,2]" becomes "X_1,2". With subscripts off the name stays as given.
// Style 5 selects the Symbol face when FormatNameForDisplay reports a symbol.
TFormatChain VariableOperand(const TFormatLayout& layout, std::string name) {
  if (layout.DisplaySubscripts && !name.empty() && name.back() == ']') {
    if (const auto open = name.find('['); open != std::string::npos) name[open] = '_';
    name.pop_back();
  }
  bool symbol = false;
  if (layout.DisplaySubscripts) FormatNameForDisplay(name, static_cast<int32_t>(kFmtTextMax), symbol);
  TFormatChain item = NewFormatItem(layout, name, layout.BaseSize, symbol ? 5 : 0);
  return item;
}

}  // namespace


namespace {

// The relation codes of a condition that jumps when it is false stand for
// the negated relation; the statement shows the relation the user wrote.
const char* const kNegatedRelations[] = {" >= ", " <= ", " > ", " < ", " <> ", " = ", " or ", " and "};
// Entry k is the opposite of entry k in kNegatedRelations, and both are indexed by the sub-code
// minus 1. Sub-code 1 gives " < " here and " >= " there, so the two lists must keep the same order
// and length.
const char* const kPlainRelations[] = {" < ", " > ", " <= ", " >= ", " = ", " <> ", " and ", " or "};

// Reads an integer back from the text a chain shows. Leading items of Size -1 are passed over, and
// the number must then be the last item and be consumed whole. A constant of 1000000 shows as
// "1E6" and is therefore refused. On failure value is left as it was, and several callers rely on
// the 0 or 1 they set beforehand.
bool IntegerText(const TFormatItem* item, int32_t& value) {
  while (item != nullptr && item->Size == -1) item = item->Next.get();
  // Empty text has to be refused here, because strtol would consume nothing, stop at the
  // terminator and pass for 0.
  if (item == nullptr || item->Text.empty() || item->Next) return false;
  char* end = nullptr;
  const long v = std::strtol(item->Text.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The integer a chain shows: a number, or a number under a unary minus.
bool ItemIntegerValue(const TFormatItem* chain, int32_t& value) {
  if (IntegerText(chain, value)) return true;
  // The accepted shape is exact: a head of Size -1, a single kFmtMinus character, then one last
  // item. Longer chains are refused, so an expression that merely begins with a minus is not taken
  // for a negative code.
  if (chain == nullptr || chain->Size != -1 || !chain->Next || chain->Next->Text.size() != 1 ||
      chain->Next->Text[0] != kFmtMinus || !chain->Next->Next || chain->Next->Next->Next)
    return false;
  if (!IntegerText(chain->Next->Next.get(), value)) return false;
  value = -value;
  return true;
}

// Negative codes name the open Lookup tables. The complement turns them into list positions: -1 is
// entry 0 and -3 is entry 2. The pointer belongs to Tables. The result is null for other codes,
// when no Lookup display exists, or when the position is past the end.
const TTableEntry* LookupTab(int32_t code) {
  if (code >= 0 || code == op::kParametricTable || !Tables.Display(tkLookup).Exists) return nullptr;
  const auto& list = Tables.List(tkLookup);
  const std::size_t index = static_cast<std::size_t>(~code);
  return index < list.size() ? list[index].get() : nullptr;
}

// Joins the text of the items that have a positive Size. Heads of Size -1 add nothing, so an
// enclosed chain reads the same as a bare one.
std::string ChainText(const TFormatItem* chain) {
  std::string text;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get())
    if (it->Size > 0) text += it->Text;
  return text;
}

// A stack machine over one equation's postfix code. Operands push chains, operators pop them and
// push the joined chain, and a statement that can be shown leaves one entry. An object serves a
// single walk, since its cursors and flags are not reset. What must last from one equation to the
// next, such as gathered outputs and the indent level, lives in the context's Statement.
class TFormatWalk {
 public:
  TFormatWalk(const TFormatLayout& layout, const TEquationRecord& equation,
              TFormatEquationContext& context)
      : layout_(layout), eq_(equation), cx_(context) {}

  TFormatChain Run(std::size_t begin, std::size_t end);

 private:
  // Returns false so that a bool method can mark the walk as failed and leave in one statement.
  bool Fail() {
    failed_ = true;
    return false;
  }
  // Has to succeed before Pop or PopArgs is called, since neither checks the depth of the stack. A
  // shortage marks the walk as failed as a side effect.
  bool Need(std::size_t n) { return stack_.size() >= n || Fail(); }
  TFormatChain Pop() {
    TFormatChain top = std::move(stack_.back());
    stack_.pop_back();
    return top;
  }
  // The n top entries, lowest first.
  std::vector<TFormatChain> PopArgs(std::size_t n) {
    std::vector<TFormatChain> args(n);
    for (std::size_t k = n; k-- > 0;) args[k] = Pop();
    return args;
  }
  // Counts, sub-codes and routine numbers travel as ordinary constants, so they are read back from
  // the text of the entry. The entry is gone even when it turns out not to be an integer, and the
  // walk has then failed.
  bool PopInteger(int32_t& value) {
    if (!Need(1)) return false;
    TFormatChain c = Pop();
    return IntegerText(c.get(), value) || Fail();
  }
  void Push(TFormatChain c) { stack_.push_back(std::move(c)); }
  TFormatChain Item(const std::string& text, int32_t style = 0) {
    return TextItem(layout_, text, style);
  }
  // Takes the next string of the equation and moves the cursor. When the strings run out it gives
  // empty text without failing the walk.
  std::string StringConstant() {
    if (next_str_ >= eq_.StrConsts.size()) return {};
    return GetStringValue(eq_.StrConsts[next_str_++]);
  }
  std::string TableText(int32_t code);
  // The string index of a string constant that the code holds as a number,
  // shown by `item`; 0 for any other item. An item is asked once: its code
  // is forgotten, so that a later item at the same address is not taken
  // for it.
  int32_t TakeStringCode(const TFormatItem* item) {
    while (item != nullptr && item->Size == -1) item = item->Next.get();
    for (auto it = string_codes_.begin(); it != string_codes_.end(); ++it) {
      if (it->first != item) continue;
      const int32_t index = it->second;
      string_codes_.erase(it);
      return index;
    }
    return 0;
  }
  bool Statement(TFormatChain& result, bool& done);
  bool Operand(std::size_t& i);
  bool Function(std::size_t& i, int32_t c);
  bool RoutineCall();
  bool Lookup(int32_t c);
  void ShowColumnName(int32_t table, TFormatChain& chain);
  bool Property(int32_t c);
  bool SubprogramCall();
  bool ExternalFunction();
  bool ExternalProcedure();
  bool Interpolate2D();
  void CallLine(const std::string& name, std::vector<TFormatChain> args,
                std::vector<TFormatChain> outputs);
  // Builds a statement line that consists of a keyword alone. The flag and the indent are set
  // after EncloseItemChain, so that they sit on the item that heads the finished chain.
  TFormatChain Keyword(const char* text, int32_t indent) {
    TFormatChain k = Item(text);
    EncloseItemChain(k);
    k->BlockFlag = true;
    k->IndentOffset = indent;
    return k;
  }

  const TFormatLayout& layout_;
  const TEquationRecord& eq_;
  TFormatEquationContext& cx_;
  std::vector<TFormatChain> stack_;
  // Items that show a string constant's code, with the constant's index: the
  // number shown is rounded, the index must be exact.
  std::vector<std::pair<const TFormatItem*, int32_t>> string_codes_;
  // The code words hold no values for constants, strings, loops or substances. These cursors point
  // at the next unread entry of each side list, which is consumed in the order the code meets it.
  std::size_t next_const_ = 0;
  std::size_t next_str_ = 0;
  std::size_t next_loop_ = 0;
  std::size_t next_substance_ = 0;
  // The code could not be turned into a chain. Unless hidden_ is set too, Run then returns null
  // with the context's Hidden still false, which tells this case from an equation that has nothing
  // to show.
  bool failed_ = false;
  // The equation has no line of its own, as with a jump or an early output of a call. Run tests
  // this before failed_ and before the stack, so entries left behind do no harm.
  bool hidden_ = false;
  // Stops Run's loop after the current word. A call that is already complete uses it so that the
  // closing operator of the equation is not applied to it.
  bool ended_ = false;
};

std::string TFormatWalk::TableText(int32_t code) {
  if (code == op::kParametricTable) return "'PARAMETRIC'";
  if (const TTableEntry* tab = LookupTab(code)) return "'" + tab->Name + "'";
  if (code < 0) return {};  // the Lookup table shown, which has no name to give
  if (code >= 1 && code < op::kStringVariableTableBase) {
    for (const auto& file : LookupFiles.LookupFileList) {
      if (!file || file->Number != code) continue;
      // Either kind of slash ends the folder part, so just the file's own name is shown.
      const auto slash = file->Path.find_last_of("/\\");
      return "'" + (slash == std::string::npos ? file->Path : file->Path.substr(slash + 1)) + "'";
    }
  }
  if (code > op::kStringVariableTableBase && cx_.VariableName)
    return cx_.VariableName(code - op::kStringVariableTableBase);
  return "??";
}

// The statement keywords of a routine body; false when the statement is
// shown by a keyword alone or not at all (`done`).
bool TFormatWalk::Statement(TFormatChain& result, bool& done) {
  TFormatStatementState* st = cx_.Statement;
  // The value selects the case: 0 is no label, 99999 shows nothing, 1 to 30000 is a label written
  // by the user, 32000 and up opens a loop, and the range between belongs to If blocks. 99999 has
  // to be tested before the loop case, which would otherwise take it.
  const int32_t c = eq_.Extras().StatementLabel;
  const int32_t step = cx_.IndentStep;
  done = false;
  if (c == 0 || st == nullptr) return true;
  if (c == 99999) {
    done = true;
    return true;
  }
  if (c >= 1 && c <= 30000) {
    // A label is a statement of its own: it stands in front of the next one.
    st->PendingLabel = c;
    // With no code there is no line to carry the label. The empty result makes Run report the
    // equation as hidden, and PendingLabel waits for a later statement that yields a chain.
    if (eq_.Code.empty()) {
      done = true;
      return true;
    }
    return true;
  }
  if (c >= 32000) {
    // The keyword is placed at the current level and Level is raised afterwards, so the loop's
    // body is indented one step further than "Repeat".
    result = Keyword("Repeat", step * st->Level);
    ++st->Level;
    done = true;
    return true;
  }
  // Reaching the awaited label settles the Else. With ElseLabel at 30006, label 30005 finds it
  // still set and shows "Else". Label 30006 then clears it and, being even, shows "EndIf".
  if (c == st->ElseLabel) st->ElseLabel = 0;
  if (c % 2 == 0 && st->Level > 0) {
    --st->Level;
    result = Keyword("EndIf", step * st->Level);
    done = true;
  } else if (st->ElseLabel > 0) {
    // Else sits half a step left of the block's body: with a step of 20 at level 1 it is indented
    // by 10. Level stays unchanged because the second branch has the same depth.
    result = Keyword("Else", step * st->Level - step / 2);
    done = true;
  } else if (st->Level > 0) {
    // An odd label with no Else pending closes a level without a keyword, and the statement's own
    // code is then walked as usual.
    --st->Level;
  }
  return true;
}

// Handles the codes of 0 and below. Codes with an index word move i onto that word, so that Run's
// loop steps past it. Run ignores the return value and learns of trouble through failed_.
bool TFormatWalk::Operand(std::size_t& i) {
  const std::vector<int32_t>& code = eq_.Code;
  const int32_t c = code[i];
  auto index = [&](int32_t& out) {
    if (i + 1 >= code.size()) return Fail();
    out = code[++i];
    return true;
  };
  int32_t n = 0;
  switch (c) {
    case op::kConstant: {
      if (next_const_ >= eq_.Consts.size()) return Fail();
      const Extended value = eq_.Consts[next_const_++];
      TFormatChain item = NumberOperand(layout_, value);
      // The shown number may be rounded, so the exact string index is noted under the item's
      // address. This has to happen before the item is moved onto the stack. The address stays
      // good because the move passes on ownership, not the item itself.
      if (op::IsStringConstantCode(value))
        string_codes_.emplace_back(item.get(), static_cast<int32_t>(op::StringOperandIndex(value)));
      Push(std::move(item));
      return true;
    }
    case op::kVariable:
      if (!index(n)) return false;
      Push(VariableOperand(layout_, cx_.VariableName ? cx_.VariableName(n) : "?"));
      return true;
    case op::kLocal:
      if (!index(n)) return false;
      // A negative index in a routine body means a variable of the model: -7 is variable 7.
      if (n < 0 || !cx_.LocalName)
        Push(VariableOperand(layout_, cx_.VariableName ? cx_.VariableName(-n) : "?"));
      else
        Push(VariableOperand(layout_, cx_.LocalName(n)));
      return true;
    case op::kLabel: {
      if (!index(n)) return false;
      // Labels above 30000 are the compiler's own jumps and give no GoTo line. The target is kept
      // in the statement state, above 32000 as UntilLabel and otherwise as ElseLabel, where
      // Statement compares it with later labels.
      if (n > 30000) {
        if (cx_.Statement != nullptr) {
          if (n > 32000) cx_.Statement->UntilLabel = n;
          else cx_.Statement->ElseLabel = n;
        }
        hidden_ = true;
        ended_ = true;
        return true;
      }
      TFormatChain go = Item("GoTo");
      TFormatChain label = NewFormatItem(layout_, std::to_string(n), layout_.BaseSize, 4);
      // The offset is relative: it takes the label from its present left edge to six HUnits beyond
      // the end of "GoTo".
      OffsetItemChain(label.get(), go->Rect.right + 6 * layout_.HUnit - label->Rect.left);
      AppendItemChain(go, std::move(label));
      EncloseItemChain(go);
      Push(std::move(go));
      return true;
    }
    case op::kStringConstant:
      Push(Item("'" + StringConstant() + "'"));
      return true;
    case op::kTableRun:
      Push(Item("TableRun#"));
      return true;
    case op::kNamedConstant: {
      if (!index(n)) return false;
      // The index comes straight from the code, so it is checked against the list before use.
      if (n < 0 || static_cast<std::size_t>(n) >= ConstantList.size()) return Fail();
      const TConstantRecord& k = ConstantList[n];
      std::string units = ConstantUnits(k);
      MarkExponents(units, kFmtTextMax, layout_.DisplaySubscripts);
      std::vector<TFormatChain> args;
      args.push_back(Item(ConstantValueText(k)));
      if (!units.empty()) args.push_back(Item(units, 2));
      TFormatChain row = RowForm(layout_, std::move(args));
      // Value and units become one parenthesized operand, so an operator that follows applies to
      // both together.
      ParenthesizeChain(layout_, row);
      Push(std::move(row));
      return true;
    }
    case op::kTableName:
      Push(Item("TableName$"));
      return true;
    case op::kImaginaryUnit:
      Push(Item(Options.ImaginaryJ ? "j" : "i"));
      return true;
    case op::kImaginaryPart:
      // The index word is consumed although nothing is shown. Otherwise Run would read it as the
      // next code.
      if (!index(n)) return false;
      return true;
    case op::kDegreesSuffix:
    case op::kRadiansSuffix: {
      if (!Need(1)) return false;
      // The suffix goes into the last item of the top entry instead of a new one, so the operand
      // stays a single entry for the operator that follows.
      TFormatItem* top = LastItem(stack_.back().get());
      if (c == op::kDegreesSuffix) {
        top->Text += static_cast<char>(176);
        top->Rect.right += layout_.StringWidth("\xB0", top->Size, top->Style);
      } else {
        top->Text += "rad";
      }
      return true;
    }
    default:
      // Markers of a CALL's kept arguments and unknown operands show nothing.
      return true;
  }
}

// The routine number is on top of the stack. A routine without outputs is an ordinary call and
// yields one operand. One with outputs compiles to an equation per output, with the output's place
// j below the number. Their names are gathered in Statement and the call is shown with the last.
bool TFormatWalk::RoutineCall() {
  int32_t number = 0;
  if (!PopInteger(number)) return false;
  const TRoutineRecord* routine = Routine(number);
  if (routine == nullptr) return Fail();
  const std::size_t inputs = static_cast<std::size_t>(std::max(0, routine->InputCount));
  if (routine->OutputCount <= 0) {
    if (!Need(inputs)) return false;
    Push(CallForm(layout_, routine->Name, PopArgs(inputs)));
    return true;
  }
  int32_t j = 0;
  if (!PopInteger(j)) return false;
  TFormatStatementState* st = cx_.Statement;
  if (st == nullptr || j < 1) return Fail();
  // The output's name is the left side of this equation's text.
  std::string text = CutToCharacters(eq_.Text, 30);
  while (text.size() > 1 && text[0] == '~') text.erase(0, 1);
  const auto equals = text.find('=');
  std::string name = equals == std::string::npos ? "????" : text.substr(0, equals);
  // The first output starts a new list, so names left by an earlier call cannot leak into this
  // one.
  if (j == 1) st->OutputNames.clear();
  // At most 1000 names are kept. Outputs beyond that share the last place: j = 1500 overwrites
  // entry 999 with "...".
  if (st->OutputNames.size() < static_cast<std::size_t>(std::min(j, 1000)))
    st->OutputNames.resize(std::min(j, 1000));
  st->OutputNames[std::min(j, 1000) - 1] = j > 1000 ? "..." : name;
  // The inputs stay on the stack here. That is harmless, because a hidden equation returns before
  // the stack is examined.
  if (j < routine->OutputCount) {
    hidden_ = true;
    ended_ = true;
    return true;
  }
  if (!Need(inputs)) return false;
  std::vector<TFormatChain> args = PopArgs(inputs);
  std::vector<TFormatChain> outputs;
  for (const std::string& output : st->OutputNames) outputs.push_back(VariableOperand(layout_, output));
  st->OutputNames.clear();
  CallLine(routine->Name, std::move(args), std::move(outputs));
  return true;
}

// "Call  name(inputs : outputs)", the statement of a call with outputs: it
// is the equation's whole chain.
void TFormatWalk::CallLine(const std::string& name, std::vector<TFormatChain> args,
                           std::vector<TFormatChain> outputs) {
  // The number of inputs is noted before the outputs are added, since it marks where " : "
  // replaces the list separator. Two inputs and one output give "a, b : c" when the separator is a
  // comma.
  const std::size_t shown_inputs = args.size();
  for (TFormatChain& output : outputs) args.push_back(std::move(output));
  std::vector<TFormatChain> pieces;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k > 0) {
      TFormatChain sep = Item(k == shown_inputs ? " : " : std::string(1, Chars.ListSeparator) + " ");
      sep->Kind = 20;
      pieces.push_back(std::move(sep));
    }
    pieces.push_back(std::move(args[k]));
  }
  TFormatChain list = RowForm(layout_, std::move(pieces));
  ParenthesizeChain(layout_, list);
  std::vector<TFormatChain> call;
  call.push_back(Item("Call  "));
  call.push_back(Item(name, 1));
  TFormatChain head = RowForm(layout_, std::move(call));
  // The argument list is moved and centred against the head while the two are still separate
  // chains. After AppendItemChain the list belongs to the head.
  OffsetItemChain(list.get(), head->Rect.right - list->Rect.left);
  AlignChainCentres(head.get(), list.get(), layout_.VUnit);
  AppendItemChain(head, std::move(list));
  EncloseItemChain(head);
  // Whatever else the equation pushed, such as its left side, is dropped. Run accepts just one
  // entry at the end.
  stack_.clear();
  Push(std::move(head));
  ended_ = true;
}

// A SUBPROGRAM call compiles to one equation per output; the last one shows
// the call with the outputs gathered from all of them.
bool TFormatWalk::SubprogramCall() {
  // CalledUnit may be negative, and its absolute value is the position in ProgramUnitList.
  const std::size_t number = static_cast<std::size_t>(std::abs(eq_.CalledUnit));
  const TProgramUnit* unit = number < Model.ProgramUnitList.size() ? Model.ProgramUnitList[number].get() : nullptr;
  TFormatStatementState* st = cx_.Statement;
  int32_t j = 0;
  if (unit == nullptr || st == nullptr || !PopInteger(j)) return Fail();
  const std::size_t inputs = static_cast<std::size_t>(std::max<int16_t>(0, unit->InputCount));
  // One entry more than the inputs is needed: the chain of this equation's output lies below them
  // and is collected in SavedArguments.
  if (!Need(inputs + 1)) return false;
  std::vector<TFormatChain> args = PopArgs(inputs);
  if (j == 1) st->SavedArguments.clear();
  st->SavedArguments.push_back(Pop());
  if (j < unit->OutputCount) {
    hidden_ = true;
    ended_ = true;
    return true;
  }
  std::vector<TFormatChain> outputs = std::move(st->SavedArguments);
  // A vector that has been moved from has no promised content, so it is cleared before the next
  // call gathers into it.
  st->SavedArguments.clear();
  CallLine(unit->Name, std::move(args), std::move(outputs));
  return true;
}

// A call's string argument: a string constant passed by number (0 for
// none), or a string variable. Null when there is nothing to show.
TFormatChain LeadingText(const TFormatLayout& layout, TFormatChain entry) {
  int32_t n = 0;
  if (IntegerText(entry.get(), n)) return n > 0 ? TextItem(layout, "'" + GetStringValue(n) + "'") : nullptr;
  const std::string text = ChainText(entry.get());
  // The blank text the compiler passes when the call has none.
  if (text == "' '") return nullptr;
  return entry;
}

template <class List>
std::string ExternalName(const List& list, int32_t number) {
  for (const auto& r : list)
    if (r.Number == number) return CutToCharacters(r.Name, 30);
  return "????";
}

// name(string argument, arguments): the count on top includes the string
// argument's place, below which stands the function's number.
bool TFormatWalk::ExternalFunction() {
  int32_t count = 0;
  // A count of 3 means two arguments and the string's place, and the function's number below them
  // makes four entries, hence count + 1.
  if (!PopInteger(count) || count < 1 || !Need(static_cast<std::size_t>(count) + 1)) return Fail();
  std::vector<TFormatChain> args = PopArgs(static_cast<std::size_t>(count) - 1);
  TFormatChain leading = LeadingText(layout_, Pop());
  int32_t number = 0;
  if (!PopInteger(number)) return false;
  if (leading) args.insert(args.begin(), std::move(leading));
  Push(CallForm(layout_, ExternalName(ExternalRoutines.ExternalFunctionList, number), std::move(args)));
  return true;
}

// Each output of an external procedure's CALL is an equation of its own,
// "output = name(text, inputs, input count, output count, number, j)": the
// outputs are gathered and the call is shown with the last of them.
bool TFormatWalk::ExternalProcedure() {
  int32_t j = 0, number = 0, outputs = 0, inputs = 0;
  // The entries come off in the reverse of the order they were passed, so these four calls must
  // keep their sequence.
  if (!PopInteger(j) || !PopInteger(number) || !PopInteger(outputs) || !PopInteger(inputs)) return false;
  TFormatStatementState* st = cx_.Statement;
  // An input count of 3 stands for the string argument and two inputs. The extra entry below them
  // is the chain of this equation's output.
  if (st == nullptr || inputs < 1 || !Need(static_cast<std::size_t>(inputs) + 1)) return Fail();
  std::vector<TFormatChain> args = PopArgs(static_cast<std::size_t>(inputs) - 1);
  TFormatChain leading = LeadingText(layout_, Pop());
  if (j == 1) st->ExternalOutputs.clear();
  st->ExternalOutputs.push_back(Pop());
  if (j < outputs) {
    hidden_ = true;
    ended_ = true;
    return true;
  }
  if (leading) args.insert(args.begin(), std::move(leading));
  std::vector<TFormatChain> saved = std::move(st->ExternalOutputs);
  st->ExternalOutputs.clear();
  CallLine(ExternalName(ExternalRoutines.ExternalProcedureList, number), std::move(args),
           std::move(saved));
  return true;
}

// Interpolate2D('table', 'x', 'y', 'z', x = value, y = value): the columns come
// as codes, the two given ones by their places among the three, and the
// number of points last (shown only when it is not the usual 64).
bool TFormatWalk::Interpolate2D() {
  if (!Need(10)) return false;
  std::vector<TFormatChain> e = PopArgs(10);  // sub-code, table, 3 columns, 2 places, 2 values, points
  int32_t table = 0, first = 0, second = 0, points = 0;
  // The table may be a negative code, which shows as a number under a unary minus, so it needs
  // ItemIntegerValue. A value that cannot be read stays 0.
  ItemIntegerValue(e[1].get(), table);
  IntegerText(e[5].get(), first);
  IntegerText(e[6].get(), second);
  const bool points_given = !IntegerText(e[9].get(), points) || points != 64;
  std::string names[3];
  for (int k = 0; k < 3; ++k) {
    ShowColumnName(table, e[2 + k]);
    // The names are copied, without their quotes, before the column chains are moved into the
    // argument list. They are needed again for the "x = " labels.
    names[k] = ChainText(e[2 + k].get());
    if (names[k].size() >= 2 && names[k].front() == '\'' && names[k].back() == '\'')
      names[k] = names[k].substr(1, names[k].size() - 2);
  }
  std::vector<TFormatChain> args;
  if (const std::string tab = TableText(table); !tab.empty()) args.push_back(Item(tab));
  for (int k = 0; k < 3; ++k) args.push_back(std::move(e[2 + k]));
  const int32_t places[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    // Places count from 1: with 1 and 3, the labels are the first and third column names. A place
    // outside 1 to 3 shows "?" instead of reading past the array.
    const std::string given = places[k] >= 1 && places[k] <= 3 ? names[places[k] - 1] : "?";
    std::vector<TFormatChain> value;
    value.push_back(Item(given + " = "));
    value.push_back(std::move(e[7 + k]));
    args.push_back(RowForm(layout_, std::move(value)));
  }
  if (points_given) args.push_back(std::move(e[9]));
  Push(CallForm(layout_, "Interpolate2D", std::move(args)));
  return true;
}

// A column found by name at compile time is passed as '#n': it shows the
// column's name again when the table is there, else its number.
void TFormatWalk::ShowColumnName(int32_t table, TFormatChain& chain) {
  const std::string text = ChainText(chain.get());
  // The shortest text that qualifies is four characters long, such as "'#3'", from which "3" is
  // taken. Other text leaves the chain untouched.
  if (text.size() < 4 || text.compare(0, 2, "'#") != 0 || text.back() != '\'') return;
  const std::string number = text.substr(2, text.size() - 3);
  std::string shown = number;
  if (const TTableEntry* tab = LookupTab(table)) {
    for (const auto& column : tab->Columns) {
      if (column && std::to_string(column->Number) == number) {
        // Only the header's first line is used. Without a carriage return, find gives npos and the
        // whole header is kept.
        shown = "'" + column->Header.substr(0, column->Header.find('\r')) + "'";
        break;
      }
    }
  }
  // LookupTab answers for negative codes and this loop for positive ones, so the two searches
  // cannot both supply a name.
  for (const auto& file : LookupFiles.LookupFileList) {
    if (!file || file->Number != table || table <= 0) continue;
    for (const TLookupColumn& column : file->Columns)
      if (std::to_string(column.Number) == number) shown = "'" + column.Name + "'";
  }
  chain = Item(shown);
}

bool TFormatWalk::Lookup(int32_t c) {
  // kLookupCol has two arguments after the kind and the table, the other two opcodes three.
  const std::size_t n = c == op::kLookupCol ? 4 : 5;
  if (!Need(n)) return false;
  std::vector<TFormatChain> e = PopArgs(n);  // kind, table, then the arguments
  int32_t kind = 0, table = 0;
  IntegerText(e[0].get(), kind);
  ItemIntegerValue(e[1].get(), table);
  for (std::size_t k = 2; k < n; ++k) ShowColumnName(table, e[k]);
  const TBuiltInFunctionRow* row = BuiltInRowOfCode(c, kind);
  if (!row) row = FirstBuiltInRowOfOpcode(c);
  std::vector<TFormatChain> args;
  if (const std::string tab = TableText(table); !tab.empty()) args.push_back(Item(tab));
  args.push_back(std::move(e[2]));
  // A row lookup shows its third argument here and the other kinds their second. The entry left
  // over is popped all the same, so that the stack stays balanced for the operators that follow.
  args.push_back(std::move(c == op::kLookupRow ? e[4] : e[3]));
  Push(CallForm(layout_, row->ShownName, std::move(args)));
  return true;
}

// The name in bold (Greek for density, humidity ratio and expansion), then
// the substance and one "letter=value" pair per input.
bool TFormatWalk::Property(int32_t c) {
  const auto& substances = eq_.Substances;
  if (next_substance_ >= substances.size() || !substances[next_substance_].Object) return Fail();
  const TPropertyCall& object = substances[next_substance_++];
  // The clamp to 0 to 3 bounds both the entries popped and the reads of InputCodes. A substance
  // constant takes no inputs, whatever count is recorded.
  const int32_t inputs = c == op::kSubstanceConstant ? 0 : std::clamp(object.InputCount, 0, 3);
  if (!Need(static_cast<std::size_t>(inputs) + 1)) return false;
  TFormatChain substance = Pop();
  std::vector<TFormatChain> values = PopArgs(static_cast<std::size_t>(inputs));
  std::string name;
  static const char* const kTransport[] = {"Cp", "Visc", "k", "Pr", "SoundSpeed",
                                           "SurfaceTension", "b", "Cp", "Cv", "Fugacity"};
  static const char* const kConstants[] = {"MolarMass", "T_Crit", "P_Crit",
                                           "v_Crit", "isIdealGas", "AcentricFactor"};
  switch (c) {
    case op::kTemperature: name = "T"; break;
    case op::kPressure: name = "P"; break;
    case op::kEnthalpy: name = "h"; break;
    case op::kIntEnergy: name = "u"; break;
    case op::kEntropy: name = "s"; break;
    case op::kVolume: name = "v"; break;
    case op::kQuality: name = "x"; break;
    case op::kWetBulb: name = "WB"; break;
    case op::kDewPoint: name = "DP"; break;
    case op::kHumRat: name = "w"; break;
    case op::kRelHum: name = "RH"; break;
    case op::kDensity: name = "r"; break;
    case op::kTransportProperty:
    case op::kSubstanceConstant: {
      int32_t sub = 0;
      if (!Need(1)) return false;
      TFormatChain code = Pop();
      // A sub-code that is no integer shows nothing, and is no error.
      if (!IntegerText(code.get(), sub)) {
        hidden_ = ended_ = true;
        return true;
      }
      const bool transport = c == op::kTransportProperty;
      // The limits 10 and 6 are the lengths of kTransport and kConstants. They must change
      // together with those tables, since sub - 1 indexes them directly.
      if (sub < 1 || sub > (transport ? 10 : 6)) return Fail();
      name = transport ? kTransport[sub - 1] : kConstants[sub - 1];
      break;
    }
    default: return Fail();
  }
  std::string fluid = ChainText(substance.get());
  if (fluid.size() >= 2 && fluid.front() == '\'' && fluid.back() == '\'') fluid = fluid.substr(1, fluid.size() - 2);
  // A substance without usable text is named from the fluid table. Index 0 counts as no fluid, and
  // the upper bound guards the table access.
  if ((fluid.empty() || fluid == "0") && object.Object->FluidIndex > 0 &&
      static_cast<std::size_t>(object.Object->FluidIndex) < PropertyTables.FluidTable.size())
    fluid = PropertyTables.FluidTable[object.Object->FluidIndex].Name;
  std::vector<TFormatChain> pieces;
  pieces.push_back(Item(fluid));
  static const char kLetters[] = "TPhusvxCVKBDwR";
  for (int32_t k = 0; k < inputs; ++k) {
    const int32_t code = object.InputCodes[k];
    // Input codes count from 1 into kLetters: 1 is 'T' and 3 is 'h'. Codes outside 1 to 14 show
    // '?'. An input with code 1 and value 20 reads "T=20" after the separator.
    const char letter = code >= 1 && code <= 14 ? kLetters[code - 1] : '?';
    pieces.push_back(Item(std::string(1, Chars.ListSeparator) + " " + letter + "="));
    pieces.push_back(std::move(values[k]));
  }
  std::vector<TFormatChain> args;
  args.push_back(RowForm(layout_, std::move(pieces)));
  const bool greek = name == "r" || name == "w" || name == "b";
  Push(CallForm(layout_, name, std::move(args), greek ? 5 : 1));
  return true;
}

// Handles the opcodes that are neither operands nor arithmetic operators. It moves i only for sums
// and products, whose expanded terms it skips. Like Operand, it reports failure to Run through
// failed_.
bool TFormatWalk::Function(std::size_t& i, int32_t c) {
  const std::vector<int32_t>& code = eq_.Code;
  // A call shown by its name: the arguments, below them the sub-code where
  // the opcode has sub-codes, which picks the function's row.
  auto shown_call = [&](std::size_t nargs) {
    const TBuiltInFunctionRow* row = FirstBuiltInRowOfOpcode(c);
    if (!row) return Fail();
    // The first row of the opcode only tells whether a sub-code lies below the arguments. If so,
    // the row is looked up again with that sub-code before a name is shown.
    const bool bySubCode = row->SubCode > 0;
    if (!Need(nargs + (bySubCode ? 1 : 0))) return false;
    std::vector<TFormatChain> args = PopArgs(nargs);
    if (bySubCode) {
      int32_t sub = 0;
      if (!PopInteger(sub)) return false;
      row = BuiltInRowOfCode(c, sub);
    }
    if (!row || row->ShownName[0] == '\0') return Fail();
    Push(CallForm(layout_, row->ShownName, std::move(args)));
    return true;
  };
  if (op::IsPropertyOpcode(c)) return Property(c);
  switch (c) {
    case op::kSumStart:
    case op::kProductStart: {
      if (next_loop_ >= eq_.Extras().LoopRecords.size()) return Fail();
      const TSumProductLoop& loop = eq_.Extras().LoopRecords[next_loop_++];
      Push(SumProductForm(layout_, c == op::kSumStart ? 9 : 10, loop.Summand, loop.IndexName,
                          loop.LowerLimit, loop.UpperLimit));
      // The expanded terms are not shown: pass them up to the closing pair.
      while (i + 1 < code.size()) {
        const int32_t d = code[++i];
        // Constants and strings inside the skipped terms still use up their side lists. Without
        // these steps, operands after the sum would show the wrong values. Index words are jumped
        // so that they are not mistaken for codes.
        if (d == op::kConstant) ++next_const_;
        else if (d == op::kStringConstant) ++next_str_;
        else if (op::HasIndexWord(d)) ++i;
        else if (d == op::kSumProductEnd && i + 1 < code.size() && code[i + 1] == op::kSumProductEnd) {
          ++i;
          break;
        }
      }
      return true;
    }
    case op::kErrorWarning: {
      // CALL ERROR('text', value): the left side names the message kind.
      if (!Need(3)) return false;
      // The whole stack is taken: the message kind comes first, and the text and value are found
      // by counting back from the end.
      std::vector<TFormatChain> e = PopArgs(stack_.size());
      std::vector<TFormatChain> args;
      const std::size_t k = e.size();
      std::string name = ChainText(e[0].get());
      // A message written without a value is given a 0 by the compiler:
      // the value is shown only when the text has one.
      std::size_t written = 0;
      {
        const auto open = eq_.Text.find('(');
        int32_t depth = 0;
        bool quoted = false;
        for (std::size_t p = open == std::string::npos ? eq_.Text.size() : open; p < eq_.Text.size(); ++p) {
          const char ch = eq_.Text[p];
          if (ch == '\'') quoted = !quoted;
          // Separators inside quotes or deeper parentheses do not count. ERROR('a, b', X)
          // therefore has one written separator, and its value is shown.
          if (quoted) continue;
          if (ch == '(') ++depth;
          if (ch == ')') --depth;
          if (depth == 1 && ch == Chars.ListSeparator) ++written;
        }
      }
      if (k > 3) {
        args.push_back(std::move(e[k - 2]));
        if (written > 0) args.push_back(std::move(e[k - 1]));
      } else {
        args.push_back(std::move(e[k - 1]));
      }
      if (!args.empty()) {
        const std::string t = ChainText(args[0].get());
        int32_t n = 0;
        if (IntegerText(args[0].get(), n)) {
          std::string message = n < 1 ? std::string() : GetStringValue(n);
          // The limit is tested at 30 characters but the cut is made at 26, so a shortened message
          // is clearly shorter than the longest one shown whole.
          if (LongerThanCharacters(message, 30)) message = CutToCharacters(message, 26) + "..";
          args[0] = Item("'" + message + "'");
        }
      }
      Push(CallForm(layout_, "Call " + CutToCharacters(name, 30), std::move(args)));
      ended_ = true;
      return true;
    }
    case op::kIfRelation: {
      if (!Need(3)) return Fail();
      std::vector<TFormatChain> ab = PopArgs(2);
      int32_t sub = 0;
      if (!PopInteger(sub)) return Fail();
      // Comparisons of strings use the same eight relations, raised by a fixed offset. Removing it
      // lets both kinds share the tables.
      if (sub > op::sub::kStringRelation) sub -= op::sub::kStringRelation;
      if (sub < 1 || sub > 8) return Fail();
      // The relation was negated if the equation carries If branches and the next one is nothing
      // but a jump to a label above 30000. Sub-code 1 then shows as " >= " instead of " < ".
      const bool negated = eq_.Extras().IfBranches.has_value() && eq_.Next &&
                           eq_.Next->Code.size() == 2 && eq_.Next->Code[0] == op::kLabel &&
                           eq_.Next->Code[1] > 30000;
      std::vector<TFormatChain> row;
      row.push_back(std::move(ab[0]));
      row.push_back(Item(negated ? kNegatedRelations[sub - 1] : kPlainRelations[sub - 1]));
      row.push_back(std::move(ab[1]));
      TFormatChain r = RowForm(layout_, std::move(row));
      ParenthesizeChain(layout_, r);
      Push(std::move(r));
      return true;
    }
    case op::kPolarToRect: {
      if (!Need(3)) return false;
      std::vector<TFormatChain> ab = PopArgs(2);
      // The entry below the two operands is not shown, but it must leave the stack so that one
      // result replaces all three.
      Pop();
      std::vector<TFormatChain> row;
      row.push_back(std::move(ab[0]));
      row.push_back(Item(" \xD0 ", 5));
      row.push_back(std::move(ab[1]));
      Push(RowForm(layout_, std::move(row)));
      return true;
    }
    case op::kConvert: {
      if (!Need(3)) return false;
      std::vector<TFormatChain> e = PopArgs(3);
      const int32_t from = TakeStringCode(e[1].get()), to = TakeStringCode(e[2].get());
      if (from > 0 && to > 0) {
        // The code holds the factor in every digit (the constant before the
        // two unit codes); the window shows it as the converter rounds it.
        if (next_const_ >= 3) {
          // The factor and the two unit codes were the last three constants read, so the factor is
          // three places back. The text comparison below confirms that the entry really shows this
          // constant before it is replaced.
          const Extended factor = eq_.Consts[next_const_ - 3];
          bool ok = false;
          const Extended shown = StrToValue(FormatConversionFactor(factor), ok);
          if (ok && ChainText(e[0].get()) == FormatNumberText(factor))
            e[0] = NumberOperand(layout_, shown);
        }
        std::string tu = GetStringValue(to);
        std::string fu = GetStringValue(from);
        StripBrackets(tu);
        MarkExponents(tu, kFmtTextMax, layout_.DisplaySubscripts);
        StripBrackets(fu);
        MarkExponents(fu, kFmtTextMax, layout_.DisplaySubscripts);
        // A source unit that is empty or "1" would make a pointless denominator, so the target
        // unit stands alone. Converting from ft to m gives the factor times m over ft.
        TFormatChain units = fu.empty() || fu == "1"
                                 ? Item(tu, 2)
                                 : FractionForm(layout_, Item(tu, 2), Item(fu, 2), false);
        TFormatChain product = OperatorForm(layout_, 8, std::move(e[0]), std::move(units), false);
        ParenthesizeChain(layout_, product);
        Push(std::move(product));
      } else {
        std::vector<TFormatChain> args;
        for (const int32_t n : {from, to}) {
          // While args is empty the first unit is being handled, which is entry 1, and after that
          // entry 2. A unit whose string index is unknown keeps the chain it came with.
          const int k = args.empty() ? 1 : 2;
          args.push_back(n > 0 ? Item("'" + GetStringValue(n) + "'") : std::move(e[k]));
        }
        Push(CallForm(layout_, "Convert", std::move(args)));
      }
      return true;
    }
    case op::kIf:
    case op::kIfStrings:
      if (!Need(5)) return false;
      Push(CallForm(layout_, "If ", PopArgs(5)));
      return true;
    case op::kUserFunction:
      return RoutineCall();
    case op::kSqrt:
      if (!Need(1)) return false;
      Push(RootForm(layout_, Pop()));
      return true;
    case op::kAbs:
      if (!Need(1)) return false;
      Push(AbsoluteForm(layout_, Pop()));
      return true;
    case op::kListFunction: {
      int32_t n = 0;
      if (!PopInteger(n) || n < 0) return Fail();
      return shown_call(static_cast<std::size_t>(n));
    }
    case op::kArrayElement: {
      int32_t m = 0;
      // The count covers the name as well as the indices: 3 means a name and two indices, and
      // anything below 2 has no index.
      if (!PopInteger(m) || m < 2 || !Need(static_cast<std::size_t>(m))) return Fail();
      std::vector<TFormatChain> indices = PopArgs(static_cast<std::size_t>(m - 1));
      TFormatChain name = Pop();
      // An empty stack marks the walk as failed through Need, even though the method goes on.
      if (Need(1)) Pop();  // the kind
      std::string text = ChainText(name.get());
      if (!text.empty() && text.front() == '\'') text.erase(0, 1);
      if (!text.empty() && text.back() == '\'') text.pop_back();
      std::vector<TFormatChain> row;
      row.push_back(Item(text));
      TFormatChain list = ListForm(layout_, std::move(indices));
      for (TFormatItem* it = list.get(); it != nullptr; it = it->Next.get()) {
        // The indices are made to look like a subscript: two sizes smaller unless already at 5 or
        // below, four fifths as wide (20 becomes 16), and then lowered by a third of a line.
        if (it->Size > 5) it->Size -= 2;
        it->Width = it->Width * 4 / 5;
        it->Rect.right = it->Rect.left + it->Width;
      }
      ShiftChainV(list.get(), layout_.LineHeight / 3);
      TFormatChain head = Item(text);
      OffsetItemChain(list.get(), head->Rect.right - list->Rect.left);
      AppendItemChain(head, std::move(list));
      EncloseItemChain(head);
      Push(std::move(head));
      return true;
    }
    case op::kInterpolate: {
      if (!Need(6)) return false;
      // From the lowest up: table, dependent column, independent column, direction and value. The
      // sub-code that picks the function's row lies below them.
      std::vector<TFormatChain> e = PopArgs(5);
      int32_t sub = 0;
      if (!PopInteger(sub)) return false;
      const TBuiltInFunctionRow* row = BuiltInRowOfCode(c, sub);
      if (!row) row = BuiltInRowOfCode(c, op::sub::kInterpolate3);
      const char* name = row->ShownName;
      // The dependent column is passed first; a direction of -1 says the
      // user wrote the independent one first.
      int32_t table = 0, direction = 1;
      ItemIntegerValue(e[0].get(), table);
      ItemIntegerValue(e[3].get(), direction);
      ShowColumnName(table, e[1]);
      ShowColumnName(table, e[2]);
      // The independent column's name is copied before its chain is moved into the arguments,
      // because it also labels the given value, as in "T=".
      std::string given = ChainText(e[2].get());
      if (given.size() >= 2 && given.front() == '\'' && given.back() == '\'') given = given.substr(1, given.size() - 2);
      std::vector<TFormatChain> args;
      if (const std::string tab = TableText(table); !tab.empty()) args.push_back(Item(tab));
      if (direction == -1) {
        args.push_back(std::move(e[2]));
        args.push_back(std::move(e[1]));
      } else {
        args.push_back(std::move(e[1]));
        args.push_back(std::move(e[2]));
      }
      std::vector<TFormatChain> value;
      value.push_back(Item(given + "="));
      value.push_back(std::move(e[4]));
      args.push_back(RowForm(layout_, std::move(value)));
      Push(CallForm(layout_, name, std::move(args)));
      return true;
    }
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
      return Lookup(c);
    case op::kUnitSystem: {
      int32_t k = 0;
      if (!PopInteger(k)) return false;
      const auto& codes = BuiltInFunctions.UnitSystemKeywords;
      const std::string system = k >= 1 && static_cast<std::size_t>(k) <= codes.size() ? codes[k - 1] : "??";
      Push(Item("UnitSystem('" + system + "')", 1));
      return true;
    }
    case op::kThreeArguments: {
      // A temperature scale written as a letter shows as that letter.
      if (stack_.size() >= 3)
        for (std::size_t k = stack_.size() - 3; k + 1 < stack_.size(); ++k)
          if (const int32_t n = TakeStringCode(stack_[k].get()); n > 0)
            stack_[k] = Item(UpperCase(GetStringValue(n)));
      return shown_call(3);
    }
    case op::kIntegral: {
      if (!Need(7)) return false;
      std::vector<TFormatChain> e = PopArgs(7);
      int32_t var = 0;
      // The integration variable is passed as its index in the model. If it cannot be read, var
      // stays 0 and the name shows as "?".
      IntegerText(e[2].get(), var);
      std::string name = cx_.VariableName && var > 0 ? cx_.VariableName(var) : "?";
      Push(IntegralForm(layout_, std::move(e[1]), name, std::move(e[4]), std::move(e[5])));
      return true;
    }
    case op::kCallSubprogram:
      return SubprogramCall();
    case op::kCallExternalProcedure:
      return ExternalProcedure();
    case op::kExternalFunction:
      return ExternalFunction();
    case op::kInterpolate2D:
      return Interpolate2D();
    case op::kTableValue: {
      if (!Need(3)) return false;
      std::vector<TFormatChain> args = PopArgs(3);
      int32_t table = 0;
      if (ItemIntegerValue(args[0].get(), table)) args[0] = Item(TableText(table));
      // A column given by name is held as a code: the string's index above
      // 9000, a string variable's number above 10000. It shows as named.
      int32_t column = 0;
      if (ItemIntegerValue(args[2].get(), column)) {
        std::string named;
        // The larger base is tested first because such a code also exceeds the smaller one. A code
        // above kColumnByNameBase is accepted only if that many strings exist. Other numbers are
        // plain columns and stay as they are.
        if (column > op::kStringVariableTableBase) {
          const std::string name =
              cx_.VariableName ? cx_.VariableName(column - op::kStringVariableTableBase) : "?";
          if (name != "?") named = "'" + CutToCharacters(name, kNameLength) + "'";
        } else if (column > op::kColumnByNameBase && column <= op::kStringVariableTableBase &&
                 StringValueCount() >= column - op::kColumnByNameBase)
          named = "'" + GetStringValue(column - op::kColumnByNameBase) + "'";
        if (!named.empty()) {
          // An array's column prints subscripted, as its variable does.
          if (layout_.DisplaySubscripts)
            for (char& c : named) {
              if (c == '[') c = '_';
              else if (c == ']') c = kFmtSubscriptEnd;
            }
          args[2] = Item(named);
        }
      }
      Push(CallForm(layout_, "TableValue", std::move(args)));
      return true;
    }
    default: {
      const TBuiltInFunctionRow* row = FirstBuiltInRowOfOpcode(c);
      // Functions without a form of their own take the argument count from their table row, with a
      // negative count treated as none. An opcode without a row fails the walk.
      return row ? shown_call(static_cast<std::size_t>(std::max(row->ArgCount, 0))) : Fail();
    }
  }
}

// Walks the words from begin up to end. Codes of 0 and below are operands, 5 to 8 are two-operand
// operators, and division, minus and power have their own forms. Words without a visible effect
// are passed over, and the rest goes to Function. The result is one chain, or null with Hidden
// telling whether there was simply nothing to show.
TFormatChain TFormatWalk::Run(std::size_t begin, std::size_t end) {
  TFormatChain keyword;
  bool done = false;
  // Only a walk from the start handles the statement label, so showing an assigned value alone
  // does not disturb the indent state.
  if (cx_.RoutineBody && begin == 0) Statement(keyword, done);
  if (done) {
    cx_.Hidden = !keyword;
    return keyword;
  }
  const std::vector<int32_t>& code = eq_.Code;
  for (std::size_t i = begin; i < end && !failed_ && !ended_; ++i) {
    const int32_t c = code[i];
    if (c <= 0) {
      Operand(i);
    } else if (c <= 4) {
      continue;
    } else if (c <= 8) {
      if (!Need(2)) break;
      TFormatChain b = Pop();
      TFormatChain a = Pop();
      // The right side of this equality is dropped. The left side is the relation that kIfRelation
      // has already put in parentheses.
      if (c == op::kEquals && eq_.Extras().IfBranches.has_value()) {
        // A condition statement: "If (...) Then", or "Until (...)" closing a loop.
        const bool until = eq_.Next && eq_.Next->Code.size() == 2 &&
                           eq_.Next->Code[0] == op::kLabel && eq_.Next->Code[1] > 32000;
        TFormatStatementState* st = cx_.Statement;
        std::vector<TFormatChain> row;
        row.push_back(Item(until ? "Until " : "If  "));
        row.push_back(std::move(a));
        if (!until) row.push_back(Item("  Then"));
        TFormatChain r = RowForm(layout_, std::move(row));
        const bool block = eq_.Next && eq_.Next->Code.size() == 2 && eq_.Next->Code[0] == op::kLabel;
        // Level is changed before the indent is worked out at the end of Run. "Until" therefore
        // lines up with its "Repeat", while a block If has already counted itself in.
        if (st != nullptr && block) {
          if (until) st->Level = std::max(0, st->Level - 1);
          else ++st->Level;
        }
        if (!until) r->BlockFlag = true;
        Push(std::move(r));
      } else {
        Push(OperatorForm(layout_, c, std::move(a), std::move(b), cx_.RoutineBody));
      }
    } else if (c == op::kDivide) {
      if (!Need(2)) break;
      TFormatChain d = Pop();
      // a / b / c is a over b · c: further divisions by one operand join the
      // denominator.
      for (;;) {
        // X / 2 / Y arrives as X, 2, divide, Y, divide. The first divide takes 2 as the
        // denominator, finds Y followed by another divide and makes it 2·Y, so one fraction
        // results. i is moved past the words used, and next_const_ past a constant.
        if (i + 2 < code.size() && code[i + 1] == op::kConstant && code[i + 2] == op::kDivide &&
            next_const_ < eq_.Consts.size()) {
          d = OperatorForm(layout_, 8, std::move(d),
                           NumberOperand(layout_, eq_.Consts[next_const_++]), false);
          i += 2;
        } else if (i + 3 < code.size() &&
                   (code[i + 1] == op::kVariable || (cx_.RoutineBody && code[i + 1] == op::kLocal)) &&
                   code[i + 3] == op::kDivide) {
          const int32_t n = code[i + 2];
          std::string name = code[i + 1] == op::kLocal && n >= 0 && cx_.LocalName
                                 ? cx_.LocalName(n)
                                 : (cx_.VariableName ? cx_.VariableName(n < 0 ? -n : n) : "?");
          d = OperatorForm(layout_, 8, std::move(d), VariableOperand(layout_, name), false);
          i += 3;
        } else {
          break;
        }
      }
      // The numerator is popped after the denominator is complete. The loop above builds on d
      // alone and leaves the stack untouched.
      TFormatChain n = Pop();
      Push(FractionForm(layout_, std::move(n), std::move(d), cx_.InlineDivision));
    } else if (c == op::kUnaryMinus) {
      if (!Need(1)) break;
      Push(UnaryMinusForm(layout_, Pop()));
    } else if (c == op::kPower) {
      if (!Need(2)) break;
      TFormatChain e = Pop();
      TFormatChain a = Pop();
      Push(PowerForm(layout_, std::move(a), std::move(e)));
    } else if (c == op::kColon || c == op::kNextTextPiece || c == op::kSumProductEnd || c > 255) {
      continue;
    } else {
      Function(i, c);
    }
  }
  if (hidden_) {
    cx_.Hidden = true;
    return nullptr;
  }
  // An empty stack without a failure means there was nothing to show. Leftover entries mean the
  // code was not understood, and the null result then comes with Hidden still false.
  if (failed_ || stack_.size() != 1) {
    if (stack_.empty() && !failed_) cx_.Hidden = true;
    return nullptr;
  }
  TFormatChain result = Pop();
  if (cx_.RoutineBody && cx_.Statement != nullptr && cx_.Statement->PendingLabel > 0) {
    std::vector<TFormatChain> row;
    row.push_back(NewFormatItem(layout_, std::to_string(cx_.Statement->PendingLabel) + ":",
                                layout_.BaseSize, 4));
    row.push_back(std::move(result));
    result = RowForm(layout_, std::move(row));
    // The label is cleared once it stands in front of a statement, so that the next one does not
    // repeat it.
    cx_.Statement->PendingLabel = 0;
  }
  if (cx_.RoutineBody && cx_.Statement != nullptr) {
    EncloseItemChain(result);
    const int32_t level = cx_.Statement->Level;
    // A block If has raised Level for its body, so its own line goes one step back: at the
    // outermost level it gets (1 - 1) steps and its body one.
    result->IndentOffset = (result->BlockFlag ? level - 1 : level) * cx_.IndentStep;
  }
  return result;
}

}  // namespace

// Hidden is reset because the caller's context may carry the answer of an earlier equation. The
// statement state in it is kept on purpose: routine bodies are shown by passing their equations in
// order.
TFormatChain FormatEquationCode(const TFormatLayout& layout, const TEquationRecord& equation,
                                TFormatEquationContext& context) {
  context.Hidden = false;
  TFormatWalk walk(layout, equation, context);
  return walk.Run(0, equation.Code.size());
}

// Formats just the right side of "variable = expression". The code must begin with a variable and
// its index and end with the equality, so words 2 up to the last but one are walked. The skipped
// words use no side list, so the cursors still start correctly at 0.
TFormatChain FormatAssignedValue(const TFormatLayout& layout, const TEquationRecord& equation,
                                 TFormatEquationContext& context) {
  context.Hidden = false;
  const std::vector<int32_t>& code = equation.Code;
  if (code.size() < 4 || code[0] != op::kVariable || code.back() != op::kEquals) return nullptr;
  TFormatWalk walk(layout, equation, context);
  return walk.Run(2, code.size() - 1);
}

// Adds the loop ranges to the right of an equation, as in "for i = 1  to  3", with further loops
// after a list separator. Loops that are not in use are left out, and an empty chain is left
// alone.
void AppendDuplicateHeader(const TFormatLayout& layout, TFormatChain& chain,
                           const std::vector<TDuplicateDescription>& loops) {
  if (!chain) return;
  EncloseItemChain(chain);
  const int32_t b = layout.BaseSize;
  TFormatChain row = NewFormatItem(layout, "        ", b, 0);
  OffsetItemChain(row.get(), chain->Rect.right - row->Rect.left);
  AlignChainCentres(chain.get(), row.get(), layout.VUnit);
  bool first = true;
  for (const TDuplicateDescription& loop : loops) {
    if (!loop.Used) continue;
    std::vector<TFormatChain> pieces;
    pieces.push_back(NewFormatItem(layout, first ? "for " : std::string(1, Chars.ListSeparator), b, 0));
    pieces.back()->Kind = 20;
    pieces.push_back(NewFormatItem(layout, " " + loop.IndexName, b, 0));
    pieces.push_back(NewFormatItem(layout, " = ", b, 0));
    pieces.push_back(NewFormatItem(layout, loop.LowerBound + "  to  ", b, 0));
    pieces.push_back(NewFormatItem(layout, loop.UpperBound, b, 0));
    for (TFormatChain& piece : pieces) {
      piece->OperatorsEndSubscript = true;
      // The right edge is read again for each piece, because the piece before it has just become
      // the end of the row.
      const int32_t right = LastItem(row.get())->Rect.right;
      OffsetItemChain(piece.get(), right - piece->Rect.left);
      AlignChainCentres(row.get(), piece.get(), layout.VUnit);
      AppendItemChain(row, std::move(piece));
    }
    first = false;
  }
  TFormatItem* last = LastItem(row.get());
  // The head's box was fixed before the row was added, so it is widened to take in the row. This
  // happens before the row is moved into the chain.
  chain->Rect.right = std::max(chain->Rect.right, last->Rect.right);
  AppendItemChain(chain, std::move(row));
}

}  // namespace kyv
