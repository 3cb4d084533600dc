/*
 * Runs a timed game in which mouse clicks throw balls at characters that come up in six holes. A
 * click on the title starts a countdown, after which Play passes the elapsed time to the timers,
 * balls and characters on each update. A click books a Shot; when its timer fires, LaunchShot
 * hands the aim to a free Ball, FlightStep carries it to the target, and Landing tests for a hit
 * and plays the splash. Struck characters change the score and make new ones come faster. When the
 * clock has run out, EndOfGame shows the result and closes the dialog.
 */
#include "games/timed/HitMouseGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "games/timed/EndGame.h"
#include "games/timed/SGameBase.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"

namespace {

const std::string kMouseFolder = "data\\Event\\SGame\\game_mouse\\";
const std::string kMousePrevFolder = "data\\Event\\SGame\\game_prev\\";
const std::string kMouseDigitFolder = "data\\Event\\SGame\\game_ball\\";
constexpr const char* kMouseSignFolder = "Data\\event\\SGame\\g";
constexpr const char* kMouseBackground = "uidata\\pvd\\dig_resource_grid\\XX1.bmp";
constexpr int kMouseCountFrames = 10;  // the counter's last value: each number shows 11 updates
constexpr int kPoseDelayMs = 40;
constexpr int kMinCharacterDelay = 5;
// Where the ball flies straight up, and how near a next point must come to land.
constexpr double kStraightUp = 30, kLandBox = 30, kCloseY = 40, kClimb = 50, kStepSquared = 5000;

// The character types, by character index % 4.
constexpr struct {
  const char* anim;
  const char* hit;
  int delayCut;  // ms off the file's frame delay, 0 for none
  int score;
} kTypes[4] = {{"g.flk", "k02.flk", 70, 2},
               {"m.flk", "k04.flk", 50, 1},
               {"s.flk", "k01.flk", 0, -4},
               {"y.flk", "k03.flk", 110, 3}};

// Hole numbers run from 1 to 6, so hole 1 is entry 0 here; hole 0 means no hole.
constexpr POINT kHolePlace[CHitMouseGame::kHoles] = {{163, 197}, {366, 197}, {572, 197},
                                                     {163, 305}, {366, 305}, {572, 305}};
constexpr RECT kHoleRect[CHitMouseGame::kHoles] = {{163, 197, 243, 277}, {366, 197, 446, 277}, {573, 197, 652, 277},
                                                   {163, 305, 243, 385}, {366, 305, 446, 385}, {572, 305, 652, 385}};
// The poses for the left, middle and right of the screen, and where the middle
// and right parts begin.
constexpr const char* kPoseFiles[CHitMouseGame::kPoses] = {"tou03.flk", "tou01.flk", "tou02.flk"};
constexpr int kMiddleFromX = 290, kRightFromX = 510;

std::string MouseFile(const char* name) { return kMouseFolder + name; }

bool MouseAnimationPlays(C_ImageList& animation) { return animation.GetPlayState() == IMAGELIST_PLAYING; }

// The flics are used again and again, so each start goes back to frame 0.
void StartShown(C_ImageList& animation) {
  animation.Show(TRUE);
  animation.SetFrame(0);
  animation.Play();
}

void LoadKeyedAt(C_DXBitmap& picture, const std::string& file, int x, int y, POINT key) {
  picture.SetColorKey(key.x, key.y, TRUE);
  picture.Create(file.c_str(), x, y, FALSE);
}

BOOL LoadSign(C_DibBmp& sign, const char* name) {
  if (!sign.Attach(MakePathInDir(kMouseSignFolder, "%s", name))) return FALSE;
  const POINT corner{0, 0};
  sign.SetColorKeyAt(&corner);
  return TRUE;
}

}  // namespace

CHitMouseGame::CHitMouseGame() = default;
CHitMouseGame::~CHitMouseGame() = default;

// Types repeat every four characters: character 6 is type 2 and scores -4.
int CHitMouseGame::TypeScore(int character) { return kTypes[character % 4].score; }

POINT CHitMouseGame::HolePlace(int hole) { return hole >= 1 && hole <= kHoles ? kHolePlace[hole - 1] : POINT{0, 0}; }

int CHitMouseGame::HoleAt(POINT p) {
  // PtInRect leaves out the right and bottom edges: (242, 276) is in hole 1, while (243, 276) is
  // in none and gives 0.
  for (int i = 0; i < kHoles; ++i)
    if (PtInRect(&kHoleRect[i], p)) return i + 1;
  return 0;
}

