// The main window: the frame of the document windows, its menus and tool bar,
// the idle refresh, Escape, the calculation commands and exit.

#include "app/ui/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "app/new_problem.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/ui/about_box.h"
#include "app/ui/command_table.h"
#include "app/ui/constants_dialog.h"
#include "app/ui/diagram_calculate.h"
#include "app/ui/equations_window.h"
#include "app/ui/find_dialogs.h"
#include "app/ui/help_dialog.h"
#include "app/ui/macro_host.h"
#include "app/ui/model_commands.h"
#include "app/ui/plot_edit_commands.h"
#include "app/ui/plot_menu_commands.h"
#include "app/ui/preferences_dialog.h"
#include "app/ui/small_dialogs.h"
#include "app/user_library.h"
#include "compiler/compile_driver.h"
#include "compiler/reference_compile.h"
#include "compiler/solved_blocks.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/tab_width.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "diagram/diagram_input.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "macros/ui/macro_window.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_renderer.h"
#include "plots/ui/xyz_band_painter.h"
#include "results/ui/debug_window.h"
#include "results/ui/format_window.h"
#include "results/ui/solution_window.h"
#include "results/ui/unit_system_dialog.h"
#include "solver/first_pass.h"
#include "solver/min_max.h"
#include "solver/solver_services.h"
#include "solver/ui/new_constant_dialog.h"
#include "solver/ui/solve_table_dialog.h"
#include "solver/ui/tolerances_dialog.h"
#include "solver/ui/uncertainty_dialogs.h"
#include "solver/ui/unit_conversion_dialog.h"
#include "solver/units.h"
#include "tables/table_model.h"
#include "tables/ui/table_edit_commands.h"
#include "tables/ui/table_window.h"

namespace kyv {

// Drives the application's main window: it builds the menus and tool bar, holds the document
// windows in an MDI area and runs the user's commands. The constructor builds the frame,
// FormCreate reads settings and installs hooks, and CreateDocumentWindows fills the WindowSlots
// table by which the commands find their windows. A command typically takes a TBusyScope, commits
// typed entries, sets flags in the shared Solver and Compile states, compiles, and then tests
// Err.CalcErrorCode or Compile.SolutionAvailable. Item states follow ActiveChildForm and those
// shared states, refreshed by the idle timer and as menus open. An exception that escapes a
// command or an event handler ends in FatalExit, which rescues the model before leaving.
TKYV_D* KYV_D = nullptr;

namespace {

// Milliseconds between two idle refreshes, so item states and the active window are brought up to
// date six or seven times a second. Work added to Idle is paid for at that rate.
constexpr int kIdleInterval = 150;
// The command a menu item or tool-bar button runs, by its menu item's name.
constexpr const char* kCommandProperty = "kyvCommand";

// A button's picture, and the same faded to pale grey for the button while
// its command is unavailable, so that the two cannot be taken for each other.
QIcon ButtonIcon(const QPixmap& picture) {
  // The conversion to 32-bit ARGB lays a scan line out as an array of QRgb, which the cast in the
  // loop below relies on. With another format the loop would read and write the wrong bytes.
  QImage faded = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < faded.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
    for (int x = 0; x < faded.width(); ++x) {
      // Squeezes the grey range 0 to 255 into 150 to 230: black becomes 150 and white 150 + 255 *
      // 80 / 255 = 230. The next line cuts the opacity to 55 percent, so an opaque 255 becomes 140
      // while transparent pixels stay transparent.
      const int gray = 150 + qGray(line[x]) * 80 / 255;
      line[x] = qRgba(gray, gray, gray, qAlpha(line[x]) * 55 / 100);
    }
  }
  QIcon icon(picture);
  // With a pixmap registered for the disabled mode, Qt shows it by itself whenever the action is
  // disabled. The refresh code therefore only switches the action and leaves the icon alone.
  icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
  return icon;
}

// A small picture of a few letters for a tool-bar button without an image.
QIcon LetterIcon(const QString& letters) {
  QPixmap pixmap(28, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QFont f = p.font();
  // Three letters such as "Chk" get 9 pixels to fit the 28 pixel width, one or two letters get 11,
  // and the lone "=" gets 18 because it would look lost at the text size. The length test comes
  // first.
  f.setPixelSize(letters.size() > 2 ? 9 : letters == "=" ? 18 : 11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 128));
  p.drawText(pixmap.rect(), Qt::AlignCenter, letters);
  return ButtonIcon(pixmap);
}

// Small pictures for the buttons whose meaning every desktop user knows;
// the others keep their letters.
QIcon PictureIcon(const std::string& name, const QString& letters) {
  QPixmap pixmap(28, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPen outline(QColor(60, 60, 60), 1);
  // Draws a white sheet with ruled lines, the first 4 below the top, then every 3, stopping short
  // of the bottom margin of 2. For the sheet at top 2 with height 15 that gives lines at 6, 9 and
  // 12. It leaves its own pen and brush set, so a caller that draws on must set them again.
  auto page = [&](QRectF r) {
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 160), 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
      p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  };
  auto axes = [&] {
    p.setPen(QPen(QColor(40, 40, 40), 1.4));
    p.drawLine(QPointF(6, 3), QPointF(6, 20));
    p.drawLine(QPointF(6, 20), QPointF(24, 20));
  };
  // The picture is chosen by the button's own name, not by its command's. A name without a branch
  // here falls through to the letters, so a new button needs no drawing to work.
  if (name == "OpenButton") {
    p.setPen(outline);
    p.setBrush(QColor(230, 190, 80));
    p.drawPolygon(QPolygonF({{4, 7}, {11, 7}, {13, 9}, {24, 9}, {24, 20}, {4, 20}}));
    p.setBrush(QColor(250, 215, 110));
    p.drawPolygon(QPolygonF({{4, 20}, {8, 12}, {27, 12}, {24, 20}}));
  } else if (name == "SaveButton1") {
    p.setPen(outline);
    p.setBrush(QColor(40, 70, 150));
    p.drawRect(QRectF(6, 3, 17, 18));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 12, 11, 9));
    p.setBrush(QColor(190, 190, 200));
    p.drawRect(QRectF(10, 3, 9, 6));
  } else if (name == "Printbutton1") {
    page(QRectF(9, 2, 10, 9));
    p.setPen(outline);
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(4, 10, 20, 8), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 15, 10, 6));
  } else if (name == "Cutbutton1") {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(QPointF(9, 3), QPointF(17, 15));
    p.drawLine(QPointF(19, 3), QPointF(11, 15));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(180, 30, 30), 1.6));
    p.drawEllipse(QPointF(9, 18), 3.2, 3.2);
    p.drawEllipse(QPointF(19, 18), 3.2, 3.2);
  } else if (name == "CopyButton1") {
    page(QRectF(5, 2, 12, 15));
    // Drawn second so that its white fill covers the corner of the first sheet and the two look
    // stacked.
    page(QRectF(11, 7, 12, 15));
  } else if (name == "PasteButton1") {
    p.setPen(outline);
    p.setBrush(QColor(170, 120, 60));
    p.drawRoundedRect(QRectF(5, 4, 16, 18), 2, 2);
    page(QRectF(9, 8, 12, 13));
    p.setPen(outline);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(9, 2, 8, 4));
  } else if (name == "CheckButton1") {
    p.setPen(QPen(QColor(0, 140, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{7, 12}, {12, 18}, {22, 5}}));
  } else if (name == "NewPlotButton1" || name == "OverlayPlotButton1") {
    axes();
    p.setPen(QPen(QColor(0, 0, 200), 1.5));
    QPainterPath curve(QPointF(7, 18));
    curve.cubicTo(QPointF(12, 17), QPointF(15, 6), QPointF(23, 5));
    p.drawPath(curve);
    // The overlay button is the new-plot picture with a second, red line, so both share the axes
    // and the blue curve drawn above.
    if (name == "OverlayPlotButton1") {
      p.setPen(QPen(QColor(200, 0, 0), 1.5));
      p.drawLine(QPointF(7, 12), QPointF(23, 15));
    }
  } else if (name == "PropertyPlotButton1") {
    axes();
    p.setPen(QPen(QColor(0, 0, 200), 1.5));
    QPainterPath dome(QPointF(8, 19));
    dome.cubicTo(QPointF(10, 2), QPointF(18, 2), QPointF(22, 19));
    p.drawPath(dome);
  } else {
    // The empty pixmap prepared above is dropped here; LetterIcon paints one of its own.
    return LetterIcon(letters);
  }
  return ButtonIcon(pixmap);
}

// The widget of a document window that takes the keyboard: the one that had
// it last, else the first that accepts it.
QWidget* FocusTarget(TGForm* form) {
  // A form without an inner widget takes the focus itself, and so does one in which nothing
  // accepts it. The result is therefore non-null for a non-null form, and ShowForm can call
  // setFocus on it directly.
  QWidget* inner = form->widget();
  if (!inner) return form;
  if (QWidget* last = inner->focusWidget()) return last;
  if (inner->focusPolicy() != Qt::NoFocus) return inner;
  // The search goes through the children at every depth. It tests isHidden and not isVisible,
  // because a child of a window that is not yet on the screen is not visible although nobody hid
  // it, and it should still be able to take the focus.
  for (QWidget* w : inner->findChildren<QWidget*>())
    if ((w->focusPolicy() & Qt::ClickFocus) && !w->isHidden()) return w;
  return form;
}

bool ClipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && !clipboard->text().isEmpty();
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------

TKYV_D::TKYV_D(QWidget* parent) : QMainWindow(parent) {
  // Callbacks that capture no window, such as the progress and tab-width ones, find it through
  // this pointer and test it for null. The destructor sets it back to null if it still points
  // here.
  KYV_D = this;
  setObjectName("KYV_D");
  setWindowIcon(ProgramIcon());
  MdiArea = new QMdiArea(this);
  MdiArea->setBackground(QColor(128, 128, 128));
  // A window that lies partly beyond the area's edge stays within reach.
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The viewport, not the area itself, has the size the document windows are laid out in. Its
  // resize events are what eventFilter below uses to keep a filling window filling.
  MdiArea->viewport()->installEventFilter(this);
  setCentralWidget(MdiArea);
  // The menus must exist before BuildToolBar runs: each button looks up its menu item by name and
  // triggers it, and a name not found would leave the button without a connection.
  BuildMenus();
  InstallMacroWindowCommands();
  BuildToolBar();
  FindDialog = new TFindDialog(this);
  ReplaceDialog = new TReplaceDialog(this);
  FindDialog->ReplaceDialog = ReplaceDialog;
  ReplaceDialog->FindDialog = FindDialog;
  // Qt also sends this signal with a null window when no subwindow is active any more. The cast
  // then gives null and ActiveChildForm keeps the last form, so a command still knows which window
  // it was meant for.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* w) {
    if (auto* form = qobject_cast<TGForm*>(w)) ActiveChildForm = form;
  });
  // Installed on the application, so the hook sees events before the widgets they are sent to. The
  // window is its parent, which gives the hook its lifetime and is also how its eventFilter finds
  // the window again.
  qApp->installEventFilter(new TMessageHook(this));
  IdleTimer.setInterval(kIdleInterval);
  connect(&IdleTimer, &QTimer::timeout, this, [this] { Idle(); });
  connect(&AutoSaveTimer, &QTimer::timeout, this,
          [this] { RunCommand([this] { AutoSaveTimerTimer(); }); });
  resize(1000, 720);
}

// Takes back the registrations that would otherwise reach a destroyed window. The model views and
// the equation document are cleared only if they still point to this window's objects, so that a
// replacement registered meanwhile is left in place.
TKYV_D::~TKYV_D() {
  if (KYV_D == this) KYV_D = nullptr;
  CompileSteps.ShowProgressWindow = nullptr;
  if (&ModelViews() == this) SetModelViews(nullptr);
  if (EquationForm && &EquationDocument() == EquationForm) SetEquationDocument(nullptr);
  TUnitSysDlg::EquationsChanged = nullptr;
  FreeUnitsList();
}

