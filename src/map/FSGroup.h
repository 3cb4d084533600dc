// CFSGroup: the pieces of the game. Element 0 is the player's piece for the whole
// run; the others are the pieces of persons that the square maps make on demand.
// Also the look data that all pieces share: the shadow pictures, the change effect
// and the frame delays of the looks.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXPlayer.h"
#include "engine/DibBmp.h"
#include "map/FloatSprite.h"

class C_Map;
class CMainNpcData;
class CNpcData;

class CFSGroup {
 public:
  CFSGroup();
  ~CFSGroup();
  CFSGroup(const CFSGroup&) = delete;
  CFSGroup& operator=(const CFSGroup&) = delete;

  // The piece of that index, null outside the group.
  CFloatSprite* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(m_apPiece.size()); }
  // The player's piece appears on the map; m_bPlayerShown takes the result.
  void ShowPlayerPiece(CMainNpcData* character, C_Map* map);
  // The index of the piece of a person, made when missing; -1 when its look fails.
  int FindOrAddNpc(CNpcData* character, int dir, C_Map* map);
  // Deletes every piece but the player's.
  void RemoveNpcs();

  std::vector<std::unique_ptr<CFloatSprite>> m_apPiece;
  int m_bPlayerShown = 0;  // the player's piece has appeared on the current map
};

extern CFSGroup g_FSGroup;

// The shared look data.
extern C_DibBmp g_aShadowBmp[12];       // "Data\Shadow\0.bmp" to "11.bmp", one per direction
extern C_DXPlayer* g_pChangeEffect;     // "Data\flic\changeWork.TGL"
extern const int g_anStandFrameDelay[36];
extern const int g_anWalkFrameDelay[36];
// Loads the shared look data where it is still empty; frees it.
void InitSpriteData();
void FreeSpriteData();
