// Lays out the whole model for the Formatted Equations window, recording
// where each equation's line went.

#include "results/format_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "compiler/compile_driver.h"
#include "core/char_conventions.h"
#include "core/display_names.h"
#include "core/options.h"
#include "core/text_letters.h"
#include "model/comment_list.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "results/format_calls.h"

namespace kyv {

// Walks the compiled model and draws it as a page of typeset equations. One TLayoutPass goes
// through the included-file lines, the functions and procedures, the modules and subprograms
// sorted by text position, and last the main program. Each equation becomes a chain of items, is
// shifted to the line cursor of the shared TFormatLayout and drawn on the canvas, while source
// comments are woven in by a cursor that only moves forward. Lines drawn leave a TFormatRec with
// their rectangle. Selections and user offsets live outside the pass, in equation extras,
// FormatView.LineMarks and the comment records, where the free functions at the end reach them.
TFormatViewState FormatView;

namespace {

// Stands for "no equation here". As a next start it lets every remaining comment with a smaller
// position through; as a previous end it means there is no earlier line to stand beside.
constexpr int32_t kNoPosition = 999999;

// Bounding box of the items that are drawn; group heads (Size -1) hold no usable rectangle and are
// passed over. The first drawn item seeds the box, because starting from the zero rectangle would
// stretch it to the origin. An empty chain, or one of heads alone, gives the zero rectangle.
TFormatRect UnionOf(const TFormatItem* chain) {
  TFormatRect u{};
  bool first = true;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    if (it->Size == -1) continue;
    if (first) {
      u = it->Rect;
      first = false;
      continue;
    }
    u.left = std::min(u.left, it->Rect.left);
    u.top = std::min(u.top, it->Rect.top);
    u.right = std::max(u.right, it->Rect.right);
    u.bottom = std::max(u.bottom, it->Rect.bottom);
  }
  return u;
}

TFormatRect Moved(TFormatRect r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Screen styles of comments: 1 italic, 2 bold, 3 underlined.
int32_t CommentStyle(int32_t setting) {
  // The preference and the layout number their styles differently: italic is 1 in the setting but
  // 2 in TFormatMetrics, bold the reverse, and underlined 3 becomes 4. Other settings draw plain.
  switch (setting) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    default: return 0;
  }
}

// An INTEGRAL whose arguments after the second list separator hold a "/"
// (a limit or step written as a division) shows its divisions on the line.
bool IntegralLimitsDivide(const std::string& text) {
  // With a comma as separator, "INTEGRAL(f, x, 0, 1/2)" has counted three separators when it meets
  // the slash and answers true, while "INTEGRAL(a/b, x, 0, 1)" meets it at zero and answers false.
  // Separators count only at depth 1, so those of nested calls do not shift the count. The first
  // INTEGRAL of the text decides alone.
  std::string upper = text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const auto at = upper.find("INTEGRAL");
  if (at == std::string::npos) return false;
  int32_t depth = 0, separators = 0;
  for (std::size_t k = at + 8; k < upper.size(); ++k) {
    const char ch = upper[k];
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (depth == 1 && ch == Chars.ListSeparator) ++separators;
    if (ch == '/' && separators >= 2) return true;
    // The first character after the word is exempt, so a single character may stand before the
    // opening parenthesis; after that, depth 0 means the argument list has closed.
    if (depth <= 0 && k > at + 8) break;
  }
  return false;
}

class TLayoutPass {
 public:
  // The pass keeps references to all four arguments, so they must outlive it. CommentRects is
  // sized to the comment list here because DrawCommentText writes into it by comment index.
  TLayoutPass(TFormatLayout& layout, TFormatCanvas& canvas, const TFormatPassOptions& options,
              TFormatPassResult& result)
      : L(layout), C(canvas), O(options), R(result) {
    // Offsets of the first character of each line, ascending: "ab\ncd" gives 0 and 3. LineOf
    // depends on that order for its binary search.
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < O.Text.size(); ++i)
      if (O.Text[i] == '\n') lineStarts_.push_back(static_cast<int32_t>(i + 1));
    FormatView.CommentRects.assign(Comments.CommentList.size(), TFormatRect{});
  }

  void Run();

 private:
  int32_t LineOf(int32_t pos) const {
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
    return static_cast<int32_t>(it - lineStarts_.begin()) - 1;
  }
  int32_t Left() const { return O.LeftMargin; }
  // Closes the line of the last equation. AdvanceLine has already moved the cursor past the
  // equation's height; this adds the gap below it, and clearing pending_ keeps the gap from being
  // added twice.
  void StartLine() {
    AdvanceLine(L, L.LineStep);
    pending_ = false;
  }
  std::pair<int32_t, int32_t> Scaled(int32_t dx, int32_t dy) const {
    return {static_cast<int32_t>(std::lround(dx * O.OffsetScaleX)),
            static_cast<int32_t>(std::lround(dy * O.OffsetScaleY))};
  }
  void CommentsBefore(int32_t previous_end, int32_t next_start);
  bool DrawCommentText(std::size_t index, const std::string& text, int32_t x, int32_t y,
                       int32_t style);
  void EquationChain(TEquationRecord* first, int32_t routine, TProgramUnit* unit);
  TFormatChain ModuleCall(TEquationRecord& e, TFormatEquationContext& context, bool& skip);
  void HeaderLine(const TFormatRec& rec, const std::string& word, const std::string& name,
                  const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                  bool header, const std::vector<std::string>& common = {});
  void DrawName(const std::string& name, int32_t style);
  void PrintWrapped(TFormatChain chain, int32_t x, int32_t ox, int32_t oy);

