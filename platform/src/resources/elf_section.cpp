/*
 * Finds one named section in a 64-bit little-endian ELF file, reading only the file header, the
 * section header table, the section-name string table and the wanted section's bytes. FileBytes
 * records the file size once when it opens the file, and every offset and size taken from the file
 * is checked against it with Holds before it is read or used to size a buffer.
 */
#include "resources/elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace kelo::platform {
namespace {

class FileBytes {
 public:
  // Opened at the end so that tellg gives the file's size.
  explicit FileBytes(const std::string& path) : file_(path, std::ios::binary | std::ios::ate) {
    if (file_) size_ = static_cast<uint64_t>(file_.tellg());
  }

  bool Open() const { return static_cast<bool>(file_); }

  // Two comparisons so offset + count is never computed and cannot wrap: for size 100, offset 90
  // and count 20, 20 > 10 fails.
  bool Holds(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

  // Reads count bytes at offset; false when they are not all inside the file.
  bool Read(uint64_t offset, void* out, uint64_t count) {
    if (!Holds(offset, count)) return false;
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<bool>(file_);
  }

 private:
  std::ifstream file_;
  uint64_t size_ = 0;
};

}  // namespace

ElfSectionResult ElfSectionRead(const std::string& hostPath, std::string_view name, std::vector<BYTE>& bytes) {
  FileBytes file(hostPath);
  if (!file.Open()) return ElfSectionResult::kNotElf;
  Elf64_Ehdr header;
  // The entry size must equal Elf64_Shdr because the table is read as an array of them; a file
  // with no section headers fails the string-table index check, since 0 >= 0.
  if (!file.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum) {
    return ElfSectionResult::kNotElf;
  }
  // e_shnum is 16-bit, so the product always fits in 64 bits.
  if (!file.Holds(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) return ElfSectionResult::kNotElf;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!file.Read(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return ElfSectionResult::kNotElf;

  // Sizes are checked against the file before anything is allocated for them.
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_type == SHT_NOBITS || !file.Holds(names.sh_offset, names.sh_size)) return ElfSectionResult::kNotElf;
  std::vector<char> nameTable(names.sh_size);
  if (!file.Read(names.sh_offset, nameTable.data(), nameTable.size())) return ElfSectionResult::kNotElf;

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= nameTable.size()) continue;
    const char* sectionName = nameTable.data() + section.sh_name;
    const size_t room = nameTable.size() - section.sh_name;
    // strnlen stops at the table's end for a name without a terminating NUL, and the lengths must
    // be equal, so a longer name that merely begins with `name` does not match.
    if (strnlen(sectionName, room) != name.size() || name.compare(0, name.size(), sectionName, name.size()) != 0) continue;
    // A SHT_NOBITS section occupies no bytes in the file, so there is nothing to read.
    if (section.sh_type == SHT_NOBITS) return ElfSectionResult::kAbsent;
    if (!file.Holds(section.sh_offset, section.sh_size)) return ElfSectionResult::kNotElf;
    bytes.resize(section.sh_size);
    if (!file.Read(section.sh_offset, bytes.data(), bytes.size())) return ElfSectionResult::kNotElf;
    // The first section with the name is taken.
    return ElfSectionResult::kFound;
  }
  return ElfSectionResult::kAbsent;
}

}  // namespace kelo::platform
