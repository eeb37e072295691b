// The dialogs of a table window: Alter Values, Sort, the tab information and
// Format column, each calling the table engine on OK.

#include "tables/ui/table_dialogs.h"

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
#include <QVBoxLayout>

#include "compiler/compile_driver.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "tables/table_model.h"

namespace kyv {

// A plain flag and not a count: the TTabInfoDlg constructor sets it and the destructor clears it,
// so it is right only while at most one such dialog exists at a time.
bool TabInfoDlgExists = false;

namespace {

// A limit of the spin boxes, not of the table. It bounds the pattern length and the Sort range,
// whose real row count these dialogs do not look up.
constexpr int kMaxRows = 999999;

// The leading stretch pushes the buttons to the right edge. The row has no owner until the caller
// adds it to a layout, which then takes it over.
QHBoxLayout* ButtonRow(QWidget* parent, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  (void)parent;
  return row;
}

// A push button in a QDialog is auto-default unless told otherwise, and would take over the Enter
// key when focused. With that off, Enter stays with the one button that gets setDefault(true).
QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// The range has to come before the value: a new QSpinBox runs from 0 to 99, so a value of 250 set
// first would be cut to 99. After setRange() a value outside low to high is moved to the nearer
// end.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

// Selecting the whole text lets the next keystroke replace the rejected entry. Nothing is
// explained here; the caller adds a message where one is due.
void Refuse(QLineEdit* edit) {
  edit->setFocus();
  edit->selectAll();
  BeepOnce();
}

// The name of the value that the Last value / Increment / Multiplier list
// asks for, as a message names it.
std::string LastIncName(const QComboBox* box) { return FromQString(box->currentText().toLower()); }

}  // namespace

// Blanks count as empty, so a field holding three spaces brings up the box too. A null field gives
// false. The argument is stored before the message text is fetched, and that order must stay for
// the box to name the right value.
bool SayValueMissing(QLineEdit* field, const std::string& what) {
  if (!field || !field->text().trimmed().isEmpty()) return false;
  Err.MessageArgs[0] = what;
  ShowMessageBox(GetMessageText(kMsgEnterValue), 1, false);
  field->setFocus();
  field->selectAll();
  return true;
}

// ---- Alter Values ----------------------------------------------------------------

TTableChgDlg::TTableChgDlg(const TAlterValuesModel& model, QWidget* parent)
    : QDialog(parent), Model(model) {
  // Model is the dialog's own copy. The controls are filled from it here, ReadControls() carries
  // them back, and the caller's model is not touched.
  setObjectName("TableChgDlg");
  setWindowTitle(ToQString(model.Caption));
  // The caption is measured in the dialog's font, which need not be that of the title bar, hence
  // the slack: a caption 300 pixels wide gives a minimum width of 420.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
  auto* group = new QGroupBox(this);
  group->setObjectName("GroupBox1");
  ClearValues = new QRadioButton("Clear Values", group);
  ClearValues->setObjectName("ClearValues");
  SetValues = new QRadioButton("Set Values", group);
  SetValues->setObjectName("SetValues");
  auto* groupRow = new QHBoxLayout(group);
  groupRow->addWidget(SetValues);
  groupRow->addWidget(ClearValues);

  // std::clamp is undefined when its upper bound is below its lower one, so an empty table (MaxRow
  // 0) is treated as having one row. With MaxRow 10, a FirstRow of 12 becomes 10 and a FirstRow of
  // 0 becomes 1.
  const int maxRow = std::max(model.MaxRow, 1);
  FirstRunV = Spin(this, "FirstRunV", 1, maxRow, std::clamp(model.FirstRow, 1, maxRow));
  LastRunV = Spin(this, "LastRunV", 1, maxRow, std::clamp(model.LastRow, 1, maxRow));
  FirstValueL = new QLabel("First Value", this);
  FirstValue = new QLineEdit(ToQString(model.FirstValue), this);
  FirstValue->setObjectName("FirstValue");
  LastIncBox = new QComboBox(this);
  LastIncBox->setObjectName("LastIncBox");
  // The position in this list is the value of Model.Mode: 0 for Last value, 1 for Increment, 2 for
  // Multiplier. Reordering the items would change what the engine is told. RepeatApplyBox and
  // Model.PatternKind are tied in the same way.
  LastIncBox->addItems({"Last value", "Increment", "Multiplier"});
  LastIncBox->setCurrentIndex(model.Mode);
  IncorLast = new QLineEdit(ToQString(model.IncOrLast), this);
  IncorLast->setObjectName("IncorLast");
  Units1 = new QLabel(ToQString(model.Units), this);
  Units2 = new QLabel(ToQString(model.Units), this);
  RepeatApplyCB = new QCheckBox(this);
  RepeatApplyCB->setObjectName("RepeatApplyCB");
  RepeatApplyBox = new QComboBox(this);
  RepeatApplyBox->setObjectName("RepeatApplyBox");
  RepeatApplyBox->addItems({"Repeat pattern every", "Apply pattern every"});
  // A pattern needs at least 2 rows, since "every 1 row" would be every row. A model with 0 or 1
  // starts at 2.
  RepeatApplyRowsEdit = Spin(this, "RepeatApplyRowsEdit", 2, kMaxRows, std::max(model.PatternRows, 2));
  RepeatApplyLabel = new QLabel("rows", this);
  OKBtn = Button(this, "OKBtn", "OK");
  OKBtn->setDefault(true);
  CancelBtn = Button(this, "CancelBtn", "Cancel");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("First Row", this), 0, 0);
  grid->addWidget(FirstRunV, 0, 1);
  grid->addWidget(new QLabel("Last Row", this), 0, 2);
  grid->addWidget(LastRunV, 0, 3);
  grid->addWidget(FirstValueL, 1, 0);
  grid->addWidget(FirstValue, 1, 1, 1, 2);
  grid->addWidget(Units1, 1, 3);
  grid->addWidget(LastIncBox, 2, 0);
  grid->addWidget(IncorLast, 2, 1, 1, 2);
  grid->addWidget(Units2, 2, 3);
  auto* pattern = new QHBoxLayout;
  pattern->addWidget(RepeatApplyCB);
  pattern->addWidget(RepeatApplyBox);
  pattern->addWidget(RepeatApplyRowsEdit);
  pattern->addWidget(RepeatApplyLabel);
  pattern->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(grid);
  layout->addLayout(pattern);
  layout->addLayout(ButtonRow(this, {OKBtn, CancelBtn}));