  TFormatLayout& L;
  TFormatCanvas& C;
  const TFormatPassOptions& O;
  TFormatPassResult& R;
  std::vector<int32_t> lineStarts_;
  TFormatStatementState statement_;
  // Index of the next comment to consider. It never goes back, so callers have to come in text
  // order; a comment passed over is not looked at again in this pass.
  std::size_t commentCursor_ = 0;
  // Width that a comment takes on the current line, gap included; the equation that follows on the
  // line is moved right by it.
  int32_t commentOffset_ = 0;
  int32_t keptCommentOffset_ = 0;
  int32_t commentX_ = 0;
  // True while the comment just placed shares its line with an equation; then neither
  // CommentsBefore nor EquationChain gives it a line of its own.
  bool commentHoldsLine_ = false;
  // An equation has been placed and its line is still open, so that a comment or a second equation
  // from the same text line can still join it.
  bool pending_ = false;
  TFormatRect lastEquation_{};
  // The start values match no real line, so the first comment is not taken to overlap an earlier
  // one.
  TFormatRect lastComment_{9999, 9999, 0, 0};
  int32_t lastEnd_ = kNoPosition;
  // Argument values of one module call, gathered over its successive equations until the closing
  // one turns them into a call line.
  std::vector<TFormatChain> callArguments_;
};

void TLayoutPass::CommentsBefore(int32_t previous_end, int32_t next_start) {
  commentOffset_ = 0;
  std::vector<TCommentRecord>& list = Comments.CommentList;
  const int32_t u = L.HUnit;
  while (commentCursor_ < list.size() && list[commentCursor_].First - 1 <= next_start) {
    const std::size_t index = commentCursor_++;
    TCommentRecord& c = list[index];
    // The cursor has already moved on, so an unselected comment is consumed without being copied.
    if (O.Copying && !c.DisplayMark) continue;
    if (c.First < 0 || c.Last < c.First || static_cast<std::size_t>(c.Last) > O.Text.size()) continue;
    std::string text = O.Text.substr(c.First, c.Last - c.First);
    // Class 1 is the "!" kind, whose mark is not shown. The class also picks the table entries:
    // colour from 2 or 3, style from 4 or 5.
    const int32_t cls = c.Bang ? 1 : 0;
    if (cls == 1 && !text.empty() && text[0] == '!') text.erase(0, 1);
    const auto& table = Options.SyntaxColorTable;
    C.Color = O.Colour ? table[2 + cls] : -1;
    const int32_t style = CommentStyle(table[4 + cls]);
    const int32_t width = L.StringWidth(text, L.BaseSize, style);
    // Without a next equation le is larger than any line number, so the first branch cannot be
    // taken; without a previous one lp is -1, which no valid comment line equals.
    const int32_t le = next_start >= kNoPosition ? kNoPosition : LineOf(next_start);
    const int32_t lp = previous_end < 0 || previous_end >= kNoPosition ? -1 : LineOf(previous_end);
    const int32_t lc = LineOf(c.First);
    int32_t x = Left();
    int32_t y = L.LineCursor;
    if (lc >= le && lc != lp) {
      // In front of the next equation on its line: the equation follows it.
      if (pending_) StartLine();
      commentHoldsLine_ = true;
      commentX_ = 0;
      y = L.LineCursor;
      // The following equation starts 15 units after the comment's end. An empty comment reserves
      // nothing.
      commentOffset_ = text.empty() ? 0 : width + 15 * u;
    } else if (lc == lp) {
      // After the previous equation on its line: beside it, centred on it.
      commentHoldsLine_ = true;
      commentOffset_ = text.empty() ? 0 : width + 30 * u;
      commentX_ = lastEquation_.right + 15 * u;
      // The previous equation's middle, raised so that the text is centred on it: top 100, bottom
      // 120, line height 16 and unit 1 give 110 - 4 - 1 - 3 = 102.
      y = (lastEquation_.top + lastEquation_.bottom) / 2 - L.LineHeight / 4 - L.VUnit - 3;
      // The comment may not start below the line cursor. If it would, it is put at the cursor and
      // no longer counts as sharing the line, so the cursor is advanced after it.
      if (L.LineCursor < y) {
        y = L.LineCursor;
        commentHoldsLine_ = false;
      }
      x = Left() + commentX_ + keptCommentOffset_;
      // Too little room up to the right margin: the comment drops to a new line at the left.
      // StartLine has to come before y is read, since it moves the cursor.
      if (O.PageWidth - O.RightMargin - x < commentOffset_) {
        commentOffset_ = 0;
        commentX_ = 0;
        commentHoldsLine_ = false;
        StartLine();
        x = Left() + keptCommentOffset_;
        y = L.LineCursor;
      }
    } else {
      // A comment on its own text line first closes the open equation line, then starts at the
      // left margin with no offset left over from that line.
      if (pending_) {
        StartLine();
        commentOffset_ = 0;
      }
      y = L.LineCursor;
      commentHoldsLine_ = false;
      commentX_ = 0;
      keptCommentOffset_ = 0;
    }
    const bool ends_with_break = DrawCommentText(index, text, x, y, style);
    // A text that ends with a line break has already advanced the cursor while being drawn, so
    // only other comments on their own lines need the step here.
    if (!ends_with_break && !commentHoldsLine_) AdvanceLine(L, 2 * L.LineStep);
    if (c.DisplayMark && !O.Copying && !L.Printing)
      C.Invert(Moved(FormatView.CommentRects[index], c.OffsetX, c.OffsetY));
    if (O.Copying && O.ClearSelection) c.DisplayMark = 0;
  }
  // Comments change colour and font on the shared canvas; what is drawn next expects the defaults.
  C.Color = -1;
  C.Font(L.BaseSize, 0);
}

