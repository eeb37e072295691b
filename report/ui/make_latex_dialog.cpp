// Part of the LaTeX report: the Create LaTeX/PDF Report dialog, which writes
// the report, runs pdflatex and opens the PDF.

#include "report/ui/make_latex_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <filesystem>

#include "app/session.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "plots/plot_model.h"
#include "printing/print_select.h"
#include "printing/ui/print_select_dialog.h"
#include "report/latex_report.h"
#include "report/table_select_items.h"
#include "results/solution_layout.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Collects the choices for the LaTeX report, writes it and, if asked, has pdflatex compile it and
// opens the PDF. FormActivate fills the controls once, first from the model and the shared output
// choices, then from saved settings. A click on a group box changes an Include member, a count or
// the shared OutputChoice flags, and SetMarker shows the result in the caption. CreateBClick reads
// the controls through Settings, hands them to WriteLatexReport and stores them before it accepts.
// The table and plot flags live outside the dialog, so reject sets them back from their Saved
// values.
std::string Text(const QLineEdit* e) { return FromQString(e->text()); }

// The range is set before the value, because a spin box forces a value into the range it has at
// that moment, at first 0 to 99.
QSpinBox* Spin(int low, int high, int value, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

// The caption of a group: the marker between brackets and the rest.
std::string Marked(const std::string& marker, const std::string& caption) {
  // The marker is X for included, a blank for left out, or the number of items chosen, as in "[3]
  // Plots".
  return "[" + marker + "] " + caption;
}

// Zero takes no plural ending, so nothing chosen from several tables reads "[0] Parametric Table".
std::string Plural(int32_t n) { return n > 1 ? "s" : ""; }

// The items point at the shared output choices themselves, so that ticking a box in the check list
// changes the choice with no copying back.
std::vector<TSelectItem> PlotItems() {
  std::vector<TSelectItem> items;
  for (std::size_t i = 0; i < Plots.PlotList.size(); ++i) {
    if (!Plots.PlotList[i]) continue;
    TOutputChoice& c = OutputChoice(Plots.PlotList[i].get());
    // The number comes from the position in the list, not from the count of items, so skipped
    // empty entries do not shift the numbers of later plots.
    items.push_back({PlotItemText(Plots.PlotList[i]->Title, static_cast<int32_t>(i) + 1),
                     &c.Flag, &c.Saved});
  }
  return items;
}

// One item for each solution tab, bound to its choice through the tab's tag; the tabs are built
// afresh on each call.
std::vector<TSelectItem> SolutionItems() {
  std::vector<TSelectItem> items;
  for (const TSolutionTab& tab : BuildSolutionTabs()) {
    TOutputChoice& c = SolutionTabChoice(tab.Tag);
    items.push_back({tab.Text, &c.Flag, &c.Saved});
  }
  return items;
}

// Shows the check-list dialog over the items and gives the number chosen.
int32_t ChooseItems(QWidget* parent, int32_t listKind, int32_t tableKind,
                    const std::vector<TSelectItem>& items) {
  TPrintSelectDlg select(parent);
  // The dialog works on the flags the items point to. What it changes is therefore visible in the
  // caller's list after it closes, and the count below can read it there.
  select.Items = items;
  select.ListKind = listKind;
  select.TableKind = tableKind;
  select.exec();
  const int32_t chosen = select.SelectedAtOpen;
  int32_t n = 0;
  for (const TSelectItem& item : items)
    if (item.Flag && *item.Flag) ++n;
  // List kind 10, used for the integral tables, answers with the number the dialog holds; the
  // other kinds answer with the flags counted here.
  return listKind == 10 ? chosen : n;
}

bool SolutionCurrent() { return Compile.SolutionAvailable; }

// Either pointer is enough for the arrays to count as present; IntegralTableExists applies the
// same test to its own kind.
bool ArraysTableExists() {
  const TTableDisplay& d = Tables.Display(tkArrays);
  return d.OwnTable != nullptr || d.Shown != nullptr;
}

bool IntegralTableExists() {
  const TTableDisplay& d = Tables.Display(tkIntegral);
  return d.OwnTable != nullptr || d.Shown != nullptr;
}

// A program named without a folder is looked for on PATH.
std::string FindProgram(const std::string& path) {
  // Gives an empty string when nothing is found, which CreateBClick reports as a compiler still to
  // be set up. A path with a slash must name an existing file and is not looked for elsewhere.
  const QString p = ToQString(path);
  if (p.isEmpty()) return "";
  const QFileInfo info(p);
  if (p.contains('/')) return info.isFile() ? path : "";
  const QString found = QStandardPaths::findExecutable(p);
  return found.isEmpty() ? "" : FromQString(found);
}

}  // namespace

// A group box without a check mark of its own emits no click, so the release of the left button is
// made into one. The signal stays silent on a disabled box, so the click handlers need not test
// whether the content exists.
void TCheckGroup::mouseReleaseEvent(QMouseEvent* event) {
  QGroupBox::mouseReleaseEvent(event);
  if (isEnabled() && event->button() == Qt::LeftButton) emit clicked();
}

