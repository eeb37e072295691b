// The Equations window: the editor of the model text, with parenthesis marks,
// comment colours, its context menu and find and replace.

#include "app/ui/equations_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>

#include "app/session.h"
#include "app/ui/print_command.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/tab_width.h"
#include "core/text_codec.h"
#include "core/text_search.h"
#include "model/compile_state.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"
#include "printing/print_engine.h"
#include "printing/ui/print_surface.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Qt ends a paragraph with U+2029, both in characterAt() and in selectedText(), so line breaks
// read back from the document appear as this character and not as a newline.
constexpr QChar kParagraph(0x2029);

bool IsLineBreak(QChar c) { return c == kParagraph || c == QChar(0x2028) || c == '\n' || c == '\r'; }

// What the editor can hold: every character one of Windows-1252 (others
// become "?") and line breaks as the editor's own paragraphs.
QString EditorText(const QString& text) {
  // CR LF has to go first: were lone CRs replaced before it, "a\r\nb" would become two line breaks
  // and gain an empty line.
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(QChar('\r'), QChar('\n'));
  plain.replace(kParagraph, QChar('\n'));
  plain.replace(QChar(0x2028), QChar('\n'));
  return ToQString(FromQString(plain));
}

// Type 2 reads its colour from entry 3 and its style from entry 5, other types from entries 2 and
// 4. Style 0 clears the three flags, 1 sets italic, 2 bold, 3 underline; a number outside 0 to 3
// leaves the flags as they were.
void ApplyCommentLook(TCharLook& look, int32_t type) {
  const auto& table = Options.SyntaxColorTable;
  const int colorIndex = table[type == 2 ? 3 : 2];
  const int style = table[type == 2 ? 5 : 4];
  look.Color = ColorIndexToColor(colorIndex).rgb();
  look.HasColor = true;
  if (style >= 0 && style <= 3) {
    look.Bold = style == 2;
    look.Italic = style == 1;
    look.Underline = style == 3;
  }
}

void MakePlainBlack(TCharLook& look) { look = TCharLook{}; }

}  // namespace

// ---- Looks ------------------------------------------------------------------------

TCharLook TLookRuns::At(int position) const {
  // The map holds the position where a look begins, and the look lasts until the next key. With
  // red from 5 and plain from 9, At(7) finds key 9 as the first one beyond it and steps back to 5,
  // so red; At(3) has no key before it and is plain.
  auto it = runs_.upper_bound(position);
  if (it == runs_.begin()) return {};
  return std::prev(it)->second;
}

// Makes a run begin at this position without changing how the text looks, so that a later change
// can start or stop exactly here. The assignment evaluates its right side first, so At() still
// sees the map without the new key; otherwise it would return the fresh plain entry.
void TLookRuns::Split(int position) {
  if (runs_.count(position)) return;
  runs_[position] = At(position);
}

// Drops a run that repeats the look before it. The comparison starts from the plain look, so a
// plain run at the front goes too, in keeping with At(), which takes text before the first key as
// plain: plain 0, red 5, red 7, plain 9 becomes red 5, plain 9.
void TLookRuns::Merge() {
  TCharLook previous;
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (it->second == previous) {
      it = runs_.erase(it);
    } else {
      previous = it->second;
      ++it;
    }
  }
}

// The range is half open. Splitting at both ends first keeps the change from spilling over: with
// red from 5 to 9, making 7 to 12 bold gives red from 5, bold red from 7, bold from 9 and plain
// again from 12. The split at `to` is what holds the old look of the text behind.
void TLookRuns::Change(int from, int to, const std::function<void(TCharLook&)>& change) {
  if (from < 0) from = 0;
  if (to <= from) return;
  Split(from);
  Split(to);
  for (auto it = runs_.lower_bound(from); it != runs_.end() && it->first < to; ++it)
    change(it->second);
  Merge();
}

// Moves the runs along with a document edit that took out `removed` characters at the position and
// then put in `added` ones. Removal is worked out first, so the insertion below already counts in
// positions of the shortened text.
void TLookRuns::Edit(int position, int removed, int added, const TCharLook& look) {
  if (removed > 0) {
    Split(position);
    Split(position + removed);
    // Map keys can't be changed in place, so the surviving runs go into a new map. The run split
    // off at position + removed lands on the position itself and gives the following text its look
    // back: with red from 5 to 9, removing 4 characters at 6 leaves red at 5 and plain at 6.
    std::map<int, TCharLook> kept;
    for (auto& [at, l] : runs_) {
      if (at < position) kept[at] = l;
      else if (at >= position + removed) kept[at - removed] = l;
    }
    runs_ = std::move(kept);
  }
  if (added > 0) {
    // Inserting 3 plain characters at 7 into red from 5 to 9 shifts the end of the red to 12. Key
    // 10 then takes the look that stood at 7, read from the runs not yet shifted, and 7 to 10
    // turns plain: red 5, plain 7, red 10, plain 12.
    std::map<int, TCharLook> shifted;
    for (auto& [at, l] : runs_) shifted[at >= position ? at + added : at] = l;
    // The end of the inserted text takes up what followed it before.
    if (!shifted.count(position + added)) shifted[position + added] = At(position);
    runs_ = std::move(shifted);
    Change(position, position + added, [&](TCharLook& l) { l = look; });
  }
  Merge();
}

void TLookRuns::ForEach(int from, int to,
                        const std::function<void(int, int, const TCharLook&)>& visit) const {
  // Starts with the run that covers `from`, which may begin before it, and clips what it reports
  // to the asked range. With red from 5 to 9, a visit of 7 to 20 reports 7 to 9 alone, since plain
  // stretches are passed over. The last run has no end of its own and reaches to `to`.
  auto it = runs_.upper_bound(from);
  if (it != runs_.begin()) --it;
  for (; it != runs_.end() && it->first < to; ++it) {
    auto next = std::next(it);
    const int end = next == runs_.end() ? to : std::min(next->first, to);
    const int start = std::max(it->first, from);
    if (start < end && !(it->second == TCharLook{})) visit(start, end, it->second);
  }
}

TLookHighlighter::TLookHighlighter(QTextDocument* document, const TLookRuns& runs)
    : QSyntaxHighlighter(document), runs_(runs) {}

void TLookHighlighter::highlightBlock(const QString& text) {
  // The runs count from the start of the document, setFormat() from the start of the block, hence
  // the subtraction of `start` below.
  const int start = currentBlock().position();
  runs_.ForEach(start, start + static_cast<int>(text.size()),
                [&](int from, int to, const TCharLook& look) {
                  QTextCharFormat format;
                  // Without a colour of its own the text keeps the black of the editor's palette.
                  // Formats set by a highlighter lie in the layout and not in the document, so
                  // they don't enter the undo history.
                  if (look.HasColor) format.setForeground(QColor::fromRgb(look.Color));
                  if (look.Bold) format.setFontWeight(QFont::Bold);
                  if (look.Italic) format.setFontItalic(true);
                  if (look.Underline) format.setFontUnderline(true);
                  setFormat(from - start, to - from, format);
                });
}

// ---- Print jobs ---------------------------------------------------------------------

void TPrintJob::DrawText(int32_t x, int32_t y, const QString& text) {
  // Here y is the baseline, as QPainter takes it for a point; the engine's job overrides this
  // because its y is the top of the line.
  if (Canvas) Canvas->drawText(QPoint(x, y), text);
}

// Takes over the engine's canvas and figures as they stand at this moment, so a job has to be
// under way on the engine before the object is made.
TEnginePrintJob::TEnginePrintJob() {
  Canvas = PrintCanvas();
  Sync();
}

// The fields are copies of the engine's state and are refreshed here alone, on construction and
// after a line advance. A printing loop therefore notices a changed PreviewAction, through
// StopState, once it has moved on a line.
void TEnginePrintJob::Sync() {
  LineNumber = PrintState.PrintLine;
  LineHeight = PrintState.PrintLineHeight;
  LeftMargin = PrintState.LeftMargin;
  RightMargin = PrintState.RightMargin;
  PageWidth = PrintState.PageWidth;
  StopState = PrintState.PreviewAction;
}

