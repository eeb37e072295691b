// Folders and files: the library search path, file dates, case-insensitive
// look-up of names that come from model text, and safe replacement of files
// that hold the user's work.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

struct TLibraryFolders {
  // Upper-case folder names as added, each once (compared without regard to case).
  std::vector<std::string> Folders;
};

extern TLibraryFolders LibraryFolders;

// Adds an existing folder (leading blanks removed, upper-cased) once.
void AddLibraryFolder(std::string folder);

// File names as the file system has them (UTF-8 here) are the engine's
// paths: the command line, the dialogs and the folders of the program give
// them so, and every routine that opens, saves or looks for a file takes
// one. The engine's texts (a macro line, an equation, a record of a model
// file, a message) are UTF-8 as well: a name read from such a text becomes a
// path by PathFromText, and a path written into one becomes text by
// TextFromPath.
std::string PathFromText(std::string_view text);
// A name the file system holds in another encoding than UTF-8 is read as
// Windows-1252, so that engine text stays UTF-8.
std::string TextFromPath(std::string_view path);

// A name from model text as a path: backslashes become "/".
std::string NormalizeSeparators(std::string_view name);

// The path of an existing file: `name` itself, or the entry of its folder
// whose name matches without regard to case. Empty when there is none.
std::string FindFileNoCase(std::string_view name);
// The first of several names, all in one folder, that FindFileNoCase would
// find, taken in the order given; the folder is listed at most once.
std::string FindFirstFileNoCase(std::initializer_list<std::string_view> names);
// The existing folder a folder name stands for: itself, else each part in
// turn matched without regard to case (an exact part first). Empty when some
// part has no match.
std::string FindFolderNoCase(std::string_view folder);

// "CLIPBOARD" always exists; a name with a folder part is looked up there;
// a bare name in the current folder and then in each library folder. The
// current folder is left as it was.
bool FileExistsInLibraryPath(const std::string& name);

// The path under which FileExistsInLibraryPath finds the name (the name
// itself for "CLIPBOARD"); empty when it finds none. Callers open the file
// by this path, never by the bare name.
std::string FindFileInLibraryPath(const std::string& name);

// The last modification time as days since 1899-12-30 (the date-time of
// stored files); 0 when the file cannot be opened for writing.
double GetFileDate(const std::string& name);

// The file that a save under `path` writes: the path itself, or, for a
// symbolic link, the file it names (dangling or not), followed to the end.
// Empty, with errno set, where the links go round in a loop.
std::string WriteTarget(const std::string& path);
// The same, when a new file may be put there: empty, with errno set, for a
// folder (EISDIR) and for a file marked read-only or that the user may not
// write (EACCES), which a save keeps.
std::string WritableTarget(const std::string& path);

// Writes `bytes` to a temporary file in the target's folder and renames it
// over the target (the file a link names, WriteTarget), so that a failed
// write leaves the old file intact. A folder and a file marked read-only, or
// one the user may not write, are refused. Returns false with errno set (and
// leaves the old file) on any failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// A file's bytes in a buffer of their own, which a string would have
// cleared before the read filled it (the model file is read this way).
struct TFileBytes {
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
  std::string_view View() const { return {Data.get(), Size}; }
};
bool ReadWholeFile(const std::string& path, TFileBytes& bytes);

// The lines of a text file, in place of `lines`; false (and `lines`
// untouched) when it cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Appends the lines of `text` from byte `start` on, each without its end:
// CR LF, LF, CR or LF CR, as other programs and systems write them, in any
// mix. Every reader of text lines splits them here (the lookup reader in
// the same way), so that a file reads alike whichever way its lines end.
void AppendTextLines(std::string_view text, std::size_t start, std::vector<std::string>& lines);
std::vector<std::string> TextLines(std::string_view text);

// A decoded text file without the one zero character that the text model's
// writer puts after its last line: that file is text all the same, and the
// readers that take text models' lines ($INCLUDE, $IMPORT) read it as OPEN
// does. A zero anywhere else is left for them to refuse. Decoded, not raw:
// a UTF-16 file's last byte may be zero.
std::string_view WithoutTextModelEnd(std::string_view text);

}  // namespace kyv
