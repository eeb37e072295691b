// The formatted-text editor of the Diagram: the control over each object, RTF
// to and from its document, its formatting menu and Insert Variable.

#include "diagram/ui/rich_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/text_codec.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_layout.h"
#include "diagram/diagram_model.h"
#include "diagram/rich_text_placeholders.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/set_tabs_dialog.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

// Converts formatted text between RTF, a neutral TRichDocument and a QTextDocument, and lets the
// user edit it in place. In edit mode TRichTextEditors::Sync lays a TmyRichEdit over each
// formatted-text object of its window; each change of text is written back to Diagram.Objects as
// RTF, and LoadedSource keeps Sync from loading that same text again. Editors refer to objects by
// index, which must be renewed when the list changes. The menu commands merge character formats
// into the selection, while RenderRichText paints an object without an editor and, in use mode,
// with its placeholders filled in.
QColor FromWindows(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Red sits in the lowest byte, the reverse of the usual RRGGBB order: pure red gives 255 and pure
// blue 16711680.
int32_t ToWindows(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

bool IsSymbolFace(const std::string& face) {
  std::string upper = face;
  // toupper is undefined for negative values, which a plain char above 127 may have, hence the
  // cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "SYMBOL";
}

// Empty when the format names no family; callers that need a face then fall back to the document's
// default font.
QString FaceOf(const QTextCharFormat& f) {
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

// What a character of the Symbol face shows: its letters are the Greek ones.
QString SymbolCharacter(char c) {
  // Indexed by the letter's distance from A, with 26 entries in the order of the Symbol face, not
  // of the Greek alphabet: G gives Γ and Q gives Θ.
  static const char16_t kUpper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
  static const char16_t kLower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
  if (c >= 'A' && c <= 'Z') return QString(QChar(kUpper[c - 'A']));
  if (c >= 'a' && c <= 'z') return QString(QChar(kLower[c - 'a']));
  return QString::fromStdString(SymbolToUtf8(c));
}

// Qt's offset is a percentage of the character's height.
void SetOffset(QTextCharFormat& f, int32_t heightTwips, int32_t offsetTwips) {
  // The exact twips are kept as a property, because the percentage below depends on the height and
  // cannot be read back without it. RichDocumentOf and SelectionScript read this property.
  f.setProperty(kRichOffsetProperty, offsetTwips);
  // An offset of 60 twips on a height of 240 gives 25 percent. A height of zero or less gives no
  // offset instead of a division by zero.
  f.setBaselineOffset(offsetTwips == 0 || heightTwips <= 0 ? 0.0 : 100.0 * offsetTwips / heightTwips);
}

}  // namespace

QFont DefaultRichFont() {
  QFont font(QString::fromLatin1(kRichDefaultFace));
  // kRichDefaultSize is in half-points, so halving it gives points.
  font.setPointSizeF(kRichDefaultSize / 2.0);
  return font;
}

// Replaces the whole content of the document. With pixelFonts the sizes are fixed in pixels for
// painting; without it they stay in points, which RichDocumentOf needs to read them back.
void LoadRichDocument(QTextDocument& document, const TRichDocument& rich, bool pixelFonts, int dpi) {
  document.clear();
  document.setDefaultFont(DefaultRichFont());
  QTextCursor cursor(&document);
  // An inch has 1440 twips: at 96 dpi a tab at 720 twips lands at 48 pixels.
  const qreal pixelsPerTwip = std::max(1, dpi) / 1440.0;
  for (std::size_t p = 0; p < rich.Paragraphs.size(); ++p) {
    const TRichParagraph& para = rich.Paragraphs[p];
    QTextBlockFormat block;
    QList<QTextOption::Tab> tabs;
    for (int32_t t : para.Tabs) tabs.append(QTextOption::Tab(t * pixelsPerTwip, QTextOption::LeftTab));
    block.setTabPositions(tabs);
    // A cleared document still has one empty block. The first paragraph takes it over; inserting a
    // block for it too would leave an empty line on top.
    if (p == 0)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block);
    for (const TRichRun& run : para.Runs) {
      const TRichCharFormat& r = run.Format;
      QTextCharFormat f;
      f.setFontFamilies(QStringList{QString::fromStdString(r.Face)});
      if (pixelFonts) {
        QFont font;
        // Size is in half-points, and at 96 dpi one half-point is two thirds of a pixel: 24, or 12
        // points, gives 16 pixels. At least 1, as Qt rejects a pixel size of zero.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(r.Size * 2 / 3.0))));
        f.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
      } else {
        f.setFontPointSize(r.Size / 2.0);
      }
      f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(r.Italic);
      f.setFontUnderline(r.Underline);
      // Colour 0 leaves the foreground unset, so the text takes the colour of the palette it is
      // drawn with; RichDocumentOf turns an unset foreground back into 0.
      if (r.Color != 0) f.setForeground(FromWindows(r.Color));
      // Size and Offset are half-points, and ten twips make one half-point, hence both factors.
      if (r.Offset != 0) SetOffset(f, r.Size * 10, r.Offset * 10);
      if (r.Script == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
      if (r.Script == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
      QString text = QString::fromStdString(run.Text);
      // Without a Symbol face on this system the letters show as the Greek they stand for.
      if (pixelFonts && IsSymbolFace(r.Face)) {
        text.clear();
        // SymbolCharacter takes single bytes, so the UTF-8 text is first brought down to one byte
        // per character.
        for (char c : Utf8ToCp1252Only(run.Text)) text += SymbolCharacter(c);
        f.setFontFamilies(QStringList{QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
      }
      cursor.insertText(text, f);
    }
    // Keeps an empty paragraph from carrying on the character format of the run before it.
    if (para.Runs.empty() && p > 0) cursor.setCharFormat(QTextCharFormat());
  }
}

// The way back from LoadRichDocument, one paragraph per block. The dpi must be the one used for
// loading, or the tab stops move.
TRichDocument RichDocumentOf(const QTextDocument& document, int dpi) {
  TRichDocument rich;
  const QFont base = document.defaultFont();
  const qreal twipsPerPixel = 1440.0 / std::max(1, dpi);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    TRichParagraph para;
    for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
      para.Tabs.push_back(static_cast<int32_t>(std::lround(tab.position * twipsPerPixel)));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      TRichCharFormat r;
      const QString face = FaceOf(f);
      r.Face = (face.isEmpty() ? base.family() : face).toStdString();
      // fontPointSize is 0 when the format sets no size in points; the default font's size then
      // applies.
      const qreal points = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
      // Back to half-points: 10.5 points become 21.
      r.Size = std::max(1, static_cast<int32_t>(std::lround(points * 2)));
      r.Bold = f.fontWeight() >= QFont::DemiBold;
      r.Italic = f.fontItalic();
      r.Underline = f.fontUnderline();
      r.Color = f.foreground().style() == Qt::NoBrush ? 0 : ToWindows(f.foreground().color());
      const int32_t offset = f.property(kRichOffsetProperty).toInt();
      // Twips to half-points, rounded alike on both sides of zero: 65 gives 7 and -65 gives -7.
      // Adding 5 to the negative value directly would give -6.
      r.Offset = offset >= 0 ? (offset + 5) / 10 : -((-offset + 5) / 10);
      if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) r.Script = 1;
      if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) r.Script = 2;
      QString text = fragment.text();
      // This character marks an embedded object such as a picture, which has no text to write.
      text.remove(QChar::ObjectReplacementCharacter);
      AppendRun(para, r, text.toStdString());
    }
    rich.Paragraphs.push_back(std::move(para));
  }
  return rich;
}

// ---- The editor --------------------------------------------------------------------------

TmyRichEdit::TmyRichEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("RichEdit"));
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // Tab types a tab character instead of moving to the next control, so the tab stops can be used.
  setTabChangesFocus(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDefaultFont(DefaultRichFont());
  // The gap around the text comes from the editor's own geometry in Sync, so the document adds
  // none.
  document()->setDocumentMargin(0);
  setCurrentFont(DefaultRichFont());
}

