// The common class of the document windows. Each one lives in the main
// window's MDI area for the whole run; closing it only hides it, and it
// remembers whether the user has it shown. Its window slot number is its tag,
// by which commands tell what kind of window is active.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <array>

namespace kyv {

// Window slots of the document windows.
enum TWindowSlot : int {
  wsEquations = 1,
  wsSolution = 2,
  wsResiduals = 3,
  wsParametric = 4,
  wsFormatted = 5,
  wsLookup = 6,
  wsDiagram = 7,
  wsArrays = 8,
  wsPlot = 9,
  wsIntegral = 10,
  wsDebug = 11,
};

inline constexpr int kMacroWindowTag = 99;

class TGForm : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TGForm(int tag, QWidget* parent = nullptr);

  int Tag() const { return tag_; }
  // The user has the window shown (it may still be covered or minimised).
  bool Shown() const { return shown_; }

  // Restores a minimised window; otherwise shows it when it is not shown or
  // not visible; then marks it shown and repaints it.
  void Show();
  // Hides without closing and clears the shown mark.
  void Hide();
  // The place and size the window has when neither maximised nor minimised.
  QRect NormalGeometry() const { return normal_.isValid() ? normal_ : geometry(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Closing a document window hides it; the program owns it for the whole run.
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void KeepInArea();
  int tag_;
  bool shown_ = false;
  QRect normal_;
};

// The document windows by slot, 1 to 11 (entry 0 unused). The slots do not
// own the windows; an empty slot is null.
extern std::array<QPointer<TGForm>, 12> WindowSlots;
// The document window that was active last; null before any.
extern QPointer<TGForm> ActiveChildForm;

// Frees the Debug window, when there is one, and empties its slot.
void ReleaseDebugWindow();

}  // namespace kyv
