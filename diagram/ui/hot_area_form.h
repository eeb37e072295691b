// The child Diagram window of a hot area: made with its hot area, hidden until
// the hot area is clicked, and freed with it. It owns no list of its own; it
// shows the entries whose window number is its hot area's position.
#pragma once

#include <functional>
#include <vector>

#include "diagram/ui/diagram_form.h"

class QMdiArea;
class QPushButton;

namespace kyv {

class THotAreaForm : public TDiagramForm {
  Q_OBJECT
 public:
  explicit THotAreaForm(QWidget* parent = nullptr);

  // Brings the main Diagram window back.
  QPushButton* HomeButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// Set by the program: gives a new child window the commands (Add Text,
// Calculate, the item dialog) that the main window was given.
extern std::function<void(THotAreaForm& form)> HotAreaFormCommands;

// Makes the window of hot area n (1-based position in HotAreas), hidden, with
// the area's name as caption; placed in the area of the main Diagram window.
THotAreaForm* CreateHotAreaWindow(int32_t n);
// The window of hot area n; null when it has none.
THotAreaForm* HotAreaWindow(int32_t n);
// After DeleteHotAreaTree: frees the windows of the deleted hot areas (their
// numbers before the deletion) and renumbers the rest to their positions.
void DropHotAreaWindows(std::vector<int32_t> deleted);
// Frees every hot-area window (the hot areas themselves are the caller's).
void DisposeHotAreaWindows();

}  // namespace kyv
