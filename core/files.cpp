// Folder and file helpers for every subsystem: the library search path,
// case-insensitive look-up and safe replacement of the user's files.

#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/byte_order_mark.h"
#include "core/defaults_file.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/write_failure.h"

namespace fs = std::filesystem;

namespace kyv {

TLibraryFolders LibraryFolders;

std::string PathFromText(std::string_view text) { return std::string(text); }

std::string TextFromPath(std::string_view path) {
  return IsUtf8(path) ? std::string(path) : Cp1252ToUtf8(path);
}

std::string NormalizeSeparators(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

namespace {

// Whether two file names are one but for case, in every script: the file
// system's names are UTF-8, a caller's may be the engine's text.
bool SameFileName(const std::string& a, const std::string& b) {
  return SameText(TextFromPath(a), TextFromPath(b));
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The folder a name's folder part stands for: itself when it exists, else
// each part in turn matched without regard to case (an exact part first).
// Empty when some part has no match.
fs::path ExistingFolderNoCase(const fs::path& folder) {
  if (folder.empty()) return fs::path(".");
  if (IsDirectory(folder)) return folder;
  fs::path found = folder.root_path();
  for (const fs::path& part : folder.relative_path()) {
    if (part.empty() || part == ".") continue;
    const fs::path direct = found / part;
    if (part == ".." || IsDirectory(direct)) {
      found = direct;
      continue;
    }
    fs::path match;
    std::error_code ec;
    const fs::path dir = found.empty() ? fs::path(".") : found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (SameFileName(it->path().filename().string(), part.string()) && IsDirectory(it->path())) {
        match = found / it->path().filename();
        break;
      }
    if (match.empty()) return {};
    found = match;
  }
  return found;
}

}  // namespace

std::string FindFileNoCase(std::string_view name) { return FindFirstFileNoCase({name}); }

std::string FindFolderNoCase(std::string_view folder) {
  if (folder.empty()) return {};
  return ExistingFolderNoCase(fs::path(NormalizeSeparators(folder))).string();
}

std::string FindFirstFileNoCase(std::initializer_list<std::string_view> names) {
  // Each name in turn: its exact spelling, then its first match in the
  // folder without regard to case. The folder is listed once, for all; a
  // folder that does not exist as written is matched part by part.
  std::vector<std::string> matches;
  bool listed = false;
  std::size_t k = 0;
  for (std::string_view name : names) {
    const fs::path p(NormalizeSeparators(name));
    if (IsRegularFile(p)) return p.string();
    if (!listed) {
      listed = true;
      std::vector<fs::path> wanted;
      for (std::string_view other : names) wanted.emplace_back(NormalizeSeparators(other));
      matches.resize(wanted.size());
      const fs::path given = p.has_parent_path() ? p.parent_path() : fs::path();
      const fs::path dir = ExistingFolderNoCase(given);
      // The folder as written is kept in the answer when it exists.
      const bool asWritten = dir == given || given.empty();
      std::error_code ec;
      if (!dir.empty())
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
          const fs::path file = it->path().filename();
          for (std::size_t j = 0; j < wanted.size(); ++j)
            if (matches[j].empty() && SameFileName(file.string(), wanted[j].filename().string()) &&
                IsRegularFile(it->path()))
              matches[j] = (asWritten ? (wanted[j].has_parent_path() ? wanted[j].parent_path() / file : file)
                                      : dir / file)
                               .string();
        }
      // An exact spelling in the matched folder wins over another case.
      if (!asWritten && !dir.empty())
        for (std::size_t j = 0; j < wanted.size(); ++j)
          if (IsRegularFile(dir / wanted[j].filename())) matches[j] = (dir / wanted[j].filename()).string();
    }
    if (!matches[k].empty()) return matches[k];
    ++k;
  }
  return {};
}

void AddLibraryFolder(std::string folder) {
  std::size_t b = 0;
  while (b < folder.size() && folder[b] == ' ') ++b;
  folder.erase(0, b);
  if (folder.empty()) return;
  // Folder names are compared without regard to case, but the disk is
  // case-sensitive here, so the spelling that exists is what we keep.
  folder = NormalizeSeparators(folder);
  if (!IsDirectory(folder)) return;
  for (const auto& f : LibraryFolders.Folders)
    if (SameText(f, folder)) return;
  LibraryFolders.Folders.push_back(folder);
}

std::string FindFileInLibraryPath(const std::string& name) {
  if (SameText(name, "CLIPBOARD")) return name;
  std::string n = NormalizeSeparators(name);
  if (n.find('/') != std::string::npos) return FindFileNoCase(n);
  if (std::string here = FindFileNoCase(n); !here.empty()) return here;
  // The current folder stays as it is: a macro's later relative names must
  // not land in whichever library folder was searched last.
  for (const auto& folder : LibraryFolders.Folders) {
    if (folder.empty()) continue;
    std::string found = FindFileNoCase((fs::path(folder) / n).string());
    if (!found.empty()) return found;
  }
  return {};
}

bool FileExistsInLibraryPath(const std::string& name) { return !FindFileInLibraryPath(name).empty(); }

double GetFileDate(const std::string& name) {
  std::string path = FindFileNoCase(name);
  if (path.empty()) return 0;
  // Opening for writing makes a read-only file report no date, as stored
  // tables and lookup files expect.
  if (access(path.c_str(), W_OK) != 0) return 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  double seconds = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
  return seconds / 86400.0 + 25569.0;
}

std::string WriteTarget(const std::string& path) {
  // A link is followed to the file it names, dangling or not: the rename
  // below would otherwise put a plain file in the link's place and leave
  // the named file as it was.
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (hops == 40) {
      errno = ELOOP;
      return {};
    }
    std::string named(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), named.data(), named.size());
    if (n < 0) return {};
    named.resize(static_cast<std::size_t>(n));
    const fs::path link(target);
    target = fs::path(named).is_absolute() || !link.has_parent_path()
                 ? named
                 : (link.parent_path() / named).string();
  }
}