// The label's text is the unit itself. The click handlers compare it with "in" and Settings stores
// it as it stands, so it must stay exactly "in" or "cm".
TUnitPanel::TUnitPanel(QWidget* parent) : QLabel("in", parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAlignment(Qt::AlignCenter);
  setMinimumWidth(28);
  setCursor(Qt::PointingHandCursor);
  setToolTip("Click to switch between inches and centimetres");
}

void TUnitPanel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked();
}

// Builds the controls with their starting values; each has a parent, through which Qt deletes it.
// What depends on the model is set later in FormActivate, so the values here are what the user
// sees when no settings were saved.
TMakeLatexDlg::TMakeLatexDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create LaTeX/PDF Report");
  auto* grid = new QGridLayout(this);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel("File Name", this));
  LatexFNE = new QLineEdit("KYVLatex.tex", this);
  fileRow->addWidget(LatexFNE, 1);
  Browse = new QPushButton("Browse", this);
  fileRow->addWidget(Browse);
  grid->addLayout(fileRow, 0, 0, 1, 3);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel("Title", this));
  TitleE = new QLineEdit(this);
  titleRow->addWidget(TitleE, 1);
  grid->addLayout(titleRow, 1, 0, 1, 3);

  // Gives a group box its one row. The layout is installed by being created on the box, so it may
  // be called once for each box.
  auto columnsRow = [this](TCheckGroup* box, QSpinBox* spin) {
    auto* l = new QHBoxLayout(box);
    l->addWidget(new QLabel("Number of columns", box));
    l->addWidget(spin);
  };

  DiagramBox = new TCheckGroup(this);
  DiagramWidthE = new QLineEdit("5.0", DiagramBox);
  inCmPDiag = new TUnitPanel(DiagramBox);
  {
    auto* l = new QHBoxLayout(DiagramBox);
    l->addWidget(new QLabel("Diagram width", DiagramBox));
    l->addWidget(DiagramWidthE);
    l->addWidget(inCmPDiag);
  }
  EquationsBox = new TCheckGroup(this);
  LineNumbersCB = new QCheckBox("Include line numbers", EquationsBox);
  NoMultipleCB = new QCheckBox("One equation per line", EquationsBox);
  CommentsSeparateCB = new QCheckBox("Comments on new line", EquationsBox);
  // Left and Center sit in a box of their own: radio buttons with the same parent exclude each
  // other, so no further code is needed for that.
  auto* justification = new QGroupBox("Justification", EquationsBox);
  LeftJB = new QRadioButton("Left ", justification);
  CenterJB = new QRadioButton("Center", justification);
  {
    auto* j = new QHBoxLayout(justification);
    j->addWidget(LeftJB);
    j->addWidget(CenterJB);
    auto* l = new QVBoxLayout(EquationsBox);
    l->addWidget(LineNumbersCB);
    l->addWidget(NoMultipleCB);
    l->addWidget(CommentsSeparateCB);
    l->addWidget(justification);
  }
  LineNumbersCB->setChecked(true);
  NoMultipleCB->setChecked(true);
  LeftJB->setChecked(true);

  SolutionBox = new TCheckGroup(this);
  NSolnCols = Spin(1, 8, 2, SolutionBox);
  columnsRow(SolutionBox, NSolnCols);
  ArraysBox = new TCheckGroup(this);
  NArrayCols = Spin(1, 20, 8, ArraysBox);
  columnsRow(ArraysBox, NArrayCols);
  ParTableBox = new TCheckGroup(this);
  NParTableCols = Spin(1, 20, 8, ParTableBox);
  columnsRow(ParTableBox, NParTableCols);
  IntegralTableBox = new TCheckGroup(this);
  NIntegralCols = Spin(1, 20, 8, IntegralTableBox);
  columnsRow(IntegralTableBox, NIntegralCols);
  LookupTableBox = new TCheckGroup(this);
  NLookupCols = Spin(1, 20, 8, LookupTableBox);
  columnsRow(LookupTableBox, NLookupCols);
  PlotsBox = new TCheckGroup(this);
  PlotWidthE = new QLineEdit("5.0", PlotsBox);
  incmPPlot = new TUnitPanel(PlotsBox);
  {
    auto* l = new QHBoxLayout(PlotsBox);
    l->addWidget(new QLabel("Width of plots", PlotsBox));
    l->addWidget(PlotWidthE);
    l->addWidget(incmPPlot);
  }

  auto* look = new QGroupBox(this);
  // The limits also guard loaded settings, since ApplySettings goes through setValue and an
  // outlying number is brought to the nearest limit.
  FontSizeV = Spin(10, 12, 10, look);
  JPGQual = Spin(1, 99, 75, look);
  PageNoCB = new QCheckBox("Number pages", look);
  PageNoCB->setChecked(true);
  ColorCB = new QCheckBox("Color", look);
  {
    auto* l = new QGridLayout(look);
    l->addWidget(new QLabel("Font size", look), 0, 0);
    l->addWidget(FontSizeV, 0, 1);
    l->addWidget(new QLabel("JPG quality", look), 1, 0);
    l->addWidget(JPGQual, 1, 1);
    l->addWidget(PageNoCB, 2, 0);
    l->addWidget(ColorCB, 2, 1);
  }
  auto* margins = new QGroupBox("Margins", this);
  TextWidthE = new QLineEdit("6.5", margins);
  TextHeightE = new QLineEdit("9", margins);
  LeftMarginE = new QLineEdit("1.0", margins);
  TopMarginE = new QLineEdit("1.0", margins);
  incmP = new TUnitPanel(margins);
  {
    auto* l = new QGridLayout(margins);
    l->addWidget(new QLabel("Text width", margins), 0, 0);
    l->addWidget(TextWidthE, 0, 1);
    l->addWidget(new QLabel("Text height", margins), 1, 0);
    l->addWidget(TextHeightE, 1, 1);
    l->addWidget(new QLabel("Left margin", margins), 2, 0);
    l->addWidget(LeftMarginE, 2, 1);
    l->addWidget(new QLabel("Top margin", margins), 3, 0);
    l->addWidget(TopMarginE, 3, 1);
    l->addWidget(incmP, 0, 2);
  }
  auto* pdf = new QGroupBox("PDFLaTeX", this);
  doPDFCB = new QCheckBox("Create PDF document", pdf);
  ShowPDFCB = new QCheckBox("Display PDF document", pdf);
  DeleteTEXCB = new QCheckBox("Delete TEX and JPG files", pdf);
  ConfigureB = new QPushButton("Setup", pdf);
  for (QCheckBox* b : {doPDFCB, ShowPDFCB, DeleteTEXCB}) b->setChecked(true);
  {
    auto* l = new QVBoxLayout(pdf);
    l->addWidget(doPDFCB);
    l->addWidget(ShowPDFCB);
    l->addWidget(DeleteTEXCB);
    l->addWidget(ConfigureB);
  }

  // The file name and title fill rows 0 and 1, the buttons row 7. Equations span rows 3 and 4, so
  // the plots start at row 5; in the last column the margins take rows 2 and 3 and the PDF group
  // rows 4 and 5.
  grid->addWidget(DiagramBox, 2, 0);
  grid->addWidget(EquationsBox, 3, 0, 2, 1);
  grid->addWidget(SolutionBox, 2, 1);
  grid->addWidget(ArraysBox, 3, 1);
  grid->addWidget(ParTableBox, 4, 1);
  grid->addWidget(IntegralTableBox, 5, 1);
  grid->addWidget(LookupTableBox, 6, 1);
  grid->addWidget(PlotsBox, 5, 0);
  grid->addWidget(look, 6, 0);
  grid->addWidget(margins, 2, 2, 2, 1);
  grid->addWidget(pdf, 4, 2, 2, 1);

  auto* buttons = new QHBoxLayout;
  CreateB = new QPushButton("Create", this);
  CancelBtn = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("Help", this);
  // No help file is installed on this platform.
  HelpBtn->setEnabled(false);
  CreateB->setDefault(true);
  // In a dialog, a push button with the focus would otherwise take over the Enter key. Switched
  // off here, it stays with Create.
  for (QPushButton* b : {Browse, ConfigureB, CancelBtn, HelpBtn}) b->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(CreateB);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  grid->addLayout(buttons, 7, 0, 1, 3);

  // First captions, so that no box is without one before FormActivate replaces them according to
  // what the model holds.
  SetMarker(DiagramBox, Marked("X", "Diagram"));
  SetMarker(EquationsBox, Marked("X", "Equations"));
  SetMarker(SolutionBox, Marked("X", "Solution"));
  SetMarker(ArraysBox, Marked("X", "Arrays"));
  SetMarker(ParTableBox, Marked("X", "Parametric Tables"));
  SetMarker(IntegralTableBox, Marked("X", "Integral Tables"));
  SetMarker(LookupTableBox, Marked("X", "Lookup Tables"));
  SetMarker(PlotsBox, Marked("X", "Plots"));

  connect(DiagramBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::DiagramBoxClick);
  connect(EquationsBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::EquationsBoxClick);
  connect(SolutionBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::SolutionBoxClick);
  connect(ArraysBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::ArraysBoxClick);
  // Parametric and lookup tables share one handler, told apart by the kind; the two width panels
  // below share theirs in the same way.
  connect(ParTableBox, &TCheckGroup::clicked, this, [this] { ParTableBoxClick(tkParametric); });
  connect(LookupTableBox, &TCheckGroup::clicked, this, [this] { ParTableBoxClick(tkLookup); });
  connect(IntegralTableBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::IntegralTableBoxClick);
  connect(PlotsBox, &TCheckGroup::clicked, this, &TMakeLatexDlg::PlotsBoxClick);
  connect(incmP, &TUnitPanel::clicked, this, &TMakeLatexDlg::incmPClick);
  connect(inCmPDiag, &TUnitPanel::clicked, this, [this] { inCmPDiagClick(inCmPDiag); });
  connect(incmPPlot, &TUnitPanel::clicked, this, [this] { inCmPDiagClick(incmPPlot); });
  // This signal comes from the user's click and not from setChecked, so ApplySettings does not
  // trigger the handler and sets the display box itself.
  connect(doPDFCB, &QCheckBox::clicked, this, &TMakeLatexDlg::doPDFCBClick);
  connect(Browse, &QPushButton::clicked, this, &TMakeLatexDlg::BrowseClick);
  connect(ConfigureB, &QPushButton::clicked, this, &TMakeLatexDlg::ConfigureBClick);
  connect(CreateB, &QPushButton::clicked, this, &TMakeLatexDlg::CreateBClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TMakeLatexDlg::CancelBtnClick);
}

