// Reads the layer order of the sources and checks a source tree against it:
// every #include, and a comment on each file's first line. For check_layers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kyv::layers {

struct TLayerOrder {
  std::vector<std::string> Engine;     // lowest first, ending with the top engine folder
  std::vector<std::string> Window;     // the window folders below every ui/ folder
  std::vector<std::string> Unchecked;  // folders skipped
  // Hook slots that tests replace and the program leaves as they are
  // ("seam NAME" lines): nothing need install them.
  std::vector<std::string> Seams;
};

// Parses the layer file's text; a malformed line leaves `error` set.
TLayerOrder ParseLayerOrder(const std::string& text, std::string& error);

// One include against the order: "FILE: includes HEADER (why)".
struct TViolation {
  std::string File;      // relative to the root, with "/"
  std::string Include;   // as written
  std::string Reason;
  std::string Text() const {
    return Include.empty() ? File + ": " + Reason : File + ": includes " + Include + " (" + Reason + ")";
  }
};

// Checks every .h and .cpp file under `root` (build folders and hidden
// folders skipped) against `order`.
std::vector<TViolation> CheckTree(const std::filesystem::path& root, const TLayerOrder& order);

// Names each .h and .cpp file of the checked folders whose first line is not a
// comment: every source file opens with a line or two on what it holds.
std::vector<TViolation> CheckFileComments(const std::filesystem::path& root, const TLayerOrder& order);

// A checked source file and the folder of the order that holds it.
struct TCheckedFile {
  std::filesystem::path Path;
  std::string Name;     // relative to the root, with "/"
  std::string Folder;   // its layer's folder ("solver", "solver/ui", "platform/qt")
  bool Window = false;  // a ui/ folder or a window folder
};

// The .h and .cpp files of the checked folders, sorted by name.
std::vector<TCheckedFile> CheckedFiles(const std::filesystem::path& root, const TLayerOrder& order);

// The text of a source file with comments, string and character literals and
// preprocessor lines blanked; newlines and offsets stay (hook_slots.cpp).
std::string Blank(const std::string& text);

}  // namespace kyv::layers
