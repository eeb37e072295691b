// Checks the #include lines of the source tree against layers.txt, that each
// source file opens with a comment, that code names its messages rather than
// numbering them, and the hook slots against hooks.txt;
// prints each fault and exits 1 on one. With --write-hooks it writes
// hooks.txt from the sources instead of comparing.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/hook_slots.h"
#include "tools/layer_check.h"
#include "tools/message_numbers.h"

namespace {

// A newline at the end of the text adds no empty line, and an empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Exits 0 when all agrees, 1 on a fault, and 2 when the arguments are wrong, layers.txt cannot be
// read or parsed, or hooks.txt cannot be written. A check that finds faults does not stop the
// later ones, so one run reports them all.
int main(int argc, char** argv) {
  const bool writeHooks = argc == 3 && std::string(argv[1]) == "--write-hooks";
  if (argc != 2 && !writeHooks) {
    std::cerr << "usage: check_layers [--write-hooks] SOURCE_ROOT\n";
    return 2;
  }
  const std::filesystem::path root = argv[argc - 1];
  std::ifstream in(root / "layers.txt");
  if (!in) {
    std::cerr << "cannot read " << (root / "layers.txt").string() << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const auto order = kyv::layers::ParseLayerOrder(text.str(), error);
  if (!error.empty()) {
    std::cerr << "layers.txt: " << error << "\n";
    return 2;
  }

  // Found before the branch on writeHooks, as both modes need the listing: one writes it, the
  // other compares it.
  const auto slots = kyv::layers::FindHookSlots(root, order);
  const std::string listing = kyv::layers::HookListing(slots);
  const std::filesystem::path hooksFile = root / "hooks.txt";
  // This mode returns before the checks, so its 0 says only that the file was written.
  if (writeHooks) {
    // Binary mode, here and in the reading below, keeps newlines untranslated, so the comparison
    // is of the same bytes on any platform.
    std::ofstream out(hooksFile, std::ios::binary);
    out << listing;
    // Flushing brings out a failed write while it can still be reported. A file that could not be
    // opened also ends here, as the stream stays failed.
    if (!out.flush()) {
      std::cerr << "cannot write " << hooksFile.string() << "\n";
      return 2;
    }
    std::cout << "Wrote " << slots.size() << " hook slot(s) to " << hooksFile.string() << "\n";
    return 0;
  }

  const auto violations = kyv::layers::CheckTree(root, order);
  for (const auto& v : violations) std::cout << v.Text() << "\n";
  if (!violations.empty())
    std::cout << violations.size() << " include(s) against the layer order of layers.txt\n";
  else
    std::cout << "The includes follow the layer order of layers.txt\n";
  const auto uncommented = kyv::layers::CheckFileComments(root, order);
  for (const auto& v : uncommented) std::cout << v.Text() << "\n";
  if (!uncommented.empty())
    std::cout << uncommented.size() << " source file(s) without a comment on their first line\n";
  else
    std::cout << "Every source file opens with a comment\n";

  const auto numbered = kyv::layers::CheckMessageNumbers(root, order);
  for (const auto& v : numbered) std::cout << v.Text() << "\n";
  if (!numbered.empty())
    std::cout << numbered.size() << " message number(s) written as a literal\n";
  else
    std::cout << "Every message is named\n";

  const auto hookFaults = kyv::layers::CheckHookSlots(slots, order);
  for (const auto& v : hookFaults) std::cout << v.Text() << "\n";
  std::ifstream kept(hooksFile, std::ios::binary);
  std::stringstream keptText;
  keptText << kept.rdbuf();
  // The stream is tested as well, because a missing hooks.txt would otherwise equal an empty
  // listing.
  const bool listed = kept && keptText.str() == listing;
  if (!listed) {
    // The lines that differ, so that the failure shows which slot moved.
    const auto want = Lines(listing);
    const auto have = Lines(keptText.str());
    std::size_t shown = 0;
    // Lines are compared by position, so one inserted line can make all later ones differ; the
    // output stops after 20. Past the end of the shorter text a line reads as empty: with 3 lines
    // kept and 4 wanted, the fourth is compared with "".
    for (std::size_t i = 0; i < std::max(want.size(), have.size()) && shown < 20; ++i) {
      const std::string a = i < have.size() ? have[i] : "";
      const std::string b = i < want.size() ? want[i] : "";
      if (a == b) continue;
      std::cout << "hooks.txt line " << i + 1 << ": has \"" << a << "\", the sources give \"" << b
                << "\"\n";
      ++shown;
    }
    std::cout << "hooks.txt is not the listing of the sources: run check_layers --write-hooks "
              << root.string() << "\n";
  }
  std::cout << slots.size() << " hook slot(s)";
  if (hookFaults.empty() && listed) std::cout << ", each installed and listed in hooks.txt";
  std::cout << "\n";
  const bool clean =
      violations.empty() && uncommented.empty() && numbered.empty() && hookFaults.empty();
  // A hooks.txt that differs from the listing fails the run even when the four checks find
  // nothing.
  return clean && listed ? 0 : 1;
}
