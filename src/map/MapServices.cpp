/*
 * Gives the board map its spirit removal and the placing of the player's piece from the stored
 * character values, and logs each request for a person's piece.
 */
#include "map/MapServices.h"

#include <algorithm>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"

CFSGroup g_FSGroup;

int CFSGroup::FindOrAddNpc(CNpcData* person, int direction, C_Map* map) {
  m_aNpcCalls.push_back(NpcCall{person, direction, map});
  return m_nNpcPieceResult;
}

void CZRMap::RemoveSpirit(int type) {
  if (type < 0 || static_cast<std::size_t>(type) >= g_ZR5Data.m_apSpirit.size()) return;
  const CSpiritInfor* record = g_ZR5Data.m_apSpirit[static_cast<std::size_t>(type)].get();
  auto it =
      std::find_if(m_apSpirit.begin(), m_apSpirit.end(), [record](const auto& s) { return s->m_pSpirit == record; });
  if (it == m_apSpirit.end()) return;
  // The pieces hold bare pointers to the figure, so they let go of it before the erase.
  for (auto& piece : m_Pieces.m_apPiece)
    if (piece->m_pSpirit == it->get()) piece->AttachSpirit(nullptr);
  m_apSpirit.erase(it);
}

void CZRMap::PlacePlayerPiece() {
  CFloatSprite* piece = m_Pieces.GetAt(0);
  if (!piece) return;
  // A stored square of -1 becomes square 0.
  piece->m_nSquare = g_MainNpc.m_nPieceSquare == -1 ? 0 : g_MainNpc.m_nPieceSquare;
  piece->m_wState = static_cast<WORD>(g_MainNpc.m_nPieceState);
}
