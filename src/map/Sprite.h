// Sprites: chips of one or more layered pictures (CSpriteLayer) that the map items
// show, and the base of the moving pieces and floating spirits. A sprite's first
// layer of mode 0 is its main layer; the other layers are drawn offset from it. The
// foot point and foot line say where the sprite stands, for the depth order.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DibBmp.h"
#include "map/Chip.h"

class C_Map;
class ZRSprite;

// How a sprite layer is drawn.
enum SpriteLayerMode : DWORD {
  LAYER_NORMAL = 0,   // the first of this mode is the main layer
  LAYER_SHADOW = 1,   // half transparent over what lies below
  LAYER_NONE = 2,     // no picture
  LAYER_NORMAL2 = 3,
  LAYER_SHADED = 4,   // a normal layer switched to shadow drawing
};

class CSpriteLayer : public CObject {
 public:
  CSpriteLayer() = default;
  CSpriteLayer(const CSpriteLayer&) = delete;
  CSpriteLayer& operator=(const CSpriteLayer&) = delete;

  // Reading only: picture name, position, a kept word, mode.
  void Serialize(CArchive& ar) override;
  // The normal picture, or with alt the second one: the name without its last four
  // characters followed by "b.bmp". Modes 2 and above 4 load none.
  void LoadPicture(bool alt);
  // Shows the layer's picture in a bitmap of an item: normally for modes 0 and 3,
  // as a shadow for 1 and 4.
  void AttachTo(C_DXBitmap& bmp);
  // Moves an item's bitmap of this layer to its place for the item's point.
  void Place(POINT point, C_DXBitmap& bmp);

  char m_szPicture[MAX_PATH] = {};
  POINT m_ptPos{0, 0};
  DWORD m_nReserved = 0;
  std::unique_ptr<C_DibBmp> m_pBmp;
  POINT m_ptOffset{0, 0};  // from the main layer
  DWORD m_nMode = LAYER_NORMAL;
};

class CSprite : public CChip {
 public:
  CSprite();
  // Reading empties the layers, reads the record (its version-dependent words
  // follow g_nChipVersion) and loads the pictures.
  void Serialize(CArchive& ar) override;
  // Finds the main layer, loads every layer's normal picture and computes the
  // other layers' offsets and the main size.
  void LoadPicture() override;
  // Sprites with a second picture set (flag 0x10): every layer loads its second
  // (alt) or its normal picture.
  void LoadAltPictures(bool alt);

  // The item is drawn by this sprite: one bitmap per layer, placed on the board map.
  virtual void BindItem(ZRSprite* item);
  // Moves the item's bitmaps to the screen point of its picture position.
  virtual void PlaceItem(ZRSprite& item, C_Map* map);
  virtual void DrawItem(ZRSprite& item) {}
  virtual void DrawItemTo(ZRSprite& item, LPDIRECTDRAWSURFACE7 surface) {}
  virtual int UpdateItem(int ms) { return 0; }
  // Whether item a of this sprite is drawn before item b of sprite s.
  virtual BOOL IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b);
  // Whether a map point lies in the item's main picture within the map's buffer.
  virtual BOOL HitTestItem(POINT point, C_Map* map, const ZRSprite& item);
  // Whether the pictures of item a (of this sprite) and item b (of s) overlap.
  virtual BOOL OverlapsItem(const ZRSprite& a, CSprite& s, const ZRSprite& b);
  // A moving piece answers the depth test itself; a map sprite asks it.
  virtual BOOL IsMovingPiece() const { return FALSE; }
  // The size of the piece's current animation; a map sprite's main size.
  virtual SIZE GetAnimSize() { return SIZE{m_nMainWidth, m_nMainHeight}; }

  // On: layers of mode 0 become shaded (mode 4) and their bitmaps of the item draw
  // as shadows; off: back. Layers of other modes stay as they are.
  void SetLayersShaded(ZRSprite& item, bool on);
  BOOL HasShadedLayer() const;
  // The main picture's rectangle centred on a point.
  RECT CenteredRect(POINT point) const;

  POINT m_ptFoot{0, 0};   // the point that stands on an item's foot point
  POINT m_ptLeft{0, 0};   // the ends of the foot line
  POINT m_ptRight{0, 0};
  DWORD m_nReserved = 0xFFFFFFFF;  // kept from the file (-1 before chip version 0x10001)
  int m_nMainWidth = 0;
  int m_nMainHeight = 0;
  int m_nMainLayer = -1;  // -1: no layer of mode 0
  std::vector<std::unique_ptr<CSpriteLayer>> m_apLayer;
};
