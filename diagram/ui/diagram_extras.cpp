// Places the drop-down boxes and buttons of a Diagram window where the lists
// say, and the mouse handling that sets them up.

#include "diagram/ui/diagram_extras.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>

#include "core/text_letters.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_windows.h"
#include "diagram/ui/button_dialogs.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/plot_button.h"
#include "platform/qt/drawn_icon.h"

namespace kyv {

// Puts the extra controls on a Diagram window's canvas: drop-down boxes, plot buttons, Save, Load
// and Help in the main window, and Help, Home and Up a Level in a child. PlaceDiagramExtras is the
// entry: a fixed button is created on first use, found again by object name, and refreshed from
// its record in Diagram at later calls. Event filters and drag callbacks write the user's changes
// back to those records, so the next paint shows them. Home and Up a Level differ: FormResize
// holds them in the corner until they have a place of their own, and StoreChildPlaces copies that
// place into the records.
TDiagramFormExtras DiagramFormExtras;

namespace {

// Set on a Home or Up a Level button once it has its own place, from a drag or from a model file.
// FormResize then leaves the button alone, and StoreChildPlaces saves its rectangle instead of
// zeros.
constexpr const char* kMovedProperty = "kyvMoved";

// Resizes of a child window place its navigation buttons.
class TResizeWatch : public QObject {
 public:
  // Parented to the form, so the filter is deleted together with the form it points to.
  TResizeWatch(TDiagramForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) FormResize(*form_);
    return false;
  }

 private:
  TDiagramForm* form_;
};

// The right button on a fixed button in edit mode sets it up.
class TSetupWatch : public QObject {
 public:
  TSetupWatch(TDiagramForm* form, QPushButton* button, std::function<void()> setup)
      : QObject(button), form_(form), setup_(std::move(setup)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    // The event type is checked first, which makes the cast to QMouseEvent valid. In use mode the
    // press passes on to the button.
    if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton || !form_->EditMode()) return false;
    setup_();
    return true;
  }

 private:
  TDiagramForm* form_;
  std::function<void()> setup_;
};

// Save: an empty caption hides the button; Load keeps an empty button shown.
void AskInputButtonCaption(TDiagramForm& form, TDiagramButton& button, int32_t message, bool emptyHides) {
  // Works on a copy, so Cancel, for which AskCaption returns false, leaves the record as it was.
  std::string caption = button.Caption;
  if (!DiagramFormExtras.AskCaption || !DiagramFormExtras.AskCaption(message, caption)) return;
  if (caption.empty() && emptyHides) button.Visible = false;
  else
    button.Caption = CutToCharacters(caption, 255);
  form.Relayout();
}

