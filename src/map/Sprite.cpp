/*
 * Loads layered sprites from a chip archive, then binds, places, compares and shades them for the
 * items of a map. Loading picks a main layer and measures the other layers from it; BindItem then
 * gives an item one bitmap per layer, and PlaceItem moves those bitmaps by the same index. The
 * layers and their modes belong to the sprite and are shared by its items, while the bitmaps
 * belong to each item.
 */
#include "map/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/ArchiveTable.h"
#include "map/ChipFile.h"
#include "map/MapGeometry.h"
#include "map/MapItem.h"
#include "map/ZRMap.h"

void CSpriteLayer::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  std::string picture;
  ar >> picture >> m_ptPos.x >> m_ptPos.y >> m_nReserved >> m_nMode;
  // A name longer than the buffer is cut, but stays terminated.
  std::snprintf(m_szPicture, sizeof m_szPicture, "%s", picture.c_str());
}

void CSpriteLayer::LoadPicture(bool alt) {
  // Made before the mode check, so that even a layer without a picture has an object for AttachTo
  // to pass on. It is made only once; a reload goes into the same object.
  if (!m_pBmp) m_pBmp = std::make_unique<C_DibBmp>();
  if (m_nMode == LAYER_NONE || m_nMode > LAYER_SHADED) return;
  std::string name = m_szPicture;
  // The last four characters give way to the new ending: "tree.bmp" becomes "treeb.bmp".
  if (alt) name = name.substr(0, name.size() > 4 ? name.size() - 4 : 0) + "b.bmp";
  LoadMapPicture(*m_pBmp, name);
}

void CSpriteLayer::AttachTo(C_DXBitmap& bmp) {
  switch (m_nMode) {
    case LAYER_NORMAL:
    case LAYER_NORMAL2:
      bmp.AttachBmp(m_pBmp.get());
      bmp.SetShadow(FALSE);
      break;
    case LAYER_SHADOW:
    case LAYER_SHADED:
      bmp.AttachBmp(m_pBmp.get());
      bmp.SetShadow(TRUE);
      break;
    default:
      break;
  }
  bmp.SetColorKey(0, 0, TRUE);
  bmp.SetArea(&g_rcMapClip);
}

void CSpriteLayer::Place(POINT point, C_DXBitmap& bmp) {
  long long x = point.x, y = point.y;
  // SetLayersShaded switches a layer between these two modes, so both must skip the offset, or the
  // picture could jump when it is shaded.
  if (m_nMode != LAYER_NORMAL && m_nMode != LAYER_SHADED) {
    x += m_ptOffset.x;
    y += m_ptOffset.y;
  }
  bmp.MoveTo(ScreenCoord(x), ScreenCoord(y), TRUE);
}

// ---------------------------------------------------------------------------

CSprite::CSprite() { m_nKind = CHIP_SPRITE; }

void CSprite::Serialize(CArchive& ar) {
  CChip::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_ptFoot.x << m_ptFoot.y << m_ptLeft.x << m_ptLeft.y << m_ptRight.x << m_ptRight.y << m_nReserved
       << static_cast<DWORD>(m_apLayer.size());
    for (auto& layer : m_apLayer) layer->Serialize(ar);
    return;
  }
  m_apLayer.clear();
  ar >> m_ptFoot.x >> m_ptFoot.y >> m_ptLeft.x >> m_ptLeft.y >> m_ptRight.x >> m_ptRight.y;
  m_nReserved = 0xFFFFFFFF;
  if (g_nChipVersion >= 0x10001) ar >> m_nReserved;
  if (g_nChipVersion >= 0x10002) {
    DWORD skipped = 0;
    // Read only to move the archive on; otherwise this word would be taken for the layer count.
    ar >> skipped;
  }
  const DWORD count = archive_table::ReadCount(ar, 17);  // a name's length, position, word, mode
  for (DWORD i = 0; i < count; ++i) {
    auto layer = std::make_unique<CSpriteLayer>();
    layer->Serialize(ar);
    m_apLayer.push_back(std::move(layer));
  }
  LoadPicture();
  m_bLoaded = 1;
}

