// The dialog that adds and changes the text, input and output items of a
// Diagram window, working on the live records.

#include "diagram/ui/text_item_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/ui/allowed_strings_dialog.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/rich_text_edit.h"
#include "files/model_file.h"
#include "model/program_units.h"
#include "platform/qt/display_helpers.h"

namespace kyv {

namespace {

// The letters of symbol sets 1 and 2, indexed by cell - 1, in the order of the Greek alphabet as
// the Symbol face maps it. Set 2 subtracts 32 to get the capital: cell 1 is 'a' (97) in set 1 and
// 'A' (65) in set 2. There must be 24, one for each cell of the grid.
constexpr char kSymbolLetters[] = "abgdezhqiklmnxoprstufcyw";
// The codes of set 3 for cells 1 to 21. Cells 22 to 24 have none: they stand for the dot, bar and
// hat marks and are treated apart in CellText, paintEvent and InsertSymbol, so a change of the
// length must be made there too.
constexpr int kUsefulSymbols[21] = {177, 165, 213, 229, 242, 168, 176, 182, 183, 185, 187,
                                    163, 171, 172, 173, 174, 175, 179, 219, 222, 208};

QString Utf(const std::string& cp1252) { return QString::fromStdString(cp1252); }

// Only the text is raised to capitals, so the word searched for must be given in capitals. The
// first match alone is replaced: "x_dot" with "_DOT" and "\." becomes "x\.". Only the letters a to
// z are folded.
void ReplaceFirstNoCase(std::string& text, std::string_view from, std::string_view to) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (std::size_t p = 0; p + from.size() <= text.size(); ++p) {
    bool same = true;
    for (std::size_t i = 0; i < from.size() && same; ++i) same = upper(text[p + i]) == from[i];
    if (same) {
      text.replace(p, from.size(), to);
      return;
    }
  }
}

}  // namespace

namespace {

// The custom colours as the model keeps them, "ColorA=BBGGRR" to
// "ColorP=...", into the dialog; a line of another form is passed over.
void LoadCustomColors() {
  for (const std::string& line : ModelFile.CustomColors) {
    // The length is 5 for "Color", 1 for the slot letter, 1 for "=" and 6 hex digits.
    // "ColorB=0000FF" sets slot 1 to pure red, as the low byte is red.
    if (line.size() != 13 || line.compare(0, 5, "Color") != 0 || line[6] != '=') continue;
    const int index = std::toupper(static_cast<unsigned char>(line[5])) - 'A';
    bool ok = false;
    const uint value = QString::fromLatin1(line.substr(7).c_str()).toUInt(&ok, 16);
    // Digits that are not hexadecimal, or a letter beyond the slots that Qt offers, leave the
    // dialog's colour as it was.
    if (!ok || index < 0 || index >= QColorDialog::customCount()) continue;
    QColorDialog::setCustomColor(index, WindowsColor(static_cast<int32_t>(value)));
  }
}

// What the user made of them, back into the model's list.
void StoreCustomColors() {
  std::vector<std::string> lines;
  // The slot is named by one capital letter, so no more than 26 can be written, whatever number Qt
  // offers.
  for (int i = 0; i < QColorDialog::customCount() && i < 26; ++i) {
    const QColor c = QColorDialog::customColor(i);
    char line[16];
    // Blue comes first and red last, the order in which LoadCustomColors reads them back. The 13
    // characters and the closing zero fit the 16-byte buffer.
    std::snprintf(line, sizeof line, "Color%c=%02X%02X%02X", 'A' + i, c.blue(), c.green(), c.red());
    lines.emplace_back(line);
  }
  ModelFile.CustomColors = std::move(lines);
}

}  // namespace

// The custom colours are stored even when the dialog is cancelled, because the user may have
// changed them before that. The colour passed in changes only on OK, so a caller may hand over a
// live value.
bool RunSharedColorDialog(QWidget* parent, int32_t& color) {
  LoadCustomColors();
  const QColor chosen = QColorDialog::getColor(WindowsColor(color), parent);
  StoreCustomColors();
  if (!chosen.isValid()) return false;
  // Packed with red in the low byte: red 255, green 128 and blue 0 give 0x0080FF.
  color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
  return true;
}

// Appends an item that takes its look from the newest one of the same kind in the window, or else
// from the last item of the list, and returns its index. The push may move the vector's storage,
// so references to items taken before the call must not be used after it.
int32_t NewDiagramText(const std::string& text, TDiagramItemKind kind, int32_t window) {
  auto& items = Diagram.TextItems;
  TDiagramTextItem item;
  const TDiagramTextItem* templ = nullptr;
  for (auto it = items.rbegin(); it != items.rend() && !templ; ++it)
    if (it->Kind == kind && it->Window == window) templ = &*it;
  if (!templ && !items.empty()) templ = &items.back();
  if (templ) {
    item = *templ;
    // The list of choices belongs to the copied item's variable, and the new item has no variable
    // yet.
    item.DropDown.reset();
    item.Selected = 0;
    // When the last item is in this window the new one goes below it by twice the template's font
    // size: from Top 100 with size 10 to Top 120. Otherwise it takes the fixed place 25, 50.
    if (items.back().Window == window) {
      item.Rect.Left = items.back().Rect.Left;
      item.Rect.Top = static_cast<int16_t>(items.back().Rect.Top + 2 * templ->FontSize);
    } else {
      item.Rect.Left = 25;
      item.Rect.Top = 50;
    }
  } else {
    item.Rect = item.SavedRect = {25, 50, kUnmeasured, kUnmeasured};
    item.ShowUnits = 1;
    item.ShowName = 1;
  }
  // The copied extent fitted the other item's text, so it is marked as not measured.
  item.Rect.Right = item.Rect.Bottom = kUnmeasured;
  item.Text = CutToCharacters(text, 255);
  item.Kind = kind;
  item.VarIndex = 0;
  item.Window = static_cast<int16_t>(window);
  // The mark stays until StoreItem stores the item or the dialog is destroyed.
  item.Pending = 1;
  items.push_back(item);
  AppState.ModelSaved = false;
  return static_cast<int32_t>(items.size()) - 1;
}

