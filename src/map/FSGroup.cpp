#include "map/FSGroup.h"

#include <algorithm>

#include "engine/IniFile.h"
#include "data/NpcData.h"
#include "map/MapGeometry.h"

CFSGroup g_FSGroup;

C_DibBmp g_aShadowBmp[12];
C_DXPlayer* g_pChangeEffect = nullptr;

const int g_anStandFrameDelay[36] = {70, 70, 70, 75, 80, 80, 90, 70, 80, 80, 60, 70, 70, 90, 70, 90, 70, 90,
                                     80, 80, 75, 80, 50, 70, 50, 65, 70, 90, 60, 90, 90, 85, 75, 70, 70, 80};
const int g_anWalkFrameDelay[36] = {70, 70, 70, 50, 50, 50, 65, 45, 50, 40, 47, 60, 40, 60, 50, 60, 90, 50,
                                    50, 70, 45, 45, 40, 45, 40, 40, 45, 70, 50, 60, 50, 85, 50, 45, 50, 40};

void InitSpriteData() {
  if (!g_aShadowBmp[0].GetSurface()) {
    const POINT key{0, 0};
    for (int i = 0; i < 12; ++i)
      if (g_aShadowBmp[i].Attach(MakePath("Data\\Shadow\\%d.bmp", i))) g_aShadowBmp[i].SetColorKeyAt(&key);
  }
  if (!g_pChangeEffect) {
    g_pChangeEffect = new C_DXPlayer;
    g_pChangeEffect->Load("Data\\flic\\changeWork.TGL", FALSE);
    g_pChangeEffect->SetArea(&g_MapViewRect);
    g_pChangeEffect->SetFlags(64);
  }
}

void FreeSpriteData() {
  for (C_DibBmp& bmp : g_aShadowBmp) bmp.Release();
  delete g_pChangeEffect;
  g_pChangeEffect = nullptr;
}

// ---------------------------------------------------------------------------

CFSGroup::CFSGroup() { m_apPiece.push_back(std::make_unique<CFloatSprite>()); }

CFSGroup::~CFSGroup() {
  RemoveNpcs();
  m_apPiece.clear();
}

CFloatSprite* CFSGroup::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_apPiece[static_cast<std::size_t>(index)].get() : nullptr;
}

void CFSGroup::ShowPlayerPiece(CMainNpcData* character, C_Map* map) {
  if (CFloatSprite* piece = GetAt(0)) m_bPlayerShown = piece->Appear(character, map);
}

int CFSGroup::FindOrAddNpc(CNpcData* character, int dir, C_Map* map) {
  if (!character) return -1;
  const int index = character->GetIndex();
  for (int i = 1; i < GetCount(); ++i)
    if (m_apPiece[static_cast<std::size_t>(i)]->m_nNpcIndex == index &&
        m_apPiece[static_cast<std::size_t>(i)]->LoadNpcLook(character, dir))
      return i;
  auto piece = std::make_unique<CFloatSprite>();
  piece->m_nNpcIndex = index;
  if (!piece->LoadNpcLook(character, dir)) return -1;
  m_apPiece.push_back(std::move(piece));
  return GetCount() - 1;
}

void CFSGroup::RemoveNpcs() {
  if (m_apPiece.size() > 1) m_apPiece.erase(m_apPiece.begin() + 1, m_apPiece.end());
}
