// The chips that maps are assembled from: the common base CChip and the square kind
// CGrid. A chip carries a chip id (which table it lies in and where) and a name;
// its pictures are BMP files in the map folder with the colour of their top-left
// pixel as colour key.
#pragma once

#include <string>

#include "engine/DibBmp.h"
#include "platform/Archive.h"
#include "platform/WinTypes.h"

class C_Map;
class ZRGrid;

// The chip id ranges: the player's piece, then one range per table of a chip file,
// then the floating spirits standing on a board.
constexpr DWORD CHIP_TERRAIN_BASE = 0x10000;
constexpr DWORD CHIP_SPRITE_BASE = 0x20000;
constexpr DWORD CHIP_GRID_BASE = 0x30000;
constexpr DWORD CHIP_SPIRIT_BASE = 0x40000;

enum ChipKind : DWORD { CHIP_TERRAIN = 0, CHIP_SPRITE = 1, CHIP_GRIDKIND = 2, CHIP_PLAIN = 3 };

class CChip : public CObject {
 public:
  CChip() = default;
  ~CChip() override = default;
  CChip(const CChip&) = delete;
  CChip& operator=(const CChip&) = delete;

  // The chip prefix of every record: id, name line, kind, flags. Writing puts the
  // name, a line feed, the kind and the flags.
  void Serialize(CArchive& ar) override;
  virtual void LoadPicture() {}
  virtual void Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) {}
  virtual BOOL HitTest(POINT point, POINT centre) { return FALSE; }

  DWORD m_nId = 0;
  DWORD m_nKind = CHIP_PLAIN;
  char m_szName[32] = {};
  DWORD m_nFlags = 0;  // sprites: 0x10 a second picture set, 8 the overlap test
  BYTE m_bLoaded = 0;  // a square kind or sprite was read and its pictures loaded
};

// The walk rules of a square type: bit 0 of the flags makes a square of the type
// count as a step of a walk, bit 1 makes the walking piece report passing it. The
// second value is kept and used by nothing.
struct GRIDTYPE_RULE {
  SHORT nFlags;
  SHORT nValue2;
};
GRIDTYPE_RULE GetGridTypeRule(DWORD type);

// The square types (a square kind's m_nType) that the board, the walk or the map
// treat by themselves; the others do nothing of their own.
enum GridType : DWORD {
  GRIDTYPE_MONSTER = 1,    // a card battle against a monster of the pass
  GRIDTYPE_SHOP = 2,       // the shop dialog
  GRIDTYPE_FORTUNE = 3,    // the fortune teller
  GRIDTYPE_SHOPROOM = 4,   // the shop square: a walk screen with the trader and the boards
  GRIDTYPE_JUMP = 5,       // the jump dialog, which flies the piece to a square
  GRIDTYPE_GAMES = 6,      // the game square: a walk screen with the mini games
  GRIDTYPE_NOSPIRIT = 7,   // never receives a floating spirit; its link carries the piece on
  GRIDTYPE_RUN = 9,        // the run game
  GRIDTYPE_JOBS = 10,      // the job list
  GRIDTYPE_EVENT = 11,     // a square that should fire an event of its own
  GRIDTYPE_CROSSING = 13,  // reported when passed with the crossing work skill
  GRIDTYPE_START = 14,     // the start square, the player's home
  GRIDTYPE_WORK = 19,      // the work level-up and pay
  GRIDTYPE_TRAINING = 20,  // training
};

// A square kind of the board.
class CGrid : public CChip {
 public:
  CGrid();
  // Reading replaces the stored walk rules by the type's, the name by the type's
  // name from the scene data, and loads the picture.
  void Serialize(CArchive& ar) override;
  void LoadPicture() override;
  // The whole picture keyed at the point.
  void Draw(LPDIRECTDRAWSURFACE7 surface, POINT point) override;
  BOOL HitTest(POINT point, POINT centre) override;
  // The placed square takes this kind and shows its picture, placed on the board map.
  void AttachTo(ZRGrid& square);
  // Moves the square's bitmap to the screen point of its centre on the map.
  void PlaceSquare(ZRGrid& square, C_Map* map);

  std::string m_strPicture;
  SHORT m_nGridFlags = 0;
  SHORT m_nGridValue2 = 0;
  C_DibBmp m_bmpPicture;
  DWORD m_nType = 0;
};

// Reads the name line of a chip record into its 32-byte field: the line ends at a
// line feed (a carriage return before it is dropped); a longer name keeps its
// first 31 characters and the rest of the line is passed over.
void ReadChipName(CArchive& ar, char (&name)[32]);

// The map folder, under the program folder, that every map, chip file and map
// picture is read from; the main board sets it to "mapData" before a pass loads.
extern char g_szMapDir[MAX_PATH];

// The path of a picture or file of the map folder; empty for a name that would
// leave the folder.
std::string MakeMapPath(const std::string& name);

// Loads a picture of the map folder with the colour key of its top-left pixel.
void LoadMapPicture(C_DibBmp& bmp, const std::string& name);
