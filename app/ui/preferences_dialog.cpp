// The Preferences dialog over the current preferences, with Store for the
// defaults file.

#include "app/ui/preferences_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "app/startup.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/tab_width.h"
#include "core/unit_system.h"
#include "diagram/ui/diagram_form.h"
#include "model/program_units.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "results/ui/format_window.h"
#include "results/ui/residuals_window.h"
#include "results/ui/solution_window.h"
#include "tables/ui/table_window.h"

namespace kyv {


namespace {

constexpr int kMinPlotSize = 50;
constexpr int kMaxPlotSize = 32000;
// Shared by the spin button and ReadPlotFontSize, so that a size reached by stepping is also
// accepted when it is read back from the edit.
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 128;
// Plot sizes are kept in pixels at 7/8 of the screen's resolution.
constexpr double kPlotScale = 0.875;

// One entry per page in tab order, read by TabSetClick with the tab's index. A new page needs an
// entry here, a name in FormCreate and an addWidget call in the constructor, each at the same
// position.
const int kPageHelp[] = {210, 211, 212, 213, 214, 215, 233};

// For most of these boxes the preferences keep the position of the choice and not its text, so the
// order of the items gives the stored numbers their meaning. Putting a new item in the middle
// would change what existing settings select.
QComboBox* Combo(QWidget* parent, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

// A stored number the box has no item for shows as no choice at all instead of a wrong one. For a
// box of seven items, 9 becomes -1.
void SetIndex(QComboBox* box, int index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// The counterpart of SetIndex when the dialog is read: a box with no choice counts as 0. A stored
// 9 that was shown as blank is therefore written back as 0 unless the user picks something.
int16_t Index(const QComboBox* box) {
  return static_cast<int16_t>(box->currentIndex() < 0 ? 0 : box->currentIndex());
}

// Qt draws an outline one pixel wider and higher than the rectangle it is given, so the rectangle
// is shrunk by one. In the 64 by 20 paint box the frame then covers columns 0 to 63 and rows 0 to
// 19 and is not cut off.
void DrawValueBox(QPainter& painter, const QString& text, const QRect& rect) {
  painter.fillRect(rect.adjusted(0, 0, -1, -1), Qt::white);
  painter.setPen(Qt::black);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

// The document windows take the new display settings (fonts, subscripts,
// number formats); a window not made yet takes them when it is.
void RefreshWindows() {
  if (KYV_D && KYV_D->EquationForm) KYV_D->EquationForm->SetFontInfo();
  // The slot may be empty or hold another kind of window; the cast gives null in both cases and
  // the window is passed over.
  if (auto* solution = qobject_cast<TSolutionForm*>(WindowSlots[wsSolution].data()))
    solution->ResetDisplay();
  TableFontsChanged();
  if (auto* formatted = qobject_cast<TFormattedForm*>(WindowSlots[wsFormatted].data()))
    formatted->TakeDisplayPreferences();
  if (auto* residuals = qobject_cast<TResidualForm*>(WindowSlots[wsResiduals].data()))
    residuals->TakeDisplayPreferences();
  if (TDiagramForm* main = MainDiagramForm()) main->Relayout();
}

}  // namespace

// Two stacked arrow buttons without any value of their own: the dialog connects Up and Down and
// keeps the number being stepped.
TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Up = new QToolButton(this);
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setArrowType(Qt::DownArrow);
  for (auto* b : {Up, Down}) {
    b->setFixedSize(16, 11);
    // The arrows take no focus, so a click on one does not count as leaving the edit beside it and
    // does not start the exit check in eventFilter.
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
}

// A small fixed area whose content is drawn by the function in OnPaint. It holds no value, so
// whoever changes the number behind it has to call update().
TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) { setFixedSize(64, 20); }

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An unset function would throw when called, so the box stays blank until one is assigned.
  if (OnPaint) OnPaint(painter);
}

// Builds the pages first and the tabs last: FormCreate enables, disables and clears controls that
// the page builders make. The order of the addWidget calls is the order of the tab names there.
// Values are not loaded here but when the dialog is shown.
TPreferencesDlg::TPreferencesDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(this);
  Notebook = new QStackedWidget(this);
  Notebook->addWidget(BuildOptionsPage());
  Notebook->addWidget(BuildGeneralPage());
  Notebook->addWidget(BuildEquationsPage());
  Notebook->addWidget(BuildPrinterPage());
  Notebook->addWidget(BuildPlotsPage());
  Notebook->addWidget(BuildComplexPage());
  Notebook->addWidget(BuildDirectoriesPage());
  layout->addWidget(Notebook);
  TabSet = new QTabBar(this);
  TabSet->setShape(QTabBar::RoundedSouth);
  layout->addWidget(TabSet);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  Store = new QPushButton("Store", this);
  CancelBtn = new QPushButton("Cancel", this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(Store);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // Adding the first tab in FormCreate makes it current and already sends this signal, so
  // TabSetClick runs during construction and needs the pages in place.
  connect(TabSet, &QTabBar::currentChanged, this, [this] { TabSetClick(); });
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, from any control of the dialog.
  for (const auto& [keys, step] :
       {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}}) {
    // Qt reports Shift+Tab as Backtab on many systems and as Tab with Shift on others, hence two
    // key sequences for the step back.
    auto* shortcut = new QShortcut(keys, this);
    // The copy "step = step" is needed because C++17 does not let a lambda capture a structured
    // binding directly.
    connect(shortcut, &QShortcut::activated, this, [this, step = step] {
      const int count = TabSet->count();
      // Adding count keeps the sum from going negative before the remainder is taken. With seven
      // tabs, a step back from 0 gives (0 - 1 + 7) % 7 = 6, and a step on from 6 gives 14 % 7 = 0.
      if (count > 0) TabSet->setCurrentIndex((TabSet->currentIndex() + step + count) % count);
    });
  }
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(Store, &QPushButton::clicked, this, [this] { StoreClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

// The filters come off before the base class deletes the edits, so a loss of focus during the
// teardown is not treated as leaving a field.
TPreferencesDlg::~TPreferencesDlg() {
  for (QLineEdit* edit : {MinuteEd, PWidth, PHeight, PlotFontSize}) edit->removeEventFilter(this);
  FormDestroy();
}

// Ends what FormCreate began: the flag is set for the whole life of the dialog object, not just
// while it is visible.
void TPreferencesDlg::FormDestroy() { AppState.DialogOpen = false; }

// Like the other page builders, it makes and connects the controls and leaves their values to
// FormActivate. The page has no parent yet; the stacked widget takes it over when it is added.
QWidget* TPreferencesDlg::BuildOptionsPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* autosave = new QHBoxLayout;
  AutosaveCB = new QCheckBox("Autosave every", page);
  MinuteEd = new QLineEdit(page);
  MinuteEd->setMaximumWidth(50);
  autosave->addWidget(AutosaveCB);
  autosave->addWidget(MinuteEd);
  autosave->addWidget(new QLabel("minutes", page));
  autosave->addStretch();
  v->addLayout(autosave);
  SpeedbarCB = new QCheckBox("Display menu speedbar", page);
  AllowEqualCB = new QCheckBox("Allow = in function/procedure equations", page);
  LocalValuesCB = new QCheckBox("Show function/procedure/module values", page);
  HideSolutionCB = new QCheckBox("Hide Solution window after change", page);
  SumRowCB = new QCheckBox("Include a Sum row in the Parametric table", page);
  ArraysWindowCB = new QCheckBox("Place array variables in the Arrays Window", page);
  WarningsCB = new QCheckBox("Display warning messages", page);
  CheckUnitsCB = new QCheckBox("Check Units automatically", page);
  RecentFilesCB = new QCheckBox("Maintain list of most recent files in File menu", page);
  for (auto* box : {SpeedbarCB, AllowEqualCB, LocalValuesCB, HideSolutionCB, SumRowCB,
                    ArraysWindowCB, WarningsCB, CheckUnitsCB, RecentFilesCB})
    v->addWidget(box);
  v->addStretch();
  // Lets eventFilter see when the field is left, so that MinuteEdExit can set the check box to
  // match the number.
  MinuteEd->installEventFilter(this);
  return page;
}

QWidget* TPreferencesDlg::BuildGeneralPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  // On this page italic is item 1 and bold is item 2, while the boxes of the Printer page have
  // bold first. The indexes are stored as they are, so a style number cannot be carried from one
  // group to the other.
  EnteredTableStyleBox = Combo(page, {"plain", "italic", "bold"});
  CalculatedTableStyleBox = Combo(page, {"plain", "italic", "bold"});
  EnteredTableColorBox = new QComboBox(page);
  CalculatedTableColorBox = new QComboBox(page);
  FillColorBox(EnteredTableColorBox, false);
  FillColorBox(CalculatedTableColorBox, false);
  g->addWidget(new QLabel("Entered table values", page), 0, 0);
  g->addWidget(EnteredTableStyleBox, 0, 1);
  g->addWidget(EnteredTableColorBox, 0, 2);
  g->addWidget(new QLabel("Calculated table values", page), 1, 0);
  g->addWidget(CalculatedTableStyleBox, 1, 1);
  g->addWidget(CalculatedTableColorBox, 1, 2);
  DisplayFontBox = Combo(page, {"MS Sans Serif", "Arial", "Times New Roman", "Courier New",
                                "MS LineDraw", "Century SchoolBk", "Bookman Old Style", "System"});
  DisplaySizeBox = Combo(page, {"Default", "8", "10", "12", "14", "18", "24"});
  g->addWidget(new QLabel("Font", page), 2, 0);
  g->addWidget(DisplayFontBox, 2, 1);
  g->addWidget(new QLabel("Size", page), 3, 0);
  g->addWidget(DisplaySizeBox, 3, 1);
  SubscriptsCB = new QCheckBox("Display subscripts and Greek symbols", page);
  g->addWidget(SubscriptsCB, 4, 0, 1, 3);
  g->setRowStretch(5, 1);
  return page;
}

QWidget* TPreferencesDlg::BuildEquationsPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  CommentColorBox1 = new QComboBox(page);
  CommentColorBox2 = new QComboBox(page);
  FillColorBox(CommentColorBox1, true);
  FillColorBox(CommentColorBox2, true);
  CommentStyleBox1 = Combo(page, {"plain", "italic", "bold", "underline"});
  CommentStyleBox2 = Combo(page, {"plain", "italic", "bold", "underline"});
  g->addWidget(new QLabel("Comment type 1", page), 0, 0);
  g->addWidget(CommentColorBox1, 0, 1);
  g->addWidget(CommentStyleBox1, 0, 2);
  g->addWidget(new QLabel("Comment type 2", page), 1, 0);
  g->addWidget(CommentColorBox2, 1, 1);
  g->addWidget(CommentStyleBox2, 1, 2);
  WordwrapB = new QCheckBox("Wrap long lines in the Equations window", page);
  LineBreakCB = new QCheckBox("Display line-break indicator", page);
  g->addWidget(WordwrapB, 2, 0, 1, 3);
  g->addWidget(LineBreakCB, 3, 0, 1, 3);
  FunctionCaseBox = Combo(page, {"as typed", "in lower case", "in upper case"});
  KeywordCaseBox = Combo(page, {"as typed", "in lower case", "in upper case"});
  g->addWidget(new QLabel("Display function names", page), 4, 0);
  g->addWidget(FunctionCaseBox, 4, 1);
  g->addWidget(new QLabel("Display keyword names", page), 5, 0);
  g->addWidget(KeywordCaseBox, 5, 1);
  UniformCaseCB = new QCheckBox("Display uniform case for variable names", page);
  g->addWidget(UniformCaseCB, 6, 0, 1, 3);
  TabWidthEdit = new QLineEdit(page);
  TabWidthEdit->setObjectName("TabWidthEdit");
  TabWidthEdit->setMaximumWidth(60);
  TabWidthSpin = new TSpinButton(page);
  TabWidthUnits = new QLabel(page);
  auto* tabs = new QHBoxLayout;
  tabs->addWidget(TabWidthEdit);
  tabs->addWidget(TabWidthSpin);
  tabs->addWidget(TabWidthUnits);
  tabs->addStretch();
  g->addWidget(new QLabel("Tab width", page), 7, 0);
  g->addLayout(tabs, 7, 1, 1, 2);
  g->setRowStretch(8, 1);
  // The line-break box makes sense only with wrapping on, so it is enabled and disabled together
  // with this one.
  connect(WordwrapB, &QCheckBox::toggled, this, [this] { WordwrapBClick(); });
  connect(TabWidthSpin->Up, &QToolButton::clicked, this, [this] { TabWidthSpinUpClick(); });
  connect(TabWidthSpin->Down, &QToolButton::clicked, this, [this] { TabWidthSpinDownClick(); });
  // textEdited is sent for typing but not for setText, so DisplayTabWidth can rewrite the field
  // without the width being marked as edited by the user.
  connect(TabWidthEdit, &QLineEdit::textEdited, this, [this] { TabWidthEditChange(); });
  return page;
}

QWidget* TPreferencesDlg::BuildPrinterPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  PrinterFontBox = Combo(page, {"Default", "Arial", "Times New Roman", "Courier New", "Symbol",
                                "Century Schoolbook", "Bookman Old Style", "MS Sans Serif"});
  PrinterSizeBox = Combo(page, {"Default", "9", "10", "11", "12", "14", "16"});
  LineSpacingBox = Combo(page, {"Single", "1.5", "Double"});
  // Bold is item 1 and italic item 2 here, the reverse of the screen style boxes. FormActivate and
  // ApplyToOptions use these numbers unchanged.
  PrintCommentStyleBox1 = Combo(page, {"plain", "bold", "italic", "underline"});
  PrintCommentStyleBox2 = Combo(page, {"plain", "bold", "italic", "underline"});
  PrintEnteredTableBox = Combo(page, {"plain", "bold", "italic"});
  PrintCalculatedTableBox = Combo(page, {"plain", "bold", "italic"});
  // The grid rows follow the order of this table. After its seven entries row is 7, so the indent
  // box lands in row 7 and the stretch in row 8.
  const std::pair<const char*, QComboBox*> rows[] = {
      {"Font", PrinterFontBox},
      {"Size", PrinterSizeBox},
      {"Printed output line spacing", LineSpacingBox},
      {"Printed comment style 1", PrintCommentStyleBox1},
      {"Printed comment style 2", PrintCommentStyleBox2},
      {"Printed entered table values", PrintEnteredTableBox},
      {"Printed calculated table values", PrintCalculatedTableBox}};
  int row = 0;
  for (const auto& [label, box] : rows) {
    g->addWidget(new QLabel(label, page), row, 0);
    g->addWidget(box, row++, 1);
  }
  IndentCB = new QCheckBox("Indent long lines in Equations window", page);
  g->addWidget(IndentCB, row++, 0, 1, 2);
  g->setRowStretch(row, 1);
  return page;
}