// The qualified name reaches the engine's function; unqualified, the call would find this method
// again and recurse without end. The advance may start a new page, so the line number is read back
// and not added up here.
void TEnginePrintJob::AdvancePrintLine(int32_t n) {
  kyv::AdvancePrintLine(n);
  Sync();
}

void TEnginePrintJob::DrawText(int32_t x, int32_t y, const QString& text) {
  // The engine's lines hold their text below y, as the page header does.
  if (Canvas) Canvas->drawText(QPoint(x, y + Canvas->fontMetrics().ascent()), text);
}

// ---- The editor ---------------------------------------------------------------------

TOwnerDrawMemo::TOwnerDrawMemo(TEquationForm* form) : QPlainTextEdit(form), form_(form) {
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The Tab key types a tab into the model instead of moving the focus on.
  setTabChangesFocus(false);
  // Base and text colours are fixed, so the editor stays black on white under a dark system theme
  // too.
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  // The selection stays visible when the editor loses the focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  setFont(ProgramDisplayFont());
  // Connected before the highlighter so that the looks move with an edit
  // before the highlighter draws the edited block.
  connect(document(), &QTextDocument::contentsChange, this, &TOwnerDrawMemo::EditorChange);
  connect(this, &QPlainTextEdit::selectionChanged, this, &TOwnerDrawMemo::EditorSelectionChange);
  highlighter_ = new TLookHighlighter(document(), looks_);

  PopupMenu1 = new QMenu(this);
  Comment1 = PopupMenu1->addAction("Comment");
  PopupMenu1->addSeparator();
  Cut1 = PopupMenu1->addAction("Cut");
  Copy1 = PopupMenu1->addAction("Copy");
  Paste1 = PopupMenu1->addAction("Paste");
  PopupMenu1->addSeparator();
  VariableInfo1 = PopupMenu1->addAction("Variable Info");
  PopupMenu1->addSeparator();
  Printselection1 = PopupMenu1->addAction("Print Selection");
  // The commands live in the form, while the editor decides in PreparePopupMenu() which of them
  // are enabled.
  connect(Comment1, &QAction::triggered, form, &TEquationForm::Comment1Click);
  connect(Cut1, &QAction::triggered, form, &TEquationForm::Cut1Click);
  connect(Copy1, &QAction::triggered, form, &TEquationForm::Copy1Click);
  connect(Paste1, &QAction::triggered, form, &TEquationForm::Paste1Click);
  connect(VariableInfo1, &QAction::triggered, form, &TEquationForm::VariableInfo1Click);
  connect(Printselection1, &QAction::triggered, form, &TEquationForm::Printselection1Click);
}

int32_t TOwnerDrawMemo::UnheldWithin(QStringView text) {
  // The engine's offsets count UTF-8 bytes, the editor's UTF-16 units: a
  // letter up to U+07FF takes one byte more there, any other two (a pair of
  // surrogates is four bytes, a lone one is written as U+FFFD's three).
  int32_t extra = 0;
  // Three cases by example: "é" is one unit and two bytes, so 1 more; "€" is one unit and three
  // bytes, so 2 more; an emoji is two units and four bytes, so 2 more for the pair.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) continue;
    if (c < 0x800) {
      extra += 1;
      continue;
    }
    // Skips the second half of a pair so that the 2 extra bytes are counted once for both units.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode()))
      ++i;
    extra += 2;
  }
  return extra;
}

// Gives the extra bytes in the blocks before this one, from running sums built on first use and
// dropped by EditorChange(). For the lines "é", "a", "€" the sums are 0, 1, 1, 3; a block past the
// end gets the total. The array stays empty when the text is all ASCII, and callers take that as a
// short cut, so they must call this before they test the array.
int32_t TOwnerDrawMemo::UnheldBefore(int block) const {
  if (!unheldKnown_) {
    unheldKnown_ = true;
    unheldBefore_.clear();
    int32_t sum = 0;
    std::vector<int32_t> sums;
    sums.reserve(static_cast<std::size_t>(document()->blockCount()) + 1);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
      sums.push_back(sum);
      sum += UnheldWithin(b.text());
    }
    sums.push_back(sum);
    if (sum != 0) unheldBefore_ = std::move(sums);
  }
  if (unheldBefore_.empty() || block < 0) return 0;
  return unheldBefore_[std::min(static_cast<std::size_t>(block), unheldBefore_.size() - 1)];
}

// Turns an editor position into the engine's offset. In "ab", "cd" the position 4, before the d,
// lies in block 1, which starts at 3: 3 + 1 column + 1 line break gives 5, and in "ab\r\ncd" the d
// is at 5. A position beyond the text is taken as its end.
int32_t TOwnerDrawMemo::ToOffset(int position) const {
  QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) block = document()->lastBlock();
  // A block's length includes its separator, so length - 1 is the column after its last character.
  const int column = std::clamp(position - block.position(), 0, block.length() - 1);
  // Every line break before the block is one character here and CR LF there.
  const int32_t unheld = UnheldBefore(block.blockNumber());
  return block.position() + column + block.blockNumber() +
         (unheldBefore_.empty() ? 0
                                : unheld + UnheldWithin(QStringView(block.text()).left(column)));
}

// The inverse of ToOffset(): a binary search finds the last block that starts at or before the
// offset, then the rest is a column in it. In "ab\r\ncd" offset 5 gives block 1, column 1,
// position 4. Offset 3, on the LF, belongs to block 0 and is held to the end of its text, position
// 2.
int TOwnerDrawMemo::ToPosition(int32_t offset) const {
  if (offset <= 0) return 0;
  int low = 0;
  int high = document()->blockCount() - 1;
  UnheldBefore(0);
  while (low < high) {
    // Rounds up, because `low = mid` would not move forward when high is low + 1 and the loop
    // would not end.
    const int mid = (low + high + 1) / 2;
    const QTextBlock b = document()->findBlockByNumber(mid);
    if (b.position() + mid + UnheldBefore(mid) <= offset)
      low = mid;
    else high = mid - 1;
  }
  const QTextBlock block = document()->findBlockByNumber(low);
  int32_t within = offset - (block.position() + low + UnheldBefore(low));
  if (!unheldBefore_.empty()) {
    // Offsets inside the line count the engine's bytes: walk its characters.
    const QString text = block.text();
    // A character counts as passed once its bytes all lie before the offset, so an offset in the
    // middle of a character gives that character's start. In "é=1" two bytes lead to column 1, one
    // byte to column 0. Surrogate pairs are stepped over whole so that the caret can't land inside
    // one.
    int column = 0;
    while (column < text.size()) {
      const int step =
          QChar::isHighSurrogate(text[column].unicode()) && column + 1 < text.size() ? 2 : 1;
      const int32_t bytes = step + UnheldWithin(QStringView(text).mid(column, step));
      if (within < bytes) break;
      within -= bytes;
      column += step;
    }
    return block.position() + column;
  }
  const int column = std::min(within, block.length() - 1);
  return block.position() + column;
}

// Lines count from 0; an offset past the text gives the last line, since ToPosition() holds it to
// the end.
int32_t TOwnerDrawMemo::LineFromChar(int32_t offset) const {
  return document()->findBlock(ToPosition(offset)).blockNumber();
}

// Offset of the first character of a line counted from 0. A line past the last gives the length of
// the text, a negative one the start of the text.
int32_t TOwnerDrawMemo::LineIndex(int32_t line) const {
  if (line >= document()->blockCount()) return TextLength();
  const QTextBlock block = document()->findBlockByNumber(std::max(line, 0));
  return block.position() + block.blockNumber() + UnheldBefore(block.blockNumber());
}