// A negative item asks for a new one. The controls are built and connected first and then loaded,
// so handlers on toggled and currentRowChanged can already run during loading; they check item_
// before they touch a record. A null window counts as window 0.
TDiagTextDlg::TDiagTextDlg(TDiagramForm* window, int32_t item, QWidget* parent)
    : QDialog(parent), window_(window), item_(item) {
  // Stays set for the whole life of the dialog object and is cleared in the destructor, not when
  // the dialog closes.
  AppState.DialogOpen = true;
  setObjectName(QStringLiteral("DiagTextDlg"));
  setWindowTitle(QStringLiteral("Add Diagram Text Item"));
  auto* top = new QVBoxLayout(this);

  auto* type = new QGroupBox(QStringLiteral("Type"));
  auto* typeRow = new QHBoxLayout(type);
  TextRB = new QRadioButton(QStringLiteral("Text"));
  FormattedTextRB = new QRadioButton(QStringLiteral("Formatted text"));
  FormattedTextRB->setEnabled(false);  // only a new item may become formatted text
  InputRB = new QRadioButton(QStringLiteral("Input variable"));
  OutputRB = new QRadioButton(QStringLiteral("Output variable"));
  for (QRadioButton* b : {TextRB, FormattedTextRB, InputRB, OutputRB}) typeRow->addWidget(b);
  top->addWidget(type);

  auto* middle = new QHBoxLayout;
  VariableList = new QGroupBox(QStringLiteral("Select input variable"));
  auto* varCol = new QVBoxLayout(VariableList);
  ListBox1 = new QListWidget;
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  HideArrayVarsCB = new QCheckBox(QStringLiteral("Hide array variables"));
  varCol->addWidget(ListBox1);
  varCol->addWidget(HideArrayVarsCB);
  middle->addWidget(VariableList);

  auto* right = new QVBoxLayout;
  auto* textRow = new QHBoxLayout;
  textL = new QLabel(QStringLiteral("Text"));
  textRow->addWidget(textL);
  TextEdit = new QLineEdit(QStringLiteral("New Text"));
  TextEdit->setObjectName(QStringLiteral("TextEdit"));
  textRow->addWidget(TextEdit);
  right->addLayout(textRow);
  auto* marks = new QHBoxLayout;
  SubscriptB = new QPushButton(QStringLiteral("x\u2082"));
  SubscriptB->setToolTip(QStringLiteral("subscript"));
  SuperscriptB = new QPushButton(QStringLiteral("x\u00B2"));
  SuperscriptB->setToolTip(QStringLiteral("superscript"));
  Symbol1B = new QPushButton(QStringLiteral("\u03B1\u03B2\u03B3"));
  Symbol1B->setToolTip(QStringLiteral("lowercase Greek letters"));
  Symbol2B = new QPushButton(QStringLiteral("\u0394\u03A3\u03A9"));
  Symbol2B->setToolTip(QStringLiteral("uppercase Greek letters"));
  Symbol3B = new QPushButton(QStringLiteral("\u221E \u2202 \u2194"));
  Symbol3B->setToolTip(QStringLiteral("useful symbols"));
  for (QPushButton* b : {SubscriptB, SuperscriptB, Symbol1B, Symbol2B, Symbol3B}) {
    // Without this, Enter would press a mark button that has the focus instead of OK.
    b->setAutoDefault(false);
    marks->addWidget(b);
  }
  right->addLayout(marks);
  ShowVarNameB = new QCheckBox(QStringLiteral("Include variable name"));
  ShowUnitsB = new QCheckBox(QStringLiteral("Include units"));
  right->addWidget(ShowVarNameB);
  right->addWidget(ShowUnitsB);
  auto* listRow = new QHBoxLayout;
  EditButton = new QPushButton(QStringLiteral("Edit"));
  EditButton->setObjectName(QStringLiteral("EditButton"));
  EditButton->setAutoDefault(false);
  FormatDisplayCB = new QCheckBox(QStringLiteral("Format display"));
  listRow->addWidget(EditButton);
  listRow->addWidget(FormatDisplayCB);
  listRow->addStretch();
  right->addLayout(listRow);
  // EditStrings runs the choices dialog through this function and goes on only if it returns
  // Accepted, so it can be replaced to answer without showing a window.
  RunStringsDialog = [](TGetDiagramStrings& dlg) { return dlg.exec(); };
  auto* tabRow = new QHBoxLayout;
  TabLabel = new QLabel(QStringLiteral("Tab order"));
  tabRow->addWidget(TabLabel);
  TabEdit = new QSpinBox;
  tabRow->addWidget(TabEdit);
  right->addLayout(tabRow);

  auto* fontGroup = new QGroupBox;
  auto* grid = new QGridLayout(fontGroup);
  grid->addWidget(new QLabel(QStringLiteral("Font")), 0, 0);
  SFontBox = new QComboBox;
  // The position in this box is the item's FontIndex, stored as it stands: 0 is Default and 7 is
  // MS Sans Serif. A face put in the middle would change the font of items already stored, and
  // ShowLookInControls clamps to 0 to 7.
  for (const char* face : {"Default", "Arial", "Times New Roman", "Courier New", "Symbol",
                           "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"})
    SFontBox->addItem(QString::fromLatin1(face));
  grid->addWidget(SFontBox, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Size")), 1, 0);
  SizeV = new QLineEdit(QStringLiteral("10"));
  grid->addWidget(SizeV, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Color")), 2, 0);
  TextColorBox = new QPushButton;
  TextColorBox->setObjectName(QStringLiteral("TextColorBox"));
  grid->addWidget(TextColorBox, 2, 1);
  OpaqueBox = new QCheckBox(QStringLiteral("Background"));
  grid->addWidget(OpaqueBox, 3, 0);
  FillColorBox = new QPushButton;
  FillColorBox->setObjectName(QStringLiteral("FillColorBox"));
  grid->addWidget(FillColorBox, 3, 1);
  FrameBox = new QCheckBox(QStringLiteral("Frame text"));
  grid->addWidget(FrameBox, 4, 0);
  BoldBox = new QCheckBox(QStringLiteral("Bold"));
  ItalicBox = new QCheckBox(QStringLiteral("Italic"));
  UnderlineBox = new QCheckBox(QStringLiteral("Underline"));
  grid->addWidget(BoldBox, 0, 2);
  grid->addWidget(ItalicBox, 1, 2);
  grid->addWidget(UnderlineBox, 2, 2);
  HorizontalB = new QRadioButton(QStringLiteral("Horizontal"));
  VerticalB = new QRadioButton(QStringLiteral("Vertical"));
  grid->addWidget(HorizontalB, 3, 2);
  grid->addWidget(VerticalB, 4, 2);
  for (QPushButton* b : {TextColorBox, FillColorBox}) b->setAutoDefault(false);
  right->addWidget(fontGroup);

  auto* pos = new QHBoxLayout;
  LeftEdit = new QSpinBox;
  TopEdit = new QSpinBox;
  pos->addWidget(new QLabel(QStringLiteral("Left")));
  pos->addWidget(LeftEdit);
  pos->addWidget(new QLabel(QStringLiteral("Top")));
  pos->addWidget(TopEdit);
  right->addLayout(pos);
  middle->addLayout(right);
  top->addLayout(middle);
  fontGroup_ = fontGroup;
  aRichEdit = new TmyRichEdit(this);
  aRichEdit->setMinimumSize(420, 180);
  aRichEdit->setText(QStringLiteral(
      "Enter text here or paste it from another application.\n\nClick OK to move the Formatted Text item "
      "into the \nDiagram window.  The text can be moved, resized, and \nedited directly in the Diagram "
      "window when the tool bar is \nvisible.  Use the right mouse button for formatting options \nsuch as "
      "font, size, color, style, and inserting KYV \nvariables.\n \n \n "));
  aRichEdit->RightButtonDown = [this](TmyRichEdit* edit, QPoint at) {
    QMenu* menu = BuildRichEdPopup(edit, this, {}, [this, edit] {
      // The placeholder is read from the dialog after it closes, while the object still lives on
      // the stack. An empty one, when nothing was chosen, inserts nothing.
      TInsertVarintoRTFDlg dialog(this);
      if (dialog.exec() == QDialog::Accepted && !dialog.Placeholder().empty())
        edit->textCursor().insertText(QString::fromStdString(dialog.Placeholder()));
    });
    // popup returns at once, so the menu has to outlive this function and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  };
  aRichEdit->hide();
  top->addWidget(aRichEdit);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  OKBtn->setDefault(true);
  Apply = new QPushButton(QStringLiteral("Apply"));
  DeleteBtn = new QPushButton(QStringLiteral("Delete"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  for (QPushButton* b : {Apply, DeleteBtn, CancelBtn}) b->setAutoDefault(false);
  buttons->addStretch();
  for (QPushButton* b : {OKBtn, Apply, DeleteBtn, CancelBtn}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &TDiagTextDlg::OKBtnClick);
  connect(Apply, &QPushButton::clicked, this, &TDiagTextDlg::ApplyClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TDiagTextDlg::DeleteBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TDiagTextDlg::CancelBtnClick);
  // The radio buttons use clicked, which only the user triggers; setChecked in
  // LoadItemIntoControls and SetKind therefore does not call SetKind again.
  connect(TextRB, &QRadioButton::clicked, this, [this] { SetKind(dkText); });
  connect(FormattedTextRB, &QRadioButton::clicked, this, &TDiagTextDlg::SetFormattedKind);
  connect(InputRB, &QRadioButton::clicked, this, [this] { SetKind(dkInput); });
  connect(OutputRB, &QRadioButton::clicked, this, [this] { SetKind(dkOutput); });
  connect(HideArrayVarsCB, &QCheckBox::toggled, this, [this] { FillList(); });
  // textEdited is not sent for setText, so the "new text" that ApplyClick puts in the box leaves
  // justApplied_ set until the user types.
  connect(TextEdit, &QLineEdit::textEdited, this, [this] { justApplied_ = false; });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || item_ < 0) return;
    // The row's data holds the variable's number. The row itself will not do, since hidden array
    // elements and skipped names leave gaps.
    Diagram.TextItems[item_].VarIndex = static_cast<int16_t>(ListBox1->item(row)->data(Qt::UserRole).toInt());
    justApplied_ = false;
  });
  // Qt calls the slots of a signal in the order they were connected, so SetStringList sees the
  // VarIndex that the handler above has just stored.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { SetStringList(); });
  connect(ShowUnitsB, &QCheckBox::clicked, this, [this] { SetStringList(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditStrings(); });
  connect(SizeV, &QLineEdit::editingFinished, this, [this] { TakeSize(); });
  // toggled also comes from setChecked, so choosing a fill colour, which checks this box, sets
  // Opaque as well. The check of item_ matters after a delete or cancel, when it is -1.
  connect(OpaqueBox, &QCheckBox::toggled, this, [this](bool on) {
    if (item_ >= 0) Diagram.TextItems[item_].Opaque = on;
  });
  connect(FrameBox, &QCheckBox::toggled, this, [this](bool on) {
    if (item_ >= 0) Diagram.TextItems[item_].Framed = on;
  });
  connect(HorizontalB, &QRadioButton::clicked, this, [this] {
    if (item_ >= 0) Diagram.TextItems[item_].Orientation = 0;
  });
  connect(VerticalB, &QRadioButton::clicked, this, [this] {
    // Only plain text can stand vertically; SetKind returns items of the variable kinds to
    // horizontal.
    if (item_ >= 0 && Diagram.TextItems[item_].Kind == dkText) Diagram.TextItems[item_].Orientation = 1;
  });
  connect(TextColorBox, &QPushButton::clicked, this, [this] {
    int32_t colour = textColor_;
    if (RunSharedColorDialog(this, colour)) TakeTextColor(colour);
  });
  connect(FillColorBox, &QPushButton::clicked, this, [this] {
    // fillColor_ can be passed directly because a cancelled dialog leaves it alone.
    if (!RunSharedColorDialog(this, fillColor_)) return;
    SetPanelColor(FillColorBox, fillColor_);
    OpaqueBox->setChecked(true);
  });
  // Encloses the selection in a mark: with the "2" of "H2O" selected, subscript gives "H\d2\O".
  // insert replaces the selected text, and with nothing selected the button does nothing.
  auto wrap = [this](const char* open) {
    const QString sel = TextEdit->selectedText();
    if (sel.isEmpty()) return;
    TextEdit->insert(QString::fromLatin1(open) + sel + QStringLiteral("\\"));
  };
  connect(SubscriptB, &QPushButton::clicked, this, [wrap] { wrap("\\d"); });
  connect(SuperscriptB, &QPushButton::clicked, this, [wrap] { wrap("\\u"); });
  Grid1 = new TSymbolGrid(this);
  Grid1->hide();
  int set = 1;
  for (QPushButton* b : {Symbol1B, Symbol2B, Symbol3B}) {
    // The property ties a button to its symbol set, 1 to 3. eventFilter reads it, and an object
    // without it gives 0.
    b->setProperty("symbolSet", set++);
    b->installEventFilter(this);
  }

  // As wide from the start as its widest kind: choosing a kind must not move
  // the radio buttons away from under the pointer.
  layout()->activate();
  setMinimumWidth(sizeHint().width());

  // Activation.
  backup_ = Diagram.TextItems;
  const std::vector<int32_t> selected = SelectedItems();
  const bool hasVariables = Model.MainProgramUnit && Model.MainProgramUnit->VariableCount() > 0;
  if (selected.size() >= 2) {
    // With two or more selected the first serves as the working item. Its copy in itemAtOpen_ is
    // what StoreItem compares with to find which settings the user changed.
    multiSelect_ = true;
    setWindowTitle(QStringLiteral("Change Selected Diagram Text Items"));
    item_ = selected.front();
    itemAtOpen_ = Diagram.TextItems[item_];
    for (QWidget* w : std::initializer_list<QWidget*>{type, VariableList, TextEdit, textL, ShowVarNameB, ShowUnitsB,
                                                      TabEdit, TabLabel, SubscriptB, SuperscriptB, Symbol1B,
                                                      Symbol2B, Symbol3B, LeftEdit, TopEdit, Apply,
                                                      DeleteBtn, EditButton, FormatDisplayCB})
      w->hide();
    HorizontalB->setEnabled(false);
    VerticalB->setEnabled(false);
    LoadItemIntoControls();
    return;
  }
  applyAllowed_ = true;
  FillList();
  if (item_ >= 0) {
    setWindowTitle(QStringLiteral("Modify Diagram Text Item"));
    itemAtOpen_ = Diagram.TextItems[item_];
    Apply->hide();
  } else {
    // A new item enters the live list at once, so that the handlers have a record to work on; OK
    // keeps it and Cancel restores the backup without it.
    item_ = NewDiagramText("new text", dkText, window_ ? window_->WindowNumber : 0);
    newItem_ = true;
    DeleteBtn->hide();
    FormattedTextRB->setEnabled(true);
  }
  InputRB->setEnabled(hasVariables);
  OutputRB->setEnabled(hasVariables);
  // An input or output needs a variable, so without any the item is turned into text before its
  // kind is loaded into the controls.
  if (!hasVariables) Diagram.TextItems[item_].Kind = dkText;
  LoadItemIntoControls();
}

// Runs after OK and Cancel alike, so the tidying applies to the restored items too: the window's
// items lose their selection and pending mark, and those beyond the left or top edge are brought
// back inside.
TDiagTextDlg::~TDiagTextDlg() {
  const int32_t window = window_ ? window_->WindowNumber : 0;
  for (TDiagramTextItem& item : Diagram.TextItems) {
    if (item.Window != window) continue;
    item.Pending = 0;
    if (item.Rect.Left < 0) {
      // The right edge moves by the same distance to keep the width: Left -12 and Right 40 give d
      // = 17, so 5 and 57, still 52 wide. An unmeasured edge is a marker, not a coordinate, and
      // must not be shifted.
      const int16_t d = static_cast<int16_t>(5 - item.Rect.Left);
      item.Rect.Left = 5;
      if (item.Rect.Right != kUnmeasured) item.Rect.Right = static_cast<int16_t>(item.Rect.Right + d);
    }
    if (item.Rect.Top < 0) {
      const int16_t d = static_cast<int16_t>(5 - item.Rect.Top);
      item.Rect.Top = 5;
      if (item.Rect.Bottom != kUnmeasured) item.Rect.Bottom = static_cast<int16_t>(item.Rect.Bottom + d);
    }
    item.Selected = 0;
  }
  if (window_) {
    window_->Input.ActiveInput = -1;
    window_->Relayout();
  }
  AppState.DialogOpen = false;
}

// Indexes into Diagram.TextItems in ascending order, so front is the earliest selected item of the
// window. They hold only until an item is inserted or erased.
std::vector<int32_t> TDiagTextDlg::SelectedItems() const {
  std::vector<int32_t> out;
  const int32_t window = window_ ? window_->WindowNumber : 0;
  for (std::size_t i = 0; i < Diagram.TextItems.size(); ++i)
    if (Diagram.TextItems[i].Selected && Diagram.TextItems[i].Window == window)
      out.push_back(static_cast<int32_t>(i));
  return out;
}

// The colour is also kept as a property in its numeric form, beside the style sheet that shows it.
void TDiagTextDlg::SetPanelColor(QPushButton* panel, int32_t color) {
  panel->setStyleSheet(QStringLiteral("background-color: %1").arg(WindowsColor(color).name()));
  panel->setProperty("windowsColor", color);
}

// Lists the main program's variables, numbered from 1, and selects the item's own. Signals are
// blocked because a change of row would write a VarIndex into the item while the list is being
// rebuilt.
void TDiagTextDlg::FillList() {
  ListBox1->blockSignals(true);
  ListBox1->clear();
  const TProgramUnit* main = Model.MainProgramUnit;
  for (int32_t i = 1; main && i <= main->VariableCount(); ++i) {
    const std::string& name = main->Variable(i).Name;
    if (name.empty() || name[0] == '@') continue;
    // An array element is recognised by the closing bracket at the end of its name.
    if (HideArrayVarsCB->isChecked() && name.back() == ']') continue;
    auto* row = new QListWidgetItem(Utf(name));
    row->setData(Qt::UserRole, i);
    ListBox1->addItem(row);
  }
  // If the filter has hidden the item's variable no row becomes current, though the item keeps its
  // VarIndex.
  if (item_ >= 0)
    for (int r = 0; r < ListBox1->count(); ++r)
      if (ListBox1->item(r)->data(Qt::UserRole).toInt() == Diagram.TextItems[item_].VarIndex)
        ListBox1->setCurrentRow(r);
  ListBox1->blockSignals(false);
}

// The tab order is simply the order of the window's input items in the list. With a text followed
// by two inputs, the second input has position 2 and count is 2. The result is 0 when the item is
// not an input of this window.
int32_t TDiagTextDlg::TabPosition(int32_t& count) const {
  count = 0;
  int32_t position = 0;
  const int32_t window = window_ ? window_->WindowNumber : 0;
  for (std::size_t i = 0; i < Diagram.TextItems.size(); ++i) {
    const TDiagramTextItem& item = Diagram.TextItems[i];
    if (item.Kind != dkInput || item.Window != window) continue;
    ++count;
    if (static_cast<int32_t>(i) == item_) position = count;
  }
  return position;
}

// Moves the item to the place of the input that now has the wanted position. With inputs A, B, C
// at 0, 1, 2, moving A to 3 finds i = 2, erases 0 and inserts at 2, giving B, C, A. item_ follows
// the item, but references into the list then point at other records. A position beyond the last
// input changes nothing.
void TDiagTextDlg::SetTabPosition(int32_t wanted) {
  int32_t count = 0;
  const int32_t window = window_ ? window_->WindowNumber : 0;
  auto& items = Diagram.TextItems;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Kind != dkInput || items[i].Window != window) continue;
    if (++count < wanted) continue;
    if (static_cast<int32_t>(i) == item_) return;
    TDiagramTextItem moved = items[item_];
    items.erase(items.begin() + item_);
    const std::size_t at = static_cast<int32_t>(i) > item_ ? i : i;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), moved);
    item_ = static_cast<int32_t>(std::min(at, items.size() - 1));
    return;
  }
}

