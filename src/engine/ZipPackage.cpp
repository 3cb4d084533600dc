/*
 * Opens ZIP packages, lists their stored entries in a tree and reads entry bytes straight from the
 * package file. An indexed open takes each data offset from the package's index and then drops the
 * archive reader; a plain open takes the offsets from the local headers and keeps the reader.
 * Later reads need just the tree node, the open file and the length noted at opening, and they
 * pass through one range check. The manager opens the listed packages in indexed mode and sends a
 * path to the first one that holds it. When none does, its read methods turn to a loose file of
 * that path.
 */
#include "engine/ZipPackage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/LittleEndian.h"
#include "engine/RunLog.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Surface.h"

CZipPackageMgr* g_pPackage = nullptr;

namespace {

// Stores the low byte first, as BMP headers do: 256 becomes 00 01 00 00.
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The BMP file header is dropped on loading; the info header of 40 to 124 bytes stays at the front
// of the result.
constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpInfoHeader = 40;
constexpr std::size_t kBmpLargestInfoHeader = 124;

}  // namespace

// ---------------------------------------------------------------------------
// CZipPackage

CZipPackage::CZipPackage(int bIndexed)
    : m_pTree(std::make_unique<CTreeList>(bIndexed)), m_bIndexed(bIndexed ? TRUE : FALSE) {}

CZipPackage::~CZipPackage() { Close(); }

void CZipPackage::Close() {
  // A failed open closes its file itself, because m_bOpened is still false then and this line
  // would pass it by.
  if (m_bOpened && m_pFile) m_pFile->Close();
  m_bOpened = FALSE;
}

BOOL CZipPackage::Open(const char* path) {
  Close();
  // The reader holds a bare pointer to the CFile, so it goes before the open methods replace that
  // file.
  m_pZip.reset();
  if (path == nullptr) return FALSE;
  return m_bIndexed ? OpenIndexed(path) : OpenPlain(path);
}

