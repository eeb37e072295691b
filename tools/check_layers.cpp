// Checks the #include lines of the source tree against layers.txt, and that
// each source file opens with a comment; prints each fault and exits 1 on one.

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/layer_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: check_layers SOURCE_ROOT\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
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
  return violations.empty() && uncommented.empty() ? 0 : 1;
}