QWidget* TPreferencesDlg::BuildPlotsPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  // Each spin button stands right beside the field it steps, whatever width
  // the page's widest row gives the columns.
  auto beside = [](std::initializer_list<QWidget*> widgets) {
    // The stretch at the end takes up the spare width, which keeps the widgets packed at the left.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
  };
  PWidth = new QLineEdit(page);
  PHeight = new QLineEdit(page);
  for (QLineEdit* edit : {PWidth, PHeight}) edit->setMaximumWidth(80);
  SpinWidth = new TSpinButton(page);
  SpinHeight = new TSpinButton(page);
  WidthUnits = new QLabel(page);
  HeightUnits = new QLabel(page);
  g->addWidget(new QLabel("Width", page), 0, 0);
  g->addLayout(beside({PWidth, SpinWidth, WidthUnits}), 0, 1, 1, 3);
  g->addWidget(new QLabel("Height", page), 1, 0);
  g->addLayout(beside({PHeight, SpinHeight, HeightUnits}), 1, 1, 1, 3);

  PlotFontBox = Combo(page, {"Default", "Arial", "Times New Roman", "Courier New", "Symbol",
                             "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"});
  PlotFontSize = new QLineEdit(page);
  PlotFontSize->setMaximumWidth(50);
  SpinSize = new TSpinButton(page);
  BoldCB = new QCheckBox("Bold", page);
  ItalicCB = new QCheckBox("Italic", page);
  g->addWidget(new QLabel("Font", page), 2, 0);
  auto* font = beside({PlotFontBox, PlotFontSize, SpinSize});
  // Position 1 is between the font box and the size edit, so the extra gap sets them apart while
  // the spin button stays close to its edit.
  font->insertSpacing(1, 6);
  g->addLayout(font, 2, 1, 1, 3);
  g->addLayout(beside({BoldCB, ItalicCB}), 3, 1, 1, 3);

  GridlinesCB = new QCheckBox("Gridlines", page);
  g->addWidget(GridlinesCB, 4, 0);
  // Radio buttons exclude one another within the same parent. The group boxes are therefore more
  // than decoration: with the page as parent, the border choice and the copy choice would switch
  // each other off.
  auto* border = new QGroupBox("Border", page);
  auto* bl = new QHBoxLayout(border);
  ThinRB = new QRadioButton("thin", border);
  ThickRB = new QRadioButton("thick", border);
  bl->addWidget(ThinRB);
  bl->addWidget(ThickRB);
  g->addWidget(border, 4, 1, 1, 3);

  PaintMajor = new TPaintBox(page);
  SpinMajor = new TSpinButton(page);
  PaintMinor = new TPaintBox(page);
  SpinMinor = new TSpinButton(page);
  g->addWidget(new QLabel("Major", page), 5, 0);
  g->addLayout(beside({PaintMajor, SpinMajor}), 5, 1, 1, 3);
  g->addWidget(new QLabel("Minor", page), 6, 0);
  g->addLayout(beside({PaintMinor, SpinMinor}), 6, 1, 1, 3);

  CopyColorCB = new QCheckBox("Copy in color", page);
  g->addWidget(CopyColorCB, 7, 0);
  auto* copyAs = new QGroupBox("Copy as", page);
  auto* cl = new QHBoxLayout(copyAs);
  PictureRB = new QRadioButton("Picture", copyAs);
  BitmapRB = new QRadioButton("Bitmap", copyAs);
  BothRB = new QRadioButton("Both", copyAs);
  cl->addWidget(PictureRB);
  cl->addWidget(BitmapRB);
  cl->addWidget(BothRB);
  g->addWidget(copyAs, 7, 1, 1, 3);
  PaintResolution = new TPaintBox(page);
  SpinResolution = new TSpinButton(page);
  g->addWidget(new QLabel("Resolution", page), 8, 0);
  g->addLayout(beside({PaintResolution, SpinResolution}), 8, 1, 1, 3);
  g->setRowStretch(9, 1);

  connect(SpinWidth->Up, &QToolButton::clicked, this, [this] { SpinWidthUpClick(); });
  connect(SpinWidth->Down, &QToolButton::clicked, this, [this] { SpinWidthDownClick(); });
  connect(SpinHeight->Up, &QToolButton::clicked, this, [this] { SpinHeightUpClick(); });
  connect(SpinHeight->Down, &QToolButton::clicked, this, [this] { SpinHeightDownClick(); });
  connect(SpinSize->Up, &QToolButton::clicked, this, [this] { SpinSizeUpClick(); });
  connect(SpinSize->Down, &QToolButton::clicked, this, [this] { SpinSizeDownClick(); });
  connect(SpinMajor->Up, &QToolButton::clicked, this, [this] { SpinMajorUpClick(); });
  connect(SpinMajor->Down, &QToolButton::clicked, this, [this] { SpinMajorDownClick(); });
  connect(SpinMinor->Up, &QToolButton::clicked, this, [this] { SpinMinorUpClick(); });
  connect(SpinMinor->Down, &QToolButton::clicked, this, [this] { SpinMinorDownClick(); });
  connect(SpinResolution->Up, &QToolButton::clicked, this, [this] { SpinResolutionUpClick(); });
  connect(SpinResolution->Down, &QToolButton::clicked, this,
          [this] { SpinResolutionDownClick(); });
  // The paint boxes draw straight from major_, minor_ and resolution_, so each spin handler
  // changes its number and then asks for a repaint.
  PaintMajor->OnPaint = [this](QPainter& p) { PaintMajorPaint(p); };
  PaintMinor->OnPaint = [this](QPainter& p) { PaintMinorPaint(p); };
  PaintResolution->OnPaint = [this](QPainter& p) { PaintResolutionPaint(p); };
  // Leaving one of these edits checks its text through eventFilter. The destructor has to name the
  // same edits, and MinuteEd, when it takes the filters off.
  for (auto* edit : {PWidth, PHeight, PlotFontSize}) edit->installEventFilter(this);
  return page;
}