// Draws one comment character by character, reading light markup: "_" and "[" lower the text, "^"
// raises it, and a space, operator, closing parenthesis or line end brings it back. The rectangle
// is recorded without the user's offset, which is added only when drawing. Returns true if the
// text ended in a line break.
bool TLayoutPass::DrawCommentText(std::size_t index, const std::string& text, int32_t x,
                                  int32_t y, int32_t style) {
  const TCommentRecord& c = Comments.CommentList[index];
  const int32_t u = L.HUnit;
  const int32_t v = L.VUnit;
  const int32_t base = L.BaseSize;
  // For base size 13 and unit 1: small type is 10, subscripts drop by 5 and superscripts rise by
  // 3.
  const int32_t small = base * 4 / 5;
  const int32_t d_sub = static_cast<int32_t>(std::lround(5.0 * v * base / 12.0));
  const int32_t d_sup = static_cast<int32_t>(std::lround(base * v / 5.0));
  const int32_t step = L.Printing ? L.LineStep : L.LineStep * 4 / 3;
  const int32_t tab = L.TabWidth > 0 ? L.TabWidth : std::max(1, 36 * u);
  const int32_t right_limit = O.PageWidth - O.RightMargin;
  const auto [ox, oy] = Scaled(c.OffsetX, c.OffsetY);
  TFormatRect& rect = FormatView.CommentRects[index];
  rect.left = x;
  rect.top = y;
  // A comment that would overlap the last one on the same line moves right.
  if (lastComment_.top == y && lastComment_.right >= x) {
    const int32_t shift = static_cast<int32_t>(std::lround(12.5 * u)) + (lastComment_.right - x);
    x += shift;
    rect.left = x;
  }
  lastComment_.left = x;
  lastComment_.top = y;
  C.Font(base, style);
  int32_t pen_x = x, pen_y = y;
  int32_t widest = x;
  bool lowered = false, raised = false, ends_with_break = false;
  int32_t accent_start = pen_x;
  // Takes back exactly the vertical moves that are in force. Both can be active at once, as in a
  // symbol with subscript and superscript, so each is undone on its own. Without this the rest of
  // the line would stay shifted.
  auto end_runs = [&] {
    if (lowered) pen_y -= d_sub;
    if (raised) pen_y += d_sup;
    lowered = raised = false;
    C.Font(base, style);
  };
  // The canvas pen includes the user's offset while pen_x does not; subtracting ox after drawing
  // keeps the recorded rectangle free of it. The advance is taken from the canvas, not measured
  // beforehand.
  auto draw = [&](const std::string& s) {
    C.MoveTo(pen_x + ox, pen_y + oy);
    C.DrawString(s);
    pen_x = C.PenX - ox;
    widest = std::max(widest, pen_x);
  };
  const std::size_t n = text.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char ch = text[k];
    if (ch == '\r' || ch == '\n') {
      // Runs end before the pen moves down, otherwise the new line would begin lowered or raised.
      // A CR LF pair counts as one break, and the next line starts under the comment's own column.
      end_runs();
      if (ch == '\r' && k + 1 < n && text[k + 1] == '\n') ++k;
      pen_y += step;
      AdvanceLine(L, step);
      widest = std::max(widest, pen_x);
      pen_x = Left() + commentX_;
      ends_with_break = true;
      continue;
    }
    const bool breakable = ch == ' ' || ch == '*' || ch == '+' || ch == '-';
    if (pen_x >= right_limit && breakable) {
      end_runs();
      pen_y += step;
      AdvanceLine(L, step);
      pen_x = Left() + commentX_ + keptCommentOffset_;
      continue;
    }
    ends_with_break = false;
    if (ch == '\t') {
      // Goes to the next tab stop counted from the left margin. With tab 36 and margin 10, pen 50
      // moves to 82, and so does pen 46, which stands exactly on a stop.
      pen_x = ((pen_x - Left()) / tab + 1) * tab + Left();
    } else if (ch == ']' && (lowered || raised)) {
      end_runs();
      draw("]");
    } else if (ch == '[' && k >= 2 && text[k - 1] != ' ') {
      if (lowered) {
        draw(",");
      } else {
        lowered = true;
        if (!L.Printing) pen_x += u;
        C.Font(small, style);
        pen_y += d_sub;
      }
    } else if (ch == '_') {
      const std::string rest = text.substr(k, 4);
      if (rest == "_dot" || rest == "_bar" || rest == "_hat") {
        // After a line break the pen can lie left of the remembered start; the accent then begins
        // at the left margin.
        if (accent_start > pen_x) accent_start = Left();
        TFormatDrawOp op;
        op.Y = pen_y + oy;
        op.X = accent_start + ox;
        op.X2 = pen_x + ox;
        // A bar or hat spans from the start of the symbol to the pen. A dot sits at the middle, so
        // a symbol from 100 to 108 gets it at 104, and X2 then carries its size instead of a right
        // end.
        if (rest == "_dot") {
          op.Kind = TFormatDrawOp::Op::Dot;
          op.X = (accent_start + pen_x) / 2 + ox;
          op.Y = pen_y + oy + 1;
          op.X2 = std::max(1, u);
        } else {
          op.Kind = rest == "_bar" ? TFormatDrawOp::Op::BarAccent : TFormatDrawOp::Op::HatAccent;
        }
        C.Ops.push_back(op);
        // Skips the rest of the four-character accent word; the loop's own increment takes the
        // fourth.
        k += 3;
      } else if (lowered) {
        // A second mark inside an open subscript separates indices: "x_a_b" shows the subscript
        // "a,b".
        draw(",");
      } else {
        lowered = true;
        if (!L.Printing) pen_x += u;
        C.Font(small, style);
        pen_y += d_sub;
      }
    } else if (ch == '^') {
      if (raised) {
        draw(",");
      } else {
        raised = true;
        C.Font(small, style);
        pen_y -= d_sup;
      }
    } else if (ch == ' ' || ch == ')' || ch == '*' || ch == '+' || ch == '-' || ch == '/' ||
               ch == '=') {
      end_runs();
      draw(std::string(1, ch));
      // The next symbol starts here, so an accent that follows covers only the characters after
      // the last space or operator.
      accent_start = pen_x;
    } else {
      draw(std::string(1, ch));
    }
  }
  end_runs();
  widest = std::max(widest, pen_x);
  R.Extent = std::max(R.Extent, widest);
  rect.right = widest;
  // At least one line high, even for an empty text.
  rect.bottom = std::max(pen_y + L.LineStep + 2, rect.top + L.LineStep + 2);
  lastComment_.right = rect.right;
  lastComment_.bottom = rect.bottom;
  return ends_with_break;
}