// Loads the owner's RTF into the editor. An editor bound to no object, or to an index past the
// end, is left as it is.
void TmyRichEdit::CopytoLines() {
  if (OwnerObject < 0 || OwnerObject >= static_cast<int32_t>(Diagram.Objects.size())) return;
  const std::string& source = Diagram.Objects[static_cast<std::size_t>(OwnerObject)].RichText;
  // Loading would otherwise emit textChanged, whose handler writes the text back to the object and
  // marks the model as changed although nothing was typed.
  const QSignalBlocker quiet(this);
  LoadRichDocument(*document(), ReadRichText(source), false, logicalDpiX() > 0 ? logicalDpiX() : 96);
  document()->setDocumentMargin(0);
  document()->setModified(false);
  // Sync compares this with the object's text to tell whether a reload is needed.
  LoadedSource = source;
  if (parentWidget()) parentWidget()->update();
}

// Uses the same dpi and the same fallback of 96 as CopytoLines, so tab stops keep their places
// through loading and writing.
std::string TmyRichEdit::SourceText() const {
  return WriteRichText(RichDocumentOf(*document(), logicalDpiX() > 0 ? logicalDpiX() : 96));
}

void TmyRichEdit::CopyfromLines() {
  if (OwnerObject < 0 || OwnerObject >= static_cast<int32_t>(Diagram.Objects.size())) return;
  TDrawingObject& o = Diagram.Objects[static_cast<std::size_t>(OwnerObject)];
  // The index may have come to name an object of another kind, whose text must not be overwritten.
  if (o.Kind != okFormattedText) return;
  o.RichText = SourceText();
  // Without this, the next Sync would see a difference after each keystroke and reload the text,
  // losing the caret and the undo history.
  LoadedSource = o.RichText;
}