// The item stays a text record; formatted_ alone makes StoreItem turn it into a drawing object.
// SetKind has to run first, since it clears formatted_ and shows controls that are hidden here.
void TDiagTextDlg::SetFormattedKind() {
  if (item_ < 0) return;
  SetKind(dkText);
  formatted_ = true;
  for (QWidget* w : std::initializer_list<QWidget*>{TextEdit, textL, SubscriptB, SuperscriptB, Symbol1B, Symbol2B,
                                                    Symbol3B, VariableList, ShowVarNameB, ShowUnitsB, TabEdit,
                                                    TabLabel, fontGroup_, Apply})
    w->hide();
  aRichEdit->show();
  aRichEdit->setFocus();
}

// Changes the live item's kind and brings the controls into line with it. Called when an item is
// loaded and when the user clicks a kind, so it must also work if the kind stays the same.
void TDiagTextDlg::SetKind(TDiagramItemKind kind) {
  if (item_ < 0) return;
  if (formatted_) {  // only a new item was formatted text, and a new item has Apply
    aRichEdit->hide();
    fontGroup_->show();
    Apply->show();
  }
  formatted_ = false;
  TDiagramTextItem& item = Diagram.TextItems[item_];
  // The text it was copied from may be a title in large bold letters.
  if (newItem_ && item.Kind != kind && kind != dkText) TakeLookOfKind(item, kind);
  item.Kind = kind;
  const bool text = kind == dkText;
  for (QWidget* w : std::initializer_list<QWidget*>{TextEdit, SubscriptB, SuperscriptB, Symbol1B, Symbol2B, Symbol3B})
    w->setVisible(text && !multiSelect_);
  VariableList->setVisible(!text && !multiSelect_);
  ShowVarNameB->setVisible(!text && !multiSelect_);
  ShowUnitsB->setVisible(!text && !multiSelect_);
  HorizontalB->setEnabled(text && !multiSelect_);
  VerticalB->setEnabled(text && !multiSelect_);
  TabEdit->setVisible(kind == dkInput && !multiSelect_);
  // isVisibleTo answers for the state the control will have once the dialog shows; isVisible would
  // be false while the constructor runs.
  TabLabel->setVisible(TabEdit->isVisibleTo(this));
  textL->setVisible(TextEdit->isVisibleTo(this));
  if (!text) {
    justApplied_ = false;
    // setChecked does not send clicked, so the record's orientation is set by hand in the next
    // step.
    HorizontalB->setChecked(true);
    item.Orientation = 0;
    VariableList->setTitle(kind == dkInput ? QStringLiteral("Select input variable")
                                           : QStringLiteral("Select output variable"));
    // Falls back to the first variable of the list when no row is current or the item's variable
    // is not valid, as with a new item, whose VarIndex is 0.
    if ((ListBox1->currentRow() < 0 || !ItemVariableValid(item)) && ListBox1->count() > 0) {
      ListBox1->setCurrentRow(0);
      // Stored here as well because setCurrentRow sends no signal when row 0 is already current.
      item.VarIndex = static_cast<int16_t>(ListBox1->item(0)->data(Qt::UserRole).toInt());
    }
    const bool isString = ItemVariableValid(item) && Model.MainProgramUnit->Variable(item.VarIndex).IsString;
    // One check box serves two purposes: for a string input ShowUnits means that a list of strings
    // is used, otherwise that the units are shown.
    ShowUnitsB->setText(kind == dkInput && isString ? QStringLiteral("Use string list") : QStringLiteral("Include units"));
  }
  if (kind == dkInput) {
    int32_t count = 0;
    const int32_t position = TabPosition(count);
    // The range must be set before the value, or the spin box would clamp the value to its old
    // range.
    TabEdit->setRange(1, std::max(1, count));
    TabEdit->setValue(std::max(1, position));
    // Kept so that StoreItem reorders the inputs only if the user changed the number.
    startTab_ = position;
  } else {
    startTab_ = -1;
  }
  SetStringList();
  if (text) TextEdit->setFocus();
}

