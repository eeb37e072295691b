// The Equations window: the editor in which the user types the model. It
// marks an unbalanced parenthesis as the user types, shows continuation marks
// for wrapped lines, colours comments when the compiler asks, offers its
// context menu, finds and replaces text and prints the equations. It is the
// document the compiler reads (TEquationDocument).
//
// Document offsets count the bytes of the Windows-1252 text with CR LF line
// breaks, as the compiler sees it; the editor itself holds one character per
// byte (input outside Windows-1252 becomes "?") and one per line break.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compiler/equation_document.h"
#include "platform/qt/gform.h"

class QMenu;
class QAction;
class QPainter;

namespace kyv {

class TEquationForm;

// Colour and style of a run of characters. Colour 0 is the text's black.
struct TCharLook {
  QRgb Color = 0;
  bool HasColor = false;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const TCharLook&) const = default;
};

// The looks of the text as runs keyed by the position where each begins,
// kept in step with edits. Colouring this way stays out of the editor's undo
// history, which holds only the user's edits.
class TLookRuns {
 public:
  void Clear() { runs_.clear(); }
  TCharLook At(int position) const;
  // Applies `change` to every character of [from, to).
  void Change(int from, int to, const std::function<void(TCharLook&)>& change);
  // Text [position, position + removed) became `added` characters that look
  // like `look`.
  void Edit(int position, int removed, int added, const TCharLook& look);
  // Calls `visit` for each run of a look other than plain black inside [from, to).
  void ForEach(int from, int to, const std::function<void(int, int, const TCharLook&)>& visit) const;

 private:
  void Split(int position);
  void Merge();
  std::map<int, TCharLook> runs_;  // an absent key before the first run: plain black
};

class TLookHighlighter : public QSyntaxHighlighter {
 public:
  TLookHighlighter(QTextDocument* document, const TLookRuns& runs);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  const TLookRuns& runs_;
};

// The page an equations print goes onto; the print engine begins the job and
// owns the page layout.
class TPrintJob {
 public:
  virtual ~TPrintJob() = default;
  QPainter* Canvas = nullptr;
  int32_t LineNumber = 0;
  int32_t LineHeight = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t PageWidth = 0;
  int32_t StopState = 0;  // 2 or more: stop printing
  // Adds n lines and begins a new page when fewer than 3 lines remain.
  virtual void AdvancePrintLine(int32_t n) = 0;
  // Draws a run of text whose base line is at the top of line LineNumber.
  virtual void DrawText(int32_t x, int32_t y, const QString& text);
};

// The active job of the print engine.
class TEnginePrintJob : public TPrintJob {
 public:
  TEnginePrintJob();
  void AdvancePrintLine(int32_t n) override;
  void DrawText(int32_t x, int32_t y, const QString& text) override;

 private:
  void Sync();
};

class TOwnerDrawMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int32_t kMaxTextLength = 196608;

  explicit TOwnerDrawMemo(TEquationForm* form);

  // The page margins of the text. Qt reports a format change as an edit of
  // every character; this one changes no text, so no look and no flag moves.
  void SetMargins(qreal documentMargin, qreal rightMargin);

  int32_t LastScrollMax = 0;
  int32_t LastTextLength = 0;
  // Set by the model-file reader while it fills the editor: no painting, no
  // change handling.
  bool SuppressUpdates = false;
  // Entry k: the offset where line k + 1 begins, as the last compile read it.
  std::vector<int32_t> LineOffsets = std::vector<int32_t>(16384, 0);

  // Offsets of the Windows-1252 text and the editor's positions.
  int32_t ToOffset(int position) const;
  int ToPosition(int32_t offset) const;
  int32_t LineFromChar(int32_t offset) const;
  int32_t LineIndex(int32_t line) const;
  int32_t TextLength() const;  // in document offsets

  std::string DocumentText() const;
  void SetDocumentText(const std::string& text);

  // Selects [first, last) and scrolls the line of `first` into the middle;
  // nothing when flag < 0.
  void ShowRange(int32_t first, int32_t last, int32_t flag);
  // Empties the editor with the caret at its start.
  void ResetEditor();
  // Makes [first, last] (offsets, both included) black and plain; a negative
  // last: the whole text.
  void ClearRangeColor(int32_t first, int32_t last);

  // The same on editor positions [from, to).
  void PlainRange(int from, int to);
  void CommentRange(int from, int to, int32_t type);

  const TLookRuns& Looks() const { return looks_; }
  // The look the characters typed next take.
  TCharLook TypingLook() const;

  // The context menu and its items (positions 0 to 8).
  QMenu* PopupMenu1;
  QAction* Comment1;
  QAction* Cut1;
  QAction* Copy1;
  QAction* Paste1;
  QAction* VariableInfo1;
  QAction* Printselection1;

  // Sets the items' states as the menu opens (also trims the selection).
  void PreparePopupMenu();
  // The selection in document offsets.
  int32_t SelStart() const;
  int32_t SelLength() const;
  void SetSelection(int32_t start, int32_t length);

  void EditorChange(int position, int removed, int added);
  void EditorSelectionChange();
  // Marks the innermost unclosed "(" or the first surplus ")" of the caret's line in bold.
  void MarkParentheses();
  // Re-applies the looks after they changed; deferred while the text is hidden.
  void RefreshLooks(int from = 0, int to = -1);
  void BeginHidden();
  void EndHidden();
  bool Hidden() const { return hidden_ > 0; }
  // Tops, in the editor's viewport, of the visible lines that continue a wrapped line.
  std::vector<int> ContinuationLineTops() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Room left, in letters, for inserted text when `replaced` letters go.
  int Room(int replaced) const;
  // How many bytes more than the editor's UTF-16 units the engine's UTF-8
  // text takes before block `block`, and within `text`.
  int32_t UnheldBefore(int block) const;
  static int32_t UnheldWithin(QStringView text);
  void RecolorAll();

  TEquationForm* form_;
  TLookRuns looks_;
  // UnheldBefore's sums per block, made again after an edit; empty while
  // the text holds no such character.
  mutable std::vector<int32_t> unheldBefore_;
  mutable bool unheldKnown_ = false;
  TLookHighlighter* highlighter_;
  int hidden_ = 0;
  bool looksDirty_ = false;
  // Our own text replacements that are not the user's typing.
  bool programEdit_ = false;
  // The highlighter re-draws looks; the text is unchanged.
  bool relooking_ = false;
  // The window has held text since its model was set (opened, made anew):
  // empty now, it was emptied by an edit that Undo may want back.
  bool heldText_ = false;
};

