/*
 * Runs a shooting play in which the crosshair is itself a sprite, in the same list as the fish and
 * bubbles. Update spawns fish, moves the sprites, shakes the crosshair and changes the sea
 * background; OnMouseMove places the crosshair and OnLButtonDown tests it against the fish. A
 * fish's sprite id is its kind, and that number also selects its pictures, speed and points.
 * Create takes over the mouse speed after the intro, and RestoreMouse gives it back once,
 * whichever way the run ends. The score and gauge functions work on what they are passed, so
 * another game can call them.
 */
#include "games/timed/SGame2.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kSeaFolder = "Data\\event\\SGame\\g2\\";
constexpr int kSeaFishEvery = 10;  // steps between fish, less one
constexpr int kSeaBackMs = 50;
constexpr int kSeaShake = 10;  // the crosshair moves by up to 9 pixels each way
// The boxes a shot compares: the crosshair shrunk by 10, a sprite by 10 across and 20 down.
constexpr int kSeaCrossInset = 10, kSeaSpriteInsetX = 10, kSeaSpriteInsetY = 20;
constexpr int kSeaPopupMinX = 80;
constexpr int kSeaPopupWidth = 100, kSeaPopupHeight = 50;
constexpr int kSeaHitLabelX = 41, kSeaHitLabelKeyY = 33, kSeaHitDigitStep = 20, kSeaHitPopupDrop = 25;
constexpr int kSeaGaugeBase = 47, kSeaGaugeSpan = 408;
constexpr int kSeaScoreLabelX = 584, kSeaScoreDigitsX = 654, kSeaScoreY = 83;
// Swimming speed by kind, pixels a step (kind 0 draws its own).
constexpr int kSeaFishSpeed[CSGame_2::kFishKinds] = {0, 15, 25, 10, 20, 30};
// The bubbles' field positions.
struct SeaBubble {
  int id, x, y;
};
constexpr SeaBubble kSeaBubbles[] = {{CSGame_2::ID_BUBBLES_A, 200, 250},
                                     {CSGame_2::ID_BUBBLES_A, 430, 240},
                                     {CSGame_2::ID_BUBBLES_B, 400, 250},
                                     {CSGame_2::ID_BUBBLES_B, 0, 240}};

std::string SeaPath(const char* name) { return std::string(kSeaFolder) + name; }

LPDIRECTDRAWSURFACE7 SeaBackBuffer() { return g_lpDD ? g_lpDD->GetBackBuffer() : nullptr; }

// A keyed picture widget from a file of the sea folder.
void LoadSeaPicture(C_DXBitmap& bmp, const char* name, int x, int y, int keyX = 0, int keyY = 0) {
  // The transparent colour is the one at (keyX, keyY), by default the top left pixel.
  bmp.Create(SeaPath(name).c_str(), x, y, FALSE);
  bmp.SetColorKey(keyX, keyY, TRUE);
}

POINT SeaSpritePoint(const struct_HSPRITE* s) { return POINT{FixedToPixel(s->nX), FixedToPixel(s->nY)}; }

}  // namespace

// ---------------------------------------------------------------------------
// The sea read-outs, shared with the diving game

BOOL LoadSeaCommonBitmaps(CSGameBase& game, C_DXBitmap& scoreLabel) {
  // The two sign pictures are globals, not members of the game. The first picture that fails ends
  // the loading with 0.
  const std::pair<C_DibBmp*, std::string> pictures[] = {
      {&game.m_dibScoreDigits, SeaPath("score shu zi.bmp")},
      {&game.m_dibTimeDigits, "Data\\event\\SGame\\game_love\\shu zi.bmp"},
      {&game.m_dibPopupDigits, SeaPath("SEA-ShuZi.bmp")},
      {&g_bmpScorePlus, SeaPath("SEA- +.bmp")},
      {&g_bmpScoreMinus, SeaPath("SEA- -.bmp")}};
  for (const auto& [bmp, file] : pictures)
    if (!LoadGamePicture(*bmp, file, TRUE)) return 0;
  LoadSeaPicture(scoreLabel, "score.bmp", kSeaScoreLabelX, kSeaScoreY);
  return 1;
}

