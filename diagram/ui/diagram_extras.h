// What the Diagram windows carry besides their items and drawing objects:
// the drop-down boxes and the buttons. The form hands each paint to Place,
// which puts them where the lists say.
#pragma once

#include <QRect>
#include <functional>
#include <string>

class QAction;
class QString;

namespace kyv {

class TDiagramForm;

struct TDiagramFormExtras {
  // Called at each paint of a window; widens `extent` by what it placed.
  std::function<void(TDiagramForm& form, QRect& extent)> Place;
  // The main window's Save and Load buttons in use mode.
  std::function<void()> SaveInputs;
  std::function<void()> LoadInputs;
  // The Help button in use mode.
  std::function<void()> ShowHelpFile;
  // A child window's Help button in use mode, with the child's help file.
  std::function<void(TDiagramForm& form, const std::string& file)> ShowChildHelpFile;
  // Asks for a button caption in a box captioned by the message; false on Cancel.
  std::function<bool(int32_t message, std::string& caption)> AskCaption;
};

// The Help button's set-up: its dialog; an empty file name hides the button.
void HelpButtonSetup(TDiagramForm& form);

extern TDiagramFormExtras DiagramFormExtras;

// A button of the window's tool bar, after those it has; the action is a
// child of the tool bar, found there by its name.
QAction* AddDiagramTool(TDiagramForm& form, const char* name, const QString& caption, const QString& hint);

// A save keeps the places of the child windows the user moved or sized.
void InstallChildWindowPlaces();

// The standard Place: drop-down boxes, the main window's Save and Load
// buttons, and the Home and Up a Level buttons of child windows.
void PlaceDiagramExtras(TDiagramForm& form, QRect& extent);

// Keeps a child window's Home button in the bottom-right corner of what the
// window shows and Up a Level just left of it, unless they were moved.
void FormResize(TDiagramForm& form);

// Up a Level: the window of the hot area this one was opened from, or the
// main Diagram window; this one closes.
void UpaLevelBtnClick(TDiagramForm& form);

}  // namespace kyv
