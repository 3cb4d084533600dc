// CBookmarkDlg, the bookmark of the home square: once a visit it gives the player a
// card of kind 2, a type the player lacks or a copy of one held. Its modal run is
// the gift itself: the dialog it lays out is never put on the screen; the player
// sees the new-card message, or string 1034 when no card can be given.
#pragma once

#include <memory>

#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CBookmarkDlg : public CDXDialog {
 public:
  CBookmarkDlg();
  ~CBookmarkDlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override { CDXDialog::Update(pElapsedMs); }
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // The gift; returns 0 without a modal loop.
  int DoModal() override;

  C_DXStaticText& GetLabel() { return m_Label; }
  C_DXBitmap& GetOverlay() { return m_Overlay; }

 private:
  C_DXStaticText m_Label;
  CCardBitmap m_CardPicture;
  std::unique_ptr<CCardCalcData> m_pCard;  // drawn while held
  C_DXBitmap m_Overlay;
};
