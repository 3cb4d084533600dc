/*
 * Runs a timed maze chase: a glove steered with the arrow keys collects hearts between square
 * pillars while up to four monsters hunt it. StartPlay lays out the sprites; then, for every frame
 * that is due, Update has the monsters choose their way, moves the sprites and lets RunStep settle
 * walls, stones and contacts with the glove. Some hearts hide powers, bonuses or a stone, and the
 * sprite's current picture tells whether the item is still unopened. Timed effects live on the
 * glove sprite itself: its state names the effect, its delay times it, and OnSpriteFinished undoes
 * it. Catching the last counted heart, meeting a monster or pressing Escape leads to EndGame,
 * which acts once per play.
 */
#include "games/timed/SGame3.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrevInter.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kGloveFolder = "Data\\event\\SGame\\g3\\";
constexpr int kGloveTrialSpeed = 10;
// The inset shrinks a sprite's box on each side, so it may overlap a pillar by a few pixels. The
// reach extends a monster's box again, but just on the side it is heading for.
constexpr int kGloveInset = 5, kGloveMonsterReach = 10;
constexpr int kGloveMonstersWaitMs = 1000;
constexpr int kGloveAlignSlack = 10;
constexpr int kGloveWordMs = 1000;
constexpr int kHeartsDigitX = 670, kHeartsDigitStep = 30, kBigHeartsY = 223, kSmallHeartsY = 272;
constexpr int kGloveTimeX = 188, kGloveScoreX = 500, kGloveReadoutStep = 40, kGloveTimeY = 488, kGloveScoreY = 487;
constexpr int kGloveScreenWidth = 800, kGloveScreenHeight = 600;
constexpr double kGloveQuickStartFactor = 1.3;
// This is 1 / 1.3, so it cancels the quick start: 3 * 1.3 = 3.9 pixels a step, and 3.9 * 0.769 is
// 3 again, apart from truncation in 16.16.
constexpr double kGloveQuickStartEnd = 0.7692307692307692;
// Indexed by id - ID_BONUS, in the same order as m_aflicLucky; keep the two in step.
constexpr int kGloveBonusPoints[4] = {5, 10, 20, 30};

std::string GlovePath(const std::string& name) { return kGloveFolder + name; }

// IntersectRect gives 0 for boxes that merely share an edge, so touching without overlap does not
// count as meeting.
bool GloveBoxesMeet(const RECT& a, const RECT& b) {
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != 0;
}

RECT GloveInsetBox(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x + kGloveInset, y + kGloveInset, x + s->wWidth - kGloveInset, y + s->wHeight - kGloveInset};
}

// The pillar of a column and row.
RECT GlovePillar(int column, int row) {
  const int x = CSGame_3::kPillarX + CSGame_3::kPillarStep * column;
  const int y = CSGame_3::kPillarY + CSGame_3::kPillarStep * row;
  return RECT{x, y, x + CSGame_3::kPillarSize, y + CSGame_3::kPillarSize};
}

// Whether the box meets one of the four pillars around the cell (column, row).
bool GloveMeetsPillars(const RECT& box, int column, int row) {
  // A sprite in cell (0, 0) is tested against pillars (0, 0), (1, 0), (0, 1) and (1, 1), which is
  // enough because the cell comes from the sprite's own position.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (GloveBoxesMeet(box, GlovePillar(column + i, row + j))) return true;
  return false;
}

// (x - 110) / 62 and (y - 143) / 62, toward zero.
int GlovePillarColumn(const struct_HSPRITE* s) {
  // Truncation makes column 0 wider than the others: x 83 gives -27 / 62 = 0 and x 171 gives 61 /
  // 62 = 0, while x 172 gives 1. Column -1 starts at x 48.
  return (FixedToPixel(s->nX) - CSGame_3::kPillarX) / CSGame_3::kPillarStep;
}
int GlovePillarRow(const struct_HSPRITE* s) {
  return (FixedToPixel(s->nY) - CSGame_3::kPillarY) / CSGame_3::kPillarStep;
}

void GloveGoBack(struct_HSPRITE* s) {
  s->nX = s->nPrevX;
  s->nY = s->nPrevY;
}

