// The Format Selected Variables dialog of the Solution window.

#include "results/ui/format_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/app_state.h"
#include "core/options.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Lets the user choose number style, digits, units, hilite and colours for variables or routine
// locals, and hands the choice to the engine as one TFormatChoice. The working values live in the
// dialog's members: menu picks and list changes write them, and Update and ShowExample then bring
// captions and enabled states into line. The caller sets the index, the local and the undo list
// before the first show, because FormActivate reads the starting values only then. The choices
// stay in the dialog until OK runs Apply; Cancel just rejects.
constexpr int kHelpContext = 170;

// The items are checkable so that the current value can be marked. Qt toggles a clicked item by
// itself, so the aboutToShow handlers set the marks afresh before a menu opens.
QAction* MenuItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setCheckable(true);
  return action;
}

// The colour swatches of the two colour lists, framed in white.
void FillColorList(QComboBox* box, TRGBColor (*colorOf)(int32_t)) {
  box->setIconSize(QSize(44, 12));
  // The position in the list is the colour index itself, so colorOf has to accept 0 to 9.
  for (int i = 0; i <= 9; ++i) {
    QPixmap swatch(44, 12);
    swatch.fill(Qt::white);
    QPainter p(&swatch);
    const TRGBColor c = colorOf(i);
    // The inset leaves a white frame one pixel wide: of the 44 by 12 swatch, the colour fills 42
    // by 10, starting at (1, 1).
    p.fillRect(swatch.rect().adjusted(1, 1, -1, -1), QColor(c.Red, c.Green, c.Blue));
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    box->addItem(QIcon(swatch), QString(), i);
    // The items have no caption, so the number gives assistive tools something to read.
    box->setItemData(i, QString::number(i), Qt::AccessibleTextRole);
  }
}

}  // namespace