int32_t TOwnerDrawMemo::TextLength() const {
  // characterCount() includes the closing separator, so an empty document counts 1 and its end is
  // position 0.
  return ToOffset(document()->characterCount() - 1);
}

// The text that the offsets of ToOffset() point into: CR LF stands between lines but not after the
// last. A change of the separator here has to be matched in ToOffset(), ToPosition() and
// LineIndex(), which count two characters for each break.
std::string TOwnerDrawMemo::DocumentText() const {
  std::string text;
  text.reserve(static_cast<std::size_t>(document()->characterCount()) + document()->blockCount());
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    if (b != document()->begin()) text += "\r\n";
    text += FromQString(b.text());
  }
  return text;
}

// The document reports format changes through contentsChange as well, and EditorChange() would
// take them for edits and mark the model unsaved; relooking_ makes it pass over them. Equal
// margins are not set again, which spares the layout on resizes that change nothing here.
void TOwnerDrawMemo::SetMargins(qreal documentMargin, qreal rightMargin) {
  relooking_ = true;
  if (document()->documentMargin() != documentMargin) document()->setDocumentMargin(documentMargin);
  QTextFrameFormat root = document()->rootFrame()->frameFormat();
  if (root.rightMargin() != rightMargin) {
    root.setRightMargin(rightMargin);
    document()->rootFrame()->setFrameFormat(root);
  }
  relooking_ = false;
}

// While programEdit_ is set, EditorChange() moves the looks but does not mark the model as
// changed. LastTextLength has to be set anew, or the next edit would be compared with the length
// of the former model. For an empty text heldText_ ends up false, which lets the first paste count
// as opening a model.
void TOwnerDrawMemo::SetDocumentText(const std::string& text) {
  programEdit_ = true;
  setPlainText(EditorText(ToQString(text)));
  programEdit_ = false;
  heldText_ = !document()->isEmpty();
  LastTextLength = document()->characterCount();
  looks_.Clear();
  RefreshLooks();
}

int32_t TOwnerDrawMemo::SelStart() const { return ToOffset(textCursor().selectionStart()); }

// Both ends are converted and then subtracted, since a selected line break counts two in the
// engine's offsets and one in the editor.
int32_t TOwnerDrawMemo::SelLength() const {
  const QTextCursor c = textCursor();
  return ToOffset(c.selectionEnd()) - ToOffset(c.selectionStart());
}

void TOwnerDrawMemo::SetSelection(int32_t start, int32_t length) {
  QTextCursor c = textCursor();
  // The end is converted from start + length, not from the length alone, because how many
  // positions a length covers depends on the line breaks and letters inside it.
  c.setPosition(ToPosition(start));
  c.setPosition(ToPosition(start + length), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TOwnerDrawMemo::ShowRange(int32_t first, int32_t last, int32_t flag) {
  if (flag < 0) return;
  QTextCursor c = textCursor();
  c.setPosition(0);
  setTextCursor(c);
  verticalScrollBar()->setValue(0);
  const int32_t line = LineFromChar(first);
  const int lineHeight = std::max(1, QFontMetrics(font()).lineSpacing());
  const int visible = viewport()->height() / lineHeight + 1;
  if (line > visible / 2) verticalScrollBar()->setValue(line - visible / 2);
  // The caret stands at the start so that the scroll keeps that line in the middle.
  c.setPosition(ToPosition(last));
  c.setPosition(ToPosition(first), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

TCharLook TOwnerDrawMemo::TypingLook() const {
  TCharLook look;
  const int position = textCursor().selectionStart();
  if (position > 0) {
    look = looks_.At(position - 1);
    // A bold parenthesis mark belongs to that character alone.
    const QChar before = document()->characterAt(position - 1);
    if (before == '(' || before == ')') look.Bold = false;
  }
  // Replaces the colour alone; italic and underline carried over from the neighbouring text stay.
  if (Options.TypedTextBlue) {
    look.Color = qRgb(0, 0, 255);
    look.HasColor = true;
  }
  return look;
}

// Brings the window back to the state before a model was set: no looks, no held text, caret at the
// top. Clearing under programEdit_ keeps this from counting as a user's edit, and the form lays
// itself out again at the end because the font may have changed.
void TOwnerDrawMemo::ResetEditor() {
  programEdit_ = true;
  clear();
  programEdit_ = false;
  heldText_ = false;
  LastTextLength = document()->characterCount();
  looks_.Clear();
  RefreshLooks();
  QTextCursor c = textCursor();
  c.setPosition(0);
  setTextCursor(c);
  setFont(ProgramDisplayFont());
  form_->FormResize();
}

// `last` is an engine offset that is itself included, hence the + 1 for the half-open
// PlainRange(). A negative `last` stands for the whole text.
void TOwnerDrawMemo::ClearRangeColor(int32_t first, int32_t last) {
  if (last < 0) PlainRange(0, document()->characterCount());
  else PlainRange(ToPosition(first), ToPosition(last) + 1);
}

// Takes editor positions, not engine offsets, and puts colour and style back to plain; nothing is
// done while a library loads.
void TOwnerDrawMemo::PlainRange(int from, int to) {
  if (Compile.LibraryLoading) return;
  looks_.Change(from, to, MakePlainBlack);
  RefreshLooks(from, to);
}

void TOwnerDrawMemo::CommentRange(int from, int to, int32_t type) {
  if (Compile.LibraryLoading) return;
  looks_.Change(from, to, [type](TCharLook& l) { ApplyCommentLook(l, type); });
  RefreshLooks(from, to);
}

// The pair does not nest: a second BeginHidden() does nothing, and the first EndHidden() ends the
// hiding. ShowRange() of the form relies on that when it uncovers the editor during a compile, as
// EndCompile() calls EndHidden() once more.
void TOwnerDrawMemo::BeginHidden() {
  if (hidden_) return;
  hidden_ = 1;
  viewport()->setUpdatesEnabled(false);
}

void TOwnerDrawMemo::EndHidden() {
  if (!hidden_) return;
  hidden_ = 0;
  // Recolours that came in while hidden were just noted, so any number of them costs one pass over
  // the text here. It runs before painting is switched on again, so the old colours don't show in
  // between.
  if (looksDirty_) RecolorAll();
  viewport()->setUpdatesEnabled(true);
  viewport()->update();
}

// Rehighlighting makes the document emit contentsChange; without relooking_, EditorChange() would
// take the recolouring for an edit.
void TOwnerDrawMemo::RecolorAll() {
  looksDirty_ = false;
  relooking_ = true;
  highlighter_->rehighlight();
  relooking_ = false;
}

// A negative `to` recolours the whole text, otherwise whole blocks are redone from the one holding
// `from` up to one that starts at `to`. While the editor is hidden nothing is drawn and
// looksDirty_ leaves the work to EndHidden().
void TOwnerDrawMemo::RefreshLooks(int from, int to) {
  if (hidden_) {
    looksDirty_ = true;
    return;
  }
  if (to < 0) {
    RecolorAll();
    return;
  }
  relooking_ = true;
  for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
    highlighter_->rehighlightBlock(b);
  relooking_ = false;
}

// Receives the document's changes, from typing, undo, paste, program calls and formatting alike,
// and sorts them by flags. The byte sums are dropped before the first test, so no path can leave
// them stale. Recolouring stops next; program edits go on far enough to move the looks; what
// remains may change the state of the model.
void TOwnerDrawMemo::EditorChange(int position, int removed, int added) {
  unheldKnown_ = false;
  if (relooking_) return;
  if (!document()->isEmpty()) heldText_ = true;
  looks_.Edit(position, removed, added, programEdit_ ? TCharLook{} : TypingLook());
  if (programEdit_) return;
  // Text changed during a compile or a library load is not the user's work, so the compiled and
  // saved flags stay as they are.
  if (SuppressUpdates || Compile.LibraryLoading || form_->Compiling()) return;
  if (form_->CompileRunning && form_->CompileRunning()) return;
  // Has to be reset before the call below, because EquationsChanged() returns at once while it is
  // set.
  form_->ChangeHandled = false;
  Compile.EquationsCompiled = false;
  const int32_t length = document()->characterCount();
  if (length != LastTextLength) form_->EquationsChanged();
  const int scrollMax = horizontalScrollBar()->maximum();
  if (LastScrollMax == 0 && scrollMax != 0) form_->FormResize();
  LastScrollMax = scrollMax;
  AppState.ModelSaved = false;
  LastTextLength = length;
}

// Collapses a selection that consists of a single line break to a caret at the line's end. Setting
// the cursor emits selectionChanged again; that second call stops at the first test, because
// nothing is selected any more.
void TOwnerDrawMemo::EditorSelectionChange() {
  QTextCursor c = textCursor();
  if (c.selectionEnd() - c.selectionStart() != 1) return;
  if (document()->characterAt(c.selectionStart()) != kParagraph) return;
  // A selection being extended with Shift must be able to cross a line end.
  if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) return;
  c.setPosition(c.selectionStart());
  setTextCursor(c);
}

// Looks at the caret's line alone, up to 255 units. Old marks are cleared first, along with italic
// and underline, while the colour stays.
void TOwnerDrawMemo::MarkParentheses() {
  const QTextCursor caret = textCursor();
  const QTextBlock block = caret.block();
  const QString text = block.text().left(255);
  const int start = block.position();
  looks_.Change(start, start + static_cast<int>(text.size()), [](TCharLook& l) {
    l.Bold = l.Italic = l.Underline = false;
  });
  // Positions counted from 1, indexed by depth from -1.
  std::array<int, 258> positions{};
  // Each depth remembers where it was last opened, so what is left over can be traced to one
  // character. "((a)" ends at depth 1, whose entry is 1, the first parenthesis; "(a)(b" also ends
  // at 1, but its entry was overwritten with 4. A ")" too many takes the depth to -1 and ends the
  // scan with itself as the mark. The index is shifted by one to make room for -1, and 255
  // characters can't go deeper than the array.
  auto at = [&](int depth) -> int& { return positions[static_cast<std::size_t>(depth + 1)]; };
  int depth = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
      at(depth) = i + 1;
    } else if (text[i] == ')') {
      --depth;
      if (depth < 0) {
        at(depth) = i + 1;
        break;
      }
    }
  }
  if (depth != 0) {
    // The block's start counts from 0 and the remembered position from 1, hence the - 1.
    const int marked = start + at(depth) - 1;
    looks_.Change(marked, marked + 1, [](TCharLook& l) { l.Bold = true; });
  }
  RefreshLooks(start, start + static_cast<int>(text.size()));
}

namespace {
// The letters of a text as a user counts them: a letter beyond the Basic
// Multilingual Plane is two UTF-16 units of a QString but one letter.
int Letters(const QString& text) {
  // Each surrogate pair has exactly one high half, so taking off the high halves leaves a pair
  // counted once.
  return static_cast<int>(text.size() - std::count_if(text.begin(), text.end(),
                                                      [](QChar c) { return c.isHighSurrogate(); }));
}
}  // namespace

int TOwnerDrawMemo::Room(int replaced) const {
  // The letters about to be replaced don't take up room: with 100 letters in the window and 10
  // selected, the limit is set against 90. A line break counts as one letter. The result is
  // negative if the text is already over the limit.
  return kMaxTextLength - (Letters(document()->toPlainText()) - replaced);
}

bool TOwnerDrawMemo::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The main window's Ctrl+letter commands (Check is Ctrl+K) come before the
    // editor's own bindings of those keys; a disabled command leaves the key
    // to the editor.
    static const QString kCommandLetters = QStringLiteral("BDEFGIKLNPQRSTUY");
    const QString letter = QKeySequence(key->key()).toString();
    // An ignored ShortcutOverride lets Qt go on to the window's shortcut; an accepted one would
    // send the key to the editor. The test asks for Ctrl alone, so combinations with Shift or Alt,
    // and letters not listed such as C, V, X and Z, go on to the base class.
    if (mods == Qt::ControlModifier && letter.size() == 1 && kCommandLetters.contains(letter)) {
      event->ignore();
      return false;
    }
  }
  return QPlainTextEdit::event(event);
}

