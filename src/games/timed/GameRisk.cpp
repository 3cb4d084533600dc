/*
 * Plays a timed catch-and-dodge game whose state lies in the sprite list, the score and a few
 * timers. Create loads the art, sets up a play with Start and runs the introduction over it.
 * ProcessMouse then sets the diver's speeds, and on each due frame Update moves the sprites, lets
 * RunStep settle catches, hits and edges, and has BounceTarget deflect the target. Sprites are
 * found by id, and spawners that read a place or facing from another sprite must run before that
 * sprite is removed. EndGame shows the result and closes the game.
 */
#include "games/timed/GameRisk.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "games/timed/GamePrev.h"
#include "games/timed/SGame2.h"
#include "games/timed/ThemedGameEnd.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kRiskFolder = "Data\\event\\SGame\\game_risk\\";
constexpr const char* kRiskSeaFolder = "Data\\event\\SGame\\g2\\";
constexpr int kRiskKeySpeed = 6, kRiskRise = -2, kRiskSink = 10;
constexpr int kRiskFishSpeed = 8;
constexpr int kRiskCatchPoints = 10;
constexpr int kRiskBackMs = 50;
constexpr int kRiskGaugeBase = 58, kRiskGaugeSpan = 186;
// A move test: the trial step, the sideways shift toward the middle, and the
// diver's inner box (his picture less 70 on every side) against the edges.
constexpr int kRiskTrialStep = 18, kRiskTrialShift = 12, kRiskInner = 70;
constexpr int kRiskMiddleX = 320, kRiskMiddleY = 240;
constexpr int kRiskEdgeLeft = 80, kRiskEdgeRight = 720, kRiskEdgeTop = 70, kRiskEdgeBottom = 550;
// How a target bounces off the sprites it meets.
constexpr int kRiskBounceJump = 10, kRiskBounceAccel = 2, kRiskEdgeAccel = 3, kRiskTopSpeed = 20;

std::string RiskPath(const char* name) { return std::string(kRiskFolder) + name; }

// rand() % n, or 0 without a draw when n is 0 (there is no room to place in).
int RiskRandBelow(int n) { return n != 0 ? plat::rand() % n : 0; }

// Shrinks the sprite's bounds by the insets on both sides, so a 100 by 80 picture with insets 20
// and 10 gives a 60 by 60 box. The collision tests use it to ignore the picture's margins.
RECT RiskBox(CSGameBase& game, const struct_HSPRITE* s, int insetX, int insetY) {
  RECT r = *game.GetSpriteBounds(s);
  InflateRect(&r, -insetX, -insetY);
  return r;
}

bool RiskMeet(const RECT& a, const RECT& b) {
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != 0;
}

// One pixel a step closer to 0, the fraction dropped.
LONG RiskEaseToZero(LONG accel) {
  if (accel == 0) return 0;
  const int whole = accel / 65536;
  return ToFixed(whole - Sign(whole));
}

// The previous position is set as well, so the jump to the new place does not count as a movement.
void PlaceRiskSprite(struct_HSPRITE* s, int x, int y) {
  s->nX = s->nPrevX = ToFixed(x);
  s->nY = s->nPrevY = ToFixed(y);
}

}  // namespace

C_GameRisk::C_GameRisk() = default;
C_GameRisk::~C_GameRisk() = default;