  SetValues->setChecked(model.SetValues);
  ClearValues->setChecked(!model.SetValues);
  RepeatApplyCB->setChecked(model.Pattern);
  RepeatApplyBox->setCurrentIndex(model.PatternKind);
  // The handlers are called by hand because nothing is connected yet, and setChecked() would not
  // emit clicked() in any case. Controls hidden before the dialog is first shown stay hidden when
  // it opens.
  RepeatApplyCBClick();
  if (!model.SetValues) ClearValuesClick();
  // Connected only after the controls are filled. An earlier connection would let
  // setCurrentIndex() run LastIncBoxChange(), which would read half-filled controls into Model and
  // overwrite IncorLast.
  connect(ClearValues, &QRadioButton::clicked, this, &TTableChgDlg::ClearValuesClick);
  connect(SetValues, &QRadioButton::clicked, this, &TTableChgDlg::SetValuesClick);
  connect(RepeatApplyCB, &QCheckBox::toggled, this, &TTableChgDlg::RepeatApplyCBClick);
  connect(LastIncBox, &QComboBox::currentIndexChanged, this, &TTableChgDlg::LastIncBoxChange);
  // RepeatApplyBox is enabled only while the pattern box is ticked, so a user's change here makes
  // LastIncBoxChange() store the controls and stop before it touches IncorLast.
  connect(RepeatApplyBox, &QComboBox::currentIndexChanged, this, &TTableChgDlg::LastIncBoxChange);
  connect(OKBtn, &QPushButton::clicked, this, &TTableChgDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FirstValue->setFocus();
}

// The two row boxes stay visible, as clearing needs a range as well. Hidden controls keep their
// contents, and ReadControls() goes on reading them.
void TTableChgDlg::ClearValuesClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{FirstValueL, FirstValue, IncorLast, LastIncBox,
                                                    Units1, Units2, RepeatApplyCB, RepeatApplyBox,
                                                    RepeatApplyRowsEdit, RepeatApplyLabel})
    w->setVisible(false);
}

// Must list the same controls as ClearValuesClick(), or one of them would stay hidden after a
// switch back. Visibility is separate from the enabled state, so the pattern controls return as
// RepeatApplyCBClick() left them.
void TTableChgDlg::SetValuesClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{FirstValueL, FirstValue, IncorLast, LastIncBox,
                                                    Units1, Units2, RepeatApplyCB, RepeatApplyBox,
                                                    RepeatApplyRowsEdit, RepeatApplyLabel})
    w->setVisible(true);
}

