// The warnings list that a calculation collects and the Warnings window shows.

#include "model/warnings.h"

#include <algorithm>

#include "core/options.h"
#include "model/program_units.h"
#include "model/solve_state.h"

namespace kyv {

// Keeps the program's one list of warnings and the captures that listen to it. AddWarning asks the
// preference first and RaiseWarningsAgain does not; both then go through ListWarning, which feeds
// the running captures before it lists a text whose line is new. Lines and Origins grow and shrink
// together, so that one index means the same line in both.
TWarningsState Warnings;

namespace {
// Two lines per warning and room up to 124 lines: 63 warnings at most.
constexpr std::size_t kMaxLines = 124;
}  // namespace

void SetupForWarnings() {
  Warnings.Caption = "Warnings";
  Warnings.Lines.clear();
  Warnings.Origins.clear();
  Warnings.WarningsPresent = false;
}

namespace {

// The line of the list that stands for the text: in a table run, with the run.
std::string ListedLine(const std::string& text) {
  if (Solver.CurrentTableRun <= 0) return text;
  return "Run " + std::to_string(Solver.CurrentTableRun) + ": " + text;
}

bool Listed(const std::string& line) {
  const auto& lines = Warnings.Lines;
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void ListWarning(const std::string& text, int32_t code) {
  Warnings.WarningsPresent = true;
  // Captures get the text without its "Run" prefix, so that raising it again in another run gives
  // it that run's prefix.
  for (std::vector<std::string>* raised : Warnings.Captures)
    if (std::find(raised->begin(), raised->end(), text) == raised->end()) raised->push_back(text);
  std::string line = ListedLine(text);
  auto& lines = Warnings.Lines;
  auto& origins = Warnings.Origins;
  if (Listed(line)) return;
  // Evens out the two lists first, so that the pushes below land on the same index in both.
  origins.resize(lines.size());
  // The size is tested before two lines are added: 0, 2, up to 124 pass, which makes 126 lines;
  // the next new warning adds the overflow line as the 127th.
  if (lines.size() <= kMaxLines) {
    TEquationRecord* equation =
        Model.CurrentProgramUnit ? Model.CurrentProgramUnit->LastEquation : nullptr;
    lines.push_back(std::move(line));
    origins.push_back({code, equation});
    lines.emplace_back(" ");
    origins.emplace_back();
  } else if (lines.back() != kWarningsOverflowLine) {
    lines.emplace_back(kWarningsOverflowLine);
    origins.emplace_back();
  }
}

}  // namespace

void AddWarning(const std::string& text, int32_t code) {
  if (!Options.DisplayWarnings) return;
  ListWarning(text, code);
}

void ClearWarningsAfter(int32_t n) {
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) < Warnings.Lines.size()) Warnings.Lines.resize(n);
  if (static_cast<std::size_t>(n) < Warnings.Origins.size()) Warnings.Origins.resize(n);
  if (Warnings.Lines.empty()) Warnings.WarningsPresent = false;
  // Must follow the cut above, since Listed searches the shortened list.
  for (std::vector<std::string>* raised : Warnings.Captures)
    raised->erase(std::remove_if(raised->begin(), raised->end(),
                                 [](const std::string& text) { return !Listed(ListedLine(text)); }),
                  raised->end());
}

TWarningCapture::TWarningCapture(std::vector<std::string>& raised) {
  // Only the pointer is kept, so `raised` must outlive the capture; captures must also end in
  // reverse order, as the destructor drops the last one.
  Warnings.Captures.push_back(&raised);
}

TWarningCapture::~TWarningCapture() { Warnings.Captures.pop_back(); }

void RaiseWarningsAgain(const std::vector<std::string>& raised) {
  for (const std::string& text : raised) ListWarning(text, 0);
}

std::string WarningsText() {
  std::string text;
  for (const auto& line : Warnings.Lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace kyv