// The object name identifies a button among the canvas's direct children, so calls with the same
// name return the same button and the caption counts only at creation. A new button starts hidden;
// the caller decides when to show it.
QPushButton* FixedButton(TDiagramForm& form, const char* name, const QString& caption) {
  if (auto* b = form.Canvas->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
    return b;
  auto* b = new QPushButton(caption, form.Canvas);
  b->setObjectName(QString::fromLatin1(name));
  // Enter presses the focused button, as Space does.
  b->setAutoDefault(true);
  b->hide();
  return b;
}

// The Help button's picture: a question mark in a blue disc.
const QIcon& HelpPicture() {
  static const QIcon icon = DrawnIcon([](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    p.drawEllipse(QRect(1, 1, 14, 14));
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
  });
  return icon;
}

// A Help button with its picture or without; the picture takes 20 pixels more.
void ShowHelpPicture(QPushButton* b, bool shown) {
  b->setIcon(shown ? HelpPicture() : QIcon());
  // The 20 pixels are added to the present width, so the caller must have set the plain width just
  // before; two calls in a row would widen the button twice.
  b->resize(b->width() + (shown ? 20 : 0), b->height());
}

// The first call wires the button up; later ones only bring caption, size and place up to date.
// The addresses of `state` and `command` are kept in the callbacks, so both must outlive the
// button.
void PlaceInputButton(TDiagramForm& form, const char* name, const TDiagramButton& state,
                      const std::function<void()>* command, int designWidth, QRect& extent) {
  QPushButton* b = FixedButton(form, name, QString::fromStdString(state.Caption));
  // Without this mark each paint would add another connection and more filters, and one click
  // would run the command several times.
  if (!b->property("kyvConnected").toBool()) {
    b->setProperty("kyvConnected", true);
    QObject::connect(b, &QPushButton::clicked, b, [command, &form] {
      // The hook is read through its pointer at the click, so a command assigned after the button
      // was made still takes effect.
      if (!form.EditMode() && *command) (*command)();
    });
    TDiagramButton* state_ = const_cast<TDiagramButton*>(&state);
    std::function<void()> setup;
    // The address of the record, not the object name, decides the set-up: Save and Load ask for a
    // caption, anything else opens the Help dialog.
    if (state_ == &Diagram.SaveButton) {
      setup = [&form] { AskInputButtonCaption(form, Diagram.SaveButton, 632, true); };
      b->setToolTip(QStringLiteral("Save Current Inputs"));
    } else if (state_ == &Diagram.LoadButton) {
      setup = [&form] { AskInputButtonCaption(form, Diagram.LoadButton, 633, false); };
      b->setToolTip(QStringLiteral("Read Input File"));
    } else {
      setup = [&form] { HelpButtonSetup(form); };
    }
    b->installEventFilter(new TSetupWatch(&form, b, setup));
    WatchFixedButtonDrag(form, b, [state_](QPoint place) {
      state_->Left = place.x();
      state_->Top = place.y();
    });
  }
  b->setText(QString::fromStdString(state.Caption));
  const bool shown = state.Visible && !Diagram.DiagramEmpty;
  b->setVisible(shown);
  if (!shown) return;
  // The wider of design width and caption plus four spaces: with 67 and a text measuring 90 the
  // button becomes 90 wide. This also takes back the 20 pixels that ShowHelpPicture added at the
  // previous paint.
  b->resize(std::max(designWidth, b->fontMetrics().horizontalAdvance(b->text() + QStringLiteral("    "))), 25);
  if (&state == &Diagram.HelpButton) ShowHelpPicture(b, DiagramButtonSettings.HelpShowBitmap);
  b->move(state.Left, state.Top);
  extent |= b->geometry();
}

// A child window's own Help button, set up and dragged as the main one's.
void PlaceChildHelpButton(TDiagramForm& form, QRect& extent) {
  TChildWindowState* child = ChildWindowState(form.WindowNumber);
  if (!child) return;
  QPushButton* b = FixedButton(form, "HelpButton", QString::fromStdString(child->Help.Caption));
  if (!b->property("kyvConnected").toBool()) {
    b->setProperty("kyvConnected", true);
    QObject::connect(b, &QPushButton::clicked, b, [&form] {
      // Looked up again at the click: ChildWindows can be resized in the meantime, which would
      // leave a pointer kept from the first paint stale.
      const TChildWindowState* c = ChildWindowState(form.WindowNumber);
      if (!form.EditMode() && c && DiagramFormExtras.ShowChildHelpFile)
        DiagramFormExtras.ShowChildHelpFile(form, c->HelpFileName);
    });
    b->installEventFilter(new TSetupWatch(&form, b, [&form] { HelpButtonSetup(form); }));
    WatchFixedButtonDrag(form, b, [&form](QPoint place) {
      if (TChildWindowState* c = ChildWindowState(form.WindowNumber)) {
        // Clamped before the cast to 16 bits: -12 is stored as 0 and 40000 as 32767, where the
        // bare cast would wrap.
        c->Help.Left = static_cast<int16_t>(std::clamp(place.x(), 0, 32767));
        c->Help.Top = static_cast<int16_t>(std::clamp(place.y(), 0, 32767));
      }
    });
  }
  b->setText(QString::fromStdString(child->Help.Caption));
  b->setVisible(child->Help.Visible);
  if (!child->Help.Visible) return;
  b->resize(std::max(67, b->fontMetrics().horizontalAdvance(b->text() + QStringLiteral("    "))), 25);
  ShowHelpPicture(b, !child->Help.GlyphEmpty);
  b->move(child->Help.Left, child->Help.Top);
  extent |= b->geometry();
}

void ShowForm(TDiagramForm* form) {
  if (!form) return;
  form->show();
  form->raise();
  if (form->mdiArea()) form->mdiArea()->setActiveSubWindow(form);
}

}  // namespace