// Changes only the controls. Model.Pattern follows at the next ReadControls().
void TTableChgDlg::RepeatApplyCBClick() {
  RepeatApplyBox->setEnabled(RepeatApplyCB->isChecked());
  RepeatApplyRowsEdit->setEnabled(RepeatApplyCB->isChecked());
}

// The controls are read first so that the engine sees the new mode together with the text typed so
// far; its answer comes back through Model.IncOrLast. With a pattern on, the typed text is left
// alone.
void TTableChgDlg::LastIncBoxChange() {
  ReadControls();
  if (Model.Pattern) return;
  AlterValuesModeChanged(Model);
  IncorLast->setText(ToQString(Model.IncOrLast));
}

// The two values travel as text, unparsed. Judging them is left to AlterValuesApply(), which
// reports a bad one as a TAlterFault.
void TTableChgDlg::ReadControls() {
  Model.SetValues = SetValues->isChecked();
  Model.FirstRow = FirstRunV->value();
  Model.LastRow = LastRunV->value();
  Model.FirstValue = FromQString(FirstValue->text());
  Model.IncOrLast = FromQString(IncorLast->text());
  Model.Mode = LastIncBox->currentIndex();
  Model.Pattern = RepeatApplyCB->isChecked();
  Model.PatternKind = RepeatApplyBox->currentIndex();
  Model.PatternRows = RepeatApplyRowsEdit->value();
}

// A fault leaves through return, before accept(), so the dialog stays open with the field at fault
// selected. If that field is blank, the beep is followed by a box naming the value; if it holds
// text, there is only the beep.
void TTableChgDlg::OKBtnClick() {
  ReadControls();
  switch (AlterValuesApply(Model)) {
    case TAlterFault::FirstValue:
      Refuse(FirstValue);
      SayValueMissing(FirstValue, "first value");
      return;
    case TAlterFault::IncOrLast:
      Refuse(IncorLast);
      // The name follows the list: with Increment chosen the box asks for "increment", with Last
      // value for "last value".
      SayValueMissing(IncorLast, LastIncName(LastIncBox));
      return;
    case TAlterFault::None: break;
  }
  // Reached only when no case returned. The switch has no default, so a new kind of fault needs
  // its own case or the dialog would close on it.
  accept();
}

// ---- Sort ------------------------------------------------------------------------