// A velocity of `speed` (16.16) in a direction bit.
void GloveAim(struct_HSPRITE* s, int direction, LONG speed) {
  // Direction bits are 1 up, 2 down, 4 left and 8 right. One axis is always cleared, so the sprite
  // never moves diagonally, and any other value stops it.
  s->nVX = direction == 4 ? -speed : direction == 8 ? speed : 0;
  s->nVY = direction == 1 ? -speed : direction == 2 ? speed : 0;
}

// Takes a single bit. A combination of bits, or 0, falls into the default and gives 4.
int GloveOpposite(int direction) {
  switch (direction) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 4:
      return 8;
    default:
      return 4;
  }
}

// The four monster ids are consecutive, so id - ID_MONSTER also picks the row of m_aflicMonster.
bool IsGloveMonster(int id) { return id >= CSGame_3::ID_MONSTER && id < CSGame_3::ID_MONSTER + 4; }

}  // namespace

CSGame_3::CSGame_3() = default;
CSGame_3::~CSGame_3() = default;

// The arguments are not used. The art must load before StartPlay, which hands pointers to the
// loaded animations to the sprites. The introduction panel then runs modally, so Create returns
// after it has closed, with the board already laid out.
BOOL CSGame_3::Create(int, C_BaseWnd*, int, int) {
  if (!LoadFrameArt(GlovePath("XX5.bmp"), GlovePath("XX1.flc"))) return 0;
  if (g_pInput) g_pInput->Poll();
  if (!LoadCommonBitmaps()) return 0;
  m_bmpField.Create(GlovePath("background.bmp").c_str(), kFieldX, kFieldY, FALSE);
  LoadBackground(GlovePath("XX5.bmp"));
  if (!LoadAnimations()) return 0;
  StartPlay();

  CS_Game_PrevInter panel;
  panel.Create(0, this, 0, 0);
  panel.SetBackgroundPicture("Data\\EVENT\\SGame\\g3\\XX5.bmp", 0, 0, FALSE, 0, 0);
  panel.AddBitmap("Data\\EVENT\\SGame\\g3\\aixin.bmp", 80, 60, 0, 0, 0, nullptr);
  panel.DoModal();
  return 1;
}

// Stops at the first animation that fails to load and returns 0, which makes Create fail too.
BOOL CSGame_3::LoadAnimations() {
  const auto load = [](C_DXFlic& flic, const std::string& name, BOOL mirror = FALSE) {
    return flic.Load(GlovePath(name).c_str(), mirror) != 0;
  };
  const std::string hand = "shoutaoflc\\", word = "word\\", boss = "little boss\\";
  static constexpr const char* kHands[4] = {"HAND_U.FLC", "HAND_D.FLC", "HAND_L.FLC", "HAND_R.FLC"};
  for (int d = 0; d < 4; ++d)
    if (!load(m_aflicHand[d], hand + kHands[d])) return 0;
  const std::pair<C_DXFlic*, std::string> powers[] = {
      {&m_flicFast, hand + "Shoutao_kuai.flc"},    {&m_flicFastWord, word + "Shoutao_kuaif.flc"},
      {&m_flicSlow, hand + "shoutao_man.flc"},     {&m_flicSlowWord, word + "shoutao_manf.flc"},
      {&m_flicClockStop, hand + "Time_stop.flc"},  {&m_flicClockStopWord, word + "Time_stopf.flc"},
      {&m_flicFreeze, hand + "game_stop.flc"},     {&m_flicFreezeWord, word + "game_stopf.flc"},
      {&m_flicLoveGrow, hand + "love-grow.flc"},   {&m_flicLoveDegrow, hand + "love-degrow.flc"},
      {&m_flicStoneGrow, hand + "grow_stone.flc"}, {&m_flicStone, hand + "STONE1s.FLC"},
  };
  for (const auto& [flic, name] : powers)
    if (!load(*flic, name)) return 0;
  // Up, down and left of each monster; right is left mirrored.
  static constexpr const char* kMonsterFiles[4][3] = {{"daimao3.flc", "daimao2.flc", "daimao1.flc"},
                                                      {"hangyin3.flc", "hangyin2.flc", "hangyin1.flc"},
                                                      {"xiaohou3.flc", "xiaohou2.flc", "xiaohou1.flc"},
                                                      {"YAZUISHOU3.flc", "YAZUISHOU2.flc", "YAZUISHOU.flc"}};
  for (int m = 0; m < 4; ++m) {
    // File order is up, down, left. Index 3, right, reuses file 2 with the mirror flag set.
    // MoveMonsters reads this array through DirectionIndex, so the order here must match it.
    for (int d = 0; d < 4; ++d)
      if (!load(m_aflicMonster[m][d], boss + kMonsterFiles[m][d < 3 ? d : 2], d == 3)) return 0;
  }
  if (!load(m_flicBigHeart, hand + "HEART1.FLC") || !load(m_flicSmallHeart, hand + "HEART1S.FLC")) return 0;
  static constexpr const char* kLucky[4] = {"Lucky5.flc", "Lucky10.flc", "Lucky20.flc", "Lucky30.flc"};
  for (int i = 0; i < 4; ++i)
    if (!load(m_aflicLucky[i], hand + kLucky[i])) return 0;
  return 1;
}