// Call this after the box has been enabled or disabled: the colour of the caption is chosen from
// that state and does not follow a later change.
void TMakeLatexDlg::SetMarker(TCheckGroup* box, const std::string& caption) {
  box->setTitle(ToQString(caption));
  // A box whose content does not exist shows its caption in grey.
  box->setStyleSheet(box->isEnabled() ? QString() : QStringLiteral("QGroupBox { color: #808080; }"));
}

void TMakeLatexDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The check-list dialog returns focus here: the choices are made once.
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

// Works in two layers. First each group is set from what the model offers, with boxes lacking
// content disabled; then saved settings, if there are any, are laid over that. The order matters
// because ApplySettings checks whether the Arrays box is enabled before it accepts a saved choice.
void TMakeLatexDlg::FormActivate() {
  std::string proposed = "KYVLatex.tex";
  const std::string model = Session.ModelFileName;
  // The report is proposed beside the model under the same name, so plant.abc in a folder gives
  // plant.tex in that folder. An unnamed model keeps the default.
  if (!model.empty()) proposed = std::filesystem::path(model).replace_extension(".tex").string();
  LatexFNE->setText(PathToQString(proposed));
  TitleE->setText(ToQString(TextFromPath(model)) + "   " +
                  QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));

  IncludeDiagram = OutputSelection.DiagramSelected != 0;
  // A diagram needs something to show and a hook that can draw it as a picture; without either,
  // the choice is cleared and the box greyed.
  const bool diagram = (!Diagram.TextItems.empty() || !Diagram.Objects.empty()) &&
                       static_cast<bool>(LatexPictureHooks.MakeDiagramJPG);
  if (!diagram) IncludeDiagram = false;
  DiagramBox->setEnabled(diagram);
  SetMarker(DiagramBox, Marked(IncludeDiagram ? "X" : " ", "Diagram"));

  IncludeEquations = true;
  SetMarker(EquationsBox, Marked("X", "Equations"));

  SolutionBox->setEnabled(SolutionCurrent());
  if (SolutionCurrent()) {
    // This count has two uses. With a single solution it is 1 or 0 for included or not; with local
    // values shown on several tabs it is the number of windows chosen.
    SolutionWindowCount = 1;
    std::string caption = Marked("X", "Solution");
    const std::vector<TSolutionTab> tabs = BuildSolutionTabs();
    if (Options.ShowLocalValues && tabs.size() > 1) {
      int32_t n = 0;
      for (const TSolutionTab& tab : tabs) n += SolutionTabChoice(tab.Tag).Flag ? 1 : 0;
      SolutionWindowCount = n;
      caption = n > 0 ? Marked(std::to_string(n), "Solution Window" + Plural(n))
                      : Marked(" ", "Solution");
    }
    SetMarker(SolutionBox, caption);
  } else {
    SolutionWindowCount = 0;
    SetMarker(SolutionBox, Marked(" ", "Solution "));
  }

  // Array values belong to a solution, so a table left without a current solution does not count.
  IncludeArrays = SolutionCurrent() && ArraysTableExists();
  ArraysBox->setEnabled(IncludeArrays);
  SetMarker(ArraysBox, Marked(IncludeArrays ? "X" : " ", "Arrays"));

  for (int32_t kind : {int32_t{tkParametric}, int32_t{tkLookup}}) {
    TCheckGroup* box = kind == tkParametric ? ParTableBox : LookupTableBox;
    const auto& list = Tables.List(static_cast<TTableKind>(kind));
    box->setEnabled(!list.empty());
    // An empty list greys the box and leaves no flags to restore.
    if (list.empty()) {
      SetMarker(box, Marked(" ", kind == tkParametric ? "Parametric Tables" : "Lookup Table"));
      continue;
    }
    // The working flags start from the saved ones, the same values reject returns to.
    for (const TableEntryPtr& t : list)
      if (t) OutputChoice(t.get()).Flag = OutputChoice(t.get()).Saved;
    TableCaption(kind);
  }

  IncludeIntegralTables = false;
  const bool integral = SolutionCurrent() && IntegralTableExists();
  IntegralTableBox->setEnabled(integral);
  if (integral) {
    const int32_t tabs = IntegralTabCount();
    if (tabs > 0) {
      int32_t n = 0;
      // The selection is read from index 1, table 1 being at 1, and at most 100 tables are looked
      // at.
      for (int32_t i = 1; i <= std::min<int32_t>(100, tabs); ++i)
        n += IntegralTableSelection[static_cast<std::size_t>(i)] ? 1 : 0;
      IncludeIntegralTables = n > 0;
      SetMarker(IntegralTableBox, n > 0 ? Marked(std::to_string(n), "Integral Table" + Plural(n))
                                        : Marked(" ", "Integral Tables"));
    } else {
      // Without tabs there is one table, and its choice is kept in the first slot.
      IncludeIntegralTables = IntegralTableSelection[1] != 0;
      SetMarker(IntegralTableBox, Marked(IncludeIntegralTables ? "X" : " ", "Integral Table"));
    }
  } else {
    SetMarker(IntegralTableBox, Marked(" ", "Integral Tables"));
  }

  // As with the diagram, a plot can be included only if there is a hook to make its picture.
  const bool plots = !Plots.PlotList.empty() && static_cast<bool>(LatexPictureHooks.MakePlotJPG);
  PlotsBox->setEnabled(plots);
  if (plots) {
    for (const auto& p : Plots.PlotList)
      if (p) OutputChoice(p.get()).Flag = OutputChoice(p.get()).Saved;
    PlotsCaption();
  } else {
    SetMarker(PlotsBox, Marked(" ", "Plots"));
  }

  // Displaying a PDF makes sense only when one is created, so this box follows the other from the
  // start.
  ShowPDFCB->setEnabled(doPDFCB->isChecked());

  if (LoadLatexSettings(SettingsLines)) {
    // Starts from the present state of the controls, so whatever the saved lines do not set keeps
    // the value it has now.
    TLatexDialogSettings s = Settings();
    ApplyLatexSettingsLines(SettingsLines, s, proposed, SolutionCurrent() && ArraysTableExists());
    ApplySettings(s);
  }
}