// Copies the look, not the text or place, of the newest other item of this kind in the window. If
// there is none, the values of a default-constructed item are used.
void TDiagTextDlg::TakeLookOfKind(TDiagramTextItem& item, TDiagramItemKind kind) {
  const int32_t window = window_ ? window_->WindowNumber : 0;
  TDiagramTextItem look;
  const auto& items = Diagram.TextItems;
  for (int32_t i = static_cast<int32_t>(items.size()) - 1; i >= 0; --i)
    if (i != item_ && items[i].Kind == kind && items[i].Window == window) {
      look = items[i];
      break;
    }
  item.FontIndex = look.FontIndex;
  item.FontSize = look.FontSize;
  item.FontStyle = look.FontStyle;
  item.TextColor = look.TextColor;
  item.BackColor = look.BackColor;
  item.Opaque = look.Opaque;
  item.Framed = look.Framed;
  item.Rect.Right = item.Rect.Bottom = kUnmeasured;
  // StoreItem takes the colours, font and style back from the controls, so a look set only in the
  // record would be overwritten on OK.
  ShowLookInControls(item);
}

// Shows Edit and Format display only for an input of a string variable with "Use string list"
// checked. Depends on the item's kind, its variable and that box, so it is run again when one of
// them changes.
void TDiagTextDlg::SetStringList() {
  if (item_ < 0 || multiSelect_) {
    EditButton->hide();
    FormatDisplayCB->hide();
    return;
  }
  const TDiagramTextItem& item = Diagram.TextItems[item_];
  const bool isString = item.Kind != dkText && ItemVariableValid(item) &&
                        Model.MainProgramUnit->Variable(item.VarIndex).IsString;
  if (item.Kind == dkInput) ShowUnitsB->setText(isString ? QStringLiteral("Use string list") : QStringLiteral("Include units"));
  // A string output has neither units nor a list, so the box goes away.
  if (item.Kind == dkOutput) ShowUnitsB->setVisible(!isString);
  const bool list = item.Kind == dkInput && isString && ShowUnitsB->isChecked();
  EditButton->setVisible(list);
  FormatDisplayCB->setVisible(list);
}

