// C_OtherListDlg: the occupation tree. Works 0 to 30 stand as icons at fixed places
// joined by connecting-line pictures in a scrolling list area, with an information
// panel for one work beside it; each icon's look follows what the player has done
// in that work and whether its entry requirements and prerequisites are met. A
// click on a work from 3 upward opens its detail page, and a page that asks to take
// the work (1226) ends the screen with that work's number.
//
// C_List_Second_Dlg is the occupation-change screen the board opens on a
// job-change square (result: the chosen work, -1 for none); C_List_Third_Dlg the
// occupation overview of the board's job-list button, which slides in and out and
// opens the view-only page.
#pragma once

#include <memory>
#include <vector>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class C_OtherListDlg : public CDXDialog {
 public:
  // Icon states.
  enum { ICON_CLOSED = 0, ICON_OPEN = 1, ICON_CURRENT = 2, ICON_MASTERED = 3, ICON_UNKNOWN = 4, ICON_BASIC = 5,
         ICON_BLOCKED = 6 };
  static constexpr int kIcons = 31;
  static constexpr int kLines = 40;

  struct _IconND {
    int work = 0;
    int state = 0;
    C_DXBitmap icon;
    C_DXBitmap topBadge;
    C_DXBitmap badge;
    C_DXStaticText name;
    RECT rect{};
    RECT baseRect{};
  };
  struct _LineND {
    int picture = 0;
    int from = 0;
    int to = 0;
    int shown = 0;
    C_DXBitmap bitmap;
    POINT pos{};
    POINT basePos{};
  };

  C_OtherListDlg();
  ~C_OtherListDlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;

  virtual void Close(int code) { EndDialog(code); }
  virtual void UpdateScrollRange();
  virtual void ScrollTo(int position);
  virtual void SetInfoPos(int x, int y) { m_nInfoX = x, m_nInfoY = y; }
  virtual void OpenDetail(int work);
  virtual void OnDetailWorkChanged(int work) {}

  void OnDetailAccept(int work);
  void ShowWorkInfo(int work);
  static int IsPrerequisiteMet(int work);

  // What the screen shows, for the tests.
  int GetIconCount() const { return static_cast<int>(m_apIcon.size()); }
  _IconND& Icon(int n) { return *m_apIcon[static_cast<std::size_t>(n)]; }
  _LineND& Line(int n) { return *m_apLine[static_cast<std::size_t>(n)]; }
  int GetSelection() const { return m_nSelection; }
  int GetScrollMax() const { return m_nScrollMax; }
  int GetScrollPos() const { return m_nScrollPos; }
  const RECT& GetListArea() const { return m_rcList; }
  C_DXBitmap& SelectionFrame() { return m_bmpFrame; }
  C_DXStaticText& InfoTitle() { return m_txtInfoTitle; }
  C_DXStaticText& InfoLevel() { return m_txtInfoLevel; }
  C_DXStaticText& InfoStatus() { return m_txtInfoStatus; }
  C_DXStaticText& InfoRequire(int k) { return m_txtInfoRequire[k]; }
  C_DXBitmap& InfoPicture() { return m_bmpInfoType; }

 protected:
  void BuildIcons();
  void BuildLines();
  void BuildInfoPanel();
  int IconAt(POINT p) const;

  std::vector<std::unique_ptr<_IconND>> m_apIcon;
  std::vector<std::unique_ptr<_LineND>> m_apLine;
  CSimpleScrollBar m_ScrollBar;
  int m_nScrollMax = 0;
  int m_nScrollPos = 0;
  int m_nSelection = 0;
  RECT m_rcList{48, 52, 506, 548};
  C_DXBitmap m_bmpTree;
  C_DXBitmap m_bmpFrame;
  C_DXBitmap m_bmpInfoBack;
  C_DXBitmap m_bmpInfoType;
  C_DXStaticText m_txtInfoTitle;
  C_DXStaticText m_txtInfoLevel;
  C_DXStaticText m_txtInfoStatus;
  C_DXStaticText m_txtInfoRequire[4];
  int m_nInfoX = 0;
  int m_nInfoY = 0;
  C_DXSoundBuffer m_sndHover;
  C_DXSoundBuffer m_sndHoverBasic;
  C_DXSoundBuffer m_sndClick;
};

class C_List_Second_Dlg : public C_OtherListDlg {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnExit() { Close(-1); }

  C_DXPlayer& WorkAnimation() { return m_aniWork; }
  // The player's fame, stamina, wits, charm and money along the top (0 to 4).
  CBitmapNumber& Figure(int k) { return m_aNumber[k]; }

 private:
  CBitmapNumber m_aNumber[5];
  C_DXButton m_btnExit;
  C_DXPlayer m_aniWork;
};

class C_List_Third_Dlg : public C_OtherListDlg {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OpenDetail(int work) override;
  void OnDetailWorkChanged(int work) override;

  void StartClose() { m_bCreated = 0; }
  void SlideStep();
  int GetSlideX() const { return m_nSlideX; }
  int IsArrived() const { return m_bArrived; }

 private:
  int m_bArrived = 0;
  int m_nSlideX = -806;
  int m_nSlideY = 138;
  int m_nTime = 0;
  C_DXButton m_btnExit;
};