void DrawSeaScore(CSGameBase& game, C_DXBitmap& scoreLabel) {
  scoreLabel.MoveTo(kSeaScoreLabelX, kSeaScoreY, FALSE);
  scoreLabel.Draw();
  const int cell = game.m_dibScoreDigits.GetWidth() / 10;
  DrawDigitText(game.m_dibScoreDigits, false, SeaBackBuffer(), std::to_string(game.m_nScore), kSeaScoreDigitsX, cell,
                kSeaScoreY, &g_rcDirty);
}

int TimeGaugeWidth(int elapsed, int length, int base, int span) {
  if (length <= 0) return base;
  // With base 47 and span 408 a full clock gives 455, half gives 251 and an expired one 47. The
  // division is done in double, as integers would give 0 as soon as time had passed.
  const double left = static_cast<double>(length) - elapsed;
  return static_cast<int>(left / length * span + base);
}

void PaintTimeGauge(C_DXBitmap& shown, C_DXBitmap& clean, C_DXBitmap& fill, int width) {
  LPDIRECTDRAWSURFACE7 surface = shown.GetSurface();
  if (!surface) return;
  // The empty bar goes down first and covers the longer fill of the last call; then the left part
  // of the full bar is drawn over it.
  clean.DrawTo(surface, 0, 0);
  const RECT part{0, 0, width, fill.m_nHeight};
  fill.SetSrcRect(&part, FALSE, TRUE);
  fill.DrawTo(surface, 0, 0);
}

// ---------------------------------------------------------------------------
// CSGame_2

CSGame_2::CSGame_2() = default;

CSGame_2::~CSGame_2() { RestoreMouse(); }

BOOL CSGame_2::Create(int, C_BaseWnd*, int, int) {
  if (!LoadFrameArt(SeaPath("XX4.bmp"), SeaPath("XX4.flc"))) return 0;
  if (!LoadCommonBitmaps()) return 0;
  m_bmpField.Create(SeaPath("SEA_001.bmp").c_str(), kFieldX, kFieldY, FALSE);
  LoadBackground(SeaPath("XX4.bmp"));

  // Missing animations leave empty ones: the play goes on without them.
  m_flicBubblesA.Load(SeaPath("G-popo1.flc").c_str(), FALSE);
  m_flicBubblesB.Load(SeaPath("G-POPO1.FLC").c_str(), FALSE);
  m_flicCrosshair.Load(SeaPath("NEW_1.FLC").c_str(), FALSE);
  m_flicShot.Load(SeaPath("zhong.FLk").c_str(), FALSE);
  m_flicShot.SetPlayFlags(0);
  const RECT field{kFieldX, kFieldY, kFieldX + kFieldWidth, kFieldY + kFieldHeight};
  for (int k = 0; k < kFishKinds; ++k) {
    for (int n = 0; n < 4; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "GW_0%d_%s.flk", k + 1, n < 2 ? "you" : "die");
      // Within a kind, entries 0 and 1 swim, 2 and 3 die, and the odd ones are mirrored. Kind 2
      // thus has entries 8 to 11, from GW_03_you.flk and GW_03_die.flk.
      C_DXFlic& fish = m_aflicFish[4 * k + n];
      fish.Load(SeaPath(name).c_str(), n % 2);
      fish.SetArea(&field);
      // OnLButtonDown reads this flag to tell whether a fish counts as living.
      fish.SetPlayFlags(IMAGELIST_LOOP);
    }
  }

  m_nSeaFrame = 0;
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "SEA_00%d.bmp", i + 1);
    LoadGamePicture(m_adibSea[i], SeaPath(name), FALSE);
  }
  LoadSeaPicture(m_bmpTimeBar, "SEA-Time_1.bmp", kFieldX, kFieldY);
  // A second copy of the same picture stays unpainted, for PaintTimeGauge to wipe the shown bar
  // with.
  LoadSeaPicture(m_bmpTimeBarEmpty, "SEA-Time_1.bmp", 0, 0);
  LoadSeaPicture(m_bmpTimeFill, "SEA-Time_2.bmp", 0, 0);
  PaintTimeGauge(m_bmpTimeBar, m_bmpTimeBarEmpty, m_bmpTimeFill, kSeaGaugeBase + kSeaGaugeSpan);
  StartPlay();

  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetPicture("data\\event\\sgame\\g2\\WATER-SHOT.bmp");
  intro.SetReadyAnimation("Data\\event\\SGame\\g2\\ready.flk");
  intro.DoModal();
  m_bIntroDone = 1;
  if (g_pInput) {
    m_nSavedMouseSpeed = g_pInput->GetMouseSpeed();
    m_bMouseTaken = true;
    g_pInput->SetMouseSpeed(10);
  }
  return 1;
}

