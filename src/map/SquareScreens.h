// The square screens the board opens for the shop, game and home squares: each a
// CWalkGrid with a small map of its own, entered (EnterGrid, or EnterMap with a
// map record) and, when entering answered nonzero, run modally. Until they are
// built they stand in: entering records "<name>::EnterGrid <arg>" or
// "<name>::EnterMap <file> <kind>" in the stand-in screens' log and answers the
// code scripted for "<name>::Enter" (0, not opened, unless set); a run records
// "<name> <id>" and ends with the code scripted for "<name>" (-1, left, unless
// set). The square screens replace this file pair.
#pragma once

#include <functional>
#include <string>

#include "map/WalkGrid.h"

// The map a square screen enters: a file in the folder "MapData" and the map's
// kind (0 walk map, 1 room map, 2 shop map).
struct CMapRecord {
  std::string m_strFile;
  int m_nKind = 0;
};

class CSquareScreenStandIn : public CWalkGrid {
 public:
  explicit CSquareScreenStandIn(std::string name) : m_strName(std::move(name)) {}
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int DoModal() override;
  // 1 when the map was entered, 0 when there was none for the square.
  virtual int EnterMap(const CMapRecord& record);
  virtual int EnterGrid(int arg);

  // Stand-in: called at each run with the screen, for tests to look about then.
  static std::function<void(CSquareScreenStandIn&)> s_OnRun;

 protected:
  int Entered(const std::string& call);
  std::string m_strName;
};

class CShopGrid : public CSquareScreenStandIn {
 public:
  CShopGrid() : CSquareScreenStandIn("CShopGrid") {}
  // Rolls the shop's goods and keeps which board person 45 opens (0 the work-event
  // board, 1 the adventure board).
  int EnterGrid(int arg) override;
  int m_nBoardChoice = 0;
};

class CGameGrid : public CSquareScreenStandIn {
 public:
  CGameGrid() : CSquareScreenStandIn("CGameGrid") {}
  int m_nGamesPlayed = 0;
  int m_nGamesAllowed = 3;
  BYTE m_bFirstUpdateDone = 0;
};

class CHomeGrid : public CSquareScreenStandIn {
 public:
  CHomeGrid() : CSquareScreenStandIn("CHomeGrid") {}
  BYTE m_bBookmarkReady = 1;
  BYTE m_bWelcomePending = 1;
};