// Makes a menu item and files it in items_ under its name, which is how the rest of the code
// reaches it. A handler runs inside RunCommand, so an exception from it does not travel into Qt.
// With a null handler the item is created without a connection, and the caller may attach its own,
// as the Edit menu does.
QAction* TKYV_D::AddItem(QMenu* menu, const std::string& name, const QString& caption,
                         const QKeySequence& shortcut, void (TKYV_D::*handler)()) {
  auto* action = menu->addAction(caption);
  action->setObjectName(QString::fromStdString(name));
  // SetEnabled reads this property back to ask whether the command is built. For a menu item it is
  // the item's own name; for a tool-bar button it is the name of the menu item behind it.
  action->setProperty(kCommandProperty, QString::fromStdString(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (handler)
    connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  action->setEnabled(CommandBuilt(name));
  items_[name] = action;
  return action;
}

// Returns the caption with an ampersand before a letter that none of the siblings uses as its key.
// With the siblings "&Open" and "&Save", the caption "Save copy" finds S taken, skips the letters
// inside the word and becomes "Save &copy". The caption passed in is plain text, not one that
// already carries a key mark.
QString CaptionWithFreeKey(const QString& caption, const QList<QAction*>& siblings) {
  QString taken;
  for (const QAction* a : siblings) {
    const QString t = a->text();
    // A doubled ampersand in a menu text is a literal one and marks no key, so both characters are
    // skipped together. An ampersand at the very end has no letter after it and is not looked at.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != '&') continue;
      if (t[i + 1] != '&') taken += t[i + 1].toUpper();
      ++i;
    }
  }
  qsizetype key = -1;
  // The first pass accepts only letters or digits that begin a word, the second takes the first
  // free one anywhere. The condition on key in the inner loop ends the pass at the first hit.
  for (const bool wordStart : {true, false}) {
    for (qsizetype i = 0; i < caption.size() && key < 0; ++i) {
      const QChar c = caption[i];
      if (!c.isLetterOrNumber() || taken.contains(c.toUpper())) continue;
      if (wordStart && i > 0 && caption[i - 1].isLetterOrNumber()) continue;
      key = i;
    }
    if (key >= 0) break;
  }
  QString shown;
  // If S and O are both taken, the caption "SO" becomes "&1 SO". When the digits 1 to 9 are taken
  // as well, the caption is returned without a key.
  if (key < 0) {
    // No letter of it is free: a number in front, as the recent files have.
    for (char digit = '1'; digit <= '9' && shown.isEmpty(); ++digit)
      if (!taken.contains(QChar(digit))) shown = QString("&") + digit + ' ';
  }
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (i == key) shown += '&';
    shown += caption[i];
    // A literal ampersand has to be doubled or Qt would take it as a key mark: "R&D" is passed on
    // as "R&&D" apart from the key put in. The key position is a letter or digit, so the two
    // insertions cannot fall on the same character.
    if (caption[i] == '&') shown += '&';
  }
  return shown;
}

