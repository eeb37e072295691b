// The line, shape and alignment dialogs of drawing objects, shared by the
// Diagram and the plot window.

#include "diagram/ui/object_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/errors.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/text_item_dialog.h"
#include "platform/qt/display_helpers.h"

namespace kyv {

namespace {

// Builds the line, shape and alignment dialogs on a few shared helpers for colours, line types and
// 16-bit numbers. The line and shape dialogs take a TObjectScope, keep a pointer to the first
// selected object they can edit, load the widgets from it, and on OK write them back and copy the
// style to the other selected objects. That pointer leads into the scope's vector, so the vector
// must not grow or be reordered while the dialog is open. AppState.DialogOpen is set by their
// constructors and cleared by their destructors. The alignment dialog touches no objects and just
// records two choices for its caller.
void ShowColour(QPushButton* box, int32_t colour) {
  box->setStyleSheet(QStringLiteral("background-color: %1").arg(WindowsColor(colour).name()));
}

QIcon LineTypeIcon(int32_t lineType) {
  QPixmap pixmap(60, 14);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  DrawLineTypeSample(painter, lineType, pixmap.rect());
  return QIcon(pixmap);
}

// Row k - 1 stands for line type k, so callers subtract one when loading and add one when storing.
// The items have pictures without text, which is why the tooltips carry the names.
QComboBox* LineTypeBox() {
  auto* box = new QComboBox;
  box->setIconSize(QSize(60, 14));
  for (int k = 1; k <= 3; ++k) box->addItem(LineTypeIcon(k), QString());
  box->setItemData(0, QStringLiteral("Normal"), Qt::ToolTipRole);
  box->setItemData(1, QStringLiteral("Thick"), Qt::ToolTipRole);
  box->setItemData(2, QStringLiteral("Dotted"), Qt::ToolTipRole);
  box->setAccessibleName(QStringLiteral("Line type"));
  return box;
}

// A type outside 1 to 3 becomes 1, so that type - 1 is a valid row of the line type box.
int16_t LineTypeIn(int16_t type) { return type < 1 || type > 3 ? 1 : type; }

// A whole number from an edit, blanks trimmed; on anything else the
// conversion error is shown and false returned.
bool IntegerFrom(QLineEdit* edit, int16_t& value) {
  const QString text = edit->text().trimmed();
  bool ok = false;
  const int v = text.toInt(&ok);
  // toInt accepts the full int range, so the bounds are tested before narrowing: "40000" converts
  // but is refused here. The caller's value is left untouched on failure.
  if (!ok || v < -32768 || v > 32767) {
    ShowMessageBox("'" + text.toStdString() + "' is not a valid integer value", 0, true);
    return false;
  }
  value = static_cast<int16_t>(v);
  return true;
}

QLineEdit* NumberEdit() {
  auto* edit = new QLineEdit;
  // Six characters are just enough for "-32768".
  edit->setMaxLength(6);
  edit->setFixedWidth(60);
  return edit;
}

}  // namespace

void DrawLineTypeSample(QPainter& painter, int32_t lineType, const QRect& rect) {
  QPen pen(Qt::black, lineType == 2 ? 2 : 1);
  if (lineType == 3) pen.setStyle(Qt::DotLine);
  // Saving and restoring gives the caller its own pen back.
  painter.save();
  painter.setPen(pen);
  // For the 60 by 14 icon this gives y = 7 and a line from x = 5 to 54.
  const int y = rect.top() + rect.height() / 2;
  painter.drawLine(rect.left() + 5, y, rect.right() - 5, y);
  painter.restore();
}

// ---- TPlotLineDlg -----------------------------------------------------------------------

TPlotLineDlg::TPlotLineDlg(TObjectScope scope, bool diagramMode, QWidget* parent)
    : QDialog(parent), DiagramMode(diagramMode), scope_(scope) {
  AppState.DialogOpen = true;
  setObjectName(QStringLiteral("PlotLineDlg"));
  setMinimumWidth(360);
  setWindowTitle(diagramMode ? QStringLiteral("Diagram Line Characteristics")
                             : QStringLiteral("Plot Line Characteristics"));
  // The colour choice goes through a replaceable function, so a caller can supply an answer
  // without opening a colour dialog.
  PickColor = [this](int32_t& colour) { return RunSharedColorDialog(this, colour); };

  auto* arrows = new QGroupBox(QStringLiteral("Arrow type"));
  auto* arrowLayout = new QHBoxLayout(arrows);
  auto* radios = new QVBoxLayout;
  auto* group = new QButtonGroup(this);
  int id = 0;
  // The loop goes over pointers to the members, creating each button and storing it in its field.
  // The order fixes the ids 0 to 4, which are also the ArrowStyle values and the rows of the
  // picture; the height of 22 matches a picture row.
  for (QRadioButton** b : {&PlainB, &FilledB, &OpenB, &SimpleB, &StickB}) {
    *b = new QRadioButton;
    (*b)->setFixedHeight(22);
    group->addButton(*b, id++);
    radios->addWidget(*b);
  }
  PlainB->setAccessibleName(QStringLiteral("Plain"));
  FilledB->setAccessibleName(QStringLiteral("Filled"));
  OpenB->setAccessibleName(QStringLiteral("Open"));
  SimpleB->setAccessibleName(QStringLiteral("Simple"));
  StickB->setAccessibleName(QStringLiteral("Stick"));
  arrowLayout->addLayout(radios);
  SolidArrowImage = new QLabel;
  SolidArrowImage->setFixedSize(80, 110);
  // A QLabel has no clicked signal, so presses on the picture reach the dialog through
  // eventFilter.
  SolidArrowImage->installEventFilter(this);
  arrowLayout->addWidget(SolidArrowImage);

  auto* lineGroup = new QGroupBox(QStringLiteral("Line"));
  auto* lineLayout = new QHBoxLayout(lineGroup);
  LineColorBox = new QPushButton;
  LineColorBox->setFixedSize(30, 20);
  LineColorBox->setToolTip(QStringLiteral("Line colour"));
  LineBox = LineTypeBox();
  lineLayout->addWidget(LineColorBox);
  lineLayout->addWidget(LineBox);

  auto* sizeGroup = new QGroupBox(QStringLiteral("Arrow Size"));
  auto* sizeLayout = new QHBoxLayout(sizeGroup);
  SizeBar = new QSlider(Qt::Horizontal);
  SizeBar->setRange(1, 10);
  SizeBar->setValue(3);
  sizeLayout->addWidget(SizeBar);
  MoveableB = new QCheckBox(QStringLiteral("Moveable"));
  DoubleArrowB = new QCheckBox(QStringLiteral("Double arrow"));

  auto* start = new QGroupBox(QStringLiteral("Start Position"));
  auto* startLayout = new QHBoxLayout(start);
  StartXE = NumberEdit();
  StartYE = NumberEdit();
  startLayout->addWidget(StartXE);
  startLayout->addWidget(StartYE);
  auto* end = new QGroupBox(QStringLiteral("End Position"));
  auto* endLayout = new QHBoxLayout(end);
  EndXE = NumberEdit();
  EndYE = NumberEdit();
  endLayout->addWidget(EndXE);
  endLayout->addWidget(EndYE);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // A button with the destructive role triggers neither accepted nor rejected, so it needs its own
  // connection.
  DeleteButton = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  // accept is virtual, so this connection runs the override below, which stores the settings.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(DeleteButton, &QPushButton::clicked, this, &TPlotLineDlg::Delete);

  auto* right = new QVBoxLayout;
  right->addWidget(lineGroup);
  right->addWidget(sizeGroup);
  right->addWidget(MoveableB);
  right->addWidget(DoubleArrowB);
  auto* top = new QHBoxLayout;
  top->addWidget(arrows);
  top->addLayout(right);
  auto* positions = new QHBoxLayout;
  positions->addWidget(start);
  positions->addWidget(end);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(positions);
  layout->addWidget(buttons);

  // The line edited is the first selected line; the others follow it.
  for (TDrawingObject& o : *scope_.Objects) {
    // The count covers selected objects of every kind, while the edited line must be an okLine.
    // One line and one rectangle selected therefore count as two.
    if (!scope_.Holds(o) || !o.Selected) continue;
    ++SelectedCount;
    if (!Line && o.Kind == okLine) Line = &o;
  }
  if (DiagramMode) {
    MoveableB->setChecked(true);
    MoveableB->hide();
  }
  if (Line) {
    // The slider holds 1 to 10, and accept stores what the slider shows: a line of size 14 is
    // shown, and on OK stored, as 10.
    SizeBar->setValue(std::clamp<int>(Line->Size, 1, 10));
    // The flag runs the other way round from the box: SingleArrow 0 means heads at both ends.
    DoubleArrowB->setChecked(Line->SingleArrow == 0);
    // Styles above 4 select the last button. The group returns null for an id it does not know,
    // hence the test.
    if (QAbstractButton* b = group->button(std::min<int>(Line->ArrowStyle, 4))) b->setChecked(true);
    // In Diagram mode this box is hidden but still set here, so accept writes the line's own lock
    // state back unchanged.
    MoveableB->setChecked(Line->Locked == 0);
    colour_ = Line->LineColor;
    // The type is corrected in the object itself, so the correction stays even if the dialog is
    // cancelled.
    Line->LineType = LineTypeIn(Line->LineType);
    LineBox->setCurrentIndex(Line->LineType - 1);
    // For a line the rectangle holds two end points, start in Left and Top, end in Right and
    // Bottom. They are not sorted, since swapping them would alter the line's course.
    StartXE->setText(QString::number(Line->Rect.Left));
    StartYE->setText(QString::number(Line->Rect.Top));
    EndXE->setText(QString::number(Line->Rect.Right));
    EndYE->setText(QString::number(Line->Rect.Bottom));
  } else {
    PlainB->setChecked(true);
  }
  ShowColour(LineColorBox, colour_);
  // One position cannot serve several objects. The disabled edits still hold the first line's
  // numbers, and accept reads them back unchanged.
  for (QLineEdit* e : {StartXE, StartYE, EndXE, EndYE}) e->setEnabled(SelectedCount <= 1);
  connect(LineColorBox, &QPushButton::clicked, this, [this] {
    // The choice works on a copy, so a cancelled one leaves colour_ as it was.
    int32_t c = colour_;
    if (PickColor && PickColor(c)) {
      colour_ = c;
      ShowColour(LineColorBox, colour_);
    }
  });
  // Connected after the widgets are loaded, so setting the initial values causes no redraws; the
  // single call below draws the first picture.
  connect(SizeBar, &QSlider::valueChanged, this, &TPlotLineDlg::DrawArrows);
  connect(DoubleArrowB, &QCheckBox::toggled, this, &TPlotLineDlg::DrawArrows);
  DrawArrows();
}

TPlotLineDlg::~TPlotLineDlg() { AppState.DialogOpen = false; }

void TPlotLineDlg::DrawArrows() {
  QPixmap pixmap(80, 110);
  pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const auto size = static_cast<int16_t>(SizeBar->value());
  for (int k = 0; k < 5; ++k) {
    // Rows are 22 pixels high with the line near the middle: y = 10, 32, 54, 76 and 98, which
    // fills the 110 pixel picture.
    const int y = 10 + 22 * k;
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, y, 76, y);
    // Row 0 is the plain line, without a head.
    if (k == 0) continue;
    // For style 3 the tip is set back by the size: at size 4 it lies at x = 72 instead of 76, and
    // the head at the other end is at 6 instead of 2.
    const int tipX = k == 3 ? 76 - size : 76;
    DrawArrowHead(p, {2, y}, {tipX, y}, size, Qt::black, static_cast<uint8_t>(k), 1);
    if (DoubleArrowB->isChecked())
      DrawArrowHead(p, {76, y}, {k == 3 ? 2 + size : 2, y}, size, Qt::black, static_cast<uint8_t>(k), 1);
  }
  // Painting has to end before the pixmap is handed to the label.
  p.end();
  SolidArrowImage->setPixmap(pixmap);
}

