// CZRMap: the board of the current pass, a map window holding what its map file and
// chip file describe: the terrain, sprite and square-kind tables of the chip file,
// the terrain cells, the placed squares and the two item lists of the map file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "map/ChipFile.h"
#include "map/Chip.h"
#include "map/Map.h"
#include "map/MapItem.h"
#include "map/MapServices.h"
#include "map/Sprite.h"
#include "map/Terrain.h"

class CZRMap : public C_Map {
 public:
  CZRMap();
  ~CZRMap() override;

  // The board has no walk cells.
  BOOL IsWalkable(int column, int row) override { return FALSE; }

  // Keeps the name and reads the map file at a full path. Throws CFileException
  // when it or its chip file cannot be opened, CArchiveException when either is
  // damaged; what was read before stays.
  void ReadMapFile(const char* path);
  // Reads the map file (loading only): header, cells, chip file, placed squares,
  // the two item lists and the extra list, by the version rules of the file.
  void Serialize(CArchive& ar);
  // Reads the chip file at a full path into the three tables; false for a bad
  // header. Throws as ReadMapFile does.
  bool LoadChipFile(const char* path);
  // The same from an archive; the log lines name the archive's file.
  bool ReadChipFile(CArchive& ar);

  // The square kind, terrain or sprite of a chip id; null outside the tables.
  CGrid* GetGridItem(DWORD chipId);
  CTerrain* GetTerrain(DWORD chipId);
  CTerrainLayer* GetTerrainLayer(DWORD chipId, int variant);
  // The sprite that draws an item of this chip index: the sprite table's, the
  // player's piece below 0x10000, a floating spirit from 0x40000 on.
  CSprite* GetSprite(DWORD chipIndex);
  // The cell at (column, row), null outside the cell block.
  const MAPFILE_CELL* GetCell(int column, int row) const;

  BOOL m_bLoaded = FALSE;
  MAPFILE_HEADER m_Header;
  CHIPFILE_HEADER m_ChipHeader;
  std::vector<std::unique_ptr<CTerrain>> m_aTerrain;
  std::vector<std::unique_ptr<CSprite>> m_aSprite;
  std::vector<std::unique_ptr<CGrid>> m_aGrid;
  std::vector<MAPFILE_CELL> m_aCell;  // columns × rows when the map has cells
  std::vector<std::unique_ptr<ZRGrid>> m_apGrid;
  std::vector<std::unique_ptr<ZRSprite>> m_apBackItem;  // the first item list
  std::vector<std::unique_ptr<ZRSprite>> m_apItem;      // the second item list
  std::vector<int> m_anExtra;
  std::string m_strMapFile;

  // Stand-ins for the floating spirits and the pieces on the board, which the save
  // code uses until they come with the board map's pieces (MapServices.cpp).
  void RemoveSpirit(int type);
  void PlacePlayerPiece();
  std::vector<std::unique_ptr<CFloatSpirit>> m_apSpirit;
  CFSGroup m_Pieces;

 private:
  // Columns × rows when the map has cells; throws when the file cannot hold them.
  std::size_t CellCount(CArchive& ar) const;
  void ReadCells(CArchive& ar);
  void ReadSquares(CArchive& ar);
  void ReadItems(CArchive& ar, std::vector<std::unique_ptr<ZRSprite>>& list, bool second);
  void SkipEmbeddedBitmap(CArchive& ar);
  void FreeSquares();
  void FreeItems();
};

// The board map, null until the main board first enters a pass.
extern CZRMap* g_pMap;