void CSGame_3::StartPlay() {
  m_aptHeart.clear();
  m_aptSpecial.clear();
  m_aptCorner.clear();
  // Nine columns from x 83 (145 - 62) to 579 (145 + 7 * 62) by six rows give 54 cells. The start
  // cell gets no heart.
  for (int i = -1; i <= 7; ++i)
    for (int y : {116, 178, 240, 302, 364, 426}) {
      const POINT at{145 + kPillarStep * i, y};
      if (at.x != m_ptStart.x || at.y != m_ptStart.y) m_aptHeart.push_back(at);
    }
  // These spots lie on the heart grid, because the layout below finds them by comparing
  // coordinates exactly.
  for (int x : {83, 331, 579})
    for (int y : {116, 302, 426})
      if (x != m_ptStart.x || y != m_ptStart.y) m_aptSpecial.push_back(POINT{x, y});
  // Corner k is the starting place of monster k.
  m_aptCorner = {{83, 116}, {579, 116}, {83, 426}, {579, 426}};
  m_ptStart = POINT{331, 302};

  m_nBigHearts = m_nSmallHearts = m_nHeartsCaught = m_nHeartsTarget = 0;
  m_bFrozen = 0;
  m_nMonsterSpeed = 3;
  m_nGloveSpeed = 3;
  m_nScore = 0;
  m_nElapsed = 0;
  m_bEnded = false;
  ClearSprites();

  AddAnimSprite(ID_GLOVE, HandFor(1), m_ptStart.x, m_ptStart.y);
  // Each monster is drawn separately, so a play can have anything from none to four of them.
  for (int k = 0; k < 4; ++k)
    if (plat::rand() % 2 == 1)
      AddAnimSprite(ID_MONSTER + k, &m_aflicMonster[k][DirectionIndex(1)], m_aptCorner[k].x, m_aptCorner[k].y);

  // ID_FAST fills two of the eight places, so it is drawn twice as often as any other item.
  static constexpr int kItemOfDraw[8] = {ID_FAST, ID_SLOW,  ID_CLOCK_STOP, ID_FREEZE,
                                         ID_FAST, ID_STONE, ID_BONUS,      ID_BONUS + 1};
  for (const POINT& at : m_aptHeart) {
    const bool special = std::find_if(m_aptSpecial.begin(), m_aptSpecial.end(),
                                      [&](const POINT& p) { return p.x == at.x && p.y == at.y; }) != m_aptSpecial.end();
    // Ordinary cells get a small heart, which counts towards the target that wins the game.
    if (!special) {
      AddAnimSprite(ID_SMALL_HEART, &m_flicSmallHeart, at.x, at.y);
      ++m_nHeartsTarget;
      continue;
    }
    int id = kItemOfDraw[plat::rand() % 8];
    // An item already on the board is not placed twice; the repeated draw becomes a real big heart
    // instead.
    if (FindSprite(id)) id = ID_BIG_HEART;
    // Whatever its id, a special item starts with the big heart picture, so the player cannot tell
    // them apart. ShowsHeart later relies on this picture to know that the item is unopened.
    AddAnimSprite(id, &m_flicBigHeart, at.x, at.y);
    // Powers, bonuses and the stone stay out of the target, so the play can be won without
    // touching them.
    if (id == ID_BIG_HEART) ++m_nHeartsTarget;
  }
}

// The notify window is hidden during the run and shown again afterwards, except when the
// application is quitting.
int CSGame_3::DoModal() {
  C_BaseWnd* notify = m_pNotifyWnd;
  if (notify) notify->Show(FALSE);
  const int code = C_DXDialog::DoModal();
  if (notify && !g_bAppQuit) notify->Show(TRUE);
  return code;
}