QAction* AddDiagramTool(TDiagramForm& form, const char* name, const QString& caption, const QString& hint) {
  auto* action = new QAction(caption, form.ToolBar);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  // The picture: the caption's first letters in a small frame.
  action->setIcon(DrawnIcon([letters = caption.left(2)](QPainter& p) {
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 2, 15, 11));
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 2, 16, 12), Qt::AlignCenter, letters);
  }));
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(23, 22);
  button->setAutoRaise(true);
  if (auto* grid = qobject_cast<QGridLayout*>(form.ToolBar->layout())) {
    // Counts the tool buttons already there, the close button beside the grip included, before the
    // new one joins. With just the nine tools TDiagramForm makes, n is 10 and the button goes to
    // row 6, column 0; the next goes to column 1.
    const int n = static_cast<int>(form.ToolBar->findChildren<QToolButton*>().size());
    grid->addWidget(button, 1 + n / 2, n % 2);
  } else {
    button->setParent(form.ToolBar);
  }
  // The tool bar floats in no layout of its parent, so it has to be told to grow around the new
  // button.
  form.ToolBar->adjustSize();
  return action;
}

namespace {

bool StoredPlace(const TSmallRect& r) { return r.Left != 0 || r.Top != 0; }

// A model file's places and captions of a child window's Home and Up a Level
// buttons; a button stored at (0, 0) keeps its place in the corner.
void ApplyStoredChildButtons(const TDiagramForm& form, QPushButton* up, QPushButton* home) {
  // Window numbers start at 1, so window 3 reads entry 2. A negative number becomes a very large
  // one in the cast and fails the upper bound.
  const auto n = static_cast<std::size_t>(form.WindowNumber);
  if (n < 1 || n > Diagram.ChildWindows.size()) return;
  const TChildWindowState& c = Diagram.ChildWindows[n - 1];
  const TChildWindowState defaults;
  for (auto [button, place, caption, standard] :
       {std::tuple{home, c.Home, c.HomeCaption, defaults.HomeCaption},
        std::tuple{up, c.Up, c.UpCaption, defaults.UpCaption}}) {
    if (caption != standard) button->setText(QString::fromStdString(caption));
    if (!StoredPlace(place)) continue;
    button->move(place.Left, place.Top);
    // An empty or reversed rectangle gives only the position. {10, 20, 90, 45} makes the button 80
    // x 25 at (10, 20).
    if (place.Right > place.Left && place.Bottom > place.Top)
      button->resize(place.Right - place.Left, place.Bottom - place.Top);
    button->setProperty(kMovedProperty, true);
  }
}

// Window n goes to entry n - 1, and the list is grown when it is too short. A hot area without a
// window is skipped and keeps the record it had.
void StoreChildPlaces() {
  for (std::size_t n = 1; n <= Diagram.HotAreas.size(); ++n) {
    const THotAreaForm* form = HotAreaWindow(static_cast<int32_t>(n));
    if (!form) continue;
    if (Diagram.ChildWindows.size() < n) Diagram.ChildWindows.resize(n);
    TChildWindowState& c = Diagram.ChildWindows[n - 1];
    // A window never placed (not shown, nothing stored) has no place to keep.
    if (form->testAttribute(Qt::WA_Moved) || form->testAttribute(Qt::WA_Resized)) {
      const QRect g = form->geometry();
      c.Left = static_cast<int16_t>(g.left());
      c.Top = static_cast<int16_t>(g.top());
      c.Width = static_cast<int16_t>(g.width());
      c.Height = static_cast<int16_t>(g.height());
    }
    const auto* home = form->Canvas->findChild<QPushButton*>(QStringLiteral("HomeButton"), Qt::FindDirectChildrenOnly);
    const auto* up = form->Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"), Qt::FindDirectChildrenOnly);
    for (auto [button, place, caption] : {std::tuple{home, &c.Home, &c.HomeCaption}, std::tuple{up, &c.Up, &c.UpCaption}}) {
      // A button not created yet leaves its part of the record untouched.
      if (!button) continue;
      *caption = button->text().toStdString();
      // A button in its corner is stored at (0, 0): it follows the window's size.
      const QRect b = button->geometry();
      *place = button->property(kMovedProperty).toBool()
                   ? TSmallRect{static_cast<int16_t>(b.left()), static_cast<int16_t>(b.top()),
                                static_cast<int16_t>(b.left() + b.width()), static_cast<int16_t>(b.top() + b.height())}
                   : TSmallRect{0, 0, 0, 0};
    }
  }
  StoreToolBarPlaces();
}

}  // namespace

