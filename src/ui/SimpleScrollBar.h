// CSimpleScrollBar: a vertical picture scroll bar with a fixed number of thumb
// stops. An up and a down button, and a thumb picture (bitmap or TGA frames) that
// sits on one of count + 1 stops between two points; hit areas map a pointer
// position to a stop. Every move is reported as notification 1224: wParam
// (position << 16) | 7 for a jump to a stop, 5 for one step back, 6 for one step
// forward (those two without the position).
//
// Its stops, areas and track are screen coordinates; MoveTo(dx, dy) shifts the
// buttons and the thumb by the given offsets, which is the bar's own origin.
#pragma once

#include <vector>

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXTGA.h"

enum : UINT { MSG_SIMPLESCROLL = 1224 };

class CSimpleScrollBar : public C_BaseWnd {
 public:
  enum { ID_UP = 5, ID_DOWN = 6, CODE_JUMP = 7 };

  CSimpleScrollBar();
  ~CSimpleScrollBar() override;

  void Show(BOOL bShow) override;
  // The wheel (WM_MOUSEWHEEL) moves one stop, down for a negative delta.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int*) override {}
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  using C_BaseWnd::MoveTo;
  // The bar's origin becomes (dx, dy); 0 while there are no stops.
  virtual BOOL MoveTo(int dx, int dy);
  virtual void MoveButtons(int upX, int upY, int downX, int downY);

  BOOL SetThumbImage(const char* file, BOOL bKeyed, int keyX, int keyY, BOOL bTga);
  BOOL SetButtonImages(const char* upFile, int upX, int upY, const char* downFile, int downX, int downY,
                       BOOL bKeyed, int upKeyX, int upKeyY, int downKeyX, int downKeyY);
  // Stops from (x1, y1) down to (x2, y2 - 16), count steps; 0 without stops or
  // when the stops do not run downward.
  BOOL SetRange(int x1, int y1, int x2, int y2, int count, int position);
  void SetPos(int index);
  void GetPos(int* out) const { *out = m_nPos; }

  int GetCount() const { return m_nCount; }
  const std::vector<POINT>& GetStops() const { return m_aStops; }
  const std::vector<RECT>& GetAreas() const { return m_aAreas; }
  const RECT& GetTrack() const { return m_rcTrack; }
  const RECT& GetThumbRect() const { return m_rcThumb; }
  C_DXButton& GetUpButton() { return m_UpButton; }
  C_DXButton& GetDownButton() { return m_DownButton; }
  BOOL IsDragging() const { return m_bDragging; }

 private:
  C_BaseWnd& Thumb();
  // Moves to a stop and places the thumb; no report.
  void MoveThumb(int index);
  // One stop back (-1) or forward (+1) with its report, nothing at either end.
  void StepBy(int delta);
  void DragTo(int y);
  int Notify(WPARAM w);

  std::vector<POINT> m_aStops;
  std::vector<RECT> m_aAreas;
  int m_nCount = 0;
  int m_nPos = 0;
  int m_bDragging = 0;
  int m_bTrackPressed = 0;
  RECT m_rcTrack{};
  RECT m_rcThumb{};
  C_DXButton m_UpButton;
  C_DXButton m_DownButton;
  C_DXBitmap m_ThumbBmp;
  C_DXTGA m_ThumbTga;
  int m_bThumbTga = 0;
  int m_bRangeSet = 0;
  POINT m_ptUpOffset{};
  POINT m_ptDownOffset{};
  int m_nThumbX = 0, m_nThumbY = 0;
  int m_nStep = 0;
  int m_nThumbWidth = 0, m_nThumbHeight = 0;
};
