// The X-Y-Z Plot Setup dialog over its engine model, with the progress panel
// and Abort while the interpolation runs.

#include "plots/ui/contour_setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <vector>

#include "core/errors.h"
#include "platform/qt/qt_text.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/setup_dialog_parts.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// The event loop runs at least this often while the interpolation computes.
constexpr int kEventIntervalMs = 40;

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaximumWidth(100);
  return e;
}

}  // namespace

// Builds the widgets, opens the model, shows it once and only then connects the signals, so the
// first fill triggers no handler. From then on Model holds the dialog's state: a handler that
// changes it goes through Change, which reads the widgets, applies one engine call and shows the
// result.
TContourSetup::TContourSetup(int32_t tabHeight, QWidget* parent) : QDialog(parent) {
  setObjectName("ContourSetup");
  auto* top = new QVBoxLayout(this);
  TitleEdit = AddPlotTitleRow(this, top);

  auto* sourceRow = new QHBoxLayout;
  auto* tableGroup = new QGroupBox("Table", this);
  auto* tg = new QVBoxLayout(tableGroup);
  WhichTableBox = new QComboBox(tableGroup);
  WhichTableBox->setMaxVisibleItems(4);
  TableIDBox = new QComboBox(tableGroup);
  tg->addWidget(WhichTableBox);
  tg->addWidget(TableIDBox);
  sourceRow->addWidget(tableGroup);
  auto* typeGroup = new QGroupBox("Type", this);
  typeGroup->setObjectName("GroupTypeBox");
  auto* ty = new QVBoxLayout(typeGroup);
  // Radio buttons exclude each other among siblings of one parent. The type, each axis's Linear
  // and Log, and the three plot kinds therefore need separate group boxes as parents; on the
  // dialog itself they would form a single set.
  ColumnsRB = new QRadioButton("3-column data", typeGroup);
  TableRB = new QRadioButton("2-D table data", typeGroup);
  ty->addWidget(ColumnsRB);
  ty->addWidget(TableRB);
  sourceRow->addWidget(typeGroup);
  GroupRowBox = new QGroupBox("Rows", this);
  auto* rg = new QGridLayout(GroupRowBox);
  SpinFirst = new QSpinBox(GroupRowBox);
  SpinLast = new QSpinBox(GroupRowBox);
  rg->addWidget(new QLabel("First", GroupRowBox), 0, 0);
  rg->addWidget(SpinFirst, 0, 1);
  rg->addWidget(new QLabel("Last", GroupRowBox), 1, 0);
  rg->addWidget(SpinLast, 1, 1);
  sourceRow->addWidget(GroupRowBox);
  top->addLayout(sourceRow);

  auto* axes = new QHBoxLayout;
  // Builds one axis box and hands its widgets back through the pointer references, so both axes
  // share one layout. Show relies on that layout and on the names given here when it looks for
  // labels.
  auto makeAxis = [&](const char* caption, const char* axis, QListWidget*& list, QLineEdit*& min,
                      QLineEdit*& max, QLineEdit*& interval, QRadioButton*& linear, QRadioButton*& log,
                      QComboBox*& style, QComboBox*& digits, QCheckBox*& grid, QWidget*& box2D,
                      const char* box2DCaption, QLineEdit*& first2D, QLineEdit*& last2D,
                      const char* firstName, const char* lastName) {
    auto* g = new QGroupBox(caption, this);
    auto* l = new QGridLayout(g);
    list = new QListWidget(g);
    list->setMinimumHeight(120);
    l->addWidget(list, 0, 0, 1, 3);
    // The column list and this box serve the two data types; Show makes one of them visible and
    // hides the other.
    box2D = new QGroupBox(box2DCaption, g);
    auto* b = new QGridLayout(box2D);
    first2D = Edit(box2D, firstName);
    last2D = Edit(box2D, lastName);
    b->addWidget(new QLabel("First", box2D), 0, 0);
    b->addWidget(first2D, 0, 1);
    b->addWidget(new QLabel("Last", box2D), 1, 0);
    b->addWidget(last2D, 1, 1);
    l->addWidget(box2D, 1, 0, 1, 3);
    l->addWidget(new QLabel("Minimum", g), 2, 0);
    // The temporary string lives until the end of the whole statement, so the pointer stays valid
    // while Edit copies the name.
    min = Edit(g, (std::string("Min") + axis + "V").c_str());
    l->addWidget(min, 2, 1);
    l->addWidget(new QLabel("Maximum", g), 3, 0);
    max = Edit(g, (std::string("Max") + axis + "V").c_str());
    l->addWidget(max, 3, 1);
    // This label has no name. The constructor and Show find it by its cell, row 4 and column 0, so
    // moving it means changing both lookups.
    l->addWidget(new QLabel("Interval", g), 4, 0);
    interval = Edit(g, (std::string("IntervalV") + axis).c_str());
    l->addWidget(interval, 4, 1);
    linear = new QRadioButton("Linear", g);
    log = new QRadioButton("Log", g);
    l->addWidget(linear, 2, 2);
    l->addWidget(log, 3, 2);
    grid = new QCheckBox("Grid lines", g);
    l->addWidget(grid, 4, 2);
    style = new QComboBox(g);
    digits = new QComboBox(g);
    FillFormatBoxes(style, digits);
    auto* formatLabel = new QLabel("Format", g);
    // The constructor finds these labels by the ending "FormatLabel", and Show by the full name,
    // such as "XFormatLabel".
    formatLabel->setObjectName(QString(axis) + "FormatLabel");
    l->addWidget(formatLabel, 5, 0);
    l->addWidget(style, 5, 1);
    l->addWidget(digits, 5, 2);
    axes->addWidget(g);
  };
  makeAxis("X-Axis", "X", ListBoxX, MinXV, MaxXV, IntervalVX, LinearX, LogX, XStylebox, XDigitBox, GridX, ColBox2D,
           "Columns", FirstCol2D, LastCol2D, "FirstCol2D", "LastCol2D");
  makeAxis("Y-Axis", "Y", ListBoxY, MinYV, MaxYV, IntervalVY, LinearY, LogY, YStyleBox, YDigitBox, GridY, RowBox2D,
           "Rows", FirstRow2D, LastRow2D, "FirstRow2D", "LastRow2D");

  GroupBox3 = new QGroupBox("Contour Variable", this);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setToolTip("For a 3-D plot, a click on this frame switches between the z and the colour variable");
  auto* z = new QGridLayout(GroupBox3);
  ListBoxZ = new QListWidget(GroupBox3);
  ListBoxZ->setMinimumHeight(120);
  z->addWidget(ListBoxZ, 0, 0, 1, 2);
  z->addWidget(new QLabel("Minimum", GroupBox3), 1, 0);
  MinZV = Edit(GroupBox3, "MinZV");
  z->addWidget(MinZV, 1, 1);
  z->addWidget(new QLabel("Maximum", GroupBox3), 2, 0);
  MaxZV = Edit(GroupBox3, "MaxZV");
  z->addWidget(MaxZV, 2, 1);
  auto* zIntervalLabel = new QLabel("Interval", GroupBox3);
  zIntervalLabel->setObjectName("ZIntervalLabel");
  z->addWidget(zIntervalLabel, 3, 0);
  IntervalVZ = Edit(GroupBox3, "IntervalVZ");
  z->addWidget(IntervalVZ, 3, 1);
  LinesB = new QRadioButton("Isometric Lines", GroupBox3);
  BandsB = new QRadioButton("Color Bands", GroupBox3);
  Plot3DRB = new QRadioButton("3-D Plot", GroupBox3);
  z->addWidget(LinesB, 4, 0, 1, 2);
  z->addWidget(BandsB, 5, 0, 1, 2);
  z->addWidget(Plot3DRB, 6, 0, 1, 2);
  LegendBox = new QCheckBox("Label contours", GroupBox3);
  z->addWidget(LegendBox, 7, 0, 1, 2);
  axes->addWidget(GroupBox3);
  // A group box that isn't checkable emits no clicked signal, so eventFilter watches for presses
  // on its frame.
  GroupBox3->installEventFilter(this);
  top->addLayout(axes);

  auto* bars = new QHBoxLayout;
  bars->addWidget(new QLabel("Resolution", this));
  ResolutionInd = new QSlider(Qt::Horizontal, this);
  ResolutionInd->setRange(kXYZResolutionMinimum, kXYZResolutionMaximum);
  bars->addWidget(ResolutionInd);
  bars->addWidget(new QLabel("Smoothing", this));
  SmoothIndic = new QSlider(Qt::Horizontal, this);
  SmoothIndic->setRange(0, kXYZSmoothingMaximum);
  // A click beside the handle moves by one page, and the default page of 10 would be coarse for
  // smoothing.
  SmoothIndic->setPageStep(1);
  bars->addWidget(SmoothIndic);
  top->addLayout(bars);

  ProgressPanel = new QWidget(this);
  auto* pp = new QHBoxLayout(ProgressPanel);
  pp->addWidget(new QLabel("Calculations in progress....", ProgressPanel));
  ProgressBar1 = new QProgressBar(ProgressPanel);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  pp->addWidget(ProgressBar1);
  pp->addWidget(new QLabel("% Completed", ProgressPanel));
  AbortBtn = new QPushButton("Abort", ProgressPanel);
  AbortBtn->setObjectName("AbortBtn");
  // Push buttons in a QDialog are auto-default and would take over Enter while focused. Switching
  // that off for Abort and Cancel leaves OK as the default button.
  AbortBtn->setAutoDefault(false);
  pp->addWidget(AbortBtn);
  // Beside OK and Cancel, keeping its room while hidden, so that nothing
  // moves when the computation starts.
  QSizePolicy keep = ProgressPanel->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  ProgressPanel->setSizePolicy(keep);
  ProgressPanel->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ProgressPanel, 1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);

  // The controls that come and go with the plot kind keep their room while
  // hidden: the dialog has one size and place whichever kind it opens with or
  // the user picks, so that OK stays under the pointer.
  std::vector<QWidget*> kindControls{IntervalVX, IntervalVY, XStylebox, XDigitBox, YStyleBox, YDigitBox,
                                     GridX,      GridY,      IntervalVZ, LegendBox};
  // The interval labels of x and y are fetched from their grid cell and join the list, so that
  // they keep their room together with their edit boxes.
  for (QLineEdit* e : {IntervalVX, IntervalVY})
    if (auto* l = qobject_cast<QGridLayout*>(e->parentWidget()->layout()))
      if (QLayoutItem* item = l->itemAtPosition(4, 0); item && item->widget()) kindControls.push_back(item->widget());
  for (QLabel* l : findChildren<QLabel*>())
    if (l->objectName().endsWith("FormatLabel") || l->objectName() == "ZIntervalLabel") kindControls.push_back(l);
  for (QWidget* w : kindControls) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }

  // The model has to be filled before Show, which copies it into the widgets. Focus and selection
  // come after that, because Show sets the title text anew.
  ContourSetupOpen(Model, tabHeight);
  setWindowTitle(ToQString(Model.Caption));
  Show();
  TitleEdit->setFocus();
  TitleEdit->selectAll();

  // The activated signal comes only from the user's choice, not from Show setting the index. The
  // table is taken from the item's data, not from its place in the list.
  connect(WhichTableBox, &QComboBox::activated, this,
          [this](int i) { Change([&] { ContourSetupChooseTable(Model, WhichTableBox->itemData(i).toInt()); }); });
  connect(TableIDBox, &QComboBox::activated, this, [this](int i) { Change([&] { ContourSetupChooseTab(Model, i); }); });
  // Both signals are needed: a click on the row that is already current changes no row, and moving
  // with the arrow keys gives no click. Axis 3 is the list of the contour variable.
  const auto onList = [this](QListWidget* list, int axis) {
    connect(list, &QListWidget::itemClicked, this, [this, list, axis](QListWidgetItem* item) {
      Change([&] { ContourSetupChooseColumn(Model, axis, list->row(item)); });
    });
    connect(list, &QListWidget::currentRowChanged, this, [this, axis](int row) {
      // Row -1 means the list has no current row, so there is no column to choose.
      if (row >= 0) Change([&] { ContourSetupChooseColumn(Model, axis, row); });
    });
  };
  onList(ListBoxX, 1);
  onList(ListBoxY, 2);
  onList(ListBoxZ, 3);
  // The radio buttons use clicked, not toggled, which would also fire for the button being
  // switched off and for setChecked in Show.
  connect(ColumnsRB, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetTableData(Model, false); }); });
  connect(TableRB, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetTableData(Model, true); }); });
  connect(LinesB, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetKind(Model, kContourKind); }); });
  connect(BandsB, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetKind(Model, kBandKind); }); });
  connect(Plot3DRB, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetKind(Model, kSurfacePlot); }); });
  connect(LogX, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetLog(Model, 1, true); }); });
  connect(LinearX, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetLog(Model, 1, false); }); });
  connect(LogY, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetLog(Model, 2, true); }); });
  connect(LinearY, &QRadioButton::clicked, this, [this] { Change([&] { ContourSetupSetLog(Model, 2, false); }); });
  // The style at index 0 uses no digit count, so its digits box is greyed. This touches only the
  // widgets; the model gets the style with the next Store.
  const auto onStyle = [this](QComboBox* style, QComboBox* digits) {
    connect(style, &QComboBox::activated, this,
            [style, digits](int) { digits->setEnabled(style->currentIndex() != 0); });
  };
  onStyle(XStylebox, XDigitBox);
  onStyle(YStyleBox, YDigitBox);
  connect(OKBtn, &QPushButton::clicked, this, &TContourSetup::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TContourSetup::reject);
  connect(AbortBtn, &QPushButton::clicked, this, &TContourSetup::AbortBtnClick);
}