BOOL C_GameRisk::Create(int, C_BaseWnd*, int, int) {
  const std::string sea = kRiskSeaFolder;
  if (!LoadFrameArt(sea + "XX4.bmp", sea + "XX4.flc")) return 0;
  if (g_pInput) g_pInput->Poll();
  if (!LoadCommonBitmaps()) return 0;
  m_bmpField.Create(RiskPath("hd0000.bmp").c_str(), kFieldX, kFieldY, FALSE);
  LoadBackground(sea + "XX4.bmp");

  m_flicBubble.Load((sea + "G-popo1.flc").c_str(), FALSE);
  m_flicBubble.SetPlayFlags(0);
  const auto load = [](C_DXTGA& tga, const char* name, BOOL mirror, int flags) {
    tga.Load(RiskPath(name).c_str(), mirror);
    tga.SetPlayFlags(flags);
  };
  load(m_tgaSmallBubble, "paopao.TGL", FALSE, 0);
  // Each file is loaded twice, as stored at the even index and mirrored at the odd one; SpawnFish
  // picks by this layout.
  for (int k = 0; k < kFishKinds; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "fish0%d.TGL", k + 1);
    load(m_atgaFish[2 * k], name, FALSE, IMAGELIST_LOOP);
    load(m_atgaFish[2 * k + 1], name, TRUE, IMAGELIST_LOOP);
  }
  load(m_atgaDiver[0], "man.TGL", FALSE, IMAGELIST_LOOP);
  load(m_atgaDiver[1], "man.TGL", TRUE, IMAGELIST_LOOP);
  load(m_tgaTarget, "Lun.TGL", FALSE, IMAGELIST_LOOP);
  load(m_tgaFlash, "zhong.TGL", FALSE, 0);
  load(m_atgaDying[0], "man_die.TGL", FALSE, 0);
  load(m_atgaDying[1], "man_die.TGL", TRUE, 0);
  const RECT field{kFieldX, kFieldY, kFieldX + kFieldWidth, kFieldY + kFieldHeight};
  for (C_DXTGA* tga : {&m_tgaSmallBubble, &m_tgaTarget, &m_tgaFlash, &m_atgaDiver[0], &m_atgaDiver[1],
                       &m_atgaDying[0], &m_atgaDying[1]})
    tga->SetArea(&field);
  for (C_DXTGA& fish : m_atgaFish) fish.SetArea(&field);
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "hd000%d.bmp", i);
    LoadGamePicture(m_adibBack[i], RiskPath(name), TRUE);
  }
  const auto picture = [](C_DXBitmap& bmp, const char* name, int x, int y) {
    bmp.Create(RiskPath(name).c_str(), x, y, FALSE);
    bmp.SetColorKey(0, 0, TRUE);
  };
  picture(m_bmpGauge, "time cao.bmp", kFieldX, kFieldY);
  picture(m_bmpGaugeClean, "time cao.bmp", 0, 0);
  picture(m_bmpGaugeBar, "time.bmp", 0, 0);
  picture(m_bmpRect, "rect.bmp", 0, 0);
  picture(m_bmpOval, "OVAL.BMP", 0, 0);
  // Paints the gauge at its full width, 58 + 186 = 244. DrawTime leaves it so until m_bIntroDone
  // is set.
  PaintTimeGauge(m_bmpGauge, m_bmpGaugeClean, m_bmpGaugeBar, kRiskGaugeBase + kRiskGaugeSpan);
  // The play is set up before the introduction because that screen draws this game underneath
  // itself.
  Start();

  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetPicture("data\\event\\sgame\\game_risk\\help.bmp");
  intro.SetReadyAnimation("Data\\event\\SGame\\g2\\ready.flk");
  intro.DoModal();
  m_bIntroDone = 1;
  return 1;
}

void C_GameRisk::Start() {
  m_nFishTimer = 0;
  m_nScore = 0;
  m_nElapsed = 0;
  m_nLength = kPlayMs;
  ClearSprites();
  for (int i = 0; i < 4; ++i) SpawnBubble();
  SpawnTarget();
  SpawnDiver();
}

int C_GameRisk::DoModal() {
  const int code = C_DXDialog::DoModal();
  // The run skips its end hook when the program quits: the cursor comes back here.
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  return code;
}

void C_GameRisk::OnActivate() {
  if (g_pInput) g_pInput->SetMouseVisible(FALSE);
}

// On a program quit nothing is touched here, neither the cursor nor the opener; DoModal brings the
// cursor back in that case.
void C_GameRisk::OnEndModal() {
  if (g_bAppQuit) return;
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  if (m_pNotifyWnd) m_pNotifyWnd->Show(TRUE);
}

void C_GameRisk::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  const int ms = pElapsedMs ? *pElapsedMs : 0;
  // The fish timer runs on every visible update, even when no frame is due. Start leaves it at 0,
  // so the first due frame after some time has passed brings a fish.
  m_nFishTimer -= ms;
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  if (m_nFishTimer < 0) {
    SpawnFish();
    // Adding the interval instead of setting it keeps the overshoot: a timer at -30 goes to 1970,
    // so the fish hold their average pace.
    m_nFishTimer += kFishEveryMs;
  }
  // The order matters: RunStep judges the positions just moved to, and BounceTarget runs last so
  // that its acceleration is not eased before the next move.
  MoveSprites();
  RunStep();
  BounceTarget();
  m_nBackTimer += ms;
  // Changes to the next of four background pictures once more than 50 ms have gathered, and
  // carries the rest over.
  if (m_nBackTimer > kRiskBackMs) {
    m_bmpField.AttachBmp(&m_adibBack[m_nBackFrame]);
    m_bmpField.MoveTo(kFieldX, kFieldY, FALSE);
    m_nBackFrame = (m_nBackFrame + 1) % 4;
    m_nBackTimer -= kRiskBackMs;
  }
  EndStep();
}

