// What the player character, the save slots and the maps need of the pieces and the
// floating spirit figures on the maps. Until the pieces and spirits exist these are
// small stand-ins holding only what the save reads and writes and what the maps
// ask of them; the pieces replace this file pair with their own classes.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CSpiritInfor;
class CZRMap;
class C_Map;
class CNpcData;

// A floating spirit figure on the board map.
class CFloatSpirit {
 public:
  explicit CFloatSpirit(const CSpiritInfor* spirit = nullptr, int owner = 0) : m_pSpirit(spirit), m_nOwner(owner) {}
  // 0 attaches the figure to the player's piece; any other value places it on that square.
  void SetOwner(int owner, CZRMap* map) { m_nOwner = owner; }

  const CSpiritInfor* m_pSpirit;  // the spirit record it was created from
  int m_nOwner;                   // 0 the player, otherwise a square id
};

// A piece on the board.
class CFloatSprite {
 public:
  // Attaches a spirit figure that follows the piece; null detaches it.
  void AttachSpirit(CFloatSpirit* spirit) { m_pSpirit = spirit; }

  int m_nSquare = -1;  // the square it stands on
  WORD m_wState = 0;   // its state value
  CFloatSpirit* m_pSpirit = nullptr;
};

class CFSGroup {
 public:
  // The piece of that index, or null. Piece 0 is the player's.
  CFloatSprite* GetAt(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_apPiece.size() ? m_apPiece[index].get() : nullptr;
  }
  // The index of the piece of a person on a map, made when missing. The stand-in
  // logs the call and answers m_nNpcPieceResult.
  int FindOrAddNpc(CNpcData* person, int direction, C_Map* map);

  std::vector<std::unique_ptr<CFloatSprite>> m_apPiece;
  struct NpcCall {
    CNpcData* person;
    int direction;
    C_Map* map;
  };
  std::vector<NpcCall> m_aNpcCalls;
  int m_nNpcPieceResult = 1;
};

// The group that owns every piece of the maps.
extern CFSGroup g_FSGroup;

// The board map itself, through which the save code reaches the pieces and spirits.
#include "map/ZRMap.h"