QWidget* TPreferencesDlg::BuildComplexPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  ComplexCB = new QCheckBox("Do complex algebra", page);
  v->addWidget(ComplexCB);
  // The group box is the parent of both radio buttons, which makes them exclude each other.
  auto* symbol = new QGroupBox("Imaginary operator symbol", page);
  auto* sl = new QHBoxLayout(symbol);
  iRB = new QRadioButton("i", symbol);
  jRB = new QRadioButton("j", symbol);
  sl->addWidget(iRB);
  sl->addWidget(jRB);
  v->addWidget(symbol);
  v->addStretch();
  return page;
}

// Each folder has a label in an even row and its edit and Browse button in the odd row below. The
// three edits stand, from top to bottom, for entries 0, 1 and 2 of AppState.FolderSettings.
QWidget* TPreferencesDlg::BuildDirectoriesPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  DefaultFolderEd = new QLineEdit(page);
  UserLibFolderEd = new QLineEdit(page);
  MacroFolderEd = new QLineEdit(page);
  Browse1 = new QPushButton("Browse", page);
  Browse2 = new QPushButton("Browse", page);
  Browse3 = new QPushButton("Browse", page);
  g->addWidget(new QLabel("Default file folder", page), 0, 0);
  g->addWidget(DefaultFolderEd, 1, 0);
  g->addWidget(Browse1, 1, 1);
  g->addWidget(new QLabel("Additional user library folder", page), 2, 0);
  g->addWidget(UserLibFolderEd, 3, 0);
  g->addWidget(Browse2, 3, 1);
  g->addWidget(new QLabel("Default macro folder", page), 4, 0);
  g->addWidget(MacroFolderEd, 5, 0);
  g->addWidget(Browse3, 5, 1);
  g->setRowStretch(6, 1);
  connect(Browse1, &QPushButton::clicked, this, [this] { Browse1Click(); });
  connect(Browse2, &QPushButton::clicked, this, [this] { Browse2Click(); });
  connect(Browse3, &QPushButton::clicked, this, [this] { Browse3Click(); });
  return page;
}