std::string TmyRichEdit::SelectedSourceText() const {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection()) return {};
  QTextDocument part;
  // RichDocumentOf takes missing faces and sizes from the document's default font, so the
  // temporary document needs the same one.
  part.setDefaultFont(document()->defaultFont());
  QTextCursor(&part).insertFragment(QTextDocumentFragment(selection));
  return WriteRichText(RichDocumentOf(part, logicalDpiX() > 0 ? logicalDpiX() : 96));
}

void TmyRichEdit::InsertSourceText(const std::string& rtf) {
  QTextDocument part;
  part.setDefaultFont(document()->defaultFont());
  LoadRichDocument(part, ReadRichText(rtf), false, logicalDpiX() > 0 ? logicalDpiX() : 96);
  // Inserting a fragment replaces the current selection, as a paste is expected to do.
  textCursor().insertFragment(QTextDocumentFragment(&part));
  ensureCursorVisible();
}

void TmyRichEdit::CopyToClipboard(bool cut) {
  // With nothing selected the clipboard keeps what it holds.
  if (!textCursor().hasSelection()) return;
  platform::ClipboardContent content;
  content.Rtf = SelectedSourceText();
  // The plain text is derived from the RTF, so both forms describe the same selection.
  content.Text = ClipboardPlainText(content.Rtf);
  platform::UI().SetClipboardContent(content);
  // In a read-only editor Cut works as Copy.
  if (cut && !isReadOnly()) textCursor().removeSelectedText();
}

void TmyRichEdit::PasteFromClipboard() {
  if (isReadOnly()) return;
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  // RTF is preferred, since it carries the formatting; plain text is used only when there is none.
  if (!content.Rtf.empty())
    InsertSourceText(content.Rtf);
  else if (!content.Text.empty())
    // Plain text takes the format where it lands, as typing would.
    insertPlainText(QString::fromStdString(content.Text));
}

// Sends the clipboard keys through the platform clipboard, the same way as the menu entries. Other
// keys, typing included, go to QTextEdit.
void TmyRichEdit::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
    CopyToClipboard(event == QKeySequence::Cut);
    event->accept();
    return;
  }
  if (event == QKeySequence::Paste) {
    PasteFromClipboard();
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

// QTextEdit calls this when a selection is dragged and in its own copy. The caller takes ownership
// of the returned object.
QMimeData* TmyRichEdit::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  const std::string rtf = SelectedSourceText();
  data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf));
  data->setText(QString::fromStdString(ClipboardPlainText(rtf)));
  return data;
}

// Has to accept the same formats that insertFromMimeData can handle.
bool TmyRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasFormat(QStringLiteral("text/rtf")) || source->hasText();
}

void TmyRichEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  if (source->hasFormat(QStringLiteral("text/rtf")))
    InsertSourceText(source->data(QStringLiteral("text/rtf")).toStdString());
  else if (source->hasText())
    insertPlainText(source->text());
}

void TmyRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  // A handler, when set, replaces Qt's standard menu entirely.
  if (RightButtonDown) {
    RightButtonDown(this, event->globalPos());
    event->accept();
    return;
  }
  QTextEdit::contextMenuEvent(event);
}

void TmyRichEdit::mousePressEvent(QMouseEvent* event) {
  QTextEdit::mousePressEvent(event);
  // An ignored mouse event would go on to the parent widget. Accepting it in all three handlers
  // keeps clicks in the text from reaching the canvas below.
  event->accept();
}

void TmyRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  event->accept();
}

void TmyRichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextEdit::mouseDoubleClickEvent(event);
  event->accept();
}

// ---- Commands ----------------------------------------------------------------------------

namespace {

QTextCharFormat SelectionFormat(const QTextEdit* edit) {
  QTextCursor c = edit->textCursor();
  if (c.hasSelection()) {
    // The format of the first selected character, as the selection reports it.
    QTextCursor first(edit->document());
    // A cursor reports the format of the character before it, so it has to stand one past the
    // start: for a selection from 4 to 9 it goes to 5 and reports character 4.
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
  }
  return c.charFormat();
}

// A size of 0 means that the format sets none, so the size in use is the default font's.
qreal PointsOf(const QTextEdit* edit, const QTextCharFormat& f) {
  return f.fontPointSize() > 0 ? f.fontPointSize() : edit->document()->defaultFont().pointSizeF();
}

// On the selection, or on what is typed next when nothing is selected.
void Merge(QTextEdit* edit, const QTextCharFormat& f) { edit->mergeCurrentCharFormat(f); }

}  // namespace

// Reports twips, the unit ToggleScript is given: a 12 point character has height 240. The offset
// is 0 for text that had none set.
void SelectionScript(const QTextEdit* edit, int32_t& height, int32_t& offset) {
  const QTextCharFormat f = SelectionFormat(edit);
  height = static_cast<int32_t>(std::lround(PointsOf(edit, f) * 20));
  offset = f.property(kRichOffsetProperty).toInt();
}

void DefaultFontRTFClick(QTextEdit* edit, int32_t tag) {
  QTextCharFormat f;
  // Tag 0, the first menu entry, and anything outside 1 to 8 choose the document's default face.
  const QString face = tag <= 0 || tag > 8 ? edit->document()->defaultFont().family()
                                           : QString::fromLatin1(kRichFaces[tag]);
  f.setFontFamilies(QStringList{face});
  Merge(edit, f);
}

// Tag 1 is bold, 2 italic and 3 underline. The first selected character decides the direction, so
// a mixed selection becomes uniform: if it starts bold, all of it turns normal.
void BoldRTFClick(QTextEdit* edit, int32_t tag) {
  const QTextCharFormat now = SelectionFormat(edit);
  QTextCharFormat f;
  if (tag == 1) f.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
  if (tag == 2) f.setFontItalic(!now.fontItalic());
  if (tag == 3) f.setFontUnderline(!now.fontUnderline());
  Merge(edit, f);
}

namespace {

void Script(QTextEdit* edit, bool superscript) {
  int32_t height = 0, offset = 0;
  SelectionScript(edit, height, offset);
  ToggleScript(height, offset, superscript);
  QTextCharFormat f;
  f.setFontPointSize(height / 20.0);
  // The percentage is computed from the height left by ToggleScript, so this has to come after the
  // toggle. Size and offset go into one merge and are undone together.
  SetOffset(f, height, offset);
  Merge(edit, f);
}

void SetPoints(QTextEdit* edit, qreal points) {
  // Keeps "smaller" from going below one point; the text then stays as it is.
  if (points < 1) return;
  QTextCharFormat f;
  f.setFontPointSize(points);
  Merge(edit, f);
}

}  // namespace