void CSGame_3::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CSGameBase::Update(pElapsedMs);
  // After the end of the play (a time-out just now) the step does not run.
  if (m_bEnded || !IsFrameDue(pElapsedMs)) return;
  // Monsters stand still for the first second and during a freeze. They choose their velocity
  // before MoveSprites applies it, and RunStep then corrects the new positions.
  if (m_nElapsed > kGloveMonstersWaitMs && !m_bFrozen) MoveMonsters();
  MoveSprites();
  RunStep();
  EndStep();
}

// ---------------------------------------------------------------------------
// Blocking and movement

bool CSGame_3::ShowsHeart(const struct_HSPRITE* item) const { return item->pImage == &m_flicBigHeart; }

// Tests the sprite where it stands now, so callers first step it forward on trial. On a pillar hit
// it also puts the sprite back to its previous position; both callers save the sprite's state
// beforehand and restore it when the answer is 1.
BOOL CSGame_3::IsBlocked(struct_HSPRITE* sprite, bool monster) {
  RECT box = GloveInsetBox(sprite);
  if (monster) {
    const int d = GetDirectionBits(sprite);
    if (d & 4) box.left -= kGloveMonsterReach;
    if (d & 8) box.right += kGloveMonsterReach;
    if (d & 1) box.top -= kGloveMonsterReach;
    if (d & 2) box.bottom += kGloveMonsterReach;
  }
  const int column = GlovePillarColumn(sprite), row = GlovePillarRow(sprite);
  // Outside the grid counts as blocked: row -1 begins at y 81, column -2 at x -14.
  if (column < -1 || row < 0) return 1;
  if (GloveMeetsPillars(box, column, row)) {
    GloveGoBack(sprite);
    return 1;
  }
  for (int i = 0; i < GetSpriteCount(); ++i) {
    const struct_HSPRITE* s = GetSprite(i);
    // A stone still disguised as a heart blocks nothing; it becomes an obstacle once it starts to
    // grow.
    if (s == sprite || s->nID != ID_STONE || ShowsHeart(s)) continue;
    if (GloveBoxesMeet(*GetSpriteBounds(s), box)) return 1;
  }
  return 0;
}

// Steers the glove by trial: a turn is taken if a step that way is free, otherwise the glove keeps
// its old course and the held key is tried again on the next call. While m_bFrozen is set no key
// works, Escape included.
void CSGame_3::ProcessMouse() {
  if (!m_bVisible || m_bFrozen || !g_pInput) return;
  struct_HSPRITE* glove = FindSprite(ID_GLOVE);
  if (!glove) return;
  static constexpr struct { int key, direction; } kGloveArrows[] = {{203, 4}, {205, 8}, {200, 1}, {208, 2}};
  // The direction is read afresh for each arrow, so with two keys held and both ways open, the
  // later one in the table decides.
  for (const auto& arrow : kGloveArrows) {
    if (!g_pInput->IsKeyDown(arrow.key)) continue;
    const int d = arrow.direction;
    const int moving = GetDirectionBits(glove);
    if (moving & d) continue;
    // The trial changes velocity, picture and position, so the state is saved here and restored
    // before the real turn is made.
    SaveSpriteState(glove);
    GloveAim(glove, d, ToFixed(kGloveTrialSpeed));
    glove->pImage = HandFor(d);
    StepSpriteForward(glove);
    const BOOL blocked = IsBlocked(glove, false);
    RestoreSpriteState(glove);
    if (blocked) continue;
    // Reversing, or turning under a fast or slow power, uses the plain speed. The power must keep
    // its state and must not be replaced by a quick start.
    if (glove->nState == GLOVE_FAST || glove->nState == GLOVE_SLOW || moving == GloveOpposite(d)) {
      GloveAim(glove, d, ToFixed(m_nGloveSpeed));
      SetAnimSprite(glove, HandFor(d), 1, -1, 0, 0, 0, 0, 0, 0);
    } else {
      // A start from rest or a turn round a corner runs at 1.3 times the speed for kQuickStartMs;
      // OnSpriteFinished brings it back to normal.
      GloveAim(glove, d, static_cast<LONG>(ToFixed(m_nGloveSpeed) * kGloveQuickStartFactor));
      SetAnimSprite(glove, HandFor(d), 1, kQuickStartMs, 0, 0, 0, 0, 0, 0);
      glove->nState = GLOVE_QUICK_START;
    }
  }
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(2);
}