// Runs one engine call on the model between a Store and a Show. Store has to come first: f then
// works on what the user has typed, and Show, which rewrites the fields from the model, doesn't
// throw those edits away.
template <class F>
void TContourSetup::Change(F f) {
  // Show's own setters emit signals that would lead back here and store half-updated widgets.
  // While computing, the event loop still runs, and a change would alter the model under the
  // computation.
  if (syncing_ || computing_) return;
  Store();
  // The Ctrl state is valid only for this one call and is cleared after it, so that no later
  // engine call sees an old key press.
  Model.CtrlHeld = QApplication::keyboardModifiers() & Qt::ControlModifier;
  f();
  Model.CtrlHeld = false;
  Show();
}

// Copies the whole model into the widgets, including which of them are visible and enabled.
// Nothing flows back from here: syncing_ makes Change ignore the signals the setters emit, and it
// has to be cleared at the end or the dialog would stop responding to choices.
void TContourSetup::Show() {
  syncing_ = true;
  const TContourSetupModel& m = Model;
  TitleEdit->setText(ToQString(m.Title));
  ShowTableChoice(WhichTableBox, TableIDBox, m.Kinds, m.TableKind, m.Tabs, m.Tab);
  ColumnsRB->setChecked(!m.TableData2D);
  TableRB->setChecked(m.TableData2D);

  // The lists are emptied and filled each time, since another table brings other columns. This
  // loses the current rows, which are set again from the model below.
  for (QListWidget* list : {ListBoxX, ListBoxY, ListBoxZ}) {
    list->clear();
    for (const TPlotSetupColumn& c : m.Columns) list->addItem(ToQString(c.Name));
    list->setVisible(!m.TableData2D);
  }
  ListBoxX->setCurrentRow(m.XIndex);
  ListBoxY->setCurrentRow(m.YIndex);
  ListBoxZ->setCurrentRow(m.ZIndex);
  // The yellow background shows that the list now picks the colour variable; an empty style sheet
  // restores the normal look.
  ListBoxZ->setStyleSheet(m.ColourMode ? "QListWidget { background: #ffff80; }" : QString());

  GroupRowBox->setVisible(!m.TableData2D);
  // The upper end is kept from falling below the lower one: limits of 1 and 0 give 1..1. The
  // ranges have to be set before the values, because a spin box cuts a value to its current range:
  // with an old range of 1..10, row 50 would become 10.
  SpinFirst->setRange(m.RowLow, std::max(m.RowLow, m.RowHigh));
  SpinLast->setRange(m.RowLow, std::max(m.RowLow, m.RowHigh));
  SpinFirst->setValue(m.FirstRow);
  SpinLast->setValue(m.LastRow);
  ColBox2D->setVisible(m.TableData2D);
  RowBox2D->setVisible(m.TableData2D);
  FirstCol2D->setText(ToQString(m.FirstCol2D));
  LastCol2D->setText(ToQString(m.LastCol2D));
  FirstRow2D->setText(ToQString(m.FirstRow2D));
  LastRow2D->setText(ToQString(m.LastRow2D));

  auto showAxis = [](const TContourSetupAxis& a, QLineEdit* min, QLineEdit* max, QLineEdit* interval,
                     QRadioButton* linear, QRadioButton* log, QComboBox* style, QComboBox* digits,
                     QCheckBox* grid) {
    min->setText(ToQString(a.MinText));
    max->setText(ToQString(a.MaxText));
    interval->setText(ToQString(a.IntervalText));
    interval->setVisible(a.IntervalVisible);
    linear->setChecked(!a.Log);
    log->setChecked(a.Log);
    style->setCurrentIndex(FormatIndexOfLetter(a.Letter));
    // The digit count serves as the index in the box, so it is held to 0..9; a count of 12 would
    // show as 9.
    digits->setCurrentIndex(std::clamp(a.Digits, 0, 9));
    digits->setEnabled(a.Letter != 'A');
    style->setVisible(a.FormatVisible);
    digits->setVisible(a.FormatVisible);
    grid->setChecked(a.Grid);
    grid->setVisible(a.GridVisible);
  };
  showAxis(m.X, MinXV, MaxXV, IntervalVX, LinearX, LogX, XStylebox, XDigitBox, GridX);
  showAxis(m.Y, MinYV, MaxYV, IntervalVY, LinearY, LogY, YStyleBox, YDigitBox, GridY);
  for (const char* axis : {"X", "Y"})
    if (auto* label = findChild<QLabel*>(QString(axis) + "FormatLabel")) label->setVisible(m.X.FormatVisible);
  // The interval boxes' labels come and go with them.
  for (QLineEdit* e : {IntervalVX, IntervalVY}) {
    auto* l = qobject_cast<QGridLayout*>(e->parentWidget()->layout());
    // Visibility is asked relative to the parent, because plain isVisible is false for every
    // widget until the dialog itself is on screen, and the constructor calls Show before that.
    if (QLayoutItem* item = l ? l->itemAtPosition(4, 0) : nullptr)
      if (item->widget()) item->widget()->setVisible(e->isVisibleTo(e->parentWidget()));
  }

  GroupBox3->setTitle(ToQString(m.ZGroupCaption));
  MinZV->setText(ToQString(m.ZMinText));
  MaxZV->setText(ToQString(m.ZMaxText));
  IntervalVZ->setText(ToQString(m.ZIntervalText));
  MinZV->setEnabled(m.ZRangeEnabled);
  MaxZV->setEnabled(m.ZRangeEnabled);
  IntervalVZ->setVisible(m.ZIntervalVisible);
  if (auto* label = GroupBox3->findChild<QLabel*>("ZIntervalLabel")) label->setVisible(m.ZIntervalVisible);
  LinesB->setChecked(m.Kind == kContourKind);
  BandsB->setChecked(m.Kind == kBandKind);
  Plot3DRB->setChecked(m.Kind == kSurfacePlot);
  LegendBox->setText(ToQString(m.LegendCaption));
  LegendBox->setChecked(m.LabelContours);
  LegendBox->setVisible(m.LegendVisible);
  ResolutionInd->setValue(m.Resolution);
  SmoothIndic->setValue(m.Smoothing);
  OKBtn->setEnabled(m.OKEnabled);
  syncing_ = false;
}