void SubscriptRTFClick(QTextEdit* edit) { Script(edit, false); }
void SuperscriptRTFClick(QTextEdit* edit) { Script(edit, true); }
void S8Click(QTextEdit* edit, int32_t points) { SetPoints(edit, points); }
// One point less than the first selected character, applied to the whole selection: a mix starting
// at 12 points becomes 11 throughout. "larger" works the same way upward.
void SSmallerClick(QTextEdit* edit) { SetPoints(edit, PointsOf(edit, SelectionFormat(edit)) - 1); }
void SLargerClick(QTextEdit* edit) { SetPoints(edit, PointsOf(edit, SelectionFormat(edit)) + 1); }

void ColorRTFClick(QTextEdit* edit, int32_t tag) {
  QTextCharFormat f;
  // The clamp keeps the tag within the six colours that the menu offers.
  f.setForeground(FromWindows(kRichColours[std::clamp(tag, 0, 5)]));
  Merge(edit, f);
}

// Builds the menu for the editor's state at this moment; Cut, Copy and Undo are enabled or not
// once, here, so a new menu is needed for each opening. The check marks are refreshed when a
// submenu opens.
QMenu* BuildRichEdPopup(QTextEdit* edit, QWidget* parent, const std::function<void()>& properties,
                        const std::function<void()>& insertVariable) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("RichEdPopup"));
  menu->addAction(QStringLiteral("Properties"), menu, [properties] { if (properties) properties(); })
      ->setEnabled(static_cast<bool>(properties));
  menu->addSeparator();
  menu->addAction(QStringLiteral("Insert Variable"), menu, [insertVariable] { if (insertVariable) insertVariable(); });
  menu->addSeparator();
  const bool selected = edit->textCursor().hasSelection();
  // The Diagram's own editor uses the platform clipboard; any other QTextEdit uses Qt's slots.
  if (auto* rich = qobject_cast<TmyRichEdit*>(edit)) {
    menu->addAction(QStringLiteral("Cut"), rich, [rich] { rich->CopyToClipboard(true); })->setEnabled(selected);
    menu->addAction(QStringLiteral("Copy"), rich, [rich] { rich->CopyToClipboard(false); })->setEnabled(selected);
    menu->addAction(QStringLiteral("Paste"), rich, [rich] { rich->PasteFromClipboard(); });
  } else {
    menu->addAction(QStringLiteral("Cut"), edit, &QTextEdit::cut)->setEnabled(selected);
    menu->addAction(QStringLiteral("Copy"), edit, &QTextEdit::copy)->setEnabled(selected);
    menu->addAction(QStringLiteral("Paste"), edit, &QTextEdit::paste);
  }
  menu->addAction(QStringLiteral("Undo"), edit, &QTextEdit::undo)->setEnabled(edit->document()->isUndoAvailable());
  menu->addSeparator();

  QMenu* font = menu->addMenu(QStringLiteral("Font"));
  font->setObjectName(QStringLiteral("FontRTF"));
  std::vector<QAction*> faces;
  for (int32_t tag = 0; tag <= 8; ++tag) {
    if (tag == 1) font->addSeparator();
    QAction* a = font->addAction(QString::fromLatin1(kRichFaces[tag]), edit,
                                 [edit, tag] { DefaultFontRTFClick(edit, tag); });
    a->setCheckable(true);
    faces.push_back(a);
  }
  // A checkable action flips its mark when chosen, whatever the text does, so the marks are worked
  // out again at each opening. Entry 0 stands for the default and is not ticked.
  QObject::connect(font, &QMenu::aboutToShow, font, [edit, faces] {
    const QString face = FaceOf(SelectionFormat(edit)).toUpper();
    for (std::size_t k = 0; k < faces.size(); ++k)
      faces[k]->setChecked(k > 0 && QString::fromLatin1(kRichFaces[k]).toUpper() == face);
  });

  QMenu* style = menu->addMenu(QStringLiteral("Style"));
  style->setObjectName(QStringLiteral("StyleRTF"));
  std::vector<QAction*> styles;
  int32_t tag = 1;
  for (const char* name : {"Bold", "Italic", "Underline"}) {
    // The tag is captured by value; by reference, all three actions would see the count left after
    // the loop.
    QAction* a = style->addAction(QString::fromLatin1(name), edit, [edit, tag] { BoldRTFClick(edit, tag); });
    a->setCheckable(true);
    styles.push_back(a);
    ++tag;
  }
  style->addSeparator();
  style->addAction(QStringLiteral("Subscript"), edit, [edit] { SubscriptRTFClick(edit); });
  style->addAction(QStringLiteral("Superscript"), edit, [edit] { SuperscriptRTFClick(edit); });
  QObject::connect(style, &QMenu::aboutToShow, style, [edit, styles] {
    const QTextCharFormat f = SelectionFormat(edit);
    styles[0]->setChecked(f.fontWeight() >= QFont::DemiBold);
    styles[1]->setChecked(f.fontItalic());
    styles[2]->setChecked(f.fontUnderline());
  });

  QMenu* size = menu->addMenu(QStringLiteral("Size"));
  size->setObjectName(QStringLiteral("SizeRTF"));
  std::vector<QAction*> sizes;
  for (int32_t points : kRichSizes) {
    QAction* a = size->addAction(QString::number(points), edit, [edit, points] { S8Click(edit, points); });
    a->setCheckable(true);
    sizes.push_back(a);
  }
  size->addSeparator();
  size->addAction(QStringLiteral("smaller"), edit, [edit] { SSmallerClick(edit); });
  size->addAction(QStringLiteral("larger"), edit, [edit] { SLargerClick(edit); });
  QObject::connect(size, &QMenu::aboutToShow, size, [edit, sizes] {
    const qreal points = PointsOf(edit, SelectionFormat(edit));
    // Sizes are fractional in Qt and compared with a tolerance; a size between the listed ones,
    // such as 10.5, ticks nothing.
    for (std::size_t k = 0; k < sizes.size(); ++k) sizes[k]->setChecked(std::abs(points - kRichSizes[k]) < 0.01);
  });

  QMenu* colour = menu->addMenu(QStringLiteral("Color"));
  colour->setObjectName(QStringLiteral("ColorRTF"));
  int32_t c = 0;
  // The names stand in the order of kRichColours, since the running number picks both the swatch
  // and the colour applied.
  for (const char* name : {"Black", "Red", "Green", "Blue", "Gray", "White"}) {
    QPixmap swatch(12, 12);
    swatch.fill(FromWindows(kRichColours[c]));
    colour->addAction(QIcon(swatch), QString::fromLatin1(name), edit, [edit, c] { ColorRTFClick(edit, c); });
    ++c;
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Tabs"), edit, [edit] { Tabs1Click(edit); });
  return menu;
}

