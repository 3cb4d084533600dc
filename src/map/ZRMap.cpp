#include "map/ZRMap.h"

#include <algorithm>
#include <cstring>

#include "data/ArchiveTable.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/MapAreas.h"
#include "map/MapGeometry.h"

CZRMap* g_pMap = nullptr;

namespace {


// The smallest records of the map file, to check counts against the bytes left.
constexpr std::uint64_t kSquareMin = 16;  // id, chip id, x, y
constexpr std::uint64_t kItemMin = 32;    // id, chip, three points
constexpr std::uint64_t kTerrainMin = CHIP_PREFIX_MIN + 8;   // base id, layer count
constexpr std::uint64_t kGridKindMin = CHIP_PREFIX_MIN + 9;  // a name's length, type, two values

// The chip file name of a map header: up to its NUL or the end of the field.
std::string ChipFileName(const MAPFILE_HEADER& header) {
  const char* name = header.szChipFile;
  return std::string(name, strnlen(name, sizeof header.szChipFile));
}

}  // namespace

CZRMap::CZRMap() {
  m_rcBuffer = RECT{0, 0, BUFFER_WIDTH, BUFFER_HEIGHT};
  m_rcView = RECT{0, 0, VIEW_WIDTH, VIEW_HEIGHT};
  m_bmpBuffer.CreateSurface(BUFFER_WIDTH, BUFFER_HEIGHT);
  m_bmpView.AttachBmp(&m_bmpBuffer);
  m_bmpView.SetArea(&g_MapViewRect);
  m_bmpView.MoveTo(g_MapViewRect.left - 32, g_MapViewRect.top - 16, FALSE);
  g_rcMapClip = g_MapViewRect;
  m_bListsReady = TRUE;
  m_bScrollEnabled = TRUE;
}

CZRMap::~CZRMap() { FreeMap(); }

void CZRMap::FreeSquares() { m_apGrid.clear(); }

void CZRMap::FreeItems() {
  // The draw order and the pieces may still point at the items.
  m_apDrawOrder.clear();
  for (auto* list : {&m_apBackItem, &m_apItem})
    for (auto& item : *list) ForgetMapItem(item.get());
  m_apBackItem.clear();
  m_apItem.clear();
}

void CZRMap::ReadMapFile(const char* path) {
  CFile file;
  OpenForReading(file, path);
  CArchive ar(&file, CArchive::load);
  ar.m_strFileName = path;
  Serialize(ar);
  ar.Close();
  // Only a map that was read counts as this name's: a map that failed is read
  // again by the next Init of the same name.
  m_strMapFile = path;
}

void CZRMap::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;  // the game has no writer for its maps
  ReadMapHeader(ar, m_Header);
  m_Header.nWidth = Wrap32(0LL + m_Header.nWidth + 32);
  // The squares and items of an earlier map point into the chip tables that are
  // about to be replaced: they go first.
  FreeSquares();
  FreeItems();
  m_aCell.assign(CellCount(ar), MAPFILE_CELL{});
  // Named until it has been read: a read that throws leaves it named.
  m_strUnreadChipFile = ChipFileName(m_Header);
  if (!LoadChipFile(MakeMapPath(m_strUnreadChipFile).c_str())) {
    WriteRunLogLine("MapInfo: chip file has some error!!\r\n");
    return;
  }
  m_strUnreadChipFile.clear();
  ReadCells(ar);
  ReadSquares(ar);
  if (m_Header.dwVersion <= 0x10005) SkipEmbeddedBitmap(ar);
  FreeItems();
  ReadItems(ar, m_apBackItem, false);
  ReadItems(ar, m_apItem, true);
  const DWORD extra = archive_table::ReadCount(ar, 4);
  m_anExtra.assign(extra, 0);
  for (int& value : m_anExtra) ar >> value;
  if (m_Header.dwVersion <= 0x10002) {
    m_Header.nWidth = Wrap32(68LL * m_Header.dwCols - 32);
    m_Header.nHeight = Wrap32(16LL * m_Header.dwRows - 16);
  }
  WriteRunLogLine("MapInfo: \"" + ar.m_strFileName + "\" Ok!!\r\n");
}

