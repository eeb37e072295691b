// The Plot Setup dialog over its engine model: new x-y and bar plots and
// overlays from table columns.

#include "plots/ui/plot_setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/display_geometry.h"
#include "core/errors.h"
#include "platform/qt/qt_text.h"
#include "plots/hot_wire.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/setup_dialog_parts.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// The swatch is a solid 24 by 12 pixmap in the colour that ColorIndexToRGB gives for the index.
// The fill is needed because a new QPixmap starts with undefined contents.
QIcon ColourIcon(int32_t index) {
  QPixmap p(24, 12);
  const TRGBColor c = ColorIndexToRGB(index);
  p.fill(QColor(c.Red, c.Green, c.Blue));
  return QIcon(p);
}

// The width limit keeps the number boxes narrow, so the grid column beside them has room for the
// Linear, Log and grid controls.
QLineEdit* Edit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setMaximumWidth(110);
  return e;
}

}  // namespace

// Builds every widget first, then hangs the two question callbacks on Model, opens the model,
// fills the widgets from it and only then connects the signals. From there on Model holds the
// truth: a user's choice goes through Change, which saves the boxes with Store, lets one PlotSetup
// function work on the model and redraws everything with Show. Widgets added later need a line in
// both Show and Store, or their contents are lost or go stale at the next change.
TPlotSetup::TPlotSetup(bool barMode, bool overlayMode, int32_t tabHeight, QWidget* parent)
    : QDialog(parent) {
  setObjectName("PlotSetup");
  auto* top = new QVBoxLayout(this);
  TitleEdit = AddPlotTitleRow(this, top);

  auto* tableRow = new QHBoxLayout;
  auto* tableGroup = new QGroupBox("Table", this);
  auto* tg = new QHBoxLayout(tableGroup);
  WhichTableBox = new QComboBox(tableGroup);
  TableIDBox = new QComboBox(tableGroup);
  tg->addWidget(WhichTableBox);
  tg->addWidget(TableIDBox);
  tableRow->addWidget(tableGroup);
  tableRow->addWidget(new QLabel("First Run", this));
  SpinFirst = new QSpinBox(this);
  tableRow->addWidget(SpinFirst);
  tableRow->addWidget(new QLabel("Last Run", this));
  SpinLast = new QSpinBox(this);
  tableRow->addWidget(SpinLast);
  top->addLayout(tableRow);

  auto* axes = new QHBoxLayout;
  // The widget pointers are taken by reference, so one builder fills the members of both axes.
  // Grid column 0 holds captions, 1 the edit boxes and 2 the buttons. Rows 0 to 5 are used here,
  // and the X group gets its label box in row 6. Linear and Log exclude each other because they
  // share the parent g.
  auto makeAxis = [&](const char* caption, QListWidget*& list, QComboBox*& scale, QLineEdit*& min,
                      QLineEdit*& max, QLineEdit*& interval, QRadioButton*& linear,
                      QRadioButton*& log, QComboBox*& style, QComboBox*& digits, QCheckBox*& grid) {
    auto* g = new QGroupBox(caption, this);
    auto* l = new QGridLayout(g);
    list = new QListWidget(g);
    list->setMinimumHeight(130);
    l->addWidget(list, 0, 0, 1, 4);
    scale = new QComboBox(g);
    l->addWidget(scale, 1, 0, 1, 4);
    l->addWidget(new QLabel("Minimum", g), 2, 0);
    min = Edit(g);
    l->addWidget(min, 2, 1);
    l->addWidget(new QLabel("Maximum", g), 3, 0);
    max = Edit(g);
    l->addWidget(max, 3, 1);
    l->addWidget(new QLabel("Interval", g), 4, 0);
    interval = Edit(g);
    l->addWidget(interval, 4, 1);
    linear = new QRadioButton("Linear", g);
    log = new QRadioButton("Log", g);
    l->addWidget(linear, 2, 2);
    l->addWidget(log, 3, 2);
    style = new QComboBox(g);
    digits = new QComboBox(g);
    FillFormatBoxes(style, digits);
    l->addWidget(new QLabel("Format", g), 5, 0);
    l->addWidget(style, 5, 1);
    l->addWidget(digits, 5, 2);
    grid = new QCheckBox("Grid lines", g);
    l->addWidget(grid, 4, 2);
    axes->addWidget(g);
  };
  makeAxis("X-Axis", ListBoxX, XScaleBox, MinXV, MaxXV, IntervalVX, LinearX, LogX, XStylebox,
           XDigitBox, GridX);
  makeAxis("Y-Axis", ListBoxY, YScaleBox, MinYV, MaxYV, IntervalVY, LinearY, LogY, YStyleBox,
           YDigitBox, GridY);
  // Each click toggles one row, so several y columns can be chosen without a modifier key. The x
  // list keeps the default single selection.
  ListBoxY->setSelectionMode(QAbstractItemView::MultiSelection);
  {
    // The list was created with its axis group as parent, so this finds the X group again, which
    // makeAxis does not hand out.
    auto* xGroup = ListBoxX->parentWidget();
    AxisLabelsBoxX = new QGroupBox("Axis Labels", xGroup);
    auto* al = new QGridLayout(AxisLabelsBoxX);
    SFontBoxX = new QComboBox(AxisLabelsBoxX);
    // The position in this list is the number stored in LabelStyle.Font, so the order must stay.
    // Show clamps it to 0..7, which has to follow if entries are added; the style and orientation
    // lists below work the same way with 0..4 and 0..2.
    SFontBoxX->addItems({"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                         "Bookman Old Style", "MS Sans Serif"});
    SizeVX = new QSpinBox(AxisLabelsBoxX);
    // A model size outside this range is pulled to the nearest end by the spin box, and the next
    // Store writes that back: a size of 4 would show, and return, as 6.
    SizeVX->setRange(6, 24);
    StyleBoxX = new QComboBox(AxisLabelsBoxX);
    StyleBoxX->addItems({"Plain", "Bold", "Italic", "Bold Italic", "Underline"});
    OrientationBoxX = new QComboBox(AxisLabelsBoxX);
    OrientationBoxX->addItems({"Horz", "Vert", QString::fromUtf8("45\u00b0")});
    al->addWidget(SFontBoxX, 0, 0, 1, 2);
    al->addWidget(SizeVX, 1, 0);
    al->addWidget(StyleBoxX, 1, 1);
    al->addWidget(OrientationBoxX, 2, 0);
    if (auto* gl = qobject_cast<QGridLayout*>(xGroup->layout())) gl->addWidget(AxisLabelsBoxX, 6, 0, 1, 4);
  }
  // OK names a refused box by these.
  MinXV->setObjectName("MinXV");
  MaxXV->setObjectName("MaxXV");
  IntervalVX->setObjectName("IntervalVX");
  MinYV->setObjectName("MinYV");
  MaxYV->setObjectName("MaxYV");
  IntervalVY->setObjectName("IntervalVY");
  // Scales are numbered from 1 in the model and items from 0 here, so X2 is item 1 and scale 2.
  // Show subtracts one and the activated handlers add it.
  XScaleBox->addItems({" X1 (lower X-scale)", " X2 (upper X-scale)"});
  YScaleBox->addItems({" Y1 (left Y-scale)", " Y2 (right Y-scale)"});
  top->addLayout(axes);

  auto* look = new QGridLayout;
  look->addWidget(new QLabel("Line", this), 0, 0);
  LineBox = new QComboBox(this);
  // In the order of the line-type codes the drawing uses.
  LineBox->addItems({"None", "Solid", "Dotted", "Thick", "Dashed", "ThickDotted", "ThickDashed"});
  look->addWidget(LineBox, 1, 0);
  SymbolLabel = new QLabel(barMode ? "Bar type" : "Symbol", this);
  look->addWidget(SymbolLabel, 0, 1);
  SymbolBox = new QComboBox(this);
  // Err is shared, so arguments set for an earlier message would still be there when this text is
  // fetched.
  Err.MessageArgs = {};
  SymbolBox->addItem(ToQString(GetMessageText(kMsgNone)));
  // The item index is the symbol choice itself: 0 is none, 1 to 15 are symbols and 16 to 21 are
  // bar fills 0 to 5, so item 18 is bar fill 2. The SymbolBox handler below tests for these
  // positions.
  for (int i = 1; i <= 15; ++i) SymbolBox->addItem(QString("Symbol %1").arg(i));
  for (int i = 0; i <= 5; ++i) SymbolBox->addItem(QString("Bar fill %1").arg(i));
  look->addWidget(SymbolBox, 1, 1);
  look->addWidget(new QLabel("Color", this), 0, 2);
  ColorBox = new QComboBox(this);
  for (int i = 0; i <= 15; ++i) ColorBox->addItem(ColourIcon(i), QString::number(i));
  look->addWidget(ColorBox, 1, 2);
  SmoothingBox = new QCheckBox("Spline fit", this);
  AutoUpdate = new QCheckBox("Automatic update", this);
  LegendBox = new QCheckBox("Add legend item", this);
  ErrorBarsCB = new QCheckBox("Show error bars", this);
  look->addWidget(SmoothingBox, 0, 3);
  look->addWidget(AutoUpdate, 1, 3);
  look->addWidget(LegendBox, 0, 4);
  look->addWidget(ErrorBarsCB, 1, 4);
  top->addLayout(look);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);

  // These boxes are only hidden. Show still fills them and Store still reads them, so the model's
  // values for them pass through unchanged.
  if (barMode) {
    LineBox->hide();
    SmoothingBox->hide();
    ErrorBarsCB->hide();
  }

  // Lets the model put a question without knowing about widgets. The label comes in as the
  // proposed text and is replaced only on OK; on cancel it stays as it was and false is returned.
  Model.AskYAxisLabel = [this](std::string& label) {
    Err.MessageArgs = {};
    bool ok = false;
    const QString text = QInputDialog::getText(this, ToQString(GetMessageText(kMsgEnterYAxisLabel)),
                                               QString(), QLineEdit::Normal, ToQString(label), &ok);
    if (ok) label = FromQString(text);
    return ok;
  };
  // String Label Setup: how many labels to skip between shown ones.
  Model.AskLabelSkip = [this](int32_t& skip) {
    QString text = "String labels will collide unless you skip at least XX between each one\n"
                   "that is displayed.  Enter the number of labels to be skipped.";
    // The proposed skip appears in the text and as the starting value: with 3, the user reads "at
    // least 3" and finds 3 in the box. A smaller number, even 0, is accepted as entered.
    text.replace("XX", QString::number(skip));
    bool ok = false;
    const int value = QInputDialog::getInt(this, "String Label Setup", text, skip, 0, 10000, 1, &ok);
    if (ok) skip = value;
    return ok;
  };
  // The caption is read after the model is opened, and the first Show runs before the signals are
  // connected, so filling the boxes is not taken for user input.
  PlotSetupOpen(Model, barMode, overlayMode, tabHeight);
  setWindowTitle(ToQString(Model.Caption));
  Show();
  TitleEdit->setFocus();

  // The activated signal comes from the user's choice, not from setCurrentIndex, so Show does not
  // set it off. The table kind is read from the item's data because its position in the box need
  // not equal the kind.
  connect(WhichTableBox, &QComboBox::activated, this, [this](int i) {
    Change([&] { PlotSetupChooseTable(Model, WhichTableBox->itemData(i).toInt()); });
  });
  connect(TableIDBox, &QComboBox::activated, this,
          [this](int i) { Change([&] { PlotSetupChooseTab(Model, i); }); });
  // This signal also fires when Show clears and refills the list. The syncing_ test in Change
  // stops that, and the row test drops the -1 sent when no row is current.
  connect(ListBoxX, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) Change([&] { PlotSetupChooseX(Model, row); });
  });
  // The model gets the whole selection, one flag per row in column order, not just the row that
  // changed. With four columns and the second and fourth selected it receives false, true, false,
  // true.
  connect(ListBoxY, &QListWidget::itemSelectionChanged, this, [this] {
    Change([&] {
      std::vector<bool> chosen(ListBoxY->count());
      for (int i = 0; i < ListBoxY->count(); ++i) chosen[i] = ListBoxY->item(i)->isSelected();
      PlotSetupChooseY(Model, chosen);
    });
  });
  connect(XScaleBox, &QComboBox::activated, this,
          [this](int i) { Change([&] { PlotSetupSetXScale(Model, i + 1); }); });
  connect(YScaleBox, &QComboBox::activated, this,
          [this](int i) { Change([&] { PlotSetupSetYScale(Model, i + 1); }); });
  // The clicked signal is used because toggled would also fire when Show calls setChecked. The
  // second argument is the axis, 1 for x and 2 for y.
  connect(LogX, &QRadioButton::clicked, this, [this] { Change([&] { PlotSetupSetLog(Model, 1, true); }); });
  connect(LinearX, &QRadioButton::clicked, this, [this] { Change([&] { PlotSetupSetLog(Model, 1, false); }); });
  connect(LogY, &QRadioButton::clicked, this, [this] { Change([&] { PlotSetupSetLog(Model, 2, true); }); });
  connect(LinearY, &QRadioButton::clicked, this, [this] { Change([&] { PlotSetupSetLog(Model, 2, false); }); });
  // Only the line box is changed here; the model learns of both boxes at the next Store.
  connect(SymbolBox, &QComboBox::activated, this, [this](int i) {
    // A bar fill has no line.
    if (i >= 16 && i <= 21) LineBox->setCurrentIndex(0);
  });
  connect(OKBtn, &QPushButton::clicked, this, &TPlotSetup::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPlotSetup::CancelBtnClick);
}

