// The maze game's rules of a step: the player stopping before walls, girls and the
// closed exit; winning at the open exit; being caught or, while powered, knocking
// monsters away; stars, boxes and small stars; the chain of girls; monsters taking
// girls back into boxes; the return of knocked-away monsters; and the upkeep of the
// sprite list (renewed records, drawing order by height, shadows, the exit).
#include <algorithm>

#include "services/BeginData.h"
#include "engine/DXSound.h"
#include "games/timed/GameLove.h"
#include "platform/Rand.h"

namespace {

constexpr int kRulesMazeX = 80, kRulesMazeY = 60;
// Pixels added on each side of a monster's feet box before it is tested against the player's feet,
// so a catch needs nearness, not overlap. MonstersMeetGirls uses the plain box for girls.
constexpr int kRulesCatchGrowth = 10;
constexpr int kRulesKnockSpeed = 20;
constexpr int kRulesLightPlays = 6;
constexpr int kRulesScreenWidth = 800, kRulesScreenHeight = 600;

// IntersectRect answers nonzero only for a common area, so boxes that merely share an edge do not
// meet.
bool RulesBoxesMeet(const RECT& a, const RECT& b) {
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != 0;
}

RECT RulesStarBox(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x - 8, y + 16, x + 40, y + 32};
}
RECT RulesClosedBoxBox(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x, y + 48, x + 48, y + 64};
}
RECT RulesSmallStarBox(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x - 6, y + 10, x + 10, y + 26};
}

bool RulesIsKnocked(int id) { return id >= CGame_Love::ID_KNOCKED && id < CGame_Love::ID_KNOCKED + 3; }
bool RulesIsReturnLight(int id) { return id >= CGame_Love::ID_RETURN_LIGHT && id < CGame_Love::ID_RETURN_LIGHT + 3; }
bool RulesIsOneDirection(int d) { return d == 1 || d == 2 || d == 4 || d == 8; }

// Sets the previous position too: AddFollower creates its sprite at 0, 0, and that point must not
// stay behind as the place it came from.
void RulesSetPosition(struct_HSPRITE* s, int x, int y) {
  s->nX = s->nPrevX = ToFixed(x);
  s->nY = s->nPrevY = ToFixed(y);
}

}  // namespace

// ---------------------------------------------------------------------------
// The step