// The counterpart of Settings, but not for everything. The file name, the diagram, the number of
// solution windows and the integral tables are left as FormActivate set them from the model.
void TMakeLatexDlg::ApplySettings(const TLatexDialogSettings& s) {
  const TLatexReportSettings& r = s.Report;
  PdfLatexPath = s.PdfLatexPath;
  TitleE->setText(ToQString(r.Title));
  DiagramWidthE->setText(ToQString(r.DiagramWidth));
  inCmPDiag->setText(ToQString(r.DiagramUnit));
  IncludeEquations = r.IncludeEquations;
  SetMarker(EquationsBox, Marked(IncludeEquations ? "X" : " ", "Equations"));
  LineNumbersCB->setChecked(r.NumberLines);
  NoMultipleCB->setChecked(r.OneEquationPerLine);
  CommentsSeparateCB->setChecked(r.CommentsSeparate);
  (r.LeftJustified ? LeftJB : CenterJB)->setChecked(true);
  NSolnCols->setValue(r.NSolnCols);
  // A saved wish to include arrays is ignored when this model has none; otherwise the caption
  // would promise content that does not exist.
  if (ArraysBox->isEnabled()) {
    IncludeArrays = r.IncludeArrays;
    SetMarker(ArraysBox, Marked(IncludeArrays ? "X" : " ", "Arrays"));
  }
  NArrayCols->setValue(r.NArrayCols);
  NParTableCols->setValue(r.NParTableCols);
  NLookupCols->setValue(r.NLookupCols);
  NIntegralCols->setValue(r.NIntegralCols);
  PlotWidthE->setText(ToQString(r.PlotWidth));
  incmPPlot->setText(ToQString(r.PlotUnit));
  FontSizeV->setValue(r.FontSize);
  ColorCB->setChecked(r.Color);
  PageNoCB->setChecked(r.NumberPages);
  JPGQual->setValue(r.JPGQuality);
  incmP->setText(ToQString(r.PageUnit));
  TextWidthE->setText(ToQString(r.TextWidth));
  TextHeightE->setText(ToQString(r.TextHeight));
  LeftMarginE->setText(ToQString(r.LeftMargin));
  TopMarginE->setText(ToQString(r.TopMargin));
  doPDFCB->setChecked(s.CreatePdf);
  // A saved display choice counts only together with creating the PDF, the same rule doPDFCBClick
  // keeps.
  ShowPDFCB->setChecked(s.ShowPdf && s.CreatePdf);
  ShowPDFCB->setEnabled(s.CreatePdf);
  DeleteTEXCB->setChecked(s.DeleteFiles);
}

