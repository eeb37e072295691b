// The closing questions of the catalogue's offers, dropped where nobody can
// answer them.

#include "core/headless_text.h"

#include <cstdint>
#include <string_view>

#include "core/errors.h"

namespace kyv {

std::string WithoutClosingQuestion(const std::string& text) {
  // The messages that end by offering the user a choice: the Debug window
  // (appended to a count report), the constrained page, going on after the
  // iteration limit (also as "Run n ..."), doubling the limit and the list
  // of warnings.
  static constexpr int32_t kOffers[] = {kMsgShowDebug, kErrConstrained, kErrIterationLimit,
                                        kMsgMoreCalls, kMsgWarningsGenerated};
  std::string kept = text;
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  for (int32_t id : kOffers) {
    const std::string& whole = CatalogueText(id);
    // The question is the catalogue text's last sentence.
    std::size_t start = 0;
    for (std::size_t i = whole.size(); i-- > 1;)
      if (whole[i - 1] == '.' && whole[i] == ' ') {
        start = i;
        break;
      }
    const std::size_t first = whole.find_first_not_of(' ', start);
    if (first == std::string::npos) continue;
    const std::string_view question = std::string_view(whole).substr(first);
    if (kept.size() < question.size() || !std::string_view(kept).ends_with(question)) continue;
    std::string rest = kept.substr(0, kept.size() - question.size());
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\n' || rest.back() == '\r'))
      rest.pop_back();
    // A text that is the question alone says nothing else: it stays.
    if (!rest.empty()) return rest;
  }
  return text;
}

}  // namespace kyv
