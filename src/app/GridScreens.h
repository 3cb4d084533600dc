// The square screens the board opens: the game square (CGameGrid: mini games and
// the games' host), the shop square (CShopGrid: the trader and the work-event and
// adventure boards), the home square (CHomeGrid: present boxes, a bookmark and an
// exchange) and the gifts at a girl's home (CGFGrid, which the board does not open).
#pragma once

#include "map/WalkGrid.h"

class CGameGrid : public CWalkGrid {
 public:
  void Update(int* pElapsedMs) override;
  void DoGridAction() override;
  // Enters the game room's walk map; 0 when the walk table has no entry for the
  // pass and square.
  int EnterGrid(int arg) override;

  int m_nGamesPlayed = 0;
  int m_nGamesAllowed = 3;
  BYTE m_bFirstUpdateDone = 0;

 private:
  void PlayGame(int area);
};

class CShopGrid : public CWalkGrid {
 public:
  void DoGridAction() override;
  // Enters the shop map of the walk table's entry and rolls the shop's goods; arg
  // chooses the board person 45 opens (0 the work-event board, 1 the adventure
  // board). 0 when the walk table has no entry.
  int EnterGrid(int arg) override;

  int m_nBoardChoice = 0;
};

class CHomeGrid : public CWalkGrid {
 public:
  CHomeGrid();
  void Update(int* pElapsedMs) override;
  void DoGridAction() override;

  BYTE m_bBookmarkReady = 1;
  BYTE m_bWelcomePending = 1;

 private:
  void ExchangeTalk();
};

class CGFGrid : public CWalkGrid {
 public:
  void DoGridAction() override;
  void SetGirl(int girl);

  int m_nGirl = 0;

 private:
  void OfferGift();
};

// The tries a present box draws before it picks among the items that qualify.
constexpr int kPresentDraws = 1000;
// A present box's item: drawn as rand() mod the item count until it falls in
// [low, high) (high capped at the count); after kPresentDraws draws that missed,
// the last draw picks among the qualifying items. -1 when no item qualifies.
int DrawPresentItem(int low, int high);