// Takes the numbers typed in line edits as text, without checking them. The choice of single
// tables and plots is not part of the result, because it is kept in the OutputChoice flags.
TLatexDialogSettings TMakeLatexDlg::Settings() const {
  TLatexDialogSettings s;
  TLatexReportSettings& r = s.Report;
  s.PdfLatexPath = PdfLatexPath;
  s.CreatePdf = doPDFCB->isChecked();
  s.ShowPdf = ShowPDFCB->isChecked();
  s.DeleteFiles = DeleteTEXCB->isChecked();
  r.ReportFileName = PathFromQString(LatexFNE->text());
  r.Title = Text(TitleE);
  r.IncludeDiagram = IncludeDiagram;
  r.DiagramWidth = Text(DiagramWidthE);
  r.DiagramUnit = FromQString(inCmPDiag->text());
  r.IncludeEquations = IncludeEquations;
  r.NumberLines = LineNumbersCB->isChecked();
  r.OneEquationPerLine = NoMultipleCB->isChecked();
  r.CommentsSeparate = CommentsSeparateCB->isChecked();
  r.LeftJustified = LeftJB->isChecked();
  r.SolutionWindowCount = SolutionWindowCount;
  r.NSolnCols = NSolnCols->value();
  r.IncludeArrays = IncludeArrays;
  r.NArrayCols = NArrayCols->value();
  r.NParTableCols = NParTableCols->value();
  r.IncludeIntegralTables = IncludeIntegralTables;
  r.NIntegralCols = NIntegralCols->value();
  r.NLookupCols = NLookupCols->value();
  r.PlotWidth = Text(PlotWidthE);
  r.PlotUnit = FromQString(incmPPlot->text());
  r.FontSize = FontSizeV->value();
  r.JPGQuality = JPGQual->value();
  r.NumberPages = PageNoCB->isChecked();
  r.Color = ColorCB->isChecked();
  r.PageUnit = FromQString(incmP->text());
  r.TextWidth = Text(TextWidthE);
  r.TextHeight = Text(TextHeightE);
  r.LeftMargin = Text(LeftMarginE);
  r.TopMargin = Text(TopMarginE);
  return s;
}