// A monster's nState holds the direction it wants to go, as a direction bit. Each call tries that
// direction and may choose another for the next call, so a turn takes effect one step later.
void CSGame_3::MoveMonsters() {
  const struct_HSPRITE* glove = FindSprite(ID_GLOVE);
  if (!glove) return;
  const int gx = FixedToPixel(glove->nX), gy = FixedToPixel(glove->nY);
  const LONG speed = ToFixed(m_nMonsterSpeed);
  for (int i = 0; i < GetSpriteCount(); ++i) {
    struct_HSPRITE* s = GetSprite(i);
    if (!IsGloveMonster(s->nID)) continue;
    const int group = s->nID - ID_MONSTER;
    const int mx = FixedToPixel(s->nX), my = FixedToPixel(s->nY);
    SaveSpriteState(s);
    const bool horizontal = (s->nState & (4 | 8)) != 0;
    // With no direction yet, the monster picks one towards the glove, sideways first, and starts
    // moving on the next call.
    if (!horizontal && !(s->nState & (1 | 2))) {
      s->nState = mx < gx ? 8 : mx > gx ? 4 : my < gy ? 2 : my > gy ? 1 : s->nState;
      continue;
    }
    const int d = horizontal ? ((s->nState & 4) ? 4 : 8) : ((s->nState & 1) ? 1 : 2);
    GloveAim(s, d, speed);
    SetAnimSprite(s, &m_aflicMonster[group][DirectionIndex(d)], 1, -1, 0, 0, 0, 0, 0, 0);
    StepSpriteForward(s);
    // Across the way the monster goes, towards the glove.
    const int across = horizontal ? (my < gy ? 2 : 1) : (mx < gx ? 8 : 4);
    const int off = horizontal ? std::abs(my - gy) : std::abs(mx - gx);
    // If blocked, the monster gets its old course back. If free, the trial step is undone but the
    // new velocity stays, for MoveSprites to apply. It then plans to turn if the glove is more
    // than 10 pixels off sideways: 8 off keeps the heading, 60 off turns.
    if (IsBlocked(s, true)) {
      RestoreSpriteState(s);
    } else {
      StepSpriteBack(s);
      if (off > kGloveAlignSlack) s->nState = across;
    }
    // Catches a turn that failed. A monster running right that wants to go down but hits a pillar
    // gets its rightward velocity back, so nVY is 0 and it wants to go sideways again, towards the
    // glove.
    if ((horizontal ? s->nVX : s->nVY) == 0) s->nState = across;
  }
}

// ---------------------------------------------------------------------------
// The step

void CSGame_3::KeepOutOfPillars(struct_HSPRITE* s) {
  // Undoes a step into a pillar first, then clamps to the playing area. The right and bottom
  // limits allow for the sprite's size, and a coordinate already inside keeps its fraction.
  if (GloveMeetsPillars(GloveInsetBox(s), GlovePillarColumn(s), GlovePillarRow(s))) GloveGoBack(s);
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  int nx = x, ny = y;
  if (ny < kAreaTop) ny = kAreaTop;
  if (ny > kAreaBottom - s->wHeight) ny = kAreaBottom - s->wHeight;
  if (nx < kAreaLeft) nx = kAreaLeft;
  if (nx > kAreaRight - s->wWidth) nx = kAreaRight - s->wWidth;
  if (nx != x) s->nX = ToFixed(nx);
  if (ny != y) s->nY = ToFixed(ny);
}

// Changing the picture is what turns the disguised heart into an obstacle, since ShowsHeart is
// false from here on.
void CSGame_3::GrowStone(struct_HSPRITE* stone) { SetAnimSprite(stone, &m_flicStoneGrow, 0, 1, 0, 0, 0, 0, 0, 0); }

