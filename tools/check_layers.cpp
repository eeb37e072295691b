// Checks the #include lines of the source tree against layers.txt; prints
// each include that goes against the order and exits 1 when there is one.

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
  if (!violations.empty()) {
    std::cout << violations.size() << " include(s) against the layer order of layers.txt\n";
    return 1;
  }
  std::cout << "The includes follow the layer order of layers.txt\n";
  return 0;
}