// With one table the marker is X or blank, with more it is the count: two chosen out of three give
// "[2] Parametric Tables", one gives "[1] Parametric Table".
void TMakeLatexDlg::TableCaption(int32_t kind) {
  const auto& list = Tables.List(static_cast<TTableKind>(kind));
  int32_t n = 0;
  for (const TableEntryPtr& t : list)
    if (t && OutputChoice(t.get()).Flag) ++n;
  const std::string name = kind == tkParametric ? "Parametric Table" : "Lookup Table";
  const std::string marker = list.size() == 1 ? (n != 0 ? "X" : " ") : std::to_string(n);
  SetMarker(kind == tkParametric ? ParTableBox : LookupTableBox,
            Marked(marker, name + Plural(n)));
}

// Follows the rule of TableCaption. The length of the list, not the count of flags, decides
// between the X form and the number form.
void TMakeLatexDlg::PlotsCaption() {
  int32_t n = 0;
  for (const auto& p : Plots.PlotList)
    if (p && OutputChoice(p.get()).Flag) ++n;
  if (Plots.PlotList.size() == 1) SetMarker(PlotsBox, Marked(n ? "X" : " ", "Plot"));
  else SetMarker(PlotsBox, Marked(std::to_string(n), "Plot" + Plural(n)));
}

// Changes the member alone; the report learns of it when Settings is called. EquationsBoxClick and
// ArraysBoxClick work the same way.
void TMakeLatexDlg::DiagramBoxClick() {
  IncludeDiagram = !IncludeDiagram;
  SetMarker(DiagramBox, Marked(IncludeDiagram ? "X" : " ", "Diagram"));
}

void TMakeLatexDlg::EquationsBoxClick() {
  IncludeEquations = !IncludeEquations;
  SetMarker(EquationsBox, Marked(IncludeEquations ? "X" : " ", "Equations"));
}

void TMakeLatexDlg::ArraysBoxClick() {
  IncludeArrays = !IncludeArrays;
  SetMarker(ArraysBox, Marked(IncludeArrays ? "X" : " ", "Arrays"));
}

// Offers the check list only when local values are shown and there is more than one tab. In that
// case the count returned replaces the old one, even if it is zero.
void TMakeLatexDlg::SolutionBoxClick() {
  const std::vector<TSolutionTab> tabs = BuildSolutionTabs();
  if (Options.ShowLocalValues && tabs.size() > 1) {
    const int32_t n = ChooseItems(this, 2, 2, SolutionItems());
    SolutionWindowCount = n;
    SetMarker(SolutionBox, n > 0 ? Marked(std::to_string(n), "Solution Window" + Plural(n))
                                 : Marked(" ", "Solution"));
    return;
  }
  // With one solution the count serves as a switch: any number above zero goes to 0, and 0 goes to
  // 1.
  SolutionWindowCount = SolutionWindowCount > 0 ? 0 : 1;
  SetMarker(SolutionBox, Marked(SolutionWindowCount ? "X" : " ", "Solution"));
}

// One table is switched directly, since a list with a single line would only cost a click. For
// several, the check list changes the flags; the caption is then counted anew from them in both
// cases.
void TMakeLatexDlg::ParTableBoxClick(int32_t kind) {
  const auto& list = Tables.List(static_cast<TTableKind>(kind));
  if (list.empty()) return;
  if (list.size() < 2) {
    TOutputChoice& c = OutputChoice(list.front().get());
    c.Flag = c.Flag ? 0 : 1;
  } else {
    ChooseItems(this, TableKindToWindowSlot(kind), kind, TableSelectItems(kind));
  }
  TableCaption(kind);
}