// Edits the choices of a string input, held in the item itself or read from a file. Also called by
// StoreItem when a list is wanted but has no lines yet.
void TDiagTextDlg::EditStrings() {
  if (item_ < 0) return;
  TDiagramTextItem& item = Diagram.TextItems[item_];
  if (!item.DropDown) item.DropDown = TDropDown{};
  const std::string file = StringsFileName(item);
  // When the strings file cannot be found the user is told and the link is dropped, so the next
  // Edit opens with the lines held in the item.
  if (item.StringsFile > 0 && (file.empty() || FindFileNoCase(file).empty())) {
    Err.MessageArgs[0] = file;
    ShowMessageBox(GetMessageText(kErrFileNotFound), 0, true);
    item.StringsFile = 0;
    return;
  }
  TGetDiagramStrings dlg(this);
  if (ItemVariableValid(item)) dlg.SetVariableName(Model.MainProgramUnit->Variable(item.VarIndex).Name);
  if (item.StringsFile > 0) dlg.SetFile(file);
  else dlg.SetChoices(item.DropDown->Lines);
  if (RunStringsDialog(dlg) != QDialog::Accepted) return;
  TDropDown& d = *item.DropDown;
  // Copied before the lines are replaced, because the selection is to follow the text and not the
  // index.
  const std::string chosen =
      d.Selected >= 0 && d.Selected < static_cast<int32_t>(d.Lines.size()) ? d.Lines[static_cast<std::size_t>(d.Selected)] : std::string();
  d.Lines = dlg.Choices();
  SetStringsFile(item, dlg.ReadFromFile() ? dlg.FileName() : std::string());
  const auto at = std::find(d.Lines.begin(), d.Lines.end(), chosen);
  // If "High" was chosen at index 1 and the new list is High, Mid, Low, the selection becomes 0. A
  // text no longer present selects the first line, and an empty list gives -1.
  d.Selected = at != d.Lines.end() ? static_cast<int32_t>(at - d.Lines.begin()) : d.Lines.empty() ? -1 : 0;
  item.DropDownIndex = static_cast<int16_t>(d.Selected);
  item.StringCount = static_cast<int16_t>(d.Lines.size());
  if (d.Selected >= 0) item.Text = d.Lines[static_cast<std::size_t>(d.Selected)];
  item.Rect.Right = item.Rect.Bottom = kUnmeasured;
  Repaint();
}

