// CWalkMap: the map of the game square's screen: one picture of the screen's size
// that does not scroll, a grid of walk cells laid over the picture's pixels, persons
// standing on cells, and named areas the player points at and clicks (the mini games
// and the exit). A sign is shown on the first six areas while the mouse is over
// them, and an animated arrow marks the exit, the area with the highest number.
//
// Screen points (the mouse, the areas, the pieces) run over 800 × 600; the cells lie
// in the picture's pixels, W × H. A picture that fails to load counts as 800 × 600.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "map/Map.h"
#include "map/MapItem.h"
#include "platform/Archive.h"

class CFloatSprite;

// 284 bytes at the start of a walk map file.
struct WALKMAP_HEADER {
  DWORD dwVersion = 0;  // 0x10001 on: areas; 0x10002 on: persons face; 0x10004 on: areas have a walk point
  char szPicture[260] = {};  // the background, in "MapData"
  DWORD dwCols = 0;
  DWORD dwRows = 0;
  DWORD dwWidth = 0;   // replaced by the loaded picture's size
  DWORD dwHeight = 0;
  BYTE byWalkNumber = 0;  // the areas' section
  BYTE byExitSide = 0;    // bits 0-1: the arrow's picture and the piece's facing
  BYTE abyUnread[2] = {};
};
constexpr std::size_t WALKMAP_HEADER_SIZE = 284;
constexpr std::size_t WALKMAP_CELL_SIZE = 12;

void ReadWalkHeader(CArchive& ar, WALKMAP_HEADER& header);

class CWalkMap : public C_Map {
 public:
  static constexpr int SIGNS = 6;

  CWalkMap();
  ~CWalkMap() override;

  void ProcessMouse() override;
  int Draw() override;
  // Reads the walk map file (a full path); 1, or 0 when the file cannot be read
  // (reported in the run log; the map is then empty).
  int Init(const char* file, int id) override;
  void SortItems(BOOL bResort) override;
  void UpdatePieces(int ms) override;
  BOOL IsWalkable(int column, int row) override;
  // Where the player enters: the exit area's walk point or the centre of the cell
  // under it; the screen's centre for a map without areas.
  void GetEntryPos(POINT* out) override;
  BOOL IsInArea(POINT point) override;
  void PointToCell(POINT* out, POINT screenPoint) override;
  void MapToScreen(POINT* out, POINT mapPoint) override { *out = mapPoint; }
  POINT ScalePoint(POINT point) override;
  virtual void Serialize(CArchive& ar);

  void PlacePlayer(POINT point);
  // The piece of a person (not the player) holding the point, or null.
  CFloatSprite* PieceObjectAtMouse(POINT point);
  // The first area whose rectangle holds the point, -1 none.
  int AreaAt(POINT point);
  // The point the piece walks to for an area.
  POINT AreaScreenPos(int index);
  void SetCellValue(int column, int row, BYTE value);
  CFloatSprite* GetPiece(DWORD index);
  void FreeAll();
  // Adds a frame's milliseconds to the pieces' step clock; whether they step now.
  static BOOL TickStepClock(int ms);

  std::unique_ptr<C_DXFlic> m_pExitArrow;
  C_DXTGA m_aGameSign[SIGNS];
  int m_nHoverSign = -1;
  WALKMAP_HEADER m_Header;
  std::vector<BYTE> m_pCells;  // the walk byte of each cell, columns × rows
  C_DXBitmap m_bmpBack;
  std::vector<std::unique_ptr<ZRSprite>> m_PieceList;
  std::vector<ZRSprite*> m_DrawList;
  std::vector<std::unique_ptr<ZRMapHitPosition>> m_apArea;

 private:
  void LoadPicture(const char* fileName);
  void LoadArrow();
  void ReadPersons(CArchive& ar);
  void ReadAreas(CArchive& ar);
  // Picture pixels to screen pixels.
  LONG ScaleX(LONG x) const;
  LONG ScaleY(LONG y) const;
  const ZRMapHitPosition* Area(int index) const;
};

// Milliseconds towards the pieces' next move step, shared by every walk map.
extern unsigned g_nWalkStepClock;
// The area the mouse was last found in, -1 none.
extern int g_nWalkHoverArea;
// The screen positions of the signs.
extern const POINT g_aGameSignPos[CWalkMap::SIGNS];