void CHitMouseGame::LoadFlic(C_DXFlic& flic, const std::string& file, int x, int y) {
  flic.Load(file.c_str(), FALSE);
  flic.MoveTo(x, y, FALSE);
  // No looping: a character's descent, the end of a hit or splash and the end of a pose are all
  // noticed by the animation no longer playing.
  flic.SetPlayFlags(0);
}

BOOL CHitMouseGame::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  // Without the two score signs Create gives up here, before the field, timers, balls and
  // characters are set up.
  if (!LoadSign(g_bmpScorePlus, "dd_jia.bmp") || !LoadSign(g_bmpScoreMinus, "dd_jian.bmp")) return 0;
  LoadBackground(kMouseBackground);
  SetPosition(0, 0);
  m_bmpField.Create(MouseFile("di.bmp").c_str(), 0, 0, FALSE);
  m_bmpField.MoveTo(80, 60, FALSE);
  LoadKeyedAt(m_bmpFront, MouseFile("di-2.bmp"), 147, 190, POINT{44, 44});
  LoadKeyedAt(m_bmpTitle, MouseFile("water_ball.bmp"), 80, 60, POINT{0, 0});
  for (int i = 0; i < 3; ++i)
    LoadKeyedAt(m_abmpCount[i], kMousePrevFolder + "DA" + std::to_string(i + 1) + ".bmp", 349, 217, POINT{0, 0});
  LoadFlic(m_flicGo, kMousePrevFolder + "go.flk", 308, 178);
  m_flicGo.SetNotifyWnd(this);
  m_flicGo.Pause();
  LoadKeyedAt(m_abmpSide[0], MouseFile("666-2.bmp"), 80, 60, POINT{0, 0});
  LoadKeyedAt(m_abmpSide[1], MouseFile("666-3.bmp"), 598, 60, POINT{0, 0});
  const int clockX[2] = {194, 230}, scoreX[2] = {510, 550};
  // Each place has its own ten pictures because a picture carries its position; a clock showing 11
  // needs the same digit at x 194 and x 230.
  for (int place = 0; place < 2; ++place) {
    for (int d = 0; d < 10; ++d) {
      char name[MAX_PATH];
      std::snprintf(name, sizeof name, "%s%d%s", kMouseDigitFolder.c_str(), d, ".bmp");
      LoadKeyedAt(m_abmpClockDigit[place][d], name, clockX[place], 84, POINT{1, 0});
      LoadKeyedAt(m_abmpScoreDigit[place][d], name, scoreX[place], 84, POINT{1, 0});
    }
  }
  for (int i = 0; i < kPoses; ++i) {
    C_DXFlic& pose = m_aflicPose[i];
    LoadFlic(pose, MouseFile(kPoseFiles[i]), 353, 428);
    pose.Show(FALSE);
    pose.Pause();
    // A pose may only be made faster: a delay of 100 becomes 40, one of 25 stays. It matters for
    // play, as no new throw is taken while a pose runs.
    pose.SetFrameDelay(std::min<unsigned>(pose.GetFrameDelay(), kPoseDelayMs));
  }
  // The clock starts at 30, kept as two digits that index the pictures directly.
  m_nClockTens = 3;
  m_nClockOnes = 0;
  m_ClockTimer.Create(TIMER_CLOCK, this, 1000, TRUE);
  m_ClockTimer.Pause();
  m_SpawnTimer.Create(TIMER_SPAWN, this, static_cast<unsigned>(m_nSpawnMs), TRUE);
  m_SpawnTimer.Pause();
  for (int i = 0; i < kSlots; ++i) {
    // The timer's id is the shot's index, which OnTimer passes to LaunchShot. Shots and balls
    // share only the number of slots; a shot takes whichever ball is free.
    m_aShot[i].timer.Create(i, this, kShotMs, TRUE);
    m_aShot[i].timer.Pause();
    Ball& ball = m_aBall[i];
    LoadFlic(ball.flight, MouseFile("shui03.flk"), kBallStart.x, kBallStart.y);
    LoadFlic(ball.splash, MouseFile("shui01.flk"), 0, 0);
    LoadFlic(ball.emptySplash, MouseFile("SHUI01A.flk"), 0, 0);
    for (C_DXFlic* flic : {&ball.flight, &ball.splash, &ball.emptySplash}) flic->Show(FALSE);
  }
  for (int i = 0; i < kCharacters; ++i) {
    Character& c = m_aCharacter[i];
    const auto& type = kTypes[i % 4];
    LoadFlic(c.anim, MouseFile(type.anim), 0, 0);
    LoadFlic(c.hit, MouseFile(type.hit), 0, 0);
    for (C_DXFlic* flic : {&c.anim, &c.hit}) {
      flic->Show(FALSE);
      // The delay is made signed before the cut, so a short one cannot wrap round. With a cut of
      // 70, a delay of 100 becomes 30 and one of 60 becomes 5 instead of -10.
      if (type.delayCut > 0)
        flic->SetFrameDelay(static_cast<unsigned>(
            std::max(kMinCharacterDelay, static_cast<int>(flic->GetFrameDelay()) - type.delayCut)));
    }
  }
  return 1;
}

