/*
 * Runs a modal screen over its opener, its stage told by which of two sprites exists. SetPicture
 * or SetAnimation adds the instruction sprite, OnLButtonUp exchanges it for the ready sprite, and
 * the end of that animation arrives in OnSpriteFinished, which closes the screen. OnKeyUp feeds
 * the same click path. The setters have to run before DoModal, which looks for the instruction
 * sprite to decide on its opening sound.
 */
#include "games/timed/GamePrev.h"

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "engine/DirectDraw.h"

namespace {
constexpr int kGamePrevShadeLevel = 15;
}  // namespace

BOOL CGamePrev::Create(int id, C_BaseWnd* notify, int x, int y) {
  CSGameBase::Create(id, notify, x, y);
  m_bmpShade.CreateEmpty(kFieldWidth, kFieldHeight, kFieldX, kFieldY, 0);
  // Serves a picture loaded before Create; otherwise SetPicture adds the sprite later.
  if (m_bmpHelp.m_bCreated) {
    struct_HSPRITE* help = AddBitmapSprite(kInstructionId, &m_bmpHelp, kFieldX, kFieldY);
    help->wLayer = SPRITE_LAYER_TOP;
    help->nDelay = 1;
  }
  return 1;
}

struct_HSPRITE* CGamePrev::SetPicture(const std::string& file) {
  if (!m_bmpHelp.Create(file.c_str(), 0, 0, FALSE)) return nullptr;
  // A second call reloads m_bmpHelp but adds no second sprite under the same id.
  if (struct_HSPRITE* help = FindSprite(kInstructionId)) return help;
  struct_HSPRITE* help = AddBitmapSprite(kInstructionId, &m_bmpHelp, kFieldX, kFieldY);
  help->wLayer = SPRITE_LAYER_TOP;
  help->nDelay = 1;
  return help;
}

struct_HSPRITE* CGamePrev::SetAnimation(const std::string& file) {
  m_tgaHelp.Create(0, this, 0, 0);
  m_tgaHelp.Load(file.c_str(), FALSE);
  if (m_tgaHelp.GetFrameCount() <= 0) return nullptr;
  if (struct_HSPRITE* help = FindSprite(kInstructionId)) return help;
  struct_HSPRITE* help = AddFlicSprite(kInstructionId, &m_tgaHelp, kFieldX, kFieldY);
  help->wLayer = SPRITE_LAYER_TOP;
  return help;
}

void CGamePrev::SetReadyAnimation(const std::string& file) {
  if (file.empty()) return;
  m_flicReady.Create(0, this, 0, 0);
  m_flicReady.Load(file.c_str(), FALSE);
  m_flicReady.SetPlayFlags(0);
}

int CGamePrev::DoModal() {
  if (FindSprite(kInstructionId)) PlayGameSound("sound\\Msmjm.Wav", g_pGameSound1, 0);
  return C_DXDialog::DoModal();
}

// The first click or Enter swaps the instructions for the ready animation; later
// ones find it there and do nothing.
void CGamePrev::OnLButtonUp(UINT*, POINT*) {
  if (struct_HSPRITE* help = FindSprite(kInstructionId)) RemoveSprite(help);
  if (FindSprite(kReadyId)) return;
  // With no usable ready animation there is no sprite whose end could close the screen, so the
  // click closes it here.
  if (m_flicReady.m_bCreated && m_flicReady.GetFrameCount() > 0) {
    struct_HSPRITE* ready = AddAnimSprite(kReadyId, &m_flicReady, kFieldX, kFieldY);
    ready->wLayer = SPRITE_LAYER_TOP;
    ready->nDelay = 1;
    PlayGameSound("sound\\YARG01.Wav", g_pGameSound1, 0);
  } else {
    EndGame(0);
  }
}

void CGamePrev::OnKeyUp(UINT* pKey, UINT*, UINT*) {
  if (pKey && (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER)) OnLButtonUp(nullptr, nullptr);
}

void CGamePrev::OnSpriteFinished(int id, struct_HSPRITE*) {
  if (id == kReadyId) EndGame(2);
}

void CGamePrev::Update(int* pElapsedMs) {
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  C_ImageList* ready = SpriteAnimation(FindSprite(kReadyId));
  // The lookup may find no ready sprite, so the list is tested before its frame is read.
  if (ready && ready->GetPlayState() == IMAGELIST_PLAYING && ready->m_bCreated && ready->GetFrameCount() > 0 &&
      ready->GetCurrentFrame() == kReadySoundFrame)
    PlayGameSound("sound\\YARG02.Wav", g_pGameSound1, 0);
  MoveSprites();
  EndStep();
}

int CGamePrev::Draw() {
  CDXDialog::Draw();
  if (m_pNotifyWnd) m_pNotifyWnd->Draw();
  CSGameBase::Draw();
  // The shade goes over the opener drawn above but under DrawGame, so the sprites keep their full
  // brightness.
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpShade.DrawAlpha(g_lpDD->GetBackDesc(), kGamePrevShadeLevel);
  DrawGame();
  return 0;
}