void CGame_Love::RunStep() {
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  // After a catch the rules rest, while the frame goes on to play the catch animation.
  if (m_bCaught || !player) return;
  // Taken once for the whole step. TakeStar replaces the player's record during the scan, so the
  // pointer may not be used after it, but this copied box may.
  const RECT feet = PlayerFeet(player);
  bool powered = player->nState == PLAYER_POWERED;

  const int d = GetDirectionBits(player);
  if (HitsWall(player, d) || TouchesGirl(player, d) || ProbeMove(player, d, &CGame_Love::TouchesExitBars)) {
    player->nVX = player->nVY = 0;
    // The shadow has a velocity of its own and would slide on without the player.
    if (struct_HSPRITE* shadow = FindSprite(ID_PLAYER_SHADOW)) shadow->nVX = shadow->nVY = 0;
  }

  // The exit cell is column 39, row 16 of the maze: (704 - 80) / 16 and (316 - 60) / 16.
  const RECT exit{kExitCell.x, kExitCell.y, kExitCell.x + kCell, kExitCell.y + kCell};
  if (!FindSprite(ID_EXIT_BAR1) && !FindSprite(ID_EXIT_BAR2) && RulesBoxesMeet(feet, exit)) {
    PlayGameSound("sound\\Y1pdexit.wav", g_pGameSound2, 0);
    EndGame(CODE_WON);
    return;
  }

  m_anRemoveAfterScan.clear();
  // The index is a member and the loop head does not advance it, because RemoveInScan must correct
  // it when a record before it goes. The count is read again on every pass, as the branches add
  // and remove records.
  for (m_nScanIndex = 0; m_nScanIndex < GetSpriteCount();) {
    struct_HSPRITE* s = GetSprite(m_nScanIndex);
    m_bScanRemovedCurrent = false;
    const int id = s->nID;
    if (IsMonster(id)) {
      RECT reach = MonsterFeet(s);
      InflateRect(&reach, kRulesCatchGrowth, kRulesCatchGrowth);
      if (RulesBoxesMeet(reach, feet)) {
        if (!powered) {
          // Ends the scan before leaving it, so that a later RemoveInScan does not take the old
          // index for a running scan.
          m_nScanIndex = -1;
          Catch();
          return;
        }
        PlayGameSound("sound\\ti02.wav", g_pGameSound2, 0);
        // The player is looked up again, since a star taken earlier in this scan has put a new
        // record in place of the old one.
        KnockAway(s, GetDirectionBits(FindSprite(ID_PLAYER)));
      }
    } else if (id == ID_STAR && RulesBoxesMeet(RulesStarBox(s), feet)) {
      TakeStar(s);
      // Monsters further on in this scan, and MonstersMeetGirls after it, already meet a powered
      // player.
      powered = true;
    } else if (id == ID_BOX && RulesBoxesMeet(RulesClosedBoxBox(s), feet)) {
      OpenBox(s);
    } else if (id == ID_SMALL_STAR && RulesBoxesMeet(RulesSmallStarBox(s), feet)) {
      ++m_nSmallStars;
      RemoveInScan(s);
      PlayGameSound("sound\\Y1cxx.Wav", g_pGameSound2, 0);
    } else if (RulesIsKnocked(id)) {
      const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
      // The test is on the top-left corner, so a monster flying left or up counts as gone once
      // that corner passes 0, while one flying right or down must first leave the screen entirely.
      if (x < 0 || x > kRulesScreenWidth || y < 0 || y > kRulesScreenHeight) ReturnLight(s);
    }
    // After a removal the next record has moved into this index, so advancing would skip it.
    if (!m_bScanRemovedCurrent) ++m_nScanIndex;
  }
  m_nScanIndex = -1;

  MonstersMeetGirls(powered);
  // Ids are queued here instead of pointers, so a sprite that has gone in the meantime is simply
  // not found.
  for (int id : m_anRemoveAfterScan)
    if (struct_HSPRITE* s = FindSprite(id)) RemoveSprite(s);
  m_anRemoveAfterScan.clear();
}

void CGame_Love::Catch() {
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  PlayGameSound("sound\\Y1bzz.wav", g_pGameSound2, 0);
  struct_HSPRITE* caught =
      AddAnimSprite(ID_CAUGHT, &m_flicCaught, FixedToPixel(player->nX) - 45, FixedToPixel(player->nY) - 45);
  caught->wLayer = SPRITE_LAYER_TOP;
  caught->nDelay = 1;
  m_bCaught = 1;
  // With m_bCaught set RunStep returns at once, so this is where the movement is stopped.
  for (int i = 0; i < GetSpriteCount(); ++i) GetSprite(i)->nVX = GetSprite(i)->nVY = 0;
}

void CGame_Love::TakeStar(struct_HSPRITE* star) {
  ++m_nStars;
  struct_HSPRITE* effect =
      AddAnimSprite(ID_POWER_UP, &m_flicPowerUp, FixedToPixel(star->nX) - 25, FixedToPixel(star->nY) - 25);
  effect->wLayer = SPRITE_LAYER_TOP;
  effect->nDelay = 1;
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  struct_HSPRITE* powered = AddSpriteCopy(player);
  // The delay is the clock of the power: when it runs out, OnSpriteFinished turns the player back.
  // A second star sets it to 8000 again, so with 3 seconds left the player has 8, not 11.
  powered->nDelay = kPowerMs;
  powered->nState = PLAYER_POWERED;
  // The state now holds PLAYER_POWERED and no longer a direction, so the animation is chosen by
  // the velocity.
  SetAnimSprite(powered, &m_aflicPowered[DirectionIndex(GetDirectionBits(powered))], 1, -1, 0, 0, 0, 0, 0, 0);
  RemoveInScan(player);
  RemoveInScan(star);
  PlayGameSound("sound\\Y1cdx.Wav", g_pGameSound2, 0);
}

