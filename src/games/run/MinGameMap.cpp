/*
 * Holds a level as a grid of cells and a list of placed objects, and reads, writes and edits both.
 * Loading takes the size first, checks it against the bytes left, has Allocate build the grid and
 * then fills in cells and objects; storing writes the same fields in the same order. The cells lie
 * row by row in one vector, so lookups need m_dwWidth to match it. Callers give positions in
 * pixels or in columns and rows, and a flag says which.
 */
#include "games/run/MinGameMap.h"

#include <new>

#include "engine/RunLog.h"

namespace {

// "新地图" in the ANSI code page of the level editor.
constexpr const char* kMapName = "\xD0\xC2\xB5\xD8\xCD\xBC";

// Builds the value from single bytes, lowest first, so neither the alignment of p nor the
// machine's byte order matters: 01 02 00 00 gives 513.
int Get32(const std::uint8_t* p) {
  return static_cast<int>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// The shift works on the unsigned value, so negative numbers come out right too: -1 is written as
// FF FF FF FF.
void Put32(std::uint8_t* p, int v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

}  // namespace

CMinGameMap::CMinGameMap() : m_strName(kMapName) {}

CMinGameMap::~CMinGameMap() { CMinGameMap::Clear(); }

void CMinGameMap::Clear() {
  m_Objects.clear();
  m_aCell.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  m_aCell.shrink_to_fit();
  m_nValue1 = m_nValue2 = 0;
}

BOOL CMinGameMap::Allocate(DWORD width, DWORD height) {
  Clear();
  // Multiplied in 64 bits: 65536 by 65536 would come out as 0 in 32.
  const std::uint64_t cells = std::uint64_t{width} * height;
  try {
    // Throws when there is no memory for the cells or the vector cannot hold so many; the size
    // fields are not yet changed then.
    m_aCell.assign(static_cast<std::size_t>(cells), MINMAPCELL{});
  } catch (const std::exception&) {
    return 0;
  }
  for (DWORD r = 0; r < height; ++r)
    for (DWORD c = 0; c < width; ++c) {
      MINMAPCELL& cell = m_aCell[static_cast<std::size_t>(std::uint64_t{r} * width + c)];
      // Only the low 8 bits fit: column 300 is kept as 44.
      cell.byCol = static_cast<BYTE>(c);
      cell.byRow = static_cast<BYTE>(r);
    }
  m_nValue1 = m_nValue2 = 0;
  m_dwWidth = width;
  m_dwHeight = height;
  return 1;
}

void CMinGameMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nNumber << m_strName << m_dwWidth << m_dwHeight << m_nKept << m_nValue1 << m_nValue2;
    if (!m_aCell.empty()) {
      std::vector<std::uint8_t> block(m_aCell.size() * MINMAPCELL_SIZE);
      for (std::size_t i = 0; i < m_aCell.size(); ++i) {
        std::uint8_t* p = block.data() + i * MINMAPCELL_SIZE;
        // Packed byte by byte, so the file does not depend on how the struct is laid out in
        // memory. ReadCells takes the fields from the same offsets.
        Put32(p, m_aCell[i].nTileID);
        p[4] = m_aCell[i].byFlags;
        p[5] = m_aCell[i].byPicRow;
        p[6] = m_aCell[i].byCol;
        p[7] = m_aCell[i].byRow;
      }
      ar.Write(block.data(), static_cast<UINT>(block.size()));
    }
    ar << static_cast<DWORD>(m_Objects.size());
    for (const auto& o : m_Objects) ar << o->nID << o->x << o->y << o->nReserved;
    return;
  }
  ar >> m_nNumber;
  m_strName = ar.ReadString();
  // Read into locals so that the checks below come before any cell is made. With 800 bytes left at
  // most 100 cells pass, such as 20 by 5.
  DWORD width = 0, height = 0;
  ar >> width >> height >> m_nKept >> m_nValue1 >> m_nValue2;
  // A size whose cells the file cannot hold is a damaged file: nothing is made for it.
  if (std::uint64_t{width} * height > ar.BytesLeft() / MINMAPCELL_SIZE)
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  // So is one side of no cells beside another that is not empty: rows or columns
  // without cells, which only a damaged file has (and up to four billion of them).
  if ((width == 0) != (height == 0)) throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  // Must come before ReadCells, which sizes its block by the cells made here. It also drops the
  // old objects, so ReadObjects appends to an empty list.
  if (!Allocate(width, height)) throw CArchiveException(CArchiveException::genericException, ar.m_strFileName);
  ReadCells(ar);
  ReadObjects(ar);
}

void CMinGameMap::ReadCells(CArchive& ar) {
  if (m_aCell.empty()) return;
  std::vector<std::uint8_t> block(m_aCell.size() * MINMAPCELL_SIZE);
  ar.EnsureRead(block.data(), static_cast<UINT>(block.size()));
  for (std::size_t i = 0; i < m_aCell.size(); ++i) {
    const std::uint8_t* p = block.data() + i * MINMAPCELL_SIZE;
    // Replaces the whole cell, including the column and row that Allocate filled in, with what the
    // file says.
    m_aCell[i] = MINMAPCELL{Get32(p), p[4], p[5], p[6], p[7]};
  }
}