// Runs after all layers are read, because the main layer, the first normal one, may stand behind
// layers whose offsets depend on it. With the main layer at (100, 80), a layer at (90, 95) gets
// the offset (-10, 15).
void CSprite::LoadPicture() {
  for (std::size_t i = 0; i < m_apLayer.size(); ++i) {
    if (m_apLayer[i]->m_nMode == LAYER_NORMAL) {
      m_nMainLayer = static_cast<int>(i);
      break;
    }
  }
  // Without a main layer the offsets are taken from the sprite's origin.
  const bool hasMain = m_nMainLayer >= 0 && static_cast<std::size_t>(m_nMainLayer) < m_apLayer.size();
  const POINT mainPos = hasMain ? m_apLayer[static_cast<std::size_t>(m_nMainLayer)]->m_ptPos : POINT{0, 0};
  for (std::size_t i = 0; i < m_apLayer.size(); ++i) {
    CSpriteLayer& layer = *m_apLayer[i];
    layer.LoadPicture(false);
    if (static_cast<int>(i) != m_nMainLayer)
      layer.m_ptOffset = POINT{Wrap32(0LL + layer.m_ptPos.x - mainPos.x), Wrap32(0LL + layer.m_ptPos.y - mainPos.y)};
  }
  m_nMainWidth = m_nMainHeight = 0;
  if (hasMain) {
    const C_DibBmp& main = *m_apLayer[static_cast<std::size_t>(m_nMainLayer)]->m_pBmp;
    m_nMainWidth = main.GetWidth();
    m_nMainHeight = main.GetHeight();
  }
}

void CSprite::LoadAltPictures(bool alt) {
  if (!(m_nFlags & 0x10)) return;
  for (auto& layer : m_apLayer) layer->LoadPicture(alt);
}

// Rebuilds the item's bitmaps in layer order, which PlaceItem relies on. The item keeps a plain
// pointer to this sprite, so the sprite must outlive that use.
void CSprite::BindItem(ZRSprite* item) {
  if (!item) return;
  item->m_pOwner = this;
  item->m_apLayerBmp.clear();
  for (auto& layer : m_apLayer) {
    auto bmp = std::make_unique<C_DXBitmap>();
    layer->AttachTo(*bmp);
    item->m_apLayerBmp.push_back(std::move(bmp));
  }
  if (g_pMap) PlaceItem(*item, g_pMap);
}

void CSprite::PlaceItem(ZRSprite& item, C_Map* map) {
  if (!map) return;
  // From map to screen: a picture at x 500, with clip left 20, buffer left 100 and view left 50,
  // lands at 370.
  const long long x = 0LL + item.m_ptPic.x + g_rcMapClip.left - map->m_rcBuffer.left - map->m_rcView.left;
  const long long y = 0LL + item.m_ptPic.y + g_rcMapClip.top - map->m_rcBuffer.top - map->m_rcView.top;
  const POINT point{ScreenCoord(x), ScreenCoord(y)};
  // An item that is not bound yet has no bitmaps, so nothing is moved.
  const std::size_t n = std::min(m_apLayer.size(), item.m_apLayerBmp.size());
  for (std::size_t i = 0; i < n; ++i) m_apLayer[i]->Place(point, *item.m_apLayerBmp[i]);
}

// Tells whether a, an item of this sprite, stands behind b, an item of s. The line from left point
// over foot to right point of s decides, laid so that its foot is at b's. If s is the moving
// piece, the roles are swapped and the answer negated, so that the other sprite supplies the line.
BOOL CSprite::IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b) {
  if (s.IsMovingPiece()) return !s.IsBehind(b, *this, a);
  const POINT pa = a.m_ptFoot, pb = b.m_ptFoot;
  if (pa.y >= pb.y) return FALSE;
  // The depth test of the original, in its 32-bit arithmetic.
  const POINT P = s.m_ptFoot, L = s.m_ptLeft, R = s.m_ptRight;
  const int dx = Wrap32(0LL + pa.x - pb.x), dy = Wrap32(0LL + pa.y - pb.y);
  if (pa.x < pb.x) {
    if (pa.x < Wrap32(0LL + pb.x + Wrap32(0LL + L.x - P.x))) return TRUE;
    // Compares slopes by products, so no division by a zero width can occur. With the left point
    // 40 left of and 20 above the foot, a piece at dx -20, dy -15 gives -600 <= -400 and is
    // behind; at dy -5, -200 is greater and it is in front.
    return Mul32(Wrap32(0LL + P.x - L.x), dy) <= Mul32(Wrap32(0LL + P.y - L.y), dx);
  }
  if (pa.x > Wrap32(0LL + pb.x + Wrap32(0LL + R.x - P.x))) return TRUE;
  return Mul32(dy, Wrap32(0LL + R.x - P.x)) <= Mul32(Wrap32(0LL + R.y - P.y), dx);
}

