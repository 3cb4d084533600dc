/*
 * Plays a catching game as a list of sprites stepped frame by frame. Create loads the art, calls
 * StartPlay and runs the intro before it returns. In a due frame Update may spawn an item, moves
 * the sprites and lets RunStep test them against the runner, while ProcessMouse polls the keys and
 * shifts the runner. A sprite whose time runs out goes to OnSpriteFinished, which may put a
 * changed copy in its place, so the runner is looked up by id and not held as a pointer. A third
 * mark or Escape leads to EndGame, which pays out and closes the dialog.
 */
#include "games/timed/SGame1.h"

#include <cstdio>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"
#include "platform/Rand.h"
#include "screens/activity/WorkEventSettlement.h"

namespace {

constexpr const char* kFolder = "Data\\event\\SGame\\g1\\";
constexpr int kLeft = 2, kRight = 3;  // DirectionIndex of the two running directions
constexpr int kStepPixels = 8;
constexpr int kRunnerStartSpeed = -10;
constexpr int kItemWait = 500;      // ms an item waits at the top
constexpr int kBlastMs = 500;
constexpr int kRecoveryMs = 2000;
constexpr int kFloorY = 430;        // items from here down are gone
constexpr int kHammerInset = 10, kRunnerInset = 10;
constexpr int kWonMoney = 800;
// The panels at the bottom of the screen, and where the read-outs and marks lie in them.
constexpr int kPanelWidth = 800, kPanelHeight = 200, kPanelY = 400;
constexpr int kMarkX = 321, kMarkStep = 53, kMarkY = 89;
constexpr int kTimeX = 184, kTimeStep = 22, kTimeY = 94;
constexpr int kScoreX = 600, kScoreStep = 30, kScoreY = 89;

// SpawnItem reloads the background when this differs from the current stage. After a play that
// left it at 3, the first item of the next play sees stage 0 and loads background.bmp again.
int g_nShownStage = 0;

std::string Path(const char* name) { return std::string(kFolder) + name; }

// Stage by whole seconds played: 0 to 3, every 15 seconds.
int StageOf(int elapsedMs) {
  // Division drops the fraction: 14999 ms is second 14 and stage 0, 15000 ms is stage 1.
  const int s = elapsedMs / 1000;
  return s < 15 ? 0 : s < 30 ? 1 : s < 45 ? 2 : 3;
}

}  // namespace

int CSGame_1::GetShownStage() { return g_nShownStage; }
void CSGame_1::SetShownStage(int stage) { g_nShownStage = stage; }

CSGame_1::CSGame_1() = default;
CSGame_1::~CSGame_1() = default;