void TOwnerDrawMemo::keyPressEvent(QKeyEvent* event) {
  const QTextCursor c = textCursor();
  const int selected = Letters(c.selectedText());
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A selection is replaced by what is typed, so its letters count as free room both here and
    // for printable keys below.
    if (Room(selected) < 1) {
      BeepOnce();
      return;
    }
    // A soft line break would be a line of its own to the compiler; every
    // Enter starts a new line.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->text());
    QPlainTextEdit::keyPressEvent(&plain);
    return;
  }
  const QString typed = event->text();
  const bool printable = !typed.isEmpty() && typed[0].isPrint();
  if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (Room(selected) < Letters(typed)) {
      BeepOnce();
      return;
    }
    const QString held = EditorText(typed);
    // If the editor can't hold the typed text as it is, the converted text is put in directly,
    // because the base class would insert the event's own text.
    if (held != typed) {
      insertPlainText(held);
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
  // Comes after the base class has changed the text, since MarkParentheses() counts the line as it
  // now stands.
  if (typed == "(" || typed == ")" || event->key() == Qt::Key_Backspace) MarkParentheses();
}

void TOwnerDrawMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // Text committed by an input method doesn't arrive as a key press, so it gets the same
  // conversion here. The preedit text is passed on untouched, as it is shown in the line but is
  // not yet part of the document.
  QInputMethodEvent held(event->preeditString(), event->attributes());
  held.setCommitString(EditorText(event->commitString()), event->replacementStart(),
                       event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&held);
}

void TOwnerDrawMemo::insertFromMimeData(const QMimeData* source) {
  // Takes the plain text alone, so fonts and colours from the source don't come in with it.
  if (!source || !source->hasText()) return;
  const QTextCursor c = textCursor();
  QString text = EditorText(source->text());
  const int room = Room(Letters(c.selectedText()));
  if (room < Letters(text)) {
    // A paste that does not fit is refused whole, with a message: the part
    // that fits would end the model in the middle of an equation.
    SetError(kMsgEditorLimit, std::to_string(kMaxTextLength));
    ShowMessageBox(GetMessageText(kMsgEditorLimit), 1, true);
    ClearError();
    return;
  }
  // Text pasted into a window empty since its model was set is the model
  // the user brought in, as if opened: undoing edits stops there instead of
  // emptying the window. A window that an edit emptied keeps its history,
  // so that Undo brings back what it held.
  const bool emptyFromStart = document()->isEmpty() && !heldText_;
  insertPlainText(text);
  if (emptyFromStart) document()->clearUndoRedoStacks();
}

void TOwnerDrawMemo::PreparePopupMenu() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  Paste1->setEnabled(clipboard && !clipboard->text().isEmpty());
  QTextCursor c = textCursor();
  if (c.hasSelection()) {
    // Trims control characters and then line breaks off the end, and shows the shortened
    // selection. A whole line picked with its line break, "{x}" and a break, thus ends with "}"
    // and is offered "Undo Comment"; a selection of nothing but breaks shrinks to none and
    // disables the items.
    int start = c.selectionStart();
    int end = c.selectionEnd();
    while (end > start && document()->characterAt(end - 1).unicode() < 14) --end;
    while (end > start && IsLineBreak(document()->characterAt(end - 1))) --end;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
  }
  const bool empty = !c.hasSelection();
  for (QAction* item : {Comment1, Cut1, Copy1, Printselection1}) item->setEnabled(!empty);
  Comment1->setText("Comment");
  if (!empty) {
    const QString selected = c.selectedText();
    if (selected.startsWith('{') && selected.endsWith('}')) Comment1->setText("Undo Comment");
  }
  // Available only when the main window offers the command.
  VariableInfo1->setEnabled(static_cast<bool>(form_->VariableInfoCommand));
}

