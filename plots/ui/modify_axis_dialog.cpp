// The Modify Axis dialog over its engine model.

#include "plots/ui/modify_axis_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/display_geometry.h"
#include "platform/qt/qt_text.h"
#include "plots/ui/plot_form.h"

namespace kyv {

namespace {

// Edits the axes of one plot through a TModAxisModel that the constructor opens on that plot.
// Store reads the controls into the model and Show writes the model back, so a handler that
// changes the model works between or around these two. SwitchTo and OKBtnClick find the edit to
// correct by matching Model.Refused against object names, which is why the edits are made here
// with a name. RunModifyAxis runs the dialog over the plot window's working copy and redraws the
// window afterwards, whether the user accepted or not.
QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaximumWidth(120);
  return e;
}

}  // namespace

TModAxisDlg::TModAxisDlg(TMPR& plot, int32_t plotNumber, int32_t axis, QWidget* parent)
    : QDialog(parent) {
  setObjectName("ModAxisDlg");
  setWindowTitle(ToQString("Modify Axis for " + plot.Title));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* scale = new QGroupBox("Scale", this);
  auto* sl = new QVBoxLayout(scale);
  Xaxis = new QRadioButton("X-Axis (lower)", scale);
  YAxis1 = new QRadioButton("Y-Axis (left)", scale);
  XAxis2 = new QRadioButton("X-axis (upper)", scale);
  YAxis2 = new QRadioButton("Y-Axis (right)", scale);
  for (QRadioButton* b : {Xaxis, YAxis1, XAxis2, YAxis2}) sl->addWidget(b);
  left->addWidget(scale);
  AutoRescaleCB = new QCheckBox("Automatic scaling", this);
  left->addWidget(AutoRescaleCB);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Minimum", this), 0, 0);
  MinVE = NamedEdit(this, "MinVE");
  grid->addWidget(MinVE, 0, 1);
  grid->addWidget(new QLabel("Maximum", this), 1, 0);
  MaxVE = NamedEdit(this, "MaxVE");
  grid->addWidget(MaxVE, 1, 1);
  IntervalL = new QLabel("Interval", this);
  grid->addWidget(IntervalL, 2, 0);
  // A log scale has no interval: the tick box takes the interval's place in
  // its row, so no row opens or closes as the scale kind changes.
  auto* intervalOrTicks = new QWidget(this);
  auto* stack = new QStackedLayout(intervalOrTicks);
  // StackAll keeps both pages available at once, so Show alone decides which one is seen; the
  // default mode would show just the current page.
  stack->setStackingMode(QStackedLayout::StackAll);
  IntervalV = NamedEdit(intervalOrTicks, "IntervalV");
  LogTicks = new QCheckBox("Show ticks at 2,3..9", intervalOrTicks);
  stack->addWidget(IntervalV);
  stack->addWidget(LogTicks);
  grid->addWidget(intervalOrTicks, 2, 1);
  LinearBox = new QRadioButton("Linear", this);
  LogBox = new QRadioButton("Log", this);
  grid->addWidget(LinearBox, 3, 0);
  grid->addWidget(LogBox, 3, 1);
  // Their own group: left to the dialog's automatic exclusivity, Log and Linear could both be
  // ticked and Linear could never be chosen again.
  auto* scaleKind = new QButtonGroup(this);
  scaleKind->addButton(LinearBox);
  scaleKind->addButton(LogBox);
  GridBox = new QCheckBox("Grid lines", this);
  ZeroBox = new QCheckBox("Zero line", this);
  grid->addWidget(GridBox, 4, 0);
  grid->addWidget(ZeroBox, 4, 1);
  GridsorTicksC = new QPushButton(this);
  GridsorTicksC->setObjectName("GridsorTicksC");
  grid->addWidget(GridsorTicksC, 5, 0);
  MinorTicksV = NamedEdit(this, "MinorTicksV");
  grid->addWidget(MinorTicksV, 5, 1);
  ShowScaleBox = new QCheckBox("Show scale", this);
  grid->addWidget(ShowScaleBox, 6, 0);
  left->addLayout(grid);
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* display = new QGroupBox("Display", this);
  auto* dl = new QGridLayout(display);
  Stylebox = new QComboBox(display);
  // The order is shared with Show, which maps F to 1 and E to 2, and with Store, which indexes
  // "AFE". Change all three together.
  Stylebox->addItems({"A", "F", "E"});
  DigitBox = new QComboBox(display);
  // Entry i is the digit i, so Store can use the current index as the number of digits.
  for (int i = 0; i <= 9; ++i) DigitBox->addItem(QString::number(i));
  dl->addWidget(new QLabel("Format", display), 0, 0);
  dl->addWidget(Stylebox, 0, 1);
  dl->addWidget(DigitBox, 0, 2);
  SFontBox = new QComboBox(display);
  // Model.Font is a position in this list, so reordering the names would change which font a
  // stored number selects.
  SFontBox->addItems({"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                      "Bookman Old Style", "MS Sans Serif"});
  dl->addWidget(SFontBox, 1, 0, 1, 3);
  dl->addWidget(new QLabel("Size", display), 2, 0);
  SizeV = NamedEdit(display, "SizeV");
  dl->addWidget(SizeV, 2, 1, 1, 2);
  BoldBox = new QCheckBox("Bold", display);
  ItalicBox = new QCheckBox("Italic", display);
  dl->addWidget(BoldBox, 3, 0);
  dl->addWidget(ItalicBox, 3, 1);
  dl->addWidget(new QLabel("Color", display), 4, 0);
  ColorBox = new QComboBox(display);
  // The position in the box is the colour index itself, 0 to 15, with a swatch of the matching RGB
  // value as its icon.
  for (int i = 0; i <= 15; ++i) {
    QPixmap p(24, 12);
    const TRGBColor c = ColorIndexToRGB(i);
    p.fill(QColor(c.Red, c.Green, c.Blue));
    ColorBox->addItem(QIcon(p), QString::number(i));
  }
  dl->addWidget(ColorBox, 4, 1, 1, 2);
  right->addWidget(display);
  right->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  right->addWidget(OKBtn);
  right->addWidget(CancelBtn);
  top->addLayout(right);

  // Controls that Log, the scale switch or colour bands hide keep their room, so the dialog is
  // laid out once and a second click lands on the control the user aimed at.
  for (QWidget* w : std::initializer_list<QWidget*>{LogTicks, ZeroBox, IntervalV, IntervalL,
                                                     GridsorTicksC, MinorTicksV, LinearBox, LogBox,
                                                     GridBox, display}) {
    // sizePolicy returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }

  // The model has to be opened before Show, which fills every control from it.
  ModAxisOpen(Model, plot, plotNumber, axis);
  Show();

  // Bound to clicked, which setChecked does not emit, so Show can tick these buttons without
  // switching the axis.
  const auto bindAxis = [this](QRadioButton* b, int32_t slot) {
    connect(b, &QRadioButton::clicked, this, [this, slot] { SwitchTo(slot); });
  };
  // Slot numbers do not follow the button order: 0 is the upper X axis, 1 the lower X, 2 the left
  // Y and 3 the right Y. Show uses the same numbers.
  bindAxis(Xaxis, 1);
  bindAxis(YAxis1, 2);
  bindAxis(XAxis2, 0);
  bindAxis(YAxis2, 3);
  // Stores the user's change and shows the model again, so controls that depend on it are enabled,
  // hidden or relabelled at once.
  const auto refresh = [this] {
    if (syncing_) return;
    Store();
    Show();
  };
  connect(LogBox, &QRadioButton::clicked, this, [this, refresh] {
    // Choosing Log puts the format back to A. This must come before refresh, whose Store reads the
    // box; setCurrentIndex does not emit activated, so refresh runs once.
    Stylebox->setCurrentIndex(0);
    refresh();
  });
  connect(LinearBox, &QRadioButton::clicked, this, refresh);
  connect(AutoRescaleCB, &QCheckBox::clicked, this, refresh);
  connect(ShowScaleBox, &QCheckBox::clicked, this, refresh);
  connect(Stylebox, &QComboBox::activated, this, refresh);
  connect(GridBox, &QCheckBox::clicked, this, [this, refresh] {
    // Store does not touch TicksMode, so the value set here survives the refresh. Show then
    // disables the button that toggles it, as that needs the grid on.
    if (!GridBox->isChecked()) Model.TicksMode = true;
    refresh();
  });
  connect(GridsorTicksC, &QPushButton::clicked, this, [this, refresh] {
    Model.TicksMode = !Model.TicksMode;
    refresh();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TModAxisDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TModAxisDlg::CancelBtnClick);
}

void TModAxisDlg::Show() {
  syncing_ = true;
  const TModAxisModel& m = Model;
  Xaxis->setChecked(m.Axis == 1);
  YAxis1->setChecked(m.Axis == 2);
  XAxis2->setChecked(m.Axis == 0);
  YAxis2->setChecked(m.Axis == 3);
  YAxis2->setEnabled(m.RightAxisExists);
  XAxis2->setEnabled(m.X2Exists);
  AutoRescaleCB->setChecked(m.AutoRescale);
  MinVE->setText(ToQString(m.MinText));
  MaxVE->setText(ToQString(m.MaxText));
  IntervalV->setText(ToQString(m.IntervalText));
  for (QLineEdit* e : {MinVE, MaxVE, IntervalV}) e->setEnabled(!m.AutoRescale);
  // Qt ignores setChecked(false) on the checked button of an exclusive group; the setChecked(true)
  // on its partner makes the change, so both lines are needed.
  LinearBox->setChecked(!m.Log);
  LogBox->setChecked(m.Log);
  LogTicks->setChecked(m.LogTicks);
  LogTicks->setVisible(m.Log);
  for (QWidget* w : std::initializer_list<QWidget*>{ZeroBox, IntervalV, IntervalL, GridsorTicksC, MinorTicksV})
    w->setVisible(!m.Log && !m.ColourBands);
  // Overrides the loop above for the interval: on a linear scale with colour bands the interval
  // stays visible while the zero line and minor tick controls are hidden.
  IntervalV->setVisible(!m.Log);
  IntervalL->setVisible(!m.Log);
  for (QWidget* w : std::initializer_list<QWidget*>{LinearBox, LogBox, GridBox})
    w->setVisible(!m.ColourBands);
  GridBox->setChecked(m.Grid);
  ZeroBox->setChecked(m.ZeroLine);
  GridsorTicksC->setText(ToQString(m.TicksCaption()));
  GridsorTicksC->setEnabled(m.Grid);
  MinorTicksV->setText(ToQString(m.MinorText));
  ShowScaleBox->setChecked(m.ShowScale);
  Stylebox->setCurrentIndex(m.Letter == 'F' ? 1 : m.Letter == 'E' ? 2 : 0);
  // A value outside the list is clamped, so 12 digits show as 9, and the next Store writes that 9
  // into the model.
  DigitBox->setCurrentIndex(std::clamp(m.Digits, 0, 9));
  DigitBox->setEnabled(m.Letter != 'A');
  // The parent is the Display group, so turning the scale off hides format, font, size and colour
  // together.
  Stylebox->parentWidget()->setVisible(m.ShowScale);
  SFontBox->setCurrentIndex(std::clamp(m.Font, 0, SFontBox->count() - 1));
  SizeV->setText(ToQString(m.SizeText));
  BoldBox->setChecked(m.Bold);
  ItalicBox->setChecked(m.Italic);
  ColorBox->setCurrentIndex(std::clamp(m.Colour, 0, 15));
  syncing_ = false;
}

// Copies the controls back but leaves out the axis and TicksMode: SwitchTo changes the one through
// ModAxisSwitch and the button handlers set the other directly.
void TModAxisDlg::Store() {
  TModAxisModel& m = Model;
  m.AutoRescale = AutoRescaleCB->isChecked();
  m.MinText = FromQString(MinVE->text());
  m.MaxText = FromQString(MaxVE->text());
  m.IntervalText = FromQString(IntervalV->text());
  m.Log = LogBox->isChecked();
  m.LogTicks = LogTicks->isChecked();
  m.Grid = GridBox->isChecked();
  m.ZeroLine = ZeroBox->isChecked();
  m.MinorText = FromQString(MinorTicksV->text());
  m.ShowScale = ShowScaleBox->isChecked();
  // With no current entry the index is -1, which max raises to 0, giving 'A'; index 2 gives 'E'.
  m.Letter = "AFE"[std::max(0, Stylebox->currentIndex())];
  m.Digits = DigitBox->currentIndex();
  m.Font = SFontBox->currentIndex();
  m.SizeText = FromQString(SizeV->text());
  m.Bold = BoldBox->isChecked();
  m.Italic = ItalicBox->isChecked();
  m.Colour = ColorBox->currentIndex();
}

// Stores first so that what was typed for the axis being left is in the model when ModAxisSwitch
// runs. Show then ticks the radio button from Model.Axis, so the model and not the click decides
// which axis is displayed.
void TModAxisDlg::SwitchTo(int32_t axis) {
  if (syncing_) return;
  Store();
  ModAxisSwitch(Model, axis);
  Show();
  if (QLineEdit* e = findChild<QLineEdit*>(ToQString(Model.Refused))) {
    e->setFocus();
    e->selectAll();
  }
}

// A refusal keeps the dialog open, shows the model again and selects the text of the edit named in
// Refused, ready to be retyped.
void TModAxisDlg::OKBtnClick() {
  Store();
  if (!ModAxisOK(Model)) {
    Show();
    if (QLineEdit* e = findChild<QLineEdit*>(ToQString(Model.Refused))) {
      e->setFocus();
      e->selectAll();
    }
    return;
  }
  accept();
}

void TModAxisDlg::CancelBtnClick() {
  ModAxisCancel(Model);
  reject();
}

void RunModifyAxis(QWidget* owner, int32_t axis) {
  // Does nothing without a plot window, a plot or at least one curve in the working copy.
  if (!ThePlotForm || Plots.PlotList.empty() || ThePlotForm->Working.Plot.Curves.empty()) return;
  TPlotWorkingCopy& w = ThePlotForm->Working;
  TModAxisDlg dialog(w.Plot, w.WorkingPlotNumber, axis, owner);
  const int result = ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec();
  // Escape or the title bar's close button rejects without passing through CancelBtnClick, so
  // ModAxisCancel is called here while Backup still holds something.
  if (result != QDialog::Accepted && !dialog.Model.Backup.empty()) ModAxisCancel(dialog.Model);
  ThePlotForm->MPRFreshen(w.WorkingPlotNumber);
  ThePlotForm->show();
  ThePlotForm->raise();
  ThePlotForm->Canvas->update();
}

}  // namespace kyv
