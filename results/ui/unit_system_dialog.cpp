// The Unit System dialog, which writes each choice at once and restores the
// old system on Cancel.

#include "results/ui/unit_system_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "platform/qt/gform.h"
#include "plots/plot_model.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/real_fluid_state.h"

namespace kyv {

// Drives a modal choice of units that edits the global UnitSystem in place, so other code sees a
// click before OK is pressed. Showing the dialog saves a copy and sets the buttons from the
// current values; the click handlers then change single fields, and a switch between SI and
// English also relabels and rearranges the pressure, temperature and energy choices. Cancel puts
// the copy back. OK and Store both drop what was compiled or cached under the old units, record a
// macro line and call EquationsChanged, and Store also makes the choice the default.
std::function<void()> TUnitSysDlg::EquationsChanged;

namespace {

constexpr int kHelpUnitSystem = 37;

// A group of two exclusive choices.
QGroupBox* Pair(QWidget* parent, const char* title, QRadioButton*& first, const char* firstCaption,
                QRadioButton*& second, const char* secondCaption) {
  auto* group = new QGroupBox(title, parent);
  // Sharing the group box as parent is what makes the two buttons exclusive: Qt unchecks sibling
  // radio buttons automatically.
  first = new QRadioButton(firstCaption, group);
  second = new QRadioButton(secondCaption, group);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(first);
  layout->addWidget(second);
  return group;
}

}  // namespace

TUnitSysDlg::TUnitSysDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Specify Unit System");
  auto* grid = new QGridLayout(this);
  grid->addWidget(Pair(this, "Unit System", SIbutton, "SI", EngButton, "English"), 0, 0);
  grid->addWidget(
      Pair(this, "Spec. Properties", MassButton, "Mass basis", Molebutton, "Mole basis"), 1, 0);
  grid->addWidget(Pair(this, "Trig Functions", DegButton, "Degrees", Radiansbutton, "Radians"), 2,
                  0);
  grid->addWidget(Pair(this, "Temperature Units", CFbutton, "Celsius", KRbutton, "Kelvin"), 0, 1);
  auto* pressure = new QGroupBox("Pressure Units", this);
  kPbutton = new QRadioButton("kPa", pressure);
  baratmbutton = new QRadioButton("bar", pressure);
  PaButton = new QRadioButton("Pa", pressure);
  MPaButton = new QRadioButton("MPa", pressure);
  // The four buttons get no cells here. FixSIEng places them, because their positions differ
  // between SI and English.
  pressureGrid_ = new QGridLayout(pressure);
  grid->addWidget(pressure, 1, 1);
  EnergyBox = Pair(this, "Energy Units", JButton, "J", kJButton, "kJ");
  grid->addWidget(EnergyBox, 2, 1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  Store = new QPushButton("Store", this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(Store);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 3, 1);

  // The handlers hang on clicked, which setChecked does not emit, so FormActivate and FixSIEng can
  // set buttons without writing to UnitSystem through a handler.
  const std::pair<QRadioButton*, void (TUnitSysDlg::*)()> clicks[] = {
      {SIbutton, &TUnitSysDlg::SIbuttonClick},
      {EngButton, &TUnitSysDlg::EngButtonClick},
      {MassButton, &TUnitSysDlg::MassButtonClick},
      {Molebutton, &TUnitSysDlg::MolebuttonClick},
      {DegButton, &TUnitSysDlg::DegButtonClick},
      {Radiansbutton, &TUnitSysDlg::RadiansbuttonClick},
      {kPbutton, &TUnitSysDlg::kPbuttonClick},
      {baratmbutton, &TUnitSysDlg::baratmbuttonClick},
      {PaButton, &TUnitSysDlg::PaButtonClick},
      {MPaButton, &TUnitSysDlg::MPaButtonClick},
      {JButton, &TUnitSysDlg::JButtonClick},
      {kJButton, &TUnitSysDlg::kJButtonClick},
      {CFbutton, &TUnitSysDlg::CFbuttonClick},
      {KRbutton, &TUnitSysDlg::KRbuttonClick},
  };
  for (const auto& [button, handler] : clicks)
    connect(button, &QRadioButton::clicked, this,
            [this, handler = handler] { (this->*handler)(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(Store, &QPushButton::clicked, this, [this] { StoreClick(); });
}

void TUnitSysDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window. Activating again then would overwrite copy_ with choices already edited, and Cancel
  // could no longer undo them.
  if (!event->spontaneous()) FormActivate();
}

void TUnitSysDlg::FormActivate() {
  HelpContext = kHelpUnitSystem;
  // The copy must be taken before FixSIEng runs, since that can rewrite PressureCode.
  copy_ = UnitSystem;
  (UnitSystem.English ? EngButton : SIbutton)->setChecked(true);
  (UnitSystem.Molar ? Molebutton : MassButton)->setChecked(true);
  (UnitSystem.AbsTemperature ? KRbutton : CFbutton)->setChecked(true);
  (UnitSystem.Radians ? Radiansbutton : DegButton)->setChecked(true);
  FixSIEng();
}

// Moves a button to another cell. Taking it out of the layout leaves its parent unchanged, so it
// stays in the exclusive group.
void TUnitSysDlg::Place(QRadioButton* button, int row, int column) {
  pressureGrid_->removeWidget(button);
  pressureGrid_->addWidget(button, row, column);
}

// Fits the dialog to UnitSystem.English and checks the pressure button, plus the energy button in
// SI. It runs on activation and after each SI or English click.
void TUnitSysDlg::FixSIEng() {
  const bool english = UnitSystem.English != 0;
  kPbutton->setText(english ? "psia" : "kPa");
  baratmbutton->setText(english ? "atm" : "bar");
  CFbutton->setText(english ? "Fahrenheit" : "Celsius");
  KRbutton->setText(english ? "Rankine" : "Kelvin");
  PaButton->setVisible(!english);
  MPaButton->setVisible(!english);
  EnergyBox->setVisible(!english);
  if (english) {
    // English has psia and atm only: MPa and bar map to atm, Pa and kPa to psia.
    const uint8_t code = UnitSystem.PressureCode;
    // The mapping loses detail: MPa becomes 1 (atm), and going back to SI then shows bar, not MPa.
    // Only Cancel brings the earlier code back.
    UnitSystem.PressureCode = code != kPressureKPa && code != kPressurePa ? 1 : 0;
    Place(kPbutton, 0, 0);
    Place(baratmbutton, 1, 0);
  } else {
    Place(PaButton, 0, 0);
    Place(baratmbutton, 0, 1);
    Place(kPbutton, 1, 0);
    Place(MPaButton, 1, 1);
    (UnitSystem.KJ ? kJButton : JButton)->setChecked(true);
  }
  QRadioButton* const pressureButtons[] = {kPbutton, baratmbutton, PaButton, MPaButton};
  // PressureCode is the index into the array, so the button order must match the codes. A code
  // above kPressureMPa checks the first button but is itself left unchanged.
  pressureButtons[UnitSystem.PressureCode <= kPressureMPa ? UnitSystem.PressureCode : 0]
      ->setChecked(true);
  // Lay the boxes out at once, so that the buttons stand where they belong
  // before the next event.
  pressureGrid_->activate();
  layout()->activate();
  adjustSize();
}

void TUnitSysDlg::SIbuttonClick() {
  UnitSystem.English = 0;
  FixSIEng();
}

void TUnitSysDlg::EngButtonClick() {
  UnitSystem.English = 1;
  FixSIEng();
}

void TUnitSysDlg::MassButtonClick() { UnitSystem.Molar = 0; }
void TUnitSysDlg::MolebuttonClick() { UnitSystem.Molar = 1; }
void TUnitSysDlg::CFbuttonClick() { UnitSystem.AbsTemperature = 0; }
void TUnitSysDlg::KRbuttonClick() { UnitSystem.AbsTemperature = 1; }
// The codes are shared by both systems: in English this same button reads psia and still stores
// kPressureKPa.
void TUnitSysDlg::kPbuttonClick() { UnitSystem.PressureCode = kPressureKPa; }
void TUnitSysDlg::baratmbuttonClick() { UnitSystem.PressureCode = kPressureBar; }
void TUnitSysDlg::PaButtonClick() { UnitSystem.PressureCode = kPressurePa; }
void TUnitSysDlg::MPaButtonClick() { UnitSystem.PressureCode = kPressureMPa; }
void TUnitSysDlg::JButtonClick() { UnitSystem.KJ = 0; }
void TUnitSysDlg::kJButtonClick() { UnitSystem.KJ = 1; }

void TUnitSysDlg::DegButtonClick() {
  UnitSystem.Radians = 0;
  // AngleFactor has to change together with Radians; in radians it is 1.
  UnitSystem.AngleFactor = kDegreeAngleFactor;
}

void TUnitSysDlg::RadiansbuttonClick() {
  UnitSystem.Radians = 1;
  UnitSystem.AngleFactor = 1;
}

void TUnitSysDlg::CancelBtnClick() {
  UnitSystem = copy_;
  // The base version is called by name because reject() is overridden to come here, and a plain
  // call would recurse without end.
  QDialog::reject();
}

// Escape and the window's close button arrive here rather than at the Cancel button, so they
// restore the old units too.
void TUnitSysDlg::reject() { CancelBtnClick(); }

// Runs in full even when the choices equal the saved copy. KJ is settled first so that the macro
// line is built from the final values.
void TUnitSysDlg::ApplyNewUnitSystem() {
  // English energies are in Btu: returning to SI shows kJ again.
  if (UnitSystem.English) UnitSystem.KJ = 1;
  UnitSystemChanged();
  RecordMacroLine(UnitsMacroLine(UnitSystem));
}

// Invalidates what depends on the units: the solution is no longer converged, the model counts as
// unsaved, and equations must be compiled again. The variables themselves stay; only their Order
// is reset to 0.
void TUnitSysDlg::UnitSystemChanged() {
  AppState.ModelSaved = false;
  Plots.PropPlotFluidIndex = -1;
  Solver.SolutionConverged = false;
  if (TGForm* formatted = WindowSlots[wsFormatted]; formatted && formatted->Shown())
    formatted->close();

  // Everything compiled under the old units goes: the next command compiles anew.
  Compile.EquationsCompiled = false;
  PurgeRoutines();
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    DisposeUnitEquations(*unit);
    for (auto& v : unit->Variables) v->Order = 0;
  }

  // The property families' cached states hold values in the old units.
  SubstanceState.WaterLastState.Forget(EmptyValue);
  RealFluidState.MartinHouLastState.Forget(EmptyValue);
  RealFluidState.HighAccuracyLastState.Forget(0);

  // Called last, so that the receiver finds the old equations and cached states already gone. The
  // test is needed because calling an empty std::function throws.
  if (EquationsChanged) EquationsChanged();
}

void TUnitSysDlg::OKBtnClick() {
  ApplyNewUnitSystem();
  accept();
}

void TUnitSysDlg::StoreClick() {
  // Applying comes before the copy to DefaultUnitSystem because it may set KJ, and the default
  // should carry that value.
  ApplyNewUnitSystem();
  DefaultUnitSystem = UnitSystem;
  WriteDefaultsFile();
  accept();
}

}  // namespace kyv