// Gives null for an unknown name. The menu refresh methods below use the result for the Edit items
// without testing it, so those names must stay registered in BuildMenus.
QAction* TKYV_D::Item(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

// An item becomes available only if the caller wants it and its command is built, so a refresh
// cannot switch on a command the program does not offer. For "SolveTableButton1" the second test
// is made with "SolveTable1". An unknown name is ignored.
void TKYV_D::SetEnabled(const std::string& name, bool on) {
  QAction* a = Item(name);
  if (a) a->setEnabled(on && CommandBuilt(FromQString(a->property(kCommandProperty).toString())));
}

// Most items are wired to a member function through AddItem. The Edit items are instead connected
// several times, once for each kind of window, and each connection first checks the active window,
// so that one click or key press acts on the window in front. Items added without a handler and
// not connected here have no effect of their own from this method.
void TKYV_D::BuildMenus() {
  using K = QKeySequence;
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu("&File");
  FileMenu = file;
  connect(file, &QMenu::aboutToShow, this, &TKYV_D::FileMenuOpens);
  AddItem(file, "Open1", "&Open", K("Ctrl+O"), &TKYV_D::Open1Click);
  AddItem(file, "New1", "&New", K("Ctrl+N"), &TKYV_D::New1Click);
  AddItem(file, "Merge1", "&Merge", {}, &TKYV_D::Merge1Click);
  // Qt flips the check mark at a click by itself. FileMenuOpens sets it again from
  // AppState.ModelSaved when the menu opens, so the mark tells that the model is saved and is not
  // a setting.
  AddItem(file, "Save1", "&Save", K("Ctrl+S"), &TKYV_D::SaveItemClick)->setCheckable(true);
  AddItem(file, "SaveAs1", "Save &As...", {}, &TKYV_D::SaveAs1Click);
  file->addSeparator();
  AddItem(file, "Print1", "&Print", K("Ctrl+P"), &TKYV_D::Print1Click);
  AddItem(file, "PrintSetup1", "Print Set&up", {}, &TKYV_D::PrintSetup1Click);
  file->addSeparator();
  AddItem(file, "LoadLibrary1", "&Load Library", {}, &TKYV_D::LoadLibrary1Click);
  AddItem(file, "LoadTextbook1", "Load &Textbook", {}, &TKYV_D::LoadTextbook1Click);
  file->addSeparator();
  AddItem(file, "MakeMacro1", "Open or Create Ma&cro", {}, &TKYV_D::MakeMacro1Click);
  file->addSeparator();
  AddItem(file, "CreateLaTEXreport1", "Create LaTeX/PDF &Report", {}, &TKYV_D::CreateLaTEXreport1Click);
  file->addSeparator();
  AddItem(file, "Exit1", "E&xit", K("Ctrl+Q"), &TKYV_D::Exit1Click);

  QMenu* edit = bar->addMenu("&Edit");
  connect(edit, &QMenu::aboutToShow, this, [this] { EditMenuOpens(false); });
  // Gives the editor only while the Equations window is the active one, else null. It is asked at
  // the moment of the click, since both the active window and the form can change after the menus
  // are built.
  auto editor = [this]() -> QPlainTextEdit* {
    return ActiveIs(wsEquations) && EquationForm ? EquationForm->Editor : nullptr;
  };
  // Connects an item to an operation of the text editor. The lambdas capture by value because they
  // outlive this method; a null editor makes the click pass without effect, which leaves it to the
  // connections for the other windows.
  auto route = [this, editor](QAction* a, void (QPlainTextEdit::*op)()) {
    connect(a, &QAction::triggered, this, [editor, op] {
      if (QPlainTextEdit* e = editor()) (e->*op)();
    });
  };
  route(AddItem(edit, "Undo1", "&Undo", K("Ctrl+Z")), &QPlainTextEdit::undo);
  route(AddItem(edit, "Redo1", "&Redo", K("Ctrl+Shift+Z")), &QPlainTextEdit::redo);
  edit->addSeparator();
  route(AddItem(edit, "Cut1", "Cu&t", K("Ctrl+X")), &QPlainTextEdit::cut);
  QAction* copy = AddItem(edit, "Copy1", "&Copy", K("Ctrl+C"));
  connect(copy, &QAction::triggered, this, [this] {
    if (ActiveIs(wsEquations) && EquationForm) EquationForm->Copy1Click();
  });
  route(AddItem(edit, "Paste1", "&Paste", K("Ctrl+V")), &QPlainTextEdit::paste);
  QAction* clear = AddItem(edit, "Clear1", "&Delete");
  // Removes the selected text without touching the clipboard, unlike Cut; with no selection
  // nothing happens.
  connect(clear, &QAction::triggered, this, [editor] {
    if (QPlainTextEdit* e = editor()) e->textCursor().removeSelectedText();
  });
  edit->addSeparator();
  route(AddItem(edit, "SelectAll1", "Select &All", K("Ctrl+A")), &QPlainTextEdit::selectAll);
  // The Solution window takes Undo, Copy and Select All by their names.
  for (auto [item, method] : {std::pair{"Undo1", "doUndo"}, {"Copy1", "CopytoClip"},
                              {"SelectAll1", "SelectAll"}})
    connect(Item(item), &QAction::triggered, this, [this, method] {
      // The method is looked up by its name at run time, so it must be known to Qt's meta-object
      // system in the form's class. Renaming it there would still compile here, and the menu item
      // would then do nothing but log a warning.
      if (ActiveIs(wsSolution)) QMetaObject::invokeMethod(ActiveChildForm.data(), method);
    });
  // So do the Formatted Equations and Debug windows, for Copy and Select All.
  for (auto [item, method] : {std::pair{"Copy1", "CopytoClip"}, {"SelectAll1", "SelectAll"}})
    connect(Item(item), &QAction::triggered, this, [this, method] {
      // The two window kinds share these connections because both offer methods of the same names.
      // ActiveIs is false without an active form, so the pointer passed on is not null.
      if (ActiveIs(wsFormatted) || ActiveIs(wsDebug))
        QMetaObject::invokeMethod(ActiveChildForm.data(), method);
    });
  // A table window takes the six edit commands through its own handlers.
  for (const char* item : {"Undo1", "Cut1", "Copy1", "Paste1", "Clear1", "SelectAll1"})
    connect(Item(item), &QAction::triggered, this, [item] {
      // The cast is the test for the window's kind: it gives null for other windows and for no
      // window. The item's name travels along, so one handler serves the six commands.
      if (auto* table = qobject_cast<TTableForm*>(ActiveChildForm.data()))
        TableEditItem(*table, item);
    });
  // A Diagram window, its child windows too, takes Cut, Copy and Paste.
  connect(Item("Cut1"), &QAction::triggered, this, [] {
    if (auto* diagram = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) diagram->CuttoClip();
  });
  connect(Item("Copy1"), &QAction::triggered, this, [] {
    if (auto* diagram = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) diagram->CopytoClip();
  });
  WatchEditShortcut(Item("Copy1"));
  WatchEditShortcut(Item("Paste1"));
  connect(Item("Paste1"), &QAction::triggered, this, [] {
    if (auto* diagram = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) diagram->Paste();
  });
  // So does the plot window.
  for (const char* item : {"Undo1", "Cut1", "Copy1", "Paste1", "Clear1"})
    connect(Item(item), &QAction::triggered, this, [item] {
      if (auto* plot = qobject_cast<TPlotForm*>(ActiveChildForm.data())) PlotEditItem(*plot, item);
    });
  edit->addSeparator();
  AddItem(edit, "InsertModifyArray1", "&Insert/Modify Array", {}, &TKYV_D::InsertModifyArray1Click);

  QMenu* search = bar->addMenu("&Search");
  connect(search, &QMenu::aboutToShow, this, &TKYV_D::SearchMenuOpens);
  AddItem(search, "Find1", "&Find", K("F10"), &TKYV_D::Find1Click);
  AddItem(search, "Replace1", "&Replace", K("F11"), &TKYV_D::Replace1Click);
  AddItem(search, "Next1", "&Next", K("F12"), &TKYV_D::Next1Click);

  QMenu* options = bar->addMenu("&Options");
  AddItem(options, "VariableInformation1", "&Variable Info", K("F9"),
          &TKYV_D::VariableInformation1Click);
  AddItem(options, "FunctionInfo1", "&Function Info", {}, &TKYV_D::FunctionInfo1Click);
  AddItem(options, "UnitConversionInfo1", "Unit &Conversion Info", {},
          &TKYV_D::UnitConversionInfo1Click);
  AddItem(options, "Constants1", "Co&nstants", {}, &TKYV_D::Constants1Click);
  options->addSeparator();
  AddItem(options, "UnitSystem1", "&Unit System", {}, &TKYV_D::UnitSystem1Click);
  AddItem(options, "StopCriteria1", "T&olerances", {}, &TKYV_D::StopCriteria1Click);
  AddItem(options, "DefaultInfo1", "&Default Info");
  options->addSeparator();
  AddItem(options, "ShowDiagramToolBar", "Show Diagram &Tool Bar", {}, &TKYV_D::ShowDiagramToolBarClick);
  AddItem(options, "AddDiagramText1", "&Add Diagram Text Item", {}, &TKYV_D::AddDiagramText1Click);
  options->addSeparator();
  AddItem(options, "Preferences1", "&Preferences", {}, &TKYV_D::Preferences1Click);
  connect(options, &QMenu::aboutToShow, this, [this] {
    // Any of its dialogs may change what the model file holds.
    savedBeforeOptionsMenu_ = AppState.ModelSaved;
    // Marks the model unsaved before the user has picked an item. The state from before is kept in
    // savedBeforeOptionsMenu_, and Preferences1Click puts it back when its dialog ends without a
    // change.
    MarkChanged();
    SetEnabled("VariableInformation1", true);
  });

  QMenu* calculate = bar->addMenu("&Calculate");
  connect(calculate, &QMenu::aboutToShow, this, &TKYV_D::CalculateMenuOpens);
  AddItem(calculate, "ChecKFormat1", "Chec&k/Format", K("Ctrl+K"), &TKYV_D::CheckFormat1Click);
  AddItem(calculate, "Solve1", "&Solve", K("F2"), &TKYV_D::Solve1Click);
  AddItem(calculate, "SolveTable1", "Solve &Table", K("F3"), &TKYV_D::SolveTable1Click);
  AddItem(calculate, "MinMax1", "&Min/Max", K("F4"), &TKYV_D::MinMax1Click);
  AddItem(calculate, "MinMaxTable1", "Min/Ma&x Table", K("F5"), &TKYV_D::MinMaxTable1Click);
  AddItem(calculate, "UncertaintyPropagation1", "&Uncertainty Propagation", K("F6"),
          &TKYV_D::UncertaintyPropagation1Click);
  AddItem(calculate, "UncertaintyPropagationTable1", "Uncertainty &Propagation Table", K("F7"),
          &TKYV_D::UncertaintyPropagationTable1Click);
  calculate->addSeparator();
  AddItem(calculate, "CheckUnits1", "&Check Units", K("F8"), &TKYV_D::CheckUnitsClick);
  calculate->addSeparator();
  AddItem(calculate, "UpdateGuesses1", "Update &Guesses", K("Ctrl+G"), &TKYV_D::UpdateGuesses1Click);
  AddItem(calculate, "ResetGuesses1", "&Reset Guesses", {}, &TKYV_D::ResetGuesses1Click);

  QMenu* tables = bar->addMenu("&Tables");
  connect(tables, &QMenu::aboutToShow, this, &TKYV_D::TablesMenuOpens);
  AddItem(tables, "NewParametricTable1", "&New Parametric Table");
  AddItem(tables, "AlterValues1", "&Alter Values");
  AddItem(tables, "RetrieveParametricTable1", "&Retrieve Parametic Table", {},
          &TKYV_D::RetrieveParametricTable1Click);
  AddItem(tables, "StoreParametricTable1", "Store &Parametric Table", {},
          &TKYV_D::StoreParametricTable1Click);
  AddItem(tables, "InsertDeleteRuns1", "&Insert/Delete Runs");
  AddItem(tables, "InsertDeleteVars1", "Insert/Delete &Vars");
  AddItem(tables, "DeleteParametricTable1", "&Delete Parametric Table");
  tables->addSeparator();
  AddItem(tables, "NewLookupTable1", "New &Lookup Table");
  AddItem(tables, "OpenLookupTable1", "&Open Lookup Table");
  AddItem(tables, "SaveLookupTable1", "&Save Lookup Table");
  AddItem(tables, "InsertDeleteLookupRows1", "Insert/Delete Lookup Ro&ws");
  AddItem(tables, "InsertDeleteLookupCols1", "Insert/Delete Lookup &Cols");
  AddItem(tables, "DeleteLookupTable1", "Delete Lookup &Table");
  tables->addSeparator();
  AddItem(tables, "LinearRegression1", "Linear Re&gression");

  QMenu* plots = bar->addMenu("&Plots");
  QMenu* newPlot = plots->addMenu("&New Plot Window");
  newPlot->setObjectName("NewPlotWindow1");
  AddItem(newPlot, "XYPlot1", "&X-Y Plot");
  AddItem(newPlot, "BarPlot1", "&Bar Plot");
  AddItem(newPlot, "ContourPlot1", "X-Y-&Z Plot");
  // A submenu whose every item is unavailable is itself unavailable.
  newPlot->menuAction()->setEnabled(CommandBuilt("XYPlot1") || CommandBuilt("BarPlot1") ||
                                    CommandBuilt("ContourPlot1"));
  AddItem(plots, "OverlayPlot1", "&Overlay Plot");
  AddItem(plots, "ModifyPlot1", "&Modify Plot");
  AddItem(plots, "ModifyAxes1", "Modify A&xes");
  plots->addSeparator();
  AddItem(plots, "ShowToolBar1", "Show &Tool Bar");
  plots->addSeparator();
  AddItem(plots, "DeletePlotWindow1", "&Delete Plot Window");
  plots->addSeparator();
  AddItem(plots, "PropertyPlot1", "&Property Plot", {}, &TKYV_D::PropertyPlot1Click);
  AddItem(plots, "CurveFit1", "&Curve Fit");

  QMenu* windows = bar->addMenu("&Windows");
  AddItem(windows, "Equations1", "&Equations", K("Ctrl+E"), &TKYV_D::Equations1Click);
  AddItem(windows, "FormattedEquations1", "&Formatted Equations", K("Ctrl+F"),
          &TKYV_D::FormattedEquations1Click);
  AddItem(windows, "Solution1", "Sol&ution", K("Ctrl+U"), &TKYV_D::Solution1Click);
  connect(windows, &QMenu::aboutToShow, this, &TKYV_D::WindowsMenuOpens);
  AddItem(windows, "Arrays1", "Arra&ys", K("Ctrl+Y"), &TKYV_D::Arrays1Click);
  AddItem(windows, "Residuals1", "&Residuals", K("Ctrl+R"));
  AddItem(windows, "ParametricTable1", "P&arametric Tables", K("Ctrl+T"),
          &TKYV_D::ParametricTable1Click);
  AddItem(windows, "IntegralTable1", "&Integral Tables", K("Ctrl+I"),
          &TKYV_D::IntegralTable1Click);
  AddItem(windows, "PlotWindows1", "&Plot Windows", K("Ctrl+Alt+P"), &TKYV_D::PlotWindows1Click);
  AddItem(windows, "LookupTable1", "&Lookup Tables", K("Ctrl+L"), &TKYV_D::LookupTable1Click);
  AddItem(windows, "DiagramWindow1", "&Diagram Window", K("Ctrl+D"), &TKYV_D::DiagramWindow1Click);
  AddItem(windows, "DebugWindow1", "De&bug Window", K("Ctrl+B"), &TKYV_D::DebugWindow1Click);
  AddItem(windows, "Warnings1", "&Warnings", {}, &TKYV_D::Warnings1Click);
  // The Macro window is no document slot, but a maximised window may cover it.
  AddItem(windows, "MacroWindow1", "&Macro Window", {}, &TKYV_D::MacroWindow1Click);
  windows->addSeparator();
  AddItem(windows, "Tile1", "&Tile", {}, &TKYV_D::Tile1Click);
  AddItem(windows, "Cascade1", "&Cascade", {}, &TKYV_D::Cascade1Click);
  // In no menu, so that it shows nowhere; its key works in the whole window.
  auto* toolbars = new QAction(QStringLiteral("ShowHideToolbars"), this);
  toolbars->setObjectName(QStringLiteral("ShowHideToolbars1"));
  toolbars->setShortcut(K("Ctrl+Shift+D"));
  connect(toolbars, &QAction::triggered, this,
          [this] { RunCommand([this] { ShowHideToolbars1Click(); }); });
  addAction(toolbars);
  items_["ShowHideToolbars1"] = toolbars;

  QMenu* help = bar->addMenu("&Help");
  AddItem(help, "HelpIndex1", "Help &Index", K("F1"), &TKYV_D::HelpIndex1Click);
  QMenu* library = help->addMenu("Help for External &Libraries");
  library->setObjectName("HelpforLibraryRoutines1");
  library->setEnabled(false);
  connect(help, &QMenu::aboutToShow, this, &TKYV_D::Help1Click);
  AddItem(help, "UsingHelp1", "Using &Help", {}, &TKYV_D::UsingHelp1Click);
  AddItem(help, "KYVManualAcrobat1", "KYV &Manual", {}, &TKYV_D::KYVManualAcrobat1Click);
  help->addSeparator();
  AddItem(help, "AboutKYV1", "&About KYV", {}, &TKYV_D::AboutKYV1Click);
}

// Makes the buttons from a table and lets each one trigger its menu item, so a command has one
// handler whether it comes from the menu, its key or the tool bar.
void TKYV_D::BuildToolBar() {
  Speedbar = addToolBar("Speedbar");
  Speedbar->setObjectName("Speedbar");
  Speedbar->setMovable(false);
  Speedbar->setIconSize(QSize(28, 24));
  struct Button {
    const char* name;
    const char* hint;
    const char* letters;
    const char* command;  // the menu item whose handler the button runs
  };
  // The first column is the button's name in items_, which it shares with the menu items, so it
  // must differ from their names. It also selects the picture; the letters are shown where no
  // picture is drawn for it.
  static const Button kButtons[] = {
      {"OpenButton", "Open", "Opn", "Open1"},
      {"SaveButton1", "Save file", "Sav", "Save1"},
      {"Printbutton1", "Print", "Prn", "Print1"},
      {"Cutbutton1", "Cut", "Cut", "Cut1"},
      {"CopyButton1", "Copy", "Cpy", "Copy1"},
      {"PasteButton1", "Paste", "Pst", "Paste1"},
      {"VariableInfo1", "Variable Info", "VI", "VariableInformation1"},
      {"FunctionInfo", "Function Info", "FI", "FunctionInfo1"},
      {"UnitSystemButton1", "Unit System", "SI", "UnitSystem1"},
      {"CheckButton1", "Check Equations", "Chk", "ChecKFormat1"},
      {"SolveButton1", "Solve", "=", "Solve1"},
      {"SolveTableButton1", "Solve Table", "Tbl", "SolveTable1"},
      {"MinMaxButton1", "Min/Max", "Mx", "MinMax1"},
      {"UpdateGuessesButton1", "Update Guesses", "Gs", "UpdateGuesses1"},
      {"NewTableButton1", "New Parametric Table", "NT", "NewParametricTable1"},
      {"NewPlotButton1", "New Plot Window", "NP", "XYPlot1"},
      {"OverlayPlotButton1", "Overlay Plot", "OP", "OverlayPlot1"},
      {"AddPlotTextButton1", "Show/Hide Tool Bar", "PT", "ShowToolBar1"},
      {"PropertyPlotButton1", "Property Plot", "PP", "PropertyPlot1"},
      {"EqnWindowButton1", "Equations Window", "Eq", "Equations1"},
      {"FmtEqnsWindowButton1", "Formatted Equations", "FE", "FormattedEquations1"},
      {"SolnWindowButton1", "Solution Window", "Sol", "Solution1"},
      {"ResButton", "Residuals Window", "Res", "Residuals1"},
      {"ArraysButton", "Arrays Table", "Arr", "Arrays1"},
      {"ParametricWindowButton1", "Parametric Table", "Par", "ParametricTable1"},
      {"IntegralButton", "Integral Table", "Int", "IntegralTable1"},
      {"PlotWindowButton", "Plot Window", "Plt", "PlotWindows1"},
      {"LookupButton", "Lookup Tables", "Lk", "LookupTable1"},
      {"DiagramWindowButton1", "Diagram Window", "Dg", "DiagramWindow1"},
      {"HelpButton1", "Help Index", "?", "HelpIndex1"},
  };

  for (const Button& b : kButtons) {
    QAction* command = Item(b.command);
    auto* button = Speedbar->addAction(PictureIcon(b.name, b.letters), b.hint);
    button->setObjectName(b.name);
    button->setToolTip(b.hint);
    // With the menu item's name as the property, SetEnabled judges a button by whether the command
    // behind it is built, not by the button's own name.
    button->setProperty(kCommandProperty, QString::fromLatin1(b.command));
    button->setEnabled(CommandBuilt(b.command));
    if (command) connect(button, &QAction::triggered, command, &QAction::trigger);
    items_[b.name] = button;
  }
  // The Diagram button acts on whichever Diagram window is active, and
  // stays a button while the menu item is a submenu.
  if (QAction* diagram = Item("DiagramWindowButton1")) {
    // Drops the connection to the menu item made in the loop above. Left in place, one click would
    // run the menu item as well as the handler connected next.
    disconnect(diagram, &QAction::triggered, nullptr, nullptr);
    connect(diagram, &QAction::triggered, this,
            [this] { RunCommand([this] { DiagramWindowButton1Click(); }); });
  }
}

// ---- Start-up -----------------------------------------------------------------------------

// The size and place of the last run (maximised or not), kept in the program
// folder; a place off every screen now is brought back onto one by Qt.
void TKYV_D::RestoreWindowPlace() {
  ReadWindowPlace();
  // The text is the window geometry in Base64, as Exit1Click stores it. When it is empty the
  // window keeps the 1000 by 720 given in the constructor.
  if (Session.MainWindowPlace.empty()) return;
  restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(Session.MainWindowPlace)));
}

