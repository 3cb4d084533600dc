// CMinGameMap: the run game's level map (".mip"), a grid of 64 by 64 pixel cells
// that names a tile element of the resource for every cell, and the list of
// objects placed in the level. The file holds the map's number and name, its size
// in cells, three values the game keeps, the cells as one block of 8-byte records
// row by row, and the placed objects as 16-byte records.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Archive.h"

// One cell, also its layout in the file.
struct MINMAPCELL {
  int nTileID = 0;    // id of a tile of the resource; 0 = empty
  BYTE byFlags = 0;   // bit 0: solid (blocks the runner)
  BYTE byPicRow = 0;  // which 64-pixel band of the tile picture is shown
  BYTE byCol = 0;     // the cell's column and row (low 8 bits)
  BYTE byRow = 0;
};
constexpr std::uint64_t MINMAPCELL_SIZE = 8;
constexpr BYTE MINMAPCELL_SOLID = 0x01;

// One placed object, also its layout in the file: the element and the top-left
// corner of its picture in level pixels.
struct MINMAPOBJ {
  int nID = 0;
  int x = 0;
  int y = 0;
  int nReserved = 0;
};
constexpr std::uint64_t MINMAPOBJ_SIZE = 16;

// The side of a cell in pixels.
constexpr int MINMAP_CELL_PIXELS = 64;

class CMinGameMap {
 public:
  CMinGameMap();
  virtual ~CMinGameMap();
  CMinGameMap(const CMinGameMap&) = delete;
  CMinGameMap& operator=(const CMinGameMap&) = delete;

  virtual void Serialize(CArchive& ar);
  // Frees the cells and the placed objects.
  virtual void Clear();

  // 0 when the file cannot be opened (nothing changed) or is damaged (run-log
  // line; the map is left empty), else 1. A list of placed objects that ends early
  // keeps the records read.
  BOOL Load(const char* path);
  // Writes the file (through a temporary file); 0 on failure.
  BOOL Save(const char* path);

  // Empties the map and makes width by height zeroed cells that know their column
  // and row; 0 when they cannot be made.
  BOOL Allocate(DWORD width, DWORD height);
  // Whether a point (pixels, or a column and row without bPixels) lies in the map.
  BOOL IsInside(int x, int y, BOOL bPixels) const;
  // The cell there, none outside or without cells.
  MINMAPCELL* CellAt(int x, int y, BOOL bPixels);
  BOOL SetCellTile(int x, int y, int tileID, BOOL bPixels);

  // Placed objects: found by all three values; added once; removed and freed.
  MINMAPOBJ* FindObject(int id, int x, int y);
  BOOL AddObject(int id, int x, int y);
  BOOL RemoveObject(int id, int x, int y);
  BOOL DeleteObject(MINMAPOBJ* record);
  BOOL HasObject(const MINMAPOBJ* record) const;

  int m_nValue1 = 0;  // two values Allocate resets; the game does not read them
  int m_nValue2 = 0;
  int m_nNumber = 0;  // kept and written back
  int m_nKept = 0;    // kept and written back
  DWORD m_dwWidth = 0;
  DWORD m_dwHeight = 0;
  std::vector<MINMAPCELL> m_aCell;  // row by row
  std::string m_strName;
  std::list<std::unique_ptr<MINMAPOBJ>> m_Objects;

 private:
  void ReadCells(CArchive& ar);
  void ReadObjects(CArchive& ar);
};