void InstallChildWindowPlaces() { StoreChildWindowPlaces = &StoreChildPlaces; }

// Up a Level and Home are wired up at the first call for a child, recognised by UpaLevelBtn not
// being on the canvas yet; later calls only correct whether Up is shown. Neither of the two is
// added to `extent`.
void PlaceDiagramExtras(TDiagramForm& form, QRect& extent) {
  AddButtonTools(form);
  PlaceDropDowns(form, extent);
  PlacePlotButtons(form, extent);
  if (form.WindowNumber == 0) {
    PlaceInputButton(form, "SaveButton", Diagram.SaveButton, &DiagramFormExtras.SaveInputs, 67, extent);
    PlaceInputButton(form, "LoadButton", Diagram.LoadButton, &DiagramFormExtras.LoadInputs, 69, extent);
    PlaceInputButton(form, "HelpButton", Diagram.HelpButton, &DiagramFormExtras.ShowHelpFile, 67, extent);
    return;
  }
  PlaceChildHelpButton(form, extent);
  // A window opened from the main one has no level between: Home is the way up.
  const bool upShown = form.ParentWindow != 0;
  if (auto* up = form.Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"))) {
    // True just when the shown state is wrong, so FormResize runs on a change and not at each
    // paint.
    if (up->isHidden() == upShown) {
      up->setVisible(upShown);
      FormResize(form);
    }
    return;
  }
  QPushButton* up = FixedButton(form, "UpaLevelBtn", QStringLiteral("Up"));
  up->setToolTip(QStringLiteral("Up a Level"));
  QObject::connect(up, &QPushButton::clicked, &form, [&form] { UpaLevelBtnClick(form); });
  up->setVisible(upShown);
  // Their captions come from the right button in edit mode, empty or not.
  for (auto [button, message] :
       {std::pair{up, kMsgUpButtonCaption},
        std::pair{FixedButton(form, "HomeButton", {}), kMsgHomeButtonCaption}}) {
    button->installEventFilter(new TSetupWatch(&form, button, [&form, button, message] {
      std::string caption = button->text().toStdString();
      if (!DiagramFormExtras.AskCaption || !DiagramFormExtras.AskCaption(message, caption)) return;
      button->setText(QString::fromStdString(caption));
      button->resize(std::max(23, button->fontMetrics().horizontalAdvance(button->text() + QStringLiteral("    "))),
                     button->height());
      // Up stands to the left of Home by Home's width, so a new caption width means aligning both
      // again.
      FormResize(form);
    }));
  }
  for (QPushButton* button : {up, FixedButton(form, "HomeButton", {})})
    WatchFixedButtonDrag(form, button, [button](QPoint) { button->setProperty(kMovedProperty, true); });
  // Stored places come before FormResize, which then skips the buttons marked here as moved.
  ApplyStoredChildButtons(form, up, FixedButton(form, "HomeButton", {}));
  form.Scroll->viewport()->installEventFilter(new TResizeWatch(&form));
  FormResize(form);
}