void TPlotLineDlg::ChooseArrowRow(int y) {
  QRadioButton* rows[5] = {PlainB, FilledB, OpenB, SimpleB, StickB};
  // A press at y = 50 gives row 2, the open arrow. Clamping sends anything above or below the rows
  // to the first or last one, and the button group unchecks the previous choice.
  rows[std::clamp(y / 22, 0, 4)]->setChecked(true);
}

bool TPlotLineDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SolidArrowImage && event->type() == QEvent::MouseButtonPress) {
    ChooseArrowRow(static_cast<QMouseEvent*>(event)->position().toPoint().y());
    // True marks the press as handled, so it goes no further.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TPlotLineDlg::accept() {
  // Without a line there is nowhere to store the settings; the dialog still closes as accepted.
  if (!Line) {
    QDialog::accept();
    return;
  }
  int style = 0;
  const QRadioButton* rows[5] = {PlainB, FilledB, OpenB, SimpleB, StickB};
  for (int k = 0; k < 5; ++k)
    if (rows[k]->isChecked()) style = k;
  Line->ArrowStyle = static_cast<uint8_t>(style);
  Line->LineColor = colour_;
  Line->Size = static_cast<int16_t>(SizeBar->value());
  Line->SingleArrow = DoubleArrowB->isChecked() ? 0 : 1;
  Line->LineType = static_cast<int16_t>(LineBox->currentIndex() + 1);
  Line->Locked = MoveableB->isChecked() ? 0 : 1;
  AppState.ModelSaved = false;
  // The numbers are read into a copy, so a bad one cannot leave the line with half a new position.
  TSmallRect r = Line->Rect;
  // The chain stops at the first bad edit, so just one message appears. The dialog then closes
  // with the line's new style kept, its old position kept, the other objects unchanged and the
  // selection still in place.
  if (!IntegerFrom(StartXE, r.Left) || !IntegerFrom(StartYE, r.Top) || !IntegerFrom(EndXE, r.Right) ||
      !IntegerFrom(EndYE, r.Bottom)) {
    QDialog::accept();
    return;
  }
  Line->Rect = r;
  for (TDrawingObject& o : *scope_.Objects) {
    if (!scope_.Holds(o)) continue;
    // In Diagram mode the lock state goes to every object in the scope, selected or not; in a plot
    // just the selected ones get it, further down.
    if (DiagramMode) o.Locked = Line->Locked;
    // The remaining selected objects take the style whatever their kind, but keep their own
    // positions.
    if (&o == Line || !o.Selected) continue;
    o.LineType = Line->LineType;
    o.ColorIndex = Line->ColorIndex;
    o.LineColor = Line->LineColor;
    o.ArrowStyle = Line->ArrowStyle;
    o.Locked = Line->Locked;
    o.Size = Line->Size;
  }
  // A plot's selection is cleared after OK, while a Diagram's stays.
  if (!DiagramMode)
    for (TDrawingObject& o : *scope_.Objects) o.Selected = 0;
  QDialog::accept();
}

