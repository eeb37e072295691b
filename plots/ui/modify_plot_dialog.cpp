// The Modify Plot dialog over its engine model.

#include "plots/ui/modify_plot_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/display_geometry.h"
#include "core/errors.h"
#include "platform/qt/qt_text.h"
#include "plots/ui/hot_wire_dialog.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/setup_dialog_parts.h"

namespace kyv {

namespace {

// Builds and runs a dialog for editing one plot, as Qt widgets over a TModPlotModel. The
// constructor lays out the widgets, opens the model on the plot and connects the signals. After
// that an action runs Store to copy the widgets into the model, then a ModPlot function on the
// model, and mostly Show to copy the model back. syncing_ is set while Show fills the widgets, so
// that their own signals do not start another round. RunModifyPlot runs the dialog on the plot
// window's working copy and then refreshes, disposes of or restores the plot by the result.
QComboBox* ColourBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  // Rows are added in index order, so a box's current row is itself the colour index that Show and
  // Store exchange with the model.
  for (int i = 0; i <= 15; ++i) {
    QPixmap p(24, 12);
    const TRGBColor c = ColorIndexToRGB(i);
    p.fill(QColor(c.Red, c.Green, c.Blue));
    box->addItem(QIcon(p), QString::number(i));
  }
  return box;
}

}  // namespace