void C_GameRisk::ProcessMouse() {
  if (!m_bVisible || !g_pInput) return;
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(2);
  struct_HSPRITE* diver = FindSprite(ID_DIVER);
  if (!diver) return;
  // A speed set here stays until a step or another key changes it.
  const auto face = [&](int facing) {
    if (diver->nUser0 == facing) return;
    diver->nUser0 = facing;
    SetFlicSprite(diver, &m_atgaDiver[facing], 1, -1, 0, 0, 0, 0, 0, 0);
  };
  // One direction at most acts in a call, tried in the order left, right, up, down. A held key
  // whose way is blocked lets the next one be tried. RunStep sets nVY again on each open step but
  // leaves nVX, so a sideways speed outlasts its key while a vertical one has to be held.
  if (g_pInput->IsKeyDown(DIK_LEFT) && !IsMoveBlocked(MOVE_LEFT)) {
    diver->nVX = ToFixed(-kRiskKeySpeed);
    face(1);
  } else if (g_pInput->IsKeyDown(DIK_RIGHT) && !IsMoveBlocked(MOVE_RIGHT)) {
    diver->nVX = ToFixed(kRiskKeySpeed);
    face(0);
  } else if (g_pInput->IsKeyDown(DIK_UP) && !IsMoveBlocked(MOVE_UP)) {
    diver->nVY = ToFixed(-kRiskKeySpeed);
  } else if (g_pInput->IsKeyDown(DIK_DOWN) && !IsMoveBlocked(MOVE_DOWN)) {
    diver->nVY = ToFixed(kRiskKeySpeed);
  } else {
    CDXDialog::ProcessMouse();
  }
}

// Moves the diver by a trial step, measures his inner box and puts him back, so the caller sees no
// change. The shift toward the middle on the other axis lets him slide along an edge: with his
// picture's top at -5 the inner top is 65, under the limit of 70, and he is blocked where he
// stands, but a sideways test adds 12 and gets 77, which passes.
BOOL C_GameRisk::IsMoveBlocked(int direction) {
  struct_HSPRITE* diver = FindSprite(ID_DIVER);
  if (!diver) return TRUE;
  SaveSpriteState(diver);
  const int x = FixedToPixel(diver->nX), y = FixedToPixel(diver->nY);
  const int shiftX = x <= kRiskMiddleX ? kRiskTrialShift : -kRiskTrialShift;
  const int shiftY = y <= kRiskMiddleY ? kRiskTrialShift : -kRiskTrialShift;
  int dx = 0, dy = 0;
  switch (direction) {
    case MOVE_UP:
      dx = shiftX, dy = -kRiskTrialStep;
      break;
    case MOVE_DOWN:
      dx = shiftX, dy = kRiskTrialStep;
      break;
    case MOVE_LEFT:
      dx = -kRiskTrialStep, dy = shiftY;
      break;
    case MOVE_RIGHT:
      dx = kRiskTrialStep, dy = shiftY;
      break;
    // Any value that is not exactly one direction, such as up and left together (5), leaves dx and
    // dy at 0 and tests the present place.
    default:
      break;
  }
  diver->nX += ToFixed(dx);
  diver->nY += ToFixed(dy);
  const RECT inner = RiskBox(*this, diver, kRiskInner, kRiskInner);
  RestoreSpriteState(diver);
  return inner.left < kRiskEdgeLeft || inner.right > kRiskEdgeRight || inner.top < kRiskEdgeTop ||
         inner.bottom > kRiskEdgeBottom;
}