// Brings the program up in a fixed order and returns false if StartupInit fails. In that case
// nothing after it has run: the window is not registered as the model's view, no hooks are
// installed and the idle timer is not started.
bool TKYV_D::FormCreate() {
  Session.ClosingDown = false;
  CreateMainProgramUnit();
  std::error_code ec;
  // On Linux this link names the running executable, whose folder serves as the program folder. A
  // folder already set in AppState.ProgramDir is kept. A failure of the link is reported through
  // the error code and does not throw.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (AppState.ProgramDir.empty()) AppState.ProgramDir = exe.parent_path().string();
  // Takes off trailing slashes so that file names can be joined with one: "/opt/kyv//" becomes
  // "/opt/kyv". The size test keeps a bare "/" from becoming empty.
  while (AppState.ProgramDir.size() > 1 && AppState.ProgramDir.back() == '/')
    AppState.ProgramDir.pop_back();
  ReadFolderSettings();
  if (!StartupInit()) return false;
  ReadRecentFiles();
  RestoreWindowPlace();
  if (Startup.DisplayFontsCreated) MeasureSystemFont(ProgramDisplayFont());
  if (DefaultsFile.StartupMessage.Count > 0 && !Automation.MacroRunning) {
    const auto& ids = DefaultsFile.StartupMessage.Ids;
    QMessageBox box(QMessageBox::Information, ToQString(CatalogueText(kMsgStartupInfoCaption)),
                    ToQString(CatalogueText(ids[0]) + "\n\n" + CatalogueText(ids[1])),
                    QMessageBox::Ok, this);
    box.exec();
  }
  SetHelpFile();
  EnableManualCommands();
  Session.Calculating = false;
  Session.DDEBusy = false;
  AppState.ExitingFlag = false;
  TConstantDlg::FirstOpening = true;
  Session.AutoSaveCopyName.clear();
  // From here on resets of the model reach this window's view methods, such as ResetMainWindow and
  // ClearEquationsText. The destructor withdraws the registration.
  SetModelViews(this);
  if (Options.HideSpeedbar) Speedbar->hide();
  // On a screen less than 700 pixels wide three buttons are hidden to make the bar shorter. Their
  // commands remain in the Windows menu.
  if (const QScreen* screen = QGuiApplication::primaryScreen();
      screen && screen->geometry().width() < 700) {
    for (const char* name : {"PlotWindowButton", "IntegralButton", "ArraysButton"})
      if (QAction* a = Item(name)) a->setVisible(false);
  }
  InstallModelCommands();
  InstallPrinting();
  InstallMacroHost();
  InstallXYZPlotDrawing();
  InstallPlotTextMeasure();
  // Started last, so that the first refresh meets a program whose hooks are already installed.
  IdleTimer.start();
  return true;
}

// Clears the window slots, makes the Equations window and the progress window, and ties them to
// the rest by callbacks. It relies on FindDialog and ReplaceDialog from the constructor, and it
// must run before a command that expects EquationForm or its slot.
void TKYV_D::CreateDocumentWindows() {
  for (auto& slot : WindowSlots) slot = nullptr;
  EquationForm = new TEquationForm;
  MdiArea->addSubWindow(EquationForm);
  EquationForm->hide();
  SetEquationDocument(EquationForm);
  Compiling = new TCompiling(this);
  Compiling->hide();
  // The form asks these callbacks instead of knowing the main window. Both test Compiling first,
  // because they can be called when there is no progress window.
  EquationForm->CompileRunning = [this] { return Compiling && Compiling->Running; };
  EquationForm->LineRead = [this](int32_t line) {
    if (Compiling && Compiling->Running) Compiling->Update(line);
  };
  if (CommandBuilt("VariableInformation1"))
    EquationForm->VariableInfoCommand = [this] {
      RunCommand([this] { VariableInformation1Click(); });
    };
  // The form has no access to the MDI area, so moving on to the next window is handed to it as a
  // callback.
  EquationForm->ActivateNextWindow = [this] { MdiArea->activateNextSubWindow(); };
  // Captures nothing and goes through KYV_D, so it does nothing once the window is gone; the
  // destructor removes the callback as well.
  CompileSteps.ShowProgressWindow = [](bool show) {
    if (KYV_D && KYV_D->Compiling) KYV_D->Compiling->ShowForCompile(show);
  };
  WindowSlots[wsEquations] = EquationForm;
  FindDialog->Equations = EquationForm;
  ReplaceDialog->Equations = EquationForm;
  WindowSlots[wsDebug] = nullptr;
  TConstantDlg::PasteIntoEquations = [this] {
    if (EquationForm) EquationForm->Editor->paste();
  };
  TConstantDlg::NewConstantDialog = RunNewConstantDialog;
  TUnitSysDlg::EquationsChanged = [this] {
    if (EquationForm) EquationForm->EquationsChanged();
  };
  // A $TABWIDTH takes effect in the Equations window at once.
  TabWidthChanged = [] {
    if (KYV_D && KYV_D->EquationForm) KYV_D->EquationForm->SetFontInfo();
  };
}

void TKYV_D::InstallModelCommands() {
  // The question whether the present model may be discarded is asked through this hook, by
  // Exit1Click among others. Without a main window there is nobody to ask and the answer is yes.
  SessionHooks.CanClear = [] { return !KYV_D || KYV_D->CanClear(); };
  InstallFileQuestions(this);
  FixFileNameList();
  ArmAutoSave();
}

// The dialog is modal, so the mode flags are set after it has closed. They tell Next1Click whether
// F12 repeats a search or a replacement. TargetTag passes on which window was active when the
// dialog opened.
void TKYV_D::Find1Click() {
  if (!ActiveChildForm) return;
  FindDialog->TargetTag = static_cast<uint8_t>(ActiveChildForm->Tag());
  FindDialog->exec();
  FindMode = true;
  ReplaceMode = false;
}

void TKYV_D::Replace1Click() {
  FindMode = false;
  ReplaceMode = true;
  ReplaceDialog->exec();
}

// Repeats the last Find or Replace in the active window. In the Equations window nothing happens
// before one of the two dialogs has been used; in the Residuals window the search goes through the
// hook ResidualFind, if one is set.
void TKYV_D::Next1Click() {
  if (ActiveIs(wsEquations) && EquationForm) {
    if (ReplaceMode) {
      // The selected occurrence is replaced before the next one is sought.
      ReplaceDialog->ReplaceAndFindNext();
      return;
    }
    if (!FindMode) return;
    const QTextCursor before = EquationForm->Editor->textCursor();
    QTextCursor c = before;
    // The search resumes one character after the start of the selection, not at its end, so
    // overlapping matches are found: with "ana" selected at 1 in "banana" it starts at 2 and can
    // reach the match at 3. The limit is the last valid cursor position, since characterCount
    // includes the final paragraph mark.
    const int next = std::min(c.selectionStart() + 1, EquationForm->Editor->document()->characterCount() - 1);
    c.setPosition(next);
    EquationForm->Editor->setTextCursor(c);
    if (!EquationForm->Find(FindDialog->FindText, FindDialog->Options))
      EquationForm->Editor->setTextCursor(before);
  } else if (ActiveIs(wsResiduals) && FindDialog->ResidualFind) {
    uint8_t first = 0;
    FindDialog->ResidualFind(FindDialog->FindText, true, first, FindDialog->Options & 1,
                             FindDialog->Options & 2);
  }
}

void TKYV_D::SetHelpFile() { Session.HelpFile = ChooseHelpFile(); }

void TKYV_D::setCaption() {
  // The idle refresh calls this several times a second, so the title is set only when its text has
  // changed. LastCaption records what was set here; a title set elsewhere would stay until the
  // caption itself changes.
  const std::string caption = MainCaption();
  if (caption == LastCaption) return;
  LastCaption = caption;
  setWindowTitle(ToQString(caption));
}

void TKYV_D::MarkChanged() { AppState.ModelSaved = false; }

// ---- Views of the model -----------------------------------------------------------------

void TKYV_D::ResetMainWindow(const std::string& /*saveCaption*/) {
  Session.ModelFileName.clear();
  // "Save <name>" would name a file the new model does not come from.
  if (QAction* save = Item("Save1")) save->setText("&Save");
  setCaption();
}

void TKYV_D::ClearEquationsText() {
  if (EquationForm) EquationForm->Editor->ResetEditor();
}

void TKYV_D::HideResultWindows() {
  // These windows are hidden and not closed, in contrast to CloseResults, which closes its windows
  // and also includes the Arrays and Integral ones.
  for (int slot : {wsSolution, wsResiduals, wsFormatted})
    if (TGForm* form = WindowSlots[slot]) form->Hide();
  ReleaseDebugWindow();
}

void TKYV_D::ActivateEquationsWindow() {
  // Changes only the record of which form is active. The window is not brought to the front, and
  // the next idle refresh replaces the record if another subwindow is active in the MDI area.
  if (EquationForm) ActiveChildForm = EquationForm;
}

// ---- Idle refresh -------------------------------------------------------------------------

bool TKYV_D::ActiveIs(int slot) const {
  // A form's tag is its index in WindowSlots, which is why the two can be compared. Without an
  // active form the answer is false for each slot.
  return ActiveChildForm && ActiveChildForm->Tag() == slot;
}

// Keeps the active window, the item states and the buttons in step with the program. It runs from
// a timer, so it can also fire inside a dialog or a calculation that processes events; it should
// therefore only look at the state and leave the running command's data alone.
void TKYV_D::Idle() {
  // A postponed automatic save waits until no calculation runs and neither a dialog nor a menu is
  // open. Each idle turn tries again until those conditions hold.
  if (AutoSavePending && !Session.Calculating && !QApplication::activeModalWidget() &&
      !QApplication::activePopupWidget())
    RunCommand([this] { AutoSaveTimerTimer(); });
  // The activation signal is not enough on its own, because several commands set ActiveChildForm
  // to null or to another form. This puts it right from the MDI area, and leaves it alone if no
  // subwindow is active there.
  if (auto* active = qobject_cast<TGForm*>(MdiArea->activeSubWindow())) ActiveChildForm = active;
  // Ctrl+C, Ctrl+V, Ctrl+Z, ... are the Edit menu's items, and a disabled
  // item ignores its key: they follow the active window, not the window the
  // menu was last opened over.
  EditMenuOpens(true);
  // Their keys (Ctrl+T, F5, ...) and the buttons that trigger them must not
  // keep the state the menus had when last opened, before a table existed.
  WindowsMenuOpens();
  TablesMenuOpens();
  CalculateMenuOpens();
  if (auto* parametric = qobject_cast<TTableForm*>(WindowSlots[wsParametric])) parametric->FollowRunRange();
  if (Options.HideSpeedbar) return;

  // The three buttons copy the state of their menu items, which EditMenuOpens has just worked out
  // for the active window. That call must stay ahead of these lines.
  SetEnabled("Cutbutton1", Item("Cut1")->isEnabled());
  SetEnabled("CopyButton1", Item("Copy1")->isEnabled());
  SetEnabled("PasteButton1", Item("Paste1")->isEnabled());
  SetEnabled("SaveButton1", !AppState.ModelSaved);
  SetEnabled("Constants1", !Options.ComplexMode && ConstantList.size() > 1);
  setCaption();
  const bool parametric = WindowSlots[wsParametric] != nullptr;
  SetEnabled("SolveTableButton1", parametric);
  // The menu items carry the F3 and Ctrl+G shortcuts, which must follow the
  // buttons' state before the menu is ever opened.
  SetEnabled("SolveTable1", parametric);
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const bool hasVariables = unit && unit->VariableCount() > 0;
  // Guesses are updated from a solution, so both are needed: a program unit with at least one
  // variable and an available solution. CalculateMenuOpens applies the same rule to the menu item.
  SetEnabled("UpdateGuessesButton1", hasVariables && Compile.SolutionAvailable);
  SetEnabled("UpdateGuesses1", hasVariables && Compile.SolutionAvailable);
  const bool anyTable = parametric || WindowSlots[wsLookup] || WindowSlots[wsArrays] ||
                        WindowSlots[wsIntegral];
  SetEnabled("NewPlotButton1", anyTable);
  SetEnabled("PropertyPlotButton1", true);
  PlotCommandStates(this);
  // The values of a first pass count as results too, so the Solution window can be reached after a
  // solve that did not finish.
  const bool results = Compile.SolutionAvailable || Solver.FirstPassDone;
  SetEnabled("SolnWindowButton1", results);
  // Ctrl+U follows the button, not only the menu as it last opened.
  SetEnabled("Solution1", results);
  SetEnabled("ResButton", results);
  SetEnabled("IntegralButton", WindowSlots[wsIntegral] != nullptr);
  SetEnabled("ArraysButton", WindowSlots[wsArrays] != nullptr);
  SetEnabled("ParametricWindowButton1", parametric);
  SetEnabled("LookupButton", WindowSlots[wsLookup] != nullptr);
  // The busy state is the running command's to clear, never the idle refresh's.
}