// Store must come first, because Show afterwards overwrites every box and would wipe out text
// typed since the last change. While Show is filling the widgets, syncing_ makes this return at
// once; otherwise their signals would start a change from half-filled boxes.
template <class F>
void TPlotSetup::Change(F f) {
  if (syncing_) return;
  Store();
  // The Ctrl state is sampled now and is valid only while f runs; it is cleared so that later
  // model calls do not see an old key press.
  Model.CtrlHeld = QApplication::keyboardModifiers() & Qt::ControlModifier;
  f();
  Model.CtrlHeld = false;
  Show();
}

// Copies the whole model into the widgets, with syncing_ set from start to end. The lists are
// emptied and rebuilt on each call, so their selection has to be restored from XIndex and YChosen.
void TPlotSetup::Show() {
  syncing_ = true;
  const TPlotSetupModel& m = Model;
  TitleEdit->setText(ToQString(m.Title));
  ShowTableChoice(WhichTableBox, TableIDBox, m.Kinds, m.TableKind, m.Tabs, m.Tab);
  ListBoxX->clear();
  ListBoxY->clear();
  for (const TPlotSetupColumn& c : m.Columns) {
    ListBoxX->addItem(ToQString(c.Name));
    ListBoxY->addItem(ToQString(c.Name));
  }
  if (!m.Columns.empty()) ListBoxX->setCurrentRow(m.XIndex);
  // YChosen must not have more entries than Columns, since item() returns null past the last row.
  for (size_t i = 0; i < m.YChosen.size(); ++i) ListBoxY->item(static_cast<int>(i))->setSelected(m.YChosen[i]);
  // With no rows the last limit can lie below the first; limits of 1 and 0 then give the range 1
  // to 1. The ranges are set before the values, because setValue would clamp to the old range.
  SpinFirst->setRange(m.FirstRowLimit, std::max(m.FirstRowLimit, m.LastRowLimit));
  SpinLast->setRange(m.FirstRowLimit, std::max(m.FirstRowLimit, m.LastRowLimit));
  SpinFirst->setValue(m.FirstRow);
  SpinLast->setValue(m.LastRow);
  auto showAxis = [](const TPlotSetupAxis& a, QComboBox* scale, QLineEdit* min, QLineEdit* max,
                     QLineEdit* interval, QRadioButton* linear, QRadioButton* log, QComboBox* style,
                     QComboBox* digits, QCheckBox* grid, bool hideRange) {
    scale->setVisible(a.ScaleBoxVisible);
    scale->setCurrentIndex(a.Scale - 1);
    min->setText(ToQString(a.MinText));
    max->setText(ToQString(a.MaxText));
    interval->setText(ToQString(a.IntervalText));
    for (QWidget* w : std::initializer_list<QWidget*>{min, max, interval, linear, log, style, digits})
      w->setEnabled(a.RangeEnabled);
    // This list differs from the one above: format boxes are greyed but never hidden, while the
    // grid box is hidden but not greyed. It sets the general state, which the interval and grid
    // lines further down narrow, so they must come after it.
    for (QWidget* w : std::initializer_list<QWidget*>{min, max, interval, linear, log, grid})
      w->setVisible(!hideRange);
    // A log axis has no interval, but its box keeps its room: the axis's
    // Linear and Log buttons stay under the pointer when one is picked.
    QSizePolicy keep = interval->sizePolicy();
    // On a string axis the whole range block disappears, so the interval box gives up its room
    // too.
    keep.setRetainSizeWhenHidden(!hideRange);
    interval->setSizePolicy(keep);
    interval->setVisible(!hideRange && !a.Log);
    // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair, so a
    // switch to Log takes effect only when Log is checked, which releases Linear.
    linear->setChecked(!a.Log);
    log->setChecked(a.Log);
    style->setCurrentIndex(FormatIndexOfLetter(a.Letter));
    digits->setCurrentIndex(std::clamp(a.Digits, 0, 9));
    // Format letter A greys the digits box even when the rest of the range is enabled, overriding
    // the loop above.
    digits->setEnabled(a.RangeEnabled && a.Letter != 'A');
    grid->setChecked(a.Grid);
    grid->setVisible(!hideRange && a.GridVisible);
  };
  showAxis(m.X, XScaleBox, MinXV, MaxXV, IntervalVX, LinearX, LogX, XStylebox, XDigitBox, GridX,
           m.XStringAxis);
  AxisLabelsBoxX->setVisible(m.XStringAxis);
  // An index outside the list would leave the box with no selection, and Store would then write -1
  // into the model; the clamps prevent that.
  SFontBoxX->setCurrentIndex(std::clamp<int>(m.LabelStyle.Font, 0, 7));
  SizeVX->setValue(m.LabelStyle.Size);
  StyleBoxX->setCurrentIndex(std::clamp<int>(m.LabelStyle.Style, 0, 4));
  OrientationBoxX->setCurrentIndex(std::clamp(m.LabelStyle.Orientation, 0, 2));
  showAxis(m.Y, YScaleBox, MinYV, MaxYV, IntervalVY, LinearY, LogY, YStyleBox, YDigitBox, GridY, false);
  LineBox->setCurrentIndex(m.Line);
  // "Auto" is offered while several y columns are chosen.
  while (SymbolBox->count() > kAutoSymbolItem) SymbolBox->removeItem(kAutoSymbolItem);
  while (ColorBox->count() > kAutoColourItem) ColorBox->removeItem(kAutoColourItem);
  Err.MessageArgs = {};
  // Any earlier "Auto" was just removed, so repeated calls do not pile up copies. It must be added
  // before the current indexes are set below, as the model may have it selected.
  if (m.AutoItems) {
    SymbolBox->addItem(ToQString(GetMessageText(kMsgAuto)));
    ColorBox->addItem(ToQString(GetMessageText(kMsgAuto)));
  }
  SymbolBox->setCurrentIndex(m.Symbol);
  ColorBox->setCurrentIndex(m.Colour);
  SmoothingBox->setChecked(m.Spline);
  SmoothingBox->setEnabled(m.SplineAllowed);
  AutoUpdate->setChecked(m.AutoUpdate);
  LegendBox->setChecked(m.Legend);
  ErrorBarsCB->setChecked(m.ErrorBars);
  ErrorBarsCB->setEnabled(m.ErrorBarsEnabled);
  OKBtn->setEnabled(m.OKEnabled);
  syncing_ = false;
}

