#include "map/MapItem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/InputSeam.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "map/Sprite.h"
#include "platform/Clock.h"

void ZRSprite::Draw() {
  for (auto it = m_apLayerBmp.rbegin(); it != m_apLayerBmp.rend(); ++it) (*it)->Draw();
}

void ZRSprite::DrawFirst() {
  if (!m_apLayerBmp.empty()) m_apLayerBmp.front()->Draw();
}

void ZRSprite::DrawTo(LPDIRECTDRAWSURFACE7 surface) {
  for (auto it = m_apLayerBmp.rbegin(); it != m_apLayerBmp.rend(); ++it) (*it)->DrawToSurface(surface);
}

void ZRSprite::DrawFirstTo(LPDIRECTDRAWSURFACE7 surface) {
  if (!m_apLayerBmp.empty()) m_apLayerBmp.front()->DrawToSurface(surface);
}

void ZRSprite::SetArea(const RECT* area) {
  for (auto& bmp : m_apLayerBmp) bmp->SetArea(area);
}

namespace {

constexpr int kHoverDelayMs = 500;

// The mouse-over shared by map items and map areas: the tip names the thing after
// the mouse has stayed on it, the hand is the cursor while it does.
//
// Every frame over the thing, the first one too, counts the time since the thing
// was last tested. The maps test their things every frame until one is under the
// mouse, so that is mostly one frame's time; a thing never tested yet (last tick
// 0), or one left untested while an earlier one held the mouse, counts all the time
// since, and its tip shows at once.
void Hover(BOOL hit, int id, const char* name, BYTE& hover, int& time, DWORD& lastTick) {
  const DWORD now = GetTickCount();
  if (hit) {
    // Held below the int's limit: a long stay must not wrap round to a short one.
    time = static_cast<int>(std::min<std::int64_t>(std::int64_t{time} + (now - lastTick), INT_MAX));
    hover = 1;
    if (time >= kHoverDelayMs && g_nTipSquareId != id) {
      const POINT mouse = g_pInputSeam ? g_pInputSeam->GetCursorPos() : POINT{0, 0};
      PlaceTipAtMouse(mouse.x, mouse.y, HandCursorHeight());
      g_nTipSquareId = id;
      g_FloatTip.SetTipText(name);
    }
    ShowHandCursor();
  } else if (hover) {
    if (g_nTipSquareId == id) {
      g_FloatTip.SetVisible(FALSE);
      g_nTipSquareId = -1;
    }
    time = 0;
    hover = 0;
    RestoreNormalCursor(FALSE);
  }
  lastTick = now;
}

}  // namespace

void ZRSprite::HoverTest(POINT point, C_Map* map) {
  const BOOL hit = m_pOwner && m_pOwner->HitTestItem(point, map, *this);
  Hover(hit, m_nId, m_pOwner ? m_pOwner->m_szName : "", m_bHover, m_nHoverTime, m_dwLastTick);
}

void ZRMapHitPosition::HoverTest(POINT point) {
  Hover(PtInRect(&m_rc, point), static_cast<int>(m_nNumber), m_szName, m_bHover, m_nHoverTime, m_dwLastTick);
}