// Fills a box with 16 swatches without text, so that the item's index is the color index that is
// stored.
void TPreferencesDlg::FillColorBox(QComboBox* box, bool commentColors) {
  for (int i = 0; i < 16; ++i) {
    QPixmap swatch(40, 14);
    QPainter painter(&swatch);
    if (commentColors)
      CommentColorBox1DrawItem(painter, swatch.rect(), i);
    else
      CalculatedTableColorBoxDrawItem(painter, swatch.rect(), i);
    // Painting must have ended before the pixmap is copied into the icon, as a pixmap should not
    // be copied while a painter is active on it.
    painter.end();
    box->addItem(QIcon(swatch), QString());
  }
  box->setIconSize(QSize(40, 14));
}

void TPreferencesDlg::CommentColorBox1DrawItem(QPainter& painter, const QRect& rect, int index) {
  painter.fillRect(rect, ColorIndexToColor(index));
  painter.setPen(Qt::white);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void TPreferencesDlg::CalculatedTableColorBoxDrawItem(QPainter& painter, const QRect& rect,
                                                      int index) {
  CommentColorBox1DrawItem(painter, rect, index);
}

// Runs once, from the constructor. The tab names have to match the order in which the pages were
// added, because TabSetClick uses one index for both.
void TPreferencesDlg::FormCreate() {
  AppState.DialogOpen = true;
  const char* names[] = {"Options", "General", "Equations", "Printer",
                         "Plots",   "Complex", "Directories"};
  for (const char* name : names) TabSet->addTab(name);
  HelpContext = 41;
  // Without a writable folder there is nowhere to keep defaults, recent files or folder choices,
  // so those controls are hidden or disabled. FormActivate tests the same flag and leaves the
  // recent files box unchecked.
  if (!AppState.FolderWritable) {
    Store->hide();
    RecentFilesCB->setChecked(false);
    RecentFilesCB->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{DefaultFolderEd, UserLibFolderEd,
                                                      MacroFolderEd, Browse1, Browse2, Browse3})
      w->setEnabled(false);
  }
}

void TPreferencesDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window
  // returns. Reloading on those would throw away what the user has entered so far.
  if (!event->spontaneous()) FormActivate();
}