// A CALL of a MODULE compiles into one assignment per parameter, the last
// output closing the call: they are shown together as one call line.
TFormatChain TLayoutPass::ModuleCall(TEquationRecord& e, TFormatEquationContext& context,
                                     bool& skip) {
  // Three outcomes: null with skip false means an ordinary equation for the caller to typeset;
  // null with skip true means nothing to show now; a chain is the finished call line. The
  // equations of one call must pass through here in order, because their values collect in
  // callArguments_.
  skip = false;
  // The call's closing equation carries "~" so it is compiled anew each time.
  std::string_view text = e.Text;
  if (!text.empty() && text[0] == '~') text.remove_prefix(1);
  if (text.empty() || text[0] != '@') return nullptr;
  const auto mark = text.find_first_of(".:");
  if (mark == std::string::npos || text[mark] == ':') {
    skip = true;  // the called module's own equations, copied for this call
    return nullptr;
  }
  TFormatChain value = FormatAssignedValue(L, e, context);
  if (!value) value = TextItem(L, "?");
  callArguments_.push_back(std::move(value));
  // Only the closing equation has a negative CalledUnit, whose magnitude is the unit's number;
  // with any other value the call is still incomplete.
  if (e.CalledUnit >= 0) {
    skip = true;
    e.EditExtras().FormatSelected = 1;  // walked again when copying, to complete the call
    return nullptr;
  }
  const std::size_t unit_number = static_cast<std::size_t>(-e.CalledUnit);
  const TProgramUnit* unit = unit_number < Model.ProgramUnitList.size()
                                 ? Model.ProgramUnitList[unit_number].get()
                                 : nullptr;
  // The arguments as the CALL wrote them: a parameter fixed to a constant
  // leaves no equation behind.
  std::vector<std::string> written;
  // Number of arguments before the colon; 0 after the scan means that no colon was seen.
  std::size_t inputs = 0;
  if (e.StartPos >= 0 && e.EndPos > e.StartPos && static_cast<std::size_t>(e.EndPos) <= O.Text.size()) {
    const std::string call = O.Text.substr(e.StartPos, e.EndPos - e.StartPos);
    const auto open = call.find('(');
    int32_t depth = 0;
    std::string piece;
    // Splits the written argument list at separators outside nested brackets. With a comma as
    // separator, "(a, f(b,c) : d)" yields "a", "f(b,c)" and "d" with two inputs. Without an
    // opening parenthesis the loop does not run and the gathered values are used instead.
    for (std::size_t k = open == std::string::npos ? call.size() : open + 1; k < call.size(); ++k) {
      const char ch = call[k];
      if (ch == '(' || ch == '[') ++depth;
      // The depth is tested before it is lowered: a bracket met at depth 0 closes the whole list,
      // a nested one only steps out and stays part of the piece.
      if ((ch == ')' || ch == ']') && depth-- == 0) {
        written.push_back(piece);
        break;
      }
      if (depth == 0 && (ch == Chars.ListSeparator || ch == ':')) {
        written.push_back(piece);
        piece.clear();
        if (ch == ':') inputs = written.size();
        continue;
      }
      if (ch != ' ' && ch != '\t') piece += ch;
    }
  }
  if (!written.empty()) {
    callArguments_.clear();
    for (std::string& w : written) {
      bool symbol = false;
      // An array element is turned into subscript notation, so "T[1]" becomes "T_1" before the
      // display form is made.
      if (L.DisplaySubscripts && !w.empty() && w.back() == ']') {
        if (const auto b = w.find('['); b != std::string::npos) w[b] = '_';
        w.pop_back();
      }
      if (L.DisplaySubscripts) FormatNameForDisplay(w, static_cast<int32_t>(kFmtTextMax), symbol);
      callArguments_.push_back(NewFormatItem(L, w, L.BaseSize, symbol ? 5 : 0));
    }
    // With no colon each argument is an input, and the index where " : " would go is never
    // reached.
    if (inputs == 0) inputs = callArguments_.size();
  } else {
    inputs = unit != nullptr ? std::min<std::size_t>(std::max<int>(0, unit->InputCount),
                                                     callArguments_.size())
                             : callArguments_.size();
  }
  std::vector<TFormatChain> pieces;
  for (std::size_t k = 0; k < callArguments_.size(); ++k) {
    if (k > 0) {
      TFormatChain sep = TextItem(L, k == inputs ? " : " : std::string(1, Chars.ListSeparator) + " ");
      // Kind 20 marks a place where PrintWrapped may break the line.
      sep->Kind = 20;
      pieces.push_back(std::move(sep));
    }
    pieces.push_back(std::move(callArguments_[k]));
  }
  // The items have been moved into the row; the emptied slots must go, or the next call would
  // start with them.
  callArguments_.clear();
  TFormatChain list = RowForm(L, std::move(pieces));
  ParenthesizeChain(L, list);
  std::vector<TFormatChain> row;
  row.push_back(TextItem(L, "Call  "));
  row.push_back(TextItem(L, unit != nullptr ? unit->Name : "????", 1));
  row.push_back(std::move(list));
  return RowForm(L, std::move(row));
}

