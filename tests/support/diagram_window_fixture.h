/*
 * Each test starts with a newly built main window and ends with the program's global state reset.
 * A test compiles its text through the equations editor first, since diagram items are bound to
 * variables by index. Items then go straight into the shared Diagram model, and the form is loaded
 * on one of them.
 */
#pragma once
// The whole program offscreen with the main Diagram window at hand: a
// compiled model, the solve steps installed, items added by variable name.
// Shared by the Diagram window tests of editing and of buttons.

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <memory>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/stop_criteria.h"
#include "diagram/ui/diagram_form.h"
#include "files/model_file.h"
#include "solver/newton.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "support/qt_application.h"
#include "support/solve_ready_program.h"

namespace kyv::testing {

class DiagramWindowFixture : public CompileTest {
 protected:
  static void SetUpTestSuite() { EnsureQApplication(); }

  void SetUp() override {
    CompileTest::SetUp();
    ResetSolveReadyProgram();
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    main->InstallDiagramCommands();
    main->resize(900, 600);
    main->show();
    main->activateWindow();
    // A failed wait ends SetUp here, so form stays null and the test body is skipped, though
    // TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    form = MainDiagramForm();
    ui.now += 5000;
  }

  void TearDown() override {
    // The window goes first, while the hooks and global state reset below are still in place.
    main.reset();
    ModelFileHooks.ShowStoredWindows = nullptr;
    SolveSteps = TSolveSteps{};
    CompileSteps.SolveModel = nullptr;
    FreeIncidenceLists();
    Solver = TSolverState{};
    SessionHooks = TSessionHooks{};
    Session = TSessionState{};
    CompileTest::TearDown();
  }

  void Equations(const char* text) {
    main->EquationForm->Editor->setPlainText(QString::fromLatin1(text));
    main->CheckFormat1Click();
    // Drops whatever boxes the check raised, errors included, so a test sees only those from its
    // own later steps.
    ui.boxes.clear();
  }

  int16_t Index(const char* name) { return static_cast<int16_t>(FindVariableIndex(name)); }

  void AddItem(TDiagramItemKind kind, const char* name, int16_t top) {
    TDiagramTextItem item = VariableItem(kind, Index(name), 1, "1");
    item.ShowName = 1;
    // Only left and top are fixed; the other two stay marked as unmeasured.
    item.Rect = {25, top, kUnmeasured, kUnmeasured};
    Diagram.TextItems.push_back(item);
  }

  void Open(int32_t item) {
    form->Input.CurrentInput = item;
    form->LoadShow();
  }

  std::unique_ptr<TKYV_D> main;
  TDiagramForm* form = nullptr;
};

}  // namespace kyv::testing