// The reverse of Show, but only for plain values. Table, tab, columns, scale numbers and Log are
// left out, because they change through the PlotSetup functions that Change runs. During such a
// change the widget already shows the new choice while the model still holds the old one until f
// is called.
void TPlotSetup::Store() {
  TPlotSetupModel& m = Model;
  m.Title = FromQString(TitleEdit->text());
  m.FirstRow = SpinFirst->value();
  m.LastRow = SpinLast->value();
  StoreAxisBoxes(m.X, MinXV, MaxXV, IntervalVX, XStylebox, XDigitBox, GridX);
  StoreAxisBoxes(m.Y, MinYV, MaxYV, IntervalVY, YStyleBox, YDigitBox, GridY);
  m.LabelStyle.Font = static_cast<int16_t>(SFontBoxX->currentIndex());
  m.LabelStyle.Size = static_cast<int16_t>(SizeVX->value());
  m.LabelStyle.Style = static_cast<int16_t>(StyleBoxX->currentIndex());
  m.LabelStyle.Orientation = OrientationBoxX->currentIndex();
  m.Line = LineBox->currentIndex();
  m.Symbol = SymbolBox->currentIndex();
  m.Colour = ColorBox->currentIndex();
  m.Spline = SmoothingBox->isChecked();
  m.AutoUpdate = AutoUpdate->isChecked();
  m.Legend = LegendBox->isChecked();
  m.ErrorBars = ErrorBarsCB->isChecked();
}