void CGame_Love::OpenBox(struct_HSPRITE* box) {
  struct_HSPRITE* opening =
      AddFlicSprite(ID_OPEN_BOX, &m_tgaOpenBox, FixedToPixel(box->nX) - 47, FixedToPixel(box->nY) - 47);
  opening->wLayer = SPRITE_LAYER_TOP;
  opening->nDelay = 1;
  // A box carries its girl's number in the upper 16 bits of its state, as TakeGirlBack writes it:
  // girl 2 is stored as 131072, and shifting back gives 2.
  const int girl = box->nState >> 16;
  AddFollower(box, -1, girl);
  // Remembers the place, since TakeGirlBack needs an opened place to put a box on.
  m_aptOpenedBoxes.push_back(POINT{FixedToPixel(box->nX), FixedToPixel(box->nY)});
  m_anRemoveAfterScan.insert(m_anRemoveAfterScan.begin(), ID_BUBBLE + girl);  // bubbles before shadows
  RemoveInScan(box);
  PlayGameSound("sound\\Y1jjnv.Wav", g_pGameSound2, 0);
}

// Puts a light on a random corridor cell; its id, 100 above the knocked one, keeps the monster's
// number, and OnSpriteFinished turns it into the monster. Without corridor cells there is no light
// and the monster stays away.
void CGame_Love::ReturnLight(struct_HSPRITE* knocked) {
  if (!m_aptCorridor.empty()) {
    const POINT at = m_aptCorridor[static_cast<std::size_t>(plat::rand()) % m_aptCorridor.size()];
    // The offset suits the monster that will appear at the light's position: its feet box starts
    // 34 right and 71 down, thus 2 pixels inside the chosen cell both ways.
    struct_HSPRITE* light = AddFlicSprite(knocked->nID + 100, &m_tgaReturn, at.x - 32, at.y - 69);
    light->wLayer = SPRITE_LAYER_TOP;
    light->nState = 0;
    light->nDelay = 1;
  }
  RemoveInScan(knocked);
}

void CGame_Love::MonstersMeetGirls(bool powered) {
  for (int k = 0; k < 3; ++k) {
    struct_HSPRITE* monster = FindSprite(ID_MONSTER + k);
    if (!monster) continue;
    // Copied before the scan, as KnockAway removes the monster's record.
    const RECT reach = MonsterFeet(monster);
    for (m_nScanIndex = 0; m_nScanIndex < GetSpriteCount();) {
      struct_HSPRITE* girl = GetSprite(m_nScanIndex);
      m_bScanRemovedCurrent = false;
      if (IsGirl(girl->nID) && RulesBoxesMeet(PlayerFeet(girl), reach)) {
        if (powered) {
          PlayGameSound("sound\\ti01.wav", g_pGameSound2, 0);
          KnockAway(monster, GetDirectionBits(girl));
          // The monster no longer exists, so its scan must end here. An unpowered monster scans on
          // and can take several girls in one step.
          break;
        }
        PlayGameSound("sound\\Y1gspdnv.wav", g_pGameSound2, 0);
        if (m_pHelpVoice && !m_pHelpVoice->IsPlaying()) m_pHelpVoice->Play(0, 0);
        TakeGirlBack(girl);
      }
      if (!m_bScanRemovedCurrent) ++m_nScanIndex;
    }
    m_nScanIndex = -1;
  }
}