namespace {

RECT RectAt(POINT topLeft, SIZE size) {
  return RECT{topLeft.x, topLeft.y, Wrap32(0LL + topLeft.x + size.cx), Wrap32(0LL + topLeft.y + size.cy)};
}

BOOL Intersects(const RECT& a, const RECT& b) {
  RECT out;
  return IntersectRect(&out, &a, &b);
}

}  // namespace

// The point is in map coordinates, like m_ptPic. The main picture's whole rectangle counts,
// whatever its pixels; without a main layer it is empty and the test fails.
BOOL CSprite::HitTestItem(POINT point, C_Map* map, const ZRSprite& item) {
  if (!map) return FALSE;
  const RECT picture = RectAt(item.m_ptPic, SIZE{m_nMainWidth, m_nMainHeight});
  const RECT& buf = map->m_rcBuffer;
  const RECT& view = map->m_rcView;
  const RECT visible{buf.left - view.left, buf.top - view.top, buf.right + view.right, buf.bottom + view.bottom};
  RECT inside;
  return IntersectRect(&inside, &picture, &visible) && PtInRect(&inside, point);
}

// Flag 8 of the terrain sprite admits the test, whichever side it is on. Rectangles that merely
// touch do not overlap.
BOOL CSprite::OverlapsItem(const ZRSprite& a, CSprite& s, const ZRSprite& b) {
  const SIZE mainSize{m_nMainWidth, m_nMainHeight};
  const SIZE otherMain{s.m_nMainWidth, s.m_nMainHeight};
  if (a.m_nChip < CHIP_TERRAIN_BASE) {  // a is the player's piece item and this the piece
    if (b.m_nChip >= CHIP_TERRAIN_BASE && b.m_nChip < CHIP_SPIRIT_BASE && (s.m_nFlags & 8))
      return Intersects(RectAt(a.m_ptPic, GetAnimSize()), RectAt(b.m_ptPic, otherMain));
    return FALSE;
  }
  if ((m_nFlags & 8) && a.m_nChip < CHIP_SPIRIT_BASE) {
    // A piece is measured by its animation, other items by their main picture.
    const SIZE bSize = b.m_nChip < CHIP_TERRAIN_BASE ? s.GetAnimSize() : otherMain;
    return Intersects(RectAt(a.m_ptPic, mainSize), RectAt(b.m_ptPic, bSize));
  }
  return FALSE;
}

// The mode remembers the shading, so only layers in LAYER_SHADED go back to normal and
// LAYER_SHADOW layers are never touched.
void CSprite::SetLayersShaded(ZRSprite& item, bool on) {
  for (std::size_t i = m_apLayer.size(); i-- > 0;) {
    CSpriteLayer& layer = *m_apLayer[i];
    C_DXBitmap* bmp = i < item.m_apLayerBmp.size() ? item.m_apLayerBmp[i].get() : nullptr;
    if (on && layer.m_nMode == LAYER_NORMAL) {
      layer.m_nMode = LAYER_SHADED;
      if (bmp) bmp->SetShadow(TRUE);
    } else if (!on && layer.m_nMode == LAYER_SHADED) {
      layer.m_nMode = LAYER_NORMAL;
      if (bmp) bmp->SetShadow(FALSE);
    }
  }
}

BOOL CSprite::HasShadedLayer() const {
  for (const auto& layer : m_apLayer)
    if (layer->m_nMode == LAYER_SHADED) return TRUE;
  return FALSE;
}

RECT CSprite::CenteredRect(POINT point) const {
  // Halves round down: width 5 around x 100 spans 98 to 103, the right edge excluded.
  const int left = point.x - m_nMainWidth / 2, top = point.y - m_nMainHeight / 2;
  return RECT{left, top, left + m_nMainWidth, top + m_nMainHeight};
}