// Phases 0 to 3 give 3, 2, 1 and 0, where 0 stands for the go animation; -1 means that no
// countdown runs.
int CHitMouseGame::CountdownShown() const { return m_bCountdown ? 3 - m_nPhase : -1; }

// ---------------------------------------------------------------------------
// Input

bool CHitMouseGame::AnyPosePlaying() {
  for (C_DXFlic& pose : m_aflicPose)
    if (MouseAnimationPlays(pose)) return true;
  return false;
}

void CHitMouseGame::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonUp(pFlags, pPoint);
  if (!m_bTitle) return;
  m_bTitle = 0;
  m_bCountdown = 1;
  // Resumed here, yet Play hands it time only once m_bPlaying is set, after the countdown. The
  // spawn timer waits for that moment too.
  m_ClockTimer.Resume();
}

void CHitMouseGame::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  // A running throw keeps its pose, even when the mouse moves into another part of the screen.
  if (!pPoint || AnyPosePlaying()) return;
  const int x = pPoint->x;
  int pose = -1;
  if (x >= 0 && x < kMiddleFromX)
    pose = 0;
  else if (x >= kMiddleFromX && x < kRightFromX)
    pose = 1;
  else if (x >= kRightFromX && x <= 800)
    pose = 2;
  // Nothing changes while the mouse stays in the same part: x 289 still belongs to the left pose,
  // x 290 to the middle one.
  if (pose < 0 || m_aflicPose[pose].IsVisible()) return;
  for (int i = 0; i < kPoses; ++i) m_aflicPose[i].Show(i == pose);
  m_nPose = pose;
}

void CHitMouseGame::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  // A click during a running pose is dropped, not kept for later, so the pose's length limits how
  // fast one can throw.
  if (!m_bPlaying || !pPoint || pPoint->y >= kThrowLimitY || AnyPosePlaying()) return;
  const int hole = HoleAt(*pPoint);
  // A pose is chosen by OnMouseMove; until there is one, a click throws nothing.
  if (m_nPose < 0) return;
  StartShown(m_aflicPose[m_nPose]);
  for (Shot& shot : m_aShot) {
    if (shot.pending) continue;
    shot.pending = 1;
    // The hole is looked up at the click itself, but the target is where the flics' top left
    // corner goes, hence the shift by kAim.
    shot.target = POINT{pPoint->x - kAim.x, pPoint->y - kAim.y};
    shot.hole = hole;
    shot.timer.Resume();
    return;
  }
}

void CHitMouseGame::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  const UINT id = *pTimerID;
  // The two named timers are tested first and what is left below kSlots is a shot index, so
  // TIMER_SPAWN and TIMER_CLOCK must stay outside the range 0 to kSlots - 1.
  if (id == TIMER_SPAWN)
    Spawn();
  else if (id == TIMER_CLOCK)
    TickClock();
  else if (id < kSlots)
    LaunchShot(static_cast<int>(id));
}

void CHitMouseGame::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

// ---------------------------------------------------------------------------
// Play

void CHitMouseGame::Spawn() {
  // The limit also lets the loops below end: they draw lots until something is free, so kMaxActive
  // must not exceed the number of holes or of characters.
  if (m_nActive >= kMaxActive) return;
  const auto occupied = [this](int hole) {
    for (const Character& c : m_aCharacter)
      if (c.active && c.hole == hole) return true;
    return false;
  };
  int hole = plat::rand() % kHoles + 1;
  while (occupied(hole)) hole = plat::rand() % kHoles + 1;
  // An active character is passed over even if its hole is already 0, since its hit animation may
  // still be playing.
  int pick = plat::rand() % kCharacters;
  while (m_aCharacter[pick].active) pick = plat::rand() % kCharacters;
  Character& c = m_aCharacter[pick];
  c.active = 1;
  c.hole = hole;
  c.anim.MoveTo(HolePlace(hole).x, HolePlace(hole).y, TRUE);
  StartShown(c.anim);
  ++m_nActive;
}

