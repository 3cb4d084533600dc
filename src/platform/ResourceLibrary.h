// A resource-only library ("Language.dll") read as what it is: a PE32 or PE32+
// file whose resource directory is parsed from the file's bytes. Nothing of it is
// mapped or run as code. The directory (type, name, language) is indexed when the
// file is opened; every offset, size and count in it is checked against the bytes
// of the file, and an entry whose data lies outside the file is found but cannot
// be loaded, as a damaged resource there cannot.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace plat {

// Resource types.
enum : WORD {
  RT_ICON = 3,
  RT_DIALOG = 5,
  RT_STRING = 6,
  RT_RCDATA = 10,
  RT_GROUP_ICON = 14,
};

// A resource type or name: a number, or a text. Texts compare without regard to
// ASCII case, as resource names do.
struct ResId {
  WORD id = 0;
  std::u16string name;  // empty: the number

  ResId() = default;
  ResId(WORD n) : id(n) {}  // NOLINT: numbers stand for resources everywhere
  static ResId Named(std::u16string text);
  // "#1002" is the number 1002; any other text is a name.
  static ResId Parse(std::string_view text);
  bool IsNumber() const { return name.empty(); }
  bool operator<(const ResId& o) const;
  bool operator==(const ResId& o) const { return !(*this < o) && !(o < *this); }
};

enum class ResourceLoadStatus {
  Ok,
  Missing,       // the file cannot be read
  NotPe,         // no "MZ" header or no "PE" signature where it points
  Truncated,     // a header or a section's data reaches past the end of the file
  BadHeader,     // an optional header or section table that cannot be
  NoResources,   // no resource directory
  BadDirectory,  // the resource directory points outside the file
};
const char* ResourceLoadStatusText(ResourceLoadStatus s);

class ResourceLibrary {
 public:
  // One resource of the directory: where its data lies in the file. `inFile` is
  // false when the data entry points outside the file's sections.
  struct Entry {
    WORD language = 0;
    std::uint32_t codePage = 0;
    std::size_t offset = 0;  // in the file
    std::size_t size = 0;
    bool inFile = false;
  };

  // Reads the file (a game path, found without regard to case).
  static std::unique_ptr<ResourceLibrary> Open(std::string_view gamePath, ResourceLoadStatus* status = nullptr);
  static std::unique_ptr<ResourceLibrary> FromBytes(std::vector<std::uint8_t> bytes,
                                                    ResourceLoadStatus* status = nullptr);

  bool IsPe32Plus() const { return m_bPe32Plus; }
  // How many resources the directory lists (damaged ones included).
  std::size_t Count() const;

  // The resource of that type and name, in the language that suits the code page
  // in use best (neutral first, then the code page's, then US English, then the
  // lowest); null when the directory has none.
  const Entry* Find(const ResId& type, const ResId& name) const;
  const Entry* Find(const ResId& type, const ResId& name, WORD language) const;
  // Its data; false when it lies outside the file.
  bool Load(const Entry* entry, std::span<const std::uint8_t>& out) const;
  // Find and load in one.
  bool LoadData(const ResId& type, const ResId& name, std::span<const std::uint8_t>& out) const;

  // String `id` of the string tables; false when there is none (an empty string
  // counts as none, as there).
  bool LoadString(UINT id, std::u16string& out) const;
  // The same converted to the ANSI code page in use; empty when there is none.
  std::string LoadStringA(UINT id) const;

 private:
  ResourceLibrary() = default;
  ResourceLoadStatus Parse();
  bool RvaToOffset(std::uint32_t rva, std::uint32_t size, std::size_t& offset) const;

  struct Section {
    std::uint32_t rva = 0, size = 0;  // mapped bytes that come from the file
    std::uint32_t fileOffset = 0;
  };
  std::vector<std::uint8_t> m_bytes;
  std::vector<Section> m_sections;
  bool m_bPe32Plus = false;
  std::map<std::pair<ResId, ResId>, std::vector<Entry>> m_index;

  friend class ResourceDirectoryWalker;
};

}  // namespace plat