void TOwnerDrawMemo::contextMenuEvent(QContextMenuEvent* event) {
  PreparePopupMenu();
  PopupMenu1->exec(event->globalPos());
}

void TOwnerDrawMemo::mouseMoveEvent(QMouseEvent* event) {
  const bool busy = form_->CompileRunning && form_->CompileRunning();
  viewport()->setCursor(busy ? Qt::WaitCursor : Qt::IBeamCursor);
  QPlainTextEdit::mouseMoveEvent(event);
}

void TOwnerDrawMemo::paintEvent(QPaintEvent* event) {
  if (SuppressUpdates || Compile.LibraryLoading) return;
  QPlainTextEdit::paintEvent(event);
  // With wrapping on, the ">" marks must follow the text as it scrolls or is wrapped anew, so the
  // gutter is repainted along with the editor.
  if (lineWrapMode() != QPlainTextEdit::NoWrap) form_->Gutter->update();
}

void TOwnerDrawMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  form_->Gutter->update();
}

std::vector<int> TOwnerDrawMemo::ContinuationLineTops() const {
  std::vector<int> tops;
  const int bottom = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (box.top() > bottom) break;
    const QTextLayout* layout = block.layout();
    if (!layout) continue;
    // Every line of a block after its first continues a wrapped line.
    for (int i = 1; i < layout->lineCount(); ++i)
      tops.push_back(static_cast<int>(box.top() + layout->lineAt(i).y()));
  }
  return tops;
}

// ---- Gutter -----------------------------------------------------------------------

TContinueGutter::TContinueGutter(TEquationForm* form) : QWidget(form), form_(form) {}

void TContinueGutter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_->ContinueMarks(painter);
}

// ---- The window ---------------------------------------------------------------------

TEquationForm::TEquationForm(QWidget* parent) : TGForm(wsEquations, parent) {
  setWindowTitle("Equations Window");
  client_ = new QWidget(this);
  client_->setAutoFillBackground(true);
  QPalette p = client_->palette();
  p.setColor(QPalette::Window, Qt::white);
  client_->setPalette(p);
  setWidget(client_);
  // Built with the form, which the constructor needs for its connections and its back pointer, and
  // then moved into the client area where FormResize() places it. The gutter goes the same way.
  Editor = new TOwnerDrawMemo(this);
  Editor->setParent(client_);
  Gutter = new TContinueGutter(this);
  Gutter->setParent(client_);
  Editor->document()->setModified(false);
  Editor->SuppressUpdates = false;
  Editor->LastScrollMax = 0;
  Editor->LastTextLength = Editor->document()->characterCount();
  // From here on a resize of the client area runs FormResize(), which uses the editor and the
  // gutter, so both have to exist by now.
  client_->installEventFilter(this);
  setFocusProxy(Editor);
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Reacts to the change from inactive to active; other state changes of an active
            // window, such as maximizing, don't count as an activation.
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) FormActivate();
          });
  SetFontInfo();
}

TEquationForm::~TEquationForm() {
  // Takes this window out as the registered document, so that no pointer to a destroyed window
  // stays behind.
  if (&EquationDocument() == this) SetEquationDocument(nullptr);
}

bool TEquationForm::eventFilter(QObject* watched, QEvent* event) {
  // Looks on without consuming the event: the client area still handles its own resize.
  if (watched == client_ && event->type() == QEvent::Resize) FormResize();
  return TGForm::eventFilter(watched, event);
}

void TEquationForm::FormActivate() {
  ActiveChildForm = this;
  ChangeHandled = false;
}

void TEquationForm::closeEvent(QCloseEvent* event) {
  // Closing just hides the window, so the text and its undo history live on. Whether it was active
  // is asked before Hide(), which may move the activation elsewhere.
  event->ignore();
  const bool wasActive = ActiveChildForm == this;
  Hide();
  if (wasActive && !isMaximized() && ActivateNextWindow) ActivateNextWindow();
}

void ApplyEquationsTabStops(QPlainTextEdit& editor) {
  // Tab stops come in points and Qt wants pixels: at 96 dpi a stop at 36 points lies at 48 pixels.
  // FormResize() calls this on each resize, so unchanged stops return early and spare a new
  // layout.
  const qreal perPoint = (editor.logicalDpiX() > 0 ? editor.logicalDpiX() : 96) / 72.0;
  QList<QTextOption::Tab> tabs;
  for (int32_t points : EquationsTabStops(Options.TabWidth, AppState.ScreenPixelsPerInch))
    tabs.append(QTextOption::Tab(points * perPoint, QTextOption::LeftTab));
  QTextOption option = editor.document()->defaultTextOption();
  if (option.tabs() == tabs) return;
  option.setTabs(tabs);
  // Past the last stop the same spacing goes on.
  option.setTabStopDistance(tabs.size() > 1 ? tabs[1].position - tabs[0].position : 15 * perPoint);
  editor.document()->setDefaultTextOption(option);
}

// Places the gutter and the editor side by side and sets what depends on the wrap option. At 96
// dpi the right indent is 26 pixels with wrapping and 2 without. The gutter is hidden without
// wrapping, yet 5 pixels at the left stay free as a margin. It runs after font, option and size
// changes.
void TEquationForm::FormResize() {
  const bool wrap = Options.WordWrap != 0;
  const QFontMetrics fm(Gutter->font());
  const int left = wrap ? fm.horizontalAdvance('>') + 4 : 5;
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  const int rightIndent = (wrap ? 20 : 2) * dpi / 72;
  Gutter->setGeometry(0, 0, left, client_->height());
  Gutter->setVisible(wrap);
  Editor->setGeometry(left, 0, std::max(0, client_->width() - left), client_->height());
  Editor->SetMargins(0, rightIndent);
  ApplyEquationsTabStops(*Editor);
  Editor->viewport()->update();
  Gutter->update();
}

void TEquationForm::ContinueMarks(QPainter& painter) {
  if (Options.WordWrap == 0) return;
  painter.fillRect(Gutter->rect(), Qt::white);
  if (Editor->document()->blockCount() < 1 || !Options.ShowLineBreaks) return;
  painter.setFont(Editor->font());
  painter.setPen(QColor(255, 0, 0));
  const QFontMetrics fm(Editor->font());
  // The tops are in viewport coordinates. The gutter sits at the client area's origin, so mapping
  // to the client area gives gutter coordinates too; the ascent then moves from the top of the
  // line to the baseline.
  const QPoint origin = Editor->viewport()->mapTo(client_, QPoint(0, 0));
  for (int top : Editor->ContinuationLineTops())
    painter.drawText(QPoint(2, top + origin.y() + fm.ascent()), QStringLiteral(">"));
}

// Does its work once and then returns until ChangeHandled is reset, which an edit, an activation
// of the window or a command does. The debug window and the kept-out strings go in any case; the
// solution and its windows go just when HideSolutionAfterChange is set.
void TEquationForm::EquationsChanged() {
  if (ChangeHandled || Compile.LibraryLoading) return;
  ChangeHandled = true;
  ReleaseDebugWindow();
  // The values shown were solved for other equations.
  Compile.StringsNotKept.clear();
  if (!Options.HideSolutionAfterChange) return;
  Compile.SolutionAvailable = false;
  Solver.DebugWindowOffered = false;
  Solver.FirstPassDone = false;
  for (int slot : {wsSolution, wsResiduals, wsArrays, wsIntegral, wsFormatted}) {
    TGForm* form = WindowSlots[slot];
    if (form && form->Shown()) form->close();
  }
}

// For changes made by a command. Here the solution is dropped whatever the option says, and
// ChangeHandled is cleared so that EquationsChanged() doesn't skip its work.
void TEquationForm::EquationsChangedByCommand() {
  Compile.EquationsCompiled = false;
  Compile.SolutionAvailable = false;
  AppState.ModelSaved = false;
  ChangeHandled = false;
  EquationsChanged();
}

