// The Format Text Item dialog of the plot window: new and edited text items
// and their marks.

#include "plots/ui/plot_text_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "plots/plot_editing.h"
#include "plots/plot_text.h"
#include "plots/plot_text_marks.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"

namespace kyv {

namespace {

// Lets the user write and format a text item that already sits in the working plot of the plot
// window. The constructor appends or picks the item, keeps a copy of it and fills the controls;
// after that a change in the controls mainly redraws the sample through Preview, and ApplyToItem
// writes the settings into the item. OK and Apply both go through ApplyToItem, while leaving by
// reject() puts the copy back or erases the items added. itemIndex_ ties these steps together and
// has to name an existing entry of TextItems whenever Item() is called. The function at the end
// hooks the dialog into the plot editor.
const char* const kFonts[] = {"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                              "Bookman Old Style", "MS Sans Serif"};

// The label of a picker cell as the Symbol face shows it.
QString CellLabel(int32_t set, int32_t cell) {
  // Cells count from 1 and the table from 0. The cast to unsigned char keeps codes above 127 from
  // turning negative.
  const unsigned char code = static_cast<unsigned char>(SymbolPickerCells(set)[cell - 1]);
  QString label = QString::fromUtf8(SymbolCharToUtf8(code));
  // The last three cells of set 3 are accents. A combining character is added behind the letter so
  // that it is drawn over it: 22 gets the dot, 23 the bar and 24 the hat.
  if (set == 3 && cell >= 22) label += cell == 22 ? QChar(0x0307) : cell == 23 ? QChar(0x0304) : QChar(0x0302);
  return label;
}

}  // namespace

// In new-item mode the item is appended before the dialog shows, and the itemIndex argument is
// replaced by the new item's place. In edit mode a group of selected items is edited through its
// first selected one, whose changes ApplyToItem then hands to the others.
TPlotTextDlg::TPlotTextDlg(TPlotForm& form, bool newItemMode, int32_t itemIndex, QWidget* parent)
    : QDialog(parent), form_(form), newItemMode_(newItemMode), itemIndex_(itemIndex) {
  setWindowTitle(QStringLiteral("Format Text Item"));
  TMPR& plot = form_.Working.Plot;
  if (newItemMode_) {
    plot.TextItems.push_back(NewDialogTextItem(plot));
    itemIndex_ = static_cast<int32_t>(plot.TextItems.size()) - 1;
  } else {
    selectedCount_ = NTextItemsSelected(plot);
    SetFirstSelectedText(plot);
    if (selectedCount_ > 1 && plot.FirstSelectedText >= 0) itemIndex_ = plot.FirstSelectedText;
  }
  // Apply may append more items behind this one. Cancel erases from here to the end, so this index
  // stays fixed while itemIndex_ moves on.
  firstNewIndex_ = itemIndex_;
  // The copy has two uses: Cancel restores a single edited item from it, and ApplyToItem compares
  // against it to find what was changed for a group. It has to be taken before HandleTextVar
  // below, which can write to the item.
  savedItem_ = Item();

  auto* layout = new QVBoxLayout(this);
  PaintText = new QLabel;
  PaintText->setObjectName(QStringLiteral("PaintText"));
  PaintText->setMinimumSize(360, 60);
  PaintText->setFrameShape(QFrame::Panel);
  PaintText->setFrameShadow(QFrame::Sunken);
  layout->addWidget(PaintText);
  auto* modes = new QHBoxLayout;
  TextRB = new QRadioButton(QStringLiteral("Text item"));
  KYVVarRB = new QRadioButton(QStringLiteral("KYV variable"));
  modes->addWidget(TextRB);
  modes->addWidget(KYVVarRB);
  modes->addStretch();
  layout->addLayout(modes);
  VarInfoPanel = new QWidget;
  auto* varRow = new QHBoxLayout(VarInfoPanel);
  varRow->setContentsMargins(0, 0, 0, 0);
  VariableBox = new QComboBox;
  AutoUpdateCB = new QCheckBox(QStringLiteral("Auto Update"));
  ShowVarUnitsCB = new QCheckBox(QStringLiteral("Show units"));
  ShowVarNameCB = new QCheckBox(QStringLiteral("Show  name"));
  varRow->addWidget(VariableBox, 1);
  for (QCheckBox* c : {AutoUpdateCB, ShowVarUnitsCB, ShowVarNameCB}) varRow->addWidget(c);
  layout->addWidget(VarInfoPanel);
  auto* marks = new QHBoxLayout;
  TextEdit = new QLineEdit;
  TextEdit->setObjectName(QStringLiteral("TextEdit"));
  TextEdit->setMaxLength(80);
  marks->addWidget(TextEdit, 1);
  // The button is passed as a reference to the pointer, so the helper fills in the dialog's own
  // member as it builds the row.
  auto tool = [&](QToolButton*& b, const char* name, const QString& caption, const QString& hint) {
    b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    marks->addWidget(b);
  };
  tool(SubscriptB, "SubscriptB", QStringLiteral("x\u2082"), QStringLiteral("subscript"));
  tool(SuperscriptB, "SuperscriptB", QStringLiteral("x\u00B2"), QStringLiteral("superscript"));
  tool(Symbol1B, "Symbol1B", QStringLiteral("\u03B4 \u03C9 \u03B8"), QStringLiteral("lowercase Greek letters"));
  tool(Symbol2B, "Symbol2B", QStringLiteral("\u0394 \u03A9 \u0398"), QStringLiteral("uppercase Greek letters"));
  tool(Symbol3B, "Symbol3B", QStringLiteral("\u221E \u2202 \u2194"), QStringLiteral("useful symbols"));
  layout->addLayout(marks);
  connect(SubscriptB, &QToolButton::clicked, this, [this] { SubscriptBClick(); });
  connect(SuperscriptB, &QToolButton::clicked, this, [this] { SuperscriptBClick(); });
  // The number of the picker set runs along with the three buttons. The click handlers capture it
  // by value, since it moves on after each menu.
  int32_t set = 1;
  for (QToolButton* b : {Symbol1B, Symbol2B, Symbol3B}) {
    auto* menu = new QMenu(b);
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setSpacing(0);
    cells->setContentsMargins(2, 2, 2, 2);
    for (int32_t cell = 1; cell <= 24; ++cell) {
      auto* c = new QToolButton;
      c->setText(CellLabel(set, cell));
      c->setFixedSize(24, 24);
      c->setAutoRaise(true);
      // Six cells to a row: cell 8 goes to row 7 / 6 = 1, column 7 % 6 = 1, both counted from 0.
      cells->addWidget(c, (cell - 1) / 6, (cell - 1) % 6);
      connect(c, &QToolButton::clicked, this, [this, menu, set, cell] {
        // The cell is a plain button inside a widget action, so a click on it does not close the
        // menu by itself.
        menu->close();
        PickSymbol(set, cell);
      });
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(grid);
    menu->addAction(action);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    ++set;
  }

  GroupBox3 = new QGroupBox;
  auto* g = new QGridLayout(GroupBox3);
  SFontBox = new QComboBox;
  // The position in this list is what an item stores as its FontIndex, so reordering the names
  // would change the face of existing items.
  for (const char* f : kFonts) SFontBox->addItem(QString::fromLatin1(f));
  SizeV = new QLineEdit;
  SizeV->setMaximumWidth(50);
  ColorBox = new QComboBox;
  // The entries have a swatch and no text; the position in the box is the color index stored in
  // the item.
  for (int i = 0; i < 16; ++i) {
    QPixmap swatch(40, 12);
    swatch.fill(ColorIndexToColor(i));
    ColorBox->addItem(QIcon(swatch), QString());
  }
  OpaqueBox = new QCheckBox(QStringLiteral("Opaque background"));
  FrameBox = new QCheckBox(QStringLiteral("Frame text"));
  LegendBox = new QComboBox;
  // With "None" at position 0, position i stands for curve i, and the box index can be stored as
  // LegendCurve without conversion.
  LegendBox->addItem(QStringLiteral("None"));
  for (std::size_t i = 1; i <= plot.Curves.size(); ++i) LegendBox->addItem(QString::number(i));
  BoldBox = new QCheckBox(QStringLiteral("Bold"));
  ItalicBox = new QCheckBox(QStringLiteral("Italic"));
  UnderlineBox = new QCheckBox(QStringLiteral("Underline"));
  HorizontalBox = new QRadioButton(QStringLiteral("Horizontal"));
  VerticalBox = new QRadioButton(QStringLiteral("Vertical"));
  AngleRB = new QRadioButton;
  OrientationEdit = new QSpinBox;
  OrientationEdit->setRange(-90, 90);
  OrientationEdit->setSuffix(QStringLiteral(" deg"));
  auto* legendLabel = new QLabel(QStringLiteral("Legend symbol"));
  g->addWidget(SFontBox, 0, 0, 1, 2);
  g->addWidget(SizeV, 0, 2);
  g->addWidget(ColorBox, 0, 3);
  g->addWidget(BoldBox, 1, 0);
  g->addWidget(ItalicBox, 1, 1);
  g->addWidget(UnderlineBox, 1, 2);
  g->addWidget(OpaqueBox, 2, 0, 1, 2);
  g->addWidget(FrameBox, 2, 2, 1, 2);
  g->addWidget(legendLabel, 3, 0);
  g->addWidget(LegendBox, 3, 1);
  g->addWidget(HorizontalBox, 4, 0);
  g->addWidget(VerticalBox, 4, 1);
  g->addWidget(AngleRB, 4, 2);
  g->addWidget(OrientationEdit, 4, 3);
  layout->addWidget(GroupBox3);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  DeleteBtn = new QPushButton(QStringLiteral("Delete"));
  ApplyBtn = new QPushButton(QStringLiteral("Apply"));
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, DeleteBtn, ApplyBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  // Goes through reject(), which runs CancelBtnClick and then closes the dialog. CancelBtnClick
  // alone would restore the plot but leave the dialog open.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  // Delete works on an item that existed before; Apply, which goes on to a further item, makes
  // sense for new ones.
  DeleteBtn->setVisible(!newItemMode_);
  ApplyBtn->setVisible(newItemMode_);

  // The controls take the item's settings.
  const TPlotTextItem& item = Item();
  // A group keeps its separate texts, variables and legend symbols, so the controls for these are
  // hidden and the shared formatting remains.
  if (selectedCount_ > 1) {
    TextEdit->setEnabled(false);
    TextEdit->hide();
    for (QWidget* w : {static_cast<QWidget*>(SubscriptB), static_cast<QWidget*>(SuperscriptB),
                       static_cast<QWidget*>(Symbol1B), static_cast<QWidget*>(Symbol2B),
                       static_cast<QWidget*>(Symbol3B), static_cast<QWidget*>(legendLabel),
                       static_cast<QWidget*>(LegendBox), static_cast<QWidget*>(DeleteBtn),
                       static_cast<QWidget*>(ApplyBtn), static_cast<QWidget*>(PaintText)})
      w->hide();
    setWindowTitle(QStringLiteral("Format Selected Text Items"));
  } else {
    TextEdit->setText(ToQString(item.Text));
  }
  // A linked variable number above 0 makes the item a variable item; ApplyToItem writes 0 for
  // plain text.
  variableMode_ = item.LinkedVariable > 0;
  (variableMode_ ? KYVVarRB : TextRB)->setChecked(true);
  // Runs before the signals below are connected, so filling the variable controls neither redraws
  // the sample nor writes to the item.
  HandleTextVar();
  connect(KYVVarRB, &QRadioButton::clicked, this, [this] { KYVVarRBClick(); });
  connect(TextRB, &QRadioButton::clicked, this, [this] { TextRBClick(); });
  // The choice goes into the item at once, because Preview builds the sample of a variable from a
  // copy of the item. The index is -1 when the box is empty, hence the range test.
  connect(VariableBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (variableMode_ && index >= 0 && index < static_cast<int>(variables_.size()))
      Item().LinkedVariable = static_cast<int16_t>(variables_[static_cast<std::size_t>(index)]);
    Preview();
  });
  for (QCheckBox* c : {AutoUpdateCB, ShowVarUnitsCB, ShowVarNameCB})
    connect(c, &QCheckBox::toggled, this, [this] { Preview(); });
  // The stored numbers are clamped so that an item with an index outside the list still selects an
  // entry.
  SFontBox->setCurrentIndex(std::clamp<int>(item.FontIndex, 0, SFontBox->count() - 1));
  ColorBox->setCurrentIndex(std::clamp<int>(item.Color, 0, 15));
  SizeV->setText(QString::number(item.FontSize));
  OrientationEdit->setValue(0);
  if (item.Orientation == 1) {
    VerticalBox->setChecked(true);
  } else if (item.Orientation == 2) {
    AngleRB->setChecked(true);
    // The spin box takes -90 to 90. An angle of 45 is shown as it is, while one of 120 or -120
    // starts at 0.
    OrientationEdit->setValue(std::abs(item.Angle) > 90 ? 0 : item.Angle);
  } else {
    HorizontalBox->setChecked(true);
  }
  const TFontStyle style = UnpackFontStyle(item.FontStyle);
  BoldBox->setChecked(style.Bold);
  ItalicBox->setChecked(style.Italic);
  UnderlineBox->setChecked(style.Underline);
  OpaqueBox->setChecked(item.Opaque);
  FrameBox->setChecked(item.Framed);
  LegendBox->setCurrentIndex(std::clamp<int>(item.LegendCurve, 0, LegendBox->count() - 1));
  // Needs both the text and the orientation in the controls, as it can move the choice from the
  // angle to vertical.
  CheckInclined();
  // textEdited comes from the user's typing and not from setText, so the methods that set the text
  // themselves call CheckInclined and Preview on their own. Typing also turns the blank item left
  // by Apply into one that OK will keep.
  connect(TextEdit, &QLineEdit::textEdited, this, [this] {
    blankPending_ = false;
    CheckInclined();
    Preview();
  });
  for (QCheckBox* c : {BoldBox, ItalicBox, UnderlineBox, OpaqueBox, FrameBox})
    connect(c, &QCheckBox::toggled, this, [this] { Preview(); });
  for (QComboBox* c : {SFontBox, ColorBox, LegendBox})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { Preview(); });
  connect(SizeV, &QLineEdit::textEdited, this, [this] { Preview(); });
  Preview();
  TextEdit->setFocus();
}

// The reference points into a vector: it is invalid after an item is appended or erased and must
// be fetched again. The index is not checked here.
TPlotTextItem& TPlotTextDlg::Item() { return form_.Working.Plot.TextItems[static_cast<std::size_t>(itemIndex_)]; }

std::string TPlotTextDlg::Text() const { return FromQString(TextEdit->text()); }

// Builds the sample from the controls and leaves the item alone, so it can run on every change. In
// variable mode it takes the linked variable from the item.
void TPlotTextDlg::Preview() {
  // The first two entries, "Default" and "Arial", are both shown in Arial.
  QFont font(SFontBox->currentIndex() <= 1 ? QStringLiteral("Arial") : SFontBox->currentText());
  bool ok = false;
  int size = SizeV->text().toInt(&ok);
  // While the size is being typed it may be empty or a single digit. Anything that is no number or
  // is below 5 is shown at 12 points; the field itself is left as typed.
  if (!ok || size < 5) size = 12;
  font.setPointSize(size);
  font.setBold(BoldBox->isChecked());
  font.setItalic(ItalicBox->isChecked());
  font.setUnderline(UnderlineBox->isChecked());
  PaintText->setFont(font);
  QPalette palette = PaintText->palette();
  palette.setColor(QPalette::WindowText, ColorIndexToColor(ColorBox->currentIndex()));
  PaintText->setPalette(palette);
  PaintText->setAlignment(Qt::AlignCenter);
  // The marks shown as rich text: spans lowered or raised, Symbol characters
  // as their letters, accents combined over the text they cover.
  std::string shown = Text();
  if (variableMode_) {
    // A copy is used so that the check boxes show their effect before they are applied. The text
    // "~" stands for the variable, as in KYVVarRBClick.
    TPlotTextItem look = Item();
    look.Text = "~";
    look.ShowName = ShowVarNameCB->isChecked();
    look.ShowUnits = ShowVarUnitsCB->isChecked();
    shown = ItemDisplayText(look);
  }
  std::vector<TTextMark> marks;
  ParseTextMarks(shown, ',', marks);
  QString html;
  for (const TTextMark& m : marks) {
    // An accent's start adds nothing. The other kinds add a combining character, which joins the
    // character written just before it, so the pieces must be added in the order of the marks.
    if (m.Kind != TTextMarkKind::Text) {
      if (m.Kind != TTextMarkKind::AccentStart)
        html += m.Kind == TTextMarkKind::Dot ? QChar(0x0307) : m.Kind == TTextMarkKind::Bar ? QChar(0x0304) : QChar(0x0302);
      continue;
    }
    // Escaping keeps characters such as < and & in the user's text from being read as tags by the
    // rich text label.
    const QString piece = QString::fromUtf8(PlotTextToUtf8(m.Text, m.Symbol)).toHtmlEscaped();
    // Only the sign of the level counts here: levels 1 and 2 both give a single raised span.
    html += m.Level < 0 ? "<sub>" + piece + "</sub>" : m.Level > 0 ? "<sup>" + piece + "</sup>" : piece;
  }
  PaintText->setTextFormat(Qt::RichText);
  PaintText->setText(html);
}

// Brings the panels in line with variableMode_ and, in variable mode, refills the variable list
// and selects the item's variable. The caller sets variableMode_ first.
void TPlotTextDlg::HandleTextVar() {
  const bool several = selectedCount_ > 1;
  VarInfoPanel->setVisible(variableMode_ && !several);
  for (QToolButton* b : {Symbol1B, Symbol2B, Symbol3B}) b->setVisible(!variableMode_ && !several);
  if (!variableMode_) return;
  // Without the block, adding the first name would make it current and fire currentIndexChanged,
  // and the handler would overwrite the item's linked variable before it is looked up below.
  const QSignalBlocker block(VariableBox);
  VariableBox->clear();
  variables_.clear();
  // With no main program the list stays empty.
  if (const TProgramUnit* main = Model.MainProgramUnit)
    for (int16_t index : main->ListedOrder)
      if (index >= 1 && index <= main->VariableCount()) {
        // Both lists grow together, so a position in VariableBox is also the position of its
        // variable number in variables_.
        variables_.push_back(index);
        VariableBox->addItem(ToQString(main->Variable(index).Name));
      }
  TPlotTextItem& item = Item();
  const auto found = std::find(variables_.begin(), variables_.end(), item.LinkedVariable);
  if (found != variables_.end()) {
    VariableBox->setCurrentIndex(static_cast<int>(found - variables_.begin()));
    ShowVarNameCB->setChecked(item.ShowName);
    ShowVarUnitsCB->setChecked(item.ShowUnits);
    AutoUpdateCB->setChecked(item.AlwaysRefresh);
    return;
  }
  // The item has no variable from the list yet: it becomes a variable item showing the first one,
  // with name and units on and automatic update off. With an empty list LinkedVariable is left as
  // it was.
  item.Text = "~";
  if (!variables_.empty()) {
    VariableBox->setCurrentIndex(0);
    item.LinkedVariable = static_cast<int16_t>(variables_.front());
  }
  ShowVarNameCB->setChecked(true);
  ShowVarUnitsCB->setChecked(true);
  AutoUpdateCB->setChecked(false);
}

// Replaces the text in the edit and in the item by "~", the placeholder for the variable.
// HandleTextVar comes first so that the item has its variable when Preview runs.
void TPlotTextDlg::KYVVarRBClick() {
  variableMode_ = true;
  HandleTextVar();
  Item().Text = "~";
  TextEdit->setText(QStringLiteral("~"));
  Preview();
}

// The item keeps its linked variable until ApplyToItem sets it to 0; until then only the controls
// and the sample have changed.
void TPlotTextDlg::TextRBClick() {
  variableMode_ = false;
  HandleTextVar();
  Preview();
}

// Must follow each change of the text. If the new text cannot be drawn at an angle, the angle
// controls are disabled and a chosen angle falls back to vertical, so that ApplyToItem does not
// store orientation 2 for it.
void TPlotTextDlg::CheckInclined() {
  const bool allowed = TextAllowsAngle(Text());
  AngleRB->setEnabled(allowed);
  OrientationEdit->setEnabled(allowed);
  if (!allowed && AngleRB->isChecked()) VerticalBox->setChecked(true);
}

// Marks the selected span with 'd' for lowered text; with nothing selected it does nothing.
// setText drops the selection and moves the cursor, so the caret is placed again afterwards.
void TPlotTextDlg::SubscriptBClick() {
  if (!TextEdit->hasSelectedText()) return;
  const TMarkedText m = MarkSpan(Text(), TextEdit->selectionStart(), TextEdit->selectionLength(), 'd');
  TextEdit->setText(ToQString(m.Text));
  TextEdit->setCursorPosition(m.Caret);
  CheckInclined();
  Preview();
}

// Works like SubscriptBClick, with the mark 'u' for raised text.
void TPlotTextDlg::SuperscriptBClick() {
  if (!TextEdit->hasSelectedText()) return;
  const TMarkedText m = MarkSpan(Text(), TextEdit->selectionStart(), TextEdit->selectionLength(), 'u');
  TextEdit->setText(ToQString(m.Text));
  TextEdit->setCursorPosition(m.Caret);
  CheckInclined();
  Preview();
}

// Takes one of three ways: a plain degree sign, an accent over the selected text, or a character
// of the Symbol face. Each leaves the new text and caret in m, and the common end puts them into
// the edit.
void TPlotTextDlg::PickSymbol(int32_t set, int32_t cell) {
  if (cell < 1 || cell > 24) return;
  const std::string text = Text();
  const int32_t start = TextEdit->hasSelectedText() ? TextEdit->selectionStart() : TextEdit->cursorPosition();
  TMarkedText m;
  if (set == 3 && cell == 7) {
    // The cursor counts characters and substr counts bytes, so the position is converted first.
    // With the cursor at 2, "20C" becomes "20°C" and the caret goes to 3.
    const std::size_t at = TextCharacterOffset(text, static_cast<std::size_t>(start));
    m = {text.substr(0, at) + "\u00B0" + text.substr(at), start + 1};
  } else if (const char mark = set == 3 ? AccentOfCell(cell) : 0) {
    // When the selection cannot take the accent, the user is told which accent was meant and the
    // text stays as it was.
    if (!AccentSelection(text, start, TextEdit->selectionLength(), mark, m)) {
      Err.MessageArgs[0] = mark == '.' ? "dot" : mark == '_' ? "bar" : "hat";
      ShowMessageBox(GetMessageText(kMsgSelectForAccent), 0, true);
      return;
    }
  } else {
    // Finds the start of the selection whichever way it was made. For three characters selected
    // from position 2, a cursor at 5 gives 5 - 3 = 2, and a cursor at 2 is used as it is.
    m = InsertSymbol(text, TextEdit->cursorPosition() - (TextEdit->hasSelectedText() &&
                                                          TextEdit->cursorPosition() > start
                                                          ? TextEdit->selectionLength() : 0),
                     SymbolPickerCells(set)[cell - 1]);
  }
  TextEdit->setText(ToQString(m.Text));
  TextEdit->setCursorPosition(m.Caret);
  TextEdit->setFocus();
  blankPending_ = false;
  CheckInclined();
  Preview();
}

// Copies the controls into the current item and, for a group, the changes into the other selected
// items. It returns false only for a size that is not a number, and then before anything is
// written, so the caller can keep the dialog open.
bool TPlotTextDlg::ApplyToItem() {
  bool ok = false;
  const int size = SizeV->text().toInt(&ok);
  if (!ok) {
    SizeV->setFocus();
    SizeV->selectAll();
    platform::UI().Beep();
    return false;
  }
  TPlotTextItem& item = Item();
  if (selectedCount_ <= 1 && variableMode_) {
    const int index = VariableBox->currentIndex();
    if (index >= 0 && index < static_cast<int>(variables_.size()))
      item.LinkedVariable = static_cast<int16_t>(variables_[static_cast<std::size_t>(index)]);
    item.ShowName = ShowVarNameCB->isChecked();
    item.ShowUnits = ShowVarUnitsCB->isChecked();
    item.AlwaysRefresh = AutoUpdateCB->isChecked();
    item.LegendCurve = static_cast<int16_t>(LegendBox->currentIndex());
  } else if (selectedCount_ <= 1) {
    // The edit limits its own length; this cut holds the text to the number of characters an item
    // may have.
    item.Text = CutToCharacters(Text(), kPlotTextLength);
    item.LinkedVariable = 0;
    item.LegendCurve = static_cast<int16_t>(LegendBox->currentIndex());
  }
  item.Color = static_cast<int16_t>(ColorBox->currentIndex());
  item.FontSize = static_cast<int16_t>(size);
  item.FontIndex = static_cast<int16_t>(SFontBox->currentIndex());
  item.Orientation = HorizontalBox->isChecked() ? 0 : VerticalBox->isChecked() ? 1 : 2;
  // The angle is written only when it is used, so a horizontal or vertical item keeps its earlier
  // one.
  if (item.Orientation == 2) item.Angle = static_cast<int16_t>(OrientationEdit->value());
  item.Opaque = OpaqueBox->isChecked();
  item.Framed = FrameBox->isChecked();
  item.FontStyle = PackFontStyle(BoldBox->isChecked(), ItalicBox->isChecked(), UnderlineBox->isChecked());
  // The others take just the settings that differ from the saved copy. If the first item goes from
  // 12 to 14 points and keeps its color, all become 14 points and each keeps its own color.
  if (selectedCount_ > 1) {
    for (std::size_t i = 0; i < form_.Working.Plot.TextItems.size(); ++i) {
      TPlotTextItem& other = form_.Working.Plot.TextItems[i];
      if (!other.Selected || static_cast<int32_t>(i) == itemIndex_) continue;
      if (item.Color != savedItem_.Color) other.Color = item.Color;
      if (item.FontSize != savedItem_.FontSize) other.FontSize = item.FontSize;
      if (item.FontIndex != savedItem_.FontIndex) other.FontIndex = item.FontIndex;
      if (item.Orientation != savedItem_.Orientation) other.Orientation = item.Orientation;
      if (item.Framed != savedItem_.Framed) other.Framed = item.Framed;
      if (item.Opaque != savedItem_.Opaque) other.Opaque = item.Opaque;
      if (item.Angle != savedItem_.Angle) other.Angle = item.Angle;
      // Bold, italic and underline are packed into one value, which is copied without a
      // comparison: the whole group takes the style shown in the dialog.
      other.FontStyle = item.FontStyle;
      other.Rect.Bottom = 999;
    }
  }
  item.Reserved132[0] = 0;
  item.Rect.Right = item.Rect.Bottom = 999;
  item.Visibility = 0;
  form_.Canvas->update();
  form_.MPRFreshen(form_.Working.WorkingPlotNumber);
  AppState.ModelSaved = false;
  return true;
}

// After Apply the last item is a blank that nobody has typed into; OK then removes it and closes
// without applying the controls. Otherwise the dialog closes only if the settings could be stored.
void TPlotTextDlg::OKBtnClick() {
  if (blankPending_) {
    form_.Working.Plot.TextItems.pop_back();
    form_.MPRFreshen(form_.Working.WorkingPlotNumber);
    form_.Canvas->update();
    accept();
    return;
  }
  if (ApplyToItem()) accept();
}

// Stores the current item and appends the next one, which becomes the current item while the
// controls keep their settings for it.
void TPlotTextDlg::ApplyBtnClick() {
  TMPR& plot = form_.Working.Plot;
  if (blankPending_) {
    blankPending_ = false;
    if (plot.TextItems.size() >= 2) {
      // The blank is still untouched, so the controls are applied to the item before it, the one
      // stored last. With three items the index goes to 1 for the call and then back to 2.
      itemIndex_ = static_cast<int32_t>(plot.TextItems.size()) - 2;
      ApplyToItem();
      itemIndex_ = static_cast<int32_t>(plot.TextItems.size()) - 1;
    }
    blankPending_ = true;
    return;
  }
  if (!ApplyToItem()) return;
  // Copied as a value before the push_back, which may move the items in memory.
  const int16_t top = Item().Rect.Top;
  plot.TextItems.push_back(NewDialogTextItem(plot));
  itemIndex_ = static_cast<int32_t>(plot.TextItems.size()) - 1;
  // Places the next item 20 below the one just stored: after a top of 100 comes 120, so the two do
  // not start at the same place.
  Item().Rect.Top = static_cast<int16_t>(top + 20);
  Item().Rect.Bottom = 999;
  blankPending_ = true;
  // The next item starts without a legend symbol. The box signals only when its index changes, so
  // Preview is called as well.
  LegendBox->setCurrentIndex(0);
  Preview();
  TextEdit->setFocus();
}

// Undoes the dialog's work on the plot but does not close it; reject() does that. New items are
// erased together, including those already stored by Apply. A single edited item gets its saved
// copy back.
void TPlotTextDlg::CancelBtnClick() {
  TMPR& plot = form_.Working.Plot;
  if (newItemMode_) {
    if (firstNewIndex_ >= 0 && firstNewIndex_ < static_cast<int32_t>(plot.TextItems.size()))
      plot.TextItems.erase(plot.TextItems.begin() + firstNewIndex_, plot.TextItems.end());
    AppState.ModelSaved = false;
    form_.Canvas->update();
  } else if (selectedCount_ <= 1) {
    Item() = savedItem_;
  }
  form_.MPRFreshen(form_.Working.WorkingPlotNumber);
}

// The plot is restored before the base class ends the dialog, so the caller finds the final state
// once the dialog returns.
void TPlotTextDlg::reject() {
  CancelBtnClick();
  QDialog::reject();
}

// Ends with accept() and not reject(), which would copy the saved item back into a place that may
// now hold another item or none. Item() must not be used after the erase.
void TPlotTextDlg::DeleteBtnClick() {
  TMPR& plot = form_.Working.Plot;
  if (itemIndex_ >= 0 && itemIndex_ < static_cast<int32_t>(plot.TextItems.size()))
    plot.TextItems.erase(plot.TextItems.begin() + itemIndex_);
  AppState.ModelSaved = false;
  form_.Canvas->update();
  form_.MPRFreshen(form_.Working.WorkingPlotNumber);
  accept();
}

// The hook keeps a reference to the form, so the form has to live as long as the hook can be
// called. A negative index opens new-item mode. The undo is made by the editor before it calls the
// hook.
void InstallPlotTextDialog(TPlotForm& form) {
  form.Editor->EditTextHook = [&form](int32_t index) {
    if (form.Working.WorkingPlotNumber < 1) return;
    TPlotTextDlg dialog(form, index < 0, index, &form);
    const int result = form.RunDialog(dialog);
    // OK leaves the undo holding the text items only; Cancel drops it.
    if (index >= 0 && result != QDialog::Accepted) ClearUndo(form.Working);
    form.Canvas->update();
  };
}

}  // namespace kyv