// The click first turns the choice over. With several tables, turning it on opens the check list,
// while turning it off leaves the selection of single tables untouched and just clears the member.
void TMakeLatexDlg::IntegralTableBoxClick() {
  const bool wasOff = !IncludeIntegralTables;
  IncludeIntegralTables = !IncludeIntegralTables;
  const int32_t tabs = IntegralTabCount();
  if (tabs > 1) {
    if (wasOff) {
      std::vector<TSelectItem> items;
      // Items are bound to slots 1 to 100 at most. They have no saved value, hence the null
      // pointer in the last place.
      for (int32_t i = 1; i <= std::min<int32_t>(tabs, 100); ++i)
        items.push_back({"Integral Table " + std::to_string(i),
                         &IntegralTableSelection[static_cast<std::size_t>(i)], nullptr});
      const int32_t n = ChooseItems(this, 10, 4, items);
      // Opening the list and choosing nothing counts as leaving the tables out.
      IncludeIntegralTables = n > 0;
      SetMarker(IntegralTableBox, n > 0 ? Marked(std::to_string(n), "Integral Table" + Plural(n))
                                        : Marked(" ", "Integral Tables"));
      return;
    }
    SetMarker(IntegralTableBox, Marked(" ", "Integral Tables"));
    return;
  }
  // The first slot follows the member, because FormActivate reads that slot when the dialog is
  // opened for a single table.
  IntegralTableSelection[1] = IncludeIntegralTables ? 1 : 0;
  SetMarker(IntegralTableBox, Marked(IncludeIntegralTables ? "X" : " ", "Integral Table"));
}

// Works like ParTableBoxClick on the list of plots. The -1 stands in for a table kind, since plots
// have none.
void TMakeLatexDlg::PlotsBoxClick() {
  if (Plots.PlotList.empty()) return;
  if (Plots.PlotList.size() < 2) {
    TOutputChoice& c = OutputChoice(Plots.PlotList.front().get());
    c.Flag = c.Flag ? 0 : 1;
  } else {
    ChooseItems(this, 9, -1, PlotItems());
  }
  PlotsCaption();
}

// Switches the unit for the four page sizes together and converts their numbers, so the page keeps
// its size: 6.5 inches become 16.51 centimetres before formatting. The direction is read before
// the label changes.
void TMakeLatexDlg::incmPClick() {
  const bool toCm = incmP->text() == "in";
  incmP->setText(toCm ? "cm" : "in");
  for (QLineEdit* e : {TextWidthE, TextHeightE, LeftMarginE, TopMarginE}) {
    Extended v = 0;
    int32_t errorPos = 0;
    StrToFloatLocale(Text(e), v, errorPos);
    // Text that is not a number stays as typed, while the other fields are still converted.
    if (errorPos != 0) continue;
    v = toCm ? v * 2.54L : v / 2.54L;
    e->setText(ToQString(FormatValue(PackDisplayFormat(kStyleAutomatic, 2), v)));
  }
}

// Changes the unit alone; the width typed beside it keeps its number, unlike the page sizes in
// incmPClick.
void TMakeLatexDlg::inCmPDiagClick(TUnitPanel* panel) {
  panel->setText(panel->text() == "in" ? "cm" : "in");
}

// Turning PDF creation off also unticks the display choice. Turning it on again enables that box
// but does not tick it.
void TMakeLatexDlg::doPDFCBClick() {
  ShowPDFCB->setEnabled(doPDFCB->isChecked());
  if (!doPDFCB->isChecked()) ShowPDFCB->setChecked(false);
}

// A name typed without an extension gets the default one. Cancelling leaves the present name in
// place.
void TMakeLatexDlg::BrowseClick() {
  QFileDialog dialog(this, "Select a filename for the LaTeX output");
  dialog.setDefaultSuffix("TeX");
  dialog.setNameFilters(
      {"TeX files (*.tex)", "LaTeX files (*.ltx)", "All files (*.*)"});
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(LatexFNE->text());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    LatexFNE->setText(dialog.selectedFiles().front());
}

// The path chosen here holds a folder, so FindProgram checks that file directly instead of
// searching PATH. It is stored with the other settings when the report is created.
void TMakeLatexDlg::ConfigureBClick() {
  QFileDialog dialog(this, "Select the PDFLaTeX application");
  dialog.setNameFilters({"Executable files (*)", "Batch files (*.sh)", "All files (*.*)"});
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectFile("pdflatex");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    PdfLatexPath = PathFromQString(dialog.selectedFiles().front());
}

