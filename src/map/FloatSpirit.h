// CFloatSpirit: a spirit figure on the board map. It stands on a square (its owner
// is the square's id) until the player takes it; then it follows the player's piece
// (owner 0). It owns its animation and its map item.
#pragma once

#include <memory>

#include "engine/DXFlic.h"
#include "map/Sprite.h"

class C_Map;
class CSpiritInfor;

// The animation files of a spirit record: the one it shows while it follows the
// player and the one while it stands on a square.
constexpr int SPIRIT_ANIM_FOLLOW = 4;
constexpr int SPIRIT_ANIM_STAND = 5;

enum : int { SPIRIT_FOLLOWS = 0, SPIRIT_STANDS = 1 };

class CFloatSpirit : public CSprite {
 public:
  CFloatSpirit();
  // A spirit going away leaves nothing pointing at it: the player's piece lets it
  // go and the player no longer has it as his active spirit.
  ~CFloatSpirit() override;

  // 0 the player's piece, else a square id; -1 is refused.
  void SetOwner(int owner, C_Map* map);
  // Keeps the record and takes its name.
  void SetSpiritInfo(const CSpiritInfor* record);
  // Its position in the spirit table, -1 when it has none.
  int GetSpiritIndex() const;
  // It stands on a square and has an animation to show.
  BOOL IsShown() const;
  // The animation at the item's place (the piece draws a spirit that follows it).
  void DrawAnim();

  // Takes the item (owned from now on); it carries the spirit's chip id.
  void BindItem(ZRSprite* item) override;
  void PlaceItem(ZRSprite& item, C_Map* map) override;
  void DrawItem(ZRSprite& item) override;
  void DrawItemTo(ZRSprite& item, LPDIRECTDRAWSURFACE7 surface) override;
  int UpdateItem(int ms) override;
  BOOL IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b) override;
  SIZE GetAnimSize() override;

  ZRSprite* GetItem() const { return m_pItem.get(); }
  C_DXFlic* GetAnim() const { return m_pAnim.get(); }

  std::unique_ptr<C_DXFlic> m_pAnim;
  int m_nOwnerMode = SPIRIT_STANDS;
  std::unique_ptr<ZRSprite> m_pItem;
  const CSpiritInfor* m_pInfo = nullptr;  // its record in the spirit table
  int m_nOwner = -1;                        // -1 none, 0 the player, else a square id
};

// The depth test of a piece or spirit item a against an item b of a map sprite s:
// a is behind when it stands higher and above the sprite's foot line.
BOOL IsBehindFootLine(const ZRSprite& a, const CSprite& s, const ZRSprite& b);

// The spirit-table index of the spirit the player holds (the first of his spirit
// effects), -1 when none.
int HeldSpiritType();
