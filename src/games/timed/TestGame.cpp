/*
 * Plays two flics in turn as field sprites. Create loads and pauses them and adds the first;
 * control then passes through OnSpriteFinished, which adds the second or ends the game. Update
 * moves the sprites only when a frame is due, while ProcessMouse polls the keys. The flics are
 * members because the sprites are handed their addresses.
 */
#include "games/timed/TestGame.h"

#include "engine/BaseInput.h"
#include "platform/KeyCodes.h"

namespace {
constexpr const char* kTestGameFolder = "Data\\event\\SGame\\game_kiss\\";
constexpr int kAnimationX = 80, kAnimationY = 60;  // in the field
}  // namespace

BOOL CTestGame::Create(int, C_BaseWnd*, int, int) {
  if (LoadBackground(std::string(kTestGameFolder) + "back1.bmp")) GetBackground()->MoveTo(kFieldX, kFieldY, FALSE);
  for (C_DXFlic* flic : {&m_flicFirst, &m_flicSpare, &m_flicSecond}) flic->Create(0, this, 0, 0);
  m_flicFirst.Load((std::string(kTestGameFolder) + "1.flk").c_str(), FALSE);
  m_flicSpare.Load((std::string(kTestGameFolder) + "1.flk").c_str(), FALSE);
  m_flicSecond.Load((std::string(kTestGameFolder) + "2.flk").c_str(), FALSE);
  for (C_DXFlic* flic : {&m_flicFirst, &m_flicSpare, &m_flicSecond}) {
    flic->SetPlayFlags(0);
    flic->Pause();
  }
  AddAnimation(kFirstId, m_flicFirst);
  return 1;
}

void CTestGame::AddAnimation(int id, C_DXFlic& animation) {
  struct_HSPRITE* s = AddAnimSpriteInField(id, &animation, kAnimationX, kAnimationY);
  s->wLayer = SPRITE_LAYER_TOP;
  s->nDelay = 1;
}

void CTestGame::Update(int* pElapsedMs) {
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  MoveSprites();
  EndStep();
}

void CTestGame::OnSpriteFinished(int id, struct_HSPRITE*) {
  if (id == kFirstId)
    AddAnimation(kSecondId, m_flicSecond);
  else if (id == kSecondId)
    EndGame(2);
}

void CTestGame::ProcessMouse() {
  if (g_pInput) {
    if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(2);
    if (g_pInput->IsKeyPressed(DIK_LEFT)) {
      // Left and then right makes one pair and clears both flags, so the next pair needs both
      // arrows again; left seen twice adds nothing. The branch for the right arrow mirrors this
      // one.
      m_bLeftPressed = 1;
      if (m_bRightPressed) {
        m_bLeftPressed = m_bRightPressed = 0;
        ++m_nPairs;
      }
    }
    if (g_pInput->IsKeyPressed(DIK_RIGHT)) {
      m_bRightPressed = 1;
      if (m_bLeftPressed) {
        m_bLeftPressed = m_bRightPressed = 0;
        ++m_nPairs;
      }
    }
  }
  CDXDialog::ProcessMouse();
}

int CTestGame::Draw() {
  CDXDialog::Draw();
  DrawGame();
  return 0;
}