// Runs in a fixed order: ask about an existing PDF, write the report, compile it, judge the
// result, clean up, then save the settings. A return on the way keeps the dialog open with the
// settings unsaved, so the user can correct something and press Create again.
void TMakeLatexDlg::CreateBClick() {
  NumberLines = LineNumbersCB->isChecked();
  OneEquationPerLine = NoMultipleCB->isChecked();
  ColorOutput = ColorCB->isChecked();
  // The controls are read once; the same values are used for the report and saved at the end.
  TLatexDialogSettings s = Settings();
  ReportFileName = s.Report.ReportFileName;
  if (doPDFCB->isChecked()) {
    std::filesystem::path pdf(ReportFileName);
    pdf.replace_extension(".pdf");
    std::error_code ec;
    // The PDF takes the report's name, which the user did not give it: a
    // file there (a printed copy of the model, say) goes only when the user
    // says so. Otherwise nothing is written and another name can be chosen.
    if (std::filesystem::exists(pdf, ec) &&
        ShowMessageBox(CatalogueTextWith(kMsgReplaceByReportPdf, TextFromPath(pdf.string())), 6,
                       false) != platform::mrYes)
      return;
  }

  // Each override of the cursor needs its own restore, and it is lifted before any message box
  // appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string notSet;
  const bool written = WriteLatexReport(s.Report, EquationText, PictureFiles, &notSet);
  QApplication::restoreOverrideCursor();
  // Letters that could not be set are reported whether or not the writing succeeded, since they do
  // not stop it.
  if (!notSet.empty()) ShowMessageBox(notSet, 4, true);
  if (!written) {
    // A composed error carries its own text and is cleared once shown; anything else is treated as
    // a file error and explained from errno.
    if (Err.CalcErrorCode == kErrComposed) {
      ShowMessageBox(Err.CalcErrorText, 0, true);
      ClearError();
    } else {
      ShowIOErrorMessage(IOResultFromErrno(errno));
    }
    return;
  }

  if (doPDFCB->isChecked()) {
    const std::filesystem::path report(ReportFileName);
    std::filesystem::path pdf = report;
    pdf.replace_extension(".pdf");
    PdfFileName = pdf.string();
    // The report is already on disk at this point, so a user without a compiler still has the TEX
    // file.
    const std::string compiler = FindProgram(PdfLatexPath);
    if (compiler.empty()) {
      ShowMessageBox(GetMessageText(kMsgSetupCompiler), 4, true);
      return;
    }
    std::error_code ec;
    // Remembers the age of a PDF already there. With none, the smallest time is used, so any new
    // file counts as later.
    const auto before = std::filesystem::exists(pdf, ec)
                            ? std::filesystem::last_write_time(pdf, ec)
                            : std::filesystem::file_time_type::min();
    // The PDF must be later than the old one and no more than two seconds older than this moment.
    // The margin allows for file times coarser than the clock: for a start at 10:00:05, a stamp of
    // 10:00:04 passes and 10:00:02 does not.
    const auto start = std::filesystem::file_time_type::clock::now();
    // The compiler is given a bare file name and run in the report's folder, so its output lands
    // beside the report. A name without a folder means the current one.
    std::string folder = report.parent_path().string();
    if (folder.empty()) folder = std::filesystem::current_path(ec).string();
    // The file name is one argument, and the run may not start other programs.
    if (!RunExternalProgram(compiler,
                            {"-interaction=nonstopmode", "-no-shell-escape",
                             report.filename().string()},
                            folder))
      return;
    // pdflatex keeps the old PDF when it fails: only a newer one is the report's.
    const bool made = std::filesystem::exists(pdf, ec) &&
                      std::filesystem::last_write_time(pdf, ec) > before &&
                      std::filesystem::last_write_time(pdf, ec) + std::chrono::seconds(2) >= start;
    if (!made) {
      // The log says why: its first error line.
      std::filesystem::path log = report;
      // The log takes the report's name with another extension, in the same folder.
      log.replace_extension(".log");
      const std::string stop = FirstLatexError(log.string());
      // If the log yields no error line, the message says just that the PDF was not found. The
      // report, log and pictures stay in place for the user to look at.
      if (!stop.empty()) {
        ShowMessageBox(CatalogueTextWith(kErrReportNotCompiled, TextFromPath(PdfFileName), stop), 0,
                       true);
      } else {
        ShowMessageBox(CatalogueTextWith(kErrFileNotFound, TextFromPath(PdfFileName)), 0, true);
      }
    } else {
      // Without a program to show it, the user still learns where it lies.
      if (ShowPDFCB->isChecked())
        OpenDocument(PdfFileName, [pdf = std::filesystem::absolute(pdf, ec).string()] {
          // The whole path: a long one would cut the sentence after it.
          ShowMessageBox(CatalogueTextWith(kMsgPdfNotShown, TextFromPath(pdf)), 1, false);
        });
      // These side files are removed only after a PDF was made. The error code keeps a missing
      // file from raising an exception.
      for (const char* ext : {".aux", ".log"}) {
        std::filesystem::path side = report;
        side.replace_extension(ext);
        std::filesystem::remove(side, ec);
      }
      // The pictures are part of the PDF by now, so they go with the report. The list is emptied
      // because its names no longer stand for files.
      if (DeleteTEXCB->isChecked()) {
        std::filesystem::remove(report, ec);
        for (const std::string& p : PictureFiles) std::filesystem::remove(p, ec);
        PictureFiles.clear();
      }
    }
  }
  // Reached with or without a usable PDF, as long as the report was written and any compiler run
  // was carried through, so the choices are remembered even when compiling failed.
  SettingsLines = LatexSettingsLines(s);
  SaveLatexSettings(s);
  accept();
}

void TMakeLatexDlg::CancelBtnClick() { reject(); }

// Besides Cancel, the Escape key and closing the window end up here, as QDialog routes them
// through reject. Choices of tables and plots made in the check lists took effect at once, so they
// are undone before the dialog closes.
void TMakeLatexDlg::reject() {
  for (int32_t kind : {int32_t{tkParametric}, int32_t{tkLookup}})
    for (const TableEntryPtr& t : Tables.List(static_cast<TTableKind>(kind)))
      if (t) OutputChoice(t.get()).Flag = OutputChoice(t.get()).Saved;
  for (const auto& p : Plots.PlotList)
    if (p) OutputChoice(p.get()).Flag = OutputChoice(p.get()).Saved;
  QDialog::reject();
}

}  // namespace kyv
