#include "model/warnings.h"

#include <algorithm>

#include "core/options.h"
#include "model/solve_state.h"

namespace kyv {

TWarningsState Warnings;

namespace {
// Two lines per warning and room up to 124 lines: 63 warnings at most.
constexpr std::size_t kMaxLines = 124;
}  // namespace

void SetupForWarnings() {
  Warnings.Caption = "Warnings";
  Warnings.Lines.clear();
  Warnings.WarningsPresent = false;
}

void AddWarning(const std::string& text) {
  if (!Options.DisplayWarnings) return;
  Warnings.WarningsPresent = true;
  std::string line = text;
  if (Solver.CurrentTableRun > 0)
    line = "Run " + std::to_string(Solver.CurrentTableRun) + ": " + text;
  auto& lines = Warnings.Lines;
  if (std::find(lines.begin(), lines.end(), line) != lines.end()) return;
  if (lines.size() <= kMaxLines) {
    lines.push_back(std::move(line));
    lines.emplace_back(" ");
  } else if (lines.back() != kWarningsOverflowLine) {
    lines.emplace_back(kWarningsOverflowLine);
  }
}

void ClearWarningsAfter(int32_t n) {
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) < Warnings.Lines.size()) Warnings.Lines.resize(n);
  if (Warnings.Lines.empty()) Warnings.WarningsPresent = false;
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