void CSGame_2::StartPlay() {
  // From 0 the first step brings the timer below zero, so a fish comes at once.
  m_nFishTimer = 0;
  m_nScore = 0;
  m_nElapsed = 0;
  m_nLength = kDefaultLength;
  ClearSprites();
  for (const SeaBubble& b : kSeaBubbles)
    AddAnimSpriteInField(b.id, b.id == ID_BUBBLES_A ? &m_flicBubblesA : &m_flicBubblesB, b.x, b.y);
  if (plat::rand() % 100 < 20) PlayGameSound("sound\\shuipao.wav", g_pGameSound2, 0);
  AddCrosshair();
}

void CSGame_2::AddCrosshair() {
  struct_HSPRITE* cross = AddAnimSpriteInField(ID_CROSSHAIR, &m_flicCrosshair, 0, 0);
  cross->wLayer = SPRITE_LAYER_TOP;
}

void CSGame_2::SpawnFish() {
  const int side = plat::rand() % 2;
  int k = plat::rand() % kFishKinds;
  // This extra draw favours kind 0: with six kinds it gets 1/4 + 3/4 * 1/6 = 3/8 of the fish,
  // against 1/8 for each other kind.
  if (plat::rand() % 4 == 1) k = 0;
  const int sign = plat::rand() % 2 ? 1 : -1;
  const int y = 220 + sign * (plat::rand() % 160);
  C_DXFlic* picture = &m_aflicFish[4 * k + (side == 0 ? 1 : 0)];
  // A fish from the left starts with ten pixels in view, one from the right at the edge itself;
  // both lie within the limits beyond which RunStep removes sprites.
  const int x = side == 0 ? 10 - picture->m_nWidth : kFieldWidth;
  struct_HSPRITE* fish = AddAnimSpriteInField(k, picture, x, y);
  const int speed = k == 0 ? plat::rand() % 40 + 5 : kSeaFishSpeed[k];
  fish->nVX = ToFixed(side == 0 ? speed : -speed);
}

int CSGame_2::DoModal() {
  C_DXDialog::DoModal();
  // The run skips its end hook when the program quits: the mouse comes back here.
  RestoreMouse();
  return 1;
}

void CSGame_2::OnActivate() {
  if (g_pInput) g_pInput->SetMouseVisible(FALSE);
}

void CSGame_2::OnEndModal() {
  if (!g_bAppQuit && m_pNotifyWnd) m_pNotifyWnd->Show(TRUE);
  RestoreMouse();
}

void CSGame_2::RestoreMouse() {
  // The destructor, DoModal and OnEndModal all come here. The first call that finds an input
  // object clears the flag, so later ones do not set the mouse speed again.
  if (!m_bMouseTaken || !g_pInput) return;
  m_bMouseTaken = false;
  g_pInput->SetMouseVisible(TRUE);
  g_pInput->SetMouseSpeed(m_nSavedMouseSpeed);
}

void CSGame_2::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  // Counts from 10 down to -1, which makes eleven steps from one fish to the next.
  if (--m_nFishTimer < 0) {
    SpawnFish();
    m_nFishTimer = kSeaFishEvery;
  }
  MoveSprites();
  struct_HSPRITE* cross = FindSprite(ID_CROSSHAIR);
  if (cross && cross->nState != CROSSHAIR_SHOOTING) {
    const int dx = plat::rand() % 2 ? plat::rand() % kSeaShake : -(plat::rand() % kSeaShake);
    const int dy = plat::rand() % 2 ? plat::rand() % kSeaShake : -(plat::rand() % kSeaShake);
    const POINT at{FixedToPixel(cross->nX) + dx, FixedToPixel(cross->nY) + dy};
    cross->nX = ToFixed(at.x);
    cross->nY = ToFixed(at.y);
    // Writing the shaken position back to the mouse keeps the two together, so the next mouse move
    // starts from there and does not pull the crosshair back.
    if (g_pInput) g_pInput->SetMousePos(at.x, at.y);
  }
  RunStep();
  m_nSeaTimer += pElapsedMs ? *pElapsedMs : 0;
  if (m_nSeaTimer > kSeaBackMs) {
    m_bmpField.AttachBmp(&m_adibSea[m_nSeaFrame]);
    m_bmpField.MoveTo(kFieldX, kFieldY, FALSE);
    m_nSeaFrame = (m_nSeaFrame + 1) % 4;
    m_nSeaTimer -= kSeaBackMs;
  }
  EndStep();
}

