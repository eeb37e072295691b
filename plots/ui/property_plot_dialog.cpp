// The Property Plot Information dialog, mirroring its engine model.

#include "plots/ui/property_plot_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "core/errors.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Runs the modal property plot dialog as a mirror of its TPropPlotModel. A choice that reshapes
// the dialog takes one path: ReadControls saves what the user typed, the model reacts, and
// ShowModel writes the result back to the controls. While the controls are being filled, filling_
// is raised so that their change signals do not start that path again. OK hands the work to the
// model, which either makes the plot or names the box to correct. RunPropertyPlotDialog wraps all
// this, calling FormActivate before the dialog opens and storing an accepted plot afterwards.
std::string Text(const QLineEdit* e) { return FromQString(e->text()); }

// Indexed by plot type value. Entry 4 is blank because that type gets no radio button.
const char* const kTypeCaptions[] = {"T - s", "T - v", "P - v", "P - h", "", "h - s", "T - h"};

}  // namespace

TPropPlotDlg::TPropPlotDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Property Plot Information");
  auto* top = new QHBoxLayout;
  ListBox1 = new QListWidget;
  ListBox1->setMinimumWidth(170);
  top->addWidget(ListBox1);

  auto* right = new QVBoxLayout;
  PlotTypeGB = new QGroupBox("Plot type");
  auto* types = new QGridLayout(PlotTypeGB);
  int cell = 0;
  // The grid place comes from cell, not from the type value, so the gap at type 4 leaves no hole:
  // the fifth button has cell 4 and lands in row 1, column 1.
  for (uint8_t t : {kPlotTS, kPlotTV, kPlotPV, kPlotPH, kPlotHS, kPlotTH}) {
    auto* b = new QRadioButton(kTypeCaptions[t]);
    TypeButtons[t] = b;
    types->addWidget(b, cell / 3, cell % 3);
    ++cell;
    // ReadControls must come first, since ShowModel rewrites every box from the model and would
    // wipe out text typed since the last read.
    connect(b, &QRadioButton::clicked, this, [this, t] {
      if (filling_) return;
      ReadControls();
      Model.ChoosePlotType(t);
      ShowModel();
    });
  }

  PressureGB = new QGroupBox("Pressure");
  auto* pl = new QHBoxLayout(PressureGB);
  PressureV = new QLineEdit;
  PressureUnits = new QLabel;
  pl->addWidget(PressureV);
  pl->addWidget(PressureUnits);
  TemperatureGB = new QGroupBox("Dry-bulb temperature range");
  auto* tl = new QHBoxLayout(TemperatureGB);
  TLowEB = new QLineEdit;
  THighEB = new QLineEdit;
  TempUnits1 = new QLabel;
  TempUnits2 = new QLabel;
  tl->addWidget(TLowEB);
  tl->addWidget(TempUnits1);
  tl->addWidget(new QLabel("to"));
  tl->addWidget(THighEB);
  tl->addWidget(TempUnits2);
  MollierCB = new QCheckBox("Mollier format");
  // The plot types and the psychrometric settings never show together: they
  // share one place, as large as the larger of them.
  auto* choices = new QStackedWidget;
  // No member points to the stack, so ShowModel finds it by this name; the two must stay the same.
  // The page order matters too: plot types are page 0, psychrometric settings page 1.
  choices->setObjectName("ChoicesStack");
  choices->addWidget(PlotTypeGB);
  auto* psychrometric = new QWidget;
  auto* pv = new QVBoxLayout(psychrometric);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->addWidget(PressureGB);
  pv->addWidget(TemperatureGB);
  pv->addWidget(MollierCB);
  choices->addWidget(psychrometric);
  right->addWidget(choices);

  // Builds one group of six line rows. The arrays are used from 1 to 6 to match the model's own
  // indexing, so slot 0 stays null and must not be touched. Each edit box reports to eventFilter,
  // which ticks or clears the check box beside it.
  auto group = [this](QGroupBox*& box, std::array<QCheckBox*, 7>& checks,
                      std::array<QLineEdit*, 7>& edits, std::array<QLabel*, 7>& units) {
    box = new QGroupBox;
    auto* g = new QGridLayout(box);
    for (int k = 1; k <= 6; ++k) {
      checks[k] = new QCheckBox;
      edits[k] = new QLineEdit;
      edits[k]->setMaximumWidth(90);
      units[k] = new QLabel;
      g->addWidget(checks[k], k - 1, 0);
      g->addWidget(edits[k], k - 1, 1);
      g->addWidget(units[k], k - 1, 2);
      edits[k]->installEventFilter(this);
    }
  };
  auto* groups = new QHBoxLayout;
  group(GroupBox1, FirstChecks, FirstEdits, FirstUnits);
  group(GroupBox2, SecondChecks, SecondEdits, SecondUnits);
  // The boxes themselves are watched as well, for clicks on their caption strip.
  GroupBox1->installEventFilter(this);
  GroupBox2->installEventFilter(this);
  groups->addWidget(GroupBox1);
  groups->addWidget(GroupBox2);
  right->addLayout(groups);
  doQualityB = new QCheckBox("Show lines of constant quality");
  // This choice goes straight to PropPlotMemory without a model call. toggled also fires when
  // ShowModel sets the box, hence the test of filling_.
  connect(doQualityB, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) PropPlotMemory.ShowQualityLines = on ? 1 : 0;
  });
  right->addWidget(doQualityB);
  ReferenceBox = new QGroupBox("Reference");
  auto* rl = new QHBoxLayout(ReferenceBox);
  ReferenceList = new QComboBox;
  ReferenceList->addItems({"DFT", "NBP", "ASH", "IIR"});
  rl->addWidget(ReferenceList);
  rl->addStretch();
  // currentIndexChanged fires for changes made in code as well as by the user, and reports -1 when
  // nothing is selected. Both cases are dropped here.
  connect(ReferenceList, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (filling_ || item < 0) return;
    ReadControls();
    Model.ReferenceListChange(item);
    ShowModel();
  });
  right->addWidget(ReferenceBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  FluidInfo = buttons->addButton("Fluid Info", QDialogButtonBox::HelpRole);
  // Keeps Enter from pressing Fluid Info as the dialog's default button.
  FluidInfo->setAutoDefault(false);
  connect(FluidInfo, &QPushButton::clicked, this, [this] {
    const std::string text = Model.FluidInfoText();
    if (!text.empty()) ShowMessageBox(text, 1, false);
  });
  right->addWidget(buttons);
  top->addLayout(right);
  setLayout(top);
  // OK goes to OKBtnClick rather than directly to accept, so a refused input can keep the dialog
  // open.
  connect(buttons, &QDialogButtonBox::accepted, this, &TPropPlotDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // One size for every substance: the parts that only some substances show
  // keep their room, and the texts that change get the room of the longest.
  for (QWidget* w : std::initializer_list<QWidget*>{PlotTypeGB, PressureGB, TemperatureGB, MollierCB, GroupBox2,
                                                    doQualityB, ReferenceBox}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  const QFontMetrics metrics(font());
  const int titleWidth = metrics.horizontalAdvance("[X] Include lines of constant wet-bulb temperature") + 24;
  GroupBox1->setMinimumWidth(titleWidth);
  GroupBox2->setMinimumWidth(titleWidth);
  for (int k = 1; k <= 6; ++k) {
    const int unitsWidth = metrics.horizontalAdvance("[Btu/lbmol-R]");
    FirstUnits[k]->setMinimumWidth(unitsWidth);
    SecondUnits[k]->setMinimumWidth(unitsWidth);
  }
  // Clearing the list reports row -1, which is ignored. ListBox1Click takes no argument: it learns
  // the new row through Model.Selected, so that must be set before the call.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    ReadControls();
    Model.Selected = row;
    Model.ListBox1Click();
    ShowModel();
  });
}