// ---- Menus as they open -------------------------------------------------------------------

// Kept up to date by the idle refresh too: the keys follow the items.
void TKYV_D::DiagramClipboardItems(TDiagramForm& diagram, bool idle) {
  // Selected items and selected characters inside a rich text are two different selections. Either
  // one allows Cut, and the caption of Copy tells which would be copied. With neither, Copy still
  // works on a diagram that has content, and then takes the whole diagram.
  const bool selected = diagram.HasSelection();
  const bool characters = diagram.RichTextSelected();
  Item("Cut1")->setEnabled(selected || characters);
  Item("Copy1")->setEnabled(selected || diagram.HasContent());
  Item("Copy1")->setText(characters ? ToQString(CatalogueText(kMsgMenuCopy))
                         : selected ? QStringLiteral("&Copy Items")
                                    : ToQString(CatalogueText(kMsgMenuCopyDiagram)));
  // Reading the clipboard's content at every idle turn would convert its
  // pictures each time: the idle refresh asks only what kinds it offers.
  Item("Paste1")->setEnabled(idle ? diagram.CanPasteQuick() : diagram.CanPaste());
}

void TKYV_D::TableEditMenuOpens(TTableForm& table) {
  for (const char* name : {"Undo1", "Copy1", "Paste1", "Cut1", "Clear1", "SelectAll1"})
    Item(name)->setEnabled(TableEditItemEnabled(table, name));
  Item("Copy1")->setText(ToQString(CatalogueText(kMsgMenuCopyTable)));
  Item("Cut1")->setText(ToQString(CatalogueText(kMsgMenuCutTable)));
  Item("Paste1")->setText(ToQString(CatalogueText(kMsgMenuPasteTable)));
  // Holding Shift as the menu opens changes the caption to the copy that includes the headers. The
  // idle refresh comes through here as well, so the caption follows the key.
  if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
    Item("Copy1")->setText(ToQString(CatalogueText(kMsgMenuCopyTableWithHeaders)));
  // Whole rows or whole columns of a Parametric or Lookup table: Delete
  // says which it removes.
  const QRect& sel = table.Selection;
  const int32_t lastCol = table.GridColCount() - 1;
  const int32_t lastRow = table.GridRowCount() - 1;
  if (Item("Clear1")->isEnabled() && (WindowSlots[wsParametric] == &table || WindowSlots[wsLookup] == &table)) {
    // A selection counts as whole rows if it spans from column 0 or 1 to the last column and
    // starts below row 0. In a grid of 5 columns, columns 1 to 4 over rows 2 to 3 give "Delete
    // Rows". If the entire grid is selected from row 1 and column 1, both tests would fit and rows
    // win, being tested first.
    if (sel.left() <= 1 && sel.right() >= lastCol && sel.top() >= 1)
      Item("Clear1")->setText(sel.bottom() > sel.top() ? "&Delete Rows" : "&Delete Row");
    else if (sel.top() <= 1 && sel.bottom() >= lastRow && sel.left() >= 1)
      Item("Clear1")->setText(sel.right() > sel.left() ? "&Delete Columns" : "&Delete Column");
  }
  SetEnabled("Cutbutton1", Item("Cut1")->isEnabled());
  SetEnabled("CopyButton1", Item("Copy1")->isEnabled());
  SetEnabled("PasteButton1", Item("Paste1")->isEnabled());
}

void TKYV_D::SearchMenuOpens() {
  const bool searchable = (ActiveIs(wsEquations) || ActiveIs(wsResiduals)) && !Session.Calculating;
  SetEnabled("Find1", searchable);
  SetEnabled("Next1", searchable);
  SetEnabled("Replace1", searchable && ActiveIs(wsEquations));
}

void TKYV_D::WindowsMenuOpens() {
  // Window items are available while their slot is filled, so the keys of windows that do not
  // exist have no effect. Solution, Residuals, Plot, Warnings and Macro have conditions of their
  // own, because a filled slot is not what decides about them.
  FixDiagramWindowItems();
  const bool results = Compile.SolutionAvailable || Solver.FirstPassDone;
  SetEnabled("Solution1", results);
  SetEnabled("Residuals1", results || Solver.DebugWindowOffered);
  SetEnabled("ResButton", Item("Residuals1")->isEnabled());
  SetEnabled("ParametricTable1", WindowSlots[wsParametric] != nullptr);
  SetEnabled("Arrays1", WindowSlots[wsArrays] != nullptr);
  SetEnabled("LookupTable1", WindowSlots[wsLookup] != nullptr);
  SetEnabled("IntegralTable1", WindowSlots[wsIntegral] != nullptr);
  SetEnabled("DebugWindow1", WindowSlots[wsDebug] != nullptr);
  SetEnabled("PlotWindows1", !Plots.PlotList.empty());
  SetEnabled("Warnings1", Warnings.WarningsPresent);
  SetEnabled("MacroWindow1", MacroWindow != nullptr);
}

void TKYV_D::TablesMenuOpens() {
  const bool parametric = WindowSlots[wsParametric] != nullptr;
  for (const char* name : {"SolveTable1", "MinMaxTable1", "StoreParametricTable1", "ParametricTable1",
                           "AlterValues1", "InsertDeleteRuns1", "InsertDeleteVars1",
                           "DeleteParametricTable1"})
    SetEnabled(name, parametric);
  const bool lookup = WindowSlots[wsLookup] != nullptr;
  for (const char* name : {"SaveLookupTable1", "InsertDeleteLookupRows1", "InsertDeleteLookupCols1",
                           "DeleteLookupTable1"})
    SetEnabled(name, lookup);
  // A regression can take its data from any of the four kinds of table, so one of them is enough.
  SetEnabled("LinearRegression1", parametric || lookup || WindowSlots[wsArrays] ||
                                      WindowSlots[wsIntegral]);
}

void TKYV_D::FileMenuOpens() {
  if (QAction* save = Item("Save1")) save->setChecked(AppState.ModelSaved);
  // The item depends on whether a library loader has been registered in the hook, not on whether a
  // model is open.
  SetEnabled("LoadLibrary1", IncludeServices.LoadLibraryFile != nullptr);
  // While a macro is recorded the same item ends the recording, and says so.
  if (QAction* macro = Item("MakeMacro1"))
    macro->setText(ToQString(
        CatalogueText(Automation.MacroRecording ? kMsgMenuCloseMacro : kMsgMenuOpenMacro)));
  SetEnabled("LoadTextbook1", !Automation.MacroRecording);
}

void TKYV_D::CalculateMenuOpens() {
  // The same condition makes CheckUnitsClick return at once, so the menu shows in advance what the
  // command would refuse.
  SetEnabled("CheckUnits1", !Options.ComplexMode);
  const bool parametric = WindowSlots[wsParametric] != nullptr;
  for (const char* name : {"SolveTable1", "MinMaxTable1", "UncertaintyPropagationTable1"})
    SetEnabled(name, parametric);
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const bool hasVariables = unit && unit->VariableCount() > 0;
  SetEnabled("UpdateGuesses1", hasVariables && Compile.SolutionAvailable);
  SetEnabled("ResetGuesses1", hasVariables);
}

// Sets the Edit items for the active window. The items are shared by windows that rename them, so
// captions and states are first put back to a neutral form and then adjusted. With idle true,
// called several times a second, the costly look into the clipboard is replaced by a quick one for
// plots and diagrams.
void TKYV_D::EditMenuOpens(bool idle) {
  Item("Clear1")->setText("&Delete");
  Item("SelectAll1")->setText(ToQString(CatalogueText(kMsgMenuSelectAll)));
  SetEnabled("InsertModifyArray1", ActiveChildForm != nullptr);
  // Only the Equations window's editor keeps edits to redo.
  Item("Redo1")->setEnabled(false);
  if (!ActiveIs(wsEquations) || !EquationForm) {
    // Everything is switched off first, and the blocks below then switch on what the active kind
    // of window supports. A window kind without a block keeps the six commands disabled.
    for (const char* name : {"Undo1", "Copy1", "Paste1", "Cut1", "Clear1", "SelectAll1"})
      Item(name)->setEnabled(false);
    Item("Copy1")->setText(ToQString(CatalogueText(kMsgMenuCopy)));
    Item("Cut1")->setText(ToQString(CatalogueText(kMsgMenuCut)));
    Item("Paste1")->setText(ToQString(CatalogueText(kMsgMenuPaste)));
    if (ActiveIs(wsSolution))
      for (const char* name : {"Undo1", "Copy1", "SelectAll1"}) Item(name)->setEnabled(true);
    if (ActiveIs(wsSolution)) {
      Item("Copy1")->setText("&Copy Solution");
      Item("SelectAll1")->setText(ToQString(CatalogueText(kMsgMenuSelectDisplay)));
    }
    if (ActiveIs(wsResiduals)) {
      Item("Copy1")->setEnabled(true);
      Item("Copy1")->setText(ToQString(CatalogueText(kMsgMenuCopyResiduals)));
      Item("SelectAll1")->setText(ToQString(CatalogueText(kMsgMenuSelectDisplay)));
    }
    if (auto* formatted = qobject_cast<TFormattedForm*>(ActiveChildForm.data())) {
      // Copy needs a selection in the Formatted Equations window, while Select All is available
      // without one.
      Item("Copy1")->setEnabled(formatted->IsSelected());
      Item("SelectAll1")->setEnabled(true);
    }
    // The Debug window's page is copied whole.
    if (ActiveIs(wsDebug))
      for (const char* name : {"Copy1", "SelectAll1"}) Item(name)->setEnabled(true);
    if (auto* table = qobject_cast<TTableForm*>(ActiveChildForm.data())) TableEditMenuOpens(*table);
    if (auto* plot = qobject_cast<TPlotForm*>(ActiveChildForm.data())) {
      for (const char* name : {"Undo1", "Copy1", "Cut1", "Clear1"})
        Item(name)->setEnabled(PlotEditItemEnabled(*plot, name));
      // Converting the clipboard's pictures at every idle turn would cost: the
      // idle refresh asks only what kinds it offers.
      Item("Paste1")->setEnabled(idle ? PlotCanPasteQuick(*plot)
                                      : PlotEditItemEnabled(*plot, "Paste1"));
      // The captions a table window left would name the wrong thing here.
      if (!idle)
        for (const char* name : {"Copy1", "Cut1", "Paste1"})
          Item(name)->setText(ToQString(PlotEditItemCaption(*plot, name)));
    }
    // A Diagram window keeps no undo; it selects all and deletes its selection.
    if (auto* diagram = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) {
      Item("SelectAll1")->setEnabled(true);
      Item("Clear1")->setEnabled(diagram->HasSelection());
      DiagramClipboardItems(*diagram, idle);
    }
    return;
  }
  QPlainTextEdit* e = EquationForm->Editor;
  Item("Copy1")->setText(ToQString(CatalogueText(kMsgMenuCopy)));
  Item("Cut1")->setText(ToQString(CatalogueText(kMsgMenuCut)));
  Item("Paste1")->setText(ToQString(CatalogueText(kMsgMenuPaste)));
  // In the editor Copy, Cut and Delete depend on a selection, and Undo and Redo on what the
  // document itself recorded. Commands that clear the document's undo history therefore turn both
  // off at the next refresh.
  const bool selected = e->textCursor().hasSelection();
  Item("SelectAll1")->setEnabled(true);
  for (const char* name : {"Copy1", "Cut1", "Clear1"}) Item(name)->setEnabled(selected);
  Item("Paste1")->setEnabled(ClipboardHasText());
  Item("Undo1")->setEnabled(e->document()->isUndoAvailable());
  Item("Redo1")->setEnabled(e->document()->isRedoAvailable());
}