TSortForm::TSortForm(const std::string& caption, const TSortModel& model, QWidget* parent)
    : QDialog(parent), Model(model) {
  setObjectName("SortForm");
  setWindowTitle(ToQString(caption));
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
  // Radio buttons exclude each other within one parent. The separate group boxes make order and
  // scope two independent pairs; under one parent, choosing All Columns would clear Descending.
  auto* order = new QGroupBox("Order", this);
  order->setObjectName("GroupBox1");
  Ascending = new QRadioButton("Ascending", order);
  Ascending->setObjectName("Ascending");
  Descending = new QRadioButton("Descending", order);
  Descending->setObjectName("Descending");
  auto* orderLayout = new QVBoxLayout(order);
  orderLayout->addWidget(Ascending);
  orderLayout->addWidget(Descending);
  auto* apply = new QGroupBox("Apply to", this);
  apply->setObjectName("GroupBox2");
  thisColumn = new QRadioButton("This column ", apply);
  thisColumn->setObjectName("thisColumn");
  AllColumns = new QRadioButton("All Columns", apply);
  AllColumns->setObjectName("AllColumns");
  auto* applyLayout = new QVBoxLayout(apply);
  applyLayout->addWidget(thisColumn);
  applyLayout->addWidget(AllColumns);
  auto* range = new QGroupBox("Row Range", this);
  range->setObjectName("GroupBox3");
  TopSpin = Spin(range, "TopSpin", 1, kMaxRows, model.TopRow);
  BotSpin = Spin(range, "BotSpin", 1, kMaxRows, model.BottomRow);
  auto* rangeLayout = new QGridLayout(range);
  rangeLayout->addWidget(new QLabel("from:", range), 0, 0);
  rangeLayout->addWidget(TopSpin, 0, 1);
  rangeLayout->addWidget(new QLabel("to:", range), 1, 0);
  rangeLayout->addWidget(BotSpin, 1, 1);
  OK = Button(this, "OK", "OK");
  OK->setDefault(true);
  Cancel = Button(this, "Cancel", "Cancel");
  auto* groups = new QHBoxLayout;
  groups->addWidget(order);
  groups->addWidget(apply);
  groups->addWidget(range);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(ButtonRow(this, {OK, Cancel}));
  Ascending->setChecked(!model.Descending);
  Descending->setChecked(model.Descending);
  thisColumn->setChecked(!model.AllColumns);
  AllColumns->setChecked(model.AllColumns);
  connect(OK, &QPushButton::clicked, this, &TSortForm::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The sort runs before accept(), so it is finished when exec() returns and the caller has nothing
// left to apply. Cancel goes straight to reject() and leaves Model as it was given.
void TSortForm::OKClick() {
  Model.Descending = Descending->isChecked();
  Model.AllColumns = AllColumns->isChecked();
  Model.TopRow = TopSpin->value();
  Model.BottomRow = BotSpin->value();
  SortColumn(Model);
  accept();
}

// ---- Tab information -------------------------------------------------------------

TTabInfoDlg::TTabInfoDlg(QWidget* parent) : QDialog(parent) {
  TabInfoDlgExists = true;
  setObjectName("TabInfoDlg");
  // This dialog has no model: the title starts empty and the position at 1. Whoever opens it fills
  // the public controls beforehand and reads them afterwards.
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName("TitleEdit");
  SpinPos = Spin(this, "SpinPos", 1, 999, 1);
  BitBtn1 = Button(this, "BitBtn1", "OK");
  BitBtn1->setDefault(true);
  BitBtn2 = Button(this, "BitBtn2", "Cancel");
  Delete = Button(this, "Delete", "Delete");
  DuplicateBtn = Button(this, "DuplicateBtn", "Duplicate");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Title", this), 0, 0);
  grid->addWidget(TitleEdit, 0, 1);
  grid->addWidget(new QLabel("Tab position", this), 1, 0);
  grid->addWidget(SpinPos, 1, 1, Qt::AlignLeft);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(ButtonRow(this, {BitBtn1, BitBtn2, DuplicateBtn, Delete}));
  TitleEdit->setMinimumWidth(220);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // exec() then returns 4, distinct from the 1 of accept() and the 0 of reject(). The copying
  // itself is not done here but left to the code that reads the result.
  connect(DuplicateBtn, &QPushButton::clicked, this, [this] { done(kDuplicate); });
  connect(Delete, &QPushButton::clicked, this, &TTabInfoDlg::DeleteClick);
}

TTabInfoDlg::~TTabInfoDlg() { TabInfoDlgExists = false; }

void TTabInfoDlg::DeleteClick() {
  // Nothing compiled may still refer to the table about to go.
  DiscardCompiledEquations();
  // Only reports the choice; the table still exists at this point, and removing it falls to the
  // code that receives kDelete.
  done(kDelete);
}

// ---- Format column ---------------------------------------------------------------

namespace {

// These texts must equal the StylePopUp entries once their "&" is taken out, because the tick in
// that menu is found by comparing the two. A style without a case reads as Exponential.
const char* StyleName(int32_t style) {
  switch (style) {
    case kFormatDlgFixed: return "Fixed decimal";
    case kFormatDlgAuto: return "Auto format";
    case kFormatDlgString: return "String";
    default: return "Exponential";
  }
}

}  // namespace

TFormatTableDlg::TFormatTableDlg(const TFormatColumnModel& model, QWidget* parent)
    : QDialog(parent), Model(model) {
  setObjectName("FormatTableDlg");
  setWindowTitle(ToQString(FormatColumnCaption(model)));
  Format = new QGroupBox("Format", this);
  Format->setObjectName("Format");
  Stylebox = Button(Format, "Stylebox", "");
  DigitBox = Button(Format, "DigitBox", "");
  Example = new QLabel(Format);
  Example->setObjectName("Example");
  StylePopUp = new QMenu(this);
  StylePopUp->setObjectName("StylePopUp");
  // The first entry spells out std::tuple so that the braced ones after it take the same type.
  for (auto [name, text, style] :
       {std::tuple{"A1", "&Auto format", kFormatDlgAuto}, {"F1", "&Fixed decimal", kFormatDlgFixed},
        {"E1", "Exponential", kFormatDlgExponential}, {"String1", "String", kFormatDlgString}}) {
    QAction* a = StylePopUp->addAction(text);
    a->setObjectName(name);
    a->setCheckable(true);
    // Works together with ShowStyle(), which locks Stylebox on a String column of these two kinds:
    // this menu can neither turn such a column into String nor out of it.
    a->setEnabled(style != kFormatDlgString ||
                  (model.Kind != tkParametric && model.Kind != tkArrays));
    // The copy into s is needed because a structured binding cannot be captured by name before
    // C++20.
    connect(a, &QAction::triggered, this, [this, s = style] { SetStyle(s); });
  }
  DigitPopUp = new QMenu(this);
  DigitPopUp->setObjectName("DigitPopUp");
  // The actions are added in digit order, so the action at position d stands for d digits. The
  // click handler of DigitBox relies on this.
  for (int d = 0; d <= 9; ++d) {
    QAction* a = DigitPopUp->addAction(QString::number(d));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, d] { SetDigits(d); });
  }
  // The ticks are set anew at each opening. The actions form no exclusive group and a checkable
  // action toggles itself when chosen, so after a change from Auto to Fixed both would otherwise
  // show a tick. setChecked() does not emit triggered(), so SetStyle() is not run by this.
  connect(Stylebox, &QPushButton::clicked, this, [this] {
    for (QAction* a : StylePopUp->actions())
      a->setChecked(a->text().remove('&') == StyleName(Model.Style));
    StylePopUp->exec(Stylebox->mapToGlobal(QPoint(0, Stylebox->height())));
  });
  connect(DigitBox, &QPushButton::clicked, this, [this] {
    const auto actions = DigitPopUp->actions();
    for (int d = 0; d < actions.size(); ++d) actions[d]->setChecked(d == Model.Digits);
    DigitPopUp->exec(DigitBox->mapToGlobal(QPoint(0, DigitBox->height())));
  });
  ColorBox = new QComboBox(this);
  ColorBox->setObjectName("ColorBox");
  // The names and kColours run in parallel, and the shared index is Model.Colour: 3 is Yellow with
  // FF FF 00, 7 is Buff with FF FF CE. An entry added or moved in one needs the same in the other.
  static const char* const kNames[kTableColourCount] = {"White", "Aqua", "Gray", "Yellow",
                                                         "Teal",  "Fuchsia", "Lime", "Buff"};
  static const QColor kColours[kTableColourCount] = {
      QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0xFF, 0xFF), QColor(0xC0, 0xC0, 0xC0),
      QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0x80, 0x80), QColor(0xFF, 0x00, 0xFF),
      QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xCE)};
  for (int i = 0; i < kTableColourCount; ++i) {
    QPixmap swatch(12, 12);
    swatch.fill(kColours[i]);
    // A one-pixel outline drawn with size 11 covers pixels 0 to 11, the very edge of the 12-pixel
    // swatch, and keeps white visible on a white list. The temporary painter ends with this
    // statement, before the pixmap is copied into the icon.
    QPainter(&swatch).drawRect(0, 0, 11, 11);
    ColorBox->addItem(QIcon(swatch), kNames[i]);
  }
  ColorBox->setCurrentIndex(model.Colour);
  // A width outside 1 to 999 is moved to the nearer end, and OK then stores that value: a model
  // width of 0 comes back as 1.
  SpinWidth = Spin(this, "SpinWidth", 1, 999, std::clamp(model.Width, 1, 999));
  auto* formatLayout = new QGridLayout(Format);
  formatLayout->addWidget(Stylebox, 0, 0);
  formatLayout->addWidget(DigitBox, 0, 1);
  formatLayout->addWidget(Example, 1, 0, 1, 2);
  formatLayout->addWidget(new QLabel("Color", Format), 2, 0);
  formatLayout->addWidget(ColorBox, 2, 1);
  formatLayout->addWidget(new QLabel("Column width", Format), 3, 0);
  auto* width = new QHBoxLayout;
  width->addWidget(SpinWidth);
  width->addWidget(new QLabel("pixels", Format));
  formatLayout->addLayout(width, 3, 1);

  GroupBox1 = new QGroupBox("Column Header", this);
  GroupBox1->setObjectName("GroupBox1");
  Title = new QLineEdit(ToQString(model.Title), GroupBox1);
  Title->setObjectName("Title");
  Units = new QLineEdit(ToQString(model.Units), GroupBox1);
  Units->setObjectName("Units");
  auto* header = new QGridLayout(GroupBox1);
  header->addWidget(new QLabel("Title:", GroupBox1), 0, 0);
  header->addWidget(Title, 0, 1);
  header->addWidget(new QLabel("Units:", GroupBox1), 1, 0);
  header->addWidget(Units, 1, 1);

  Position = new QGroupBox(this);
  Position->setObjectName("Position");
  // The upper limit is kept at 1 or more so the range stays valid when LastColumn is 0. Spin()
  // pulls a position beyond the last column back to it.
  SpinCol = Spin(Position, "SpinCol", 1, std::max(model.LastColumn, 1), model.Position);
  auto* position = new QHBoxLayout(Position);
  position->addWidget(new QLabel("Move to column number ", Position));
  position->addWidget(SpinCol);
  position->addStretch();

  OKBtn = Button(this, "OKBtn", "OK");
  OKBtn->setDefault(true);
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  DeleteBtn = Button(this, "DeleteBtn", "Delete");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Format);
  layout->addWidget(GroupBox1);
  layout->addWidget(Position);
  layout->addLayout(ButtonRow(this, {OKBtn, CancelBtn, DeleteBtn}));

  // The title can be edited only for a lookup table; for the other kinds it is shown greyed, and
  // OKBtnClick() does not read it.
  const bool lookup = model.Kind == tkLookup;
  Title->setEnabled(lookup);
  DeleteBtn->setVisible(model.Kind == tkParametric || model.Kind == tkLookup);
  // Header, position and deletion concern a single column, so they go when several are formatted.
  // OKBtnClick() still reads Units and SpinCol, which then return what they were filled with.
  if (model.Several()) {
    GroupBox1->setVisible(false);
    Position->setVisible(false);
    DeleteBtn->setVisible(false);
  }
  (lookup ? Title : Units)->setFocus();
  // Stylebox and DigitBox were made with empty texts; this first call gives them and Example their
  // contents.
  ShowStyle();
  // Room for the whole caption in the title bar.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
  connect(OKBtn, &QPushButton::clicked, this, &TFormatTableDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(DeleteBtn, &QPushButton::clicked, this, &TFormatTableDlg::DeleteBtnClick);
}

