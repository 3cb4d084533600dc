/*
 * Keeps a player and its two widgets in step. Load picks the active widget, fills it, hands it the
 * player's ID, notify window and position, and copies the resulting size and rectangle back into
 * the player; placement and updates then go through Active(). IDs and play flags are given to both
 * widgets, so a later Load of the other kind finds them set. The loaded flag is written after
 * everything it vouches for.
 */
#include "engine/DXPlayer.h"

#include "engine/FileName.h"

C_DXPlayer::C_DXPlayer() : m_pFlic(new C_DXFlic), m_pTga(new C_DXTGA) { m_nType = WNDTYPE_PLAYER; }

C_DXPlayer::~C_DXPlayer() {
  delete m_pTga;
  delete m_pFlic;
}

void C_DXPlayer::SetID(int id) {
  m_nID = id;
  m_pFlic->SetID(id);
  m_pTga->SetID(id);
}

void C_DXPlayer::SetArea(const RECT* area) { Active()->SetArea(area); }

BOOL C_DXPlayer::SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL bAbsolute) {
  return Active()->SetSrcRect(source, bInvalidate, bAbsolute);
}

void C_DXPlayer::Show(BOOL bShow) {
  C_BaseWnd::Show(bShow);
  Active()->Show(bShow);
}

// The base call keeps the position in the player itself, because Load places the newly chosen
// widget at m_nX and m_nY.
BOOL C_DXPlayer::MoveTo(int x, int y, BOOL bInvalidate) {
  C_BaseWnd::MoveTo(x, y, bInvalidate);
  return Active()->MoveTo(x, y, bInvalidate);
}

void C_DXPlayer::Invalidate() { Active()->Invalidate(); }
void C_DXPlayer::Update(int* pElapsedMs) { Active()->Update(pElapsedMs); }
int C_DXPlayer::Draw() { return Active()->Draw(); }

int C_DXPlayer::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (m_bFlicActive) return m_pFlic->DrawTo(surface, m_pFlic->GetX(), m_pFlic->GetY());
  return m_pTga->DrawToSurface(surface);
}

RECT* C_DXPlayer::GetRect() { return Active()->GetRect(); }

BOOL C_DXPlayer::Load(const char* name, BOOL bMirror) {
  // A null name leaves the player as it was; any other name switches the active widget, even when
  // the file then fails to load.
  if (name == nullptr) return 0;
  m_bFlicActive = HasExtension(name, ".lra") || HasExtension(name, ".tgl") ? 0 : 1;
  // Cleared before the widget changes, so that a thread testing the flag does not take up the
  // player while its size is still the old one.
  m_bCreated = 0;
  const BOOL ok = m_bFlicActive ? m_pFlic->Load(name, bMirror) : m_pTga->Load(name, bMirror);
  C_ImageList* active = Active();
  active->SetID(m_nID);
  active->SetNotifyWnd(m_pNotifyWnd);
  active->MoveTo(m_nX, m_nY, 1);
  // Only a failed TGA load empties the size; after a failed FLIC load the widget's own figures are
  // still copied.
  TakeSize(!m_bFlicActive && !ok);
  // Last: the background loader's worker loads players that another thread shows
  // as soon as it sees the flag.
  m_bCreated.store(ok, std::memory_order_release);
  return ok;
}

// The player's size and rectangle become the active widget's.
void C_DXPlayer::TakeSize(bool failedTga) {
  C_ImageList* active = Active();
  if (failedTga) {
    m_nWidth = m_nHeight = 0;
    SetRectEmpty(&m_rcWnd);
    return;
  }
  m_nWidth = active->GetFrameWidth();
  m_nHeight = active->GetFrameHeight();
  m_rcWnd = *active->GetRect();
}

// The widget's result becomes the loaded flag, its frame size and rectangle the player's.
template <class Widget, class Store>
BOOL C_DXPlayer::Attach(Widget* widget, Store* store, BOOL bOwned) {
  // Size and rectangle are copied even when AttachData fails. The flag is stored last, as in Load.
  const BOOL ok = widget->AttachData(store, bOwned);
  m_nWidth = widget->GetFrameWidth();
  m_nHeight = widget->GetFrameHeight();
  m_rcWnd = *widget->GetRect();
  m_bCreated.store(ok, std::memory_order_release);
  return ok;
}

BOOL C_DXPlayer::AttachFlicData(CFlicData* store, BOOL bOwned) { return Attach(m_pFlic, store, bOwned); }
BOOL C_DXPlayer::AttachTgaData(CTgaData* store, BOOL bOwned) { return Attach(m_pTga, store, bOwned); }

BOOL C_DXPlayer::IsPlaying() {
  C_ImageList* active = Active();
  return active->m_bCreated && active->GetPlayState() == IMAGELIST_PLAYING ? 1 : 0;
}

void C_DXPlayer::SetFlags(int flags) {
  m_pFlic->SetPlayFlags(flags);
  m_pTga->SetPlayFlags(flags);
}

void C_DXPlayer::MirrorFrames() {
  if (m_bFlicActive)
    m_pFlic->MirrorFrames();
  else
    m_pTga->MirrorFrames();
}

void C_DXPlayer::FlipFrames() {
  if (m_bFlicActive)
    m_pFlic->FlipFrames();
  else
    m_pTga->FlipFrames();
}

CTgaData* C_DXPlayer::GetTgaData() { return m_bFlicActive ? nullptr : m_pTga->GetData(); }

const std::vector<DWORD>* C_DXPlayer::GetTgaFrameRuns(int frame) {
  // The result points into the store and must not outlive it. HasFrame is asked first, so Runs
  // only gets a frame that exists.
  CTgaData* data = GetTgaData();
  if (data == nullptr || !data->Frames().HasFrame(frame)) return nullptr;
  return &data->Frames().Runs(frame);
}

BOOL C_DXPlayer::DrawTgaFrame(DDSURFACEDESC2* desc, int x, int y) {
  return m_bFlicActive ? 0 : m_pTga->DrawFrame(m_pTga->GetCurrentFrame(), desc, x, y);
}
