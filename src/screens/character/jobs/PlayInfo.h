// CPlayInfo: the older job list. A panel slides in from the left edge with the
// icons of up to 35 works on a scrolling list background, frames around the works
// the player has held or can change into, crowns over works held at level 3 or
// more, a blinking frame on the current work and the tip card of the work under
// the mouse. A click on a work from 3 up opens its information page; the exit
// button, Escape or a right click slide the panel out and end it with 0. It only
// shows; it never changes the player.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "screens/character/jobs/ChangeList.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CPlayInfo : public CDXDialog {
 public:
  static constexpr int kEntries = 35;
  enum { ID_EXIT = 34, TIMER_IN = 1, TIMER_OUT = 2 };

  CPlayInfo();
  ~CPlayInfo() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  virtual BOOL SetPosition(int x, int y);
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;

  int CanChangeTo(int work) const { return jobs::OccupationCanChangeTo(work); }
  void SelectItem(int work);
  void ScrollTo(int position);
  void ShowTip(int x, int y, BOOL bFull);
  void BakeFrames();
  void StartClose();

  // What the dialog shows, for the tests.
  jobs::COccupationEntries& Entries() { return m_Entries; }
  int IsOpened() const { return m_bOpened; }
  int GetPosX() const { return m_nPosX; }
  int GetScrollPos() const { return m_nScrollPos; }
  int GetHoverIndex() const { return m_nHoverIndex; }
  C_DXStaticText& TipInfo() { return m_txtInfo; }
  C_DXStaticText& TipName() { return m_txtName; }
  C_DXButton& ExitButton() { return m_btnExit; }

 private:
  int EntryAt(POINT p) const;

  jobs::COccupationEntries m_Entries;
  int m_bOpened = 0;
  int m_nScrollCount = 12, m_nScrollPos = 12;
  RECT m_rcList{64, 215, 514, 487};
  RECT m_rcClip{0, 207, 514, 487};
  int m_nHoverIndex = -1;
  int m_bHover = 0;
  int m_nPosX = -806, m_nPosY = 138;
  int m_nBlink = 0;
  int m_nBlinkTime = 0;
  C_DXTimer m_timerIn, m_timerOut;
  CSimpleScrollBar m_scroll;
  C_DXStaticText m_txtInfo, m_txtName, m_txtValue;
  C_DXButton m_btnExit;
  C_DXBitmap m_bmpList, m_bmpClean, m_bmpTipBack, m_bmpTipBox, m_bmpHover, m_bmpBlink[2], m_bmpFrame, m_bmpCrown;
  C_DXSoundBuffer m_sndHover, m_sndHoverBasic, m_sndClick, m_sndSpare;
};
