// Formatted text in the Diagram: the editor control that edit mode shows over
// each formatted-text object, the conversion between its QTextDocument and
// the RTF source the object keeps, the formatting commands of its pop-up
// menu, the Insert Variable dialog and the drawing of the text at any scale.
#pragma once

#include <QDialog>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "diagram/drawing_object.h"
#include "diagram/rich_text.h"

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QMenu;
class QPainter;
class QTextDocument;

namespace kyv {

class TDiagramForm;

// The baseline offset of a character in twips, kept beside Qt's percentage
// so that the sub- and superscript commands work on exact heights.
inline constexpr int kRichOffsetProperty = 0x100000 + 1;

// Fills a document from the rich text; with pixelFonts the sizes become
// pixels of a 96-dpi screen (for drawing at a scale), else points. Tab stops
// are placed at dpi pixels per inch.
void LoadRichDocument(QTextDocument& document, const TRichDocument& rich, bool pixelFonts = false,
                      int dpi = 96);
// The document as rich text; tab stops are converted at dpi pixels per inch.
TRichDocument RichDocumentOf(const QTextDocument& document, int dpi = 96);

// The face that "Default" of the Font menu gives, and the size of new text.
QFont DefaultRichFont();

class TmyRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit TmyRichEdit(QWidget* parent);

  int32_t OwnerObject = -1;  // index in Diagram.Objects; -1 for the dialog's editor
  std::string LoadedSource;  // the source as last loaded or stored
  // The right button: the caller's pop-up menu at a global point.
  std::function<void(TmyRichEdit*, QPoint)> RightButtonDown;

  // The source of the owner object into the editor.
  void CopytoLines();
  // The editor's content as the owner object's source.
  void CopyfromLines();
  // The content as RTF.
  std::string SourceText() const;
  // The selected characters as RTF; empty when none are selected.
  std::string SelectedSourceText() const;
  // Rich text in place of the selection, with its own formats.
  void InsertSourceText(const std::string& rtf);
  // Cut and Copy of the selected characters, and Paste, through the program's
  // clipboard: rich text for the Diagram and rich editors, plain text for the rest.
  void CopyToClipboard(bool cut);
  void PasteFromClipboard();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A drag of characters carries the same rich text as the clipboard.
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  // Clicks stay with the editor, never reaching the Diagram beneath it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The commands of the formatted-text pop-up on an editor's selection.
inline const char* const kRichFaces[9] = {"Default", "MS Sans Serif", "Arial", "Times New Roman",
                                          "Courier New", "MS LineDraw", "Century SchoolBk",
                                          "Bookman Old Style", "Symbol"};
inline constexpr int32_t kRichSizes[6] = {8, 10, 12, 14, 16, 18};
inline constexpr int32_t kRichColours[6] = {0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x808080, 0xFFFFFF};
void DefaultFontRTFClick(QTextEdit* edit, int32_t tag);
void BoldRTFClick(QTextEdit* edit, int32_t tag);  // 1 bold, 2 italic, 3 underline
void SubscriptRTFClick(QTextEdit* edit);
void SuperscriptRTFClick(QTextEdit* edit);
void S8Click(QTextEdit* edit, int32_t points);
void SSmallerClick(QTextEdit* edit);
void SLargerClick(QTextEdit* edit);
void ColorRTFClick(QTextEdit* edit, int32_t tag);
// The selection's character height and baseline offset in twips.
void SelectionScript(const QTextEdit* edit, int32_t& heightTwips, int32_t& offsetTwips);

// Builds the pop-up menu of a formatted text; the check marks of the Font,
// Style and Size entries follow the selection as each opens.
QMenu* BuildRichEdPopup(QTextEdit* edit, QWidget* parent, const std::function<void()>& properties,
                        const std::function<void()>& insertVariable);

// Draws a formatted text into its rectangle (output pixels) at a scale,
// round(5 x scale) pixels inside it; in use mode its placeholders show values.
void RenderRichText(QPainter& painter, const TDrawingObject& object, const QRect& box, double drawScale,
                    bool useMode);

class TInsertVarintoRTFDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertVarintoRTFDlg(QWidget* parent = nullptr);
  QListWidget* ListBox1;
  QCheckBox* HideArrayElmtsCB;
  QButtonGroup* InsertTypeRB;
  int32_t InsertType = 1;
  int32_t InsertVariable = 0;
  void FillVarList();
  void accept() override;
  // The placeholder text of the choice ("#", type, name, blank); empty when none.
  std::string Placeholder() const;
};

// The editors of one Diagram window's formatted texts.
class TRichTextEditors : public QObject {
  Q_OBJECT
 public:
  explicit TRichTextEditors(TDiagramForm* form);
  // Edit mode: an editor over each formatted text of the window, holding its
  // source; use mode: none shown. Texts that fill the window follow its width.
  void Sync();
  TmyRichEdit* EditorOf(int32_t object) const;
  // Widens every full-width formatted text of the window; true when one changed.
  bool FillWindowWidths();
  int32_t RichTextObject = -1;
  void ShowPopup(TmyRichEdit* edit, QPoint global);
  // Inserts a placeholder chosen in TInsertVarintoRTFDlg; tests answer it.
  std::function<std::string(QWidget* parent)> AskPlaceholder;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDiagramForm* form_;
  std::vector<TmyRichEdit*> editors_;
};

// A new formatted-text object of a window with the dialog's text.
TDrawingObject NewFormattedTextObject(int16_t window, const std::string& source);

}  // namespace kyv
