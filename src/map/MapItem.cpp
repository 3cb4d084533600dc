#include "map/MapItem.h"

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