// ---- Drawing -----------------------------------------------------------------------------

void RenderRichText(QPainter& painter, const TDrawingObject& object, const QRect& box, double drawScale,
                    bool useMode) {
  if (object.RichText.empty() || drawScale <= 0) return;
  // The same inset of 5 that Sync gives the editor, but scaled, so the text sits in the same place
  // in both modes.
  const int m = static_cast<int>(std::lround(5 * drawScale));
  const QRect inner = box.normalized().adjusted(m, m, -m, -m);
  if (inner.width() <= 0 || inner.height() <= 0) return;
  TRichDocument rich;
  // Placeholders are replaced only in use mode. If that reports failure, the text is shown as
  // written.
  if (!useMode || !ProcessPlaceholders(object.RichText, MainProgramPlaceholders(), rich))
    rich = ReadRichText(object.RichText);
  QTextDocument document;
  LoadRichDocument(document, rich, true);
  document.setDocumentMargin(0);
  // The layout is done in unscaled units and only the painter is scaled, so lines break alike at
  // any scale: 300 pixels at scale 2 are laid out as 150.
  const QSizeF page(inner.width() / drawScale, inner.height() / drawScale);
  document.setTextWidth(page.width());
  painter.save();
  painter.translate(inner.topLeft());
  painter.scale(drawScale, drawScale);
  const QRectF clip(QPointF(0, 0), page);
  // Intersecting keeps a clip the caller has set; text too long for the box is cut off at its
  // edge.
  painter.setClipRect(clip, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  // Text without a colour of its own is drawn black, whatever palette the application uses.
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
  painter.restore();
}

// ---- Insert Variable ---------------------------------------------------------------------

TInsertVarintoRTFDlg::TInsertVarintoRTFDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InsertVarintoRTFDlg"));
  setWindowTitle(QStringLiteral("Insert Variable into Formatted Text"));
  setMinimumWidth(360);  // the caption is read whole
  ListBox1 = new QListWidget;
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  HideArrayElmtsCB = new QCheckBox(QStringLiteral("Hide array variables"));
  auto* group = new QGroupBox(QStringLiteral("Insertion type"));
  auto* groupLayout = new QVBoxLayout(group);
  InsertTypeRB = new QButtonGroup(this);
  int id = 0;
  for (const char* caption : {"Value only", "Value and units", "Variable name=value", "Units only"}) {
    auto* b = new QRadioButton(QString::fromLatin1(caption));
    // The ids run from 0 in caption order; accept adds 1 to get the type digit of the placeholder.
    InsertTypeRB->addButton(b, id++);
    groupLayout->addWidget(b);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TInsertVarintoRTFDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(HideArrayElmtsCB, &QCheckBox::toggled, this, &TInsertVarintoRTFDlg::FillVarList);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TInsertVarintoRTFDlg::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox1);
  layout->addWidget(HideArrayElmtsCB);
  layout->addWidget(group);
  layout->addWidget(buttons);
  InsertTypeRB->button(0)->setChecked(true);
  FillVarList();
}

