#include "diagram/ui/diagram_extras.h"

#include <QEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/plot_button.h"

namespace kyv {

TDiagramFormExtras DiagramFormExtras;

namespace {

constexpr const char* kMovedProperty = "kyvMoved";

// Resizes of a child window place its navigation buttons.
class TResizeWatch : public QObject {
 public:
  TResizeWatch(TDiagramForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) FormResize(*form_);
    return false;
  }

 private:
  TDiagramForm* form_;
};

QPushButton* FixedButton(TDiagramForm& form, const char* name, const QString& caption) {
  if (auto* b = form.Canvas->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
    return b;
  auto* b = new QPushButton(caption, form.Canvas);
  b->setObjectName(QString::fromLatin1(name));
  b->hide();
  return b;
}

void PlaceInputButton(TDiagramForm& form, const char* name, const TDiagramButton& state,
                      const std::function<void()>* command, int designWidth, QRect& extent) {
  QPushButton* b = FixedButton(form, name, QString::fromStdString(state.Caption));
  if (!b->property("kyvConnected").toBool()) {
    b->setProperty("kyvConnected", true);
    QObject::connect(b, &QPushButton::clicked, b, [command] {
      if (*command) (*command)();
    });
  }
  b->setText(QString::fromStdString(state.Caption));
  const bool shown = state.Visible && !Diagram.DiagramEmpty;
  b->setVisible(shown);
  if (!shown) return;
  b->resize(std::max(designWidth, b->fontMetrics().horizontalAdvance(b->text() + QStringLiteral("    "))), 25);
  b->move(state.Left, state.Top);
  extent |= b->geometry();
}

void ShowForm(TDiagramForm* form) {
  if (!form) return;
  form->show();
  form->raise();
  if (form->mdiArea()) form->mdiArea()->setActiveSubWindow(form);
}

}  // namespace

void PlaceDiagramExtras(TDiagramForm& form, QRect& extent) {
  AddButtonTools(form);
  PlaceDropDowns(form, extent);
  PlacePlotButtons(form, extent);
  if (form.WindowNumber == 0) {
    PlaceInputButton(form, "SaveButton", Diagram.SaveButton, &DiagramFormExtras.SaveInputs, 67, extent);
    PlaceInputButton(form, "LoadButton", Diagram.LoadButton, &DiagramFormExtras.LoadInputs, 69, extent);
    return;
  }
  if (form.Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"))) return;
  QPushButton* up = FixedButton(form, "UpaLevelBtn", QStringLiteral("Up"));
  up->setToolTip(QStringLiteral("Up a Level"));
  QObject::connect(up, &QPushButton::clicked, &form, [&form] { UpaLevelBtnClick(form); });
  up->show();
  form.Scroll->viewport()->installEventFilter(new TResizeWatch(&form));
  FormResize(form);
}

void FormResize(TDiagramForm& form) {
  auto* home = qobject_cast<QPushButton*>(
      form.Canvas->findChild<QPushButton*>(QStringLiteral("HomeButton"), Qt::FindDirectChildrenOnly));
  auto* up = form.Canvas->findChild<QPushButton*>(QStringLiteral("UpaLevelBtn"), Qt::FindDirectChildrenOnly);
  const QWidget* view = form.Scroll->viewport();
  const int right = form.Scroll->horizontalScrollBar()->value() + view->width();
  const int bottom = form.Scroll->verticalScrollBar()->value() + view->height();
  const int homeWidth = home ? home->width() : 0;
  if (home && !home->isHidden() && !home->property(kMovedProperty).toBool())
    home->move(right - homeWidth, bottom - home->height());
  if (up && !up->isHidden() && !up->property(kMovedProperty).toBool())
    up->move(right - homeWidth - up->width(), bottom - up->height());
}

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