// Reads back what has no engine call of its own: texts, rows, formats, check boxes and sliders.
// The table, the columns, the data type, linear or log and the plot kind are left out, as they
// reach the model through their handlers in Change.
void TContourSetup::Store() {
  TContourSetupModel& m = Model;
  m.Title = FromQString(TitleEdit->text());
  m.FirstRow = SpinFirst->value();
  m.LastRow = SpinLast->value();
  m.FirstCol2D = FromQString(FirstCol2D->text());
  m.LastCol2D = FromQString(LastCol2D->text());
  m.FirstRow2D = FromQString(FirstRow2D->text());
  m.LastRow2D = FromQString(LastRow2D->text());
  StoreAxisBoxes(m.X, MinXV, MaxXV, IntervalVX, XStylebox, XDigitBox, GridX);
  StoreAxisBoxes(m.Y, MinYV, MaxYV, IntervalVY, YStyleBox, YDigitBox, GridY);
  m.ZMinText = FromQString(MinZV->text());
  m.ZMaxText = FromQString(MaxZV->text());
  m.ZIntervalText = FromQString(IntervalVZ->text());
  m.LabelContours = LegendBox->isChecked();
  m.Resolution = ResolutionInd->value();
  m.Smoothing = SmoothIndic->value();
}

// Handles a press on the contour variable's frame and returns true so that it goes no further.
// Other events, and presses during a computation, take the normal way.
bool TContourSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBox3 && event->type() == QEvent::MouseButtonPress && !computing_) {
    Change([&] { ContourSetupToggleColour(Model, true); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Locks or frees the dialog around a computation. ProgressPanel is left out, because disabling it
// would disable Abort inside it. Switching on also enables OKBtn whatever the model says; after a
// refusal, Show sets it from the model again.
void TContourSetup::SetControlsEnabled(bool on) {
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != ProgressPanel) w->setEnabled(on);
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* box = qobject_cast<QGroupBox*>(w)) box->setEnabled(on);
}

// Called from inside the computation through Model.Progress. It keeps the window alive and hands
// back the abort flag, which is how a press on Abort reaches the engine.
bool TContourSetup::Progress(int percent) {
  ProgressBar1->setValue(percent);
  // The timer is invalid at the first report, so events run at once and the panel gets painted.
  // After that, reports 10 ms apart let the events run at about every fourth call, which keeps
  // frequent reports cheap.
  if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventIntervalMs) {
    QCoreApplication::processEvents();
    sinceEvents_.restart();
  }
  return abortRequest_;
}

