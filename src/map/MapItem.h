// The records a map file places on a board: the placed square (ZRGrid), a node of
// the board's path graph, and the map item (ZRSprite), a sprite, piece or floating
// spirit standing at a map point. Both show their pictures through bitmaps of their
// own that share the chip's surfaces.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "platform/WinTypes.h"

class CGrid;
class CSprite;

// Where a square or item leads the walking piece: kind 1 an item of the board's
// second item list by its id, kind 2 a placed square by its id.
struct ZRLink {
  int m_nKind = 0;
  int m_nTarget = 0;
  int m_nValue = 0;  // the third value of an item's link (map version 0x10007 on)
};

enum : int { LINK_ITEM = 1, LINK_SQUARE = 2 };

class ZRGrid {
 public:
  int m_nId = 0;          // events, saves, links and spirits name a square by it
  DWORD m_nChipId = 0;    // its square kind, 0x30000 + n
  int m_nX = 0, m_nY = 0;  // its centre in map pixels
  std::unique_ptr<ZRLink> m_pLink;
  C_DXBitmap m_bmp;       // shows the kind's picture (not owned)
  CGrid* m_pGrid = nullptr;
  int m_anWord[3] = {0, 0, 0};
};

class ZRSprite {
 public:
  // Every layer bitmap, the last layer first.
  void Draw();
  // Only the first layer's bitmap (the part that covers pieces behind it).
  void DrawFirst();
  void DrawTo(LPDIRECTDRAWSURFACE7 surface);
  void DrawFirstTo(LPDIRECTDRAWSURFACE7 surface);
  void SetArea(const RECT* area);

  int m_nId = 0;
  DWORD m_nChip = 0;          // 0x20000 + n a sprite, below 0x10000 a piece, 0x40000 on a spirit
  POINT m_ptFoot{0, 0};       // stands here; the depth order compares it
  POINT m_ptPic{0, 0};        // the map position of the main picture's top-left corner
  POINT m_ptThird{0, 0};      // kept, not used by the board
  std::unique_ptr<ZRLink> m_pLink;
  std::vector<std::unique_ptr<C_DXBitmap>> m_apLayerBmp;  // one per layer of the owner
  CSprite* m_pOwner = nullptr;  // the sprite, piece or spirit that draws it
  BYTE m_bHover = 0;           // the mouse is over it
  int m_nHoverTime = 0;        // how long, in milliseconds
  DWORD m_dwLastTick = 0;
};