// ---- Windows ---------------------------------------------------------------------------------

void TKYV_D::CloseForm(int slot) {
  if (TGForm* form = WindowSlots[slot]) form->close();
}

// Brings a document window to the front and gives it the keyboard. An empty slot is ignored, so
// callers need not test for the window. If BringForward declines, focus and active form stay as
// they were. ActiveChildForm is set here directly, so code after the call need not wait for the
// activation signal.
void TKYV_D::ShowForm(int slot) {
  TGForm* form = WindowSlots[slot];
  if (!form) return;
  if (!BringForward(form)) return;
  // The keyboard focus goes with it. When the main window is given back the
  // focus after a progress window or a box, Qt returns it to the widget that
  // had it last, and that widget's window would come to the front again.
  FocusTarget(form)->setFocus(Qt::OtherFocusReason);
  ActiveChildForm = form;
}

void TKYV_D::CloseResults() {
  // Run by the solving commands before they compile, so that no window goes on showing values of
  // the earlier solution. Empty slots are passed over. The Formatted Equations window is not
  // included, and callers that need it gone close it themselves.
  for (int slot : {wsSolution, wsResiduals, wsArrays, wsIntegral}) CloseForm(slot);
}

void TKYV_D::Equations1Click() {
  // A maximised window already fills the area, and giving it a geometry would disturb that state,
  // so it is left out here and in the similar commands.
  if (EquationForm && !EquationForm->isMaximized()) MakeUsable(EquationForm, true);
  ShowForm(wsEquations);
  if (EquationForm) EquationForm->Editor->setFocus();
  RecordMacroLine("Show EquationWindow");
}

// Makes sure a window about to be shown can be worked in: it is restored if minimised, enlarged if
// too small and moved into the area. A window that already meets these conditions keeps its size
// and place.
void TKYV_D::MakeUsable(TGForm* form, bool fill) {
  const QRect area = MdiArea->viewport()->rect();
  if (form->isMinimized()) form->showNormal();
  QRect r = form->geometry();
  // Too small to work in (a title bar, a sliver): the window gets room again.
  const int titleBar = form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form);
  // Too small means less than a title bar and three text lines high, or under 150 pixels wide. In
  // an area of 900 by 600 such a window grows to 900 by 600 with fill and to 600 by 400 without
  // it, and to its own minimum size if that is larger.
  if (r.height() < titleBar + 3 * fontMetrics().height() || r.width() < 150) {
    const QSize size = fill ? area.size() : area.size() * 2 / 3;
    r.setSize(size.expandedTo(form->minimumSize()));
  }
  // It comes back inside the area, as much of it as fits, title bar first.
  r.moveLeft(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())));
  // A window larger than the area gives a negative difference; the inner maximum turns it into 0,
  // which puts the window at the top edge. It also keeps the bounds of std::clamp in order, which
  // that function requires.
  r.moveTop(std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
  if (r != form->geometry()) form->setGeometry(r);
}

void TKYV_D::Tile1Click() {
  // The shown windows share the area in columns of equal width, each column
  // split into equal rows; the later columns take one window more where the
  // count does not divide, so that no cell stays empty and none overlaps
  // another. The active window takes the first cell, the others follow
  // from the front to the back.
  QList<QMdiSubWindow*> windows;
  // Qt lists the stacking order from the back to the front, so the loop runs backwards to have the
  // front window first. Hidden and minimised windows take no cell.
  const QList<QMdiSubWindow*> stack = MdiArea->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.crbegin(); it != stack.crend(); ++it)
    if ((*it)->isVisible() && !(*it)->isMinimized()) windows.append(*it);
  if (windows.isEmpty()) return;
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  if (active && windows.contains(active)) windows.move(windows.indexOf(active), 0);
  const QRect area = MdiArea->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  // Finds the smallest number of columns whose square is at least n. Five windows give 3 columns;
  // 5 / 3 leaves fewer = 1 and longer = 2, so the columns hold 1, 2 and 2 windows.
  int columns = 1;
  while (columns * columns < n) ++columns;
  const int fewer = n / columns;
  const int longer = n % columns;  // the last columns that hold one more
  int next = 0;
  for (int c = 0; c < columns && next < n; ++c) {
    const int rows = fewer + (c >= columns - longer ? 1 : 0);
    // Both edges are computed from the full width and not by adding up a rounded column width, so
    // the columns meet without gaps. A width of 1000 in 3 columns gives the edges 0, 333, 666 and
    // 1000. The rows are cut in the same way.
    const int left = area.width() * c / columns;
    const int right = area.width() * (c + 1) / columns;
    for (int r = 0; r < rows && next < n; ++r, ++next) {
      const int top = area.height() * r / rows;
      const int bottom = area.height() * (r + 1) / rows;
      QMdiSubWindow* w = windows[next];
      // A maximised window has to be restored first, since the cell is meant for its normal
      // geometry.
      if (w->isMaximized()) w->showNormal();
      const QRect cell(left, top, right - left, bottom - top);
      if (auto* table = qobject_cast<TTableForm*>(w))
        table->PlaceArranged(cell);
      else
        w->setGeometry(cell);
    }
  }
  // Restoring and moving windows can change which one is active, so the window that was active at
  // the start is activated again.
  if (active && windows.contains(active)) MdiArea->setActiveSubWindow(active);
}

void TKYV_D::Cascade1Click() {
  // Each window is offset by a title bar from the one behind it and keeps a
  // size to work in; the active one ends in front.
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::StackingOrder))
    if (w->isVisible() && !w->isMinimized()) windows.append(w);
  if (windows.isEmpty()) return;
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  // Moved to the end of the list, the active window is placed and raised last and so ends in
  // front. Without an active window in the list, the topmost one takes that place.
  if (active && windows.contains(active)) {
    windows.removeOne(active);
    windows.append(active);
  }
  const QRect area = MdiArea->viewport()->rect();
  const int step =
      style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) + 4;
  const int n = static_cast<int>(windows.size());
  // The windows shrink to leave room for the offsets, but not below two thirds of the area. With 4
  // windows, a step of 30 and a width of 1200 this gives max(800, 1200 - 90) = 1110; with 20
  // windows it gives max(800, 630) = 800.
  const int width = std::max(area.width() * 2 / 3, area.width() - (n - 1) * step);
  const int height = std::max(area.height() * 2 / 3, area.height() - (n - 1) * step);
  // The number of offsets at which a window still fits. For the width 1110 in 1200 it is 91, so
  // offsets 0 to 90 are allowed and the fourth window lands exactly at 90. Beyond that the
  // remainder wraps back to the edge. The lower limit of 1 avoids a division by zero.
  const int roomX = std::max(1, area.width() - width + 1);
  const int roomY = std::max(1, area.height() - height + 1);
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[i];
    if (w->isMaximized()) w->showNormal();
    w->setGeometry((i * step) % roomX, (i * step) % roomY, width, height);
    w->raise();
  }
  MdiArea->setActiveSubWindow(windows.back());
}

bool TKYV_D::eventFilter(QObject* watched, QEvent* event) {
  // A window that filled the area keeps filling it when the area changes
  // size: the tool bar shown or hidden, the main window resized.
  if (watched == MdiArea->viewport() && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    // A window counts as filling the area if its geometry equals the old size exactly, with the
    // corner at 0, 0. One that is a pixel off was placed by hand and stays. Maximised windows are
    // left to Qt, which resizes them itself.
    const QRect before(QPoint(0, 0), resize->oldSize());
    for (QMdiSubWindow* w : MdiArea->subWindowList())
      if (!w->isMaximized() && !w->isMinimized() && w->geometry() == before)
        w->setGeometry(QRect(QPoint(0, 0), resize->size()));
  }
  return QMainWindow::eventFilter(watched, event);
}

// Checks the equations and shows them formatted. If another command holds the busy state it
// returns without doing anything, as do the calculation commands below.
void TKYV_D::FormattedEquations1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  // The check works on the same Compile state as a solve, so the flag is kept and put back after a
  // check without error: looking at the formatted equations does not end a solution. After an
  // error the flag stays as the check left it.
  const bool available = Compile.SolutionAvailable;
  Err.CancelRequested = false;
  ClearError();
  CheckEquations(false);
  if (Err.CalcErrorCode == 0) {
    Compile.SolutionAvailable = available;
    if (TGForm* form = WindowSlots[wsFormatted]; form && !form->isMaximized()) {
      // Shown for the first time it takes the whole area, as a page does.
      if (!form->Shown() && !form->isVisible())
        form->setGeometry(QRect(QPoint(0, 0), MdiArea->viewport()->size()));
      MakeUsable(form, true);
    }
    ShowForm(wsFormatted);
  }
  // Reached on failure as well: after this command the editor has no earlier steps to undo or
  // redo.
  if (EquationForm) EquationForm->Editor->document()->clearUndoRedoStacks();
}

void TKYV_D::Solution1Click() {
  if (TGForm* form = WindowSlots[wsSolution]; form && !form->isMaximized()) MakeUsable(form, false);
  ShowForm(wsSolution);
  RecordMacroLine("Show Solution");
}

void TKYV_D::ParametricTable1Click() {
  ShowTableWindow(tkParametric);
  RecordMacroLine("Show Parametric");
}

void TKYV_D::LookupTable1Click() {
  ShowTableWindow(tkLookup);
  RecordMacroLine("Show LookupTable");
}

void TKYV_D::Arrays1Click() {
  ShowTableWindow(tkArrays);
  RecordMacroLine("Show Arrays");
}

void TKYV_D::IntegralTable1Click() {
  ShowTableWindow(tkIntegral);
  RecordMacroLine("Show IntegralTable");
}

void TKYV_D::DebugWindow1Click() {
  if (TGForm* debug = WindowSlots[wsDebug]) {
    debug->Show();
    ShowAndFocusForm(debug);
  }
}

void TKYV_D::Warnings1Click() {
  if (!Warnings.WarningsPresent) return;
  TAddHelpDlg warnings(this);
  warnings.SetupForWarnings();
  warnings.exec();
}

// ---- Calculation commands ------------------------------------------------------------------

namespace {

// A cell being typed in a table is part of what a command of the user's
// reads (false: the entry is refused, and stays in its editor); a macro's or
// a client's command leaves it to the user.
bool TakeTypedCell() { return Automation.MacroRunning || CommitTableEdits(); }

}  // namespace