void CGame_Love::TakeGirlBack(struct_HSPRITE* girl) {
  const int index = girl->nID - ID_GIRL;
  if (!m_aptOpenedBoxes.empty()) {
    // The oldest opened place is used, whoever was in it: if girl 2's box was opened first and
    // girl 0 is taken, girl 0 goes to girl 2's old place.
    const POINT at = m_aptOpenedBoxes.front();
    struct_HSPRITE* box = AddAnimSprite(ID_BOX, &m_flicBox, at.x, at.y);
    box->wLayer = SPRITE_LAYER_NORMAL;
    box->nDelay = 1;
    box->nState = index << 16;
    struct_HSPRITE* bubble = AddAnimSprite(ID_BUBBLE + index, &m_flicBubble, at.x + 10, at.y - 30);
    bubble->wLayer = SPRITE_LAYER_TOP;
    bubble->nDelay = 1;
    m_aptOpenedBoxes.erase(m_aptOpenedBoxes.begin());
  }
  // The girl behind her then follows the member before her, as FollowChain goes by the order of
  // this list.
  std::erase(m_anChain, girl->nID);
  RemoveInScan(FindSprite(ID_GIRL_SHADOW + index));
  RemoveInScan(girl);
  // With fewer followers than girls, UpdateExit closes the exit again.
  --m_nFollowers;
}

// Replaces the monster by a flying sprite under another id, 44 becoming 1344, so that steering and
// catching, which look for 44 to 46, pass it over. The monster goes last because its place and
// facing are read first.
void CGame_Love::KnockAway(struct_HSPRITE* monster, int direction) {
  const int id = monster->nID;
  struct_HSPRITE* flying = AddAnimSprite(id + (ID_KNOCKED - ID_MONSTER), GetAnimation(id, GetDirectionBits(monster)),
                                         FixedToPixel(monster->nX), FixedToPixel(monster->nY));
  flying->wLayer = SPRITE_LAYER_TOP;
  flying->nDelay = -1;
  // Any value that is not a single direction, such as 0 from someone standing still, sends the
  // monster up.
  const int bits = direction == 2 || direction == 4 || direction == 8 ? direction : 1;
  DirectionVelocity(bits, kRulesKnockSpeed, &flying->nVX, &flying->nVY);
  m_anRemoveAfterScan.push_back(id + (ID_MONSTER_SHADOW - ID_MONSTER));
  RemoveInScan(monster);
}

// Outside a scan the index is -1 and this just removes. In a scan with the star at 5 and the
// player at 2, removing the player moves the index to 4, where the star now is; removing the star
// then sets the flag, and the scan stays at 4 for the next record.
void CGame_Love::RemoveInScan(struct_HSPRITE* sprite) {
  if (!sprite) return;
  if (m_nScanIndex >= 0) {
    for (int j = 0; j < GetSpriteCount(); ++j) {
      // Compared by pointer, because small stars share one id and TakeStar briefly has two player
      // records.
      if (GetSprite(j) != sprite) continue;
      if (j < m_nScanIndex)
        --m_nScanIndex;
      else if (j == m_nScanIndex)
        m_bScanRemovedCurrent = true;
      break;
    }
  }
  RemoveSprite(sprite);
}

// ---------------------------------------------------------------------------
// The chain of girls