void CHitMouseGame::TickClock() {
  // The first tick turns 30 into 29 by borrowing from the tens. The 30th shows 0 and the one after
  // it ends the game, so 0 stays in view for a full tick.
  if (m_nClockOnes > 0) {
    --m_nClockOnes;
  } else if (m_nClockTens > 0) {
    --m_nClockTens;
    m_nClockOnes = 9;
  } else {
    EndOfGame();
    return;
  }
  for (auto& digits : m_abmpClockDigit)
    for (C_DXBitmap& digit : digits) digit.Invalidate();
}

void CHitMouseGame::EndOfGame() {
  // The clock is stopped and m_bGameOver set before the modal end screen, so no further tick ends
  // the game again and Draw leaves out the play objects behind it.
  m_ClockTimer.Pause();
  m_bGameOver = 1;
  CEndGame end;
  end.Create(0, this, 0, 0);
  end.SetResult(CEndGame::RESULT_GAMEOVER2);
  end.AddChange(PARAM_CHARM, Score());
  // Points go to charm in full, while badges are a tenth rounded down: 57 points give 5.
  end.AddChange(CEndGame::CHANGE_BADGES, Score() / 10);
  end.DoModal();
  EndDialog(0);
}

void CHitMouseGame::LaunchShot(int shot) {
  if (shot < 0 || shot >= kSlots) return;
  Shot& s = m_aShot[shot];
  for (Ball& ball : m_aBall) {
    if (ball.active) continue;
    ball.active = 1;
    ball.hole = s.hole;
    ball.target = s.target;
    // Only a shot aimed at a hole is tested for a hit on landing. The hole was fixed at the click,
    // but who is in it is looked up when the ball lands.
    ball.hitCheck = s.hole != 0 ? 1 : 0;
    ball.flight.SetPlayFlags(0);
    ball.flight.MoveTo(kBallStart.x, kBallStart.y, TRUE);
    ball.splash.MoveTo(s.target.x, s.target.y, FALSE);
    ball.emptySplash.MoveTo(s.target.x, s.target.y, FALSE);
    ball.splashFlag = 0;
    StartShown(ball.flight);
    s.pending = 0;
    s.timer.Pause();
    s.hole = 0;
    return;
  }
  // Every ball flies: the shot waits for its timer's next turn.
}

POINT CHitMouseGame::NextPoint(POINT from, POINT to) {
  const double x = from.x, y = from.y, tx = to.x, ty = to.y;
  // The target is the default: a ball that is not below its target, and so has no way up to it,
  // gets there in one step unless it is level with it and to its left.
  double nx = tx, ny = ty;
  // Nearly below the target, the ball takes the target's x at once and climbs 50 at a time. From
  // (400, 400) to (410, 200) the next point is (410, 350).
  if (std::fabs(x - tx) < kStraightUp) {
    ny = std::fabs(y - ty) <= kCloseY || y <= ty ? ty : y - kClimb;
  } else {
    // Along the line to the target, a step of the square root of 5000 long. The x
    // distance is 30 or more here.
    const double g = (ty - y) / (tx - x);
    // Solves h * h * (g * g + 1) = 5000 for the x part of the step. From (400, 400) to (200, 200)
    // g is 1 and h is 50, so the next point is (350, 350).
    const double h = std::sqrt(kStepSquared / (g * g + 1));
    if (g > 0 && x > tx) {
      nx = x - h;
      ny = y - g * h;
    } else if (g <= 0 && x < tx) {
      nx = x + h;
      ny = y + g * h;
    }
  }
  // FlightStep looks for exact equality with the target, which rounded steps would seldom meet, so
  // a point within the box is moved onto it.
  if (nx >= tx - kLandBox && nx < tx + kLandBox && ny >= ty - kLandBox && ny < ty + kLandBox) {
    nx = tx;
    ny = ty;
  }
  return POINT{static_cast<LONG>(nx), static_cast<LONG>(ny)};
}