// Settles one step after the sprites have moved: first it replaces a missing target or diver, then
// it sets the diver's rise, then catches and hits, then the edges, and last the exchange of a
// sunken diver.
void C_GameRisk::RunStep() {
  if (!FindSprite(ID_TARGET) && !FindSprite(ID_FLASH)) SpawnTarget();
  if (!FindSprite(ID_DIVER) && !FindSprite(ID_DYING)) SpawnDiver();
  struct_HSPRITE* diver = FindSprite(ID_DIVER);
  if (IsMoveBlocked(GetDirectionBits(diver))) {
    if (diver) diver->nVX = diver->nVY = 0;
  } else {
    diver->nVY = ToFixed(kRiskRise);
  }

  // Catches and hits.
  for (int i = 0; i < GetSpriteCount() && diver;) {
    struct_HSPRITE* s = GetSprite(i);
    if (s == diver) {
      ++i;
      continue;
    }
    if (s->nID == ID_TARGET) {
      // The catching box is the diver's less 35 on every side and moved up 10; the box for fish
      // below is larger, less 30, and moved left 10.
      RECT reach = RiskBox(*this, diver, 35, 35);
      OffsetRect(&reach, 0, -10);
      if (RiskMeet(reach, RiskBox(*this, s, 5, 5))) {
        // SpawnFlash takes its place from the target, so it has to come before the removal.
        SpawnFlash();
        RemoveSprite(s);
        m_nScore += kRiskCatchPoints;
        PlayGameSound("sound\\qianshui01.Wav", g_pGameSound2, 0);
        continue;
      }
    } else if (s->nID >= 0 && s->nID < kFishKinds) {
      RECT body = RiskBox(*this, diver, 30, 30);
      OffsetRect(&body, -10, 0);
      if (RiskMeet(body, RiskBox(*this, s, 20, 10))) {
        // Both spawners look the diver up by id for his place, and the dying one also copies his
        // facing, so he is removed after them. The loop then ends, since its diver is gone.
        SpawnSmallBubble();
        SpawnDyingDiver();
        RemoveSprite(diver);
        PlayGameSound("sound\\yu01.wav", g_pGameSound1, 0);
        break;
      }
    }
    ++i;
  }

  // What left the field goes; the target bounces off the edges and slows down.
  for (int i = 0; i < GetSpriteCount();) {
    struct_HSPRITE* s = GetSprite(i);
    const int w = s->wWidth, h = s->wHeight;
    const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
    // A sprite goes only when it is wholly outside. The target is subject to this too, and the
    // test at the top of the next step then brings a new one.
    if (x < kFieldX - w || x > kFieldX + kFieldWidth || y < kFieldY - h || y > kFieldY + kFieldHeight) {
      RemoveSprite(s);
      continue;
    }
    ++i;
    if (s->nID != ID_TARGET) continue;
    // Partly over an edge, the target turns round and gets an acceleration of 3 in its new
    // direction. The easing below makes that 2 in the same pass, the value a bounce off a sprite
    // also starts with.
    if (x < kFieldX || x > kFieldX + kFieldWidth - w) {
      s->nVX = -s->nVX;
      s->nAX = ToFixed(s->nVX > 0 ? kRiskEdgeAccel : -kRiskEdgeAccel);
    }
    if (y < kFieldY || y > kFieldY + kFieldHeight - h) {
      s->nVY = -s->nVY;
      s->nAY = ToFixed(s->nVY > 0 ? kRiskEdgeAccel : -kRiskEdgeAccel);
    }
    s->nAX = RiskEaseToZero(s->nAX);
    s->nAY = RiskEaseToZero(s->nAY);
    for (LONG* v : {&s->nVX, &s->nVY}) {
      // Once both accelerations are 0, each speed loses a quarter pixel (0x4000) a step. The
      // limits differ by sign: 6 falls in 9 steps to 3.75, while -6 climbs in 12 steps to -3.
      if (s->nAX == 0 && s->nAY == 0) {
        if ((*v >> 16) >= 4)
          *v -= 0x4000;
        else if (*v < ToFixed(-3))
          *v += 0x4000;
      }
      const int whole = *v / 65536;
      // Caps the speed at 20 either way, dropping any fraction: 20.5 becomes 20 and -23 becomes
      // -20.
      if (whole >= kRiskTopSpeed || whole <= -kRiskTopSpeed) *v = ToFixed(whole > 0 ? kRiskTopSpeed : -kRiskTopSpeed);
    }
  }

  // A dying diver that sank to the bottom makes way for a new one.
  if (struct_HSPRITE* dying = FindSprite(ID_DYING)) {
    // The exchange comes when half of his picture is below the field. SpawnDiver runs first
    // because it reads the facing from the dying sprite.
    if (FixedToPixel(dying->nY) > kFieldY + kFieldHeight - dying->wHeight / 2) {
      SpawnDiver();
      RemoveSprite(dying);
    }
  }
}