void TPlotLineDlg::Delete() {
  // Selected objects of other kinds survive. Erasing moves the later elements of the vector, so
  // the stored pointer is no longer usable and is cleared next.
  std::erase_if(*scope_.Objects,
                [this](const TDrawingObject& o) { return scope_.Holds(o) && o.Selected && o.Kind == okLine; });
  Line = nullptr;
  AppState.ModelSaved = false;
  // The base accept is called directly, since there are no settings left to store.
  QDialog::accept();
}

// ---- TPlotBoxDlg ------------------------------------------------------------------------

TPlotBoxDlg::TPlotBoxDlg(TObjectScope scope, bool diagramMode, QWidget* parent)
    : QDialog(parent), DiagramMode(diagramMode), scope_(scope) {
  AppState.DialogOpen = true;
  setObjectName(QStringLiteral("PlotBoxDlg"));
  setMinimumWidth(380);  // the caption is read whole
  setWindowTitle(diagramMode ? QStringLiteral("Diagram Object Characteristics")
                             : QStringLiteral("Plot Object Characteristics"));
  PickColor = [this](int32_t& colour) { return RunSharedColorDialog(this, colour); };

  TypeGroup = new QGroupBox(QStringLiteral("Type"));
  auto* typeLayout = new QVBoxLayout(TypeGroup);
  Image2 = new QLabel;
  Image2->setFixedWidth(80);
  CurveBar = new QSlider(Qt::Horizontal);
  // The slider is a corner setting from 0 to 100; DrawFacsimile uses half of it as the radius.
  CurveBar->setRange(0, 100);
  CurveBar->setValue(2);
  CurveBar->setToolTip(QStringLiteral("Corner rounding"));
  typeLayout->addWidget(Image2);
  typeLayout->addWidget(CurveBar);

  LineGroup = new QGroupBox(QStringLiteral("Line"));
  auto* lineLayout = new QHBoxLayout(LineGroup);
  LineColorBox = new QPushButton;
  LineColorBox->setFixedSize(30, 20);
  LineColorBox->setToolTip(QStringLiteral("Line colour"));
  LineBox = LineTypeBox();
  lineLayout->addWidget(LineColorBox);
  lineLayout->addWidget(LineBox);

  FillGroup = new QGroupBox(QStringLiteral("Fill"));
  auto* fillLayout = new QGridLayout(FillGroup);
  FillColorBox = new QPushButton;
  FillColorBox->setFixedSize(30, 20);
  FillColorBox->setToolTip(QStringLiteral("Fill colour"));
  FillStyleBox = new QComboBox;
  for (const char* name : {"None", "Solid", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Vertical",
                           "Horizontal"})
    FillStyleBox->addItem(QString::fromLatin1(name));
  TransparentCB = new QCheckBox(QStringLiteral("Transparent"));
  fillLayout->addWidget(FillColorBox, 0, 0);
  fillLayout->addWidget(FillStyleBox, 0, 1);
  fillLayout->addWidget(TransparentCB, 1, 0, 1, 2);
  LockedB = new QCheckBox(QStringLiteral("Locked"));

  LocationGroup = new QGroupBox(QStringLiteral("Location"));
  auto* location = new QGridLayout(LocationGroup);
  LeftE = NumberEdit();
  TopE = NumberEdit();
  location->addWidget(new QLabel(QStringLiteral("Left")), 0, 0);
  location->addWidget(LeftE, 0, 1);
  location->addWidget(new QLabel(QStringLiteral("Top")), 1, 0);
  location->addWidget(TopE, 1, 1);
  SizeGroup = new QGroupBox(QStringLiteral("Size"));
  auto* size = new QGridLayout(SizeGroup);
  WidthE = NumberEdit();
  HeightE = NumberEdit();
  size->addWidget(new QLabel(QStringLiteral("Width")), 0, 0);
  size->addWidget(WidthE, 0, 1);
  size->addWidget(new QLabel(QStringLiteral("Height")), 1, 0);
  size->addWidget(HeightE, 1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  DeleteButton = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(DeleteButton, &QPushButton::clicked, this, &TPlotBoxDlg::Delete);

  auto* styles = new QVBoxLayout;
  styles->addWidget(LineGroup);
  styles->addWidget(FillGroup);
  auto* top = new QHBoxLayout;
  top->addWidget(TypeGroup);
  top->addLayout(styles);
  auto* places = new QHBoxLayout;
  places->addWidget(LocationGroup);
  places->addWidget(SizeGroup);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(LockedB);
  layout->addLayout(places);
  FillWindowCB = new QCheckBox(QStringLiteral("Set width to fill window"));
  FillWindowCB->setObjectName(QStringLiteral("FillWindowCB"));
  FillWindowCB->hide();
  layout->addWidget(FillWindowCB);
  layout->addWidget(buttons);
  // Connected to clicked, which setChecked does not emit, so loading a text that already has the
  // flag does not overwrite its stored width.
  connect(FillWindowCB, &QCheckBox::clicked, this, &TPlotBoxDlg::FillWindowCBClick);
  // ClientWidth stays 0 when the parent is missing or is not a Diagram form.
  if (auto* form = qobject_cast<TDiagramForm*>(parent)) ClientWidth = form->Scroll->viewport()->width();

  // Formatted text can be edited in Diagram mode only. Delete repeats this list of kinds, so the
  // two have to change together.
  const auto editable = [this](const TDrawingObject& o) {
    return o.Kind == okRectangle || o.Kind == okEllipse || o.Kind == okPicture ||
           (DiagramMode && o.Kind == okFormattedText);
  };
  for (TDrawingObject& o : *scope_.Objects) {
    if (!scope_.Holds(o) || !o.Selected) continue;
    ++SelectedCount;
    if (!Shape && editable(o)) Shape = &o;
  }
  LockedB->setVisible(!DiagramMode);
  // With several objects selected the place and size are locked, and accept uses this disabled
  // state to skip reading the edits.
  const bool one = SelectedCount < 2;
  LocationGroup->setEnabled(one);
  SizeGroup->setEnabled(one);
  if (Shape) {
    // Pictures and formatted texts offer no style choices, yet the hidden widgets are still loaded
    // below, so accept writes back what they were given.
    if (Shape->Kind == okPicture || Shape->Kind == okFormattedText) {
      TypeGroup->hide();
      LineGroup->hide();
      FillGroup->hide();
    }
    // This is a reference, so reversed edges are put in order in the object itself, even if the
    // dialog is cancelled. Left 90 and Right 40 become 40 and 90, and the width shown is 50 rather
    // than -50.
    TSmallRect& r = Shape->Rect;
    if (r.Right < r.Left) std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
    LeftE->setText(QString::number(r.Left));
    TopE->setText(QString::number(r.Top));
    WidthE->setText(QString::number(r.Right - r.Left));
    HeightE->setText(QString::number(r.Bottom - r.Top));
    LockedB->setChecked(Shape->Locked != 0);
    lineColour_ = Shape->LineColor;
    Shape->LineType = LineTypeIn(Shape->LineType);
    LineBox->setCurrentIndex(Shape->LineType - 1);
    fillColour_ = Shape->FillColor;
    FillStyleBox->setCurrentIndex(std::clamp<int>(Shape->FillStyle, 0, 7));
    TransparentCB->setChecked(Shape->Transparent != 0);
    // Size is a corner setting for rectangles alone; for other kinds the slider keeps its default
    // of 2 and is hidden.
    if (Shape->Kind == okRectangle) CurveBar->setValue(std::clamp<int>(Shape->Size, 0, 100));
    CurveBar->setVisible(Shape->Kind == okRectangle);
    if (DiagramMode && Shape->Kind == okFormattedText) {
      FillWindowCB->show();
      FillWindowCB->setChecked(Shape->FillWindowWidth != 0);
      // While the text fills the window its width is not typed by hand; FillWindowCBClick keeps
      // the same rule afterwards.
      WidthE->setEnabled(Shape->FillWindowWidth == 0);
    }
  }
  ShowColour(LineColorBox, lineColour_);
  ShowColour(FillColorBox, fillColour_);
  connect(LineColorBox, &QPushButton::clicked, this, [this] {
    int32_t c = lineColour_;
    if (PickColor && PickColor(c)) {
      lineColour_ = c;
      ShowColour(LineColorBox, c);
      DrawFacsimile();
    }
  });
  connect(FillColorBox, &QPushButton::clicked, this, [this] {
    int32_t c = fillColour_;
    if (PickColor && PickColor(c)) TakeFillColor(c);
  });
  connect(FillStyleBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Choosing "None" also resets the fill colour to white. Loading does not trigger this, because
    // the connection is made after the style has been set.
    if (index == 0) {
      fillColour_ = 0xFFFFFF;
      ShowColour(FillColorBox, fillColour_);
    }
    DrawFacsimile();
  });
  connect(CurveBar, &QSlider::valueChanged, this, &TPlotBoxDlg::DrawFacsimile);
  connect(LineBox, &QComboBox::currentIndexChanged, this, &TPlotBoxDlg::DrawFacsimile);
  DrawFacsimile();
}