// Loads the controls from Options, each time the program shows the dialog. ApplyToOptions is its
// mirror image, so a setting added to one needs its line in the other.
void TPreferencesDlg::FormActivate() {
  // Keeps the settings as they were on opening; ApplyToOptions compares the Sum row choice with
  // it.
  copy_ = Options;
  // Plots page.
  width_ = Options.PlotWidth;
  height_ = Options.PlotHeight;
  // Must follow the two assignments above, since it writes both size edits from width_ and
  // height_.
  UpdateSize();
  // Entry 1 stands for the whole array here, while ApplyToOptions fills all entries of the font,
  // size and style arrays with the one choice made.
  SetIndex(PlotFontBox, Options.PlotTextFont[1]);
  fontSize_ = Options.PlotTextSize[1];
  PlotFontSize->setText(QString::number(fontSize_));
  // The style is a set of bits, 1 for bold and 2 for italic, so 3 checks both boxes.
  BoldCB->setChecked(Options.PlotTextStyle[1] & 1);
  ItalicCB->setChecked(Options.PlotTextStyle[1] & 2);
  // Zero and above counts as on; ApplyToOptions writes 0 for on and -1 for off.
  GridlinesCB->setChecked(Options.Gridlines >= 0);
  (Options.ThickBorder ? ThickRB : ThinRB)->setChecked(true);
  major_ = Options.MajorTickSize;
  minor_ = Options.MinorTickSize;
  CopyColorCB->setChecked(Options.CopyInColor);
  for (auto* rb : {PictureRB, BitmapRB, BothRB}) {
    // A checked button in an exclusive group cannot be unchecked by code, so exclusivity is lifted
    // for a moment. A CopyAs outside 0 to 2 then leaves none of the three chosen, which
    // ApplyToOptions reads as 2.
    rb->setAutoExclusive(false);
    rb->setChecked(false);
    rb->setAutoExclusive(true);
  }
  if (Options.CopyAs == 0) PictureRB->setChecked(true);
  if (Options.CopyAs == 1) BitmapRB->setChecked(true);
  if (Options.CopyAs == 2) BothRB->setChecked(true);
  if (Options.ClipboardResolution < 0 || Options.ClipboardResolution > 4)
    Options.ClipboardResolution = 0;
  // An out-of-range value has just been reset in Options itself, so the reset is already there
  // when ApplyToOptions takes its snapshot and does not count as a change made by the user.
  resolution_ = Options.ClipboardResolution;
  PaintMajor->update();
  PaintMinor->update();
  PaintResolution->update();

  // Equations page.
  const auto& t = Options.SyntaxColorTable;
  SetIndex(CommentColorBox1, t[2]);
  SetIndex(CommentColorBox2, t[3]);
  SetIndex(CommentStyleBox1, t[4]);
  SetIndex(CommentStyleBox2, t[5]);
  WordwrapB->setChecked(Options.WordWrap);
  LineBreakCB->setChecked(Options.ShowLineBreaks);
  // setChecked sends toggled only when the state changes, so the line-break box is brought into
  // step by a direct call.
  WordwrapBClick();
  SetIndex(FunctionCaseBox, Options.FunctionNameCase);
  SetIndex(KeywordCaseBox, Options.KeywordCase);
  UniformCaseCB->setChecked(Options.UniformVariableCase);
  TabWidthTag = InitialTabWidthTag(Options.TabWidth, UnitSystem.English != 0);
  // Cleared on each loading, so that the stored tab width is replaced only after the user has
  // touched the field or its arrows.
  tabWidthEdited_ = false;
  DisplayTabWidth();

  // General page.
  SetIndex(EnteredTableStyleBox, t[10]);
  SetIndex(CalculatedTableStyleBox, t[11]);
  SetIndex(EnteredTableColorBox, t[8]);
  SetIndex(CalculatedTableColorBox, t[9]);
  SetIndex(DisplayFontBox, Options.DisplayFontIndex);
  SetIndex(DisplaySizeBox, Options.DisplayFontSizeIndex);
  SubscriptsCB->setChecked(Options.ShowSubscripts);

  // Printer page.
  SetIndex(PrinterFontBox, Options.PrinterFontIndex);
  SetIndex(PrinterSizeBox, Options.PrinterFontSizeIndex);
  SetIndex(LineSpacingBox, Options.PrintLineSpacing);
  SetIndex(PrintCommentStyleBox1, t[6]);
  SetIndex(PrintCommentStyleBox2, t[7]);
  SetIndex(PrintEnteredTableBox, Options.PrintEnteredTableStyle);
  SetIndex(PrintCalculatedTableBox, Options.PrintCalculatedTableStyle);
  IndentCB->setChecked(Options.PrintIndentLines);

  // Options page.
  if (Options.AutosaveMinutes < 0 || Options.AutosaveMinutes > 999) Options.AutosaveMinutes = 0;
  // The edit shows 0 when autosave is off, and the check box follows from the number; there is no
  // separate on/off setting.
  MinuteEd->setText(QString::number(Options.AutosaveMinutes));
  AutosaveCB->setChecked(Options.AutosaveMinutes > 0);
  // The preference says "hide" while the check box says "display", so it is inverted here and
  // again in ApplyToOptions.
  SpeedbarCB->setChecked(Options.HideSpeedbar == 0);
  AllowEqualCB->setChecked(Options.AllowEqualInRoutines);
  LocalValuesCB->setChecked(Options.ShowLocalValues);
  HideSolutionCB->setChecked(Options.HideSolutionAfterChange);
  SumRowCB->setChecked(Options.TableSumRow);
  ArraysWindowCB->setChecked(Options.UseArraysWindow);
  WarningsCB->setChecked(Options.DisplayWarnings);
  CheckUnitsCB->setChecked(Options.AutoCheckUnits);
  if (AppState.FolderWritable) RecentFilesCB->setChecked(Options.RecentFileCount > 0);

  // Complex page.
  ComplexCB->setChecked(Options.ComplexMode);
  (Options.ImaginaryJ ? jRB : iRB)->setChecked(true);

  // Directories page.
  if (AppState.FolderWritable) {
    // The list is padded to three entries in AppState itself, so the indexes below are valid and
    // the padding is not mistaken for a change when ApplyToOptions compares the folders.
    auto& folders = AppState.FolderSettings;
    while (folders.size() < 3) folders.emplace_back();
    DefaultFolderEd->setText(PathToQString(folders[0]));
    UserLibFolderEd->setText(PathToQString(folders[1]));
    MacroFolderEd->setText(PathToQString(folders[2]));
  } else {
    DefaultFolderEd->clear();
    UserLibFolderEd->clear();
    MacroFolderEd->clear();
  }
  // The tab bar keeps its page between two showings and sends no signal then, so the page and its
  // help number are set by hand.
  TabSetClick();
}

void TPreferencesDlg::TabSetClick() {
  // With no current tab the index is -1, which would read before the start of the help table; page
  // 0 is used instead.
  int page = TabSet->currentIndex() < 0 ? 0 : TabSet->currentIndex();
  Notebook->setCurrentIndex(page);
  PageHelpContext = kPageHelp[page];
}