void CSGame_2::RunStep() {
  for (int i = 0; i < GetSpriteCount();) {
    struct_HSPRITE* s = GetSprite(i);
    const int width = s->pImage ? s->pImage->m_nWidth : 0;
    // The crosshair is removed too when it leaves the field sideways; OnMouseMove adds a new one
    // once the mouse is back between the edges. Height is not tested.
    if (s->nX < ToFixed(kFieldX - width) || s->nX > ToFixed(kFieldX + kFieldWidth)) {
      RemoveSprite(s);
      continue;
    }
    ++i;
  }
}

void CSGame_2::OnMouseMove(UINT*, POINT* at) {
  if (!at) return;
  if (struct_HSPRITE* cross = FindSprite(ID_CROSSHAIR)) {
    cross->nX = ToFixed(at->x);
    cross->nY = ToFixed(at->y);
  } else if (at->x > kFieldX && at->x < kFieldX + kFieldWidth) {
    AddCrosshair();
  }
}

void CSGame_2::OnLButtonDown(UINT*, POINT*) {
  struct_HSPRITE* cross = FindSprite(ID_CROSSHAIR);
  if (!cross) return;
  RECT aim = *GetSpriteBounds(cross);
  InflateRect(&aim, -kSeaCrossInset, -kSeaCrossInset);
  bool hit = false;
  // The loop does not stop at a hit, so one shot can strike several fish whose boxes overlap the
  // aim.
  for (int i = 0; i < GetSpriteCount(); ++i) {
    struct_HSPRITE* s = GetSprite(i);
    if (s->nID == ID_CROSSHAIR || s->nID == ID_BUBBLES_A || s->nID == ID_BUBBLES_B) continue;
    RECT box = *GetSpriteBounds(s);
    InflateRect(&box, -kSeaSpriteInsetX, -kSeaSpriteInsetY);
    RECT meet{};
    if (IntersectRect(&meet, &box, &aim)) {
      if (!s->bActive) continue;
      const int kind = s->nID;
      C_ImageList* animation = SpriteAnimation(s);
      const bool living = animation && (animation->GetPlayFlags() & IMAGELIST_LOOP);
      POINT at = SeaSpritePoint(s);
      if (living && kind >= 1 && kind < kFishKinds) {
        PlayGameSound("sound\\Y4sjdf.wav", g_pGameSound3, 0);
        hit = true;
        AddScore(FishPoints(kind), &at);
        // Kinds from 1 up build the combo, and the count pops up from the second hit on. Kind 0
        // scores below without adding to it.
        if (++m_nComboHits > 1) AddScoreAt(m_nComboHits, &at);
      } else if (living && kind == 0) {
        AddScore(FishPoints(kind), &at);
        hit = true;
        PlayGameSound("sound\\jiao01.wav", g_pGameSound3, 0);
      }
      if (kind >= 0 && kind < kFishKinds) {
        // The speed tells which way the fish swam, so the picture has to be chosen before the
        // speed is zeroed.
        C_DXFlic* dying = s->nVX < 0 ? &m_aflicFish[4 * kind + 2] : s->nVX > 0 ? &m_aflicFish[4 * kind + 3] : nullptr;
        SetAnimSprite(s, dying, 0, 1, 0, 0, 0, 0, 0, 0);
        s->nVX = s->nVY = 0;
        s->nDelay = 1;
      }
    }
    PlayGameSound("sound\\Y4sjyx.wav", g_pGameSound2, 0);
    SetAnimSprite(cross, &m_flicShot, 0, 1, 0, 0, 0, 0, 0, 0);
    cross->nState = CROSSHAIR_SHOOTING;
  }
  // A changed count means this shot hit a fish of kind 1 or higher, and the combo goes on.
  // Otherwise it ends: with both counts at 2, a miss or a lone kind 0 fish sets them to 0, and the
  // miss also costs time.
  if (m_nComboHits != m_nLastComboHits) {
    m_nLastComboHits = m_nComboHits;
    return;
  }
  m_nComboHits = m_nLastComboHits = 0;
  if (hit) return;
  PlayGameSound("sound\\shijian01.wav", g_pGameSound2, 0);
  // The cap at the full length keeps the time left from going negative and the gauge from
  // shrinking below its base.
  m_nElapsed = std::min(m_nElapsed + kMissPenaltyMs, m_nLength);
}