namespace {

// Beyond the code page every character separates words, as a line break does.
bool SeparatesWords(QChar c) {
  // The range test must come first: cut down to one byte, U+0141 would become 0x41 and pass for
  // the letter A.
  return c.unicode() > 255 || IsWordDelimiter(static_cast<char>(c.unicode()));
}

// The first match at or after `from` (option bits: 1 whole word, 2 match
// case). A whole word is one that no digit, letter or "_" adjoins: the
// document's own whole-word search ends a word at "_", and would take the T
// of T_in for the variable T.
QTextCursor FindText(QTextDocument* document, const QString& text, int from, int32_t options) {
  if (text.isEmpty()) return {};
  QTextDocument::FindFlags flags;
  if (options & 2) flags |= QTextDocument::FindCaseSensitively;
  QTextCursor at(document);
  at.setPosition(from);
  for (;;) {
    const QTextCursor found = document->find(text, at, flags);
    if (found.isNull() || !(options & 1)) return found;
    const int start = found.selectionStart();
    const int end = found.selectionEnd();
    // A match at the start of the text has no character before it. At the end none is missing,
    // because the document closes with U+2029, which is above 255 and so separates words.
    const bool alone = (start == 0 || SeparatesWords(document->characterAt(start - 1))) &&
                       SeparatesWords(document->characterAt(end));
    if (alone) return found;
    // Goes on one character after the rejected match began, not after its end, so that a match
    // overlapping it is tried as well.
    at.setPosition(start + 1);
  }
}

}  // namespace

// Searches from the start of the selection to the end of the text without wrapping round to the
// top. If nothing is found it beeps and leaves the caret where it is.
bool TEquationForm::Find(const std::string& text, int32_t options) {
  const QTextCursor found =
      FindText(Editor->document(), ToQString(text), Editor->textCursor().selectionStart(), options);
  if (found.isNull()) {
    BeepOnce();
    return false;
  }
  Focus();
  Editor->setTextCursor(found);
  return true;
}

int32_t TEquationForm::Replace(const std::string& findText, const std::string& replaceText,
                               int32_t options, bool replaceAll) {
  const QString find = ToQString(findText);
  const QString replacement = ToQString(replaceText);
  const Qt::CaseSensitivity cs = (options & 2) ? Qt::CaseSensitive : Qt::CaseInsensitive;

  QTextCursor c = Editor->textCursor();
  // One edit block around the whole command, so that a single Undo takes back all replacements.
  c.beginEditBlock();
  int32_t replaced = 0;
  // A selection that already is the searched text gets replaced first; afterwards the cursor
  // stands behind the new text and the search goes on from there.
  if (c.hasSelection() && c.selectedText().compare(find, cs) == 0) {
    c.insertText(replacement);
    ++replaced;
  }
  auto search = [&](int from) { return FindText(Editor->document(), find, from, options); };
  QTextCursor found = search(c.selectionStart());
  // Continuing behind the inserted text ends the loop even if the replacement contains the search
  // text, as in x to xx. Without replaceAll the next match is looked up but not touched or
  // selected; it just decides whether to beep that none is left.
  if (replaceAll) {
    while (!found.isNull()) {
      found.insertText(replacement);
      ++replaced;
      // The search goes on right after the text just put in.
      found = search(found.position());
    }
  }
  c.endEditBlock();
  Editor->setTextCursor(c);
  if (found.isNull()) BeepOnce();
  return replaced;
}

// Applies the font and the wrap option. The editor is hidden meanwhile so that the steps don't
// show one by one. FormResize() comes last, because the gutter's width is measured with the font
// just given to it.
void TEquationForm::SetFontInfo() {
  if (Compile.LibraryLoading) return;
  const bool wrap = Options.WordWrap != 0;
  Editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  Editor->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  Editor->BeginHidden();
  const QFont font = ProgramDisplayFont();
  Editor->setFont(font);
  Editor->document()->setDefaultFont(font);
  QTextCursor c = Editor->textCursor();
  c.setPosition(0);
  Editor->setTextCursor(c);
  Editor->EndHidden();
  Gutter->setFont(font);
  FormResize();
}

void TEquationForm::Undo() { Editor->undo(); }

// ---- Printing -----------------------------------------------------------------------

namespace {

const char* PrinterFaceName(int index) {
  static const char* const kFaces[] = {"Arial",        "Arial",
                                       "Times New Roman", "Courier New",
                                       "Symbol",       "Century Schoolbook",
                                       "Bookman Old Style", "MS Sans Serif"};
  // An index outside the list falls back to the first face; PrinterPointSize() does likewise with
  // 10 points.
  return index >= 0 && index < 8 ? kFaces[index] : kFaces[0];
}

int PrinterPointSize(int index) {
  static const int kSizes[] = {10, 9, 10, 11, 12, 14, 16};
  return index >= 0 && index < 7 ? kSizes[index] : 10;
}

QFont PrinterFont(int style, QPaintDevice* device) {
  QFont font(PrinterFaceName(Options.PrinterFontIndex));
  // Bound to the device, the font is measured at the printer's resolution and not at the screen's.
  // Style 1 is plain, 2 bold, 3 italic and 4 underlined.
  if (device) font = QFont(font, device);
  font.setPointSize(PrinterPointSize(Options.PrinterFontSizeIndex));
  font.setBold(style == 2);
  font.setItalic(style == 3);
  font.setUnderline(style == 4);
  return font;
}

// Lays out one line of the equations onto the page: comments in their
// printed style, tabs in columns, long lines broken at a break character.
class TEquationLinePrinter {
 public:
  // Uses the canvas without a test, so the caller makes sure there is one. The tab width is held
  // to at least 1 because Advance() and Draw() divide by it. The last figure is the printable
  // width between the margins.
  explicit TEquationLinePrinter(TPrintJob& job) : job_(job) {
    QPainter& canvas = *job.Canvas;
    canvas.setBackgroundMode(Qt::TransparentMode);
    const int printerPpi = canvas.device() ? canvas.device()->logicalDpiX() : 96;
    tabWidth_ = std::max(1, PrintedEquationsTabWidth(Options.TabWidth, printerPpi,
                                                     AppState.ScreenPixelsPerInch));
    SelectClass(1);
    width_ = job.PageWidth - job.LeftMargin - job.RightMargin;
  }