std::size_t CZRMap::CellCount(CArchive& ar) const {
  if (!m_Header.dwHasCells) return 0;
  const std::uint64_t cells = std::uint64_t{m_Header.dwCols} * m_Header.dwRows;
  if (cells > ar.BytesLeft() / MAPFILE_CELL_SIZE)
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  return static_cast<std::size_t>(cells);
}

void CZRMap::ReadCells(CArchive& ar) {
  m_aCell.clear();
  m_aCell.resize(CellCount(ar));
  for (MAPFILE_CELL& cell : m_aCell) ar >> cell.nTerrain >> cell.nVariant >> cell.nUnused;
}

void CZRMap::ReadSquares(CArchive& ar) {
  FreeSquares();
  if (m_Header.dwNoSquares) return;
  const DWORD version = m_Header.dwVersion;
  const DWORD count = archive_table::ReadCount(ar, kSquareMin);
  for (DWORD i = 0; i < count; ++i) {
    auto square = std::make_unique<ZRGrid>();
    ar >> square->m_nId >> square->m_nChipId >> square->m_nX >> square->m_nY;
    if (version <= 0x10002) {
      DWORD skipped = 0;
      ar >> skipped;
      WriteRunLogLine(kMapOldVersionLine);
    }
    if (version >= 0x10005) {
      DWORD hasLink = 0;
      ar >> hasLink;
      if (hasLink) {
        SHORT kind = 0;
        square->m_pLink = std::make_unique<ZRLink>();
        ar >> kind >> square->m_pLink->m_nTarget;
        square->m_pLink->m_nKind = kind;
      }
    } else {
      WriteRunLogLine(kMapOldVersionLine);
    }
    if (CGrid* kind = GetGridItem(square->m_nChipId)) kind->AttachTo(*square);
    m_apGrid.push_back(std::move(square));
  }
}

void CZRMap::SkipEmbeddedBitmap(CArchive& ar) {
  BYTE fileHeader[14];
  ar.EnsureRead(fileHeader, sizeof fileHeader);
  LONG infoSize = 0, width = 0, height = 0;
  WORD planes = 0, bitCount = 0;
  BYTE infoRest[24];
  ar >> infoSize >> width >> height >> planes >> bitCount;
  ar.EnsureRead(infoRest, sizeof infoRest);
  // The palette and the rows, checked against what the file holds before skipping.
  const std::uint64_t palette = bitCount <= 8 ? (std::uint64_t{1} << bitCount) * 4 : 0;
  const std::int64_t stride = (std::int64_t{bitCount} * width + 31) / 32 * 4;
  const std::uint64_t left = ar.BytesLeft();
  if (stride < 0 || height < 0 || palette > left ||
      (stride > 0 && static_cast<std::uint64_t>(height) > (left - palette) / static_cast<std::uint64_t>(stride)))
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  const std::uint64_t total = palette + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
  BYTE scratch[4096];
  for (std::uint64_t rest = total; rest > 0;) {
    const UINT n = static_cast<UINT>(std::min<std::uint64_t>(rest, sizeof scratch));
    ar.EnsureRead(scratch, n);
    rest -= n;
  }
}