// The colour, font and frame controls show an item's look.
void TDiagTextDlg::ShowLookInControls(const TDiagramTextItem& item) {
  textColor_ = item.TextColor;
  fillColor_ = item.BackColor;
  SetPanelColor(TextColorBox, textColor_);
  SetPanelColor(FillColorBox, fillColor_);
  SizeV->setText(QString::number(item.FontSize));
  // An index outside the eight faces of the box shows the nearest end of the list.
  SFontBox->setCurrentIndex(std::clamp<int>(item.FontIndex, 0, 7));
  const TFontStyle style = UnpackFontStyle(item.FontStyle);
  BoldBox->setChecked(style.Bold);
  ItalicBox->setChecked(style.Italic);
  UnderlineBox->setChecked(style.Underline);
  // These two send toggled, whose handlers write the same value back into the item.
  OpaqueBox->setChecked(item.Opaque);
  FrameBox->setChecked(item.Framed);
}

// Copies the working item into the controls. item_ must be a valid index here.
void TDiagTextDlg::LoadItemIntoControls() {
  const TDiagramTextItem& item = Diagram.TextItems[item_];
  // The ranges come first, since a spin box starts with a maximum of 99 and would cut larger
  // positions.
  LeftEdit->setRange(0, 9999);
  TopEdit->setRange(0, 9999);
  LeftEdit->setValue(item.Rect.Left);
  TopEdit->setValue(item.Rect.Top);
  ShowLookInControls(item);
  ShowVarNameB->setChecked(item.ShowName);
  ShowUnitsB->setChecked(item.ShowUnits);
  FormatDisplayCB->setChecked(item.FormatDisplay > 0);
  TextEdit->setText(Utf(item.Text));
  (item.Orientation == 1 ? VerticalB : HorizontalB)->setChecked(true);
  (item.Kind == dkInput ? InputRB : item.Kind == dkOutput ? OutputRB : TextRB)->setChecked(true);
  // Comes last because SetKind, through SetStringList, reads the "Include units" box that was
  // loaded above.
  SetKind(item.Kind);
}

// Accepts 6 to 99. Anything else beeps and returns the focus to the field with the text selected,
// and the item keeps its former size.
void TDiagTextDlg::TakeSize() {
  if (item_ < 0) return;
  bool ok = false;
  const int size = SizeV->text().trimmed().toInt(&ok);
  TDiagramTextItem& item = Diagram.TextItems[item_];
  if (ok && size >= 6 && size <= 99) {
    item.FontSize = static_cast<int16_t>(size);
  } else {
    SizeV->setFocus();
    SizeV->selectAll();
    QApplication::beep();
  }
  item.Rect.Right = item.Rect.Bottom = kUnmeasured;
}

// ---- The symbol grid ------------------------------------------------------------------------

TSymbolGrid::TSymbolGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Grid1"));
  setAutoFillBackground(true);
  // The button that was pressed keeps receiving the mouse during the drag. The grid only draws,
  // and the dialog's eventFilter works out the cell.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const int32_t c = Cell();
  // Six columns by four rows with a pixel of margin on each side: at 96 dpi a cell is 18 pixels
  // and the grid 110 by 74.
  setFixedSize(6 * c + 2, 4 * c + 2);
}

// Scales with the screen: 18 pixels at 96 dpi, 27 at 144.
int32_t TSymbolGrid::Cell() const { return 18 * logicalDpiX() / 96; }

// Cells count from 1 along the rows, and 0 means outside. With 18-pixel cells the point 40, 20 is
// in column 39 / 18 = 2 and row 19 / 18 = 1, which is cell 2 + 6 + 1 = 9.
int32_t TSymbolGrid::CellAt(QPoint at) const {
  const int32_t c = Cell();
  // Checked before dividing, because integer division rounds towards zero and a point just left of
  // the grid would count as column 0.
  if (at.x() < 1 || at.y() < 1) return 0;
  const int32_t column = (at.x() - 1) / c;
  const int32_t row = (at.y() - 1) / c;
  if (column > 5 || row > 3) return 0;
  return column + 6 * row + 1;
}

// The character of a cell as Unicode text. Empty for numbers out of range and for cells 22 to 24
// of set 3, which paintEvent draws itself.
QString TSymbolGrid::CellText(int32_t set, int32_t cell) {
  if (set < 1 || set > 3 || cell < 1 || cell > 24 || (set == 3 && cell >= 22)) return {};
  const char code = set == 3 ? static_cast<char>(kUsefulSymbols[cell - 1])
                             : (set == 2 ? static_cast<char>(kSymbolLetters[cell - 1] - 32)
                                         : kSymbolLetters[cell - 1]);
  return QString::fromStdString(SymbolToUtf8(code));
}

void TSymbolGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(10);
  p.setFont(font);
  p.setPen(palette().buttonText().color());
  const int32_t c = Cell();
  for (int32_t cell = 1; cell <= 24; ++cell) {
    // The reverse of CellAt: cell 9 gives column 2 and row 1.
    const int32_t column = (cell - 1) % 6;
    const int32_t row = (cell - 1) / 6;
    const QRect box(c * column + 1, c * row + 1, c, c);
    // The dot, bar and hat are drawn as shapes, in the same order in which InsertSymbol returns
    // their marks.
    if (SymbolSet == 3 && cell >= 22) {
      const QPoint mid = box.center();
      if (cell == 22) {
        p.setBrush(p.pen().color());
        p.drawEllipse(mid, 2, 2);
        // A brush left on would fill the highlight rectangle drawn at the end and cover the
        // symbol.
        p.setBrush(Qt::NoBrush);
      } else if (cell == 23) {
        p.drawLine(mid.x() - c / 4, mid.y(), mid.x() + c / 4, mid.y());
      } else {
        DrawHatAccent(p, QStringLiteral("x"), mid.x() - c / 4, 1, c / 2, mid.y() + c / 4);
      }
      continue;
    }
    p.drawText(box, Qt::AlignCenter, CellText(SymbolSet, cell));
  }
  // Drawn after the cells so that they do not cover it; 0 means that the pointer is over none.
  if (Highlight > 0) {
    const int32_t column = (Highlight - 1) % 6;
    const int32_t row = (Highlight - 1) / 6;
    p.setPen(palette().highlight().color());
    p.drawRect(c * column, c * row, c - 1, c - 1);
  }
}