// Writes the text from TabWidthTag, which is the real value; the edit is just its display in
// inches or centimeters.
void TPreferencesDlg::DisplayTabWidth() {
  const bool english = UnitSystem.English != 0;
  TabWidthUnits->setText(english ? "in" : "cm");
  TabWidthEdit->setText(
      ToQString(TabWidthText(TabWidthTag, english, AppState.ScreenPixelsPerInch)));
}

void TPreferencesDlg::TabWidthSpinUpClick() {
  tabWidthEdited_ = true;
  // The step is taken from TabWidthTag, with the unit and the screen resolution passed along, and
  // the text is then rewritten from the result.
  TabWidthTag = TabWidthStep(TabWidthTag, true, UnitSystem.English != 0, AppState.ScreenPixelsPerInch);
  DisplayTabWidth();
}

void TPreferencesDlg::TabWidthSpinDownClick() {
  tabWidthEdited_ = true;
  TabWidthTag = TabWidthStep(TabWidthTag, false, UnitSystem.English != 0, AppState.ScreenPixelsPerInch);
  DisplayTabWidth();
}

void TPreferencesDlg::TabWidthEditChange() {
  tabWidthEdited_ = true;
  // Called at each change of the text, so the width is kept up to date while typing. Text that
  // gives no width is selected as a whole, so that the next key replaces it.
  if (!TabWidthFromText(FromQString(TabWidthEdit->text()), UnitSystem.English != 0,
                        AppState.ScreenPixelsPerInch, TabWidthTag)) {
    TabWidthEdit->selectAll();
    BeepOnce();
  }
}

// Only the enabled state changes: the line-break box keeps its check mark while wrapping is off,
// and ApplyToOptions stores it all the same.
void TPreferencesDlg::WordwrapBClick() { LineBreakCB->setEnabled(WordwrapB->isChecked()); }

// Shows the stored pixels in the unit of the current unit system. At 96 pixels per inch, 504
// pixels give 504 / 96 / 0.875 = 6.00 inches or 15.24 centimeters.
void TPreferencesDlg::UpdateSize() {
  const bool english = UnitSystem.English != 0;
  const QString unit = english ? "in" : "cm";
  WidthUnits->setText(unit);
  HeightUnits->setText(unit);
  const Extended ppi = AppState.ScreenPixelsPerInch;
  auto shown = [&](int16_t value) {
    Extended inches = value / ppi / kPlotScale;
    return ToQString(FormatNumber(PackDisplayFormat(kStyleFixed, 2), english ? inches : inches * 2.54L));
  };
  // setText clears an edit's modified flag, so from here on the pixels in width_ and height_ count
  // and the rounded texts are not read back.
  PWidth->setText(shown(width_));
  PHeight->setText(shown(height_));
}

void TPreferencesDlg::SpinWidthUpClick() {
  // The step is one pixel and starts from the last accepted width. At 96 pixels per inch, 504 to
  // 505 shows as 6.00 to 6.01 inches.
  if (width_ < kMaxPlotSize) ++width_;
  UpdateSize();
}
void TPreferencesDlg::SpinWidthDownClick() {
  if (width_ > kMinPlotSize) --width_;
  UpdateSize();
}
void TPreferencesDlg::SpinHeightUpClick() {
  if (height_ < kMaxPlotSize) ++height_;
  UpdateSize();
}
void TPreferencesDlg::SpinHeightDownClick() {
  if (height_ > kMinPlotSize) --height_;
  UpdateSize();
}

