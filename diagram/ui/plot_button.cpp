// The plot, link and print buttons placed on a Diagram: drawing, dragging,
// set-up and what a click starts.

#include "diagram/ui/plot_button.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolBar>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/files.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_extras.h"
#include "plots/plot_model.h"

namespace kyv {

// Keeps the on-screen buttons of a Diagram window in step with the records in DiagramButtons and
// turns clicks into calls on PlotButtonHooks. A control holds only an index into that list and
// looks its record up again when needed, so PlacePlotButtons has to bind the controls anew after
// records are added or removed. In edit mode a drag writes straight to the record, while the right
// button opens a dialog that works on copies and writes them back on OK. New buttons pass through
// NewButton, are filled from a dialog and moved clear of others before they join the list.
TPlotButtonHooks PlotButtonHooks;

namespace {

// Must equal the number of symbols in kSymbols, since Glyph wraps image numbers by it; the link
// dialog also sizes its picture list from it.
constexpr int kImageCount = 28;
constexpr int kPrinterImage = 24;

// The pictures of the buttons, drawn as symbols.
QString Glyph(const TPlotButtonRecord& b) {
  // An empty result makes Face show the caption alone.
  if (!b.ShowGlyph) return {};
  // Characters every common face holds, so that no button shows a missing glyph.
  if (b.Kind == bkPlot) return QStringLiteral("\u223F");
  if (b.Kind == bkPrint) return QStringLiteral("\u25A4");
  // Image 0 is the "(none)" entry of the link dialog. The test also keeps the index computed below
  // from going negative.
  if (b.ImageNumber <= 0) return {};
  if (b.ImageNumber == kPrinterImage) return QStringLiteral("\u25A4");
  static const char16_t kSymbols[] = u"\u25CF\u25B6\u2192\u2190\u2191\u2193\u2605\u2691\u270E\u2699"
                                     u"\u2302\u2709\u2753\u2757\u2714\u2716\u25A0\u25B2\u25C6\u2665"
                                     u"\u263C\u2601\u2602\u25A4\u231A\u260E\u2702\u2604";
  // Image numbers are 1-based and wrap round: 28 gives index 27, the last symbol, and 29 gives
  // index 0 again.
  return QString(QChar(kSymbols[(b.ImageNumber - 1) % kImageCount]));
}

// Trimming removes the joining space when a button has a picture but an empty caption. PlaceClear
// measures this same text, so the space it reserves fits what Setup shows.
QString Face(const TPlotButtonRecord& b) {
  const QString glyph = Glyph(b);
  const QString caption = QString::fromStdString(b.Caption);
  return glyph.isEmpty() ? caption : (glyph + QLatin1Char(' ') + caption).trimmed();
}

// Starts a record from its defaults for this window. The caller still has to fill in caption,
// picture and target before PlaceClear can measure it.
TPlotButtonRecord NewButton(TDiagramForm& form, uint8_t kind) {
  TPlotButtonRecord b;
  b.Window = form.WindowNumber;
  b.Kind = kind;
  // The tool bar that made it is in edit mode's top-left corner as often as
  // not: a button born under it could be neither seen nor dragged away.
  if (form.EditMode()) {
    // The two widgets have their own coordinate systems, so the bar's corner goes through global
    // coordinates to reach those of the canvas, in which button positions are kept.
    const QRect bar(form.Canvas->mapFromGlobal(form.ToolBar->mapToGlobal(QPoint(0, 0))), form.ToolBar->size());
    // No caption is known yet, so 75 by 25 stands for the button's size. QRect::right() is the
    // last pixel inside: a bar 200 wide at x 0 has right 199, and the button starts at 210, ten
    // free pixels further on.
    if (bar.intersects(QRect(b.Left, b.Top, 75, 25))) b.Left = bar.right() + 1 + 10;
  }
  return b;
}

// Moves a new button down from its place until it covers no other button,
// list box or text of its window: one born on another would hide it.
void PlaceClear(TDiagramForm& form, TPlotButtonRecord& b) {
  // A throwaway button that is not shown; the current style and font decide how large the face
  // will be.
  QPushButton probe(Face(b));
  const QSize size = probe.sizeHint();
  std::vector<QRect> taken;
  // Controls left over from an earlier layout stay on the canvas but hidden, so hidden widgets
  // must not count as obstacles.
  for (QWidget* w : form.Canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->isHidden() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
      taken.push_back(w->geometry());
  // Texts are compared by their stored rectangles, as they are not found among the widgets. One
  // whose size has not been measured has no usable rectangle and is passed over.
  for (const TDiagramTextItem& item : Diagram.TextItems)
    if (item.Window == form.WindowNumber && item.Rect.Right != kUnmeasured && item.Rect.Bottom != kUnmeasured)
      taken.push_back(QRect(QPoint(item.Rect.Left, item.Rect.Top), QPoint(item.Rect.Right, item.Rect.Bottom)).normalized());
  if (form.EditMode())
    taken.emplace_back(form.Canvas->mapFromGlobal(form.ToolBar->mapToGlobal(QPoint(0, 0))), form.ToolBar->size());
  QRect r(b.Left, b.Top, size.width(), size.height());
  // Each move puts the button below the lowest obstacle it touched, and later moves only go
  // further down, so no obstacle is met twice. With n obstacles at most n moves are needed, and
  // the extra pass finds the place free.
  for (std::size_t guard = 0; guard <= taken.size(); ++guard) {
    int below = -1;
    // The button is widened by 2 pixels on each side, so a near miss counts as touching.
    for (const QRect& t : taken)
      if (t.intersects(r.adjusted(-2, -2, 2, 2))) below = std::max(below, t.bottom());
    if (below < 0) break;
    // Clears all obstacles touched in this pass at once: bottoms at 40 and 55 put the top at 61.
    // The left edge stays as it was.
    r.moveTop(below + 6);
  }
  b.Left = r.left();
  b.Top = r.top();
}

}  // namespace

// ---- The button ---------------------------------------------------------------------------

TPlotButtonControl::TPlotButtonControl(TDiagramForm* form, QWidget* parent) : QPushButton(parent), form_(form) {
  setObjectName(QStringLiteral("PlotButton"));
  setFocusPolicy(Qt::StrongFocus);
  // Enter presses the focused button in use mode.
  connect(this, &QPushButton::clicked, this, [this] {
    // The mouse handlers below do not call the base class, so a mouse click does not arrive here
    // as well; this path serves the keyboard and click().
    if (form_->EditMode()) form_->ExplainEditModeClick(this, false);
    else Act();
  });
}

// Looks the record up afresh on each call, because the vector may grow or shrink between events.
// The pointer holds only until the list next changes; an unbound control, with Index -1, gets
// null.
TPlotButtonRecord* TPlotButtonControl::Record() const {
  auto& buttons = DiagramButtons;
  return Index >= 0 && Index < static_cast<int32_t>(buttons.size()) ? &buttons[static_cast<std::size_t>(Index)]
                                                                      : nullptr;
}

// Binds the control to a record and brings text, tip, size and place up to date. An index outside
// the list is stored but leaves the look unchanged.
void TPlotButtonControl::Setup(int32_t index) {
  Index = index;
  const TPlotButtonRecord* b = Record();
  if (!b) return;
  setText(Face(*b));
  // Controls are reused for other records, so the tip has to be cleared when the new one is not a
  // link.
  setToolTip(b->Kind == bkLink ? QString::fromStdString(b->Target) : QString());
  adjustSize();
  // During a drag the mouse decides the position, and a layout in the middle of it must not pull
  // the control away.
  if (!Dragging) move(b->Left, b->Top);
  show();
}

// Replaces the handling of QPushButton altogether, so the pressed look and the click are produced
// by hand here and in mouseReleaseEvent.
void TPlotButtonControl::mousePressEvent(QMouseEvent* event) {
  form_->UnselectAll();
  if (event->button() == Qt::RightButton) {
    if (form_->EditMode()) RightButtonDown();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (form_->EditMode()) {
    Dragging = true;
    // Global coordinates, because local ones would shift with the control as it moves. pressPoint_
    // stays fixed to measure the whole movement, while lastPoint_ advances with each step.
    lastPoint_ = pressPoint_ = event->globalPosition().toPoint();
    return;
  }
  Dragging = false;
  setDown(true);
}

void TPlotButtonControl::mouseMoveEvent(QMouseEvent* event) {
  if (!Dragging || !form_->EditMode()) return;
  const QPoint now = event->globalPosition().toPoint();
  move(pos() + now - lastPoint_);
  lastPoint_ = now;
  // The record follows each step of the drag, so a layout done at any moment finds the current
  // place.
  if (TPlotButtonRecord* b = Record()) {
    b->Left = x();
    b->Top = y();
  }
}

void TPlotButtonControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (Dragging) {
    Dragging = false;
    AppState.ModelSaved = false;
    // A click that moved nothing was meant to press the button.
    if ((event->globalPosition().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
      form_->ExplainEditModeClick(this, false);
    return;
  }
  setDown(false);
  // Releasing outside the button cancels the click, as with an ordinary push button.
  if (!form_->EditMode() && rect().contains(event->position().toPoint())) Act();
}

// Hands the click to the hook for the button's kind. A hook that has not been set is skipped, so
// the click then does nothing.
void TPlotButtonControl::Act() {
  const TPlotButtonRecord* b = Record();
  if (!b) return;
  switch (b->Kind) {
    case bkPlot:
      // Tag is the 1-based plot number. It is checked at the time of the click, since the list may
      // have become shorter since the button was made.
      if (b->Tag >= 1 && b->Tag <= static_cast<int32_t>(Plots.PlotList.size()) && PlotButtonHooks.ShowPlot)
        PlotButtonHooks.ShowPlot(b->Tag, form_);
      return;
    case bkLink: {
      // The action may replace the model and with it this list.
      const int32_t kind = b->LinkKind;
      const std::string target = b->Target;
      if (PlotButtonHooks.FollowLink) PlotButtonHooks.FollowLink(kind, target);
      return;
    }
    case bkPrint:
      if (PlotButtonHooks.PrintWindow) PlotButtonHooks.PrintWindow(*form_);
      return;
    default:
      return;
  }
}

// Opens the dialog for the button's kind on copies of the record's values. Only Accepted writes
// them back, so Cancel leaves the record as it was.
void TPlotButtonControl::RightButtonDown() {
  TPlotButtonRecord* b = Record();
  if (!b) return;
  auto& buttons = DiagramButtons;
  if (b->Kind == bkLink) {
    TDiagLinkButtonDlg dialog(form_);
    dialog.LinkKind = b->LinkKind;
    dialog.ImageNumber = b->ImageNumber;
    dialog.Target = b->Target;
    dialog.Caption = b->Caption;
    dialog.FormActivate();
    const int result = dialog.exec();
    if (result == TDiagLinkButtonDlg::kDelete) {
      // Erasing moves later records down by one and invalidates b, which must not be touched
      // afterwards. Other controls keep their old index until they are set up again.
      buttons.erase(buttons.begin() + Index);
    } else if (result == QDialog::Accepted) {
      b->LinkKind = dialog.LinkKind;
      b->ImageNumber = dialog.ImageNumber;
      b->ShowGlyph = dialog.ImageNumber >= 1;
      b->Caption = dialog.Caption;
      b->Target = dialog.Target;
    }
  } else if (b->Kind == bkPrint) {
    std::string caption = b->Caption;
    // The hook edits a local copy, which is taken over only when it returns true.
    if (PlotButtonHooks.AskPrintCaption && PlotButtonHooks.AskPrintCaption(caption)) b->Caption = caption;
  } else if (!Plots.PlotList.empty()) {
    TDiagPlotButtonDlg dialog(form_);
    dialog.PlotNumber = b->Tag;
    dialog.ButtonCaption = b->Caption;
    dialog.ShowBitmap = b->ShowGlyph;
    dialog.FormActivate();
    const int result = dialog.exec();
    if (result == TDiagPlotButtonDlg::kDelete) {
      buttons.erase(buttons.begin() + Index);
    } else if (result == QDialog::Accepted) {
      b->Tag = dialog.PlotNumber;
      b->Caption = dialog.ButtonCaption;
      b->ShowGlyph = dialog.ShowBitmap;
    }
  }
  form_->Relayout();
}

// ---- The plot button dialog -----------------------------------------------------------------

TDiagPlotButtonDlg::TDiagPlotButtonDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Show Plot Window Button"));
  auto* layout = new QFormLayout(this);
  Edit1 = new QLineEdit(QStringLiteral("Show plot"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  layout->addRow(QStringLiteral("Button Caption"), Edit1);
  ShowBitmapB = new QCheckBox(QStringLiteral("Show bitmap"));
  layout->addRow(ShowBitmapB);
  PlotNameList = new QComboBox;
  PlotNameList->setObjectName(QStringLiteral("PlotNameList"));
  layout->addRow(PlotNameList);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The destructive role emits neither accepted nor rejected, so this button gets its own
  // connection, which ends the dialog with kDelete.
  DeleteBtn = box->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
  // Push buttons in a dialog are auto-default; without this, Enter could end up pressing Delete.
  DeleteBtn->setAutoDefault(false);
  connect(box, &QDialogButtonBox::accepted, this, &TDiagPlotButtonDlg::OKBtnClick);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { done(kDelete); });
  layout->addRow(box);
}

// Copies the public fields into the widgets, so a caller sets the fields first, then calls this,
// then exec().
void TDiagPlotButtonDlg::FormActivate() {
  ShowBitmapB->setChecked(ShowBitmap);
  PlotNameList->clear();
  const auto& plots = Plots.PlotList;
  for (std::size_t k = 0; k < plots.size(); ++k)
    PlotNameList->addItem(QStringLiteral("%1. %2").arg(k + 1).arg(QString::fromStdString(plots[k]->Title)));
  // A number outside the list, such as -1 for a new button, hides Delete and offers the standard
  // caption.
  const bool existing = PlotNumber >= 1 && PlotNumber <= static_cast<int32_t>(plots.size());
  DeleteBtn->setVisible(existing);
  Edit1->setText(existing ? QString::fromStdString(ButtonCaption) : QStringLiteral("Show plot"));
  PlotNameList->setCurrentIndex(existing ? PlotNumber - 1 : 0);
  // A caption typed at once replaces the offered one.
  Edit1->selectAll();
}

void TDiagPlotButtonDlg::OKBtnClick() {
  ButtonCaption = Edit1->text().left(255).toStdString();
  ShowBitmap = ShowBitmapB->isChecked();
  // The box lists the plots in PlotList order, so row 0 is plot 1. An empty box has index -1 and
  // gives 0, which Act ignores.
  PlotNumber = PlotNameList->currentIndex() + 1;
  AppState.ModelSaved = false;
  accept();
}

// ---- The link button dialog -----------------------------------------------------------------

TDiagLinkButtonDlg::TDiagLinkButtonDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Link Button Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  Edit1 = new QLineEdit(QStringLiteral("Show plot"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  top->addRow(QStringLiteral("Button Caption"), Edit1);
  ImageBox = new QComboBox;
  ImageBox->setObjectName(QStringLiteral("ImageBox"));
  // The row equals the image number, with row 0 for no picture, so the index can be stored without
  // conversion.
  for (int k = 0; k < kImageCount; ++k) {
    TPlotButtonRecord face;
    face.Kind = bkLink;
    face.ImageNumber = k;
    face.ShowGlyph = true;
    ImageBox->addItem(k == 0 ? QStringLiteral("(none)") : Glyph(face));
  }
  top->addRow(QStringLiteral("Button Bitmap"), ImageBox);
  layout->addLayout(top);
  auto* grid = new QGridLayout;
  ExternalRB = new QRadioButton(QStringLiteral("Start External Program"));
  OpenKYVRB = new QRadioButton(QStringLiteral("Open KYV File"));
  ChildWindowRB = new QRadioButton(QStringLiteral("Open Child Window"));
  PlayRB = new QRadioButton(QStringLiteral("Play Macro (adapted)"));
  ExternalRB->setObjectName(QStringLiteral("ExternalRB"));
  OpenKYVRB->setObjectName(QStringLiteral("OpenKYVRB"));
  ChildWindowRB->setObjectName(QStringLiteral("ChildWindowRB"));
  PlayRB->setObjectName(QStringLiteral("PlayRB"));
  ExternalEdit = new QLineEdit;
  OpenKYVEdit = new QLineEdit(QStringLiteral("*.KYV"));
  ChildNameList = new QComboBox;
  MacroInfoEdit = new QLineEdit(QStringLiteral("*.EMF : Par1, Par2, ...."));
  ExternalEdit->setObjectName(QStringLiteral("ExternalEdit"));
  OpenKYVEdit->setObjectName(QStringLiteral("OpenKYVEdit"));
  ChildNameList->setObjectName(QStringLiteral("ChildNameList"));
  MacroInfoEdit->setObjectName(QStringLiteral("MacroInfoEdit"));
  const std::pair<QRadioButton*, QWidget*> rows[4] = {
      {ExternalRB, ExternalEdit}, {OpenKYVRB, OpenKYVEdit}, {ChildWindowRB, ChildNameList}, {PlayRB, MacroInfoEdit}};
  // The link kinds of the four rows, in row order. These values go into the record and on to
  // FollowLink, so they must not be renumbered.
  const int32_t kinds[4] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    grid->addWidget(rows[k].first, k, 0);
    grid->addWidget(rows[k].second, k, 1);
    // clicked is emitted for user action but not by setChecked, so SetKind can set the radio
    // buttons without calling itself.
    connect(rows[k].first, &QRadioButton::clicked, this, [this, kind = kinds[k]] { SetKind(kind); });
    if (k != 2) {
      auto* browse = new QPushButton(QStringLiteral("Browse"));
      browse->setAutoDefault(false);
      connect(browse, &QPushButton::clicked, this, &TDiagLinkButtonDlg::Browse);
      grid->addWidget(browse, k, 2);
    }
  }
  layout->addLayout(grid);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  DeleteBtn = box->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
  DeleteBtn->setAutoDefault(false);
  connect(box, &QDialogButtonBox::accepted, this, &TDiagLinkButtonDlg::OKBtnClick);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { done(kDelete); });
  layout->addWidget(box);
}

// Keeps LinkKind, the radio buttons and the enabled fields together; Browse and OKBtnClick then
// read LinkKind alone. A kind other than 1, 2, 4 or 5 leaves all four fields disabled.
void TDiagLinkButtonDlg::SetKind(int32_t kind) {
  LinkKind = kind;
  ExternalRB->setChecked(kind == 1);
  OpenKYVRB->setChecked(kind == 2);
  ChildWindowRB->setChecked(kind == 4);
  PlayRB->setChecked(kind == 5);
  ExternalEdit->setEnabled(kind == 1);
  OpenKYVEdit->setEnabled(kind == 2);
  ChildNameList->setEnabled(kind == 4);
  MacroInfoEdit->setEnabled(kind == 5);
}

void TDiagLinkButtonDlg::FormActivate() {
  ChildNameList->clear();
  for (std::size_t k = 0; k < Diagram.HotAreas.size(); ++k)
    ChildNameList->addItem(QString::fromStdString(Diagram.HotAreas[k].Name), static_cast<int>(k + 1));
  ChildNameList->setCurrentIndex(0);
  // Without hot areas there is no child window to open.
  ChildWindowRB->setEnabled(!Diagram.HotAreas.empty());
  // A kind outside 0 to 10 means a new button. An existing child window link whose hot areas are
  // gone also falls back to kind 1, but keeps its caption and its Delete button.
  if (LinkKind < 0 || LinkKind > 10 || (LinkKind == 4 && Diagram.HotAreas.empty())) {
    DeleteBtn->setVisible(LinkKind >= 0 && LinkKind <= 10);
    SetKind(1);
    Edit1->setText(LinkKind < 0 || LinkKind > 10 ? QStringLiteral("Link") : QString::fromStdString(Caption));
  } else {
    SetKind(LinkKind);
    const QString target = QString::fromStdString(Target);
    if (LinkKind == 1) ExternalEdit->setText(target);
    if (LinkKind == 2) OpenKYVEdit->setText(target);
    // The target holds the 1-based number of the hot area as text: "3" selects row 2. Text that is
    // no number converts to 0 and selects the first row.
    if (LinkKind == 4) ChildNameList->setCurrentIndex(std::max(0, target.toInt() - 1));
    if (LinkKind == 5) MacroInfoEdit->setText(target);
    DeleteBtn->setVisible(true);
    Edit1->setText(QString::fromStdString(Caption));
  }
  ImageBox->setCurrentIndex(std::clamp(ImageNumber, 0, kImageCount - 1));
  Edit1->selectAll();
}

void TDiagLinkButtonDlg::Browse() {
  QString filter;
  if (LinkKind == 1) filter = QStringLiteral("Applications (*)");
  else if (LinkKind == 2) filter = QStringLiteral("KYV files (*.KYV *.kyv)");
  else if (LinkKind == 5) filter = QStringLiteral("KYV Macro files (*.EMF *.emf)");
  else return;
  const QString chosen = QFileDialog::getOpenFileName(this, {}, {}, filter);
  // An empty name means the file dialog was cancelled, and the field keeps its text.
  if (chosen.isEmpty()) return;
  AddLibraryFolder(QFileInfo(chosen).absolutePath().toStdString());
  (LinkKind == 1 ? ExternalEdit : LinkKind == 2 ? OpenKYVEdit : MacroInfoEdit)->setText(chosen);
}

void TDiagLinkButtonDlg::OKBtnClick() {
  Caption = Edit1->text().left(255).toStdString();
  switch (LinkKind) {
    case 1: Target = ExternalEdit->text().left(255).toStdString(); break;
    case 2: Target = OpenKYVEdit->text().left(255).toStdString(); break;
    // Stores the number attached to the row in FormActivate, not the name of the hot area.
    case 4: Target = std::to_string(ChildNameList->currentData().toInt()); break;
    case 5: Target = MacroInfoEdit->text().left(255).toStdString(); break;
    // Any other kind keeps the target it was opened with.
    default: break;
  }
  ImageNumber = ImageBox->currentIndex();
  accept();
}

// ---- Placing and adding ---------------------------------------------------------------------

void PlacePlotButtons(TDiagramForm& form, QRect& extent) {
  // This list is taken before any control is created and acts as a pool: the first ones are bound
  // again, and new ones are made only when it runs out.
  QList<TPlotButtonControl*> widgets = form.Canvas->findChildren<TPlotButtonControl*>(Qt::FindDirectChildrenOnly);
  int used = 0;
  const auto& buttons = DiagramButtons;
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    if (buttons[k].Window != form.WindowNumber) continue;
    TPlotButtonControl* w = used < widgets.size() ? widgets[used] : new TPlotButtonControl(&form, form.Canvas);
    ++used;
    w->Setup(static_cast<int32_t>(k));
    // Setup has already sized and placed the control, so this is its real geometry, except that a
    // control being dragged counts where the mouse has it.
    extent |= w->geometry();
  }
  // Surplus controls are kept for a later call. Index -1 makes Record return null, so they no
  // longer refer to a record.
  for (int k = used; k < widgets.size(); ++k) {
    widgets[k]->hide();
    widgets[k]->Index = -1;
  }
}

void AddPlotButtonClick(TDiagramForm& form) {
  if (Plots.PlotList.empty()) return;
  TDiagPlotButtonDlg dialog(&form);
  dialog.PlotNumber = -1;
  dialog.ShowBitmap = true;
  dialog.FormActivate();
  if (dialog.exec() == QDialog::Accepted) {
    TPlotButtonRecord b = NewButton(form, bkPlot);
    b.Tag = dialog.PlotNumber;
    b.Caption = dialog.ButtonCaption;
    b.ShowGlyph = dialog.ShowBitmap;
    // Has to follow the caption and picture, which decide the size, and precede push_back, because
    // b is copied into the list.
    PlaceClear(form, b);
    DiagramButtons.push_back(b);
  }
  form.UnselectAll();
  form.Relayout();
}

void KYVLinkClick(TDiagramForm& form) {
  TDiagLinkButtonDlg dialog(&form);
  dialog.FormActivate();
  if (dialog.exec() == QDialog::Accepted) {
    TPlotButtonRecord b = NewButton(form, bkLink);
    // A link refers to no plot, so it gets no valid plot number.
    b.Tag = -1;
    b.Caption = dialog.Caption;
    b.ImageNumber = dialog.ImageNumber;
    b.ShowGlyph = dialog.ImageNumber >= 1;
    b.LinkKind = dialog.LinkKind;
    b.Target = dialog.Target;
    PlaceClear(form, b);
    DiagramButtons.push_back(b);
    AppState.ModelSaved = false;
  }
  form.UnselectAll();
  form.Relayout();
}

void AddButtonTools(TDiagramForm& form) {
  // The mark is stored on the tool bar itself, so a second call for the same bar adds nothing.
  if (form.ToolBar->property("kyvButtonTools").toBool()) return;
  form.ToolBar->setProperty("kyvButtonTools", true);
  const auto add = [&form](const char* name, const char* caption, const char* hint, void (*command)(TDiagramForm&)) {
    QAction* action = AddDiagramTool(form, name, QString::fromLatin1(caption), QString::fromLatin1(hint));
    // With the form as context object, Qt drops the connection when the form is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(action, &QAction::triggered, &form, [&form, command] { command(form); });
  };
  add("MakePlotButton", "Plot Button", "Add plot access button", AddPlotButtonClick);
  add("KYVLink", "Link", "Add file link button", KYVLinkClick);
  add("MakePrintButton", "Print Button", "Show/Hide Print Button", MakePrintButtonClick);
}

void MakePrintButtonClick(TDiagramForm& form) {
  const QWidget* view = form.Scroll->viewport();
  // A true result is taken to mean that a print button was just added as the last record; only
  // then is there something to place.
  if (TogglePrintButton(form.WindowNumber, view->width(), view->height())) PlaceClear(form, DiagramButtons.back());
  form.Relayout();
}

}  // namespace kyv