// Text typed since the last change is only in the boxes, so it is stored before the model checks
// it. On refusal the dialog stays open with the focus on the box named in Model.Refused, and the
// user can correct it and try again.
void TPlotSetup::OKBtnClick() {
  Store();
  if (!PlotSetupOK(Model)) {
    FocusRefusedControl(this, Model.Refused, SpinFirst, SpinLast);
    return;
  }
  done_ = true;
  accept();
}

// done_ makes sure the model is cancelled at most once, and not after a successful OK. That
// matters because RunPlotSetup calls this again after every result other than Accepted, which also
// covers a dialog closed without its button.
void TPlotSetup::CancelBtnClick() {
  if (!done_) PlotSetupCancel(Model);
  done_ = true;
  reject();
}

void RunPlotSetup(QWidget* owner, bool barMode, bool overlayMode) {
  if (!ThePlotForm) return;
  const int32_t tabHeight = ThePlotForm->PlotTabControl->sizeHint().height();
  TPlotSetup dialog(barMode, overlayMode, tabHeight, owner);
  // When RunDialog is set it runs the dialog in place of exec, and must return the same result
  // codes, since anything but Accepted is treated as a cancel.
  const int result = ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted) {
    dialog.CancelBtnClick();
    // With no plot left there is nothing to show, so the window is hidden; otherwise the tabs are
    // rebuilt around the current plot.
    if (Plots.PlotList.empty()) {
      ThePlotForm->hide();
    } else {
      ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
    }
    return;
  }
  ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
  ThePlotForm->show();
  ThePlotForm->raise();
  ThePlotForm->activateWindow();
  // CurrentPlotNumber counts from 0 and MPRFreshen takes numbers from 1, so index 2 asks for plot
  // 3. The tabs are rebuilt before this, so the new plot already has its tab.
  ThePlotForm->MPRFreshen(Plots.CurrentPlotNumber + 1);
  ThePlotForm->ShowWholeDrawing();
}

}  // namespace kyv