// Signals a bad entry and brings the user back to it. Moving the focus directly would interfere
// with the change in progress, so it waits for the event loop. The edit is the timer's context
// object: if it is deleted first, the call is dropped.
void TPreferencesDlg::Refuse(QLineEdit* edit) {
  BeepOnce();
  edit->selectAll();
  // The focus is handed back once the focus change under way has finished.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

// Turns the text of a size edit into pixels, the reverse of UpdateSize. On failure the value keeps
// its last accepted number, the edit is refused and false comes back.
bool TPreferencesDlg::ReadPlotSize(QLineEdit* edit, int16_t& value) {
  Extended v = 0;
  bool ok = TryStrToFloatLocale(FromQString(edit->text()), v);
  if (ok) {
    // The text is in centimeters unless English units are on. An entry of 15.24 becomes 6 inches,
    // and 96 * 6 * 0.875 gives 504 pixels.
    if (UnitSystem.English == 0) v /= 2.54L;
    v = std::nearbyint(AppState.ScreenPixelsPerInch * v * kPlotScale);
    // Tested after rounding and before the cast, so the number stored is the very one that was
    // checked.
    ok = v >= kMinPlotSize && v <= kMaxPlotSize;
  }
  if (!ok) {
    Refuse(edit);
    return false;
  }
  value = static_cast<int16_t>(v);
  return true;
}

bool TPreferencesDlg::ReadPlotFontSize() {
  Extended v = 0;
  // Only whole numbers from 4 to 128 pass; ten and a half is refused, not rounded. A text that is
  // no number fails at the first test and the others are skipped.
  bool ok = TryStrToFloatLocale(FromQString(PlotFontSize->text()), v) && v == std::trunc(v) &&
            v >= kMinFontSize && v <= kMaxFontSize;
  if (!ok) {
    Refuse(PlotFontSize);
    return false;
  }
  fontSize_ = static_cast<int16_t>(v);
  return true;
}

// The edits show sizes rounded to two decimals: only a text the user changed
// is read back, so that an untouched size never drifts by a pixel.
void TPreferencesDlg::PWidthExit() {
  // The flag is cleared only after a successful reading, so a refused text is still checked again
  // by ApplyToOptions.
  if (PWidth->isModified() && ReadPlotSize(PWidth, width_)) PWidth->setModified(false);
}
void TPreferencesDlg::PHeightExit() {
  if (PHeight->isModified() && ReadPlotSize(PHeight, height_)) PHeight->setModified(false);
}
// Needs no test for changes: the font size is shown as a whole number, so reading it back gives
// the same value.
void TPreferencesDlg::PlotFontSizeExit() { ReadPlotFontSize(); }

// Watches the four edits for the loss of focus and runs the matching exit check. The event is
// passed on in each case, so the edits handle it as usual.
bool TPreferencesDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving the window or opening a menu is no exit from the edit.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == MinuteEd) {
        MinuteEdExit();
      } else if (watched == PWidth || watched == PHeight || watched == PlotFontSize) {
        // Qt has already set the new focus widget when this event arrives. Going to Cancel closes
        // the dialog without checking the text, as a bad entry would otherwise be refused and pull
        // the focus back.
        if (QApplication::focusWidget() == CancelBtn) {
          reject();
        } else if (watched == PWidth) {
          PWidthExit();
        } else if (watched == PHeight) {
          PHeightExit();
        } else {
          PlotFontSizeExit();
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPreferencesDlg::SpinSizeUpClick() {
  // Steps from the last accepted size, not from a text still being typed, and then overwrites that
  // text.
  if (fontSize_ < kMaxFontSize) ++fontSize_;
  PlotFontSize->setText(QString::number(fontSize_));
}
void TPreferencesDlg::SpinSizeDownClick() {
  if (fontSize_ > kMinFontSize) --fontSize_;
  PlotFontSize->setText(QString::number(fontSize_));
}
void TPreferencesDlg::SpinMajorUpClick() {
  // The tick sizes run from -10 to 10, so zero and negative values are reachable here. The number
  // lives in major_ until ApplyToOptions stores it.
  if (major_ < 10) ++major_;
  PaintMajor->update();
}
void TPreferencesDlg::SpinMajorDownClick() {
  if (major_ > -10) --major_;
  PaintMajor->update();
}
void TPreferencesDlg::SpinMinorUpClick() {
  if (minor_ < 10) ++minor_;
  PaintMinor->update();
}
void TPreferencesDlg::SpinMinorDownClick() {
  if (minor_ > -10) --minor_;
  PaintMinor->update();
}
void TPreferencesDlg::SpinResolutionUpClick() {
  // The steps are positions in the text table of PaintResolutionPaint, 0 to 4. A further
  // resolution needs both that table and this limit extended, as well as the range check in
  // FormActivate.
  if (resolution_ < 4) ++resolution_;
  PaintResolution->update();
}
void TPreferencesDlg::SpinResolutionDownClick() {
  if (resolution_ > 0) --resolution_;
  PaintResolution->update();
}

void TPreferencesDlg::PaintMajorPaint(QPainter& painter) {
  DrawValueBox(painter, QString::number(major_), PaintMajor->rect());
}
void TPreferencesDlg::PaintMinorPaint(QPainter& painter) {
  DrawValueBox(painter, QString::number(minor_), PaintMinor->rect());
}
void TPreferencesDlg::PaintResolutionPaint(QPainter& painter) {
  static const char* const kTexts[] = {"default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"};
  // A value outside the table is drawn as "default" so that the array is not read past its ends.
  DrawValueBox(painter, kTexts[resolution_ >= 0 && resolution_ <= 4 ? resolution_ : 0],
               PaintResolution->rect());
}

// Makes the check box follow the number: 5 checks it, while 0, a negative number or a text that is
// no number unchecks it. The text itself is left alone.
void TPreferencesDlg::MinuteEdExit() {
  int32_t minutes = 0;
  bool ok = false;
  StrToIntChecked(FromQString(MinuteEd->text()), minutes, ok);
  AutosaveCB->setChecked(ok && minutes > 0);
}

void TPreferencesDlg::BrowseFolder(QLineEdit* edit, const char* title) {
  // The dialog starts in the folder now in the edit. Cancel returns an empty string, and the edit
  // then keeps its text.
  QString folder = QFileDialog::getExistingDirectory(this, title, edit->text());
  if (!folder.isEmpty()) edit->setText(folder);
}
void TPreferencesDlg::Browse1Click() { BrowseFolder(DefaultFolderEd, "Select Default File Folder"); }
void TPreferencesDlg::Browse2Click() { BrowseFolder(UserLibFolderEd, "Select User Library Folder"); }
void TPreferencesDlg::Browse3Click() { BrowseFolder(MacroFolderEd, "Select Macro File Folder"); }

// Copies the dialog into Options and the settings tied to it, for both OK and Store. False means
// that a plot size or the font size was refused; those checks come before the first write, so
// Options is then still untouched.
bool TPreferencesDlg::ApplyToOptions() {
  // Enter takes the default button without leaving the edit, so the edits
  // are checked here as well as when they are left.
  for (auto [edit, value] : {std::pair{PWidth, &width_}, std::pair{PHeight, &height_}}) {
    if (!edit->isModified()) continue;
    if (!ReadPlotSize(edit, *value)) return false;
    edit->setModified(false);
  }
  if (!ReadPlotFontSize()) return false;
  // Taken after the checks and before the first write, so the comparison at the end sees exactly
  // what this call has changed.
  const TOptions before = Options;
  const TUnitSystem unitsBefore = UnitSystem;
  const std::vector<std::string> foldersBefore = AppState.FolderSettings;
  TOptions& o = Options;

  // Plots.
  o.MajorTickSize = major_;
  o.MinorTickSize = minor_;
  o.PlotWidth = width_;
  o.PlotHeight = height_;
  o.CopyInColor = CopyColorCB->isChecked();
  o.ClipboardResolution = resolution_;
  // Must agree with CopyPlotToClip, which makes a picture unless the value is 1 and a bitmap
  // unless it is 0.
  o.CopyAs = PictureRB->isChecked() ? 0 : BitmapRB->isChecked() ? 1 : 2;
  o.ThickBorder = ThickRB->isChecked();
  const int16_t style = static_cast<int16_t>((BoldCB->isChecked() ? 1 : 0) |
                                             (ItalicCB->isChecked() ? 2 : 0));
  // The one choice goes into all entries of the array, so entries that differed before are made
  // equal.
  o.PlotTextFont.fill(Index(PlotFontBox));
  o.PlotTextSize.fill(fontSize_);
  o.PlotTextStyle.fill(style);
  o.Gridlines = GridlinesCB->isChecked() ? 0 : -1;

  // Equations and general display.
  PaintMajor->update();
  PaintMinor->update();
  auto& t = o.SyntaxColorTable;
  t[2] = Index(CommentColorBox1);
  t[3] = Index(CommentColorBox2);
  t[4] = Index(CommentStyleBox1);
  t[5] = Index(CommentStyleBox2);
  o.WordWrap = WordwrapB->isChecked();
  o.ShowLineBreaks = LineBreakCB->isChecked();
  // A width never set shows a stand-in, which becomes the width only when
  // the user sets one.
  if (tabWidthEdited_) o.TabWidth = static_cast<int16_t>(TabWidthTag);
  t[10] = Index(EnteredTableStyleBox);
  t[11] = Index(CalculatedTableStyleBox);
  t[8] = Index(EnteredTableColorBox);
  t[9] = Index(CalculatedTableColorBox);
  o.DisplayFontIndex = Index(DisplayFontBox);
  o.DisplayFontSizeIndex = Index(DisplaySizeBox);
  // Not counted as a change, because the comparison further down puts the old value back into its
  // copy.
  o.StoredExtrapolation = 0;
  // Runs after the font and size choices are stored and before RefreshWindows, so that the windows
  // find the new fonts.
  CreateDisplayFonts();

  // Printer.
  o.PrinterFontIndex = Index(PrinterFontBox);
  o.PrinterFontSizeIndex = Index(PrinterSizeBox);
  o.PrintLineSpacing = Index(LineSpacingBox);
  t[6] = Index(PrintCommentStyleBox1);
  t[7] = Index(PrintCommentStyleBox2);
  o.PrintEnteredTableStyle = Index(PrintEnteredTableBox);
  o.PrintCalculatedTableStyle = Index(PrintCalculatedTableBox);
  o.PrintIndentLines = IndentCB->isChecked();

  // Autosave.
  int32_t minutes = 0;
  bool minutesOk = false;
  StrToIntChecked(FromQString(MinuteEd->text()), minutes, minutesOk);
  // The upper bound is the largest int16_t. A checked box with 0, 40000 or a text that is no
  // number ends up as 0, which means off.
  if (AutosaveCB->isChecked() && minutesOk && minutes > 0 && minutes <= 32767) {
    o.AutosaveMinutes = static_cast<int16_t>(minutes);
  } else {
    o.AutosaveMinutes = 0;
  }
  // The timer follows the dialog at once, off included.
  if (KYV_D) KYV_D->ArmAutoSave(o.AutosaveMinutes);

  o.HideSpeedbar = SpeedbarCB->isChecked() ? 0 : 1;
  o.AllowEqualInRoutines = AllowEqualCB->isChecked();
  o.ShowLocalValues = LocalValuesCB->isChecked();
  o.HideSolutionAfterChange = HideSolutionCB->isChecked();
  o.TableSumRow = SumRowCB->isChecked();
  // Called only on a real difference from the value at opening, so that an OK for some other
  // setting does not disturb the tables.
  if (o.TableSumRow != copy_.TableSumRow) SumRowPreferenceChanged(o.TableSumRow != 0);

  o.UseArraysWindow = ArraysWindowCB->isChecked();
  o.DisplayWarnings = WarningsCB->isChecked();
  o.AutoCheckUnits = CheckUnitsCB->isChecked();
  // The check box knows only on and off: on is stored as 8 files, and FormActivate treats a count
  // above 0 as on.
  o.RecentFileCount = RecentFilesCB->isChecked() ? 8 : 0;
  o.FunctionNameCase = static_cast<uint8_t>(Index(FunctionCaseBox));
  o.KeywordCase = static_cast<uint8_t>(Index(KeywordCaseBox));
  o.UniformVariableCase = UniformCaseCB->isChecked();
  o.ShowSubscripts = SubscriptsCB->isChecked();

  // Complex algebra works in radians; offer to switch.
  o.ComplexMode = ComplexCB->isChecked();
  // Asked only when complex mode is on and angles are not in radians. With another answer than
  // Yes, complex mode is still switched on and the angle unit stays as it was.
  if (o.ComplexMode && UnitSystem.Radians == 0) {
    if (ShowMessageBox(GetMessageText(kAskRadiansForComplex), 6, false) == platform::mrYes) {
      UnitSystem.Radians = 1;
      // Radians and AngleFactor belong together; setting one without the other would leave the
      // unit system contradicting itself.
      UnitSystem.AngleFactor = 1;
    }
  }
  // The main program unit has its own complex flag, which has to follow the preference. There may
  // be no such unit yet.
  if (Model.MainProgramUnit) Model.MainProgramUnit->ComplexMode = o.ComplexMode;
  o.ImaginaryJ = jRB->isChecked();
  // The character is kept apart from the preference, so both are set here to stay in agreement.
  Chars.ImaginaryUnit = o.ImaginaryJ ? 'j' : 'i';

  // Without a writable folder the edits were cleared on loading, and reading them would wipe the
  // folders in use.
  if (AppState.FolderWritable)
    AppState.FolderSettings = {PathFromQString(DefaultFolderEd->text()),
                               PathFromQString(UserLibFolderEd->text()),
                               PathFromQString(MacroFolderEd->text())};

  // The extrapolation default is the Tolerances dialog's, never shown here.
  TOptions after = o;
  after.StoredExtrapolation = before.StoredExtrapolation;
  // The options are compared in their encoded form, which spares a list of fields here. The angle
  // unit and the folders are not part of them and are compared separately.
  changed_ = EncodeOptions(after) != EncodeOptions(before) || UnitSystem.Radians != unitsBefore.Radians ||
             UnitSystem.AngleFactor != unitsBefore.AngleFactor || AppState.FolderSettings != foldersBefore;
  // OK with nothing changed leaves the windows and the model as they are.
  if (!changed_) return true;
  // The windows are refreshed once, after the last setting is in place, so that they do not draw
  // with a mixture of old and new ones.
  RefreshWindows();
  AppState.ModelSaved = false;
  return true;
}

void TPreferencesDlg::OKBtnClick() {
  // A refused entry keeps the dialog open with the edit at fault selected.
  if (ApplyToOptions()) accept();
}

// Does what OK does and then makes the result the new defaults. After a refused entry nothing is
// stored and the dialog stays open.
void TPreferencesDlg::StoreClick() {
  if (!ApplyToOptions()) return;
  // The integration defaults are stored by the Tolerances dialog; the copy
  // in Options is only what start-up found, so it must not replace them.
  TOptions stored = Options;
  // These fields are taken from the present defaults and not from Options; a new field owned by
  // the Tolerances dialog has to be added to the list below.
  const TOptions& old = DefaultOptions;
  stored.StoredMinStepFraction = old.StoredMinStepFraction;
  stored.StoredMaxStepFraction = old.StoredMaxStepFraction;
  stored.StoredReduceThreshold = old.StoredReduceThreshold;
  stored.StoredIncreaseThreshold = old.StoredIncreaseThreshold;
  stored.StoredCheckInterval = old.StoredCheckInterval;
  stored.StoredStepFraction = old.StoredStepFraction;
  stored.StoredExtrapolation = old.StoredExtrapolation;
  // The defaults in memory are replaced before the file is written, which keeps them equal to the
  // settings just stored.
  DefaultOptions = stored;
  WriteDefaultsFile();
  accept();
}

}  // namespace kyv
