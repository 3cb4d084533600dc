// CJumpDialog: the flight chooser. It shows the board map as a scrollable half-size
// picture; a click on a square (not the one the piece stands on) chooses it, the fly
// button confirms. A flight from a fly square succeeds with the chance drawn when
// the screen opens (70, 80 or 90 %); a flight with the fly tool (created with id 1)
// always succeeds. After the run the chosen node holds where the piece goes: the
// chosen square after a success, the piece's own square after a failure, none after
// a cancel; g_pFlyTarget holds the square of every confirmed flight.
//
// The half-size picture is the board map's, freed and the normal cursor put back on
// every way out (the end of the program included).
//
// CFlyFaildDlg: a one-picture notice that closes on a click. Nothing opens it.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "map/PathGraph.h"
#include "ui/DXMessageBox.h"
#include "ui/UIDialog.h"

class C_DibBmp;
class CGrid;
class CZRMap;

class CJumpDialog : public CDXDialog {
 public:
  enum { ID_FLY = 30, ID_CANCEL = 31, ID_LEFT = 32, ID_RIGHT = 33, ID_UP = 34, ID_DOWN = 35 };
  static constexpr int kChance[3] = {70, 80, 90};
  static constexpr int kStep = 5;    // pixels a scroll step
  static constexpr int kMargin = 5;  // the view keeps this far from the picture's edges
  static constexpr int kHeldFrames = 6;  // a held arrow button scrolls every sixth update

  CJumpDialog();
  ~CJumpDialog() override;

  // `sure`: 1 for the fly tool (the flight always succeeds).
  BOOL Create(int sure, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnEndModal() override;
  virtual void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

  // One scroll step of the view (dx, dy each -1, 0 or 1).
  void ScrollView(int dx, int dy);

  QUARTERTREE* m_pChosenNode = nullptr;
  CGrid* m_pChosenGrid = nullptr;
  int m_bChosen = 0;
  int m_bSure = 0;
  int m_nDifficulty = 0;
  C_DibBmp* m_pThumb = nullptr;  // the board map's half-size picture
  int m_nThumbWidth = 0, m_nThumbHeight = 0;
  RECT m_rcDisplay{32, 70, 652, 569};  // where the view shows on the screen
  RECT m_rcView{0, 0, 620, 499};       // the part of the picture shown
  int m_bPressed = 0;
  int m_nHeldFrames = 0;
  int m_bFlyCursor = 0;
  C_DXButton m_btnFly;
  C_DXButton m_btnCancel;
  C_DXButton m_btnLeft;
  C_DXButton m_btnRight;
  C_DXButton m_btnUp;
  C_DXButton m_btnDown;
  C_DXStaticText m_txtChance;
  C_DXStaticText m_txtName;
  CDXMessageBox m_MessageBox;
  C_DXTGA m_tgaFlyCursor;

 private:
  void FreeThumbnail();
  void SetNormalCursor();
  void SetFlyCursor();
  void Fly();
  void Cancel();
  // The picture point under a screen point of the view.
  POINT ThumbPoint(POINT screen) const;
  QUARTERTREE* NodeAt(POINT screen) const;

  CZRMap* m_pThumbMap = nullptr;  // the map the picture belongs to
};

// The node of the last confirmed flight (also a failed one), none after a cancel.
extern QUARTERTREE* g_pFlyTarget;

class CFlyFaildDlg : public CDXDialog {
 public:
  ~CFlyFaildDlg() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
};