// Returns 0 when the frame art, the common bitmaps or an animation fails to load; the results of
// the field and mark pictures are not looked at. StartPlay has to follow the loads, since it
// builds sprites on these animations and reads the runner's start position set here.
BOOL CSGame_1::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (!LoadFrameArt(Path("XX3.bmp"), Path("XX3.flc"))) return 0;
  g_KeyboardMessage.Update();  // a key event left from the opening screen is used up
  if (!LoadCommonBitmaps()) return 0;
  m_bmpField.Create(Path("background.bmp").c_str(), kFieldX, kFieldY, FALSE);
  LoadBackground(Path("XX3.bmp"));

  const RECT field{kFieldX, kFieldY, kFieldX + kFieldWidth, kFieldY + kFieldHeight};
  const auto load = [](C_DXFlic& flic, const char* name, BOOL mirror) {
    return flic.Load(Path(name).c_str(), mirror) != 0;
  };
  // Fills the two entries from one file, the right-hand one mirrored, and stops at the first
  // failure.
  const auto loadRun = [&](C_DXFlic (&flics)[4], const char* name) {
    for (int d : {kLeft, kRight}) {
      if (!load(flics[d], name, d == kRight)) return false;
      flics[d].SetArea(&field);
    }
    return true;
  };
  if (!load(m_flicGoldCoin, "QIAN_JIN.FLC", FALSE) || !load(m_flicSilverCoin, "QIAN_YIN.FLC", FALSE) ||
      !loadRun(m_aflicRun, "Run.flc") || !loadRun(m_aflicSuperRun, "Run_superman.flk") ||
      !load(m_flicBomb, "BOMP.flc", FALSE) || !load(m_flicBlast, "BOMB.FLC", FALSE))
    return 0;
  m_flicBlast.SetPlayFlags(0);
  for (auto [flics, name] : {std::pair{&m_aflicBlackened, "BLACKMAO.FLC"}, {&m_aflicDizzy, "YAO1.FLC"}})
    for (int d : {kLeft, kRight})
      if (!load((*flics)[d], name, d == kRight)) return 0;
  if (!load(m_flicStrawberry, "CAOMEI.flc", FALSE) || !load(m_flicHammer, "langtou.flc", FALSE)) return 0;

  m_abmpMark[0].Create(Path("s_bomb_x.bmp").c_str(), 0, 0, FALSE);
  m_abmpMark[1].Create(Path("s_langtou_x.bmp").c_str(), 0, 0, FALSE);
  for (C_DXBitmap& mark : m_abmpMark) mark.SetColorKey(0, 0, TRUE);
  // ProcessMouse uses the start x as the right limit too, so the runner begins at the right end of
  // its track.
  m_nRunnerStartX = 660;
  m_nRunnerY = 360;
  m_nRunnerMinX = 80;
  m_nRunnerMaxY = 360;
  for (C_DXBitmap* panel : {&m_bmpMarkPanel, &m_bmpTimePanel, &m_bmpScorePanel})
    panel->CreateEmpty(kPanelWidth, kPanelHeight, 0, kPanelY, 0);
  m_bmpMarkPanel.SetColorKey(0, 0, TRUE);
  StartPlay();
  SetNotifyWnd(notify);

  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetPicture("data\\event\\sgame\\g1\\jiejinbi.bmp");
  intro.SetReadyAnimation("Data\\event\\SGame\\g1\\ready.flk");
  intro.DoModal();
  return 1;
}

// ClearSprites comes before CreateRunner so that a new play has one runner, and m_nElapsed is
// reset before SpawnItem, which takes the stage from it. The shown values of -1 differ from the
// starting 0, so the first DrawTime and DrawScore paint.
void CSGame_1::StartPlay() {
  m_nSpawnTimer = 0;
  m_nScore = 0;
  m_nElapsed = 0;
  m_nShownTime = -1;
  m_nShownScore = -1;
  for (int& mark : m_anMarks) mark = -1;
  ClearSprites();
  CreateRunner();
  SpawnItem();
}

void CSGame_1::CreateRunner() {
  auto runner = std::make_unique<struct_HSPRITE>();
  InitAnimSprite(&m_aflicRun[kLeft], ID_RUNNER, runner.get(), TRUE);
  runner->nX = runner->nPrevX = ToFixed(m_nRunnerStartX);
  runner->nY = runner->nPrevY = ToFixed(m_nRunnerY);
  runner->nVX = ToFixed(kRunnerStartSpeed);
  AppendSprite(std::move(runner));
}

int CSGame_1::DoModal() {
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  const int code = CSGameBase::DoModal();
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  return code;
}

void CSGame_1::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CSGameBase::Update(pElapsedMs);
  if (!IsFrameDue(pElapsedMs)) return;
  // The spawn timer runs only in frames that step, by their frame time.
  m_nSpawnTimer += pElapsedMs ? *pElapsedMs : 0;
  // The gap shrinks as the play goes on: 300 ms at the start, 150 ms at 30 s, 5 ms at 59 s.
  const int interval = (60000 - m_nElapsed) / 200;
  if (m_nSpawnTimer > interval) {
    SpawnItem();
    m_nSpawnTimer -= interval;
  }
  // A step spawns one item at most, so once the gap is shorter than a frame the timer grows faster
  // than it is paid off; a backlog above one second is dropped.
  if (m_nSpawnTimer > 1000) m_nSpawnTimer = 0;
  MoveSprites();
  RunStep();
  EndStep();
  // The runner moves only while a key drives it.
  if (struct_HSPRITE* runner = FindSprite(ID_RUNNER)) runner->nVX = 0;
}