void TInsertVarintoRTFDlg::FillVarList() {
  ListBox1->clear();
  const TProgramUnit* main = Model.MainProgramUnit;
  // Variables are numbered from 1. Without a main program unit the list stays empty.
  for (int32_t i = 1; main && i <= main->VariableCount(); ++i) {
    const std::string& name = main->Variable(i).Name;
    if (name.empty() || name[0] == '@') continue;
    // An array element is recognised by its closing bracket, as in A[1].
    if (HideArrayElmtsCB->isChecked() && name.back() == ']') continue;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto* row = new QListWidgetItem(QString::fromStdString(upper));
    // Skipped variables make rows and numbers differ: if variable 1 is left out, row 0 holds 2.
    // The number is therefore kept with the row.
    row->setData(Qt::UserRole, i);
    ListBox1->addItem(row);
  }
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TInsertVarintoRTFDlg::accept() {
  InsertType = InsertTypeRB->checkedId() + 1;
  // With no current row the number is 0, for which Placeholder returns an empty string.
  InsertVariable = ListBox1->currentItem() ? ListBox1->currentItem()->data(Qt::UserRole).toInt() : 0;
  QDialog::accept();
}

std::string TInsertVarintoRTFDlg::Placeholder() const {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main || InsertVariable <= 0 || InsertVariable > main->VariableCount()) return {};
  // Type 2 with variable T[1] gives "#2T[1] " with a closing space. The name is taken from the
  // model, not in the capitals shown in the list.
  return "#" + std::to_string(InsertType) + main->Variable(InsertVariable).Name + " ";
}

// ---- The editors of a window -------------------------------------------------------------

TRichTextEditors::TRichTextEditors(TDiagramForm* form) : QObject(form), form_(form) {
  form_->Scroll->viewport()->installEventFilter(this);
  // A replaceable step, so the question can be answered without this dialog. An empty string means
  // that nothing is to be inserted.
  AskPlaceholder = [](QWidget* parent) {
    TInsertVarintoRTFDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::string();
    return dialog.Placeholder();
  };
}

TmyRichEdit* TRichTextEditors::EditorOf(int32_t object) const {
  // A hidden editor is one kept for reuse, or its window is not showing, so it does not count.
  for (TmyRichEdit* e : editors_)
    if (e->OwnerObject == object && e->isVisible()) return e;
  return nullptr;
}

// Stretches the marked objects to the window's width and reports whether any changed, so that
// eventFilter lays out again only when needed.
bool TRichTextEditors::FillWindowWidths() {
  const int client = form_->Scroll->viewport()->width();
  bool changed = false;
  for (TDrawingObject& o : Diagram.Objects) {
    if (o.Kind != okFormattedText || o.Window != form_->WindowNumber || !o.FillWindowWidth) continue;
    // Leaves 10 pixels free at the right but keeps at least 20 of width: in a view of 500 the edge
    // is 490, and an object starting at 485 ends at 505.
    const int right = std::max<int>(o.Rect.Left + 20, client - 10);
    if (o.Rect.Right == right) continue;
    o.Rect.Right = static_cast<int16_t>(right);
    changed = true;
  }
  return changed;
}