void C_GameRisk::BounceTarget() {
  struct_HSPRITE* target = FindSprite(ID_TARGET);
  if (!target) return;
  // The box is taken once, so the jumps made in the loop do not change which sprites count as met.
  const RECT box = RiskBox(*this, target, 5, 5);
  for (int i = 0; i < GetSpriteCount(); ++i) {
    const struct_HSPRITE* s = GetSprite(i);
    if (s->nID == ID_TARGET || s->nID == ID_DIVER || !RiskMeet(box, RiskBox(*this, s, 20, 10))) continue;
    // Each sprite met reverses the target again. With two met, a speed of 6 goes to -6 with a jump
    // of -10, then back to 6 with a jump of +10, so the two cancel out. A speed of 0 counts as
    // negative and jumps by -10.
    target->nVX = -target->nVX;
    target->nVY = -target->nVY;
    target->nX += ToFixed(target->nVX > 0 ? kRiskBounceJump : -kRiskBounceJump);
    target->nY += ToFixed(target->nVY > 0 ? kRiskBounceJump : -kRiskBounceJump);
    target->nAX = ToFixed(target->nVX > 0 ? kRiskBounceAccel : -kRiskBounceAccel);
    target->nAY = ToFixed(target->nVY > 0 ? kRiskBounceAccel : -kRiskBounceAccel);
  }
}

void C_GameRisk::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  if (id == ID_BUBBLE) {
    // Start makes the only four bubbles, and each one that ends is followed by a copy, which keeps
    // them going through the play.
    if (struct_HSPRITE* copy = AddSpriteCopy(sprite)) copy->nDelay = 1;
  } else if (id == ID_FLASH) {
    SpawnTarget();
  }
}

// ---------------------------------------------------------------------------
// Spawning

void C_GameRisk::SpawnFish() {
  const int side = plat::rand() % 2;
  const int kind = plat::rand() % kFishKinds;
  const int sign = plat::rand() % 2 == 1 ? 1 : -1;
  // The height lies from -9 to 309, as 0 to 159 is added to or taken from 150.
  const int y = 150 + sign * (plat::rand() % 160);
  C_DXTGA* picture = &m_atgaFish[2 * kind + (side == 1 ? 0 : 1)];
  const int x = side == 1 ? kFieldWidth : 10 - picture->m_nWidth;
  // A fish from the right enters at the field's width and swims left in the stored art. One from
  // the left starts with 10 pixels of its mirrored picture past 0 and swims right, unless the
  // picture is narrower than 10, which makes x positive and sends it left.
  const int speed = side == 1 || x > 0 ? -kRiskFishSpeed : kRiskFishSpeed;
  struct_HSPRITE* fish = AddFlicSpriteInField(kind, picture, x, y);
  fish->nVX = ToFixed(speed);
}

void C_GameRisk::SpawnBubble() {
  const int y = plat::rand() % 300 + 80;
  const int x = plat::rand() % 600;
  AddAnimSpriteInField(ID_BUBBLE, &m_flicBubble, x, y)->nDelay = 1;
}

void C_GameRisk::SpawnTarget() {
  // The sprite is added at (0, 0) first because the start places below depend on its width and
  // height.
  struct_HSPRITE* target = AddFlicSpriteInField(ID_TARGET, &m_tgaTarget, 0, 0);
  target->wLayer = SPRITE_LAYER_TOP;
  const int w = target->wWidth, h = target->wHeight;
  int x = 0, y = 0, vx = 0, vy = 0;
  switch (plat::rand() % 4) {
    case 0:
      vx = 6;
      vy = plat::rand() % 6;
      x = w + 5;
      y = RiskRandBelow(470 - h) + 5;
      break;
    case 1:
      vx = vy = 6;
      x = RiskRandBelow(630 - w) + 5;
      y = h + 2;
      break;
    case 2:
      vx = -6;
      vy = 6;
      x = 635 - w;
      y = RiskRandBelow(470 - h) - 5;
      break;
    default:
      vy = -6;
      vx = -(plat::rand() % 6);
      x = RiskRandBelow(630 - w) + 5;
      y = 475 - h;
      break;
  }
  // The four cases are all moved by the same (40, 30). A 60 by 60 picture in case 0 gets x 65 and
  // y 5 to 414, so it starts at x 105 and y 35 to 444.
  PlaceRiskSprite(target, x + 40, y + 30);
  target->nVX = ToFixed(vx);
  target->nVY = ToFixed(vy);
}