std::string WritableTarget(const std::string& path) {
  std::string resolved = WriteTarget(path);
  if (resolved.empty()) return {};
  struct stat old {};
  if (::stat(resolved.c_str(), &old) != 0) return resolved;
  if (S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return {};
  }
  // A file marked read-only is kept, whoever asks: a rename over it would
  // replace it even where the user may not write it.
  if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(resolved.c_str(), W_OK) != 0) {
    errno = EACCES;
    return {};
  }
  return resolved;
}

int32_t WriteFailureCode(int error, const std::string& path) {
  if (error == EACCES || error == EPERM) {
    const std::string target = WriteTarget(path);
    const fs::path file(target.empty() ? path : target);
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat st {};
    const bool fileWritable = ::stat(file.c_str(), &st) != 0
                                  ? errno == ENOENT
                                  : ::access(file.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
    if (fileWritable && ::access(dir.c_str(), W_OK) != 0 && errno == EACCES)
      return kIOFolderNotWritable;
  }
  return IOResultFromErrno(error);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string resolved = WritableTarget(path);
  if (resolved.empty()) return false;
  struct stat old {};
  const bool exists = ::stat(resolved.c_str(), &old) == 0;
  fs::path target(resolved);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary name takes 8 bytes more than the target's: a name near
  // the file system's 255 would leave it none, so a long one is shortened.
  std::string stem = target.filename().string();
  if (stem.size() > 200) stem = stem.substr(0, 200);
  std::string tmpl = (dir / ("." + stem + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  bool ok = true;
  int error = 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      error = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) {
    // Keep the permissions of the file being replaced.
    ::chmod(tmpl.c_str(), exists ? old.st_mode & 07777 : 0644);
    ok = std::rename(tmpl.c_str(), resolved.c_str()) == 0;
    if (!ok) error = errno;
  }
  if (!ok) {
    std::remove(tmpl.c_str());
    errno = error;
  }
  return ok;
}

bool ReadWholeFile(const std::string& path, TFileBytes& bytes) {
  // A regular file is read at its known size in one go: a model of 10,000
  // equations took 200 reads and three copies through a string stream.
  if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (folder) {
      // A folder opens, and the stream below would read it as an empty file.
      ::close(fd);
      errno = EISDIR;
      return false;
    }
    if (S_ISREG(info.st_mode)) {
      // One byte more than the file holds, so that the read which finds its
      // end has room: a buffer full to the byte was grown to twice its size
      // only to learn that nothing followed.
      std::size_t room = static_cast<std::size_t>(info.st_size) + 1;
      std::unique_ptr<char[]> content(new char[room]);
      std::size_t done = 0;
      bool failed = false;
      while (!failed) {
        if (done == room) {
          std::unique_ptr<char[]> grown(new char[room + 4096]);
          std::memcpy(grown.get(), content.get(), done);
          content = std::move(grown);
          room += 4096;
        }
        const ssize_t got = ::read(fd, content.get() + done, room - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          failed = got < 0;
          break;
        }
        done += static_cast<std::size_t>(got);
      }
      ::close(fd);
      if (failed) return false;
      bytes.Data = std::move(content);
      bytes.Size = done;
      return true;
    }
    ::close(fd);
  } else if (errno != EINTR) {
    // The stream would fail at the same open; making one cost a small
    // model's start-up a tenth of its own work (its locale) for a missing
    // optional file.
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  const std::string read = ss.str();
  bytes.Data.reset(new char[read.size() + 1]);
  std::memcpy(bytes.Data.get(), read.data(), read.size());
  bytes.Size = read.size();
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  TFileBytes file;
  if (!ReadWholeFile(path, file)) return false;
  bytes.assign(file.View());
  return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) return false;
  lines.clear();
  int32_t unheld = 0;
  AppendTextLines(TextFileToUtf8(bytes, unheld), 0, lines);
  return true;
}

void AppendTextLines(std::string_view text, std::size_t start, std::vector<std::string>& lines) {
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end;
    if (start < text.size()) {
      // CR LF and LF CR are one end each; two alike are two ends, so an
      // empty line between them stays.
      const char first = text[start++];
      if (start < text.size() && (text[start] == '\r' || text[start] == '\n') &&
          text[start] != first)
        ++start;
    }
  }
}

std::string_view WithoutTextModelEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  AppendTextLines(text, 0, lines);
  return lines;
}

}  // namespace kyv