// Opens a power: the item plays its own animation once and a word appears mid-screen for a second.
// Clock stop is the default choice and has no branch below, because its effect begins in
// OnSpriteFinished when the animation ends.
void CSGame_3::TakePower(struct_HSPRITE* item, struct_HSPRITE* glove) {
  C_DXFlic* animation = &m_flicClockStop;
  C_DXFlic* word = &m_flicClockStopWord;
  if (item->nID == ID_FAST) animation = &m_flicFast, word = &m_flicFastWord;
  if (item->nID == ID_SLOW) animation = &m_flicSlow, word = &m_flicSlowWord;
  if (item->nID == ID_FREEZE) animation = &m_flicFreeze, word = &m_flicFreezeWord;
  SetAnimSprite(item, animation, 0, 1, 0, 0, 0, 0, 0, 0);
  struct_HSPRITE* shown = AddAnimSprite(ID_WORD, word, (kGloveScreenWidth - word->m_nWidth) / 2,
                                        (kGloveScreenHeight - word->m_nHeight) / 2);
  shown->nDelay = kGloveWordMs;
  if (item->nID == ID_FAST || item->nID == ID_SLOW) {
    const bool fast = item->nID == ID_FAST;
    m_nGloveSpeed = fast ? 5 : 1;
    // A standing glove stays still; it picks up the new speed from m_nGloveSpeed at its next turn.
    if (const int d = GetDirectionBit(glove)) GloveAim(glove, d, ToFixed(m_nGloveSpeed));
    // The delay makes the glove sprite itself finish when the power runs out. A second power taken
    // meanwhile replaces the state and starts the time again.
    glove->nDelay = kPowerMs;
    glove->nState = fast ? GLOVE_FAST : GLOVE_SLOW;
  } else if (item->nID == ID_FREEZE) {
    glove->nVX = glove->nVY = 0;
    glove->nDelay = kPowerMs;
    glove->nState = GLOVE_FROZEN;
    m_bFrozen = 1;
    for (int i = 0; i < GetSpriteCount(); ++i) {
      struct_HSPRITE* s = GetSprite(i);
      if (!IsGloveMonster(s->nID)) continue;
      s->nVX = s->nVY = 0;
      // With the direction cleared, the monsters choose a new one towards the glove after the
      // freeze.
      s->nState = 0;
    }
  }
}

void CSGame_3::RunStep() {
  struct_HSPRITE* glove = FindSprite(ID_GLOVE);
  struct_HSPRITE* stone = FindSprite(ID_STONE);
  // The index moves on inside the body, because removing a heart puts the next sprite at the same
  // index.
  for (int i = 0; i < GetSpriteCount();) {
    struct_HSPRITE* s = GetSprite(i);
    const int id = s->nID;
    KeepOutOfPillars(s);
    if (!glove) {
      ++i;
      continue;
    }
    // Touching a disguised stone pushes the glove back before the stone grows, so it is not caught
    // inside. Other sprites pass a disguised stone and are pushed back by a grown one.
    if (stone && s != stone && GloveBoxesMeet(GloveInsetBox(s), *GetSpriteBounds(stone))) {
      if (s == glove) {
        GloveGoBack(glove);
        if (ShowsHeart(stone)) GrowStone(stone);
      } else if (!ShowsHeart(stone)) {
        GloveGoBack(s);
      }
    }
    const bool touches = s != glove && SpritesCollide(s, glove);
    if (touches && IsGloveMonster(id)) {
      EndGame(2);
      return;  // the play is over: nothing later in this step may end it again
    }
    if (touches && (id == ID_BIG_HEART || id == ID_SMALL_HEART)) {
      const bool big = id == ID_BIG_HEART;
      POINT at{FixedToPixel(s->nX), FixedToPixel(s->nY)};
      AddScore(big ? 4 : 1, &at);
      ++(big ? m_nBigHearts : m_nSmallHearts);
      RemoveSprite(s);
      // The counts match exactly on the last heart, as each caught heart is removed and cannot
      // count again. The return keeps the rest of the step from running after the end.
      if (++m_nHeartsCaught == m_nHeartsTarget) {
        EndGame(3);
        return;
      }
      continue;
    }
    // A bonus or power counts once: while its own animation plays it is spent.
    if (touches && id >= ID_BONUS && id < ID_BONUS + 4 && ShowsHeart(s)) {
      C_DXFlic& bonus = m_aflicLucky[id - ID_BONUS];
      // The new animation plays once, centred on the screen: a picture 200 wide goes to x (800 -
      // 200) / 2 = 300.
      SetAnimSprite(s, &bonus, 0, 1, ToFixed((kGloveScreenWidth - bonus.m_nWidth) / 2),
                    ToFixed((kGloveScreenHeight - bonus.m_nHeight) / 2), 0, 0, 0, 0);
      s->wLayer = SPRITE_LAYER_TOP;
      m_nScore += kGloveBonusPoints[id - ID_BONUS];
    } else if (touches && (id == ID_FAST || id == ID_SLOW || id == ID_FREEZE || id == ID_CLOCK_STOP) && ShowsHeart(s)) {
      TakePower(s, glove);
    } else if (touches && id == ID_STONE && ShowsHeart(s)) {
      GrowStone(s);
    }
    ++i;
  }
}