// Style and digits go into Model at once, unlike the other settings, which wait for OK. Cancel
// still discards them for the caller, because Model is a copy.
void TFormatTableDlg::SetStyle(int32_t style) {
  Model.Style = style;
  ShowStyle();
}

void TFormatTableDlg::SetDigits(int32_t digits) {
  // The menu offers only 0 to 9; the clamp holds the range for other callers, turning 12 into 9.
  Model.Digits = std::clamp(digits, 0, 9);
  ShowStyle();
}

void TFormatTableDlg::ShowStyle() {
  Stylebox->setText(StyleName(Model.Style));
  DigitBox->setText(QString::number(Model.Digits));
  // The digit count applies only to these two styles. Model.Digits is kept while the button is
  // disabled, so going from Fixed with 4 digits to Auto and back shows 4 again.
  const bool digits = Model.Style == kFormatDlgExponential || Model.Style == kFormatDlgFixed;
  DigitBox->setEnabled(digits);
  // The string property of Parametric and Arrays columns comes from the variable.
  Stylebox->setEnabled(!(Model.Style == kFormatDlgString &&
                         (Model.Kind == tkParametric || Model.Kind == tkArrays)));
  Example->setText(ToQString(FormatExample(Model)));
}

void TFormatTableDlg::OKBtnClick() {
  Model.Units = FromQString(Units->text());
  if (Model.Kind == tkLookup) {
    std::string title = FromQString(Title->text());
    TrimShortStr(title);
    // Stored before the length test, because FormatHeaderTooLong() judges the model and not the
    // control.
    Model.Title = title;
    if (FormatHeaderTooLong(Model)) {
      // The message is given the limit plus one: with a limit of 30 its argument is "31".
      Err.MessageArgs[0] = std::to_string(FormatHeaderLimit(Model) + 1);
      // Yes returns to the open dialog so the title can be shortened; another answer keeps the
      // long title. Units and Title are already in Model by then, which does no harm, as the next
      // OK reads them again.
      if (ShowMessageBox(GetMessageText(kAskShortenColumnName), 6, false) == platform::mrYes)
        return;
    }
  }
  Model.Position = SpinCol->value();
  Model.Width = SpinWidth->value();
  Model.Colour = ColorBox->currentIndex();
  // The table is not changed here. The new settings are left in Model for the caller to apply once
  // exec() reports acceptance.
  accept();
}

void TFormatTableDlg::DeleteBtnClick() {
  // The undo state is taken first, while the column still exists; the removal is left to the
  // caller, which learns of it through kDelete. Edits in the controls are not read on this path.
  MakeUndo(Model.Kind);
  done(kDelete);
}

}  // namespace kyv