// Typesets one list of equations: a routine body, a module or the main program. For each equation
// it places the comments before it, decides whether it is shown and shares a line, then either
// lays it out and records it or, in a partial repaint, only moves the cursor by its earlier
// height.
void TLayoutPass::EquationChain(TEquationRecord* first, int32_t routine, TProgramUnit* unit) {
  const int32_t u = L.HUnit;
  int32_t previous_line = -1;
  int32_t previous_start = -1;
  int32_t previous_top = L.LineCursor;
  TFormatEquationContext context;
  context.RoutineBody = routine > 0;
  // Without a set indent step, 30 units are used on paper and 24 elsewhere.
  context.IndentStep = O.IndentStep > 0 ? O.IndentStep : (L.Printing ? 30 : 24) * u;
  context.Statement = &statement_;
  const TRoutineRecord* r = routine > 0 ? Routine(routine) : nullptr;
  // In complex mode an equation stands for its real and imaginary parts: it
  // is shown once, its variables without their "_r" and "_i".
  const bool complex = unit != nullptr && unit->ComplexMode && routine == 0;
  bool whole_names = false;
  // Holds whole_names by reference, so the value set for each equation in the loop below governs
  // its names; the function must therefore not be used after this method returns. An index outside
  // the unit is looked up in the main program, and "?" is the last resort.
  context.VariableName = [unit, &whole_names](int32_t index) -> std::string {
    TProgramUnit* owner = unit != nullptr ? unit : Model.MainProgramUnit;
    std::string name = "?";
    if (index > 0 && owner != nullptr && index <= owner->VariableCount()) {
      name = owner->Variable(index).Name;
    } else if (Model.MainProgramUnit != nullptr && index > 0 &&
               index <= Model.MainProgramUnit->VariableCount()) {
      name = Model.MainProgramUnit->Variable(index).Name;
    }
    if (whole_names && name.size() > 2 && name[name.size() - 2] == '_' &&
        (name.back() == 'r' || name.back() == 'i' || name.back() == 'R' || name.back() == 'I'))
      name.resize(name.size() - 2);
    return name;
  };
  context.LocalName = [r](int32_t index) -> std::string {
    if (r != nullptr && index >= 0 && static_cast<std::size_t>(index) < r->LocalArray.size() &&
        r->LocalArray[index] != nullptr)
      return r->LocalArray[index]->Name;
    return "?";
  };
  const bool indented = routine > 0 || (unit != nullptr && unit != Model.MainProgramUnit);
  const int32_t unit_number = unit != nullptr ? unit->UnitNumber : 0;
  for (TEquationRecord* e = first; e != nullptr; e = e->Next.get()) {
    // The earlier equations of a module call and hidden equations were marked selected by a former
    // pass, so they still come through here and can do their part.
    if (O.Copying && !e->Extras().FormatSelected) continue;
    if (e->FromLibrary) continue;
    // A DUPLICATE loop's copies are shown once, by the first copy of each
    // line: the line as written with its loops.
    const TEquationAttachment* loops = e->FromDuplicate ? e->Extras().Attachment.get() : nullptr;
    if (e->FromDuplicate && loops == nullptr) {
      // A MODULE call is shown by its closing equation, but the loops ride
      // on the last of the module's equations copied for the call.
      if (e->ComplexPart == 2 && e->CalledUnit < 0) {
        // Looks ahead over the copied module equations, whose text has "@" and then ":" before any
        // ".", and stops at the first one that carries loops or at the first equation of another
        // form.
        for (const TEquationRecord* r = e->Next.get(); r != nullptr && r->FromDuplicate && loops == nullptr;
             r = r->Next.get()) {
          std::string_view t = r->Text;
          if (!t.empty() && t[0] == '~') t.remove_prefix(1);
          const auto mark = t.find_first_of(".:");
          if (t.empty() || t[0] != '@' || mark == std::string_view::npos || t[mark] != ':') break;
          loops = r->Extras().Attachment.get();
        }
      }
      if (loops == nullptr) {
        // A CALL's outputs are gathered from the equations of all its
        // outputs, also where only the last of them is shown.
        if (e->ComplexPart == 2) {
          bool skip = false;
          if (!ModuleCall(*e, context, skip) && !skip) FormatEquationCode(L, *e, context);
        }
        continue;
      }
    }
    // The real part is dropped when the pair is shown by its other equation; an explicitly
    // imaginary left side or an attachment keeps it.
    if (complex && e->ComplexPart == 1 && !e->LeftIsImag && !e->Extras().Attachment) continue;
    // Names lose "_r" and "_i" only if the left side was not itself written as a real or imaginary
    // part.
    whole_names = complex && !e->LeftIsReal && !e->LeftIsImag;
    if (O.Copying && O.ClearSelection)
      if (TEquationExtras* extras = e->ExistingExtras()) extras->FormatSelected = 0;
    // This runs before the state is saved below, so comments placed here keep their space even if
    // the equation turns out not to be shown.
    CommentsBefore(lastEnd_, e->StartPos);
    // An equation that turns out not to be shown leaves the line as it was.
    const int32_t cursor_before = L.LineCursor;
    const bool pending_before = pending_;
    const int32_t offset_before = commentOffset_;
    auto not_shown = [&] {
      L.LineCursor = cursor_before;
      pending_ = pending_before;
      commentOffset_ = offset_before;
      lastEnd_ = e->EndPos;
    };
    // Copies of one DUPLICATE statement share its place in the text: each
    // stands on a line of its own.
    const bool same_line = previous_line > 0 && e->SourceLine == previous_line &&
                           e->StartPos != previous_start;
    // A second equation from the same text line goes back to the top of the first one, and its x
    // is set further down from the first one's right edge.
    if (same_line) {
      L.LineCursor = previous_top;
    } else if (pending_) {
      commentOffset_ = 0;
      StartLine();
    } else if (!commentHoldsLine_) {
      commentOffset_ = 0;
    }
    const TRect& stored = e->Extras().LayoutRect;
    const int32_t band_top = O.BandTop, band_bottom = O.BandBottom + 64;
    // A partial repaint lays out only equations that have no stored place yet or whose stored top
    // or bottom falls in the band, with 64 pixels to spare below. Routine bodies are also laid out
    // while their stored bottom is less than the cursor plus 64.
    const bool typeset = O.FormatAll || stored.Bottom <= 0 ||
                         (stored.Top >= band_top && stored.Top <= band_bottom) ||
                         (stored.Bottom >= band_top && stored.Bottom <= band_bottom) ||
                         (routine > 0 && stored.Bottom < L.LineCursor + 64);
    if (typeset) {
      bool skip = false;
      TFormatChain chain = ModuleCall(*e, context, skip);
      if (skip) {
        not_shown();
        continue;
      }
      // The attachment may supply another equation to display. Position, selection and offsets
      // still come from e itself.
      const TEquationRecord& shown =
          e->Extras().Attachment && e->Extras().Attachment->DisplayEquation
              ? *e->Extras().Attachment->DisplayEquation
              : *e;
      if (!chain) {
        context.InlineDivision = !shown.Extras().Integrals.empty() && IntegralLimitsDivide(shown.Text);
        chain = FormatEquationCode(L, shown, context);
        ++R.Typeset;
        if (!chain && context.Hidden) {
          // Marked so that a copy pass, which visits only selected equations, walks it too.
          e->EditExtras().FormatSelected = 1;
          not_shown();
          continue;
        }
        // A form this walk cannot show: the equation as compiled.
        if (!chain) chain = TextItem(L, CutToCharacters(shown.Text, kFmtTextMax));
      }
      if (loops != nullptr) AppendDuplicateHeader(L, chain, loops->Items);
      EncloseItemChain(chain);
      // The chain is built around a vertical origin of its own, so it is measured first and then
      // moved until its top meets the cursor: a top of -6 and a cursor of 100 give a shift of 106.
      TFormatRect box = UnionOf(chain.get());
      ShiftChainV(chain.get(), L.LineCursor - box.top);
      box = UnionOf(chain.get());
      // Two equations on a line take the height of the taller one, so that the cursor ends below
      // both.
      if (same_line) box.bottom = std::max(box.bottom, lastEquation_.bottom);
      previous_top = box.top;
      const int32_t pages = L.PageCount;
      AdvanceLine(L, box.bottom - box.top);
      if (L.PageCount != pages) {
        // The line began a new page: the equation goes to its top.
        ShiftChainV(chain.get(), L.LineCursor - (box.bottom - box.top) - box.top);
        box = UnionOf(chain.get());
        previous_top = box.top;
      }
      int32_t x = Left() + commentOffset_;
      if (indented) x += 15 * u + chain->IndentOffset;
      // Beside the previous equation of its text line, 10 units to its right
      // (its right edge is already a page position).
      if (same_line) x = lastEquation_.right + 10 * u + commentOffset_;
      const auto [ox, oy] = Scaled(e->Extras().FormatOffsetX, e->Extras().FormatOffsetY);
      if (L.Printing) {
        PrintWrapped(std::move(chain), x, ox, oy);
      } else {
        int32_t depth = 0;
        C.DrawFormattedEqn(chain.get(), x + ox, oy, depth);
      }
      // A copy pass leaves the stored rectangle alone, since later partial repaints take their
      // line heights from it.
      if (!O.Copying) e->EditExtras().LayoutRect = {box.left, box.top, box.right, box.bottom};
      CommentsBefore(lastEnd_, e->StartPos);
      pending_ = true;
      TFormatRec rec;
      // A few pixels wider than the equation and without the user's offset; FormatRecOffset
      // supplies that separately.
      rec.Rect = {box.left + x - 3, box.top - 1, box.right + x + 3, box.bottom + 1};
      rec.Equation = e;
      rec.RoutineIndex = routine;
      rec.UnitIndex = unit_number;
      R.Recs.push_back(rec);
      R.Extent = std::max(R.Extent, box.right + x + ox);
      if (e->Extras().FormatSelected && !L.Printing && !O.Copying)
        C.Invert(Moved(rec.Rect, e->Extras().FormatOffsetX, e->Extras().FormatOffsetY));
      lastEquation_ = Moved(box, x, 0);
    } else {
      // Outside the band the equation is neither drawn nor recorded, but the cursor moves by its
      // stored height so that what follows lands where it did before.
      lastEquation_ = {stored.Left, stored.Top, stored.Right, stored.Bottom};
      previous_top = L.LineCursor;
      AdvanceLine(L, stored.Bottom - stored.Top);
      pending_ = true;
    }
    keptCommentOffset_ = commentOffset_;
    lastEnd_ = e->EndPos;
    previous_line = e->SourceLine;
    previous_start = e->StartPos;
  }
  if (pending_ && !O.Copying) StartLine();
}