  // Walks the line with `s` at the first character not yet drawn and `segWidth` as the width from
  // there to `p`. depth_ and current_ are members and outlive the call, so a comment left open
  // goes on in its style on the next line.
  void PrintLine(const QString& line) {
    job_.AdvancePrintLine(1);
    const int indent = Options.PrintIndentLines ? 45 : 0;
    int commentType = 0;
    x0_ = x1_ = 0;
    int s = 0;
    int segWidth = 0;
    const int length = static_cast<int>(line.size());
    auto charAt = [&](int p) { return p < length ? line[p] : QChar(); };
    for (int p = 0; p <= length && !Err.CancelRequested; ++p) {
      const int previous = depth_;
      const QChar c = charAt(p);
      // Braces nest, and just the steps between depth 0 and 1 change the style, so in "{a {b} c}"
      // the inner pair has no effect. A quote opens a comment at depth 0, closes one at depth 1
      // and is plain text deeper down. A "!" right after the opening mark selects the other
      // comment class.
      if (c == '{') {
        ++depth_;
        commentType = charAt(p + 1) == '!' ? 1 : 0;
      } else if (c == '}') {
        --depth_;
      } else if (c == '"') {
        if (depth_ == 1) {
          depth_ = 0;
        } else if (depth_ == 0) {
          depth_ = 1;
          commentType = charAt(p + 1) == '!' ? 1 : 0;
        }
      }
      // A closing brace without an opening one is printed as it stands and must not make a later
      // "{" count as depth 0.
      if (depth_ < 0 && p < length) depth_ = 0;

      if (previous != 0 && depth_ == 0) {
        // The closing mark still belongs to the comment, the opening one begins it. "x=1 {note} y"
        // is drawn in three pieces: "x=1 " when p reaches 4, "{note}" when p reaches 9, and " y"
        // after the loop.
        const int end = p < length ? p + 1 : p;
        if (end > s) {
          Draw(line.mid(s, end - s), commentType + 2);
          SelectClass(1);
          s = end;
          segWidth = 0;
          if (p < length) continue;
        } else {
          SelectClass(1);
        }
      } else if (previous == 0 && depth_ == 1) {
        if (p > s) {
          Draw(line.mid(s, p - s), 1);
          SelectClass(commentType + 2);
          s = p;
          segWidth = 0;
        } else {
          SelectClass(commentType + 2);
        }
      }
      if (p >= length) break;

      segWidth = Advance(segWidth, line[p]);
      if (segWidth + x1_ > width_ - x0_) {
        // Goes back to the nearest break character, which itself moves to the next line: if the d
        // in "ab+cd" doesn't fit, "ab" is printed and "+cd" follows below. Without one the line is
        // cut just before the character that doesn't fit. A space at the break is dropped.
        int q = p;
        while (q > s + 1 && !IsBreak(line[q])) --q;
        int next;
        if (q > s && IsBreak(line[q])) {
          Draw(line.mid(s, q - s), current_);
          next = q;
        } else {
          Draw(line.mid(s, p - s), current_);
          next = p;
        }
        job_.AdvancePrintLine(1);
        x0_ = x1_ = indent;
        if (next < length && line[next] == ' ') ++next;
        s = next;
        segWidth = 0;
        // The outer loop goes on at p + 1, so the characters carried over, up to and including p,
        // have to be measured again here.
        for (int k = s; k <= p; ++k) segWidth = Advance(segWidth, line[k]);
      }
    }
    if (s < length) Draw(line.mid(s), current_);
  }

 private:
  static bool IsBreak(QChar c) {
    return c == '\t' || c == '\r' || c == ' ' || c == ')' || c == '*' || c == '+' || c == ',' ||
           c == '-' || c == '/' || c == ';' || c == '=' || c == ']' || c == '^';
  }

  // Class 1 is equation text, 2 and 3 are the two kinds of comment. It sets the canvas font, so it
  // has to run before text of that class is measured. Without PrintInColor comments stay black and
  // differ by style alone.
  void SelectClass(int textClass) {
    current_ = textClass;
    QPainter& canvas = *job_.Canvas;
    int style = 1;
    if (textClass == 2) style = Options.SyntaxColorTable[6] + 1;
    if (textClass == 3) style = Options.SyntaxColorTable[7] + 1;
    canvas.setFont(PrinterFont(style, canvas.device()));
    QColor color = Qt::black;
    if (Options.PrintInColor && textClass >= 2)
      color = ColorIndexToColor(Options.SyntaxColorTable[textClass == 2 ? 2 : 3]);
    canvas.setPen(color);
  }

  // The width of the segment after one more character, tabs in columns
  // counted from the left margin.
  int Advance(int segWidth, QChar c) {
    // A tab goes to the next column beyond the current x: with columns of 50, x = 60 leads to 100,
    // and x = 100 to 150. Draw() uses the same rule; if the two differed, lines would break at the
    // wrong place.
    const QFontMetrics fm = job_.Canvas->fontMetrics();
    if (c != '\t') return segWidth + fm.horizontalAdvance(c);
    const int x = x0_ + x1_ + segWidth;
    return (x / tabWidth_ + 1) * tabWidth_ - x0_ - x1_;
  }

  // Draws the text in runs between tabs and moves x1_ to its end, where the next piece begins. The
  // metrics are taken after the class is selected, so they belong to the font in use.
  void Draw(const QString& text, int textClass) {
    if (textClass != current_) SelectClass(textClass);
    const QFontMetrics fm = job_.Canvas->fontMetrics();
    const int y = job_.LineNumber * job_.LineHeight;
    QString run;
    auto flush = [&] {
      if (run.isEmpty()) return;
      job_.DrawText(job_.LeftMargin + x0_ + x1_, y, run);
      x1_ += fm.horizontalAdvance(run);
      run.clear();
    };
    for (QChar c : text) {
      if (c == '\t') {
        flush();
        const int x = x0_ + x1_;
        x1_ = (x / tabWidth_ + 1) * tabWidth_ - x0_;
      } else {
        run += c;
      }
    }
    flush();
  }

  TPrintJob& job_;
  int tabWidth_ = 1;
  int width_ = 0;
  int current_ = 1;
  int depth_ = 0;
  int x0_ = 0;
  int x1_ = 0;
};

}  // namespace

void TEquationForm::Print(TPrintJob& job) {
  if (!job.Canvas) return;
  // The text's own lines are printed, however the window wraps them.
  TEquationLinePrinter printer(job);
  // StopState is refreshed by the line advances inside the loop, so a stop takes effect between
  // two lines of the text. One printer object serves the whole text, since it carries an open
  // comment from line to line; empty lines pass it by and leave that state alone.
  for (QTextBlock b = Editor->document()->begin(); b.isValid() && job.StopState < 2; b = b.next()) {
    QString line = b.text();
    if (line.size() >= 2048) line.truncate(2048);
    if (line.isEmpty()) {
      job.AdvancePrintLine(1);
      job.DrawText(job.LeftMargin, job.LineNumber * job.LineHeight, QStringLiteral(" "));
    } else {
      printer.PrintLine(line);
    }
  }
}

// Prints the selection character by character in plain black, without comment styles.
void TEquationForm::PrintSelection(TPrintJob& job) {
  if (!job.Canvas) return;
  QPainter& canvas = *job.Canvas;
  job.AdvancePrintLine(1);
  canvas.setFont(PrinterFont(1, canvas.device()));
  canvas.setPen(Qt::black);
  canvas.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics fm = canvas.fontMetrics();
  int x = job.LeftMargin;
  const QString selected = Editor->textCursor().selectedText();
  for (QChar c : selected) {
    // Passes over LF, so a CR LF pair moves down one line and not two.
    if (c == '\n') continue;
    if (IsLineBreak(c)) {
      job.AdvancePrintLine(1);
      x = job.LeftMargin;
      continue;
    }
    const bool breakable =
        c == ' ' || c == '+' || c == '-' || c == '/' || c == '*' || c == '(' || c == '{';
    // x includes the left margin. With a margin of 100 and a page width of 1000, the first
    // breakable character beyond x = 800 starts a new line; a space there is dropped. Text without
    // such a character runs on.
    if (x + 2 * job.LeftMargin > job.PageWidth && breakable) {
      job.AdvancePrintLine(1);
      x = job.LeftMargin;
      if (c == ' ') continue;
    }
    // A tab is printed as five spaces here, with no columns.
    const QString text = c == '\t' ? QStringLiteral("     ") : QString(c);
    job.DrawText(x, job.LineNumber * job.LineHeight, text);
    x += fm.horizontalAdvance(text);
  }
}

// ---- Context menu commands ------------------------------------------------------------

void TEquationForm::Comment1Click() {
  // `last` is the last selected character itself, after line breaks at the end are left out so
  // that the closing brace stays on the text's own line.
  QTextCursor c = Editor->textCursor();
  if (!c.hasSelection()) return;
  const int start = c.selectionStart();
  int last = c.selectionEnd() - 1;
  QTextDocument* doc = Editor->document();
  while (last > start && IsLineBreak(doc->characterAt(last))) --last;
  QTextCursor edit(doc);
  edit.beginEditBlock();
  if (last > start && doc->characterAt(start) == '{' && doc->characterAt(last) == '}') {
    // The later position is changed first, because a change at the start would shift it. With
    // "{ab}" at 10 to 13, "ab" is left at 10 and 11, so the range to clear ends before 12, which
    // is last - 1.
    edit.setPosition(last);
    edit.deleteChar();
    edit.setPosition(start);
    edit.deleteChar();
    edit.endEditBlock();
    Editor->PlainRange(start, last - 1);
  } else {
    edit.setPosition(last + 1);
    edit.insertText(QStringLiteral("}"));
    edit.setPosition(start);
    edit.insertText(QStringLiteral("{"));
    // The document reports the edit when the block ends, and EditorChange() moves the looks then;
    // colouring has to wait until after that. For "ab" at 10 and 11 the braces make it 10 to 13,
    // and the half-open end is 14, which is last + 3.
    edit.endEditBlock();
    Editor->CommentRange(start, last + 3, 1);
  }
  c.setPosition(start);
  Editor->setTextCursor(c);
}