// Runs the computation on the window's own thread, so clicks arrive only while Progress processes
// events. The flags and the locked controls have to be in place before ContourSetupOK starts, as
// handlers can run from its first report on.
void TContourSetup::OKBtnClick() {
  if (computing_) return;
  Store();
  computing_ = true;
  abortRequest_ = false;
  SetControlsEnabled(false);
  ProgressBar1->setValue(0);
  ProgressPanel->show();
  // With the other controls disabled, the focus goes to Abort so that the keyboard can still stop
  // the work.
  AbortBtn->setFocus();
  sinceEvents_.invalidate();
  // The callback holds a pointer to this dialog and is removed right after the call, so the model
  // doesn't keep it.
  Model.Progress = [this](int percent) { return Progress(percent); };
  // Override cursors form a stack, so this needs exactly one matching restore, done as soon as the
  // engine returns and before any branch.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TContourOK result = ContourSetupOK(Model);
  QApplication::restoreOverrideCursor();
  Model.Progress = nullptr;
  ProgressPanel->hide();
  SetControlsEnabled(true);
  computing_ = false;
  // Both results close the dialog as accepted; RunContourSetup tells them apart by the number of
  // plots. Any other result keeps it open for another try.
  if (result == TContourOK::Done || result == TContourOK::NoPlot) {
    accept();
    return;
  }
  const std::string refused = Model.Refused;
  // Shows the model as the engine left it before the focus moves to the refused control. An empty
  // name means there is no such control.
  Show();
  if (refused.empty()) return;
  FocusRefusedControl(this, refused, SpinFirst, SpinLast);
}

