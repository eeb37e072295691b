// The checks of the source tree behind check_layers and the layer_check test:
// includes against the layer order, and each file's opening comment.

#include "tools/layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace kyv::layers {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsUnder(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

struct TPlace {
  bool Known = false;
  bool Unchecked = false;
  int Level = -1;
  bool Window = false;
  std::string Folder;
};

// The layer of a file or folder path relative to the root: the longest
// folder of the order that holds it.
TPlace PlaceOf(const std::string& path, const TLayerOrder& order) {
  TPlace best;
  auto consider = [&](const std::string& folder, int level, bool window) {
    if (!IsUnder(path, folder) || folder.size() < best.Folder.size()) return;
    best = {true, false, level, window, folder};
  };
  const int engineCount = static_cast<int>(order.Engine.size());
  const int windowCount = static_cast<int>(order.Window.size());
  for (int i = 0; i < engineCount; ++i) {
    consider(order.Engine[i], i, false);
    consider(order.Engine[i] + "/ui", engineCount + windowCount + i, true);
  }
  for (int i = 0; i < windowCount; ++i) consider(order.Window[i], engineCount + i, true);
  for (const std::string& folder : order.Unchecked)
    if (IsUnder(path, folder) && folder.size() >= best.Folder.size()) best = {true, true, -1, false, folder};
  return best;
}

bool IsQtHeader(const std::string& header) {
  if (header.rfind("Qt", 0) == 0) return true;
  return header.size() > 1 && header[0] == 'Q' && header[1] >= 'A' && header[1] <= 'Z';
}

std::string Relative(const fs::path& path, const fs::path& root) {
  return path.lexically_relative(root).generic_string();
}

void CheckFile(const fs::path& root, const fs::path& file, const TPlace& place,
               const TLayerOrder& order, std::vector<TViolation>& out) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  const std::string name = Relative(file, root);
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string header = m[2];
    if (m[1] == "<") {
      if (!place.Window && IsQtHeader(header))
        out.push_back({name, "<" + header + ">", "Qt header in engine code"});
      continue;
    }
    std::string target;
    if (fs::exists(root / header))
      target = fs::path(header).lexically_normal().generic_string();
    else if (fs::exists(file.parent_path() / header))
      target = Relative((file.parent_path() / header).lexically_normal(), root);
    else
      continue;  // made by the build
    const TPlace to = PlaceOf(target, order);
    const std::string quoted = "\"" + header + "\"";
    if (!to.Known || to.Unchecked) {
      out.push_back({name, quoted, "header outside the layers"});
    } else if (!place.Window && to.Window) {
      out.push_back({name, quoted, "engine code includes window code of " + to.Folder});
    } else if (to.Level > place.Level) {
      out.push_back({name, quoted, to.Folder + " is above " + place.Folder});
    }
  }
}

}  // namespace

TLayerOrder ParseLayerOrder(const std::string& text, std::string& error) {
  TLayerOrder order;
  std::istringstream in(text);
  bool windows = false;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "unchecked") {
      order.Unchecked.insert(order.Unchecked.end(), words.begin() + 1, words.end());
      continue;
    }
    if (words[0] == "seam") {
      order.Seams.insert(order.Seams.end(), words.begin() + 1, words.end());
      continue;
    }
    if (words.size() != 1) {
      error = "line " + std::to_string(lineNumber) + ": one folder a line";
      return order;
    }
    if (words[0] == "platform/qt") windows = true;
    (windows ? order.Window : order.Engine).push_back(words[0]);
  }
  if (order.Engine.empty()) error = "no engine folders";
  return order;
}

namespace {

// The .h and .cpp files under the root, sorted, build and hidden folders skipped.
std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string leaf = it->path().filename().string();
    if (it->is_directory()) {
      if (leaf.rfind('.', 0) == 0 || leaf.rfind("build", 0) == 0) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A file comment counts only on the very first line, above `#pragma once` and
// the includes, so that a reader sees it before anything else.
bool OpensWithComment(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto start = line.find_first_not_of(" \t");
  return start != std::string::npos && (line.compare(start, 2, "//") == 0 || line.compare(start, 2, "/*") == 0);
}

}  // namespace

std::vector<TViolation> CheckTree(const fs::path& root, const TLayerOrder& order) {
  std::vector<TViolation> out;
  for (const fs::path& file : SourceFiles(root)) {
    const std::string name = Relative(file, root);
    const TPlace place = PlaceOf(fs::path(name).parent_path().generic_string(), order);
    if (place.Unchecked) continue;
    if (!place.Known) {
      out.push_back({name, "", "its folder has no layer"});
      continue;
    }
    CheckFile(root, file, place, order, out);
  }
  return out;
}

std::vector<TCheckedFile> CheckedFiles(const fs::path& root, const TLayerOrder& order) {
  std::vector<TCheckedFile> out;
  for (const fs::path& file : SourceFiles(root)) {
    const std::string name = Relative(file, root);
    const TPlace place = PlaceOf(fs::path(name).parent_path().generic_string(), order);
    if (!place.Known || place.Unchecked) continue;
    out.push_back({file, name, place.Folder, place.Window});
  }
  return out;
}

std::vector<TViolation> CheckFileComments(const fs::path& root, const TLayerOrder& order) {
  std::vector<TViolation> out;
  for (const fs::path& file : SourceFiles(root)) {
    const std::string name = Relative(file, root);
    const TPlace place = PlaceOf(fs::path(name).parent_path().generic_string(), order);
    if (!place.Known || place.Unchecked || OpensWithComment(file)) continue;
    out.push_back({name, "", "does not open with a comment on what it holds"});
  }
  return out;
}

}  // namespace kyv::layers