TModPlot::TModPlot(TMPR& plot, int32_t plotNumber, QWidget* parent) : QDialog(parent) {
  setObjectName("ModPlot");
  auto* top = new QVBoxLayout(this);
  TitleEdit = AddPlotTitleRow(this, top);
  auto* middle = new QHBoxLayout;
  auto* listColumn = new QVBoxLayout;
  PlotListBox = new QListWidget(this);
  // In this mode a click toggles one row and leaves the others as they are, so several curves can
  // be chosen without a modifier key.
  PlotListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  listColumn->addWidget(PlotListBox);
  Delete = new QPushButton("Delete", this);
  listColumn->addWidget(Delete);
  XChange = new QCheckBox("Exchange X and Y", this);
  listColumn->addWidget(XChange);
  middle->addLayout(listColumn);

  auto* line = new QGroupBox("Plot line", this);
  LineGroup = line;
  auto* ll = new QGridLayout(line);
  LineBox = new QComboBox(line);
  // The row number is the value kept in the model's Line, so the order of these names matters and
  // must agree with the range 0 to 6 in Show.
  LineBox->addItems({"None", "Solid", "Dotted", "Thick", "Dashed", "ThickDotted", "ThickDashed"});
  ll->addWidget(LineBox, 0, 0);
  ColorBox = ColourBox(line);
  ll->addWidget(ColorBox, 0, 1);
  SymbolBox = new QComboBox(line);
  // The message arguments are shared state, so whatever an earlier message left there is cleared
  // before this text is fetched.
  Err.MessageArgs = {};
  // Row 0 is the text for none, rows 1 to 15 are the symbols and rows 16 to 21 the bar fills 0 to
  // 5, hence the limit of 21 in Show. Bar fill 2, for example, is stored as symbol 18.
  SymbolBox->addItem(ToQString(GetMessageText(kMsgNone)));
  for (int i = 1; i <= 15; ++i) SymbolBox->addItem(QString("Symbol %1").arg(i));
  for (int i = 0; i <= 5; ++i) SymbolBox->addItem(QString("Bar fill %1").arg(i));
  ll->addWidget(new QLabel("Symbol", line), 1, 0);
  ll->addWidget(SymbolBox, 1, 1);
  ll->addWidget(new QLabel("Size", line), 2, 0);
  SizeTrack = new QSpinBox(line);
  // A spin box clamps what it is given, so a model size of 2 would show as 4 and the next Store
  // would write 4 back.
  SizeTrack->setRange(4, 18);
  ll->addWidget(SizeTrack, 2, 1);
  ll->addWidget(new QLabel("Show every ... points", line), 3, 0);
  SpinShow = new QSpinBox(line);
  SpinShow->setRange(1, 999);
  ll->addWidget(SpinShow, 3, 1);
  SmoothingBox = new QCheckBox("Spline fit", line);
  AutoUpdate = new QCheckBox("Automatic update", line);
  ll->addWidget(SmoothingBox, 4, 0);
  ll->addWidget(AutoUpdate, 4, 1);
  HotWirePropsB = new QPushButton("Data", line);
  ll->addWidget(HotWirePropsB, 5, 1);
  ErrorBarGB = new QGroupBox("Error bars", line);
  auto* el = new QHBoxLayout(ErrorBarGB);
  ErrorBarsXCB = new QCheckBox("X-axis", ErrorBarGB);
  ErrorBarsYCB = new QCheckBox("Y-axis", ErrorBarGB);
  el->addWidget(ErrorBarsXCB);
  el->addWidget(ErrorBarsYCB);
  ll->addWidget(ErrorBarGB, 6, 0, 1, 2);
  // Radio buttons exclude each other within one parent, so the X and Y pairs need a group box each
  // to be chosen independently.
  GroupBox4 = new QGroupBox("X-axis", line);
  auto* xl = new QHBoxLayout(GroupBox4);
  X1RB = new QRadioButton("Lower", GroupBox4);
  X2RB = new QRadioButton("Upper", GroupBox4);
  xl->addWidget(X1RB);
  xl->addWidget(X2RB);
  GroupBox5 = new QGroupBox("Y-axis", line);
  auto* yl = new QHBoxLayout(GroupBox5);
  Y1RB = new QRadioButton("Left", GroupBox5);
  Y2RB = new QRadioButton("Right", GroupBox5);
  yl->addWidget(Y1RB);
  yl->addWidget(Y2RB);
  ll->addWidget(GroupBox4, 7, 0);
  ll->addWidget(GroupBox5, 7, 1);
  middle->addWidget(line);
  BandedLegendBox = new QCheckBox("Include legend", this);
  middle->addWidget(BandedLegendBox);
  top->addLayout(middle);

  auto* plotRow = new QHBoxLayout;
  auto* border = new QGroupBox("Border", this);
  auto* bl = new QGridLayout(border);
  BorderLineBox = new QComboBox(border);
  BorderLineBox->addItems({"Normal", "Thick"});
  BorderColorBox = ColourBox(border);
  bl->addWidget(BorderLineBox, 0, 0);
  bl->addWidget(BorderColorBox, 0, 1);
  bl->addWidget(new QLabel("Width", border), 1, 0);
  Width = new QLineEdit(border);
  Width->setObjectName("Width");
  bl->addWidget(Width, 1, 1);
  WidthLabel = new QLabel(border);
  bl->addWidget(WidthLabel, 1, 2);
  bl->addWidget(new QLabel("Height", border), 2, 0);
  Height = new QLineEdit(border);
  Height->setObjectName("Height");
  bl->addWidget(Height, 2, 1);
  HeightLabel = new QLabel(border);
  bl->addWidget(HeightLabel, 2, 2);
  plotRow->addWidget(border);
  auto* grid = new QGroupBox("Grid lines", this);
  auto* gl = new QVBoxLayout(grid);
  GridLineBox = new QComboBox(grid);
  GridLineBox->addItems({"Normal", "Thick"});
  GridColorBox = ColourBox(grid);
  gl->addWidget(GridLineBox);
  gl->addWidget(GridColorBox);
  plotRow->addWidget(grid);
  auto* ticks = new QGroupBox("Tick Size", this);
  auto* tl = new QVBoxLayout(ticks);
  MajorTickSpin = new QSpinBox(ticks);
  MinorTickSpin = new QSpinBox(ticks);
  for (QSpinBox* s : {MajorTickSpin, MinorTickSpin}) {
    s->setRange(-20, 20);
    tl->addWidget(s);
  }
  plotRow->addWidget(ticks);
  top->addLayout(plotRow);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  ApplyBtn = new QPushButton("Apply", this);
  CancelBtn = new QPushButton("Cancel", this);
  for (QPushButton* b : {OKBtn, ApplyBtn, CancelBtn}) buttons->addWidget(b);
  top->addLayout(buttons);

  // Show reads Model, so the model has to be opened first. The plot is passed only here; the later
  // ModPlot calls get Model alone.
  ModPlotOpen(Model, plot, plotNumber);
  Err.MessageArgs = {};
  Err.MessageArgs[0] = std::to_string(plotNumber);
  setWindowTitle(ToQString(GetMessageText(kMsgModifyPlotCaption) + ": " + plot.Title));
  Show();

  // The signals are connected after the first Show, so filling the new dialog runs none of these
  // slots.
  connect(PlotListBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    // Pending edits go into the model before the choice changes, since the Show below overwrites
    // the widgets.
    Store();
    std::vector<bool> chosen(PlotListBox->count());
    for (int i = 0; i < PlotListBox->count(); ++i) chosen[i] = PlotListBox->item(i)->isSelected();
    // currentRow() is -1 when no row is current; the model then gets row 0.
    ModPlotChoose(Model, chosen, std::max(0, PlotListBox->currentRow()));
    Show();
  });
  connect(Delete, &QPushButton::clicked, this, [this] {
    Store();
    ModPlotDelete(Model);
    Show();
    if (ThePlotForm) ThePlotForm->Canvas->update();
  });
  // Follows the box at once by the same condition that Show uses. The model itself learns of the
  // change at the next Store.
  connect(AutoUpdate, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) HotWirePropsB->setEnabled(on && Model.DataAllowed);
  });
  connect(HotWirePropsB, &QPushButton::clicked, this, &TModPlot::HotWirePropsBClick);
  connect(OKBtn, &QPushButton::clicked, this, &TModPlot::OKBtnClick);
  connect(ApplyBtn, &QPushButton::clicked, this, &TModPlot::ApplyClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TModPlot::CancelBtnClick);
}