void CHitMouseGame::FlightStep(Ball& ball, int* pElapsedMs) {
  ball.accum += pElapsedMs ? *pElapsedMs : 0;
  // The ball makes one move per call even if several steps are due; only the remainder is carried
  // over.
  const int steps = ball.accum / kBallStepMs;
  ball.accum %= kBallStepMs;
  if (steps < 1) return;
  // Tested before moving, so the ball stands on its target for one step before it counts as
  // landed.
  if (ball.flight.GetX() == ball.target.x && ball.flight.GetY() == ball.target.y) {
    ball.flight.SetPlayFlags(0);
    ball.flight.Show(FALSE);
    ball.landed = 1;
    ball.justLanded = 1;
    return;
  }
  const POINT next = NextPoint(POINT{ball.flight.GetX(), ball.flight.GetY()}, ball.target);
  ball.flight.MoveTo(next.x, next.y, TRUE);
}

bool CHitMouseGame::HitTest(Ball& ball) {
  for (int i = 0; i < kCharacters; ++i) {
    Character& c = m_aCharacter[i];
    if (!c.active || c.hole != ball.hole) continue;
    // The flag picks the splash: 1 for a hit or a throw at no hole, 0 for a hole with nobody in
    // it, which gets emptySplash.
    ball.splashFlag = 1;
    c.struck = 1;
    c.anim.Show(FALSE);
    const POINT at = HolePlace(c.hole);
    c.hit.MoveTo(at.x, at.y, TRUE);
    StartShown(c.hit);
    ChangeScore(TypeScore(i), at);
    c.hole = 0;  // no second ball strikes it; another may come up in the hole
    return true;
  }
  return false;
}

void CHitMouseGame::Landing(Ball& ball, int* pElapsedMs) {
  C_DXFlic& splash = ball.splashFlag ? ball.splash : ball.emptySplash;
  // The first call after the landing does the hit test and starts the splash below. Later calls
  // come here until the splash has played, then clear the ball so that LaunchShot can take it
  // again.
  if (!ball.justLanded) {
    splash.Update(pElapsedMs);
    if (MouseAnimationPlays(splash)) return;
    splash.Show(FALSE);
    ball.active = ball.landed = ball.hitCheck = ball.justLanded = ball.splashFlag = 0;
    ball.hole = 0;
    ball.accum = 0;
    return;
  }
  ball.justLanded = 0;
  if (ball.hitCheck) {
    HitTest(ball);
    ball.hitCheck = 0;
  } else {
    ball.splashFlag = 1;  // aimed at no hole
  }
  StartShown(ball.splashFlag ? ball.splash : ball.emptySplash);
}

void CHitMouseGame::ChangeScore(int delta, POINT at) {
  m_nScoreOnes += delta;
  // One borrow is enough since no type takes off more than 4: 12 - 4 gives -2, then 0 tens and 8
  // ones. With no tens left the score stops at 0.
  if (m_nScoreOnes < 0) {
    if (m_nScoreTens > 0) {
      --m_nScoreTens;
      m_nScoreOnes += 10;
    } else {
      m_nScoreOnes = 0;
    }
  }
  // From 18, a 3 makes 11 ones, which become 2 tens and 1 one.
  if (m_nScoreOnes > 9) {
    m_nScoreTens += m_nScoreOnes / 10;
    m_nScoreOnes %= 10;
  }
  // Two digits: the score stops at 99.
  if (m_nScoreTens > 9) m_nScoreTens = m_nScoreOnes = 9;
  if (C_DXBitmap* picture = MakeScorePopup(delta, std::string())) {
    picture->MoveTo(at.x, at.y, TRUE);
    picture->Invalidate();
    // The list owns the popup from here on, and removing the entry in Play deletes it.
    m_aRemarks.push_back(remark{std::unique_ptr<C_DXBitmap>(picture), kRemarkMs});
  }
  for (auto& digits : m_abmpScoreDigit)
    for (C_DXBitmap& digit : digits) digit.Invalidate();
}

void CHitMouseGame::HandleCharacter(Character& c, int* pElapsedMs) {
  if (c.struck) {
    c.hit.Update(pElapsedMs);
    if (MouseAnimationPlays(c.hit)) return;
    c.active = c.struck = 0;
    c.hit.Show(FALSE);
    --m_nActive;
    // Any struck character shortens the spawn time, the one with the negative score included;
    // those that go down unstruck leave it as it is.
    if (m_nSpawnMs > kSpawnMinMs) {
      m_nSpawnMs -= kSpawnStepMs;
      m_SpawnTimer.Start(static_cast<unsigned>(m_nSpawnMs), FALSE);
      m_SpawnTimer.Resume();
    }
    return;
  }
  c.anim.Update(pElapsedMs);
  if (MouseAnimationPlays(c.anim)) return;
  // It went down unstruck.
  c.active = 0;
  c.hole = 0;
  c.anim.Show(FALSE);
  --m_nActive;
}