// References pick the child's record or the main window's, so the code below serves both. Values
// are written only when the dialog is accepted.
void HelpButtonSetup(TDiagramForm& form) {
  THelpButtonInfoDlg dialog(&form);
  TDiagramButtonSettings& s = DiagramButtonSettings;
  TChildWindowState* child = ChildWindowState(form.WindowNumber);
  std::string& caption = child ? child->Help.Caption : Diagram.HelpButton.Caption;
  std::string& file = child ? child->HelpFileName : s.HelpFileName;
  bool& visible = child ? child->Help.Visible : Diagram.HelpButton.Visible;
  dialog.Caption = caption;
  dialog.FileName = file;
  dialog.ShowBitmap = child ? !child->Help.GlyphEmpty : s.HelpShowBitmap;
  dialog.FormActivate();
  if (dialog.exec() == QDialog::Accepted) {
    caption = dialog.Caption;
    QString name = QString::fromStdString(dialog.FileName).trimmed();
    // Without a file the button goes; the file it had stays.
    if (name.isEmpty()) visible = false;
    else file = name.toStdString();
    // The two records hold the picture in opposite senses: GlyphEmpty true and HelpShowBitmap
    // false both mean no picture.
    if (child) child->Help.GlyphEmpty = !dialog.ShowBitmap;
    else s.HelpShowBitmap = dialog.ShowBitmap;
  }
  form.Relayout();
}

void FormResize(TDiagramForm& form) {
  auto* home = qobject_cast<QPushButton*>(
      form.Canvas->findChild<QPushButton*>(QStringLiteral("HomeButton"), Qt::FindDirectChildrenOnly));
  auto* up = form.Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"), Qt::FindDirectChildrenOnly);
  const QWidget* view = form.Scroll->viewport();
  // Canvas coordinates of the visible corner: scroll position plus viewport size. A 400-wide
  // viewport scrolled by 50 ends at 450, so a 60-wide Home lands at 390 and a 40-wide Up at 350.
  const int right = form.Scroll->horizontalScrollBar()->value() + view->width();
  const int bottom = form.Scroll->verticalScrollBar()->value() + view->height();
  const int homeWidth = home ? home->width() : 0;
  if (home && !home->isHidden() && !home->property(kMovedProperty).toBool())
    home->move(right - homeWidth, bottom - home->height());
  // A hidden Up a Level keeps its corner place for when its window is opened
  // from another child.
  if (up && !up->property(kMovedProperty).toBool())
    up->move(right - homeWidth - up->width(), bottom - up->height());
}

// Window 3 looks at areas[2]; if that has AccessedFrom 1, window 1 is shown. A value of 0, a
// number out of range or a window that does not exist leads to the main window.
void UpaLevelBtnClick(TDiagramForm& form) {
  TDiagramForm* target = nullptr;
  const auto& areas = Diagram.HotAreas;
  // The hot area whose window this is, then the window its area lies in.
  if (form.WindowNumber >= 1 && form.WindowNumber <= static_cast<int32_t>(areas.size())) {
    const int32_t from = areas[static_cast<std::size_t>(form.WindowNumber - 1)].AccessedFrom;
    if (from >= 1 && from <= static_cast<int32_t>(areas.size())) target = HotAreaWindow(from);
  }
  if (!target) target = MainDiagramForm();
  ShowForm(target);
  form.close();
}

}  // namespace kyv