// The strip left of the editor that holds the continuation marks.
class TContinueGutter : public QWidget {
 public:
  explicit TContinueGutter(TEquationForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TEquationForm* form_;
};

class TEquationForm : public TGForm, public TEquationDocument {
  Q_OBJECT
 public:
  explicit TEquationForm(QWidget* parent = nullptr);
  ~TEquationForm() override;

  bool ChangeHandled = false;
  TOwnerDrawMemo* Editor;
  TContinueGutter* Gutter;

  // The compile-progress window is up for a running compile: the editor
  // shows the hourglass. Set by the main window.
  std::function<bool()> CompileRunning;
  // Each line the compiler reads, for the compile-progress window.
  std::function<void(int32_t line)> LineRead;
  // The main window's commands the context menu runs.
  std::function<void()> VariableInfoCommand;
  // The active document window is given up when this window closes.
  std::function<void()> ActivateNextWindow;
  // Begins the job for Print Selection; null when it could not begin.
  std::function<std::unique_ptr<TPrintJob>(const QString& title)> BeginPrintJob;

  void FormActivate();
  void FormResize();
  void ContinueMarks(QPainter& painter);
  void EquationsChanged();
  // A command changed the equations or what they mean (a merged file,
  // another unit system), as typing does: their compile and their Solution
  // go, so a save marks the model unsolved.
  void EquationsChangedByCommand();
  // Finds `text` from the selection start; options bit 1 whole word, bit 2
  // match case. Beeps when there is no further occurrence.
  bool Find(const std::string& text, int32_t options);
  // Returns how many occurrences it replaced.
  int32_t Replace(const std::string& findText, const std::string& replaceText, int32_t options,
                  bool replaceAll);
  void SetFontInfo();
  void Undo();
  // Prints every line onto a job the caller has begun.
  void Print(TPrintJob& job);
  // Prints every line onto the print engine's active job.
  void PrintOnEngine();
  // Prints the selected characters onto a job of their own.
  void PrintSelection(TPrintJob& job);

  void Comment1Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void VariableInfo1Click();
  void Printselection1Click();

  // TEquationDocument
  std::string Text() const override;
  void SetText(const std::string& text) override;
  int32_t LineCount() const override;
  int32_t LineFromChar(int32_t offset) const override;
  int32_t LineStart(int32_t line) const override;
  std::string LineText(int32_t line) const override;
  void ReplaceLine(int32_t line, const std::string& text) override;
  void ClearLineOffsets() override;
  void SetLineOffset(int32_t line, int32_t nextLineOffset) override;
  int32_t LineOffset(int32_t line) const override;
  void BeginCompile() override;
  void EndCompile(bool restoreView) override;
  void ShowRange(int32_t start, int32_t end) override;
  void Focus() override;
  void ColorRange(int32_t start, int32_t end, int32_t style) override;
  void ClearRangeColor() override;

  bool Compiling() const { return compiling_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* client_;
  bool compiling_ = false;
  bool rangeShown_ = false;
  int savedAnchor_ = 0;
  int savedPosition_ = 0;
  int savedScroll_ = 0;
};

// Sets the Equations editor's 15 tab stops from Options.TabWidth (only
// when they changed).
void ApplyEquationsTabStops(QPlainTextEdit& editor);

}  // namespace kyv