// ---------------------------------------------------------------------------
// The frame

void CHitMouseGame::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bCountdown) Countdown(pElapsedMs);
  // Not an else branch: when Countdown ends the go animation, play begins in the same update.
  if (m_bPlaying) Play(pElapsedMs);
}

// Counts updates, not time: each number shows for 11 updates.
void CHitMouseGame::Countdown(int* pElapsedMs) {
  // The go animation was started on entering phase 3, so finding it stopped means that it has run
  // to its end.
  if (m_nPhase == 3) {
    if (!MouseAnimationPlays(m_flicGo)) {
      m_flicGo.Show(FALSE);
      m_bPlaying = 1;
      m_bCountdown = 0;
      m_SpawnTimer.Resume();
      AddDirtyRect(nullptr);
    }
    m_flicGo.Update(pElapsedMs);
  }
  // Ten updates only count up and the eleventh moves to the next phase.
  if (m_nCountFrames < kMouseCountFrames) {
    ++m_nCountFrames;
    return;
  }
  m_nCountFrames = 0;
  AddDirtyRect(nullptr);
  if (m_nPhase == 2) {
    m_nPhase = 3;
    m_flicGo.Play();
  } else if (m_nPhase == 1) {
    m_nPhase = 2;
  } else if (m_nPhase == 0) {
    m_nPhase = 1;
  }
}

void CHitMouseGame::Play(int* pElapsedMs) {
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  m_SpawnTimer.Update(pElapsedMs);
  m_ClockTimer.Update(pElapsedMs);
  // Marked before the removal, so that the place of a remark about to go is repainted as well. Its
  // time is taken off last, which leaves a used-up remark in the list until the next call.
  for (remark& r : m_aRemarks) r.picture->Invalidate();
  std::erase_if(m_aRemarks, [](const remark& r) { return r.left <= 0; });
  for (remark& r : m_aRemarks) r.left -= elapsed;
  for (C_DXFlic& pose : m_aflicPose)
    if (pose.IsVisible()) pose.Update(pElapsedMs);
  for (int i = 0; i < kSlots; ++i) {
    // Only a pending shot gets time, so the delay starts at the click.
    if (m_aShot[i].pending) m_aShot[i].timer.Update(pElapsedMs);
    Ball& ball = m_aBall[i];
    if (!ball.active) continue;
    if (ball.landed)
      Landing(ball, pElapsedMs);
    else
      FlightStep(ball, pElapsedMs);
  }
  // Characters come after the balls, so one whose animation would end on this update can still be
  // struck by a ball landing now.
  for (Character& c : m_aCharacter)
    if (c.active) HandleCharacter(c, pElapsedMs);
}

int CHitMouseGame::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpField.Draw();
  if (m_bTitle) m_bmpTitle.Draw();
  // The countdown: "3", "2", "1", then "go".
  if (const int shown = CountdownShown(); shown >= 1 && shown <= 3)
    m_abmpCount[shown - 1].Draw();
  else if (shown == 0)
    m_flicGo.Draw();
  if (!m_bPlaying || m_bGameOver) return 0;
  for (C_DXBitmap& side : m_abmpSide) side.Draw();
  // No leading zero: 7 is drawn as a single digit.
  if (m_nClockTens != 0) m_abmpClockDigit[0][m_nClockTens].Draw();
  m_abmpClockDigit[1][m_nClockOnes].Draw();
  if (m_nScoreTens != 0) m_abmpScoreDigit[0][m_nScoreTens].Draw();
  m_abmpScoreDigit[1][m_nScoreOnes].Draw();
  for (Character& c : m_aCharacter) {
    if (!c.active) continue;
    if (c.struck)
      c.hit.Draw();
    else
      c.anim.Draw();
  }
  // Drawn over the characters but under the remarks, balls and poses, so the order of these blocks
  // decides what hides what.
  m_bmpFront.Draw();
  if (g_lpDD && g_lpDD->GetBackBuffer())
    for (remark& r : m_aRemarks) r.picture->DrawAlpha(g_lpDD->GetBackDesc(), r.left / 100 - 9);
  for (Ball& ball : m_aBall) {
    if (!ball.active) continue;
    if (ball.landed)
      (ball.splashFlag ? ball.splash : ball.emptySplash).Draw();
    else
      ball.flight.Draw();
  }
  for (C_DXFlic& pose : m_aflicPose)
    if (pose.IsVisible()) pose.Draw();
  return 0;
}