// An equation wider than the page breaks before an operator; each
// continuation line starts a third of the left margin further in.
void TLayoutPass::PrintWrapped(TFormatChain chain, int32_t x, int32_t ox, int32_t oy) {
  // Each round draws the front part that fits and carries on with the rest. A cut leaves at least
  // the first item in front, so the chain grows shorter every time.
  const int32_t usable = O.PageWidth - O.LeftMargin - O.RightMargin / 2;
  for (;;) {
    TFormatItem* cut = nullptr;  // the item after which the chain breaks
    if (GetChainWidth(L, chain.get()) > usable) {
      TFormatItem* fitting = nullptr;
      for (TFormatItem* prev = chain.get(); prev->Next; prev = prev->Next.get()) {
        TFormatItem* it = prev->Next.get();
        if (it->Kind != 20 && it->Next) continue;
        // The chain is parted only to measure its front and joined again at once. With fronts of
        // 300, 520 and 710 and 600 usable, the cut falls after the second; if even the first is
        // too wide, the break comes there anyway.
        TFormatChain rest = std::move(prev->Next);
        const int32_t width = GetChainWidth(L, chain.get());
        prev->Next = std::move(rest);
        if (width < usable) {
          fitting = prev;
        } else {
          cut = fitting != nullptr ? fitting : prev;
          break;
        }
      }
    }
    int32_t depth = 0;
    if (cut == nullptr || cut->Next == nullptr) {
      C.DrawFormattedEqn(chain.get(), x + ox, oy, depth);
      return;
    }
    TFormatChain rest = std::move(cut->Next);
    const TFormatRect first = UnionOf(chain.get());
    C.DrawFormattedEqn(chain.get(), x + ox, oy, depth);
    const int32_t height = first.bottom - first.top;
    const int32_t pages = L.PageCount;
    AdvanceLine(L, height);
    const TFormatRect r = UnionOf(rest.get());
    // The rest was laid out level with the first part, so it moves down by that part's height.
    // After a page change it is placed from the new cursor instead.
    ShiftChainV(rest.get(), L.PageCount != pages ? L.LineCursor - height - r.top : height);
    // Cancels the place the rest had in the unbroken line: with a margin of 90 and a rest starting
    // at 500, x is 120 - 500 = -380, which puts its first item at 120.
    x = O.LeftMargin * 4 / 3 - r.left;
    chain = std::move(rest);
  }
}

void TLayoutPass::DrawName(const std::string& name, int32_t style) {
  // Works on a copy, cut to the item limit first because the display conversion below takes the
  // same limit. Brackets become subscript marks only if the preference shows subscripts; otherwise
  // the name is drawn as written.
  std::string text = name;
  CutFormatText(text, kFmtTextMax);
  bool symbol = false;
  if (L.DisplaySubscripts) {
    ReplaceCharacter(text, kFmtTextMax, '[', "_");
    if (const auto close = text.find(']'); close != std::string::npos) text[close] = kFmtIndexEnd;
    FormatNameForDisplay(text, static_cast<int32_t>(kFmtTextMax), symbol);
  }
  // The pen height is restored afterwards so that the separator or name drawn next stays on the
  // header line.
  const int32_t top = C.PenY;
  C.DrawUnderScoreString(text, L.BaseSize, false, false, false, 0, symbol ? 5 : style);
  C.PenY = top;
  C.Font(L.BaseSize, 0);
}

