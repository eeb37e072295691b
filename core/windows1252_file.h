// The bytes of the files whose form is Windows-1252 (the solution text, a
// saved table, the values $EXPORT writes, the export model file), written so
// that every reader of ours reads back the text written. Used by their writers.
#pragma once

#include <string>
#include <string_view>

namespace kyv {

// The engine's text as the file's bytes: Windows-1252 as it stands, unless
// the text holds a letter Windows-1252 lacks or its bytes would read back as
// other letters (as UTF-8, say); then the whole text in UTF-8 behind its
// byte-order mark, never a "?" and never the engine's mark.
std::string Windows1252FileBytes(std::string_view text);
// `existing`, the bytes of such a file, with `text` added: the whole is
// written again in one form, so that a file begun in Windows-1252 stays one
// text when a letter it cannot hold is added.
std::string Windows1252FileBytesAppended(std::string_view existing, std::string_view text);

}  // namespace kyv
