/*
 * Reads the resources of a PE file held whole in memory. Open or FromBytes takes the bytes, and
 * Parse checks the headers and fills the section list before the walker runs, since turning a
 * resource's address into a file offset needs the sections. The walker fills an index by type and
 * name, with an entry for each language; Find picks among the languages and Load hands out a span.
 * Those spans point into the library's own bytes and must not outlive it.
 */
#include "platform/ResourceLibrary.h"

#include <algorithm>

#include "platform/ByteView.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace plat {

namespace {

constexpr std::uint16_t kMz = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr std::size_t kCoffSize = 20, kSectionSize = 40;
constexpr std::size_t kDirHeaderSize = 16, kDirEntrySize = 8, kDataEntrySize = 16;
constexpr std::uint32_t kResourceDirectory = 2;  // index in the data directories
constexpr std::uint32_t kHighBit = 0x80000000u;

// A directory can share its subdirectories, so the number of paths through it can
// grow far beyond its size: the walk stops after this many entries.
constexpr std::size_t kMaxVisits = 1u << 18;

// Changes ASCII letters alone. ResId::Named applies it to names from the file and from callers
// alike, so the two match whatever their case.
char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

WORD LanguageOfCodePage(UINT cp) {
  switch (cp) {
    case 936: return 0x0804;
    case 950: return 0x0404;
    default: return 0x0409;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

ResId ResId::Named(std::u16string text) {
  ResId r;
  for (char16_t& c : text) c = FoldCase(c);
  r.name = std::move(text);
  return r;
}

// Takes "#101" as the number 101 and other text as a name. "#" alone, "#12a" and "#70000", which
// is above 0xFFFF, become names.
ResId ResId::Parse(std::string_view text) {
  if (text.size() > 1 && text[0] == '#') {
    unsigned long n = 0;
    bool digits = true;
    for (char c : text.substr(1)) {
      // Testing n before the next digit is added keeps it at 655359 at most, so a long run of
      // digits cannot overflow.
      if (c < '0' || c > '9' || n > 0xFFFF) {
        digits = false;
        break;
      }
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (digits && n <= 0xFFFF) return ResId(static_cast<WORD>(n));
  }
  return Named(std::u16string(text.begin(), text.end()));
}

bool ResId::operator<(const ResId& o) const {
  if (IsNumber() != o.IsNumber()) return !IsNumber();  // names before numbers, as in the directory
  return IsNumber() ? id < o.id : name < o.name;
}

const char* ResourceLoadStatusText(ResourceLoadStatus s) {
  switch (s) {
    case ResourceLoadStatus::Ok: return "ok";
    case ResourceLoadStatus::Missing: return "the file cannot be read";
    case ResourceLoadStatus::NotPe: return "not a PE file";
    case ResourceLoadStatus::Truncated: return "the file is cut short";
    case ResourceLoadStatus::BadHeader: return "bad PE header";
    case ResourceLoadStatus::NoResources: return "no resource directory";
    case ResourceLoadStatus::BadDirectory: return "the resource directory lies outside the file";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// The three levels of the resource directory (type, name, language) into the index.

class ResourceDirectoryWalker {
 public:
  ResourceDirectoryWalker(ResourceLibrary& lib, ByteView dir) : m_lib(lib), m_dir(dir) {}

  // Goes down exactly three levels without recursion, so a directory that points back to itself
  // cannot trap it. Only an unreadable top directory fails the walk; a damaged branch below it is
  // skipped and the rest is still indexed.
  bool Walk() {
    std::vector<Item> types;
    if (!ReadDirectory(0, types)) return false;
    for (const Item& type : types) {
      if (!type.subdirectory) continue;
      std::vector<Item> names;
      if (!ReadDirectory(type.target, names)) continue;
      for (const Item& name : names) {
        if (!name.subdirectory) continue;
        std::vector<Item> languages;
        if (!ReadDirectory(name.target, languages)) continue;
        for (const Item& lang : languages)
          if (!lang.subdirectory && lang.id.IsNumber()) AddEntry(type.id, name.id, lang);
      }
    }
    return true;
  }

 private:
  struct Item {
    ResId id;
    bool subdirectory = false;
    std::uint32_t target = 0;
  };

  // The counts at offsets 12 and 14, of named and of numbered entries, together give the table's
  // length. When the table runs past the bytes, or the visit limit shared by the whole walk is
  // reached, the entries read so far are kept and the result is still true.
  bool ReadDirectory(std::uint32_t at, std::vector<Item>& out) {
    std::uint16_t named = 0, ids = 0;
    if (!m_dir.U16(std::uint64_t{at} + 12, named) || !m_dir.U16(std::uint64_t{at} + 14, ids)) return false;
    const std::uint64_t first = std::uint64_t{at} + kDirHeaderSize;
    for (std::uint32_t i = 0; i < std::uint32_t{named} + ids && m_visits < kMaxVisits; ++i, ++m_visits) {
      std::uint32_t nameField = 0, offsetField = 0;
      if (!m_dir.U32(first + kDirEntrySize * i, nameField) || !m_dir.U32(first + kDirEntrySize * i + 4, offsetField))
        break;
      Item item;
      // The high bit of the first field tells a name's offset from a number, and that of the
      // second a subdirectory from a data entry. An entry whose name cannot be read is left out.
      if (nameField & kHighBit) {
        if (!ReadName(nameField & ~kHighBit, item.id)) continue;
      } else {
        item.id = ResId(static_cast<WORD>(nameField));
      }
      item.subdirectory = (offsetField & kHighBit) != 0;
      item.target = offsetField & ~kHighBit;
      out.push_back(std::move(item));
    }
    return true;
  }

  bool ReadName(std::uint32_t at, ResId& out) const {
    std::uint16_t length = 0;
    std::u16string text;
    if (!m_dir.U16(at, length) || !m_dir.Utf16(std::uint64_t{at} + 2, length, text)) return false;
    out = ResId::Named(std::move(text));
    return true;
  }

  // The first field of a data entry is an address in the loaded image, while the directory's other
  // offsets count from its own start. An entry whose data has no place in the file is still
  // indexed with inFile false, so Find returns it and Load refuses it.
  void AddEntry(const ResId& type, const ResId& name, const Item& lang) {
    std::uint32_t rva = 0, size = 0, codePage = 0;
    if (!m_dir.U32(lang.target, rva) || !m_dir.U32(std::uint64_t{lang.target} + 4, size) ||
        !m_dir.U32(std::uint64_t{lang.target} + 8, codePage) || !m_dir.Has(lang.target, kDataEntrySize))
      return;
    ResourceLibrary::Entry e;
    e.language = lang.id.id;
    e.codePage = codePage;
    e.size = size;
    e.inFile = m_lib.RvaToOffset(rva, size, e.offset);
    m_lib.m_index[{type, name}].push_back(e);
  }

  ResourceLibrary& m_lib;
  ByteView m_dir;
  std::size_t m_visits = 0;
};

// ---------------------------------------------------------------------------

std::unique_ptr<ResourceLibrary> ResourceLibrary::Open(std::string_view gamePath, ResourceLoadStatus* status) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(gamePath, bytes)) {
    if (status) *status = ResourceLoadStatus::Missing;
    return nullptr;
  }
  return FromBytes(std::move(bytes), status);
}

// The bytes are moved in before Parse, which reads them from m_bytes. On failure the half-filled
// library is dropped and null is returned; status may be null, and otherwise gets the result
// either way.
std::unique_ptr<ResourceLibrary> ResourceLibrary::FromBytes(std::vector<std::uint8_t> bytes,
                                                            ResourceLoadStatus* status) {
  std::unique_ptr<ResourceLibrary> lib(new ResourceLibrary());
  lib->m_bytes = std::move(bytes);
  const ResourceLoadStatus s = lib->Parse();
  if (status) *status = s;
  if (s != ResourceLoadStatus::Ok) lib.reset();
  return lib;
}

ResourceLoadStatus ResourceLibrary::Parse() {
  const ByteView file(m_bytes);
  std::uint16_t mz = 0;
  if (!file.U16(0, mz) || mz != kMz) return ResourceLoadStatus::NotPe;
  std::uint32_t peAt = 0, signature = 0;
  if (!file.U32(0x3C, peAt)) return ResourceLoadStatus::Truncated;
  if (!file.U32(peAt, signature)) return ResourceLoadStatus::Truncated;
  if (signature != kPeSignature) return ResourceLoadStatus::NotPe;

  const std::uint64_t coff = std::uint64_t{peAt} + 4;
  std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) return ResourceLoadStatus::Truncated;
  const std::uint64_t optional = coff + kCoffSize;
  if (!file.Has(optional, optionalSize)) return ResourceLoadStatus::Truncated;
  if (!file.U16(optional, magic)) return ResourceLoadStatus::BadHeader;
  if (magic != kPe32 && magic != kPe32Plus) return ResourceLoadStatus::BadHeader;
  m_bPe32Plus = magic == kPe32Plus;
  // The PE32+ optional header has wider fields, so the directory count and the table after it lie
  // 16 bytes further on.
  const std::uint32_t countAt = m_bPe32Plus ? 108 : 92;
  const std::uint32_t directoriesAt = m_bPe32Plus ? 112 : 96;

  const std::uint64_t sectionsAt = optional + optionalSize;
  // Covers the whole section table, so the four reads for each section cannot fail.
  if (!file.Has(sectionsAt, std::uint64_t{sectionCount} * kSectionSize)) return ResourceLoadStatus::Truncated;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = sectionsAt + kSectionSize * i;
    std::uint32_t virtualSize = 0, rva = 0, rawSize = 0, rawAt = 0;
    file.U32(at + 8, virtualSize);
    file.U32(at + 12, rva);
    file.U32(at + 16, rawSize);
    file.U32(at + 20, rawAt);
    if (rawSize != 0 && !file.Has(rawAt, rawSize)) return ResourceLoadStatus::Truncated;
    // Raw data past the section's size in memory is padding that is not mapped.
    const std::uint32_t mapped = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
    // With a virtual size of 0x1234 and a raw size of 0x1400, 0x1234 bytes count. With the larger
    // size in memory, only the raw bytes exist in the file.
    m_sections.push_back(Section{rva, mapped, rawAt});
  }

  std::uint32_t directoryCount = 0, rva = 0, size = 0;
  // The optional header must reach past entry 2 of the table: 96 + 8 * 3 = 120 bytes for PE32, 136
  // for PE32+. This also covers the two reads of that entry.
  if (optionalSize < directoriesAt + 8 * (kResourceDirectory + 1) || !file.U32(optional + countAt, directoryCount) ||
      directoryCount <= kResourceDirectory)
    return ResourceLoadStatus::NoResources;
  const std::uint64_t entry = optional + directoriesAt + 8 * kResourceDirectory;
  file.U32(entry, rva);
  file.U32(entry + 4, size);
  if (rva == 0) return ResourceLoadStatus::NoResources;

  // The directory's offsets count from its start and stay inside its section.
  std::size_t base = 0;
  if (!RvaToOffset(rva, kDirHeaderSize, base)) return ResourceLoadStatus::BadDirectory;
  std::size_t end = base;
  for (const Section& s : m_sections)
    if (rva >= s.rva && rva - s.rva < s.size) end = std::size_t{s.fileOffset} + s.size;
  ByteView dir;
  file.Sub(base, end - base, dir);
  ResourceDirectoryWalker walker(*this, dir);
  return walker.Walk() ? ResourceLoadStatus::Ok : ResourceLoadStatus::BadDirectory;
}

// The first section that holds rva decides. With a section at 0x2000, size 0x1000 and file offset
// 0x600, address 0x2010 gives 0x610, and size may be at most 0xFF0. Comparing differences instead
// of sums keeps 32-bit values from wrapping. offset is set only on success.
bool ResourceLibrary::RvaToOffset(std::uint32_t rva, std::uint32_t size, std::size_t& offset) const {
  for (const Section& s : m_sections) {
    if (rva < s.rva || rva - s.rva >= s.size) continue;
    const std::uint32_t into = rva - s.rva;
    if (size > s.size - into) return false;
    offset = std::size_t{s.fileOffset} + into;
    return true;
  }
  return false;
}

std::size_t ResourceLibrary::Count() const {
  std::size_t n = 0;
  for (const auto& [key, entries] : m_index) n += entries.size();
  return n;
}

// Tries language 0, then the one for the ANSI code page, then 0x0409, and last the lowest language
// number, so a resource present in some language is found. The wanted languages must be the outer
// loop, or the file's own order would decide.
const ResourceLibrary::Entry* ResourceLibrary::Find(const ResId& type, const ResId& name) const {
  const auto it = m_index.find({type, name});
  if (it == m_index.end() || it->second.empty()) return nullptr;
  const std::vector<Entry>& entries = it->second;
  for (WORD wanted : {WORD{0}, LanguageOfCodePage(GetACP()), WORD{0x0409}}) {
    for (const Entry& e : entries)
      if (e.language == wanted) return &e;
  }
  return &*std::min_element(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.language < b.language; });
}

const ResourceLibrary::Entry* ResourceLibrary::Find(const ResId& type, const ResId& name, WORD language) const {
  const auto it = m_index.find({type, name});
  if (it == m_index.end()) return nullptr;
  for (const Entry& e : it->second)
    if (e.language == language) return &e;
  return nullptr;
}

// Accepts null so that the result of Find can be passed straight in. inFile means the range lies
// inside a section, and Parse checked the sections against the file, so the span stays within
// m_bytes.
bool ResourceLibrary::Load(const Entry* entry, std::span<const std::uint8_t>& out) const {
  if (entry == nullptr || !entry->inFile) return false;
  out = std::span<const std::uint8_t>(m_bytes).subspan(entry->offset, entry->size);
  return true;
}

bool ResourceLibrary::LoadData(const ResId& type, const ResId& name, std::span<const std::uint8_t>& out) const {
  return Load(Find(type, name), out);
}

bool ResourceLibrary::LoadString(UINT id, std::u16string& out) const {
  out.clear();
  if (id > 0xFFFF) return false;
  // Strings lie in blocks of sixteen: block n + 1 holds strings 16n to 16n + 15,
  // each a 16-bit length and that many UTF-16 units.
  std::span<const std::uint8_t> data;
  // For id 37 the block is (37 >> 4) + 1 = 3 and the place in it 37 & 15 = 5, so five strings are
  // stepped over first.
  if (!LoadData(RT_STRING, static_cast<WORD>((id >> 4) + 1), data)) return false;
  const ByteView block(data);
  std::uint64_t at = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    std::uint16_t length = 0;
    if (!block.U16(at, length)) return false;
    at += 2 + 2ull * length;
  }
  std::uint16_t length = 0;
  // A zero length marks a number with no string, so it fails like a missing block.
  if (!block.U16(at, length) || length == 0) return false;
  return block.Utf16(at + 2, length, out);
}

std::string ResourceLibrary::LoadStringA(UINT id) const {
  std::u16string text;
  if (!LoadString(id, text)) return {};
  return Utf16ToAnsi(text);
}

}  // namespace plat