void CSGame_2::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  // A finished fish gets no copy and is gone; the crosshair is copied and returns from the shot
  // picture to aiming.
  if (id != ID_CROSSHAIR) return;
  struct_HSPRITE* copy = AddSpriteCopy(sprite);
  SetAnimSprite(copy, &m_flicCrosshair, 1, -1, 0, 0, 0, 0, 0, 0);
  copy->nState = CROSSHAIR_AIMING;
}

void CSGame_2::ProcessMouse() {
  if (!m_bVisible) return;
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(2);
  CDXDialog::ProcessMouse();
}

int CSGame_2::Draw() {
  CDXDialog::Draw();
  DrawGame();
  return 0;
}

void CSGame_2::DrawTime() {
  // Before the intro is over and after the end, the gauge is drawn as it was last painted.
  if (!m_bGameOver && m_bIntroDone)
    PaintTimeGauge(m_bmpTimeBar, m_bmpTimeBarEmpty, m_bmpTimeFill,
                   TimeGaugeWidth(m_nElapsed, m_nLength, kSeaGaugeBase, kSeaGaugeSpan));
  m_bmpTimeBar.Draw();
}

void CSGame_2::DrawScore() { DrawSeaScore(*this, m_bmpScoreLabel); }

BOOL CSGame_2::LoadCommonBitmaps() {
  if (!LoadSeaCommonBitmaps(*this, m_bmpScoreLabel)) return 0;
  LoadSeaPicture(m_bmpHitLabel, "hit.bmp", 0, 0, kSeaHitLabelX, kSeaHitLabelKeyY);
  LoadSeaPicture(m_bmpHitDigits, "hit shu.bmp", 0, 0);
  return 1;
}

void CSGame_2::AddScore(int delta, POINT* at) {
  // The score stops at 0, but the pop-up is given the full change: from 3, a change of -5 leaves 0
  // and still passes -5.
  m_nScore = std::max(m_nScore + delta, 0);
  const POINT where = at ? *at : POINT{0, 0};
  AddPopup(MakePopupSurface(delta, m_dibPopupDigits, false), std::max<int>(where.x, kSeaPopupMinX), where.y);
}

void CSGame_2::AddScoreAt(int hits, POINT* at) {
  if (hits < 1) return;
  auto surface = std::make_unique<C_DibBmp>();
  if (!surface->CreateSurface(kSeaPopupWidth, kSeaPopupHeight)) return;
  surface->Fill(0, nullptr, 0);
  const POINT corner{0, 0};
  // The key is taken from the corner while the surface is still blank, before the label or the
  // digits can cover it.
  surface->SetColorKeyAt(&corner);
  m_bmpHitLabel.DrawTo(surface->GetSurface(), kSeaHitLabelX, 0);
  if (C_DibBmp* digits = m_bmpHitDigits.GetSurface() ? m_bmpHitDigits.GetBmp() : nullptr) {
    const RECT bounds{0, 0, kSeaPopupWidth, kSeaPopupHeight};
    // Digits start at x 0 and step by 20, so two of them fit before the label at 41.
    DrawDigitText(*digits, false, surface->GetSurface(), std::to_string(hits), 0, kSeaHitDigitStep, 0, &bounds);
  }
  const POINT where = at ? *at : POINT{0, 0};
  // AddScore has just put the points at the same spot; the drop of 25 pixels keeps the two pop-ups
  // apart.
  AddPopup(std::move(surface), std::max<int>(where.x, kSeaPopupMinX), where.y + kSeaHitPopupDrop);
}

// The argument is not read, and the result tells whether the play had already ended. Setting the
// flag also stops DrawTime from repainting the gauge.
int CSGame_2::EndGame(int) {
  const BOOL old = m_bGameOver;
  m_bGameOver = 1;
  Show(FALSE);
  CFishGameEnd end;
  end.Create(0, this, 0, 0);
  end.SetResult(2);
  // A score of 120 gives 120 / 50 = 2 badges and 600 in money.
  end.AddChange(CEndGame::CHANGE_BADGES, m_nScore / 50);
  end.AddChange(PARAM_MONEY, m_nScore * 5);
  PlayGameSound("sound\\Y1yxsl.wav", g_pGameSound1, 0);
  end.DoModal();
  Show(TRUE);
  EndDialog(0);
  return old;
}