void CSGame_3::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  if (id == ID_GLOVE && sprite) {
    // The finished glove sprite is replaced by a copy that carries on the play. The changes below
    // go to the copy, while the old sprite still tells the state and direction.
    struct_HSPRITE* copy = AddSpriteCopy(sprite);
    if (sprite->nState == GLOVE_QUICK_START) {
      copy->nVX = static_cast<LONG>(sprite->nVX * kGloveQuickStartEnd);
      copy->nVY = static_cast<LONG>(sprite->nVY * kGloveQuickStartEnd);
      m_nGloveSpeed = 3;
    } else if (sprite->nState == GLOVE_FROZEN) {
      m_bFrozen = 0;
    } else if (sprite->nState == GLOVE_FAST || sprite->nState == GLOVE_SLOW) {
      m_nGloveSpeed = 3;
      const LONG speed = ToFixed(3);
      // Normal speed returns in the same direction. A glove that was standing gets velocity 0 on
      // both axes and stays put.
      if (sprite->nVX != 0) {
        copy->nVX = sprite->nVX < 0 ? -speed : speed;
        copy->nVY = 0;
      } else {
        copy->nVX = 0;
        copy->nVY = sprite->nVY < 0 ? -speed : sprite->nVY > 0 ? speed : 0;
      }
    }
    return;
  }
  if (id == ID_STONE) {
    // The growing stone can still be found here, so the full stone takes over its exact place.
    const struct_HSPRITE* growing = FindSprite(ID_STONE);
    if (growing) AddAnimSprite(ID_STONE, &m_flicStone, FixedToPixel(growing->nX), FixedToPixel(growing->nY));
    return;
  }
  if (id == ID_CLOCK_STOP) {
    // The clock stops now, after the animation, for kPowerMs.
    SetCountdown(kPowerMs);
    m_bPaused = 1;
  }
}

// ---------------------------------------------------------------------------
// Drawing and the end

int CSGame_3::Draw() {
  CDXDialog::Draw();
  DrawGame();
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (back && m_dibTimeDigits.GetSurface()) {
    DrawDigitText(m_dibTimeDigits, true, back, std::to_string(m_nBigHearts), kHeartsDigitX, kHeartsDigitStep,
                  kBigHeartsY, &g_rcDirty);
    DrawDigitText(m_dibTimeDigits, true, back, std::to_string(m_nSmallHearts), kHeartsDigitX, kHeartsDigitStep,
                  kSmallHeartsY, &g_rcDirty);
  }
  return 0;
}

void CSGame_3::DrawTime() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (!back || !m_dibTimeDigits.GetSurface()) return;
  // Whole seconds, truncated: 59400 ms left shows 59.
  DrawDigitText(m_dibTimeDigits, true, back, std::to_string((m_nLength - m_nElapsed) / 1000), kGloveTimeX,
                kGloveReadoutStep, kGloveTimeY, &g_rcDirty);
}

void CSGame_3::DrawScore() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (!back || !m_dibScoreDigits.GetSurface()) return;
  DrawDigitText(m_dibScoreDigits, true, back, std::to_string(m_nScore), kGloveScoreX, kGloveReadoutStep, kGloveScoreY,
                &g_rcDirty);
}

// Shows the result and closes the dialog with the code: 2 after a monster or Escape, 3 when the
// last heart is caught. Later calls just return m_bGameOver.
int CSGame_3::EndGame(int code) {
  if (m_bEnded) return m_bGameOver;
  // Set before the modal end screen, so a call arriving while it is open does nothing, and Update
  // runs no further step.
  m_bEnded = true;
  Show(FALSE);
  {
    CEndGame end;
    end.Create(0, this, 0, 0);
    end.SetResult(code);
    end.AddChange(PARAM_REPUTATION, m_nScore);
    // One badge per 10 points, rounded down: a score of 57 gives 5.
    end.AddChange(CEndGame::CHANGE_BADGES, m_nScore / 10);
    end.DoModal();
  }
  Show(TRUE);
  EndDialog(code);
  return m_bGameOver;
}
