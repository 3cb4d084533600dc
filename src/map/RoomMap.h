// CSelRoomMap: the map of a room that a square opens: one background picture larger
// than the screen, seen through a view of the screen's size that scrolls with the
// player's piece; sprites of a room chip file standing in it, persons standing on
// walk cells, and named areas the mouse points at, two of which are exits marked by
// animated hands. CShopMap is the same map for the shop squares.
//
// A room map file holds the 160-byte header, the walk cells, the items (sprites and
// persons), a flag per sprite of the chip file and, from version 0x10001 on, the
// areas; the names and hit values of the areas come from "MapData\Float.ini".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DibBmp.h"
#include "map/ChipFile.h"
#include "map/Map.h"
#include "map/MapItem.h"
#include "map/Sprite.h"

// 160 bytes at the start of a room map file.
struct ROOMMAP_HEADER {
  DWORD dwVersion = 0;  // 0x10001 on: areas; 0x10002 on: person items carry a facing
  char szChipFile[64] = {};  // in the map folder
  char szPicture[64] = {};   // the background, in the map folder
  DWORD dwCols = 0;
  DWORD dwRows = 0;
  LONG nWidth = 0;  // the room in pixels
  LONG nHeight = 0;
  BYTE abyUnread[8] = {};
  BYTE byWalkNumber = 0;   // the areas' section; 6: the room has two exits
  BYTE byPlayerFacing = 0;  // 0 to 3: the piece's facing when it is put in
  BYTE byExitSides = 0;    // bits 0-1 the first exit's side, 2-3 the second's; bit 4 a keyed background
  BYTE byUnread = 0;
};
constexpr std::size_t ROOMMAP_HEADER_SIZE = 160;
constexpr std::size_t ROOMMAP_CELL_SIZE = 12;

void ReadRoomHeader(CArchive& ar, ROOMMAP_HEADER& header);

class CSelRoomMap : public C_Map {
 public:
  CSelRoomMap();
  ~CSelRoomMap() override;

  void ProcessMouse() override;
  int Draw() override;
  // Reads the room file (a full path) and sets the room up; 1, or 0 when the window
  // cannot be made or the file cannot be read (reported in the run log; the room is
  // then empty).
  int Init(const char* file, int id) override;
  void SortItems(BOOL bResort) override;
  void CenterOn(POINT mapPoint, BOOL bRecentre) override;
  void ScrollBy(POINT* out, int dx, int dy) override;
  void UpdatePieces(int ms) override;
  BOOL IsWalkable(int column, int row) override;
  // Whether a screen point lies in an exit's rectangle.
  BOOL IsInArea(POINT point) override;
  void PointToCell(POINT* out, POINT screenPoint) override;
  void MapToScreen(POINT* out, POINT mapPoint) override;
  void GetFreePosNear(POINT* out, POINT mapPoint, POINT screenPoint) override;
  SIZE GetMapSize() override { return SIZE{m_RoomHeader.nWidth, m_RoomHeader.nHeight}; }
  // Reads the room file (loading only); throws the class library's exceptions.
  virtual void Serialize(CArchive& ar);

  // Puts the player's piece into the room at a map point and centres the view on it.
  void PlacePlayer(POINT point);
  // The chip id of the piece under the mouse, -1 none; the piece object of another
  // person than the player under the mouse, or null.
  int PieceAtMouse();
  CSprite* PieceObjectAtMouse();
  // The first sprite item under a screen point whose sprite has a second picture set.
  ZRSprite* SwitchSpriteAt(POINT point);
  // The first area the mouse does not ignore that holds the screen point, -1 none.
  int AreaAt(POINT point);
  // Where the piece walks to for an area (for an exit: the centre of its cell).
  POINT AreaScreenPos(int index);
  // The screen position of the centre of the cell under exit 0 or 1; (0, 0) else.
  POINT ExitScreenPos(int which);
  void SetCellValue(int column, int row, BYTE value);
  CSprite* GetSprite(DWORD chipIndex);
  BOOL IsSpriteIndex(DWORD chipIndex) const;
  ZRSprite* FindItemByChip(DWORD chipIndex);
  POINT ScreenToMap(POINT point) const;
  POINT CellToScreen(POINT cell) const;
  // Reads the room chip file (a full path) into the sprite table.
  bool LoadChipFile(const char* path);
  // The back-to-front order of the sprites and pieces, and the shading of sprites
  // that hide a piece.
  void SortDrawList();
  // Frees everything the file gave.
  void FreeRoom();

  std::unique_ptr<C_DXFlic> m_pHand1;
  std::unique_ptr<C_DXFlic> m_pHand2;
  int m_nExit2 = -1;
  std::string m_strSpare;
  ROOMMAP_HEADER m_RoomHeader;
  CHIPFILE_HEADER m_ChipHeader;
  std::vector<BYTE> m_pCells;  // the walk byte of each cell, columns × rows
  BYTE m_bLoaded = 0;
  std::unique_ptr<C_DibBmp> m_pBackBmp;
  C_DXBitmap m_bmpBack;
  std::vector<std::unique_ptr<ZRSprite>> m_apItem;
  std::vector<std::unique_ptr<ZRSprite>> m_apPiece;
  std::vector<ZRSprite*> m_apDrawOrder;
  std::vector<std::unique_ptr<CSprite>> m_aSprite;
  std::vector<int> m_anSpriteFlag;
  std::vector<std::unique_ptr<ZRMapHitPosition>> m_apArea;

 private:
  void ReadCells(CArchive& ar);
  void ReadItems(CArchive& ar);
  void ReadAreas(CArchive& ar);
  void AddSpriteItem(std::unique_ptr<ZRSprite> item);
  void AddPersonItem(std::unique_ptr<ZRSprite> item, SHORT facing);
  void LoadBackground();
  void LoadHands();
  void PlaceHand(C_DXFlic* hand, int exit);
  // Places the background, the hands and every item again for the view.
  void PlaceAll();
  void FreeItems();
  // Keeps the view inside the room.
  void ClampView();
  bool IsExit(int index) const { return index >= 0 && (index == m_nExit1 || index == m_nExit2); }
  const ZRMapHitPosition* Area(int index) const;
};

class CShopMap : public CSelRoomMap {
 public:
  ~CShopMap() override;
  int GetNpcPiece(int personId, int direction) override;
};

// Milliseconds towards the next move step of the pieces, shared by every room map.
extern int g_nRoomStepClock;
