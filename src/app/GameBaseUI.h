// C_Game_Base_UI, the mini-game host's talk box: a talk strip at the bottom of the
// screen with the host's face and name, a line of talk and a return button, with
// the tool-buying panel CTradeTools shown above it. A game square opens it
// modally; it ends with 0 on Escape, the right button or the return button.
//
// The tool panel is created by the background loader's thread while the box
// already runs; the box touches it only once its loaded word is set, and takes
// its request back before the box goes away.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "screens/activity/TradeTools.h"
#include "ui/UIDialog.h"

class C_Game_Base_UI : public CDXDialog {
 public:
  enum { ID_HIDE_TOOLS = 200, ID_HIDE_TOOLS_PRICE = 201, ID_RETURN = 202, ID_SHOW_TOOLS = 203 };

  ~C_Game_Base_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  // The box stays where it is made.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override { return 1; }

  C_DXTGA m_TalkFrame;
  C_DXStaticText m_TalkText;
  C_DXStaticText m_HostName;
  C_DXBitmap m_HostFace;
  C_DXButton m_aButton[4];  // only [2], the return button, is made
  CTradeTools m_Tools;

 private:
  // The tool panel once the loader made it (waiting for it when it is still
  // queued) and while it shows; none otherwise.
  CTradeTools* ShownTools();
  void SetTalk(const std::string& text);
  void Close();
};