bool TRichTextEditors::eventFilter(QObject* watched, QEvent* event) {
  // The order of the tests matters: FillWindowWidths changes objects, so it may run only for a
  // resize of this viewport. The event is then passed on as usual.
  if (event->type() == QEvent::Resize && watched == form_->Scroll->viewport() && FillWindowWidths())
    form_->Relayout();
  return QObject::eventFilter(watched, event);
}

// Gives each formatted-text object of the window an editor, reusing those made before. The widths
// come first, because the geometry below is taken from the object rectangles.
void TRichTextEditors::Sync() {
  FillWindowWidths();
  std::size_t k = 0;
  if (form_->EditMode()) {
    for (std::size_t i = 0; i < Diagram.Objects.size(); ++i) {
      const TDrawingObject& o = Diagram.Objects[i];
      if (o.Kind != okFormattedText || o.Window != form_->WindowNumber) continue;
      if (k == editors_.size()) {
        auto* e = new TmyRichEdit(form_->Canvas);
        // The object draws no background of its own: what lies under it shows.
        QPalette clear = e->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        e->setPalette(clear);
        e->viewport()->setAutoFillBackground(false);
        e->RightButtonDown = [this](TmyRichEdit* edit, QPoint at) { ShowPopup(edit, at); };
        connect(e, &QTextEdit::textChanged, this, [e] {
          // Guards against an editor that is unbound or whose index lies past a shortened list,
          // before the model is marked as changed.
          if (e->OwnerObject < 0 || e->OwnerObject >= static_cast<int32_t>(Diagram.Objects.size())) return;
          e->CopyfromLines();
          AppState.ModelSaved = false;
        });
        editors_.push_back(e);
      }
      TmyRichEdit* e = editors_[k++];
      const bool rebound = e->OwnerObject != static_cast<int32_t>(i);
      // Has to come before CopytoLines, which finds its text through this index.
      e->OwnerObject = static_cast<int32_t>(i);
      // Reloads only for another object or for text changed elsewhere; otherwise the caret and
      // undo history survive the layout.
      if (rebound || e->LoadedSource != o.RichText) e->CopytoLines();
      const QRect box = QRect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom)).normalized();
      e->setGeometry(box.adjusted(5, 5, -5, -5));
      e->show();
    }
  }
  // Outside edit mode k is still 0, so all editors are hidden. The index -1 unbinds them from the
  // model.
  for (; k < editors_.size(); ++k) {
    editors_[k]->hide();
    editors_[k]->OwnerObject = -1;
  }
}

void TRichTextEditors::ShowPopup(TmyRichEdit* edit, QPoint global) {
  RichTextObject = edit->OwnerObject;
  // Copied now, because the editor may be bound to another object before a menu entry is chosen;
  // the action checks the index again for the same reason.
  const int32_t object = edit->OwnerObject;
  QMenu* menu = BuildRichEdPopup(
      edit, form_,
      [this, object] {
        if (object < 0 || object >= static_cast<int32_t>(Diagram.Objects.size())) return;
        // Leaves this object as the only one selected when its dialog opens.
        form_->UnselectAll();
        Diagram.Objects[static_cast<std::size_t>(object)].Selected = 1;
        form_->OpenObjectDialog(object);
      },
      [this, edit] {
        const std::string text = AskPlaceholder ? AskPlaceholder(form_) : std::string();
        if (!text.empty()) edit->textCursor().insertText(QString::fromStdString(text));
      });
  // popup returns at once while the menu is still open, so the menu has to delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(global);
}

// Only builds the object; adding it to Diagram.Objects is left to the caller. The source is read
// as RTF later, so plain text has to be converted first.
TDrawingObject NewFormattedTextObject(int16_t window, const std::string& source) {
  TDrawingObject o;
  o.Kind = okFormattedText;
  o.LineType = 0;
  o.FillColor = 0;
  o.Window = window;
  o.Rect = {20, 20, 400, 200};
  o.AspectRatio = 1.0F;
  o.RichText = source;
  return o;
}

}  // namespace kyv
