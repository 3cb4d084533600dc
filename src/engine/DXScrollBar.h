// C_DXScrollBar: the engine's scroll bar (window type 8): two arrow buttons, a
// thumb, an optional background picture, a position within a range and a page.
// Every change goes to the notify window as WM_HSCROLL (for both orientations)
// with the position in the high word and the scroll code in the low word. The
// thumb is one picture (single-piece mode) or a first piece, a middle piece cut
// to length and a last piece (three-piece mode). It can be dragged, paged by
// pressing beside the thumb (with auto-repeat) and moved by keys while it has the
// focus.
#pragma once

#include "engine/AutoRepeat.h"
#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"

// The creation record of a single-piece bar (CreateEx), filled by the layout
// dialogs and by screens.
struct ScrollBarInfo {
  ScrollBarInfo() = default;

  int nID = 0;
  C_BaseWnd* pNotifyWnd = nullptr;
  int x = 0, y = 0;
  BOOL bHorizontal = 0;
  BOOL bSinglePiece = 0;  // must be set
  BOOL bLengthWithArrows = 0;
  int nLength = -1;
  const char* pszPrevImage = nullptr;
  const char* pszNextImage = nullptr;
  const char* pszThumbImage = nullptr;
  const char* pszBackImage = nullptr;
  BOOL bPrevKeyed = 0, bNextKeyed = 0, bThumbKeyed = 0, bBackKeyed = 0;
  int nPage = 0;
  int nReserved = 0;
};

class C_DXScrollBar : public C_BaseWnd {
 public:
  // Scroll codes.
  enum { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7 };
  enum { ID_PREV = 1, ID_NEXT = 2 };

  C_DXScrollBar();
  ~C_DXScrollBar() override;

  void Show(BOOL bShow) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  using C_BaseWnd::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, BOOL bHideArrows);
  virtual void EnableMouse(BOOL bEnable) { m_bMouseEnabled = bEnable; }

  BOOL SetButtonImages(const char* prev, const char* next);
  BOOL SetThumbImages(const char* first, const char* middle, const char* last);
  BOOL SetBackImage(const char* picture);
  BOOL CreateEx(const ScrollBarInfo& info);

  // Range and position.
  int SetPos(int pos);
  int GetPos() const { return m_nPos; }
  void GetRange(int* pMin, int* pMax) const;
  BOOL SetRange(int min, int max);
  BOOL SetPage(int page);
  int GetPage() const { return m_nPage; }
  BOOL IsHorizontal() const { return m_bHorizontal; }
  BOOL IsShown() const { return m_bShown; }
  void SetHorizontal(BOOL bHorizontal);
  void SetThreePiece(BOOL bThreePiece) { m_bSinglePiece = !bThreePiece; }
  int LineUp();
  int LineDown();
  int PageUp();
  int PageDown();
  C_DXButton* GetPrevButton() { return &m_PrevButton; }
  C_DXButton* GetNextButton() { return &m_NextButton; }
  void SetAutoRepeat(int firstDelay, int interval);
  void ClearAutoRepeat();
  BOOL IsDragging() const { return m_bDragging; }

  // The areas beside and under the thumb, relative to the bar's position.
  const RECT& GetPageBackArea() const { return m_rcPageBack; }
  const RECT& GetPageForwardArea() const { return m_rcPageForward; }
  const RECT& GetThumbArea() const { return m_rcThumb; }
  C_DXBitmap& GetThumb(int piece) { return m_Thumb[piece]; }

  // Deletes the bar a pointer points to and clears the pointer.
  static void Delete(C_DXScrollBar*& bar);

 private:
  void Layout();
  void LayoutSinglePiece(int aw, int ah, int range);
  void LayoutThreePiece(int aw, int ah, int range);
  void ShowArrows();
  void EnableArrows();
  void AfterChange(bool bEnableArrows);
  int Move(int pos, int code, bool bEnableArrows = true);
  int Notify(int code);
  POINT Relative(const POINT* pt) const { return POINT{pt->x - m_nX, pt->y - m_nY}; }
  void StepAutoRepeat(const POINT& p);

  C_DXBitmap m_Thumb[3];
  C_DXBitmap m_Back;
  int m_bShown = 0;
  int m_bHideArrows = 0;
  C_DXButton m_PrevButton;
  C_DXButton m_NextButton;
  RECT m_rcPageBack{}, m_rcPageForward{}, m_rcThumb{};
  int m_bDragging = 0;
  int m_nDragStartX = 0, m_nDragStartY = 0;
  int m_nDragStartPos = 0;
  int m_nDragTrack = 0;
  int m_nPos = 0;
  int m_nMin = 0, m_nMax = 0;
  int m_nPage = 1;
  int m_bHorizontal = 0;
  int m_bSinglePiece = 0;
  int m_nLength = 0;
  AUTOREPEAT* m_pAutoRepeat = nullptr;
  int m_bMouseEnabled = 1;
};