// Only asks for the stop: the computation goes on until Progress next returns the flag. Hiding the
// panel shows that the request was taken and keeps Abort from being pressed again.
void TContourSetup::AbortBtnClick() {
  if (!computing_) return;
  BeepOnce();
  abortRequest_ = true;
  ProgressPanel->hide();
}

void TContourSetup::reject() {
  // Escape or the close box while computing stops the computation first.
  if (computing_) {
    AbortBtnClick();
    // The dialog stays open, because OKBtnClick is still waiting for the engine and uses the
    // widgets afterwards. Closing it takes another Escape once the computation has ended.
    return;
  }
  QDialog::reject();
}

void RunContourSetup(QWidget* owner) {
  if (!ThePlotForm) return;
  const int32_t tabHeight = ThePlotForm->PlotTabControl->sizeHint().height();
  // An accepted dialog may still have made no plot, so the count before is compared with the count
  // after.
  const auto plotsBefore = Plots.PlotList.size();
  TContourSetup dialog(tabHeight, owner);
  // RunDialog, when set, runs the dialog in place of exec and supplies the result.
  const int result = ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted || Plots.PlotList.size() == plotsBefore) {
    // Without a new plot the form goes back to the plots it has, and is hidden if there are none.
    if (Plots.PlotList.empty())
      ThePlotForm->hide();
    else
      ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
    return;
  }
  // The tabs are rebuilt before the form is shown and raised, so that it comes up with the new
  // plot's tab already there.
  ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
  ThePlotForm->show();
  ThePlotForm->raise();
  ThePlotForm->activateWindow();
  ThePlotForm->MPRFreshen(Plots.CurrentPlotNumber + 1);
}

}  // namespace kyv
