#include "map/FloatSpirit.h"

#include <algorithm>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/MapGeometry.h"
#include "map/ZRMap.h"

namespace {

// "A spirit's owner id cannot be -1!!!", stored in the Big5 code page.
const char kOwnerLine[] =
    "\xAF\xAB\xA4\x6C\xAA\xBA\xC4\xDD\xA5\x44"
    "ID"
    "\xA4\xA3\xAF\xE0\xAC\x4F"
    "-1!!!";

int SpiritIndexOf(const CSpiritInfor* record) {
  const auto& table = g_ZR5Data.m_apSpirit;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].get() == record) return static_cast<int>(i);
  return -1;
}

}  // namespace

int HeldSpiritType() {
  if (const CFloatSpirit* active = g_MainNpc.GetActiveSpirit()) return active->GetSpiritIndex();
  for (const PRIESTFUNC& effect : g_MainNpc.m_aPriest)
    if (effect.m_nType >= 0 && static_cast<std::size_t>(effect.m_nType) < g_ZR5Data.m_apSpirit.size())
      return effect.m_nType;
  return -1;
}

BOOL IsBehindFootLine(const ZRSprite& a, const CSprite& s, const ZRSprite& b) {
  if (a.m_ptFoot.y >= b.m_ptFoot.y) return FALSE;
  const POINT P0 = s.m_ptFoot, P1 = s.m_ptLeft, P2 = s.m_ptRight;
  const int dx = Wrap32(0LL + a.m_ptFoot.x - b.m_ptFoot.x), dy = Wrap32(0LL + a.m_ptFoot.y - b.m_ptFoot.y);
  if (dx < 0) return Mul32(Wrap32(0LL + P0.x - P1.x), dy) <= Mul32(Wrap32(0LL + P0.y - P1.y), dx);
  return Mul32(Wrap32(0LL + P2.x - P0.x), dy) <= Mul32(Wrap32(0LL + P2.y - P0.y), dx);
}

CFloatSpirit::CFloatSpirit() = default;

CFloatSpirit::~CFloatSpirit() {
  for (auto& piece : g_FSGroup.m_apPiece) {
    if (piece->m_pSpirit == this) piece->m_pSpirit = nullptr;
    if (piece->m_pSavedSpirit == this) piece->m_pSavedSpirit = nullptr;
  }
  if (g_MainNpc.m_pActiveSpirit == this) g_MainNpc.m_pActiveSpirit = nullptr;
}

void CFloatSpirit::SetOwner(int owner, C_Map* map) {
  if (owner == -1) {
    WriteRunLogLine(kOwnerLine);
    return;
  }
  m_nOwner = owner;
  m_pAnim.reset();
  std::string file;
  if (owner == 0) {
    g_MainNpc.SetActiveSpirit(this);
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->AttachSpirit(this);
    if (m_pInfo) file = m_pInfo->m_astrAnim[SPIRIT_ANIM_FOLLOW];
    m_nOwnerMode = SPIRIT_FOLLOWS;
  } else {
    if (m_pInfo) file = m_pInfo->m_astrAnim[SPIRIT_ANIM_STAND];
    m_nOwnerMode = SPIRIT_STANDS;
    CZRMap* board = dynamic_cast<CZRMap*>(map);
    if (!board) board = g_pMap;
    if (const QUARTERTREE* node = board ? board->FindNodeBySquareId(owner) : nullptr; node && m_pItem)
      m_pItem->m_ptFoot = POINT{node->pGrid->m_nX, Wrap32(0LL + node->pGrid->m_nY + 57)};
  }
  if (!file.empty()) {
    m_pAnim = std::make_unique<C_DXFlic>();
    if (m_pAnim->Load(file.c_str(), FALSE)) {
      m_pAnim->SetArea(&g_MapViewRect);
      // Spirits glow, unless their file is marked "_x".
      const bool plain = file.find("_x") != std::string::npos;
      m_pAnim->SetPlayFlags(plain ? IMAGELIST_LOOP : IMAGELIST_LOOP | FLIC_DRAW_GLOW);
      m_pAnim->Stop();
      m_pAnim->Play();
    }
  }
  if (m_pItem) PlaceItem(*m_pItem, map);
}

void CFloatSpirit::SetSpiritInfo(const CSpiritInfor* record) {
  m_pInfo = record;
  std::snprintf(m_szName, sizeof m_szName, "%s", record ? record->m_strName.c_str() : "");
}

int CFloatSpirit::GetSpiritIndex() const { return m_pInfo ? SpiritIndexOf(m_pInfo) : -1; }

BOOL CFloatSpirit::IsShown() const { return m_nOwnerMode == SPIRIT_STANDS && m_nOwner > 0; }

void CFloatSpirit::DrawAnim() {
  if (m_pAnim) m_pAnim->Draw();
}

void CFloatSpirit::BindItem(ZRSprite* item) {
  if (item != m_pItem.get()) m_pItem.reset(item);
  if (!item) return;
  item->m_pOwner = this;
  item->m_nChip = m_nId;
}

void CFloatSpirit::PlaceItem(ZRSprite& item, C_Map* map) {
  if (!m_pAnim || !map) return;
  const int width = m_pAnim->GetFrameWidth(), height = m_pAnim->GetFrameHeight();
  const long long x = 0LL + item.m_ptFoot.x - width / 2;
  const long long y = 0LL + item.m_ptFoot.y - (height / 2 + 15) - 57;
  m_pAnim->MoveTo(ScreenCoord(x + g_rcMapClip.left - map->m_rcView.left - map->m_rcBuffer.left),
                  ScreenCoord(y + g_rcMapClip.top - map->m_rcView.top - map->m_rcBuffer.top), TRUE);
}

// A spirit that follows the player is drawn by the piece.
void CFloatSpirit::DrawItem(ZRSprite& item) {
  if (IsShown()) DrawAnim();
}

void CFloatSpirit::DrawItemTo(ZRSprite& item, LPDIRECTDRAWSURFACE7 surface) {
  if (m_pAnim && IsShown()) m_pAnim->DrawToSurface(surface);
}

int CFloatSpirit::UpdateItem(int ms) {
  if (m_pAnim) m_pAnim->Update(&ms);
  return 1;
}

BOOL CFloatSpirit::IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b) {
  if (s.IsMovingPiece()) return TRUE;
  return IsBehindFootLine(a, s, b);
}

SIZE CFloatSpirit::GetAnimSize() {
  return m_pAnim ? SIZE{m_pAnim->GetFrameWidth(), m_pAnim->GetFrameHeight()} : SIZE{0, 0};
}