void TLayoutPass::HeaderLine(const TFormatRec& base, const std::string& word,
                             const std::string& name, const std::vector<std::string>& inputs,
                             const std::vector<std::string>& outputs, bool header,
                             const std::vector<std::string>& common) {
  // Creates the mark on first use. Run gives end lines the negative routine or unit number, so a
  // header and its end line are selected and moved independently.
  TFormatLineMark& mark = FormatView.LineMarks[{base.RoutineIndex, base.UnitIndex}];
  if (O.Copying && !mark.Selected) return;
  const int32_t u = L.HUnit;
  // The line is claimed first and drawn one step above the new cursor, so a page begun by
  // AdvanceLine comes before the text.
  AdvanceLine(L, L.LineStep);
  const int32_t x = Left();
  const int32_t y = L.LineCursor - L.LineStep;
  const auto [dx, dy] = Scaled(mark.OffsetX, mark.OffsetY);
  C.Font(L.BaseSize, 0);
  C.MoveTo(x + dx, y + dy);
  C.DrawString(word);
  C.Move(10 * u, 0);
  C.Font(L.BaseSize, 1);
  C.DrawString(name);
  C.Font(L.BaseSize, 0);
  int32_t widest = 0;
  int32_t line_top = y;
  // On paper a long parameter list goes on below, in line with the name.
  const auto wrap = [&] {
    if (!L.Printing || C.PenX <= O.PageWidth - 2 * O.LeftMargin) return;
    // The pen returns to the left when the list wraps, so the widest line is remembered for the
    // rectangle.
    widest = std::max(widest, C.PenX);
    AdvanceLine(L, L.LineStep);
    line_top = L.LineCursor - L.LineStep;
    C.MoveTo(x + dx + L.StringWidth("Procedure   ", L.BaseSize, 0), line_top + dy);
  };
  if (header && (!inputs.empty() || !outputs.empty())) {
    C.DrawString(" (");
    const std::string sep = std::string(1, Chars.ListSeparator) + " ";
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      if (k > 0) {
        C.DrawString(sep);
        wrap();
      }
      DrawName(inputs[k], 0);
    }
    if (!outputs.empty()) C.DrawString(" : ");
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      if (k > 0) {
        C.DrawString(sep);
        wrap();
      }
      DrawName(outputs[k], 0);
    }
    C.DrawString(")");
  }
  // The user's offset is taken out again, because records hold unmoved rectangles.
  int32_t right = std::max(widest, C.PenX) - dx;
  int32_t bottom = line_top + L.LineHeight;
  if (!common.empty()) {
    // The main-program variables the body shares, on a line of their own.
    AdvanceLine(L, L.LineStep);
    C.MoveTo(x + dx, L.LineCursor + dy);
    C.DrawString("$Common");
    for (std::size_t k = 0; k < common.size(); ++k) {
      C.DrawString(k == 0 ? " " : std::string(1, Chars.ListSeparator) + " ");
      DrawName(common[k], 0);
    }
    right = std::max(right, C.PenX - dx);
    bottom = L.LineCursor + L.LineHeight;
    AdvanceLine(L, L.LineStep);
  }
  TFormatRec rec = base;
  rec.Rect = {x - 3, y - 4, right + 3, bottom + 4};
  R.Extent = std::max(R.Extent, C.PenX);
  R.Recs.push_back(rec);
  if (mark.Selected && !L.Printing && !O.Copying)
    C.Invert(Moved(rec.Rect, mark.OffsetX, mark.OffsetY));
  if (O.Copying && O.ClearSelection) mark.Selected = false;
}