BOOL CGame_Love::AddFollower(struct_HSPRITE* box, int direction, int girl) {
  if (!box || girl < 0 || girl > 3 || m_nFollowers < 0 || m_nFollowers > 3) return 0;
  struct_HSPRITE* member =
      m_nFollowers == 0 || m_anChain.empty() ? FindSprite(ID_PLAYER) : FindSprite(m_anChain.back());
  if (!member) return 0;
  const POINT cell = CellOf(member);
  const int px = kRulesMazeX + kCell * cell.x, py = kRulesMazeY + kCell * cell.y;
  const int f = GetDirectionBits(member);
  const bool upOrLeft = f == 1 || f == 4;
  // With direction -1 the first cell tried is the one behind the member: 1 gives 2, 4 gives 8, 2
  // gives 1 and 8 gives 4. A member standing still gives 8.
  const int first = direction != -1 ? direction : upOrLeft ? 2 * f : (f == 2 || f == 8) ? f / 2 : 8;
  // The doubling and halving below stay among the four directions only when they start from one.
  if (!RulesIsOneDirection(first)) return 0;
  // The cells next to the member, in turn, until one is free; none when the turn
  // comes round to the member's own direction or to the first tried.
  int a = first;
  for (;;) {
    LONG dx = 0, dy = 0;
    DirectionVelocity(a, kCell, &dx, &dy);
    // OverlapsBlocked tests a sprite, so a real one is made for each cell tried and removed again
    // when the cell is blocked.
    struct_HSPRITE* s = AddAnimSprite(ID_GIRL + girl, &m_aflicGirl[girl][DirectionIndex(4)], 0, 0);
    s->wLayer = SPRITE_LAYER_TOP;
    s->nDelay = 1;
    const int x = px + FixedToPixel(dx), y = py + FixedToPixel(dy);
    // A girl's feet box starts 18 right and 50 down of her position, so it lies 2 pixels inside
    // the cell both ways.
    RulesSetPosition(s, x - 16, y - 48);
    if (!OverlapsBlocked(s)) {
      // Behind a walking member this gives the member's own direction: for one going up, a is 2
      // and the girl faces 1.
      const int facing = upOrLeft ? (a == 1 ? 2 : a / 2) : (a == 8 ? 4 : 2 * a);
      // FollowPath walks on in this direction while a corner is not yet reached, so it must be a
      // valid one from the start.
      s->nState = facing;
      SetAnimSprite(s, GetAnimation(ID_GIRL + girl, facing), 1, -1, 0, 0, 0, 0, 0, 0);
      m_anChain.push_back(ID_GIRL + girl);
      ++m_nFollowers;
      // Equals the girl's position plus (1, 27), the offset PlaceShadows keeps.
      struct_HSPRITE* shadow = AddBitmapSprite(ID_GIRL_SHADOW + girl, &m_bmpShadow, x - 15, y - 21);
      shadow->wLayer = SPRITE_LAYER_TOP;
      shadow->nState = kSpriteStateBlended;
      return 1;
    }
    RemoveSprite(s);
    // Goes round by doubling for a member going up or left, else by halving. Going up tries 2, 4,
    // 8 and stops before 1; going right tries 4, 2, 1 and stops before 8. A standing member gets
    // all four: 8, 4, 2, 1.
    const int next = upOrLeft ? (a == 8 ? 1 : 2 * a) : (a == 1 ? 8 : a / 2);
    if (next == f || next == first) return 0;
    a = next;
  }
}

// ---------------------------------------------------------------------------
// Records the frame reports finished

void CGame_Love::OnSpriteFinished(int id, struct_HSPRITE* sprite) {
  // One-time effects: without a copy they end here.
  if (id == ID_OPEN_BOX || id == ID_POWER_UP) return;
  if (id == ID_CAUGHT) {
    SetCountdown(20);
    return;
  }
  if (!sprite) return;
  if (id == ID_PLAYER) {
    const bool powerEnds = sprite->nState == PLAYER_POWERED;
    // Set before copying, so the new record no longer counts as powered in RunStep.
    if (powerEnds) sprite->nState = PLAYER_POWER_ENDED;
    struct_HSPRITE* copy = AddSpriteCopy(sprite);
    copy->nDelay = 1;
    if (powerEnds) SetAnimSprite(copy, &m_aflicWalk[DirectionIndex(GetDirectionBits(copy))], 1, -1, 0, 0, 0, 0, 0, 0);
    return;
  }
  if (RulesIsReturnLight(id)) {
    // The state counts the replays. It starts at 0, the first five endings raise it to 5 and play
    // the light again, and the sixth brings the monster back.
    if (sprite->nState < kRulesLightPlays - 1) {
      ++sprite->nState;
      if (C_ImageList* light = SpriteAnimation(sprite)) {
        light->SetFrame(0);
        light->Play();
      }
      AddSpriteCopy(sprite)->nDelay = 1;
    } else {
      const int monster = id - (ID_RETURN_LIGHT - ID_MONSTER);
      struct_HSPRITE* back =
          AddAnimSprite(monster, GetAnimation(monster, 2), FixedToPixel(sprite->nX), FixedToPixel(sprite->nY));
      back->wLayer = SPRITE_LAYER_TOP;
      // Down, matching the animation above, and the direction FollowPath falls back on.
      back->nState = 2;
    }
    return;
  }
  AddSpriteCopy(sprite);
}

