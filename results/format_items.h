// Layout items of the Formatted Equations window: the item record, the chains
// they form, and the measures and operations the typesetter builds on. The
// layout never asks a device for text sizes itself; it goes through an
// injected metrics object so the same code lays out for the window, the
// printer and the clipboard picture, and so tests can use a fixed pitch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kyv {

// Character codes of the item text (Windows-1252 bytes).
inline constexpr char kFmtExponentBegin = 5;
inline constexpr char kFmtExponentEnd = 6;
inline constexpr char kFmtIndexBegin = 10;
inline constexpr char kFmtIndexEnd = 11;
inline constexpr char kFmtMinus = static_cast<char>(150);
inline constexpr char kFmtSubscriptEnd = static_cast<char>(160);
inline constexpr char kFmtInfinity = static_cast<char>(165);
inline constexpr std::size_t kFmtTextMax = 30;

// Width and height of a text in a face of the layout: size in pixels at 96
// pixels per inch, style 0 plain, 1 bold, 2 italic, 3 bold italic,
// 4 underlined, 5 Symbol face.
class TFormatMetrics {
 public:
  virtual ~TFormatMetrics() = default;
  virtual int32_t TextWidth(const std::string& text, int32_t size, int32_t style) = 0;
  virtual int32_t TextHeight(const std::string& text, int32_t size, int32_t style) = 0;
};

struct TFormatRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TFormatRect&) const = default;
};

struct TFormatItem;
// A chain owns its items; freeing walks the chain instead of recursing so a
// long chain cannot exhaust the stack.
struct TFormatItemDeleter {
  void operator()(TFormatItem* item) const;
};
using TFormatChain = std::unique_ptr<TFormatItem, TFormatItemDeleter>;

struct TFormatItem {
  std::string Text;
  int32_t Size = 0;  // -1: group head, never drawn nor measured
  int32_t Style = 0;
  int32_t FontIndex = 1;
  bool SubscriptSymbol = false;
  bool SecondSubscriptSymbol = false;
  int32_t Kind = 0;
  int32_t Group = 0;
  TFormatRect Rect;
  int32_t Width = 0;
  int32_t Height = 0;
  bool FunctionHead = false;
  bool BlockFlag = false;
  int32_t IndentOffset = 0;
  bool OperatorsEndSubscript = false;
  TFormatChain Next;
};

// What one layout pass shares: the target's scale units, the base size, the
// line height and step, the line cursor and the top line of the equation
// being typeset.
struct TFormatLayout {
  TFormatMetrics* Metrics = nullptr;
  int32_t HUnit = 1;
  int32_t VUnit = 1;
  int32_t BaseSize = 13;
  int32_t LineHeight = 16;
  int32_t LineStep = 13;
  int32_t LineCursor = 0;
  int32_t TopLine = 0;
  int32_t FontFamily = 1;
  bool DisplaySubscripts = true;  // the "Display subscripts and Greek symbols" preference
  bool Printing = false;
  // A tab's width in the target's pixels, from the Equations tab width;
  // 0 leaves the 3/8 inch of old.
  int32_t TabWidth = 0;
  int32_t PageHeight = 0;
  // Asked for a new page while printing; returns the new page's line count.
  int32_t (*NewPage)(void* context) = nullptr;
  void* NewPageContext = nullptr;
  int32_t PageCount = 0;  // pages begun by AdvanceLine

  int32_t StringWidth(const std::string& text, int32_t size, int32_t style) const;
  int32_t FontHeight(const std::string& text, int32_t size, int32_t style) const;
};

// Base size in pixels from the size preference of the window (or printer).
int32_t FormatBaseSize(int32_t preference_index, bool printing, int32_t current_points);
// Base size, small size, line height and line step of a window or copy.
void SetupFormatLayout(TFormatLayout& layout, int32_t preference_index);
int32_t ClampFontSize(int32_t size);

// Cuts an item's text to `characters`: each letter and each mark byte (some
// of which are UTF-8 continuation bytes) is one, and no letter is split.
void CutFormatText(std::string& text, std::size_t characters);

TFormatChain NewFormatItem(const TFormatLayout& layout, std::string text, int32_t size,
                           int32_t style);
int32_t MeasureItemText(const TFormatLayout& layout, const TFormatItem& item,
                        int32_t dash_count);

void ReplaceCharacter(std::string& text, std::size_t max_length, char old_char,
                      const std::string& replacement);
void StripBrackets(std::string& text);
void MarkExponents(std::string& text, std::size_t max_length, bool display_subscripts);

int32_t GetChainWidth(const TFormatLayout& layout, const TFormatItem* chain);
int32_t GetChainHeight(const TFormatItem* chain);
int32_t ChainCentreLine(TFormatItem* chain, int32_t fallback, int32_t vunit);

TFormatItem* LastItem(TFormatItem* chain);
void AppendItemChain(TFormatChain& a, TFormatChain b);
void OffsetItemChain(TFormatItem* chain, int32_t dx);
void ShiftChainV(TFormatItem* chain, int32_t dy);
void AlignChainCentres(TFormatItem* a, TFormatItem* b, int32_t vunit);
void EncloseItemChain(TFormatChain& chain);
void ParenthesizeChain(const TFormatLayout& layout, TFormatChain& chain);
void ClearBreakPoints(TFormatItem* chain);

int32_t HalfLineSteps(const TFormatLayout& layout, int32_t d);
void AdvanceLine(TFormatLayout& layout, int32_t dy);

// The Unicode character that a Symbol-face byte stands for (Greek letters,
// the integral, summation and product signs, the partial sign, infinity);
// other bytes map through Windows-1252 (150 the dash, 183 the middle dot).
char32_t SymbolFaceToUnicode(unsigned char c);
char32_t AnsiToUnicode(unsigned char c);

}  // namespace kyv
