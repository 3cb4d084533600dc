// CWalkGrid: the base of the square screens in which the player's piece walks a
// small map of its own and clicks on persons and places. The screen owns no map:
// entering loads one of three maps into the shared pointers (the walk map into
// g_pWalkMap, a room or shop map into g_pRoomMap), lends the player's piece to it
// and gives the piece back when the screen is left. A click walks the piece to
// the person or area under it; when the piece arrives the screen's DoGridAction
// runs the square's own action.
#pragma once

#include <string>

#include "engine/DXSound.h"
#include "ui/UIDialog.h"

class C_Map;

// The map a square screen enters: a file in the folder "MapData" and the map's
// kind (0 walk map, 1 room map, 2 shop map).
struct CMapRecord {
  std::string m_strFile;
  int m_nKind = 0;
};

class CWalkGrid : public CDXDialog {
 public:
  enum { MAP_WALK = 0, MAP_ROOM = 1, MAP_SHOP = 2 };

  CWalkGrid();
  ~CWalkGrid() override;

  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM*, LPARAM*) override {}
  // Runs the screen; the code given to LeaveGrid.
  int DoModal() override;

  // The square's action for the clicked person or area, once the piece arrived.
  virtual void DoGridAction() {}
  // Loads the record's map, puts the player's piece on it and starts the square's
  // music; 1.
  virtual int EnterMap(const CMapRecord& record);
  // Enters the walk map that the walk table gives for the pass and the square under
  // the piece; 0 when the table has none.
  virtual int EnterGrid(int arg);
  // Ends the run with the code: -1 for Escape and the exits, 0 for the right button
  // and for the event command that moves the piece to another square.
  virtual void LeaveGrid(int code);

  // The piece's arrival callback: the screen's DoGridAction.
  static void OnPieceArrived(void* screen);

  int m_bMapActive = 0;  // the map takes the mouse and the tip is drawn
  int m_nMapKind = MAP_WALK;
  int m_nClickedAreaId = -1;  // the number of the area the last click hit
  int m_nClickedPerson = -1;  // the person index of the piece the last click hit
  C_DXSoundBuffer* m_pSound = nullptr;
  int m_abBoxOpened[3] = {};  // the present boxes opened in this run

 protected:
  // The map in use: the walk map or the room or shop map; null when none.
  C_Map* CurrentMap() const;
  // Every action begins with the map inactive and the standard cursor, and ends
  // with the map active again.
  void BeginAction();
  void EndAction(BOOL clearHandCursor);
  void PlaySound(const char* file);
  // The walk-table entry of the player's pass and square, -1 none; with the
  // message box and run-log lines of a square that has no screen when asked.
  static int FindSquareWalk(BOOL report);
  // Draws the board and takes the player's piece off it.
  void BorrowPiece();
};
