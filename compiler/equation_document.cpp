// The in-memory Equations document that tools and tests hand the compiler,
// and the switch to the document the Equations window installs.

#include "compiler/equation_document.h"

#include <algorithm>

namespace kyv {

void TTextEquationDocument::SetTextBytes(std::string_view text) {
  text_.clear();
  text_.reserve(text.size() + text.size() / 16);
  lineStarts_.assign(1, 0);
  // Each line goes over in one piece; any line break becomes CR LF. The
  // next CR and the next LF are each looked for again only once passed.
  // Every CR of the result is one of these breaks, so the line index is
  // made here as the lines go over rather than by a search afterwards.
  const std::size_t n = text.size();
  auto next = [&text, n](char c, std::size_t from) {
    const std::size_t at = text.find(c, from);
    return at == std::string::npos ? n : at;
  };
  std::size_t nextCr = next('\r', 0);
  std::size_t nextLf = next('\n', 0);
  std::size_t i = 0;
  while (i < n) {
    if (nextCr < i) nextCr = next('\r', i);
    if (nextLf < i) nextLf = next('\n', i);
    const std::size_t end = std::min(nextCr, nextLf);
    text_.append(text.data() + i, end - i);
    if (end == n) break;
    text_.push_back('\r');
    text_.push_back('\n');
    i = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
    lineStarts_.push_back(static_cast<int32_t>(text_.size()));
  }
  selStart_ = selEnd_ = 0;
}

void TTextEquationDocument::IndexLines() {
  lineStarts_.assign(1, 0);
  for (std::size_t i = text_.find('\r'); i != std::string::npos && i + 1 < text_.size();
       i = text_.find('\r', i + 1))
    if (text_[i + 1] == '\n') lineStarts_.push_back(static_cast<int32_t>(i + 2));
}

int32_t TTextEquationDocument::LineFromChar(int32_t offset) const {
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return std::max<int32_t>(0, static_cast<int32_t>(it - lineStarts_.begin()) - 1);
}

int32_t TTextEquationDocument::LineStart(int32_t line) const {
  if (line < 0) return 0;
  if (line >= LineCount()) return static_cast<int32_t>(text_.size());
  return lineStarts_[line];
}

std::string TTextEquationDocument::LineText(int32_t line) const {
  if (line < 0 || line >= LineCount()) return {};
  int32_t start = lineStarts_[line];
  int32_t end = line + 1 < LineCount() ? lineStarts_[line + 1] - 2 : static_cast<int32_t>(text_.size());
  return text_.substr(start, end - start);
}

void TTextEquationDocument::ReplaceLine(int32_t line, const std::string& text) {
  if (line < 0 || line >= LineCount()) return;
  int32_t start = lineStarts_[line];
  int32_t end = line + 1 < LineCount() ? lineStarts_[line + 1] - 2 : static_cast<int32_t>(text_.size());
  // A respelling keeps the length: the line index then stays valid.
  bool sameLength = static_cast<int32_t>(text.size()) == end - start;
  text_.replace(start, end - start, text);
  if (!sameLength) IndexLines();
}

void TTextEquationDocument::ClearLineOffsets() { lineOffsets_.assign(lineStarts_.size() + 1, 0); }

void TTextEquationDocument::SetLineOffset(int32_t line, int32_t nextLineOffset) {
  if (line < 0) return;
  if (static_cast<std::size_t>(line) >= lineOffsets_.size()) lineOffsets_.resize(line + 1, 0);
  lineOffsets_[line] = nextLineOffset;
}

int32_t TTextEquationDocument::LineOffset(int32_t line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= lineOffsets_.size()) return 0;
  return lineOffsets_[line];
}

void TTextEquationDocument::BeginCompile() {
  compiling_ = true;
  rangeShown_ = false;
  savedSelStart_ = selStart_;
  savedSelEnd_ = selEnd_;
}

void TTextEquationDocument::EndCompile(bool restoreView) {
  compiling_ = false;
  if (restoreView && !rangeShown_) {
    selStart_ = savedSelStart_;
    selEnd_ = savedSelEnd_;
  }
}

void TTextEquationDocument::ShowRange(int32_t start, int32_t end) {
  int32_t size = static_cast<int32_t>(text_.size());
  selStart_ = std::clamp(start, 0, size);
  selEnd_ = std::clamp(end, selStart_, size);
  rangeShown_ = true;
}

std::string TTextEquationDocument::SelectedText() const {
  return text_.substr(selStart_, selEnd_ - selStart_);
}

namespace {
TTextEquationDocument BuiltInDocument;
TEquationDocument* Installed = nullptr;
}  // namespace

TEquationDocument& EquationDocument() { return Installed ? *Installed : BuiltInDocument; }

void SetEquationDocument(TEquationDocument* document) { Installed = document; }

}  // namespace kyv