void C_GameRisk::SpawnFlash() {
  const struct_HSPRITE* target = FindSprite(ID_TARGET);
  if (!target) return;
  struct_HSPRITE* flash =
      AddFlicSprite(ID_FLASH, &m_tgaFlash, FixedToPixel(target->nX) - 20, FixedToPixel(target->nY) - 20);
  flash->wLayer = SPRITE_LAYER_TOP;
  flash->nDelay = 1;
}

void C_GameRisk::SpawnDiver() {
  const struct_HSPRITE* dying = FindSprite(ID_DYING);
  const int facing = dying && dying->nUser0 == 1 ? 1 : 0;
  // Removing an old diver first keeps the id unique, which the lookups by id rely on.
  if (struct_HSPRITE* old = FindSprite(ID_DIVER)) RemoveSprite(old);
  const int x = plat::rand() % 350 + 40;
  struct_HSPRITE* diver = AddFlicSpriteInField(ID_DIVER, &m_atgaDiver[facing], x, -40);
  diver->wLayer = SPRITE_LAYER_TOP;
  diver->nVY = ToFixed(kRiskRise);
  diver->nUser0 = facing;
}

void C_GameRisk::SpawnSmallBubble() {
  const struct_HSPRITE* diver = FindSprite(ID_DIVER);
  if (!diver) return;
  struct_HSPRITE* bubble =
      AddFlicSprite(ID_SMALL_BUBBLE, &m_tgaSmallBubble, FixedToPixel(diver->nX) + 30, FixedToPixel(diver->nY) - 10);
  bubble->wLayer = SPRITE_LAYER_TOP;
  bubble->nDelay = 1;
}

void C_GameRisk::SpawnDyingDiver() {
  const struct_HSPRITE* diver = FindSprite(ID_DIVER);
  if (!diver) return;
  const int facing = diver->nUser0 == 1 ? 1 : 0;
  struct_HSPRITE* dying =
      AddFlicSprite(ID_DYING, &m_atgaDying[facing], FixedToPixel(diver->nX), FixedToPixel(diver->nY));
  dying->wLayer = SPRITE_LAYER_TOP;
  dying->nVY = ToFixed(kRiskSink);
  // Kept for SpawnDiver, so that the next diver faces the same way.
  dying->nUser0 = facing;
}

// ---------------------------------------------------------------------------
// Read-outs and the end

int C_GameRisk::Draw() {
  CDXDialog::Draw();
  DrawGame();
  return 0;
}

void C_GameRisk::DrawTime() {
  // Outside the running play the gauge is drawn as last painted: full during the introduction, and
  // frozen once the game is over.
  if (!m_bGameOver && m_bIntroDone)
    PaintTimeGauge(m_bmpGauge, m_bmpGaugeClean, m_bmpGaugeBar,
                   TimeGaugeWidth(m_nElapsed, m_nLength, kRiskGaugeBase, kRiskGaugeSpan));
  m_bmpGauge.Draw();
}

void C_GameRisk::DrawScore() { DrawSeaScore(*this, m_bmpScoreLabel); }

BOOL C_GameRisk::LoadCommonBitmaps() { return LoadSeaCommonBitmaps(*this, m_bmpScoreLabel); }

void C_GameRisk::AddScore(int delta, POINT* at) {
  // The score stops at 0, but the popup shows the whole change: 5 with a delta of -10 gives 0 and
  // a popup of -10. Without a point the popup goes to (0, 0).
  m_nScore = std::max(m_nScore + delta, 0);
  AddPopup(MakePopupSurface(delta, m_dibPopupDigits, false), at ? at->x : 0, at ? at->y : 0);
}

// The code goes to the end screen alone; the game's own dialog closes with 0 whatever it was. The
// return value is the game-over flag from before the call.
int C_GameRisk::EndGame(int code) {
  const BOOL old = m_bGameOver;
  m_bGameOver = 1;
  // While hidden, the game ignores Update and ProcessMouse, so play stands still behind the end
  // screen.
  Show(FALSE);
  CRiskGameEnd end;
  end.Create(0, this, 0, 0);
  end.SetResult(code);
  // Whole division drops the rest: a score of 60 gives 2 badges and 60 reputation.
  end.AddChange(CEndGame::CHANGE_BADGES, m_nScore / 25);
  end.AddChange(PARAM_REPUTATION, m_nScore);
  PlayGameSound("sound\\Y1yxsl.wav", g_pGameSound1, 0);
  end.DoModal();
  Show(TRUE);
  EndDialog(0);
  return old;
}