// Builds the menus, then the buttons that open them, and connects the signals last. Filling a
// colour list moves its index from -1 to 0, which would already call the handlers if they were
// connected earlier.
TFormatSolnDlg::TFormatSolnDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Format Selected Variables"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setProperty("helpContext", kHelpContext);

  StylePopUp = new QMenu(this);
  A1 = MenuItem(StylePopUp, "A1", QStringLiteral("Auto format"));
  F1 = MenuItem(StylePopUp, "F1", QStringLiteral("&Fixed decimal"));
  E1 = MenuItem(StylePopUp, "E1", QStringLiteral("&Exponential"));
  DigitPopUp = new QMenu(this);
  for (int i = 0; i <= 9; ++i) {
    const std::string name = "N" + std::to_string(i) + "1";
    DigitItems[static_cast<std::size_t>(i)] =
        MenuItem(DigitPopUp, name.c_str(), QString::number(i));
  }
  HilitePopup = new QMenu(this);
  Normal1 = MenuItem(HilitePopup, "Normal1", QStringLiteral("Normal"));
  Underline1 = MenuItem(HilitePopup, "Underline1", QStringLiteral("Underline"));
  Bold1 = MenuItem(HilitePopup, "Bold1", QStringLiteral("Bold"));
  Box1 = MenuItem(HilitePopup, "Box1", QStringLiteral("Box"));
  HilitePopup->addSeparator();
  Hidden1 = MenuItem(HilitePopup, "Hidden1", QStringLiteral("Hidden"));
  ComplexStylePopUp = new QMenu(this);
  Rectangular1 = MenuItem(ComplexStylePopUp, "Rectangular1", QStringLiteral("Rectangular"));
  Polar1 = MenuItem(ComplexStylePopUp, "Polar1", QStringLiteral("Polar (degrees)"));
  Polarradians1 = MenuItem(ComplexStylePopUp, "Polarradians1", QStringLiteral("Polar (radians)"));

  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  FormatL = new QLabel(QStringLiteral("Format:"), group);
  Stylebox = new QPushButton(group);
  Stylebox->setObjectName("Stylebox");
  Stylebox->setMenu(StylePopUp);
  DigitBox = new QPushButton(group);
  DigitBox->setObjectName("DigitBox");
  DigitBox->setMenu(DigitPopUp);
  ComplexStyleBox = new QPushButton(group);
  ComplexStyleBox->setObjectName("ComplexStyleBox");
  ComplexStyleBox->setMenu(ComplexStylePopUp);
  grid->addWidget(FormatL, 0, 0);
  grid->addWidget(Stylebox, 0, 1, 1, 2);
  grid->addWidget(DigitBox, 0, 3);
  grid->addWidget(ComplexStyleBox, 0, 4, 1, 2);

  Unitstr = new QLineEdit(group);
  Unitstr->setObjectName("Unitstr");
  Unitstr->setMaxLength(255);
  grid->addWidget(new QLabel(QStringLiteral("Units:"), group), 1, 0);
  grid->addWidget(Unitstr, 1, 1, 1, 5);

  HiliteBox = new QPushButton(group);
  HiliteBox->setObjectName("HiliteBox");
  HiliteBox->setMenu(HilitePopup);
  FColorBox = new QComboBox(group);
  FColorBox->setObjectName("FColorBox");
  FillColorList(FColorBox, TextColorOfIndex);
  BColorBox = new QComboBox(group);
  BColorBox->setObjectName("BColorBox");
  FillColorList(BColorBox, HiliteColorOfIndex);
  grid->addWidget(new QLabel(QStringLiteral("Hilite:"), group), 2, 0);
  grid->addWidget(HiliteBox, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("FG:"), group), 2, 2);
  grid->addWidget(FColorBox, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("BG:"), group), 2, 4);
  grid->addWidget(BColorBox, 2, 5);

  // The menu buttons change their captions; each is as wide as its longest one, so none is cut
  // when it appears. Enter on one of them is OK, as on any other control of the dialog; Space
  // or a click opens its menu.
  const auto fit = [](QPushButton* b, std::initializer_list<const char*> captions) {
    // The menu is attached before this runs, so sizeHint includes the room for the menu arrow.
    int width = 0;
    for (const char* c : captions) {
      b->setText(QString::fromLatin1(c));
      width = std::max(width, b->sizeHint().width());
    }
    // The captions served only for measuring; FormActivate puts in the real ones.
    b->setText(QString());
    b->setMinimumWidth(width);
    b->setAutoDefault(false);
  };
  fit(Stylebox, {"Fixed decimal", "Auto format", "String Var", "Exponential"});
  fit(DigitBox, {"0", "10"});
  fit(ComplexStyleBox, {"Rectangular", "Polar (deg)", "Polar (rad)"});
  fit(HiliteBox, {"Normal", "Underline", "Bold", "Box", "Hidden"});

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  setMinimumSize(295, 146);

  connect(A1, &QAction::triggered, this, [this] { SetStyle(kNumberAutomatic); });
  connect(F1, &QAction::triggered, this, [this] { SetStyle(kNumberFixed); });
  connect(E1, &QAction::triggered, this, [this] { SetStyle(kNumberExponential); });
  for (int i = 0; i <= 9; ++i)
    connect(DigitItems[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] {
      Digits = static_cast<int16_t>(i);
      DigitBox->setText(QString::number(i));
      ShowExample();
    });
  connect(Normal1, &QAction::triggered, this, [this] { SetDisplayStyle(kDisplayNormal, "Normal"); });
  connect(Underline1, &QAction::triggered, this,
          [this] { SetDisplayStyle(kDisplayUnderlined, "Underline"); });
  connect(Bold1, &QAction::triggered, this, [this] { SetDisplayStyle(kDisplayBold, "Bold"); });
  connect(Box1, &QAction::triggered, this, [this] { SetDisplayStyle(kDisplayBoxed, "Box"); });
  connect(Hidden1, &QAction::triggered, this, [this] { SetDisplayStyle(kDisplayHidden, "Hidden"); });
  connect(Rectangular1, &QAction::triggered, this,
          [this] { SetComplexStyle(kComplexRectangular); });
  connect(Polar1, &QAction::triggered, this, [this] { SetComplexStyle(kComplexPolarDegrees); });
  connect(Polarradians1, &QAction::triggered, this,
          [this] { SetComplexStyle(kComplexPolarRadians); });
  // Each menu shows the current value checked.
  connect(StylePopUp, &QMenu::aboutToShow, this, [this] {
    A1->setChecked(Style == kNumberAutomatic);
    F1->setChecked(Style == kNumberFixed);
    E1->setChecked(Style == kNumberExponential);
  });
  connect(DigitPopUp, &QMenu::aboutToShow, this, [this] {
    for (int i = 0; i <= 9; ++i) DigitItems[static_cast<std::size_t>(i)]->setChecked(Digits == i);
  });
  connect(HilitePopup, &QMenu::aboutToShow, this, [this] {
    Normal1->setChecked(DisplayStyle == kDisplayNormal);
    Underline1->setChecked(DisplayStyle == kDisplayUnderlined);
    Bold1->setChecked(DisplayStyle == kDisplayBold);
    Box1->setChecked(DisplayStyle == kDisplayBoxed);
    Hidden1->setChecked(DisplayStyle == kDisplayHidden);
  });
  connect(ComplexStylePopUp, &QMenu::aboutToShow, this, [this] {
    Rectangular1->setChecked(ComplexStyle == kComplexRectangular);
    Polar1->setChecked(ComplexStyle == kComplexPolarDegrees);
    Polarradians1->setChecked(ComplexStyle == kComplexPolarRadians);
  });
  connect(FColorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    TextColor = i;
    ShowExample();
  });
  connect(BColorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    HiliteColor = i;
    ShowExample();
  });
  // The text is not copied on each change; Apply reads it from the field.
  connect(Unitstr, &QLineEdit::textChanged, this, [this] { ShowExample(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormatSolnDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after it was hidden, and reading the variable a second time would
  // throw away the choices made so far.
  if (!activated_) FormActivate();
}

// Takes the values from the local in routine mode, otherwise from the variable in the current
// unit, and unpacks the attribute word into colours, display style and complex style. The controls
// are filled only after that, from the working values.
void TFormatSolnDlg::FormActivate() {
  activated_ = true;
  int32_t word = 1;
  std::string units;
  if (RoutineIndex > 0 && LocalVariable) {
    Style = LocalVariable->FormatStyle;
    Digits = LocalVariable->Digits;
    units = LocalVariable->Units;
    // The sign of Attributes is the selection mark, so -37 and 37 hold the same format. Only the
    // copy loses the sign here; the local keeps it.
    word = std::abs(LocalVariable->Attributes);
    ComplexStyleBox->hide();
  } else {
    TProgramUnit* unit = Model.CurrentProgramUnit;
    // Indexes start at 1, so 0 or a number past the count ends here. unit_ then stays null, and
    // Apply changes nothing in variable mode.
    if (!unit || VariableIndex < 1 || VariableIndex > unit->VariableCount()) return;
    unit_ = unit;
    TVariableRecord& v = unit->Variable(VariableIndex);
    Style = v.Format;
    Digits = v.Digits;
    // The starting variable counts as the dialog's, not as a selected one.
    v.Attributes = static_cast<int16_t>(std::abs(v.Attributes));
    word = v.Attributes;
    // Taken after the sign is dropped, so the copy that Apply passes to the engine is unmarked as
    // well.
    Snapshot = v;
    units = v.Units;
  }
  int32_t complexStyle = 0;
  UnpackDisplayFormat(word, TextColor, HiliteColor, DisplayStyle, complexStyle);
  ComplexStyle = complexStyle;
  // Without a complex style to choose, the value is forced to rectangular, so Apply cannot pass on
  // one left over in the attribute word.
  if (RoutineIndex > 0 || !Options.ComplexMode) {
    ComplexStyleBox->hide();
    ComplexStyle = kComplexRectangular;
  }
  {
    // With signals on, the lists would write their index back into the working values. A TextColor
    // of 12 would show entry 0 but stay 12 for Apply until the user picks another colour.
    const QSignalBlocker f(FColorBox);
    const QSignalBlocker b(BColorBox);
    FColorBox->setCurrentIndex(TextColor >= 0 && TextColor <= 9 ? TextColor : 0);
    BColorBox->setCurrentIndex(HiliteColor >= 0 && HiliteColor <= 9 ? HiliteColor : 0);
  }
  {
    const QSignalBlocker u(Unitstr);
    Unitstr->setText(ToQString(units));
  }
  // Update has captions for display styles 1 to 4 only.
  if (DisplayStyle == kDisplayHidden) HiliteBox->setText(QStringLiteral("Hidden"));
  Update();
  ShowExample();
  Unitstr->setFocus();
}

// Changes captions, not values. A display or complex style outside its table leaves the caption as
// it was, since the arrays have no entry for it.
void TFormatSolnDlg::Update() {
  static const char* const kDisplayCaptions[] = {nullptr, "Normal", "Underline", "Bold", "Box"};
  if (DisplayStyle >= 1 && DisplayStyle <= 4)
    HiliteBox->setText(QString::fromLatin1(kDisplayCaptions[DisplayStyle]));
  switch (Style) {
    case kNumberFixed: Stylebox->setText(QStringLiteral("Fixed decimal")); break;
    case kNumberAutomatic: Stylebox->setText(QStringLiteral("Auto format")); break;
    case kNumberString: Stylebox->setText(QStringLiteral("String Var")); break;
    // Exponential and any style number not named above share this caption.
    default: Stylebox->setText(QStringLiteral("Exponential")); break;
  }
  DigitBox->setText(QString::number(Digits));
  static const char* const kComplexCaptions[] = {"Rectangular", "Polar (deg)", "Polar (rad)"};
  if (ComplexStyle >= 0 && ComplexStyle <= 2)
    ComplexStyleBox->setText(QString::fromLatin1(kComplexCaptions[ComplexStyle]));
}

// Hidden is tested first: the format controls go grey whatever the number style is. Otherwise the
// style and the complex mode decide. Units, hilite and colours stay usable in either case, so the
// user can leave Hidden again.
void TFormatSolnDlg::ShowExample() {
  if (DisplayStyle == kDisplayHidden) {
    Stylebox->setEnabled(false);
    FormatL->setEnabled(false);
    ComplexStyleBox->setEnabled(false);
    DigitBox->setEnabled(false);
    return;
  }
  Stylebox->setEnabled(Style != kNumberString);
  FormatL->setEnabled(true);
  // Enabling does not show the button, so one hidden by FormActivate stays out of sight.
  ComplexStyleBox->setEnabled(Options.ComplexMode != 0);
  // The digit count can be chosen for fixed and exponential only; the value is kept while the
  // button is grey.
  DigitBox->setEnabled(Style != kNumberAutomatic && Style != kNumberString);
}

// Digits is left alone, so going from fixed with 3 digits to automatic and back gives 3 again.
void TFormatSolnDlg::SetStyle(uint8_t style) {
  Style = style;
  Update();
  ShowExample();
}

// Takes the caption along because Update could not supply the one for Hidden.
void TFormatSolnDlg::SetDisplayStyle(int32_t style, const char* caption) {
  DisplayStyle = style;
  HiliteBox->setText(QString::fromLatin1(caption));
  ShowExample();
}

void TFormatSolnDlg::SetComplexStyle(int32_t style) {
  ComplexStyle = style;
  Update();
  ShowExample();
}

// Gathers the working values and makes one engine call, for the routine's locals when RoutineIndex
// is above 0 and for variables otherwise.
void TFormatSolnDlg::Apply() {
  TFormatUndoList scratch;
  // The engine needs a list to record into. Without one from the caller, the record goes into
  // scratch and is gone on return.
  TFormatUndoList& undo = UndoList ? *UndoList : scratch;
  TFormatChoice choice;
  choice.Style = Style;
  choice.Digits = Digits;
  choice.TextColor = TextColor;
  choice.HiliteColor = HiliteColor;
  choice.DisplayStyle = DisplayStyle;
  choice.ComplexStyle = ComplexStyle;
  choice.Units = FromQString(Unitstr->text());
  if (RoutineIndex > 0) {
    ApplyRoutineFormat(RoutineIndex, choice, undo);
  } else if (unit_) {
    TProgramUnit* saved = Model.CurrentProgramUnit;
    // ApplyVariableFormat gets an index but no unit, so the unit that FormActivate read from is
    // made current for the call, and the one found here is put back afterwards.
    Model.CurrentProgramUnit = unit_;
    ApplyVariableFormat(VariableIndex, Snapshot, choice, undo);
    Model.CurrentProgramUnit = saved;
  }
}

void TFormatSolnDlg::OKBtnClick() {
  Apply();
  // OK marks the model as changed even when no value differs from before.
  AppState.ModelSaved = false;
  accept();
}

}  // namespace kyv