// Fills every widget from the model. Setters and clear() can emit signals, so syncing_ stays true
// until the last widget is done; otherwise the list's slot would call Store on half-filled widgets
// and spoil the model.
void TModPlot::Show() {
  syncing_ = true;
  const TModPlotModel& m = Model;
  TitleEdit->setText(ToQString(m.Title));
  PlotListBox->clear();
  for (const std::string& item : m.Items) PlotListBox->addItem(ToQString(item));
  // item() returns null past the last row, so Chosen must not be longer than Items.
  for (size_t i = 0; i < m.Chosen.size(); ++i) PlotListBox->item(static_cast<int>(i))->setSelected(m.Chosen[i]);
  // NoUpdate moves the current row without disturbing the selection just restored.
  if (m.Current >= 0 && m.Current < PlotListBox->count())
    PlotListBox->setCurrentRow(m.Current, QItemSelectionModel::NoUpdate);
  XChange->setVisible(m.ExchangeOffered);
  XChange->setChecked(m.Exchange);
  LineBox->setCurrentIndex(std::clamp(m.Line, 0, 6));
  ColorBox->setCurrentIndex(std::clamp(m.Colour, 0, 15));
  SymbolBox->setCurrentIndex(std::clamp(m.Symbol, 0, 21));
  SizeTrack->setValue(m.SymbolSize);
  SpinShow->setValue(m.SymbolStep);
  SmoothingBox->setChecked(m.Spline);
  AutoUpdate->setChecked(m.AutoUpdate);
  AutoUpdate->setEnabled(m.DataAllowed);
  HotWirePropsB->setEnabled(m.DataAllowed && m.AutoUpdate);
  LineGroup->setVisible(!m.Banded);
  BandedLegendBox->setVisible(m.Banded);
  BandedLegendBox->setChecked(m.BandedLegend);
  // Overrides the visibility set from ExchangeOffered above, so it has to come after it.
  if (m.Banded) XChange->setVisible(false);
  ErrorBarsXCB->setEnabled(m.ErrorXEnabled);
  ErrorBarsYCB->setEnabled(m.ErrorYEnabled);
  ErrorBarsXCB->setChecked(m.ErrorX);
  ErrorBarsYCB->setChecked(m.ErrorY);
  (m.XAxis == 2 ? X2RB : X1RB)->setChecked(true);
  (m.YAxis == 2 ? Y2RB : Y1RB)->setChecked(true);
  X1RB->setEnabled(m.AxesEnabled);
  X2RB->setEnabled(m.AxesEnabled && m.X2Allowed);
  Y1RB->setEnabled(m.AxesEnabled);
  Y2RB->setEnabled(m.AxesEnabled && m.Y2Allowed);
  {
    // With several curves chosen only their looks change together.
    const bool single = std::count(m.Chosen.begin(), m.Chosen.end(), true) < 2;
    // A disabled group disables its children whatever their own flags say. The flags set above
    // therefore count only with none or one curve chosen; with two chosen all three groups are
    // off.
    for (QGroupBox* g : {ErrorBarGB, GroupBox4, GroupBox5}) g->setEnabled(single);
  }
  BorderLineBox->setCurrentIndex(m.ThickBorder ? 1 : 0);
  BorderColorBox->setCurrentIndex(std::clamp(m.BorderColour, 0, 15));
  GridLineBox->setCurrentIndex(m.GridLine);
  GridColorBox->setCurrentIndex(std::clamp(m.GridColour, 0, 15));
  Width->setText(ToQString(m.WidthText));
  Height->setText(ToQString(m.HeightText));
  WidthLabel->setText(ToQString(m.UnitLabel));
  HeightLabel->setText(ToQString(m.UnitLabel));
  MajorTickSpin->setValue(m.MajorTick);
  MinorTickSpin->setValue(m.MinorTick);
  // A list with rows needs at least one chosen row for OK, while an empty list leaves OK enabled.
  OKBtn->setEnabled(std::find(m.Chosen.begin(), m.Chosen.end(), true) != m.Chosen.end() || m.Chosen.empty());
  syncing_ = false;
}