// Solves the model. Entries still being typed are taken over first, then the earlier results are
// closed, the model is compiled and solved, and the window that suits the result is shown. The
// flags of Solver and Compile are shared by the calculation commands, so each of them must set the
// ones it depends on and not trust what the last command left.
void TKYV_D::Solve1Click() {
  // A Solve that arrives while a command runs is refused before it touches
  // anything, so that an error the running command left stays pending.
  TBusyScope busy;
  if (!busy.Acquired()) return;
  ClearError();
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  Solver.UseDiagramInput = true;
  ReleaseDebugWindow();
  if (!TakeTypedCell()) return;
  if (!CommitDiagramInputs()) return;
  if (ActiveIs(wsDiagram) && Diagram.HasInput())
    if (auto* active = qobject_cast<TDiagramForm*>(ActiveChildForm.data()))
      active->RemoveLostItems();
  Solver.MinMaxMode = false;
  // Comes after the two commits on purpose: if a typed entry is refused, the command ends with the
  // earlier result windows still open.
  CloseResults();
  Compile.CheckMode = false;
  Compile.CheckOnlyCompile = false;
  RecordMacroLine("Solve");
  // The first argument asks for the compile report, the second for solving after the compile. A
  // check passes false for the second.
  CompileWithReferenceStates(false, true);
  Solver.LastSolveFailed = !Compile.SolutionAvailable;
  if (!Compile.SolutionAvailable) {
    // After a failed solve the values are those of the last iteration, and the caption says so.
    // The return leaves the remembered output values and the shown windows untouched.
    SetSolutionCaption(CatalogueText(kMsgLastIterationValues));
    return;
  }
  SetSolutionCaption("Solution");
  // What another program's command left on the status line is of a model
  // state the user's own solve has moved past.
  if (!Automation.ClientCommand) ShowClientOutcome({});
  RememberOutputValues();
  if (Diagram.Shown) RepaintDiagrams();
  // If the user solves from a Diagram window that has inputs or outputs, that window stays in
  // front, since the results appear in it. Otherwise the Solution window comes forward below.
  if (ActiveIs(wsDiagram) && Diagram.HasInputorOutput()) {
    ShowForm(wsDiagram);
    return;
  }
  if (!WindowSlots[wsSolution] || !VarinSolution()) return;
  // The order decides what ends in front: the Integral window first, if there is one, and the
  // Solution window over it.
  ShowForm(wsIntegral);
  ShowForm(wsSolution);
  if (Automation.MacroRecording) {
    TSaveAppendDlg dlg(ToQString(CatalogueText(kMsgSaveSolutionCaption)), this);
    // OK without a file name asks for no results file.
    if (dlg.exec() == QDialog::Accepted && !dlg.FileNameEdit->text().trimmed().isEmpty())
      RecordMacroLine(dlg.MacroLine("SaveSolution"));
  }
}

namespace {

// A check compiles without solving: it may end a solution (by an error) but
// never makes one, so that values nobody solved for are not shown as one.
void CompileForCheck(bool showReport) {
  const bool solution = Compile.SolutionAvailable;
  CompileWithReferenceStates(showReport, false);
  Compile.SolutionAvailable = Compile.SolutionAvailable && solution;
  // A Solution window drawn while the equations were dropped drew none of
  // the values; it is drawn again from what the compile left.
  if (auto* solution = qobject_cast<TSolutionForm*>(WindowSlots[wsSolution].data()))
    solution->View->viewport()->update();
}

}  // namespace

// Compiles with a report and without solving, then renews the headings of the Parametric table.
// The compiled equations are discarded beforehand so that the text is read anew, even if nothing
// marked it as changed.
void TKYV_D::CheckFormat1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  // A Diagram input fixes its variable at every compile: the value being
  // typed is the one to check.
  if (!Automation.MacroRunning && !CommitTypedEntries()) return;
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  Solver.UseDiagramInput = true;
  ReleaseDebugWindow();
  // Called while the Formatted Equations window is still open; that window is closed two steps
  // further down.
  SaveFormatOffsets();
  if (EquationForm) EquationForm->EquationsChanged();
  CloseForm(wsFormatted);
  ActiveChildForm = nullptr;
  DiscardCompiledEquations();
  Compile.CheckMode = true;
  CompileForCheck(true);
  if (!WindowSlots[wsParametric] || !Model.MainProgramUnit) return;
  const TProgramUnit& main = *Model.MainProgramUnit;
  std::vector<std::string> headings;
  for (int16_t number : Tables.ParametricVariables) {
    if (number < 1 || number > main.VariableCount()) {
      headings.push_back("??");
      platform::UI().Beep();
    } else {
      headings.push_back(CutToCharacters(main.Variable(number).Name, kNameLength));
    }
  }
  SetParametricHeadings(headings);
}

namespace {

// Tells the user if there is no Parametric table. The error is set only for as long as its message
// is shown and is then cleared, so that the next command does not take it for a failure of its
// own.
bool RequireParametricTable() {
  if (WindowSlots[wsParametric]) return true;
  SetError(kErrTableMissing, "Parametric");
  ShowMessageBox(GetMessageText(kErrTableMissing), 0, true);
  ClearError();
  return false;
}

}  // namespace

void TKYV_D::SolveTable1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!RequireParametricTable()) return;
  DisposeTableUndo();
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  ReleaseDebugWindow();
  if (!CommitDiagramInputs()) return;
  // Uses CommitTableEdits directly and not TakeTypedCell, so a cell being typed is committed here
  // even while a macro runs. If the entry is refused, no run is made and only the repaint at the
  // end follows.
  if (CommitTableEdits()) {
    CloseForm(wsFormatted);
    Solver.MinMaxMode = false;
    RunSolveTableDialog(this);
    if (Err.CalcErrorCode <= 0 && Compile.SolutionAvailable) RememberOutputValues();
    RepaintParametricGrid();
    if (Diagram.Shown || ActiveIs(wsDiagram)) RepaintDiagrams();
  }
  if (!ActiveIs(wsDiagram) && EquationForm) EquationForm->Editor->viewport()->update();
}

// Follows the course of Solve1Click with MinMaxMode set, which has to happen before the compile.
// Solve1Click switches the mode off again, so that an optimisation does not carry over into an
// ordinary solve.
void TKYV_D::MinMax1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!TakeTypedCell()) return;
  CloseForm(wsFormatted);
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  Solver.UseDiagramInput = true;
  Solver.MinMaxMode = true;
  ReleaseDebugWindow();
  if (!CommitDiagramInputs()) return;
  CloseResults();
  Compile.CheckMode = false;
  // An optimisation outside a table works on no run, hence 0; the two table commands below start
  // with run 1.
  Solver.CurrentTableRun = 0;
  CompileWithReferenceStates(false, true);
  const bool solved = Compile.SolutionAvailable;
  Solver.LastSolveFailed = !solved;
  SetSolutionCaption(solved ? "Solution" : CatalogueText(kMsgLastIterationValues));
  if (!solved) return;
  RememberOutputValues();
  if (Diagram.Shown) RepaintDiagrams();
  if (ActiveIs(wsDiagram)) {
    ShowForm(wsDiagram);
  } else if (WindowSlots[wsSolution] && VarinSolution()) {
    ShowForm(wsSolution);
  }
}

// Works in two stages: a compile without solving finds errors and the free variables, and only
// then does the dialog ask what to optimise. SolveTable runs the table after the user has
// accepted.
void TKYV_D::MinMaxTable1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!RequireParametricTable()) return;
  if (!TakeTypedCell()) return;
  DisposeTableUndo();
  CloseForm(wsFormatted);
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  Solver.UseDiagramInput = true;
  Solver.MinMaxMode = true;
  ReleaseDebugWindow();
  if (!CommitDiagramInputs()) return;
  CloseResults();
  // CheckMode is on for this compile alone. It is switched off before the error test, so the early
  // return leaves it off too.
  Compile.CheckMode = true;
  CompileWithReferenceStates(false, false);
  Compile.CheckMode = false;
  if (Err.CalcErrorCode != 0) return;
  Solver.CurrentTableRun = 1;
  // The inputs are counted in the first run of the chosen range: a range starting at 3 counts run
  // 3, and a start of 0 is raised to 1. The conditions are tested in order, so the dialog appears
  // only if the degrees of freedom allow an optimisation, and the table is solved only if it is
  // accepted.
  if (CheckMinMaxFreedom(true, CountTableInputs(std::max(1, Tables.ParametricRunRange[0]))) &&
      MinMaxHooks.Dialog && MinMaxHooks.Dialog(true)) {
    SolveTable();
    RepaintParametricGrid();
  }
  if (EquationForm) EquationForm->Editor->viewport()->update();
}

// Compiles without solving, lets the dialog choose a variable and then shows the solution.
// UncertaintyRunning must be set before the compile, and the marks of an earlier run are cleared
// at the same point.
void TKYV_D::UncertaintyPropagation1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!TakeTypedCell()) return;
  Solver.UseDiagramInput = true;
  ReleaseDebugWindow();
  if (!CommitDiagramInputs()) return;
  Solver.MinMaxMode = false;
  CloseForm(wsFormatted);
  CloseResults();
  Compile.CheckMode = false;
  Solver.UncertaintyRunning = true;
  Solver.UncertaintyShown = false;
  FirstPass.UncertaintyMarks.clear();
  CompileWithReferenceStates(false, false);
  // Uncertainties can be propagated only through a problem that has as many equations as unknowns.
  // With degrees of freedom left over or an error, the mode is switched off and no dialog opens.
  if (Err.CalcErrorCode > 0 || Solver.DegreesOfFreedom != 0) {
    Solver.UncertaintyRunning = false;
    return;
  }
  // The result is the number of the chosen variable, counted from 1; 0 or less means that none was
  // chosen. It is checked against the variable count before its name goes into the caption.
  const int32_t variable = RunUncertaintyDialog(this);
  if (variable <= 0 || Err.CalcErrorCode > 0 || !Compile.SolutionAvailable) return;
  ShowForm(wsSolution);
  const TProgramUnit* main = Model.MainProgramUnit;
  if (main && variable <= main->VariableCount())
    SetSolutionCaption(CatalogueText(kMsgUncertaintyResults) + main->Variable(variable).Name);
}

void TKYV_D::UncertaintyPropagationTable1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!TakeTypedCell()) return;
  DisposeTableUndo();
  Solver.UncertaintyRunning = true;
  Solver.UncertaintyShown = true;
  // Each run is solved at its own inputs: an optimisation that ran before
  // would otherwise move them to its optimum.
  Solver.MinMaxMode = false;
  // Diagram inputs take part only while the main Diagram window is visible. The commands for a
  // single solution use them regardless.
  Solver.UseDiagramInput = WindowSlots[wsDiagram] && WindowSlots[wsDiagram]->isVisible();
  ReleaseDebugWindow();
  if (!CommitDiagramInputs()) return;
  CloseForm(wsFormatted);
  CloseResults();
  Solver.CurrentTableRun = 1;
  Compile.CheckMode = true;
  CompileWithReferenceStates(false, false);
  Compile.CheckMode = false;
  bool ok = false;
  if (Err.CalcErrorCode == 0) ok = RunUncertaintyDialog(this) > 0;
  // Shared by the ways out below the dialog, so that the table and the editor are redrawn after a
  // failure or a cancel as well.
  auto repaint = [&] {
    RepaintParametricGrid();
    if (EquationForm) EquationForm->Editor->viewport()->update();
  };
  if (Err.CalcErrorCode > 0) {
    Solver.UncertaintyRunning = Solver.UncertaintyShown = false;
    repaint();
    return;
  }
  if (ok) {
    // The columns are prepared before the table is solved and shown after it. If a run fails, the
    // two uncertainty flags are cleared first, so ShowUncertaintyColumns already sees the mode
    // switched off.
    PrepareUncertaintyTable();
    SolveTable();
    if (Err.CalcErrorCode > 0) Solver.UncertaintyRunning = Solver.UncertaintyShown = false;
    ShowUncertaintyColumns();
  } else {
    Solver.UncertaintyRunning = Solver.UncertaintyShown = false;
  }
  repaint();
}

void TKYV_D::CheckUnitsClick() {
  if (Options.ComplexMode) return;
  TBusyScope busy;
  if (!busy.Acquired()) return;
  if (!Automation.MacroRunning && !CommitTypedEntries()) return;
  ClearError();
  const bool solution = Compile.SolutionAvailable;
  // The solution stays current, and so do its blocks: the compile makes new
  // records for some equations (those that call a Function).
  const TSolvedBlocks blocks = solution ? KeepSolvedBlocks() : TSolvedBlocks{};
  Compile.CheckOnlyCompile = true;
  // Forces a compile even if the equations are already compiled. CheckOnlyCompile is on just for
  // the duration of CheckEquations.
  Compile.EquationsCompiled = false;
  CheckEquations(true);
  if (EquationForm) EquationForm->Editor->document()->clearUndoRedoStacks();
  Compile.CheckOnlyCompile = false;
  // Checking units does not change the values, so the solution keeps its standing, even after an
  // error. The saved blocks are put back only if the compile succeeded, because after a failed one
  // there may be no matching equations to attach them to.
  Compile.SolutionAvailable = solution;
  if (solution && Err.CalcErrorCode == 0) RestoreSolvedBlocks(blocks);
  if (Err.CalcErrorCode != 0) return;
  ShowUnitsCheck();
}