void CSGame_1::SpawnItem() {
  const int stage = StageOf(m_nElapsed);
  if (stage != g_nShownStage) {
    g_nShownStage = stage;
    char name[64];
    if (stage == 0)
      std::snprintf(name, sizeof name, "background.bmp");
    else
      std::snprintf(name, sizeof name, "%s%d%s", "background", stage, ".bmp");
    m_bmpField.Create(Path(name).c_str(), kFieldX, kFieldY, FALSE);
  }
  const int k = plat::rand() % 11;
  plat::rand();  // drawn and not used
  const int r = plat::rand() % 10;
  struct Item {
    int id;
    C_DXFlic* animation;
  };
  // Of eleven draws one gives a bomb, one a strawberry, three gold, three silver and three a
  // hammer: entry 2 falls like the other items, entries 9 and 10 are thrown from the left and the
  // right.
  const Item items[11] = {{ID_BOMB, &m_flicBomb},     {ID_STRAWBERRY, &m_flicStrawberry}, {ID_HAMMER, &m_flicHammer},
                          {ID_GOLD, &m_flicGoldCoin}, {ID_GOLD, &m_flicGoldCoin},         {ID_GOLD, &m_flicGoldCoin},
                          {ID_SILVER, &m_flicSilverCoin}, {ID_SILVER, &m_flicSilverCoin}, {ID_SILVER, &m_flicSilverCoin},
                          {ID_HAMMER, &m_flicHammer},     {ID_HAMMER, &m_flicHammer}};
  const Item& item = items[k];
  const int w = item.animation->m_nWidth;
  // An item exactly as wide as the field starts at its left edge: there is no
  // remainder of a division by 0 to draw.
  const int room = kFieldWidth - w;
  const int x = room != 0 ? plat::rand() % room : 0;
  struct_HSPRITE* s = AddAnimSpriteInField(item.id, item.animation, x, 0);
  // When this wait ends, OnSpriteFinished replaces the item with a copy that falls.
  s->nDelay = kItemWait;
  if (k < 9) return;
  // A hammer thrown from a side in an arc: (r * 1.5 + 1) pixels a step across.
  const LONG speed = static_cast<LONG>((3 * r + 2) * 32768);
  s->nX = ToFixed(k == 9 ? kFieldX : kFieldX + kFieldWidth - w);
  s->nY = ToFixed(kFieldY);
  s->nVX = k == 9 ? speed : -speed;
  s->nVY = 0;
  s->nAY = ToFixed(1);
  s->nDelay = -1;
}

void CSGame_1::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  static constexpr int kFallSpeed[4] = {10, 20, 30, 40};
  // The stage counts when the wait ends, not when the item was spawned: one that appears at 14.8 s
  // and is released after 15 s falls at 20.
  const int fall = kFallSpeed[StageOf(m_nElapsed)];
  if (id == ID_RUNNER) {
    const int state = sprite->nState;
    struct_HSPRITE* copy = AddSpriteCopy(FindSprite(ID_RUNNER));
    if (!copy) return;
    // A stunned runner becomes a recovering one for 2000 ms and then a normal one.
    if (state == RUNNER_STUNNED) {
      SetAnimSprite(copy, &m_aflicSuperRun[kLeft], 1, kRecoveryMs, 0, 0, 0, 0, 0, 0);
      copy->nState = RUNNER_RECOVERING;
    } else if (state == RUNNER_RECOVERING) {
      SetAnimSprite(copy, &m_aflicRun[kLeft], 1, -1, 0, 0, 0, 0, 0, 0);
      copy->nState = RUNNER_NORMAL;
    }
    return;
  }
  if (id == ID_BLAST) return;
  if (struct_HSPRITE* copy = AddSpriteCopy(sprite)) copy->nVY = ToFixed(fall);
}

bool CSGame_1::IsStunPicture(const C_BaseWnd* picture) const {
  for (int d : {kLeft, kRight})
    if (picture == &m_aflicBlackened[d] || picture == &m_aflicDizzy[d]) return true;
  return false;
}

bool CSGame_1::IsRunPicture(const C_BaseWnd* picture) const {
  for (int d : {kLeft, kRight})
    if (picture == &m_aflicRun[d] || picture == &m_aflicSuperRun[d]) return true;
  return false;
}

