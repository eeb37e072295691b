// The child Diagram windows of hot areas: made, found and dropped with them.

#include "diagram/ui/hot_area_form.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_codec.h"

namespace kyv {

namespace {

// By hot-area position less one.
std::vector<QPointer<THotAreaForm>> Windows;

}  // namespace

// May stay empty; CreateHotAreaWindow tests it before the call.
std::function<void(THotAreaForm& form)> HotAreaFormCommands;

THotAreaForm::THotAreaForm(QWidget* parent) : TDiagramForm(parent) {
  WindowNumber = -1;  // until its creator names the hot area
  ParentWindow = 0;
  setWindowTitle(QString::fromStdString(GetMessageText(kMsgInputParameters)));
  HomeButton = new QPushButton(QStringLiteral("Home"), Canvas);
  HomeButton->setObjectName(QStringLiteral("HomeButton"));
  HomeButton->setAutoDefault(true);
  HomeButton->move(5, 5);
  HomeButton->show();
  connect(HomeButton, &QPushButton::clicked, this, [this] {
    if (TDiagramForm* main = MainDiagramForm()) {
      main->show();
      if (main->mdiArea()) main->mdiArea()->setActiveSubWindow(main);
    }
    // Closing comes last: once the main window is active, closeEvent finds this one inactive and
    // does not activate the main window again.
    close();
  });
  hide();
}

void THotAreaForm::closeEvent(QCloseEvent* event) {
  // Read before the base call, since closing can change which window is active. A window closed in
  // the background must not bring the main one forward.
  const bool wasActive = mdiArea() && mdiArea()->activeSubWindow() == this;
  TDiagramForm::closeEvent(event);
  if (!wasActive) return;
  if (TDiagramForm* main = MainDiagramForm()) {
    main->show();
    if (main->mdiArea()) main->mdiArea()->setActiveSubWindow(main);
  }
}

THotAreaForm* CreateHotAreaWindow(int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(Diagram.HotAreas.size())) return nullptr;
  auto* form = new THotAreaForm;
  const THotArea& area = Diagram.HotAreas[static_cast<std::size_t>(n - 1)];
  // The number and parent are set before HotAreaFormCommands runs, so the commands can rely on
  // them.
  form->WindowNumber = n;
  form->ParentWindow = area.AccessedFrom;
  if (HotAreaFormCommands) HotAreaFormCommands(*form);
  if (!area.Name.empty()) form->setWindowTitle(QString::fromStdString(area.Name));
  if (TDiagramForm* main = MainDiagramForm(); main && main->mdiArea()) {
    main->mdiArea()->addSubWindow(form);
    // Passing the form as context ends the connection when the form is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(main->mdiArea(), &QMdiArea::subWindowActivated, form, [form](QMdiSubWindow* active) {
      if (active == form) form->RemoveLostItems();
    });
  }
  // Where the model file last saw it.
  if (static_cast<std::size_t>(n) <= Diagram.ChildWindows.size()) {
    const TChildWindowState& c = Diagram.ChildWindows[static_cast<std::size_t>(n - 1)];
    // A stored size of zero keeps the default geometry, though the tool bar's place is applied
    // either way.
    if (c.Width > 0 && c.Height > 0) form->setGeometry(c.Left, c.Top, c.Width, c.Height);
    form->ApplyToolBarPlace(c.ToolBarShown, c.ToolBarLeft, c.ToolBarTop);
  }
  form->hide();
  // The list grows to reach n and leaves null entries between: making window 3 first leaves 1 and
  // 2 null. A window already at this position is freed before it is replaced.
  if (Windows.size() < static_cast<std::size_t>(n)) Windows.resize(static_cast<std::size_t>(n));
  if (Windows[static_cast<std::size_t>(n - 1)]) delete Windows[static_cast<std::size_t>(n - 1)].data();
  Windows[static_cast<std::size_t>(n - 1)] = form;
  return form;
}

// The entries are QPointers, so a window Qt has already destroyed answers null here.
THotAreaForm* HotAreaWindow(int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(Windows.size())) return nullptr;
  return Windows[static_cast<std::size_t>(n - 1)].data();
}

void DropHotAreaWindows(std::vector<int32_t> deleted) {
  // Highest first, so that an erase does not shift the numbers still to come. Dropping 2 and 4 of
  // five removes 4, then 2, and the old 1, 3 and 5 become 1, 2 and 3. The numbers must be
  // distinct, or a repeat would free the window that moved into the gap.
  std::sort(deleted.begin(), deleted.end(), std::greater<>());
  for (int32_t n : deleted) {
    if (n < 1 || n > static_cast<int32_t>(Windows.size())) continue;
    delete Windows[static_cast<std::size_t>(n - 1)].data();
    Windows.erase(Windows.begin() + (n - 1));
  }
  for (std::size_t k = 0; k < Windows.size(); ++k) {
    if (!Windows[k]) continue;
    Windows[k]->WindowNumber = static_cast<int32_t>(k) + 1;
    // Parents are read by new position, so HotAreas must already be without the deleted areas.
    if (k < Diagram.HotAreas.size()) Windows[k]->ParentWindow = Diagram.HotAreas[k].AccessedFrom;
  }
}

void DisposeHotAreaWindows() {
  // Deleting a null entry does nothing, so gaps need no test.
  for (QPointer<THotAreaForm>& form : Windows) delete form.data();
  Windows.clear();
}

}  // namespace kyv