// Reads hidden and disabled widgets too, which hand back what Show last put in them. The list
// selection is not read here; it reaches the model through the list's signal. Width and height go
// over as plain text, and a refusal of them comes later from ModPlotApply or ModPlotOK.
void TModPlot::Store() {
  TModPlotModel& m = Model;
  m.Title = FromQString(TitleEdit->text());
  m.Exchange = XChange->isChecked();
  m.Line = LineBox->currentIndex();
  m.Colour = ColorBox->currentIndex();
  m.Symbol = SymbolBox->currentIndex();
  m.SymbolSize = SizeTrack->value();
  m.SymbolStep = SpinShow->value();
  m.Spline = SmoothingBox->isChecked();
  m.AutoUpdate = AutoUpdate->isChecked();
  m.XAxis = X2RB->isChecked() ? 2 : 1;
  m.YAxis = Y2RB->isChecked() ? 2 : 1;
  m.ErrorX = ErrorBarsXCB->isChecked();
  m.ErrorY = ErrorBarsYCB->isChecked();
  m.BandedLegend = BandedLegendBox->isChecked();
  m.ThickBorder = BorderLineBox->currentIndex() == 1;
  m.BorderColour = BorderColorBox->currentIndex();
  m.GridLine = GridLineBox->currentIndex();
  m.GridColour = GridColorBox->currentIndex();
  m.WidthText = FromQString(Width->text());
  m.HeightText = FromQString(Height->text());
  m.MajorTick = MajorTickSpin->value();
  m.MinorTick = MinorTickSpin->value();
}

void TModPlot::HotWirePropsBClick() {
  Store();
  // ModPlotData supplies the data dialog's model and calls back to have it shown; the callback
  // answers true only when that dialog was accepted.
  ModPlotData(Model, [this](THotWirePropModel& d) {
    THotWirePropDlg dialog(d, this);
    // A RunDialog function set on the form takes the place of exec().
    return (ThePlotForm && ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec()) ==
           QDialog::Accepted;
  });
  if (ThePlotForm) ThePlotForm->Canvas->update();
}

void TModPlot::ApplyClick() {
  Store();
  const bool ok = ModPlotApply(Model);
  // Runs after a refusal as well, and before the focus is set, because setting the text of a field
  // drops its selection.
  Show();
  if (ThePlotForm) ThePlotForm->Canvas->update();
  // A refusal over "Data" has no text field to go to. For the others the refused field is selected
  // for retyping, and whatever is not "Width" counts as the height.
  if (!ok && Model.Refused != "Data") {
    QLineEdit* e = Model.Refused == "Width" ? Width : Height;
    e->setFocus();
    e->selectAll();
  }
}

// A refusal keeps the dialog open; accept() is reached only after ModPlotOK has returned true.
void TModPlot::OKBtnClick() {
  Store();
  if (!ModPlotOK(Model)) {
    if (Model.Refused == "Data") return;
    QLineEdit* e = Model.Refused == "Width" ? Width : Height;
    e->setFocus();
    e->selectAll();
    return;
  }
  accept();
}

// RunModifyPlot calls ModPlotCancel once more after the rejection, so that function has to bear
// two calls on the same model.
void TModPlot::CancelBtnClick() {
  ModPlotCancel(Model);
  reject();
}

// The dialog gets the working plot by reference, so after it closes the result is read from
// w.Plot, and a rejected dialog has to be rolled back.
void RunModifyPlot(QWidget* owner) {
  if (!ThePlotForm || Plots.PlotList.empty()) return;
  TPlotWorkingCopy& w = ThePlotForm->Working;
  const int32_t n = w.WorkingPlotNumber;
  TModPlot dialog(w.Plot, n, owner);
  const int result = ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted) {
    // Escape and the window's close box reject the dialog without going through CancelBtnClick, so
    // this call is what restores the plot for them.
    ModPlotCancel(dialog.Model);  // again after Cancel: the same saved plot
    ThePlotForm->Canvas->update();
    return;
  }
  if (w.Plot.Curves.empty()) {
    // A plot without curves goes.
    ThePlotForm->MPRFreshen(n);
    // The return that follows keeps the caption and tab text from being set for a plot just
    // disposed of.
    ThePlotForm->DisposePlot(n);
    return;
  }
  ThePlotForm->MPRFreshen(n);
  ThePlotForm->SetCaption(w.Plot.Title);
  // Plot numbers start at 1 and tab indexes at 0, so plot 3 has tab 2.
  ThePlotForm->PlotTabControl->setTabText(n - 1, ToQString(w.Plot.Title));
  ThePlotForm->Canvas->update();
}

}  // namespace kyv