// The model is activated first because the list is then filled from its Items. Clearing and adding
// can move the current row, so filling_ is up meanwhile; ShowModel then selects the model's row.
void TPropPlotDlg::FormActivate() {
  Model.FormActivate();
  filling_ = true;
  ListBox1->clear();
  for (const auto& name : Model.Items) ListBox1->addItem(ToQString(name));
  filling_ = false;
  ShowModel();
}

// Copies the model to the controls and changes nothing in the model. It lowers filling_ at the end
// whatever it was before, so a caller that still needs the guard has to raise it again.
void TPropPlotDlg::ShowModel() {
  filling_ = true;
  const TPropPlotModel& m = Model;
  ListBox1->setCurrentRow(m.Selected);
  PlotTypeGB->setVisible(m.TypeGroupVisible);
  const auto offered = m.OfferedPlotTypes();
  // The type with no button has a null entry and is skipped. Types the model does not offer are
  // greyed out rather than hidden.
  for (uint8_t t = 0; t <= 6; ++t) {
    if (!TypeButtons[t]) continue;
    TypeButtons[t]->setEnabled(std::find(offered.begin(), offered.end(), t) != offered.end());
    TypeButtons[t]->setChecked(m.PlotType == t);
  }
  // Page 1 comes up only when the psychrometric settings show and the plot types do not. If
  // neither shows, page 0 stays in front with its group hidden.
  if (auto* choices = findChild<QStackedWidget*>("ChoicesStack"))
    choices->setCurrentIndex(m.PsychrometricVisible && !m.TypeGroupVisible ? 1 : 0);
  PressureGB->setVisible(m.PsychrometricVisible);
  TemperatureGB->setVisible(m.PsychrometricVisible);
  MollierCB->setVisible(m.PsychrometricVisible);
  MollierCB->setChecked(m.Mollier);
  PressureV->setText(ToQString(m.PressureText));
  TLowEB->setText(ToQString(m.LowText));
  THighEB->setText(ToQString(m.HighText));
  PressureUnits->setText(ToQString(m.PressureUnits));
  TempUnits1->setText(ToQString(m.TemperatureUnits));
  TempUnits2->setText(ToQString(m.TemperatureUnits));
  const bool psy = m.PlotType == kPlotPsy;
  // Both tables are indexed by plot type, and % 7 keeps a larger value from reading past their
  // end. Type 2, P - v, gives constant temperature for the first group and constant entropy for
  // the second.
  static const char* const firstNames[] = {"pressure", "pressure", "temperature", "temperature",
                                           "wet-bulb temperature", "pressure", "pressure"};
  static const char* const secondNames[] = {"specific volume", "entropy", "entropy", "entropy",
                                            "relative humidity", "", "entropy"};
  GroupBox1->setTitle(QString("[%1] Include lines of constant ").arg(ToQString(m.GroupMarks[1])) +
                      firstNames[m.PlotType % 7]);
  GroupBox2->setTitle(QString("[%1] Include lines of constant ").arg(ToQString(m.GroupMarks[2])) +
                      secondNames[m.PlotType % 7]);
  GroupBox2->setVisible(m.SecondVisible);
  // The six rows of a group share one caption and one unit text; only the tick and the value
  // differ from row to row.
  for (int k = 1; k <= 6; ++k) {
    FirstChecks[k]->setText(ToQString(m.FirstCaption));
    FirstChecks[k]->setChecked(m.FirstChecks[k]);
    FirstEdits[k]->setText(ToQString(m.FirstTexts[k]));
    FirstUnits[k]->setText(ToQString(m.FirstUnits));
    SecondChecks[k]->setText(ToQString(m.SecondCaption));
    SecondChecks[k]->setChecked(m.SecondChecks[k]);
    SecondEdits[k]->setText(ToQString(m.SecondTexts[k]));
    SecondUnits[k]->setText(ToQString(m.SecondUnits));
  }
  // Same condition as in the button's click handler, so the button is enabled only when there is
  // text to show.
  FluidInfo->setEnabled(!m.FluidInfoText().empty());
  doQualityB->setVisible(m.QualityVisible && !psy);
  doQualityB->setChecked(m.QualityChecked);
  ReferenceBox->setVisible(m.ReferenceVisible);
  ReferenceList->setCurrentIndex(m.ReferenceItem);
  filling_ = false;
}