void CZRMap::ReadItems(CArchive& ar, std::vector<std::unique_ptr<ZRSprite>>& list, bool second) {
  const DWORD version = m_Header.dwVersion;
  const DWORD count = archive_table::ReadCount(ar, second ? kItemMin + 4 : kItemMin);
  for (DWORD i = 0; i < count; ++i) {
    auto item = std::make_unique<ZRSprite>();
    ar >> item->m_nId >> item->m_nChip >> item->m_ptFoot.x >> item->m_ptFoot.y >> item->m_ptPic.x >>
        item->m_ptPic.y >> item->m_ptThird.x >> item->m_ptThird.y;
    if (second) {
      DWORD skipped = 0, hasLink = 0;
      ar >> skipped;
      if (version >= 0x10003) {
        ar >> hasLink;
        if (hasLink) {
          item->m_pLink = std::make_unique<ZRLink>();
          ar >> item->m_pLink->m_nKind >> item->m_pLink->m_nTarget;
          if (version >= 0x10007) ar >> item->m_pLink->m_nValue;
        }
      } else {
        WriteRunLogLine(kMapOldVersionLine);
      }
    }
    // Only sprites of the chip file draw the items of a map file: an item naming the
    // player's piece or a spirit would take the piece away from the board.
    if (item->m_nChip >= CHIP_TERRAIN_BASE && item->m_nChip < CHIP_SPIRIT_BASE)
      if (CSprite* sprite = GetSprite(item->m_nChip)) sprite->BindItem(item.get());
    list.push_back(std::move(item));
  }
}

bool CZRMap::LoadChipFile(const char* path) {
  CFile file;
  OpenForReading(file, path);
  CArchive ar(&file, CArchive::load);
  ar.m_strFileName = path;
  const bool ok = ReadChipFile(ar);
  ar.Close();
  return ok;
}

bool CZRMap::ReadChipFile(CArchive& ar) {
  const char* path = ar.m_strFileName.c_str();
  ReadChipHeader(ar, m_ChipHeader);
  if (!IsValidChipHeader(m_ChipHeader)) {
    LogChipFileBad(path);
    return false;
  }
  g_nChipVersion = m_ChipHeader.dwVersion;
  ReadChipTable(ar, m_aTerrain, kTerrainMin);
  for (auto& terrain : m_aTerrain)
    terrain->m_pBaseTerrain = terrain->m_nBaseTerrainId ? GetTerrain(terrain->m_nBaseTerrainId) : nullptr;
  ReadSpriteTable(ar, m_aSprite);
  ReadChipTable(ar, m_aGrid, kGridKindMin);
  LogChipFileOk(path);
  return true;
}

namespace {

// The entry of a table at chip id - base, null outside it.
template <class T>
T* TableEntry(const std::vector<std::unique_ptr<T>>& table, DWORD chipId, DWORD base) {
  if (chipId < base || chipId - base >= table.size()) return nullptr;
  return table[chipId - base].get();
}

}  // namespace

CGrid* CZRMap::GetGridItem(DWORD chipId) { return TableEntry(m_aGrid, chipId, CHIP_GRID_BASE); }

CTerrain* CZRMap::GetTerrain(DWORD chipId) { return TableEntry(m_aTerrain, chipId, CHIP_TERRAIN_BASE); }

CTerrainLayer* CZRMap::GetTerrainLayer(DWORD chipId, int variant) {
  CTerrain* terrain = GetTerrain(chipId);
  return terrain ? terrain->GetLayer(variant) : nullptr;
}

CSprite* CZRMap::GetSprite(DWORD chipIndex) {
  if (chipIndex < CHIP_TERRAIN_BASE) return g_FSGroup.GetAt(0);
  if (chipIndex >= CHIP_SPIRIT_BASE) {
    for (auto& spirit : m_apFloatSpirit)
      if (spirit->m_nId == chipIndex) return spirit.get();
    return nullptr;
  }
  return TableEntry(m_aSprite, chipIndex, CHIP_SPRITE_BASE);
}

const MAPFILE_CELL* CZRMap::GetCell(int column, int row) const {
  if (!m_Header.dwHasCells || column < 0 || row < 0 || static_cast<DWORD>(column) >= m_Header.dwCols ||
      static_cast<DWORD>(row) >= m_Header.dwRows)
    return nullptr;
  const std::size_t at = static_cast<std::size_t>(row) * m_Header.dwCols + static_cast<std::size_t>(column);
  return at < m_aCell.size() ? &m_aCell[at] : nullptr;
}
