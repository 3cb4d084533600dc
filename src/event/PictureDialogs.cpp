/*
 * Runs a still picture or an animation as a modal dialog centred on the screen. Loading comes
 * first, since it sets the size, corner and content that DoModal then shows. In the dialog loop
 * Update ends a picture by elapsed time and an animation when its player stops; a picture also
 * ends by key or click through Finish, which has the notify window redrawn.
 */
#include "event/PictureDialogs.h"

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "engine/DXSound.h"
#include "engine/DirtyRect.h"
#include "platform/System.h"

namespace {

constexpr UINT kEndKeys[] = {DIK_ESCAPE, DIK_RETURN, DIK_NUMPADENTER};

// A shared sound from its start, when start-up loaded it.
void PlayFromStart(C_DXSoundBuffer* sound) {
  if (!sound || !sound->IsReady()) return;
  sound->Stop(FALSE);
  sound->Play(FALSE, FALSE);
}

// The corner that centres a picture of that size on the screen.
POINT CentredCorner(int width, int height) {
  // On an 800 x 600 screen a 400 x 300 picture goes to (200, 150); one 1000 wide gets x = -100, so
  // that both sides are cut equally.
  return POINT{(g_rcScreen.right - width) / 2, (g_rcScreen.bottom - height) / 2};
}

}  // namespace

int CPlayBmpDlg::LoadPicture(const std::string& file, BOOL bKey, int x, int y) {
  if (!m_Picture.Create(file.c_str(), 0, 0, FALSE)) return 0;
  if (bKey) m_Picture.SetColorKey(x, y, TRUE);
  // The dialog takes the picture's size here, which the corner below is worked out from.
  FitToBitmap(&m_Picture);
  const POINT corner = CentredCorner(m_nWidth, m_nHeight);
  m_Picture.MoveTo(corner.x, corner.y, FALSE);
  Create(0, nullptr, corner.x, corner.y);
  m_bClickArmed = 0;
  return 1;
}

int CPlayBmpDlg::RunPicture() {
  // Resetting the time here, not in LoadPicture, keeps the wait between loading and running out of
  // the display time.
  m_nElapsed = 0;
  m_bClickArmed = 0;
  return C_DXDialog::DoModal();
}

int CPlayBmpDlg::DoModal() {
  PlayFromStart(g_pSoundTywtptc);
  return RunPicture();
}

int C_PlayBmpDlg::DoModal() { return RunPicture(); }

void CPlayBmpDlg::Finish() {
  EndDialog(0);
  if (C_BaseWnd* notify = GetNotifyWnd()) notify->Invalidate();
}

void CPlayBmpDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_nElapsed += *pElapsedMs;
  // With the default 8000 ms, a total of exactly 8000 goes on and 8001 ends the run.
  if (m_nElapsed <= m_nShowTime) return;
  m_nElapsed = 0;
  Finish();
}

int CPlayBmpDlg::Draw() {
  CDXDialog::Draw();
  if (m_bVisible) m_Picture.Draw();
  return 0;
}

void CPlayBmpDlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  CDXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  for (UINT key : kEndKeys)
    if (*pKey == key) Finish();
}

// Both buttons share the flag, so a left press followed by a right release also ends the picture.
void CPlayBmpDlg::OnLButtonDown(UINT*, POINT*) { m_bClickArmed = 1; }
void CPlayBmpDlg::OnRButtonDown(UINT*, POINT*) { m_bClickArmed = 1; }

// Only a click that began during the run ends it: the release of the click that
// opened the picture does not.
void CPlayBmpDlg::OnLButtonUp(UINT*, POINT*) {
  if (m_bClickArmed) Finish();
}
void CPlayBmpDlg::OnRButtonUp(UINT*, POINT*) {
  if (m_bClickArmed) Finish();
}

void ShowEventPicture(const std::string& file, BOOL bSound) {
  std::unique_ptr<CPlayBmpDlg> dlg = bSound ? std::make_unique<CPlayBmpDlg>() : std::make_unique<C_PlayBmpDlg>();
  if (!dlg->LoadPicture(file, FALSE, 0, 0)) {
    MessageBoxA(nullptr, ("Can't play " + file).c_str(), "", MB_OK);
    return;
  }
  dlg->DoModal();
}

int CPlayFlicDlg::LoadFlic(const std::string& file, int flags) {
  const BOOL loaded = m_Player.Load(file.c_str(), FALSE);
  m_Player.SetFlags(flags);
  m_Player.Play();
  const int width = m_Player.GetWidth(), height = m_Player.GetHeight();
  const POINT corner = CentredCorner(width, height);
  m_Player.MoveTo(corner.x, corner.y, FALSE);
  MoveTo(corner.x, corner.y, FALSE);
  SetSize(width, height);
  Invalidate();
  return loaded;
}

int CPlayFlicDlg::DoModal() {
  PlayFromStart(g_pSoundMofa);
  return C_DXDialog::DoModal();
}

// Takes no input: a looping animation never ends the dialog.
void CPlayFlicDlg::Update(int* pElapsedMs) {
  if (m_Player.IsPlaying())
    m_Player.Update(pElapsedMs);
  else
    EndDialog(0);
}

int CPlayFlicDlg::Draw() {
  CDXDialog::Draw();
  if (m_bVisible) m_Player.Draw();
  return 0;
}