// The reverse of ShowModel, for ticks, texts and the selected row. Plot type and reference state
// are left out because their own handlers pass them to the model. With no current row the list
// gives -1, which is stored as 0, so Selected does not tell whether the list is empty.
void TPropPlotDlg::ReadControls() {
  TPropPlotModel& m = Model;
  m.Selected = std::max(0, ListBox1->currentRow());
  for (int k = 1; k <= 6; ++k) {
    m.FirstChecks[k] = FirstChecks[k]->isChecked();
    m.FirstTexts[k] = Text(FirstEdits[k]);
    m.SecondChecks[k] = SecondChecks[k]->isChecked();
    m.SecondTexts[k] = Text(SecondEdits[k]);
  }
  m.QualityChecked = doQualityB->isChecked();
  m.Mollier = MollierCB->isChecked();
  m.PressureText = Text(PressureV);
  m.LowText = Text(TLowEB);
  m.HighText = Text(THighEB);
}

// Watches the two group boxes and their edit boxes. Those branches return false, so the widget
// still handles the event itself afterwards.
bool TPropPlotDlg::eventFilter(QObject* watched, QEvent* event) {
  // The caption strip of a group switches all its lines at once.
  if (event->type() == QEvent::MouseButtonRelease && (watched == GroupBox1 || watched == GroupBox2)) {
    // The position is relative to the group box, so only its top 16 pixels or so act as the
    // caption. The ticks are read before ToggleGroup so that it works on what the user sees.
    if (static_cast<QMouseEvent*>(event)->position().y() <= 16) {
      ReadControls();
      Model.ToggleGroup(watched == GroupBox1 ? 1 : 2);
      ShowModel();
    }
    return false;
  }
  for (int k = 1; k <= 6; ++k) {
    for (int g = 0; g < 2; ++g) {
      QLineEdit* e = g == 0 ? FirstEdits[k] : SecondEdits[k];
      QCheckBox* c = g == 0 ? FirstChecks[k] : SecondChecks[k];
      if (watched != e) continue;
      // Clicking into a value selects its line; leaving it empty drops it.
      if (event->type() == QEvent::MouseButtonPress) c->setChecked(true);
      // Text made only of spaces counts as empty.
      if (event->type() == QEvent::FocusOut && e->text().trimmed().isEmpty()) c->setChecked(false);
      return false;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Turns the model's box number into a control: 1 to 6 are the first group, 11 to 16 the second, so
// 14 gives SecondEdits[4]. An unknown tag gives null, and the caller then leaves the focus alone.
QLineEdit* TPropPlotDlg::EditOfTag(int32_t tag) const {
  if (tag >= 1 && tag <= 6) return FirstEdits[tag];
  if (tag >= 11 && tag <= 16) return SecondEdits[tag - 10];
  if (tag == kPressureEdit) return PressureV;
  if (tag == kLowTemperatureEdit) return TLowEB;
  if (tag == kHighTemperatureEdit) return THighEB;
  return nullptr;
}

void TPropPlotDlg::OKBtnClick() {
  ReadControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto result = Model.OKBtnClick(TabHeight, Plot);
  // The wait cursor is taken off before any message box opens. Override cursors stack, so each set
  // needs its own restore.
  QApplication::restoreOverrideCursor();
  if (result == TPropPlotModel::TOkResult::Refused) {
    // The refusal text may be empty; then only the focus moves to the box. Returning without
    // accept keeps the dialog open with everything the user typed.
    if (!Model.RefusalText.empty()) ShowMessageBox(Model.RefusalText, 0, false);
    if (QLineEdit* e = EditOfTag(Model.FocusTag)) {
      e->setFocus();
      e->selectAll();
    }
    return;
  }
  // Said once the plot shows, over it.
  LeftOutText = Model.LeftOutText;
  accept();
}

void RunPropertyPlotDialog(QWidget* parent, int32_t tabHeight) {
  // The dialog opens where and as large as the user last left it.
  static QRect lastGeometry;
  TPropPlotDlg dlg(parent);
  dlg.TabHeight = tabHeight;
  dlg.FormActivate();
  // The rectangle is invalid until the dialog has run once, and then Qt picks the place itself.
  if (lastGeometry.isValid()) dlg.setGeometry(lastGeometry);
  const int result = dlg.exec();
  // Taken after Cancel too, so the place is remembered however the dialog was closed.
  lastGeometry = dlg.geometry();
  // The plot is stored before the message about left-out lines, so that the message appears over
  // it.
  if (result == QDialog::Accepted && dlg.Plot) StorePropertyPlot(std::move(dlg.Plot));
  if (result == QDialog::Accepted && !dlg.LeftOutText.empty())
    ShowMessageBox(dlg.LeftOutText, 1, false);
}

}  // namespace kyv