// Runs the symbol grid as one drag: pressing a button opens its set, moving highlights the cell
// under the pointer and releasing inserts it. The events are still passed on, so the button goes
// down and up as usual.
bool TDiagTextDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  const int set = button ? button->property("symbolSet").toInt() : 0;
  if (set == 0) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    Grid1->SymbolSet = set;
    Grid1->Highlight = 0;
    // Below the button, kept inside the dialog.
    QPoint at = button->mapTo(this, QPoint(0, button->height()));
    // The right edge is limited first and then the left one, so in a dialog narrower than the grid
    // it starts at 0.
    at.setX(std::min(at.x(), width() - Grid1->width()));
    Grid1->move(std::max(0, at.x()), at.y());
    Grid1->raise();
    Grid1->show();
    Grid1->update();
  } else if (event->type() == QEvent::MouseMove && Grid1->isVisible()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event's own position is relative to the button, so it goes through global coordinates to
    // reach the grid.
    const int32_t cell = Grid1->CellAt(Grid1->mapFromGlobal(mouse->globalPosition().toPoint()));
    if (cell != Grid1->Highlight) {
      Grid1->Highlight = cell;
      Grid1->update();
    }
  } else if (event->type() == QEvent::MouseButtonRelease && Grid1->isVisible()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int32_t cell = Grid1->CellAt(Grid1->mapFromGlobal(mouse->globalPosition().toPoint()));
    Grid1->hide();
    // Released outside the cells the result is 0, and the grid closes without inserting.
    if (cell > 0) InsertSymbol(set, cell);
  }
  return QDialog::eventFilter(watched, event);
}

// Puts the typed code of a symbol at the cursor of the text box: cell 1 of set 1 gives "\sa\" and
// cell 4 of set 2 gives "\sD\".
void TDiagTextDlg::InsertSymbol(int32_t set, int32_t cell) {
  if (cell < 1 || cell > 24 || set < 1 || set > 3) return;
  // Made in one expression: GCC 12 took the string assigned in a branch for
  // one read before it was set (-Wmaybe-uninitialized).
  const std::string insert = [&]() -> std::string {
    // The degree sign goes in as an ordinary character, without a symbol mark.
    if (set == 3 && cell == 7) return "\u00B0";
    // These marks have no closing backslash, unlike the symbol codes below.
    if (set == 3 && cell >= 22) return cell == 22 ? "\\." : cell == 23 ? "\\_" : "\\^";
    const char code = set == 3 ? static_cast<char>(kUsefulSymbols[cell - 1])
                               : (set == 2 ? static_cast<char>(kSymbolLetters[cell - 1] - 32)
                                           : kSymbolLetters[cell - 1]);
    // The Symbol face draws the letter whose Windows-1252 byte is its code.
    return "\\s" + Cp1252ToUtf8(std::string(1, code)) + "\\";
  }();
  // Kept as typed codes: the item's mark language reads them back.
  TextEdit->insert(QString::fromUtf8(insert.data(), static_cast<qsizetype>(insert.size())));
}

// Changes only the dialog's colour and its panel; the item receives it in StoreItem.
void TDiagTextDlg::TakeTextColor(int32_t color) {
  textColor_ = color;
  SetPanelColor(TextColorBox, color);
}

void TDiagTextDlg::Repaint() {
  if (window_) window_->Relayout();
}

