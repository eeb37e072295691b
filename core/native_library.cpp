// The size check of native libraries before they are loaded.

#include "core/native_library.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kyv {

namespace {

// Loops because pread may deliver fewer bytes than asked; reaching the end of the file before
// `size` bytes have arrived gives false, so true means the buffer is full.
bool ReadAt(int fd, void* into, std::size_t size, uint64_t at) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(at));
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

// True when [offset, offset + length) lies inside a file of `size` bytes.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
  // Subtracting after the first test cannot wrap, whereas offset + length could: with size 100,
  // offset 90 and length 20, 20 <= 10 fails.
  return offset <= size && length <= size - offset;
}

template <typename Ehdr, typename Phdr>
bool SegmentsInside(int fd, uint64_t size) {
  Ehdr header;
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0)) return false;
  if (header.e_phnum == 0) return true;
  // The table is read straight into an array of Phdr, so the file's entry size must equal the
  // struct's.
  if (header.e_phentsize != sizeof(Phdr)) return false;
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(Phdr);
  if (!Inside(header.e_phoff, tableSize, size)) return false;
  std::vector<Phdr> table(header.e_phnum);
  if (!ReadAt(fd, table.data(), tableSize, header.e_phoff)) return false;
  // A segment with no bytes in the file (zero-filled memory only) may carry any offset.
  for (const Phdr& p : table)
    if (p.p_filesz > 0 && !Inside(p.p_offset, p.p_filesz, size)) return false;
  return true;
}

}  // namespace

// False only for a regular file that starts with the ELF magic and fails the header or segment
// checks; anything else gives true and is left to the loader.
bool CompleteNativeLibrary(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // the loader says why it cannot open it
  struct stat info {};
  bool complete = true;
  unsigned char ident[EI_NIDENT] = {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<uint64_t>(info.st_size);
    const bool elf = size >= SELFMAG && ReadAt(fd, ident, SELFMAG, 0) &&
                     std::memcmp(ident, ELFMAG, SELFMAG) == 0;
    if (elf) {
      // A file of 4 to 15 bytes can pass the magic test yet lack the full 16-byte identification.
      if (size < EI_NIDENT || !ReadAt(fd, ident, EI_NIDENT, 0))
        complete = false;
      else if (ident[EI_CLASS] == ELFCLASS64)
        complete = SegmentsInside<Elf64_Ehdr, Elf64_Phdr>(fd, size);
      else if (ident[EI_CLASS] == ELFCLASS32)
        complete = SegmentsInside<Elf32_Ehdr, Elf32_Phdr>(fd, size);
    }
  }
  close(fd);
  return complete;
}

}  // namespace kyv