void TKYV_D::UpdateGuesses1Click() {
  if (ShowMessageBox(GetMessageText(kMsgUpdateGuesses), 6, false) != platform::mrYes) return;
  UpdateGuessValues(-1);
  RecordMacroLine("UpdateGuesses");
}

void TKYV_D::ResetGuesses1Click() {
  // A macro resets the guesses without a question, since there may be nobody to answer it. It also
  // returns before the recording step used for the user's own reset.
  if (Automation.MacroRunning) {
    ResetAllGuesses(-1);
    return;
  }
  if (ShowMessageBox(GetMessageText(kMsgResetGuesses), 6, false) != platform::mrYes) return;
  ResetAllGuesses(-1);
  RecordMacroLine("ResetGuesses");
}

void TKYV_D::DoDiagramUpdate() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  // Cleans up on each way out, exceptions included. It is declared after busy and therefore
  // destroyed before it, so the flags are back in order while other commands are still kept out.
  // Clearing the error code makes a failed update end quietly.
  struct Restore {
    ~Restore() {
      if (KYV_D && KYV_D->EquationForm)
        KYV_D->EquationForm->Editor->document()->clearUndoRedoStacks();
      Compile.DiagramUpdateMode = false;
      // What was compiled in the update mode must not be reused by an ordinary solve, so the next
      // command is made to compile again.
      Compile.EquationsCompiled = false;
      Err.CalcErrorCode = 0;
    }
  } restore;
  ClearError();
  Compile.CheckOnlyCompile = true;
  Compile.DiagramUpdateMode = true;
  Compile.EquationsCompiled = false;
  Solver.UseDiagramInput = true;
  CheckEquations(true);
  // Only equations with a single unknown are solved here, and only after a check without error.
  // This lets a diagram show simple dependent values without a full solve.
  if (Err.CalcErrorCode <= 0) SolveSingleUnknownEquations(0);
}

// ---- Other commands ------------------------------------------------------------------------

void TKYV_D::AboutKYV1Click() {
  TAboutBox box(this);
  box.ShowReady();
  box.WaitEvent();
}

void TKYV_D::Preferences1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  TPreferencesDlg dlg(this);
  const bool accepted = dlg.exec() == QDialog::Accepted;
  // Left without a change, the dialog leaves the model as the menu found it.
  if (!dlg.Changed() && savedBeforeOptionsMenu_) AppState.ModelSaved = *savedBeforeOptionsMenu_;
  // The remembered state serves one opening of the menu. Kept longer, it could mark a model as
  // saved that was changed in the meantime.
  savedBeforeOptionsMenu_.reset();
  // Changed preferences can alter how the equations are read, so the compiled form is thrown away
  // and rebuilt by a check without a report. CompileForCheck sees to it that this does not create
  // a solution.
  if (accepted && dlg.Changed()) {
    DiscardCompiledEquations();
    CloseForm(wsFormatted);
    if (EquationForm) EquationForm->EquationsChanged();
    ActiveChildForm = nullptr;
    Compile.CheckMode = true;
    Compile.CheckOnlyCompile = true;
    CompileForCheck(false);
  }
  // These three steps run after a cancel as well; they bring the tool bar, the file name list and
  // the automatic save in line with the options as they now stand.
  Speedbar->setVisible(!Options.HideSpeedbar);
  FixFileNameList();
  ArmAutoSave();
}

void TKYV_D::StopCriteria1Click() {
  TStopCritDlg dlg(this);
  // OK is recorded only while a macro is being recorded, so the text of the line is not built
  // otherwise.
  if (dlg.exec() == QDialog::Accepted && Automation.MacroRecording) RecordMacroLine(StopCritMacroLine());
}

void TKYV_D::Constants1Click() {
  TConstantDlg dlg(this);
  dlg.exec();
}

void TKYV_D::UnitConversionInfo1Click() {
  TConvertInfoDlg dlg(this);
  dlg.exec();
}

void TKYV_D::UnitSystem1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  TUnitSysDlg dlg(this);
  dlg.exec();
}

// ---- Exit ------------------------------------------------------------------------------------

void TKYV_D::Exit1Click() {
  // Closing the window at the end of this method can lead back through closeEvent. The flag makes
  // a second entry return at once, so the teardown runs a single time.
  if (Session.ClosingDown) return;
  // The questions come before anything is taken down, so a Cancel leaves the program as it was.
  // While a macro runs neither question is put here.
  if (!Automation.MacroRunning && SessionHooks.CanClear && !SessionHooks.CanClear()) return;
  // While a macro runs nobody may be there to answer Cancel: the window
  // then asks Yes or No as it goes.
  if (MacroWindow && !Automation.MacroRunning && !MacroWindow->AskBeforeExit()) return;
  // From this point the exit can no longer be cancelled. The flags are set before the teardown, so
  // code called from it can tell that the program is ending.
  Session.ClosingDown = true;
  AppState.ExitingFlag = true;
  IdleTimer.stop();
  // No copy may be written while the windows close, after it was deleted.
  AutoSaveTimer.stop();
  AutoSavePending = false;
  // The recorded macro is offered for saving before the program ends.
  if (MacroWindow) MacroWindow->Destroy();
  NewProblem();
  FreeExternalRoutines();
  ConstantList.clear();
  // Saved before the document windows close, while the window still has the
  // size and place the user gave it.
  Session.MainWindowPlace = saveGeometry().toBase64().toStdString();
  WriteExitFiles();
  // Only shown windows are closed, and an empty slot is passed over. The automatic copy is deleted
  // after that, since a normal exit leaves nothing to recover.
  for (const auto& slot : WindowSlots)
    if (slot && slot->Shown()) slot->close();
  DeleteAutoSaveCopy();
  close();
}

void TKYV_D::closeEvent(QCloseEvent* event) {
  // Closing by the window frame takes the same way as the Exit command. If the user cancels there,
  // ClosingDown is still false and the event is ignored, which keeps the window open.
  if (!Session.ClosingDown) RunCommand([this] { Exit1Click(); });
  if (Session.ClosingDown) {
    event->accept();
    if (Compiling) Compiling->close();
  } else {
    event->ignore();
  }
}

// ---- Failures ------------------------------------------------------------------------------------

void TKYV_D::RunCommand(const std::function<void()>& command) {
  // The outer guard of commands started from menus, keys, buttons and timers. An exception must
  // not pass through Qt's signal code, so it ends the program here by way of FatalExit.
  try {
    command();
  } catch (...) {
    FatalExit(kFatalExitCode);
  }
}

void TKYV_D::ShowClientOutcome(const QString& failure) {
  if (failure.isEmpty()) {
    // Looks the status bar up instead of calling statusBar(), because that call would create one
    // where none exists. Clearing a message nobody showed therefore does not add an empty bar to
    // the window.
    if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      bar->clearMessage();
      bar->hide();
    }
    return;
  }
  ShowStatusText(failure);
}

void TKYV_D::ShowStatusText(const QString& text) {
  statusBar()->showMessage(text);
  statusBar()->show();
}

void TKYV_D::EndStatusText(const QString& text) {
  QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
  // The message is taken down only if it is still the caller's own. If another text has replaced
  // it meanwhile, that one stays.
  if (!bar || bar->currentMessage() != text) return;
  bar->clearMessage();
  bar->hide();
}

TKyvApplication::TKyvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Catches what the event handlers themselves throw, such as painting or a key press, where no
// RunCommand stands in between. FatalExit does not return, so the failing branch needs no result.
bool TKyvApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    FatalExit(kFatalExitCode);
  }
}

// Rescues the model, reports and leaves without unwinding. The rescue comes before the message
// box, since showing a box can itself fail. If a second failure arrives while the first is
// handled, for instance from the box's own event loop, the program ends at once and does not start
// over.
void FatalExit(int exitCode) {
  static bool running = false;
  if (running) std::_Exit(exitCode);
  running = true;
  const TRescueResult rescue = RescueModel(exitCode);
  // With a macro running nobody may answer a box, and without an application object none can be
  // shown. The report then goes to the standard error output.
  const bool nobodyAtScreen = Automation.MacroRunning || !qApp;
  if (nobodyAtScreen) {
    std::fprintf(stderr, "%s\n%s\n", rescue.Caption.c_str(), rescue.Text.c_str());
  } else {
    QMessageBox box(QMessageBox::Critical, ToQString(rescue.Caption), ToQString(rescue.Text),
                    QMessageBox::Ok);
    box.exec();
  }
  // std::_Exit skips destructors and exit handlers and does not flush the C streams, so they are
  // flushed here or buffered output would be lost.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

// ---- Key handling ------------------------------------------------------------------------------

// Escape that closes a menu of the menu bar leaves the bar holding the keys
// with nothing highlighted, where typed letters open menus: once the menu has
// gone, the keys go back to the window that had them.
void TMessageHook::ReturnKeysAfterMenu(QObject* watched) {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (!menu || !KYV_D) return;
  QPointer<QMenuBar> bar = KYV_D->menuBar();
  // Only menus that hang directly on the bar matter: Escape in a submenu just steps back to its
  // parent menu.
  if (!bar->actions().contains(menu->menuAction())) return;
  // A delay of 0 runs the check after the present event, when the menu has closed and Qt has
  // settled the focus. The bar is the context object, so the call is dropped if the bar is
  // destroyed first.
  QTimer::singleShot(0, bar, [bar] {
    auto holdsKeys = [&bar] { return bar && bar->window()->focusWidget() == bar; };
    if (!holdsKeys()) return;
    // The bar's own Escape leaves its keyboard mode and gives the focus back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &escape);
    // The bar is tested again because the Escape just sent may already have returned the keys. If
    // it has not, the active document window is given the focus directly.
    if (holdsKeys() && KYV_D)
      if (auto* form = qobject_cast<TGForm*>(KYV_D->MdiArea->activeSubWindow()))
        FocusTarget(form)->setFocus(Qt::OtherFocusReason);
  });
}

bool TMessageHook::eventFilter(QObject* watched, QEvent* event) {
  // Whatever the user does next may change the model: its unsaved changes
  // are the user's from then on. Keys held back while another program's
  // command runs are the user's when they are let through after it.
  const bool userInput = event->type() == QEvent::KeyPress ||
                         event->type() == QEvent::MouseButtonPress ||
                         event->type() == QEvent::MouseButtonDblClick;
  // A command from another program does not count as the user's doing, so input during it leaves
  // the mark in place. The first key or click after it clears the mark.
  if (userInput && !Automation.ClientCommand) Automation.UnsavedByClient = false;
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (auto* main = qobject_cast<TKYV_D*>(parent())) main->LastKeyPress.start();
  // A dialog that a command opened (Preferences, Unit System, a question box)
  // answers its own Escape; only a running calculation is cancelled by it.
  // Tab in a Diagram window walks its inputs and buttons.
  if (key->key() == Qt::Key_Tab && !AppState.DialogOpen && !QApplication::activeModalWidget() &&
      DiagramTabKey && DiagramTabKey())
    return true;
  if (key->key() == Qt::Key_Escape && Session.Calculating && !QApplication::activeModalWidget()) {
    // The calculation is not interrupted here: the error code and the request flag are set, and
    // the running code has to notice them. The key is consumed so that it does not also act on the
    // window that has the focus.
    Err.CalcErrorCode = kErrCancelled;
    Err.CancelRequested = true;
    return true;
  }
  if (key->key() == Qt::Key_Escape) ReturnKeysAfterMenu(watched);
  if ((key->modifiers() & Qt::KeypadModifier) &&
      (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
    // The decimal key of the keypad types the separator the program reads numbers with, whatever
    // the keyboard layout sends. With '.' as the separator, a keypad comma arrives in the editor
    // as a period.
    const bool point = Chars.DecimalSeparator == '.';
    const int wanted = point ? Qt::Key_Period : Qt::Key_Comma;
    const QString text = point ? QStringLiteral(".") : QStringLiteral(",");
    // A key that already carries the right code and text goes on unchanged.
    if (key->key() == wanted && key->text() == text) return false;
    // The replacement leaves out the keypad modifier. It passes through this same filter when it
    // is sent, and with the modifier still set it could be converted again. The original is
    // consumed, so one character is typed.
    QKeyEvent typed(QEvent::KeyPress, wanted, key->modifiers() & ~Qt::KeypadModifier, text,
                    key->isAutoRepeat(), static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(watched, &typed);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kyv