void CSGame_1::Stun(struct_HSPRITE* runner, C_DXFlic (&stun)[4], const char* sound, int mark) {
  PlayGameSound(sound, g_pGameSound2, 0);
  int d = GetDirectionIndex(runner);
  if (d < 0) d = kLeft;
  SetAnimSprite(runner, &stun[d], 0, 1, 0, 0, 0, 0, 0, 0);
  runner->nVX = 0;
  runner->nAX = 0;
  runner->nState = RUNNER_STUNNED;
  // The mark index doubles as the kind of hit: 0 is a bomb and adds the blast, 1 is a hammer and
  // does not.
  if (mark == 0) {
    // Sprite positions are screen pixels while this call takes field pixels, hence the subtraction
    // of the field's corner.
    struct_HSPRITE* blast = AddAnimSpriteInField(ID_BLAST, &m_flicBlast, FixedToPixel(runner->nX) - kFieldX,
                                                 FixedToPixel(runner->nY) - kFieldY);
    blast->nDelay = kBlastMs;
  }
  AddMark(mark);
}

void CSGame_1::RunStep() {
  struct_HSPRITE* runner = FindSprite(ID_RUNNER);
  if (!runner) return;
  RECT runnerBox = *GetSpriteBounds(runner);
  InflateRect(&runnerBox, -kRunnerInset, -kRunnerInset);
  // By index: caught and fallen items leave the list as it is walked.
  for (int i = 0; i < GetSpriteCount();) {
    struct_HSPRITE* s = GetSprite(i);
    const int id = s->nID;
    RECT box = *GetSpriteBounds(s);
    // With the runner's box also shrunk by 10, a hammer has to overlap the runner by more than 20
    // pixels to count.
    if (id == ID_HAMMER) InflateRect(&box, -kHammerInset, -kHammerInset);
    const bool item = id == ID_GOLD || id == ID_SILVER || id == ID_BOMB || id == ID_STRAWBERRY || id == ID_HAMMER;
    if (item && s->nY >= ToFixed(kFloorY)) {
      RemoveSprite(s);
      continue;
    }
    RECT meet{};
    if (id == ID_RUNNER || id == ID_BLAST || !IntersectRect(&meet, &box, &runnerBox)) {
      ++i;
      continue;
    }
    POINT at{FixedToPixel(s->nX), FixedToPixel(s->nY) - 10};
    // The two guards differ: the picture blocks scoring during the stun alone, while the state
    // blocks bombs and hammers through the recovery as well, when coins count again.
    const bool stunned = IsStunPicture(runner->pImage);
    const bool guarded = runner->nState == RUNNER_STUNNED || runner->nState == RUNNER_RECOVERING;
    if (id == ID_GOLD && !stunned) {
      PlayGameSound("sound\\Y5jdjyb.wav", g_pGameSound2, 0);
      AddScore(2, &at);
    } else if (id == ID_STRAWBERRY && !stunned) {
      PlayGameSound("sound\\Y5jdcm.wav", g_pGameSound2, 0);
      AddScore(4, &at);
    } else if (id == ID_SILVER && !stunned) {
      PlayGameSound("sound\\Y5jdjyb.wav", g_pGameSound2, 0);
      AddScore(1, &at);
    } else if (id == ID_BOMB && !guarded) {
      Stun(runner, m_aflicBlackened, "sound\\Y5bzdz.wav", 0);
    } else if (id == ID_HAMMER && !guarded) {
      Stun(runner, m_aflicDizzy, "sound\\chuizi01.wav", 1);
    }
    // An item that touches the runner goes even when it had no effect, such as a coin during a
    // stun. The index stays put because the next sprite moves into this place.
    RemoveSprite(s);
    // AddMark fills the slots from the front, so a value in the last one means three marks.
    if (m_anMarks[kMarks - 1] != -1) {
      EndGame(2);
      return;  // the play is over: nothing later in this step may end it again
    }
  }
}

void CSGame_1::AddMark(int mark) {
  for (int& slot : m_anMarks) {
    if (slot != -1) continue;
    slot = mark;
    break;
  }
  m_bmpMarkPanel.SetColorKey(0, 0, FALSE);
  if (C_DibBmp* panel = m_bmpMarkPanel.GetBmp()) panel->Fill(0, nullptr, 0);
  for (int n = 0; n < kMarks; ++n) {
    if (m_anMarks[n] < 0 || m_anMarks[n] > 1) continue;
    m_abmpMark[m_anMarks[n]].DrawTo(m_bmpMarkPanel.GetSurface(), kMarkX + kMarkStep * n, kMarkY);
  }
  m_bmpMarkPanel.SetColorKey(0, 0, TRUE);
}