TPlotBoxDlg::~TPlotBoxDlg() { AppState.DialogOpen = false; }

void TPlotBoxDlg::TakeFillColor(int32_t colour) {
  fillColour_ = colour;
  ShowColour(FillColorBox, colour);
  // The mask ignores the top byte when testing for white. Moving from "None" to "Solid" runs the
  // index handler with 1, which keeps the new colour; row 0 would have reset it to white.
  if ((colour & 0xFFFFFF) != 0xFFFFFF && FillStyleBox->currentIndex() == 0) FillStyleBox->setCurrentIndex(1);
  DrawFacsimile();
}

void TPlotBoxDlg::DrawFacsimile() {
  // Without a shape the sample falls back to the rectangle. An ellipse gets a square pixmap, since
  // its sample keeps the proportions.
  const bool ellipse = Shape && Shape->Kind == okEllipse;
  QPixmap pixmap(80, ellipse ? 80 : 45);
  pixmap.fill(palette().color(QPalette::Button));
  QPainter p(&pixmap);
  const int type = LineBox->currentIndex() + 1;
  QPen pen(WindowsColor(lineColour_), type == 2 ? 2 : 1);
  if (type == 3) pen.setStyle(Qt::DotLine);
  p.setPen(pen);
  // The order matches the rows of FillStyleBox, whose index is also the stored FillStyle, so a new
  // style has to be added to both at the same place.
  static const Qt::BrushStyle kStyles[8] = {Qt::NoBrush,   Qt::SolidPattern, Qt::BDiagPattern,
                                            Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern,
                                            Qt::VerPattern, Qt::HorPattern};
  p.setBrush(QBrush(WindowsColor(fillColour_), kStyles[std::clamp(FillStyleBox->currentIndex(), 0, 7)]));
  if (ellipse) {
    // A flat shape counts as 1 pixel, which keeps the division below away from zero.
    const int w = std::max(1, Shape->Rect.Right - Shape->Rect.Left);
    const int h = std::max(1, Shape->Rect.Bottom - Shape->Rect.Top);
    const int big = std::max(w, h);
    // The longer side becomes 60 and the other is scaled to it, then centred. A 200 by 50 ellipse
    // is drawn 60 by 15 at x = 10, y = 32. The proportions come from the stored rectangle, not
    // from numbers being typed.
    const int ew = w == big ? 60 : static_cast<int>(std::lround(60.0 * w / big));
    const int eh = h == big ? 60 : static_cast<int>(std::lround(60.0 * h / big));
    p.drawEllipse(QRect(10 + (60 - ew) / 2, 10 + (60 - eh) / 2, ew, eh));
  } else {
    const double corner = CurveBar->value() / 2.0;
    p.drawRoundedRect(QRect(QPoint(10, 10), QPoint(70, 40)), corner, corner);
  }
  p.end();
  Image2->setPixmap(pixmap);
}