// Writes the controls into the records in one of three ways: formatted text becomes a drawing
// object, a multiple selection gets only the changed settings, and a single item is stored whole.
// Returns false when a variable item has no usable variable, and the dialog then stays open.
// Afterwards item_ may be -1 or a new index.
bool TDiagTextDlg::StoreItem() {
  // Takes a size still being edited, in case the field has not reported the end of editing.
  if (SizeV->hasFocus()) TakeSize();
  auto& items = Diagram.TextItems;
  if (formatted_ && item_ >= 0 && item_ < static_cast<int32_t>(items.size())) {
    TDrawingObject object =
        NewFormattedTextObject(static_cast<int16_t>(window_ ? window_->WindowNumber : 0), aRichEdit->SourceText());
    // The position box stays shown for formatted text: the object goes where it says.
    const TSmallRect r = object.Rect;
    object.Rect.Left = static_cast<int16_t>(LeftEdit->value());
    object.Rect.Top = static_cast<int16_t>(TopEdit->value());
    // The object keeps its size and moves to the position boxes. The sum is limited to 32767
    // because the rectangle holds 16-bit values: Left 9999 with a width of 30000 would be 39999.
    object.Rect.Right = static_cast<int16_t>(std::min(32767, LeftEdit->value() + (r.Right - r.Left)));
    object.Rect.Bottom = static_cast<int16_t>(std::min(32767, TopEdit->value() + (r.Bottom - r.Top)));
    Diagram.Objects.push_back(std::move(object));
    // The text record only stood in for the formatted text while the dialog was open; the new
    // object replaces it.
    items.erase(items.begin() + item_);
    item_ = -1;
    formatted_ = false;
    Repaint();
    AppState.ModelSaved = false;
    return true;
  }
  if (multiSelect_) {
    const int16_t font = static_cast<int16_t>(SFontBox->currentIndex());
    const int16_t style = PackFontStyle(BoldBox->isChecked(), ItalicBox->isChecked(), UnderlineBox->isChecked());
    // A copy, because the loop also changes the working item. Size, background and frame are read
    // from it since their handlers have already written there; font, style and colours come from
    // the controls.
    const TDiagramTextItem now = items[item_];
    for (int32_t i : SelectedItems()) {
      TDiagramTextItem& it = items[i];
      // Compared with the value at opening, so a setting the user left alone is not spread. Items
      // of size 10 and 14 keep their sizes when only Bold is changed.
      if (font != itemAtOpen_.FontIndex) it.FontIndex = font;
      if (now.FontSize != itemAtOpen_.FontSize) it.FontSize = now.FontSize;
      if (textColor_ != itemAtOpen_.TextColor) it.TextColor = textColor_;
      if (OpaqueBox->isChecked() && fillColor_ != itemAtOpen_.BackColor) {
        it.BackColor = fillColor_;
        it.Opaque = 1;
      }
      if (style != itemAtOpen_.FontStyle) it.FontStyle = style;
      if (now.Opaque != itemAtOpen_.Opaque) it.Opaque = now.Opaque;
      if (now.Framed != itemAtOpen_.Framed) it.Framed = now.Framed;
      it.Rect.Right = it.Rect.Bottom = kUnmeasured;
    }
    Repaint();
    AppState.ModelSaved = false;
    return true;
  }
  // The item that Apply prepared was never touched, so it is dropped and not left behind as a
  // stray "new text".
  if (justApplied_) {
    items.erase(items.begin() + item_);
    item_ = -1;
    return true;
  }
  TDiagramTextItem& item = items[item_];
  if (item.Kind != dkText) {
    // The list can be without a current row, for example when array variables were hidden after
    // one had been chosen.
    if (ListBox1->currentRow() < 0) {
      ShowMessageBox(CatalogueText(kMsgSelectVariable), 4, true);
      return false;
    }
    item.VarIndex = static_cast<int16_t>(ListBox1->currentItem()->data(Qt::UserRole).toInt());
    if (!ItemVariableValid(item)) {
      QApplication::beep();
      return false;
    }
  }
  item.Pending = 0;
  item.TextColor = textColor_;
  // Without a background the item keeps white, not the colour last shown in the panel.
  item.BackColor = OpaqueBox->isChecked() ? fillColor_ : 0xFFFFFF;
  item.FontIndex = static_cast<int16_t>(SFontBox->currentIndex());
  item.FontStyle = PackFontStyle(BoldBox->isChecked(), ItalicBox->isChecked(), UnderlineBox->isChecked());
  // The extent is measured anew only if the position boxes differ from the stored corner.
  if (LeftEdit->value() != item.Rect.Left || TopEdit->value() != item.Rect.Top) {
    item.Rect.Left = static_cast<int16_t>(LeftEdit->value());
    item.Rect.Top = static_cast<int16_t>(TopEdit->value());
    item.Rect.Right = item.Rect.Bottom = kUnmeasured;
  }
  if (item.Kind == dkText) {
    // A character the Diagram cannot hold (a Greek letter, say) is kept as
    // "?", and the user is told, as of any text read that way.
    int32_t unheld = 0;
    std::string text = CutToCharacters(
        Cp1252Only(TextFileToUtf8(TextEdit->text().toStdString(), unheld), unheld), 255);
    if (unheld > 0) {
      Err.MessageArgs = {"The text typed", std::to_string(unheld), {}, {}};
      ShowMessageBox(GetMessageText(kMsgUnheldCharactersRead), 4, true);
      Err.MessageArgs = {};
    }
    // Words typed for marks become the codes of the mark language, one of each per store: "x_dot"
    // is kept as "x\.".
    ReplaceFirstNoCase(text, "_DOT", "\\.");
    ReplaceFirstNoCase(text, "|STAR", "*");
    ReplaceFirstNoCase(text, "|PLUS", "+");
    // Taken after the dot, star and plus, so only a bar or a hat makes the height unmeasured.
    const std::string before = text;
    ReplaceFirstNoCase(text, "_BAR", "\\_");
    ReplaceFirstNoCase(text, "_HAT", "\\^");
    if (text != before) item.Rect.Bottom = kUnmeasured;
    item.Text = text;
  } else {
    item.ShowUnits = ShowUnitsB->isChecked();
    item.ShowName = ShowVarNameB->isChecked();
    TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
    // A string variable's Value is a number into the stored strings, so one beyond their count is
    // set back to the first.
    if (v.IsString && v.Value > StringValueCount()) v.Value = item.Value = 1;
    const bool list = item.Kind == dkInput && v.IsString && item.ShowUnits;
    if (list) {
      item.FormatDisplay = FormatDisplayCB->isChecked() ? 1 : 0;
      // A list without lines has nothing to show, so the choices are asked for before the item is
      // stored.
      if (!item.DropDown || item.DropDown->Lines.empty()) EditStrings();
      TDiagramTextItem& listed = Diagram.TextItems[item_];
      if (listed.DropDown && listed.DropDown->Selected >= 0) {
        listed.Text = listed.DropDown->Lines[static_cast<std::size_t>(listed.DropDown->Selected)];
        // The variable and the item must hold the same string number, so both are set from the
        // chosen line.
        v.Value = listed.Value = StoreStringValue(listed.Text);
      }
      if (item.Kind == dkInput && TabEdit->value() != startTab_) SetTabPosition(TabEdit->value());
    } else {
      // Only a string input shown as a list keeps one.
      item.DropDown.reset();
      item.StringsFile = 0;
      item.FormatDisplay = 0;
    }
    if (!list && item.Kind == dkInput) {
      // When the variable has no value yet the item keeps its own, and that is what its text
      // shows.
      if (v.Value != EmptyValue) item.Value = v.Value;
      item.Text = FormatVariableText(item.VarIndex, item.Value);
      if (TabEdit->value() != startTab_) SetTabPosition(TabEdit->value());
    }
    // Looked up again through item_, because SetTabPosition may have moved the item and the
    // earlier reference would then name another one.
    Diagram.TextItems[item_].Rect.Right = kUnmeasured;
  }
  Repaint();
  AppState.ModelSaved = false;
  return true;
}

void TDiagTextDlg::OKBtnClick() {
  if (StoreItem()) accept();
}

// Stores the item and starts another of the same kind, leaving the dialog open. When StoreItem
// fails the current item stays for correction.
void TDiagTextDlg::ApplyClick() {
  const bool stored = StoreItem();
  TDiagramItemKind kind = dkText;
  // Read after storing, since StoreItem may have moved the item or erased it. With item_ at -1 the
  // next one is plain text.
  if (item_ >= 0 && item_ < static_cast<int32_t>(Diagram.TextItems.size()))
    kind = Diagram.TextItems[item_].Kind;
  if (!stored) return;
  item_ = NewDiagramText("new text", kind, window_ ? window_->WindowNumber : 0);
  newItem_ = true;
  Diagram.TextItems[item_].Kind = kind;
  TextEdit->setText(QStringLiteral("new text"));
  LeftEdit->setValue(Diagram.TextItems[item_].Rect.Left);
  TopEdit->setValue(Diagram.TextItems[item_].Rect.Top);
  // From here until the user types or picks a variable, OK discards this item.
  justApplied_ = true;
  Repaint();
}

// Closes with accept, because reject would bring the deleted item back from the backup.
void TDiagTextDlg::DeleteBtnClick() {
  if (item_ >= 0 && item_ < static_cast<int32_t>(Diagram.TextItems.size()))
    Diagram.TextItems.erase(Diagram.TextItems.begin() + item_);
  item_ = -1;
  AppState.ModelSaved = false;
  Repaint();
  accept();
}

void TDiagTextDlg::CancelBtnClick() { reject(); }

// Restores the window list as it was at opening, which undoes additions, deletions, reordering and
// the settings that handlers wrote at once. Items stored earlier with Apply are undone as well.
void TDiagTextDlg::reject() {
  // Escape and the close box cancel as the button does.
  Diagram.TextItems.swap(backup_);
  item_ = -1;
  Repaint();
  QDialog::reject();
}

}  // namespace kyv
