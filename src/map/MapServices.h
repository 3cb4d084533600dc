// What the player character and the save slots need of the board map: the current
// map, its floating spirit figures and the pieces on it. Until the scene maps exist
// these are small stand-ins holding only what the save reads and writes; the map
// subsystem replaces this file pair with its own classes.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CSpiritInfor;
class CZRMap;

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
  std::vector<std::unique_ptr<CFloatSprite>> m_apPiece;
};

class CZRMap {
 public:
  // Removes and deletes the spirit figure of that spirit type.
  void RemoveSpirit(int type);
  // Puts the player's piece on the square the player record loaded (the start square
  // when that is -1) with the loaded state value.
  void PlacePlayerPiece();

  std::vector<std::unique_ptr<CFloatSpirit>> m_apSpirit;
  CFSGroup m_Pieces;
};

// The current board map, null until the main board first enters a pass.
extern CZRMap* g_pMap;