void TPlotBoxDlg::accept() {
  if (!Shape) {
    QDialog::accept();
    return;
  }
  Shape->ArrowStyle = 0;
  Shape->ColorIndex = 0;
  Shape->LineColor = lineColour_;
  Shape->LineType = static_cast<int16_t>(LineBox->currentIndex() + 1);
  Shape->Locked = LockedB->isChecked() ? 1 : 0;
  Shape->FillColor = fillColour_;
  Shape->FillStyle = static_cast<int16_t>(FillStyleBox->currentIndex());
  Shape->Transparent = TransparentCB->isChecked() ? 1 : 0;
  // The slider counts for rectangles and an ellipse is set to 0; pictures and texts keep the Size
  // they had.
  if (Shape->Kind == okRectangle) Shape->Size = static_cast<int16_t>(CurveBar->value());
  if (Shape->Kind == okEllipse) Shape->Size = 0;
  if (Shape->Kind == okFormattedText) Shape->FillWindowWidth = FillWindowCB->isChecked() ? 1 : 0;
  AppState.ModelSaved = false;
  if (LocationGroup->isEnabled()) {
    int16_t left = 0, top = 0, width = 0, height = 0;
    // The numbers go to local variables first, so the rectangle is replaced whole or not at all.
    // After a bad one the dialog closes with the shape's other settings stored, but the other
    // objects are not updated and the selection remains.
    if (!IntegerFrom(LeftE, left) || !IntegerFrom(TopE, top) || !IntegerFrom(WidthE, width) ||
        !IntegerFrom(HeightE, height)) {
      QDialog::accept();
      return;
    }
    // Extents become edges again: left 10 and width 50 give a right edge of 60.
    Shape->Rect = {left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
  }
  if (SelectedCount > 1) {
    for (TDrawingObject& o : *scope_.Objects) {
      if (!scope_.Holds(o) || !o.Selected || &o == Shape) continue;
      o.LineType = Shape->LineType;
      o.LineColor = Shape->LineColor;
      o.ColorIndex = Shape->ColorIndex;
      o.FillColor = Shape->FillColor;
      o.FillStyle = Shape->FillStyle;
      // The edited shape's kind decides here, not the receiver's: with a rectangle leading, an
      // ellipse in the selection takes its Size too.
      if (Shape->Kind == okRectangle) o.Size = Shape->Size;
      if (Shape->Kind == okEllipse) o.Size = 0;
      o.ArrowStyle = 0;
      o.Locked = Shape->Locked;
    }
  }
  // Unlike the line dialog, this one clears the selection in both modes, though just within its
  // scope.
  for (TDrawingObject& o : *scope_.Objects)
    if (scope_.Holds(o)) o.Selected = 0;
  QDialog::accept();
}

void TPlotBoxDlg::FillWindowCBClick() {
  // Ticking copies the window's width into the edit, from where accept reads it. Unticking leaves
  // that number there and opens it for typing.
  if (FillWindowCB->isChecked()) WidthE->setText(QString::number(ClientWidth));
  WidthE->setEnabled(!FillWindowCB->isChecked());
}

void TPlotBoxDlg::Delete() {
  std::erase_if(*scope_.Objects, [this](const TDrawingObject& o) {
    return scope_.Holds(o) && o.Selected &&
           (o.Kind == okRectangle || o.Kind == okEllipse || o.Kind == okPicture ||
            (DiagramMode && o.Kind == okFormattedText));
  });
  // The erase moved or removed the element this pointed to, so the pointer is dropped before
  // anything can use it.
  Shape = nullptr;
  AppState.ModelSaved = false;
  QDialog::accept();
}

// ---- TAllignDlg -------------------------------------------------------------------------

TAllignDlg::TAllignDlg(int32_t selectedCount, QWidget* parent)
    : QDialog(parent), SelectedCount(selectedCount) {
  setObjectName(QStringLiteral("AllignDlg"));
  setWindowTitle(QStringLiteral("Alignment"));
  auto* horizontal = new QGroupBox(QStringLiteral("Horizontal"));
  auto* hLayout = new QVBoxLayout(horizontal);
  // The position in this list is the value reported in AlignHorizontal, 0 being no change. The
  // layout makes the buttons children of their group box, so each group keeps its own single
  // choice.
  for (const char* name : {"No change", "Left sides", "Right sides", "Centers", "Space Equally"}) {
    Horizontal.push_back(new QRadioButton(QString::fromLatin1(name)));
    hLayout->addWidget(Horizontal.back());
  }
  auto* vertical = new QGroupBox(QStringLiteral("Vertical"));
  auto* vLayout = new QVBoxLayout(vertical);
  for (const char* name : {"No change", "Tops", "Bottoms", "Centers", "Space Equally"}) {
    Vertical.push_back(new QRadioButton(QString::fromLatin1(name)));
    vLayout->addWidget(Vertical.back());
  }
  Horizontal[0]->setChecked(true);
  Vertical[0]->setChecked(true);
  // Equal spacing needs at least one object between two outer ones, hence more than two.
  Horizontal[4]->setEnabled(selectedCount > 2);
  Vertical[4]->setEnabled(selectedCount > 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* groups = new QHBoxLayout;
  groups->addWidget(horizontal);
  groups->addWidget(vertical);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(buttons);
}

void TAllignDlg::accept() {
  // Both groups have five choices, so one loop reads them. After Cancel this does not run, and
  // both results stay 0, no change.
  for (int k = 0; k < 5; ++k) {
    if (Horizontal[static_cast<std::size_t>(k)]->isChecked()) AlignHorizontal = k;
    if (Vertical[static_cast<std::size_t>(k)]->isChecked()) AlignVertical = k;
  }
  QDialog::accept();
}

}  // namespace kyv
