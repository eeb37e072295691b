// WORD: a macro builds a report in a word processor. The engine decides what
// each sub-command asks; a TWordProcessor does it (the program's in-process
// document, or a fake in the tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kyv {

// The paste data types a PASTESPECIAL format names.
enum TWordPasteType : int32_t {
  kPasteRtf = 1,
  kPasteText = 2,
  kPastePicture = 3,
  kPasteBitmap = 4,
  kPasteDevice = 5,
  kPasteEnhanced = 9,
};

class TWordProcessor {
 public:
  virtual ~TWordProcessor() = default;
  virtual void FileNew() = 0;
  // "" when opened, else the text that ends the line.
  virtual std::string FileOpen(const std::string& name) = 0;
  // Adds the clipboard at the end as `type`, or as it comes for 0.
  virtual void Paste(int32_t type) = 0;
  // Text without a paragraph mark; "\r" is one.
  virtual void Insert(const std::string& text) = 0;
  // "" when saved, else the text that ends the line.
  virtual std::string FileSaveAs(const std::string& name) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Quit() = 0;
};

// Starts the word processor; null when it cannot be started.
extern std::function<std::unique_ptr<TWordProcessor>()> CreateWordProcessor;

// The data type a PASTESPECIAL format asks for when the clipboard holds it, 0 otherwise.
int32_t WordPasteType(const std::string& format);

// The WORD line (trimmed, in its written case).
bool MacroWord(const std::string& trimmed);
// A run starts without a connection.
void ResetWordConnection();

}  // namespace kyv