// Records are read one at a time: a list that ends early keeps what was read.
void CMinGameMap::ReadObjects(CArchive& ar) {
  DWORD count = 0;
  ar >> count;
  std::uint8_t record[MINMAPOBJ_SIZE];
  for (DWORD i = 0; i < count; ++i) {
    // The count needs no check beforehand, because a short read ends the loop and drops the
    // partial record: a count of 5 with 40 bytes left gives 2 objects.
    if (ar.Read(record, sizeof record) != sizeof record) break;
    auto o = std::make_unique<MINMAPOBJ>();
    *o = MINMAPOBJ{Get32(record), Get32(record + 4), Get32(record + 8), Get32(record + 12)};
    m_Objects.push_back(std::move(o));
  }
}

BOOL CMinGameMap::Load(const char* path) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead)) return 0;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_strFileName = path;
    Serialize(ar);
    ar.Close();
  } catch (const CException& e) {
    WriteRunLogLine(std::string("CMinGameMap::Load(") + path + ")::" + e.GetErrorMessage());
    Clear();
    // Clear leaves the size alone; without this IsInside would still find points inside the
    // emptied map.
    m_dwWidth = m_dwHeight = 0;
    return 0;
  }
  return 1;
}

BOOL CMinGameMap::Save(const char* path) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  try {
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    ar.Close();
    file.Close();
  } catch (const CException& e) {
    WriteRunLogLine(std::string("CMinGameMap::Save(") + path + ")::" + e.GetErrorMessage());
    return 0;
  }
  return 1;
}

BOOL CMinGameMap::IsInside(int x, int y, BOOL bPixels) const {
  // Tested before the division, which rounds toward zero: x = -1 in pixels would otherwise count
  // as column 0. In a map 10 cells wide, pixel 639 is in column 9 and 640 is outside.
  if (x < 0 || y < 0) return 0;
  const DWORD col = static_cast<DWORD>(bPixels ? x / MINMAP_CELL_PIXELS : x);
  const DWORD row = static_cast<DWORD>(bPixels ? y / MINMAP_CELL_PIXELS : y);
  return col < m_dwWidth && row < m_dwHeight;
}

MINMAPCELL* CMinGameMap::CellAt(int x, int y, BOOL bPixels) {
  if (m_aCell.empty() || !IsInside(x, y, bPixels)) return nullptr;
  const std::uint64_t col = static_cast<DWORD>(bPixels ? x / MINMAP_CELL_PIXELS : x);
  const std::uint64_t row = static_cast<DWORD>(bPixels ? y / MINMAP_CELL_PIXELS : y);
  // With a width of 10, column 3 of row 2 is cell 23.
  const std::uint64_t at = row * m_dwWidth + col;
  // The size fields and the cells agree unless someone changed one without the other.
  return at < m_aCell.size() ? &m_aCell[static_cast<std::size_t>(at)] : nullptr;
}

BOOL CMinGameMap::SetCellTile(int x, int y, int tileID, BOOL bPixels) {
  MINMAPCELL* cell = CellAt(x, y, bPixels);
  if (cell == nullptr) return 0;
  cell->nTileID = tileID;
  return 1;
}

MINMAPOBJ* CMinGameMap::FindObject(int id, int x, int y) {
  // All three values must agree, so one element may be placed many times at different points.
  for (const auto& o : m_Objects)
    if (o->nID == id && o->x == x && o->y == y) return o.get();
  return nullptr;
}

BOOL CMinGameMap::AddObject(int id, int x, int y) {
  if (FindObject(id, x, y)) return 0;
  auto o = std::make_unique<MINMAPOBJ>();
  o->nID = id;
  o->x = x;
  o->y = y;
  m_Objects.push_back(std::move(o));
  return 1;
}

BOOL CMinGameMap::RemoveObject(int id, int x, int y) { return DeleteObject(FindObject(id, x, y)); }

BOOL CMinGameMap::DeleteObject(MINMAPOBJ* record) {
  if (record == nullptr) return 0;
  const auto before = m_Objects.size();
  // Only addresses are compared and the record is not read, so a pointer that is no longer in the
  // list gives 0. On success the record is freed and the caller's pointer is dead.
  m_Objects.remove_if([record](const std::unique_ptr<MINMAPOBJ>& o) { return o.get() == record; });
  return m_Objects.size() != before;
}

BOOL CMinGameMap::HasObject(const MINMAPOBJ* record) const {
  // Compares addresses without reading the record, so a pointer kept from earlier can be asked
  // about.
  for (const auto& o : m_Objects)
    if (o.get() == record) return 1;
  return 0;
}