void CSGame_1::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bVisible || !g_pInput) return;  // only while the game is shown
  struct_HSPRITE* runner = FindSprite(ID_RUNNER);
  // During a stun the method stops here, so neither the arrows nor Escape act until a run picture
  // is back.
  if (!runner || !IsRunPicture(runner->pImage)) return;
  const bool super = runner->nState == RUNNER_RECOVERING;
  // The bits 4 and 8 are 1 << kLeft and 1 << kRight; a runner already heading the pressed way is
  // left alone. The limit is tested before the step, so from x 84 it still moves to 76.
  if (g_pInput->IsKeyDown(DIK_LEFT) && GetDirectionBit(runner) != 4 && FixedToPixel(runner->nX) > m_nRunnerMinX) {
    runner->nX -= ToFixed(kStepPixels);
    runner->nVX = -ToFixed(kStepPixels);
    SetAnimSprite(runner, super ? &m_aflicSuperRun[kLeft] : &m_aflicRun[kLeft], 1, -1, 0, 0, 0, 0, 0, 0);
  }
  if (g_pInput->IsKeyDown(DIK_RIGHT) && GetDirectionBit(runner) != 8 && FixedToPixel(runner->nX) < m_nRunnerStartX) {
    runner->nX += ToFixed(kStepPixels);
    runner->nVX = ToFixed(kStepPixels);
    SetAnimSprite(runner, super ? &m_aflicSuperRun[kRight] : &m_aflicRun[kRight], 1, -1, 0, 0, 0, 0, 0, 0);
  }
  if (g_pInput->IsKeyDown(DIK_ESCAPE)) EndGame(2);
}

int CSGame_1::Draw() {
  CDXDialog::Draw();
  DrawGame();
  m_bmpMarkPanel.Draw();
  m_bmpTimePanel.Draw();
  m_bmpScorePanel.Draw();
  return 0;
}

void CSGame_1::PaintPanel(C_DXBitmap& panel, C_DibBmp& strip, long long value, int x, int dx, int y) {
  // Clearing first keeps an old digit from staying when the number gets shorter, as from 10 to 9.
  if (C_DibBmp* bmp = panel.GetBmp()) bmp->Fill(0, nullptr, 0);
  DrawDigitText(strip, true, panel.GetSurface(), std::to_string(value), x, dx, y, nullptr);
  panel.SetColorKey(0, 0, TRUE);
}

void CSGame_1::DrawTime() {
  // Compares milliseconds although whole seconds are shown, so it repaints whenever the clock has
  // moved. With a length of 60000, 500 ms played shows 59.
  if (m_nElapsed == m_nShownTime) return;
  m_nShownTime = m_nElapsed;
  PaintPanel(m_bmpTimePanel, m_dibTimeDigits, (static_cast<long long>(m_nLength) - m_nElapsed) / 1000, kTimeX,
             kTimeStep, kTimeY);
}

void CSGame_1::DrawScore() {
  if (m_nScore == m_nShownScore) return;
  m_nShownScore = m_nScore;
  PaintPanel(m_bmpScorePanel, m_dibScoreDigits, m_nScore, kScoreX, kScoreStep, kScoreY);
}

// Hiding the game makes Update and ProcessMouse return at their visibility checks while the end
// screen runs; the dialog closes after it.
int CSGame_1::EndGame(int code) {
  const int old = CSGameBase::EndGame(code);
  Show(FALSE);
  CMoneyGameEnd end;
  end.Create(0, this, 0, 0);
  end.SetResult(2);
  end.AddChange(CEndGame::CHANGE_BADGES, m_nScore / 20);
  end.AddChange(PARAM_MONEY, m_nScore * 10);
  // At 10 a point, 80 points make 800 and do not count as won, while 81 make 810 and do; 81 / 20
  // gives 4 badges.
  if (m_nScore * 10 > kWonMoney) g_bMoneyGameWon = 1;
  PlayGameSound("sound\\Y1yxsl.wav", g_pGameSound1, 0);
  end.DoModal();
  Show(TRUE);
  EndDialog(0);
  return old;
}
