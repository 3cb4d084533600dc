/*
 * Builds the host's talk strip and passes time, drawing and input on to an embedded tool panel
 * that the background loader creates. Create queues the panel and waits for it. Later forwarding
 * goes through ShownTools, whose null result means there is no panel to serve, so the handlers
 * simply carry on without it. Button commands arrive in OnCommand, which shows or hides the panel
 * and changes the line of talk.
 */
#include "app/GameBaseUI.h"

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"

namespace {
}  // namespace

C_Game_Base_UI::~C_Game_Base_UI() {
  // A request still queued for the panel must not outlive it.
  g_BackgroundLoader.Cancel(&m_Tools);
}

BOOL C_Game_Base_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_BaseWnd::Create(id, notify, x, y);
  // Cleared after the base class's Create and set again as the last step, so the box does not
  // count as created while its parts are still being made.
  m_bCreated = 0;
  m_TalkFrame.Load("UIData\\pvd\\comm_dialog\\duihuakuang.tgl", FALSE);
  m_TalkFrame.MoveTo(20, 462, TRUE);
  m_TalkText.Create(LoadResString(528).c_str(), 621, 87, 135, 484, 0, nullptr);
  m_TalkText.SetTextColor(RGB(14, 14, 14));
  m_TalkText.SetAlign(4);
  m_HostFace.Create("data\\EVENT\\data\\headflc\\YOUXI_BOSS_s.bmp", 0, 0, FALSE);
  m_HostFace.SetColorKey(0, 0, TRUE);
  m_HostFace.SetNotifyWnd(this);
  m_HostFace.MoveTo(42, 487, TRUE);
  m_HostName.Create(LoadResString(485).c_str(), 76, 18, 0, 0, 0, nullptr);
  m_HostName.MoveTo(40, 563, TRUE);
  m_HostName.SetFont("Arial", 400, 12, 0);
  m_HostName.SetTextColor(RGB(0, 0, 0));
  C_DXButton& back = m_aButton[2];
  back.CreateButton(ID_RETURN, this, 720, 20, "uidata\\pvd\\playinfo\\playinfo\\fanhui.bmp", FALSE);
  back.SetColorKey(TRUE, 0, 0);
  back.MoveTo(727, 24, TRUE);

  // The request must be queued before the loader is woken, and the wait comes last. The panel is
  // shown only if its m_bCreated is set after the wait.
  g_BackgroundLoader.Add(&m_Tools, "", 1, 0);
  g_BackgroundLoader.Wake();
  g_BackgroundLoader.WaitForWindow(&m_Tools);
  if (m_Tools.m_bCreated) m_Tools.ShowPanel(TRUE);
  m_bCreated = 1;
  return 1;
}

// May block while the panel is still being made, so the first caller after a slow load bears the
// wait. The second test is needed because the wait can end without a created panel.
CTradeTools* C_Game_Base_UI::ShownTools() {
  if (!m_Tools.m_bCreated) g_BackgroundLoader.WaitForWindow(&m_Tools);
  if (!m_Tools.m_bCreated || !m_Tools.IsVisible()) return nullptr;
  return &m_Tools;
}

void C_Game_Base_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (CTradeTools* tools = ShownTools()) tools->Update(pElapsedMs);
}

int C_Game_Base_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (CTradeTools* tools = ShownTools()) tools->Draw();
  m_TalkFrame.Draw();
  m_TalkText.Draw();
  m_HostFace.Draw();
  m_HostName.Draw();
  for (C_DXButton& b : m_aButton) b.Draw();
  return 0;
}

void C_Game_Base_UI::Close() {
  EndDialog(0);
  AddDirtyRect(nullptr);
}

void C_Game_Base_UI::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // The base class's mouse handling may already have ended the dialog, for instance through a
  // button command; Escape and the panel are then left alone.
  if (m_bEndModal) return;
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    Close();
    return;
  }
  if (CTradeTools* tools = ShownTools()) tools->ProcessMouse();
  m_aButton[2].ProcessMouse();
}

void C_Game_Base_UI::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDown(pFlags, pPoint);
  if (CTradeTools* tools = ShownTools()) tools->OnLButtonDown(pFlags, pPoint);
}

void C_Game_Base_UI::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (CTradeTools* tools = ShownTools()) tools->OnLButtonUp(pFlags, pPoint);
}

void C_Game_Base_UI::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnMouseMove(pFlags, pPoint);
  if (CTradeTools* tools = ShownTools()) tools->OnMouseMove(pFlags, pPoint);
}

void C_Game_Base_UI::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnRButtonUp(pFlags, pPoint);
  Close();
}

void C_Game_Base_UI::SetTalk(const std::string& text) {
  C_DXButton::m_pHotButton = nullptr;
  m_TalkText.SetText(text.c_str());
  m_TalkText.Invalidate();
}

void C_Game_Base_UI::OnCommand(WPARAM* pW, LPARAM* pL) {
  // The panel sees the command first. The cases below ask ShownTools again, since handling it may
  // have hidden the panel.
  if (CTradeTools* tools = ShownTools()) tools->OnCommand(pW, pL);
  switch (LOWORD(*pW)) {
    case ID_HIDE_TOOLS:
      if (CTradeTools* tools = ShownTools()) tools->ShowPanel(FALSE);
      SetTalk(LoadResString(486));
      break;
    case ID_HIDE_TOOLS_PRICE:
      if (CTradeTools* tools = ShownTools()) tools->ShowPanel(FALSE);
      SetTalk(FormatResText(LoadResString(487), {1000}));
      break;
    case ID_RETURN:
      // The loader is paused and the panel's request withdrawn before the dialog ends.
      g_BackgroundLoader.Pause();
      g_BackgroundLoader.Cancel(&m_Tools);
      Close();
      break;
    case ID_SHOW_TOOLS:
      // Tests m_Tools directly, because ShownTools returns null for a hidden panel, which is
      // exactly the one to be shown here.
      if (m_Tools.m_bCreated && !m_Tools.IsVisible()) m_Tools.ShowPanel(TRUE);
      SetTalk(LoadResString(582));
      break;
    default:
      break;
  }
}
