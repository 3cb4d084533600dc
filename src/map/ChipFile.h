// The fixed-size parts of the map and chip files (class-library archives written
// by the map editor): the chip file header, the board map file header and its
// terrain cells, the chip version that the sprite records depend on, and the chip
// file reader of the room and shop maps. The board map reads the rest (ZRMap.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/ArchiveTable.h"
#include "platform/Archive.h"
#include "platform/WinTypes.h"

class CSprite;

// 288 bytes at the start of a chip file.
struct CHIPFILE_HEADER {
  DWORD dwVersion = 0;
  BYTE abyUnread1[256] = {};
  DWORD dwTerrainBase = 0;  // must be 0x10000
  DWORD dwUnread2 = 0;
  DWORD dwSpriteBase = 0;   // must be 0x20000
  DWORD dwSpriteEnd = 0;    // the first id after the last sprite (room maps)
  DWORD dwGridBase = 0;     // must be 0x30000
  BYTE abyUnread3[8] = {};
};
constexpr std::size_t CHIPFILE_HEADER_SIZE = 288;

// 104 bytes at the start of a board map file.
struct MAPFILE_HEADER {
  DWORD dwVersion = 0;     // 0x10002 to 0x10007
  DWORD dwNoSquares = 0;   // not 0: the file has no placed-square list
  char szChipFile[64] = {};  // in the map folder
  DWORD dwHasCells = 0;    // not 0: a cell block follows
  DWORD dwCols = 0;
  DWORD dwRows = 0;
  LONG nWidth = 0;         // in pixels; the reader adds 32
  LONG nHeight = 0;
  BYTE abyUnread[12] = {};
};
constexpr std::size_t MAPFILE_HEADER_SIZE = 104;

// One cell of the terrain layer, 12 bytes, columns × rows of them in row order.
struct MAPFILE_CELL {
  LONG nTerrain = 0;  // terrain chip id; 0 an empty cell
  LONG nVariant = 0;  // the layer within that terrain
  LONG nUnused = 0;
};
constexpr std::size_t MAPFILE_CELL_SIZE = 12;

// The version of the chip file read last (0x10000 at start): sprite records of
// version 0x10001 on carry one more word, of 0x10002 on two more.
extern DWORD g_nChipVersion;

void ReadChipHeader(CArchive& ar, CHIPFILE_HEADER& header);
void ReadMapHeader(CArchive& ar, MAPFILE_HEADER& header);
// The three first-id fields are 0x10000, 0x20000 and 0x30000; any version is accepted.
BOOL IsValidChipHeader(const CHIPFILE_HEADER& header);
// width = columns × 68 - 32 and height = rows × 16 - 16.
BOOL IsValidMapSize(const MAPFILE_HEADER& header);
BOOL IsValidMapSize(int columns, int rows, int width, int height);

// The smallest records, to check counts against the bytes a file has left.
constexpr std::uint64_t CHIP_PREFIX_MIN = 13;   // id, an empty name line, kind, flags
constexpr std::uint64_t SPRITE_RECORD_MIN = CHIP_PREFIX_MIN + 28;

// Reads a count and that many chip records into a table, replacing it; each chip
// loads its pictures as it is read. The count is checked against the bytes left
// with the smallest record.
template <class T>
void ReadChipTable(CArchive& ar, std::vector<std::unique_ptr<T>>& table, std::uint64_t minRecord) {
  const DWORD count = archive_table::ReadCount(ar, minRecord);
  table.clear();
  for (DWORD i = 0; i < count; ++i) {
    auto chip = std::make_unique<T>();
    chip->Serialize(ar);
    table.push_back(std::move(chip));
  }
}
// The sprite table of a chip file.
void ReadSpriteTable(CArchive& ar, std::vector<std::unique_ptr<CSprite>>& table);

// The chip file of a room or shop map (a full path): the header and its check, then
// a skipped word, the sprite table and a skipped word. Logs "ChipInfo: ... is bad"
// or "... Ok". False for a bad header; throws CFileException when the file cannot
// be opened and CArchiveException when it is damaged.
bool ReadRoomChipFile(const char* path, CHIPFILE_HEADER& header, std::vector<std::unique_ptr<CSprite>>& sprites);
// The same from an archive; the log lines name the archive's file.
bool ReadRoomChipFile(CArchive& ar, CHIPFILE_HEADER& header, std::vector<std::unique_ptr<CSprite>>& sprites);

// The chip file's log lines, with the path.
void LogChipFileBad(const char* path);
void LogChipFileOk(const char* path);

// Opens a file for reading; throws the class library's file exception when it cannot.
void OpenForReading(CFile& file, const char* path);