void TEquationForm::Cut1Click() { Editor->cut(); }

void TEquationForm::Copy1Click() {
  Editor->copy();
  if (!Automation.MacroRecording) return;
  const int32_t start = Editor->SelStart();
  const int32_t end = start + Editor->SelLength();
  auto lineStart = [&](int32_t line) { return line <= 1 ? 0 : LineOffset(line - 2); };
  const int32_t l1 = Editor->LineFromChar(start) + 1;
  const int32_t l2 = Editor->LineFromChar(end) + 1;
  const int32_t c1 = start - lineStart(l1) + 1;
  const int32_t c2 = end - lineStart(l2);
  RecordMacroLine("COPY Equations L" + std::to_string(l1) + " C" + std::to_string(c1) + ":L" +
                  std::to_string(l2) + " C" + std::to_string(c2));
}

void TEquationForm::Paste1Click() { Editor->paste(); }

void TEquationForm::VariableInfo1Click() {
  if (VariableInfoCommand) VariableInfoCommand();
}

void TEquationForm::Printselection1Click() {
  // If the form has been given its own way to begin a job, that job is used and the engine is left
  // alone.
  if (BeginPrintJob) {
    const QString title = ToQString(PrintTitleFor(Session.ModelFileName));
    std::unique_ptr<TPrintJob> job = BeginPrintJob(title);
    if (job) PrintSelection(*job);
    return;
  }
  TKeepActiveWindow keep;
  if (Automation.PrintingInProgress || !ChooseSelectionPrinter(this)) return;
  Automation.PrintingInProgress = true;
  PrintState.PreviewAction = 0;
  PrintState.PrintToPreview = false;
  ClearError();
  // Qualified to reach the engine's function and not the member of the same name tested above.
  if (!kyv::BeginPrintJob(PrintTitleFor(Session.ModelFileName), 1)) {
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    ClearError();
    AbortPrintJob();
    return;
  }
  // Made after the engine's job has begun, because its constructor copies the canvas and the page
  // figures.
  TEnginePrintJob job;
  PrintSelection(job);
  EndPrintJob();
  Automation.PrintingInProgress = false;
}

// Begins and ends no job itself; that is up to the caller.
void TEquationForm::PrintOnEngine() {
  TEnginePrintJob job;
  Print(job);
}

// ---- The document the compiler reads -----------------------------------------------

std::string TEquationForm::Text() const { return Editor->DocumentText(); }

void TEquationForm::SetText(const std::string& text) { Editor->SetDocumentText(text); }

int32_t TEquationForm::LineCount() const { return Editor->document()->blockCount(); }

int32_t TEquationForm::LineFromChar(int32_t offset) const { return Editor->LineFromChar(offset); }

int32_t TEquationForm::LineStart(int32_t line) const {
  return line < 0 ? 0 : Editor->LineIndex(line);
}

std::string TEquationForm::LineText(int32_t line) const {
  if (line < 0 || line >= LineCount()) return {};
  return FromQString(Editor->document()->findBlockByNumber(line).text());
}

// Selects the line's text without its separator, so the lines around it keep their numbers as long
// as the new text has no line break. The insertion can be undone, and outside a compile
// EditorChange() takes it for an ordinary edit.
void TEquationForm::ReplaceLine(int32_t line, const std::string& text) {
  if (line < 0 || line >= LineCount()) return;
  const QTextBlock block = Editor->document()->findBlockByNumber(line);
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(EditorText(ToQString(text)));
}

// Clears one entry more than there are lines. The array grows when needed but is not shrunk, so a
// shorter model leaves entries beyond that untouched.
void TEquationForm::ClearLineOffsets() {
  const std::size_t used = static_cast<std::size_t>(LineCount()) + 1;
  if (Editor->LineOffsets.size() < used) Editor->LineOffsets.resize(used, 0);
  std::fill(Editor->LineOffsets.begin(), Editor->LineOffsets.begin() + static_cast<long>(used), 0);
}

// Entry `line`, counted from 0, holds the offset where the following line starts. Gaps made by
// growing the array read as 0, the same answer LineOffset() gives for an entry that doesn't exist.
void TEquationForm::SetLineOffset(int32_t line, int32_t nextLineOffset) {
  if (line < 0) return;
  if (static_cast<std::size_t>(line) >= Editor->LineOffsets.size())
    Editor->LineOffsets.resize(static_cast<std::size_t>(line) + 1, 0);
  Editor->LineOffsets[static_cast<std::size_t>(line)] = nextLineOffset;
  // The compiler records each line as it reads it: the moment the progress
  // window learns which line is being compiled.
  if (compiling_ && LineRead) LineRead(line + 1);
}

int32_t TEquationForm::LineOffset(int32_t line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= Editor->LineOffsets.size()) return 0;
  return Editor->LineOffsets[static_cast<std::size_t>(line)];
}

// Remembers caret, selection and scroll position and hides the editor, so that recolouring during
// the compile is not painted piece by piece. EndCompile() is its counterpart.
void TEquationForm::BeginCompile() {
  compiling_ = true;
  rangeShown_ = false;
  const QTextCursor c = Editor->textCursor();
  savedAnchor_ = c.anchor();
  savedPosition_ = c.position();
  savedScroll_ = Editor->verticalScrollBar()->value();
  Editor->BeginHidden();
}

// Puts the user's view back unless ShowRange() has meanwhile put a place on show. The positions
// are held to the end of the text, which may have become shorter.
void TEquationForm::EndCompile(bool restoreView) {
  if (restoreView && !rangeShown_) {
    const int end = Editor->document()->characterCount() - 1;
    QTextCursor c = Editor->textCursor();
    c.setPosition(std::min(savedAnchor_, end));
    c.setPosition(std::min(savedPosition_, end), QTextCursor::KeepAnchor);
    Editor->setTextCursor(c);
    Editor->verticalScrollBar()->setValue(savedScroll_);
  }
  compiling_ = false;
  Editor->EndHidden();
  // EditorChange() returns early during a compile and doesn't keep this length up to date; without
  // the line the next edit would be compared with the length from before.
  Editor->LastTextLength = Editor->document()->characterCount();
}

void TEquationForm::ShowRange(int32_t start, int32_t end) {
  // Another program's command says where its error lies in its reply and in
  // the main window's status line: the caret, the selection and the view
  // stay the user's, who may be typing.
  if (Automation.ClientCommand) return;
  // Tells EndCompile() not to restore the old view over the range shown here. The hiding ends at
  // once, or the selection would not be painted until the compile is over.
  rangeShown_ = true;
  Editor->EndHidden();
  Show();
  if (mdiArea()) mdiArea()->setActiveSubWindow(this);
  Editor->ShowRange(start, end, 0);
}

void TEquationForm::Focus() {
  if (BringForward(this)) Editor->setFocus();
}

void TEquationForm::ColorRange(int32_t start, int32_t end, int32_t style) {
  if (end <= start) return;
  // Takes engine offsets, unlike CommentRange(), which wants editor positions; `end` is not
  // included. Styles other than 2 count as 1.
  Editor->CommentRange(Editor->ToPosition(start), Editor->ToPosition(end), style == 2 ? 2 : 1);
}

void TEquationForm::ClearRangeColor() { Editor->PlainRange(0, Editor->document()->characterCount()); }

}  // namespace kyv