BOOL CZipPackage::OpenIndexed(const char* path) {
  m_pFile = std::make_unique<CFile>();
  if (!m_pFile->Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return FALSE;
  auto fail = [&] {
    m_pFile->Close();
    m_pZip.reset();
    return FALSE;
  };
  m_pZip = std::make_unique<CZipFile>();
  DWORD indexOffset = 0, indexSize = 0;
  if (!m_pZip->OpenIndexed(m_pFile.get()) || !m_pZip->FindIndexEntry(&indexOffset, &indexSize)) return fail();

  std::vector<BYTE> index(indexSize);
  if (!ZipReadAt(m_pFile.get(), indexOffset, index.data(), index.size())) {
    // An index that reaches past the end of the package is no index.
    ZipAppMessageBox(nullptr, "Can't find the INDEX file of the package!");
    return fail();
  }

  // The tree is rebuilt only once the index has been read, so a failure above leaves the old one
  // in place, unreachable through FindEntry while m_bOpened is false.
  m_pTree->CreateRoot(GetFileNamePart(path));
  const int count = m_pZip->GetEntryCount();
  m_pTree->ReserveFiles(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const CZipFile::Fields entry = m_pZip->GetEntryFields(i);
    if (!IsReadable(path, entry)) continue;
    TREE_NODEtag* node = AddEntryNode(i, entry);
    if (node == nullptr) continue;
    // The index has four bytes per entry in central-directory order. Skipped entries and folders
    // keep their slots, so i, not the number of nodes made, picks the offset: entry 5 has bytes 20
    // to 23.
    m_pTree->SetDataOffset(node, Get32(&index[4 * static_cast<std::size_t>(i)]));
    m_pTree->SetSizes(node, entry.dwUncompressedSize, entry.dwCompressedSize);
  }
  m_pTree->FinishBuilding();
  // The tree now holds every offset and size that reading needs, so the central directory can be
  // freed. Fields obtained from the reader must not be used after this.
  m_pZip.reset();
  m_nFileLength = m_pFile->GetLength();
  m_bOpened = TRUE;
  return TRUE;
}

// Only stored entries can be read, with the index or without. A compressed one
// stays out of the tree, so the loose file answers for it.
bool CZipPackage::IsReadable(const char* path, const CZipFile::Fields& entry) const {
  if (ZipEntryReadable(entry)) return true;
  // One compressed entry does not fail the open; it is logged and the other entries are still
  // added.
  WriteRunLogLine(std::string("CZipPackage::Open(") + path + ")::" + ZipCompressedText(entry) + ", not read.");
  return false;
}

// Puts entry i of the open archive into the tree: a folder entry as a folder (no
// node returned), any other as a file node carrying its entry number. Null also
// for a name that ends in a separator.
TREE_NODEtag* CZipPackage::AddEntryNode(int i, const CZipFile::Fields& entry) {
  const char* name = entry.name;
  // The attribute bit decides what is a folder, not the form of the name.
  if ((entry.dwExternalAttr & ZIP_ATTR_DIRECTORY) != 0) {
    m_pTree->Lookup(name, CTreeList::FIND_OR_CREATE_FOLDER);
    return nullptr;
  }
  TREE_NODEtag* node = m_pTree->Lookup(name, CTreeList::FIND_OR_CREATE_FILE);
  if (node != nullptr) m_pTree->SetEntryNumber(node, i);
  return node;
}

// Fills the tree with dates, attributes and comments too, and opens the file for writing as well.
// The reader stays alive afterwards, unlike in OpenIndexed.
BOOL CZipPackage::OpenPlain(const char* path) {
  m_pFile = std::make_unique<CFile>();
  if (!m_pFile->Open(path, CFile::modeReadWrite | CFile::typeBinary)) return FALSE;
  m_pZip = std::make_unique<CZipFile>();
  if (!m_pZip->AttachedFile(m_pFile.get())) {
    m_pFile->Close();
    m_pZip.reset();
    return FALSE;
  }
  m_pTree->CreateRoot(GetFileNamePart(path));
  const int count = m_pZip->GetEntryCount();
  m_pTree->SetEntryCount(count);
  for (int i = 0; i < count; ++i) {
    const CZipFile::Fields entry = m_pZip->GetEntryFields(i);
    if (!IsReadable(path, entry)) continue;
    TREE_NODEtag* node = AddEntryNode(i, entry);
    if (node == nullptr) continue;
    // The zeros are what the tree gets should a getter below fill nothing in, as their results are
    // not tested.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    BOOL dir = FALSE, sys = FALSE, ro = FALSE, hid = FALSE, arc = FALSE;
    m_pZip->GetEntryDateTime(i, &y, &mo, &d, &h, &mi, &s);
    m_pZip->GetEntryAttributes(i, &dir, &sys, &ro, &hid, &arc);
    m_pTree->SetDateTime(node, y, mo, d, h, mi, s);
    m_pTree->SetDataOffset(node, m_pZip->GetDataOffset(i));
    m_pTree->SetSizes(node, m_pZip->GetUncompressedSize(i), m_pZip->GetCompressedSize(i));
    m_pTree->SetAttributes(node, dir, sys, ro, hid, arc);
    m_pTree->SetComment(node, m_pZip->GetEntryComment(i));
  }
  m_nFileLength = m_pFile->GetLength();
  m_bOpened = TRUE;
  return TRUE;
}

TREE_NODEtag* CZipPackage::FindEntry(std::string_view innerPath) {
  // A plain package gives no node here, so the path-based reads fail on it; the node-based ones
  // work in both modes.
  if (!m_bOpened || !m_bIndexed) return nullptr;
  return m_pTree->Lookup(innerPath, CTreeList::FIND_FILE);
}

// The entry's bytes, which must lie wholly inside the package file.
bool CZipPackage::EntryRange(const TREE_NODEtag* node, DWORD& offset, DWORD& size) const {
  // The null test must precede IsFolder: the path overloads pass on whatever FindEntry returned,
  // and a miss ends here.
  if (!m_bOpened || node == nullptr || CTreeList::IsFolder(node)) return false;
  offset = m_pTree->GetDataOffset(node);
  size = m_pTree->GetCompressedSize(node);
  // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would give 0x10 and pass.
  return std::uint64_t{offset} + size <= m_nFileLength;
}

BOOL CZipPackage::ReadEntry(const TREE_NODEtag* node, std::vector<BYTE>& out, DWORD* pSize) {
  DWORD offset = 0, size = 0;
  if (!EntryRange(node, offset, size)) return FALSE;
  // The vector is made exactly as long as the entry. It keeps that length if the read then fails,
  // so the return value has to be checked.
  out.assign(size, 0);
  if (!ZipReadAt(m_pFile.get(), offset, out.data(), size, m_nFileLength)) return FALSE;
  if (pSize) *pSize = size;
  return TRUE;
}

BOOL CZipPackage::ReadEntry(const char* innerPath, std::vector<BYTE>& out, DWORD* pSize) {
  return innerPath ? ReadEntry(FindEntry(innerPath), out, pSize) : FALSE;
}

// Meant for a buffer reused between calls: the result, not buffer.size(), tells how many bytes
// belong to the entry. 0 stands for a missing, an empty and an unreadable entry alike.
DWORD CZipPackage::ReadEntryToBuffer(const TREE_NODEtag* node, std::vector<BYTE>& buffer) {
  DWORD offset = 0, size = 0;
  if (!EntryRange(node, offset, size) || size == 0) return 0;
  // Grows to at least PACKAGE_READ_BUFFER, so that later entries up to that size need no new
  // allocation. A buffer that is large enough keeps its old bytes behind the entry.
  if (buffer.size() < size) buffer.assign(std::max(size, PACKAGE_READ_BUFFER), 0);
  return ZipReadAt(m_pFile.get(), offset, buffer.data(), size, m_nFileLength) ? size : 0;
}

DWORD CZipPackage::ReadEntryToBuffer(const char* innerPath, std::vector<BYTE>& buffer) {
  return innerPath ? ReadEntryToBuffer(FindEntry(innerPath), buffer) : 0;
}

// Returns the package's own file, positioned at the entry's first byte. The package still owns it,
// and nothing stops a caller from reading on into the next entry.
CFile* CZipPackage::SeekToEntry(const TREE_NODEtag* node) {
  DWORD offset = 0, size = 0;
  if (!EntryRange(node, offset, size) || size == 0) return nullptr;
  // CFile reports a failed seek by throwing; callers get null instead.
  try {
    if (m_pFile->Seek(offset, CFile::begin) != static_cast<std::int64_t>(offset)) return nullptr;
  } catch (const CException&) {
    return nullptr;
  }
  return m_pFile.get();
}

// Reads are kept inside the entry: what the header claims past its end stays zero.
BOOL CZipPackage::LoadBitmapEntry(const TREE_NODEtag* node, std::vector<BYTE>& dib) {
  // Builds a packed DIB: info header, colour table, then pixel rows, without the file header.
  // Every refusal leaves dib empty.
  dib.clear();
  if (node == nullptr || m_pTree->GetFileKind(node) != FILE_KIND_BMP || m_pTree->GetCompressedSize(node) == 0)
    return FALSE;
  DWORD offset = 0, size = 0;
  if (!EntryRange(node, offset, size)) return FALSE;
  const std::uint64_t end = std::uint64_t{offset} + size;
  // Cuts a read at the entry's end and returns the bytes obtained. For an entry at 5000 with 1000
  // bytes, asking for 300 at 5900 gives 100, and at 6000 or beyond 0.
  auto readUpTo = [&](std::uint64_t at, BYTE* to, std::uint64_t want) -> std::uint64_t {
    if (at >= end) return 0;
    const std::uint64_t n = std::min(want, end - at);
    return ZipReadAt(m_pFile.get(), at, to, static_cast<std::size_t>(n), m_nFileLength) ? n : 0;
  };

  dib.assign(kBmpInfoHeader + 256 * 4, 0);
  BYTE fileHeader[kBmpFileHeader];
  // An info header of 12 bytes is the old core form with 16-bit width and height, so the field
  // offsets used below would not fit it.
  if (readUpTo(offset, fileHeader, kBmpFileHeader) != kBmpFileHeader || fileHeader[0] != 'B' ||
      fileHeader[1] != 'M' ||
      readUpTo(offset + kBmpFileHeader, dib.data(), kBmpInfoHeader) != kBmpInfoHeader ||
      Get32(dib.data()) == 12) {
    dib.clear();
    return FALSE;
  }
  // The 108- and 124-byte headers that image tools write are kept whole, so that the
  // colour table and rows follow the header where its size field says.
  std::size_t header = kBmpInfoHeader;
  // A stated size of 108 makes the header 108 bytes and reads 68 more. Sizes outside 41 to 124
  // leave it at 40.
  if (const DWORD stated = Get32(dib.data()); stated > kBmpInfoHeader && stated <= kBmpLargestInfoHeader) {
    header = stated;
    dib.resize(header + 256 * 4, 0);
    const std::uint64_t rest = header - kBmpInfoHeader;
    if (readUpTo(offset + kBmpFileHeader + kBmpInfoHeader, dib.data() + kBmpInfoHeader, rest) != rest) {
      dib.clear();
      return FALSE;
    }
  }
  // Width, height, bit depth, image size and colour count lie at 4, 8, 14, 20 and 32, in the
  // longer headers too.
  const auto width = static_cast<LONG>(Get32(dib.data() + 4));
  const auto height = static_cast<LONG>(Get32(dib.data() + 8));
  const WORD bits = static_cast<WORD>(dib[14] | (dib[15] << 8));
  std::uint64_t colours = Get32(dib.data() + 32);
  // Kept from before the default is filled in, because the size check below counts only a table
  // that the header itself states.
  const std::uint64_t statedColours = colours;
  if (colours == 0 && bits > 32) {
    dib.clear();
    return FALSE;
  }
  // No stated count means a full table: 8 bits give 256 colours, or 1024 bytes. The count is
  // written back so that the header agrees with the table placed behind it. At 24 or 32 bits it
  // stays 0.
  if (colours == 0 && bits <= 16) {
    colours = std::uint64_t{1} << bits;
    Put32(dib.data() + 32, static_cast<DWORD>(colours));
  }
  // Sizes are computed wide, and only for a pixel count a surface can hold.
  const auto magnitude = [](LONG v) { return v < 0 ? -std::int64_t{v} : std::int64_t{v}; };
  // Each magnitude is at most 2^31, so the product is at most 2^62 and cannot overflow.
  if (magnitude(width) * magnitude(height) > plat::Surface::kMaxPixels) {
    dib.clear();
    return FALSE;
  }
  std::int64_t image = Get32(dib.data() + 20);
  if (image == 0) {
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes, and 5 rows make 160. A negative height gives a negative size, which the next check
    // refuses.
    image = (std::int64_t{bits} * width + 31) / 32 * 4 * height;
    Put32(dib.data() + 20, static_cast<DWORD>(image));
  }
  // Nothing larger than the entry can come out of it, except a table the header
  // does not state (at most 65536 entries: a 16-bit file holds none).
  if (image <= 0 || statedColours * 4 + static_cast<std::uint64_t>(image) > size) {
    dib.clear();
    return FALSE;
  }
  const std::size_t paletteBytes = static_cast<std::size_t>(colours * 4);
  dib.resize(header);
  dib.resize(header + paletteBytes + static_cast<std::size_t>(image), 0);
  std::uint64_t at = offset + kBmpFileHeader + header;
  at += readUpTo(at, dib.data() + header, paletteBytes);
  // Counted from the start of the file header, for example 14 + 40 + 1024 = 1078 with a full 8-bit
  // table. When it is 0, the rows are taken to follow the table just read.
  const DWORD pixelOffset = Get32(fileHeader + 10);
  if (pixelOffset != 0) at = std::uint64_t{offset} + pixelOffset;
  // Rows that break off early are accepted and the rest stays zero; only getting no pixel byte at
  // all is a failure.
  if (readUpTo(at, dib.data() + header + paletteBytes, static_cast<std::uint64_t>(image)) == 0) {
    dib.clear();
    return FALSE;
  }
  return TRUE;
}

BOOL CZipPackage::LoadBitmap(const char* innerPath, std::vector<BYTE>& dib) {
  return innerPath ? LoadBitmapEntry(FindEntry(innerPath), dib) : FALSE;
}

BOOL CZipPackage::DescribeBitmap(TREE_NODEtag* node) {
  // Works on plain packages only. The offsets 18, 22 and 28 below are the info header's 4, 8 and
  // 14 behind the 14-byte file header.
  if (m_bIndexed) return FALSE;
  DWORD offset = 0, size = 0;
  BYTE h[kBmpFileHeader + 16];
  if (!EntryRange(node, offset, size) || size < sizeof h || !ZipReadAt(m_pFile.get(), offset, h, sizeof h))
    return FALSE;
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx%db bmp", static_cast<LONG>(Get32(h + 18)),
                static_cast<LONG>(Get32(h + 22)), h[28] | (h[29] << 8));
  m_pTree->SetDescription(node, text);
  return TRUE;
}