void TLayoutPass::Run() {
  C.Font(L.BaseSize, 0);
  AdvanceLine(L, L.LineStep);
  // The files the last compile included, in green.
  for (const auto& [line, number] : CompileRequests.IncludeList) {
    AdvanceLine(L, L.LineStep);
    C.Color = 3;
    C.MoveTo(Left(), L.LineCursor - L.LineStep);
    C.DrawString(line);
    C.Color = -1;
  }
  // User Functions and Procedures, each with its header and end lines.
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    TRoutineRecord* r = Routine(n);
    if (r == nullptr || r->IsLibrary || (r->Body && r->Body->FromLibrary)) continue;
    // Below the band of a repaint nothing of a routine can be seen.
    if (!O.FormatAll && !L.Printing && !O.Copying && L.LineCursor >= O.BandBottom) continue;
    if (r->Body) CommentsBefore(lastEnd_, r->Body->StartPos);
    std::vector<std::string> inputs, outputs;
    // Parameters are numbered from 1, inputs first and outputs after them; a missing one shows as
    // "?".
    for (int32_t k = 1; k <= r->InputCount + r->OutputCount; ++k) {
      const std::string name =
          static_cast<std::size_t>(k) < r->Locals.size() && r->Locals[k] ? r->Locals[k]->Name : "?";
      (k <= r->InputCount ? inputs : outputs).push_back(name);
    }
    std::vector<std::string> common;
    for (const auto& local : r->Locals)
      if (local && local->LocalNumber < 0) common.push_back(local->Name);
    TFormatRec head;
    head.RoutineIndex = n;
    HeaderLine(head, r->OutputCount > 0 ? "Procedure" : "Function", r->Name, inputs, outputs,
               true, common);
    // Indent level and open labels from one routine must not carry into the next.
    statement_.Level = 0;
    statement_.ElseLabel = statement_.UntilLabel = 0;
    AdvanceLine(L, L.LineStep);
    // Forgets the last equation, so a comment at the start of the body is not placed beside an
    // equation of an earlier routine.
    lastEnd_ = -1;
    EquationChain(r->Body.get(), n, nullptr);
    TFormatRec end;
    end.RoutineIndex = -n;
    HeaderLine(end, "End", r->Name, {}, {}, false);
    AdvanceLine(L, 2 * L.LineStep);
  }
  // Modules and subprograms, in the order they stand in the text.
  std::vector<TProgramUnit*> units;
  for (std::size_t k = 1; k < Model.ProgramUnitList.size(); ++k) {
    TProgramUnit* unit = Model.ProgramUnitList[k].get();
    if (unit != nullptr && !unit->FromLibrary && unit->InUse) units.push_back(unit);
  }
  auto position = [](const TProgramUnit* unit) {
    // A unit without equations has no position and sorts to the end. Text order matters because
    // the comment cursor cannot go back; the stable sort keeps list order among equals.
    return unit->FirstEquation ? unit->FirstEquation->StartPos : 9999999;
  };
  std::stable_sort(units.begin(), units.end(),
                   [&](const TProgramUnit* a, const TProgramUnit* b) { return position(a) < position(b); });
  for (TProgramUnit* unit : units) {
    if (unit->FirstEquation) CommentsBefore(lastEnd_, unit->FirstEquation->StartPos);
    std::vector<std::string> inputs, outputs;
    for (std::size_t k = 0; k < unit->Parameters.size(); ++k) {
      const int32_t index = unit->Parameters[k];
      const std::string name =
          index > 0 && index <= unit->VariableCount() ? unit->Variable(index).Name : "?";
      (static_cast<int32_t>(k) < unit->InputCount ? inputs : outputs).push_back(name);
    }
    TFormatRec head;
    head.UnitIndex = unit->UnitNumber;
    HeaderLine(head, unit->IsSubprogram ? "SUBPROGRAM" : "MODULE", unit->Name, inputs, outputs, true);
    AdvanceLine(L, L.LineStep);
    // Shared model state, set before the unit's equations are typeset; it is set to the main
    // program once the units are done.
    Model.CurrentProgramUnit = unit;
    EquationChain(unit->FirstEquation.get(), 0, unit);
    TFormatRec end;
    end.UnitIndex = -unit->UnitNumber;
    HeaderLine(end, "END", unit->Name, {}, {}, false);
    AdvanceLine(L, 2 * L.LineStep);
  }
  // The main program, then the comments after its last equation.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  if (Model.MainProgramUnit != nullptr) {
    EquationChain(Model.MainProgramUnit->FirstEquation.get(), 0, Model.MainProgramUnit);
  }
  CommentsBefore(lastEnd_, kNoPosition);
  if (!O.Copying) AdvanceLine(L, L.LineStep);
  R.Height = L.LineCursor;
  R.Extent = std::max(R.Extent, C.Extent);
}

}  // namespace

// Starts from an empty result but does not reset the layout: the caller sets LineCursor and the
// font measures beforehand. Selection marks may change during a copy pass that clears the
// selection.
void DrawFormatEqns(TFormatLayout& layout, TFormatCanvas& canvas,
                    const TFormatPassOptions& options, TFormatPassResult& result) {
  result = TFormatPassResult{};
  TLayoutPass pass(layout, canvas, options, result);
  pass.Run();
}

std::pair<int32_t, int32_t> FormatRecOffset(const TFormatRec& rec) {
  if (rec.Equation != nullptr) {
    const TEquationExtras& extras = rec.Equation->Extras();
    return {extras.FormatOffsetX, extras.FormatOffsetY};
  }
  // Uses find so that a query does not create a mark; a header never marked has offset zero.
  const auto it = FormatView.LineMarks.find({rec.RoutineIndex, rec.UnitIndex});
  if (it == FormatView.LineMarks.end()) return {0, 0};
  return {it->second.OffsetX, it->second.OffsetY};
}

bool FormatRecSelected(const TFormatRec& rec) {
  if (rec.Equation != nullptr) return rec.Equation->Extras().FormatSelected != 0;
  const auto it = FormatView.LineMarks.find({rec.RoutineIndex, rec.UnitIndex});
  return it != FormatView.LineMarks.end() && it->second.Selected;
}

void SetFormatRecSelected(const TFormatRec& rec, bool selected) {
  if (rec.Equation != nullptr) {
    // Selecting may create the equation's extras; unselecting touches them only if they exist, so
    // clearing does not add any.
    if (selected) rec.Equation->EditExtras().FormatSelected = 1;
    else if (TEquationExtras* extras = rec.Equation->ExistingExtras()) extras->FormatSelected = 0;
  } else FormatView.LineMarks[{rec.RoutineIndex, rec.UnitIndex}].Selected = selected;
}

// Adds to the offset already there. For equations the sum is stored in 16 bits and has to stay
// between -32768 and 32767.
void MoveFormatRec(const TFormatRec& rec, int32_t dx, int32_t dy) {
  if (rec.Equation != nullptr) {
    TEquationExtras& extras = rec.Equation->EditExtras();
    extras.FormatOffsetX = static_cast<int16_t>(extras.FormatOffsetX + dx);
    extras.FormatOffsetY = static_cast<int16_t>(extras.FormatOffsetY + dy);
    return;
  }
  TFormatLineMark& mark = FormatView.LineMarks[{rec.RoutineIndex, rec.UnitIndex}];
  mark.OffsetX += dx;
  mark.OffsetY += dy;
}

// Clears the flag in its three homes: equation extras of routines and units, the marks of header
// and end lines, and the comment records. Offsets are kept.
void UnselectAllFormatted() {
  auto clear = [](TEquationRecord* e) {
    for (; e != nullptr; e = e->Next.get())
      if (TEquationExtras* extras = e->ExistingExtras()) extras->FormatSelected = 0;
  };
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* r = Routine(n)) clear(r->Body.get());
  for (auto& unit : Model.ProgramUnitList)
    if (unit) clear(unit->FirstEquation.get());
  for (auto& [key, mark] : FormatView.LineMarks) mark.Selected = false;
  for (TCommentRecord& c : Comments.CommentList) c.DisplayMark = 0;
}

// Answers for comments and for header and end lines only. The equations' FormatSelected does not
// enter here; the layout itself also sets that flag on hidden equations and on the parts of a
// module call.
bool AnythingFormattedSelected() {
  for (const TCommentRecord& c : Comments.CommentList)
    if (c.DisplayMark) return true;
  for (const auto& [key, mark] : FormatView.LineMarks)
    if (mark.Selected) return true;
  return false;
}

}  // namespace kyv
