/*
 * Plays one animation as a modal pop-up that ends by itself or by input. An animation has to be
 * loaded before DoModal, which restarts the player; its end report arrives in WindowProc, which
 * closes the dialog or leaves a flag for Update to act on later.
 */
#include "ui/AniShowDlg.h"

#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"

CAniShowDlg::CAniShowDlg() { m_Player.SetNotifyWnd(this); }

// The player is a member and is destroyed before the base part, so it must leave the child list
// first.
CAniShowDlg::~CAniShowDlg() { RemoveChild(&m_Player); }

void CAniShowDlg::SetEndOptions(int bEndByInput, unsigned minTimeMs) {
  m_bEndByInput = bEndByInput;
  m_nMinTime = minTimeMs;
}

BOOL CAniShowDlg::LoadAnimation(const std::string& file, int x, int y, int playFlags) {
  m_Player.SetNotifyWnd(this);
  if (m_Player.Load(file.c_str(), FALSE)) {
    m_Player.SetFrame(0);
    m_Player.MoveTo(x, y, FALSE);
  }
  m_Player.SetFlags(playFlags);
  return m_Player.m_bCreated;
}

BOOL CAniShowDlg::LoadAnimationCentered(const std::string& file, int bCentreX, int bCentreY, int playFlags) {
  // Loaded at 0, 0 first because the size is known only afterwards; a picture 300 wide on a screen
  // 800 wide then moves to x = 250.
  if (!LoadAnimation(file, 0, 0, playFlags)) return FALSE;
  const int x = bCentreX ? (g_rcScreen.right - g_rcScreen.left - m_Player.GetWidth()) / 2 : 0;
  const int y = bCentreY ? (g_rcScreen.bottom - g_rcScreen.top - m_Player.GetHeight()) / 2 : 0;
  m_Player.MoveTo(x, y, FALSE);
  return TRUE;
}

int CAniShowDlg::DoModal() {
  // Added only on the first run, so showing the dialog again does not list the player twice.
  if (m_Children.empty()) AddChild(&m_Player, FALSE);
  m_nElapsed = 0;
  m_bEndReported = false;
  m_Player.Stop();
  if (m_Player.GetFrameCount() > 0) m_Player.Play();
  if (!m_Player.m_bCreated) return 0;
  return C_DXDialog::DoModal();
}

void CAniShowDlg::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // Time counts only while the player stands still, so the least time is a hold after the
  // animation, not its total length.
  if (!m_Player.IsPlaying() && m_nElapsed < m_nMinTime) m_nElapsed += static_cast<unsigned>(*pElapsedMs);
  // The end report comes once, when the least time has hardly begun to count; a
  // pop-up that no input may close ends when that time has passed after it,
  // rather than staying open for good.
  if (m_bEndReported && !m_bEndByInput && m_nElapsed >= m_nMinTime) {
    m_bEndReported = false;
    EndDialog(0);
  }
}

BOOL CAniShowDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg != MSG_IMAGELIST_EVENT) return C_BaseWnd::WindowProc(pMsg, pW, pL);
  const DWORD report = static_cast<DWORD>(*pL);
  // Equal halves mark the end report; other reports are taken without effect.
  if (LOWORD(report) == HIWORD(report)) {
    if (m_nElapsed >= m_nMinTime)
      EndDialog(0);
    else
      m_bEndReported = true;
  }
  return TRUE;
}

void CAniShowDlg::EndByInput() {
  if (!m_bEndByInput) return;
  EndDialog(0);
  // The release must not reach the screen below.
  if (g_pInput) g_pInput->Poll();
}

void CAniShowDlg::OnKeyUp(UINT*, UINT*, UINT*) { EndByInput(); }
void CAniShowDlg::OnRButtonUp(UINT*, POINT*) { EndByInput(); }
void CAniShowDlg::OnLButtonUp(UINT*, POINT*) { EndByInput(); }