// ---------------------------------------------------------------------------
// CZipPackageMgr

std::vector<std::string> SplitPackageList(std::string_view text) {
  // Text mode: CR LF becomes LF, and Ctrl-Z ends the file.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1A') break;
    // Only a CR directly before an LF is dropped; a lone one stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos < lines.size()) {
    std::size_t n = 0;
    // A piece ends after its newline or at 79 characters, whichever comes first. A line of 100
    // characters and its newline gives pieces of 79 and 22, which Init would treat as two package
    // paths.
    while (n < 79 && pos + n < lines.size()) {
      if (lines[pos + n++] == '\n') break;
    }
    pieces.emplace_back(lines, pos, n);
    pos += n;
  }
  return pieces;
}

CZipPackageMgr::CZipPackageMgr() = default;

CZipPackageMgr::~CZipPackageMgr() { Clear(); }

// The four lists run in parallel, one index per package, and must be cleared and extended
// together.
void CZipPackageMgr::Clear() {
  m_apPackage.clear();
  m_aPath.clear();
  m_aPrefix.clear();
  m_aInnerStart.clear();
}

BOOL CZipPackageMgr::Init(const char* listFile) {
  std::lock_guard lock(m_Lock);
  Clear();
  std::vector<BYTE> text;
  if (listFile == nullptr || !plat::ReadWholeFile(listFile, text)) return FALSE;
  const auto lines = SplitPackageList(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  for (std::string line : lines) {
    // The count line is passed over without using its number; the list ends where the text does.
    if (line.find("package count = ") != std::string::npos) continue;
    std::erase_if(line, [](char c) { return c == '\t' || c == '\n'; });
    auto package = std::make_unique<CZipPackage>(TRUE);
    // One package that will not open ends the whole call, but those opened before it stay in use.
    // A blank line is not skipped either: it is tried as a path.
    if (!package->Open(line.c_str())) return FALSE;
    std::string prefix = line;
    // For "data\pic.zip" the prefix becomes "data\pic" and the inner path starts at 5, so a
    // request for "data\pic\a.bmp" looks up "pic\a.bmp" in the package.
    for (std::size_t at; (at = prefix.find(".zip")) != std::string::npos;) prefix.erase(at, 4);
    const std::size_t slash = prefix.rfind('\\');
    m_apPackage.push_back(std::move(package));
    m_aPath.push_back(line);
    m_aInnerStart.push_back(slash == std::string::npos ? 0 : slash + 1);
    m_aPrefix.push_back(std::move(prefix));
  }
  return TRUE;
}

namespace {

// Case-insensitive for single-byte characters; both bytes of a double-byte
// character must be equal.
bool PrefixMatches(std::string_view path, std::string_view prefix) {
  // No separator is required after the prefix, so "data\pic" also matches "data\pic2\a.bmp"; the
  // lookup in the tree then decides.
  if (path.size() < prefix.size()) return false;
  if (path.compare(0, prefix.size(), prefix) == 0) return true;  // as the package list spells it
  for (std::size_t i = 0; i < prefix.size();) {
    const auto a = static_cast<unsigned char>(path[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    // The second byte of a double-byte character can have the code of a letter, such as 0x41 or
    // 0x61. Folding its case would make two different characters equal.
    if (a >= 0x80 && IsDBCSLeadByte(a) && i + 1 < prefix.size()) {
      if (a != b || path[i + 1] != prefix[i + 1]) return false;
      i += 2;
      continue;
    }
    if (a != b && std::tolower(a) != std::tolower(b)) return false;
    ++i;
  }
  return true;
}

}  // namespace

// Packages are tried in list order and the first that holds the entry wins; a matching prefix
// without the entry does not end the search. The returned pointers stay valid only until Init or
// Clear empties the lists.
CZipPackage* CZipPackageMgr::Find(const char* path, TREE_NODEtag** ppNode) {
  std::lock_guard lock(m_Lock);
  if (ppNode) *ppNode = nullptr;
  if (path == nullptr) return nullptr;
  const std::string_view request(path);
  for (std::size_t i = 0; i < m_apPackage.size(); ++i) {
    if (!PrefixMatches(request, m_aPrefix[i])) continue;
    // The inner start never exceeds the prefix length, and the request is at least that long, so
    // substr cannot throw.
    if (TREE_NODEtag* node = m_apPackage[i]->FindEntry(request.substr(m_aInnerStart[i]))) {
      if (ppNode) *ppNode = node;
      return m_apPackage[i].get();
    }
  }
  return nullptr;
}

TREE_NODEtag* CZipPackageMgr::FindNode(const char* path) {
  TREE_NODEtag* node = nullptr;
  Find(path, &node);
  return node;
}

CFile* CZipPackageMgr::SeekToEntry(const char* path) {
  // Find takes the same lock again, so m_Lock has to be one that its owning thread can lock
  // repeatedly.
  std::lock_guard lock(m_Lock);
  TREE_NODEtag* node = nullptr;
  CZipPackage* package = Find(path, &node);
  return package ? package->SeekToEntry(node) : nullptr;
}

BOOL CZipPackageMgr::ReadLoose(const char* path, std::vector<BYTE>& buffer) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
    return FALSE;
  const std::uint64_t length = file.GetLength();
  // Sizes are handed on as DWORD, so a file of 4 GB or more is refused.
  if (length > 0xFFFFFFFFu) return FALSE;
  if (buffer.size() < length) buffer.assign(static_cast<std::size_t>(length), 0);
  const bool ok = ZipReadAt(&file, 0, buffer.data(), static_cast<std::size_t>(length));
  file.Close();
  return ok ? TRUE : FALSE;
}

BOOL CZipPackageMgr::ReadFile(const char* path, std::vector<BYTE>& buffer, DWORD& size) {
  std::lock_guard lock(m_Lock);
  TREE_NODEtag* node = nullptr;
  // Once a package holds the path its answer is final: a failed read does not fall back to the
  // loose file. The lock covers both lookup and read, so Init cannot free the package in between.
  if (CZipPackage* package = Find(path, &node)) return package->ReadEntry(node, buffer, &size);
  if (!ReadLoose(path, buffer)) return FALSE;
  size = static_cast<DWORD>(buffer.size());
  return TRUE;
}

DWORD CZipPackageMgr::ReadFileToBuffer(const char* path, std::vector<BYTE>& buffer) {
  std::lock_guard lock(m_Lock);
  TREE_NODEtag* node = nullptr;
  // Here too a package entry hides the loose file, even when it is empty or unreadable and the
  // result is 0.
  if (CZipPackage* package = Find(path, &node)) return package->ReadEntryToBuffer(node, buffer);
  return ReadLoose(path, buffer) ? static_cast<DWORD>(buffer.size()) : 0;
}
