// Turns the text of one equation, as the syntax check left it, into the
// postfix code of CurrentEquation: an operator-precedence pass whose
// priorities are the positions in OperatorChars. Names are offered to a
// chain of recognizers (built-in, external, property and user functions,
// subprograms, named constants, special names) before they become variables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "core/kyv_types.h"

namespace kyv {

// A name the scanner has read, as the recognizers see it. A recognizer that
// takes the name may rewrite Text in place; it leaves Position on the last
// character consumed (one before a character it wants read next).
struct TNameOperand {
  std::string& Text;
  std::size_t Start;        // the name's first character
  std::size_t& Position;    // in: the name's last character
  std::string Name;         // as written, subscripts expanded
  std::string UName;        // upper case
  char NextChar;            // the character after the name, 0 at the end
  bool DeferredSubscript;   // a subscript that only the evaluation can know
};

struct TPostfixState {
  // Pieces of an expanded SUM or PRODUCT, read in turn at each character 194.
  std::deque<std::string> PendingTexts;
  // Characters the recognizers removed from the text (for positions in the window).
  int32_t TextShift = 0;
  // The equation calls an argument-list function, a user or an external function.
  bool FunctionCallSeen = false;
};

extern TPostfixState Postfix;

// Appends the code of the text to CurrentEquation; CalcErrorCode on failure.
void InfixToPostfix(std::string& text);

// The offset in the Equations text where a name was written, as near as
// the rewritten text allows (for respelling it there).
int32_t NameWindowPosition(const TNameOperand& name);

// The operand readers; each starts at text[position] and leaves position on
// the last character it consumed.
void ReadNumberOperand(std::string& text, std::size_t& position);
void ReadStringOperand(std::string& text, std::size_t& position);
void CompileNameOperand(std::string& text, std::size_t& position);
// The value of a decimal of at most 18 digits, `whole` being its digits
// read as one whole number and `fraction` how many of them follow the
// separator: bit for bit what the general number reader gives. In line:
// the plain walk asks it of every number.
inline Extended PlainDecimalValue(uint64_t whole, std::size_t fraction) {
  static constexpr auto kPowers = [] {
    std::array<Extended, 19> powers{};
    Extended p = 1;
    for (auto& power : powers) {
      power = p;
      p *= 10;
    }
    return powers;
  }();
  const Extended whole80 = static_cast<Extended>(whole);
  return fraction == 0 ? whole80 : whole80 / kPowers[fraction];
}
// The value of a decimal of at most 18 digits, read as the whole number
// `whole`, times ten to the power `power` (an exponent less the digits after
// the separator), where that value is exactly the general number reader's:
// a power of ten up to 10^27 is exact in the 64-bit mantissa, so one
// multiplication or division rounds as the reader does. False for a power
// beyond that, which the general reader takes.
inline bool ScaledDecimalValue(uint64_t whole, int32_t power, Extended& value) {
  static constexpr int32_t kExactPowers = 27;
  static constexpr auto kPowers = [] {
    std::array<Extended, kExactPowers + 1> powers{};
    Extended p = 1;
    for (auto& ten : powers) {
      ten = p;
      p *= 10;
    }
    return powers;
  }();
  if (power < -kExactPowers || power > kExactPowers) return false;
  const Extended whole80 = static_cast<Extended>(whole);
  value = power == 0  ? whole80
          : power > 0 ? whole80 * kPowers[static_cast<std::size_t>(power)]
                      : whole80 / kPowers[static_cast<std::size_t>(-power)];
  return true;
}

// The variable a name of an equation stands for, made where it is new; 0,
// with the message set, where the name is refused.
int32_t ReferencedVariable(std::string_view name, int32_t textPosition, std::string_view upperName);
// The same, giving also the slot of the unit's name table that holds the
// name (0 where it holds none).
int32_t ReferencedVariable(std::string_view name, int32_t textPosition, std::string_view upperName,
                           int32_t& slot);
// A variable of the current program unit (complex parts included).
void CompileMainVariable(TNameOperand& name);
// upperName, when given, is `name` upper-cased, so that it is not done again.
void CompileVariableReference(std::string_view name, int32_t textPosition,
                              std::string_view upperName = {});

// The recognizers of this pass: a name ending in "#" from the constant list,
// and TABLERUN#, TABLENAME$, DATE$ and TIME$.
bool CompileNamedConstant(TNameOperand& name);
bool CompileSpecialName(TNameOperand& name);

// The date and time as DATE$ and TIME$ give them.
std::string CompileDateText();
std::string CompileTimeText();

}  // namespace kyv