// ---------------------------------------------------------------------------
// Upkeep after the step

struct_HSPRITE* CGame_Love::MoveToEnd(struct_HSPRITE* sprite, bool keepDelay) {
  struct_HSPRITE* copy = AddSpriteCopy(sprite);
  // Carries the running delay over; for a powered player that is the rest of the power time.
  if (keepDelay) copy->nDelay = sprite->nDelay;
  RemoveSprite(sprite);
  return copy;
}

// Gives the movers new records at the end of the list, the highest on the screen first, so lower
// ones are drawn over them. Pointers to movers taken before this call are no longer valid after
// it.
void CGame_Love::SortMovers() {
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  if (!player) return;
  std::vector<struct_HSPRITE*> movers{player};
  for (int id : m_anChain)
    if (struct_HSPRITE* girl = FindSprite(id)) movers.push_back(girl);
  for (int k = 0; k < 3; ++k)
    if (struct_HSPRITE* monster = FindSprite(ID_MONSTER + k)) movers.push_back(monster);
  for (std::size_t i = 0; i + 1 < movers.size(); ++i)
    for (std::size_t j = i + 1; j < movers.size(); ++j)
      if (movers[j]->nY < movers[i]->nY) std::swap(movers[i], movers[j]);
  for (struct_HSPRITE* s : movers) MoveToEnd(s, s->nState == PLAYER_POWERED);
  // Moved after the movers, so that the effects stay in front of them.
  for (int id : {ID_CAUGHT, ID_OPEN_BOX, ID_POWER_UP}) {
    struct_HSPRITE* effect = FindSprite(id);
    if (!effect) continue;
    struct_HSPRITE* copy = MoveToEnd(effect, true);
    if (id == ID_POWER_UP) copy->wLayer = SPRITE_LAYER_TOP;
  }
}

void CGame_Love::UpdateExit() {
  if (m_nFollowers < m_nGirls) {
    // Each sprite is looked for before it is added, so repeated calls neither stack bars nor
    // replay the opening sound.
    if (!FindSprite(ID_EXIT_BAR1)) AddBitmapSprite(ID_EXIT_BAR1, &m_bmpExitBar1, 704, 294);
    if (m_nMap != 2 && !FindSprite(ID_EXIT_BAR2)) AddBitmapSprite(ID_EXIT_BAR2, &m_bmpExitBar2, 672, 300);
    if (struct_HSPRITE* open = FindSprite(ID_EXIT)) RemoveSprite(open);
    return;
  }
  for (int id : {ID_EXIT_BAR1, ID_EXIT_BAR2})
    if (struct_HSPRITE* bar = FindSprite(id)) RemoveSprite(bar);
  if (!FindSprite(ID_EXIT)) {
    AddAnimSpriteInField(ID_EXIT, &m_flicExit, 572, 246);
    PlayGameSound("sound\\Y1cxexit.wav", g_pGameSound1, 0);
  }
  if (m_pHelpVoice && m_pHelpVoice->IsPlaying()) m_pHelpVoice->Pause();
}

void CGame_Love::PlaceShadows() {
  const auto place = [this](int owner, int shadow, int dx, int dy) {
    const struct_HSPRITE* o = FindSprite(owner);
    struct_HSPRITE* s = FindSprite(shadow);
    if (!o || !s) return;
    s->nX = ToFixed(FixedToPixel(o->nX) + dx);
    s->nY = ToFixed(FixedToPixel(o->nY) + dy);
  };
  place(ID_PLAYER, ID_PLAYER_SHADOW, 1, 27);
  for (int k = 0; k < 4; ++k) place(ID_GIRL + k, ID_GIRL_SHADOW + k, 1, 27);
  for (int k = 0; k < 3; ++k) place(ID_MONSTER + k, ID_MONSTER_SHADOW + k, 18, 46);
}
