// The runner's movement through the tile map, the moving platforms that carry it,
// pickup collection and the camera that follows it. One step per frame of 20 ms.
#include <cmath>
#include <cstdlib>

#include "engine/BaseInput.h"
#include "games/run/SonicGame.h"
#include "games/run/SonicGameTables.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"

using namespace sonic;

namespace {

constexpr int kCell = MINMAP_CELL_PIXELS;
constexpr int kHalfScreen = 400;
constexpr int kSonicRunnerScreenWidth = 800, kSonicRunnerScreenHeight = 600;
// Frames a platform rests at each end of its range (it reverses on the next).
constexpr int kPlatformRest = 20;
// Milliseconds after a landing before Space jumps again.
constexpr DWORD kJumpAgainMs = 100;

// The table starts with its rest already used up, so a platform turns round on the frame after it
// first reaches its last cell; only later arrivals rest the full 20 frames. The pixel position is
// the first cell times 64, as in 16 * 64 = 1024 and 3 * 64 = 192.
const SONICPLATFORM kPlatformStart[kSonicPlatforms] = {
    {16, 3, 16, 8, 1024, 192, 2, kPlatformRest, 0, 1, 0},     {43, 4, 45, 4, 2752, 256, 4, kPlatformRest, 1, 1, 0},
    {94, 8, 98, 8, 6016, 512, 4, kPlatformRest, 1, 1, 0},     {107, 5, 110, 5, 6848, 320, 4, kPlatformRest, 1, 1, 0},
    {130, 2, 130, 8, 8320, 128, 2, kPlatformRest, 0, 1, 0},   {161, 2, 164, 2, 10304, 128, 4, kPlatformRest, 1, 1, 0},
};

bool IsRun(int ani) { return ani == 0 || ani == 1; }
bool IsJump(int ani) { return ani == 2 || ani == 3; }
bool IsSkid(int ani) { return ani == 4 || ani == 5; }
bool FacesRight(int ani) { return (ani & 1) != 0; }

bool KeyHeld(int key) { return g_pInput && g_pInput->IsKeyDown(key); }

// Rounds down for negative coordinates too: -32 over 64 gives row -1, where plain division would
// give 0.
int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

// rand() odd picks the first of two animations.
int Either(int first, int second) { return (plat::rand() & 1) ? first : second; }

bool OnPlatform(const SONICPLATFORM& p, int x, int y) {
  return x >= p.x && x < p.x + kCell && y >= p.y && y < p.y + kCell;
}

}  // namespace

SONICPLATFORM g_aSonicPlatform[kSonicPlatforms] = {
    kPlatformStart[0], kPlatformStart[1], kPlatformStart[2], kPlatformStart[3], kPlatformStart[4], kPlatformStart[5],
};

void ResetSonicPlatforms() {
  for (int i = 0; i < kSonicPlatforms; ++i) g_aSonicPlatform[i] = kPlatformStart[i];
}

// ---------------------------------------------------------------------------
// Animations

void CSonicGame::SetAnimation(int n) {
  const int cur = m_nCurAni;
  // Asking for the current animation changes nothing, so callers may ask on every frame without
  // restarting its picture or sound.
  if (n == cur || cur >= kSonicRunnerAnimations || n < 0 || n >= kSonicRunnerAnimations) return;
  // The run counter survives a switch between the two runs and the start of a jump or skid; it is
  // cleared when a jump or skid is left or a stand begins.
  if (IsSkid(cur) || n > 5 || IsJump(cur)) m_Player.nRun = 0;
  m_aniRunner[cur].Invalidate();
  m_nPrevAni = cur;
  m_nCurAni = n;
  m_aniRunner[n].SetFrame(0);
  MoveRunnerAnimation();
  if (IsRun(n)) {
    m_sndRun.Play(TRUE, FALSE);
  } else if (IsJump(n)) {
    // Turning in the air switches between 2 and 3 and stays silent. Running off an edge does
    // sound, because it enters the jump animation as well.
    if (!IsJump(m_nPrevAni)) m_sndJump.Play(FALSE, FALSE);
    m_sndRun.Stop(FALSE);
  } else {
    m_sndRun.Stop(FALSE);
  }
}

// After a landing: running on when a direction key is held, else a stand.
void CSonicGame::ChooseStandAnimation() {
  // Land calls this on each grounded frame, so anything but a jump animation is left alone. The
  // direction flags it reads were set earlier in the same StepRunner.
  if (!IsJump(m_nCurAni)) return;
  if (m_bMoveLeft)
    SetAnimation(0);
  else if (m_bMoveRight)
    SetAnimation(1);
  else
    SetAnimation(FacesRight(m_nCurAni) ? Either(7, 9) : Either(6, 8));
}

void CSonicGame::Land() {
  // The tick is taken only on the change from air to ground. Renewing it while standing would keep
  // restarting the wait before the next jump.
  if (!m_Player.bOnGround) {
    m_Player.dwLandTick = GetTickCount();
    m_Player.bOnGround = 1;
  }
  ChooseStandAnimation();
}

// ---------------------------------------------------------------------------
// The level around the runner

bool CSonicGame::IsSolid(float x, float y) {
  const MINMAPCELL* cell = m_Map.CellAt(Whole(x), Whole(y), TRUE);
  // Where the map gives no cell there is nothing solid.
  return cell && (cell->byFlags & MINMAPCELL_SOLID);
}

const CMapTile* CSonicGame::SlopeAt(float x, float y, bool bNotSolid) {
  const MINMAPCELL* cell = m_Map.CellAt(Whole(x), Whole(y), TRUE);
  if (cell == nullptr || (bNotSolid && (cell->byFlags & MINMAPCELL_SOLID))) return nullptr;
  const CMapTile* tile = m_Res.FindTile(cell->nTileID);
  return tile && tile->m_nSlope ? tile : nullptr;
}

int CSonicGame::PlatformUnder(float x, float y) const {
  for (int i = 0; i < kSonicPlatforms; ++i)
    if (OnPlatform(g_aSonicPlatform[i], Whole(x), Whole(y))) return i;
  return -1;
}

// The height of a slope tile's surface under x: the left and right depths shape it.
float CSonicGame::SlopeSurface(const CMapTile& tile, float x, float y, bool bFactors) {
  // Depths count down from the cell's top. The result is the runner's centre, 31 pixels above the
  // surface. Example with depths 0 and 32 in row 5, u = 16, y = 296: k = 0.5, o = 32, q = 5.375
  // rounds to 5 and is raised to 6, so the result is 384 - 32 - 24 - 31 = 297.
  const long long left = tile.m_nLeftDepth, right = tile.m_nRightDepth;
  const double k = static_cast<double>(std::llabs(left - right)) / kCell;
  const int u = Whole(x) % kCell;
  const double q = (static_cast<double>(Whole(y)) + 48) / kCell;
  double row = std::floor(q + 0.5);
  const bool lowHalf = q - std::floor(q) < 0.5;
  const double o = left + right > kCell ? 0.0 : static_cast<double>(std::max(left, right));
  const bool right_ = FacesRight(m_nCurAni);
  double surface;
  if (left < right) {
    // Near the shallow end the runner is high enough for q to round to the tile's own row, while
    // the formula counts from the row below; this adds the missing row.
    if (o > 0 && lowHalf && u < 32) row += 1;
    surface = kCell * row - o - (kCell - u) * k - 31;
    // Downhill when facing right, uphill when facing left. The factor comes after the speed limit,
    // so a held key can give 16 * 1.5 = 24 for the frame.
    if (bFactors) m_Player.vx *= right_ ? 1.5 : 0.4472135;
  } else {
    if (o > 0 && lowHalf && u > 32) row += 1;
    surface = kCell * row - o - u * k - 31;
    if (bFactors) m_Player.vx *= right_ ? 0.4472135 : 1.5;
  }
  return static_cast<float>(surface);
}

// ---------------------------------------------------------------------------
// The runner step

void CSonicGame::StepRunner() {
  RUNNER& p = m_Player;
  m_bMoveLeft = m_bMoveRight = 0;
  const bool left = KeyHeld(DIK_LEFT), right = KeyHeld(DIK_RIGHT);

  // Turning round at speed skids.
  if (p.nRun > 30 && IsRun(m_nCurAni)) {
    if (m_nCurAni == 1 && left)
      SetAnimation(5);
    else if (m_nCurAni == 0 && right)
      SetAnimation(4);
  }
  if (right && !IsSkid(m_nCurAni)) {
    m_bMoveRight = 1;
    p.vx = 10.0f;
    if (IsRun(m_nCurAni)) {
      ++p.nRun;
      // Integer division adds one pixel per frame for every ten frames run: 10 at the start, 13
      // after 30 frames, and the limit of 16 after 60.
      p.vx += p.nRun / 10;
    }
    SetAnimation(IsJump(m_nCurAni) ? 3 : 1);
    if (IsJump(m_nCurAni)) p.vx *= 0.7;
    if (static_cast<int>(std::fabs(p.vx)) > 16) p.vx = 16.0f;
  }
  // With both keys held the left one wins.
  if (left && !IsSkid(m_nCurAni)) {
    m_bMoveLeft = 1;
    p.vx = -10.0f;
    if (IsRun(m_nCurAni)) {
      ++p.nRun;
      p.vx -= p.nRun / 10;
    }
    SetAnimation(IsJump(m_nCurAni) ? 2 : 0);
    if (IsJump(m_nCurAni)) p.vx *= 0.7;
    if (std::fabs(p.vx) > 16.0f) p.vx = -16.0f;
  }
  if (IsSkid(m_nCurAni)) {
    C_DXTGA& skid = m_aniRunner[m_nCurAni];
    // A skid ignores the direction keys until its last picture, then ends in a stand facing the
    // other way: 5 leads to 6 or 8.
    if (skid.GetCurrentFrame() == skid.GetFrameCount() - 1)
      SetAnimation(m_nCurAni == 5 ? Either(6, 8) : Either(7, 9));
  } else if (IsRun(m_nCurAni) && !m_bMoveLeft && !m_bMoveRight) {
    SetAnimation(FacesRight(m_nCurAni) ? Either(7, 9) : Either(6, 8));
  }

  // On flat ground this also slows a runner whose key is held, after the key has set the speed: 10
  // moves him 7 pixels, 16 moves him 11.2. Slopes and the air skip it.
  const auto friction = [&] { p.vx *= IsSkid(m_nCurAni) ? 0.95 : 0.7; };
  const CMapTile* slope = nullptr;
  float ny = 0.0f;
  if (p.bOnGround && KeyHeld(DIK_SPACE) && GetTickCount() - p.dwLandTick > kJumpAgainMs) {
    // bOnGround stays set here; the ground probes below clear it. Standing at y = 32 on row 1 the
    // probe is at 80, and after this step at 60, just out of the ground's row.
    p.vy = -20.0f;
    m_bMoveFlag = 0;
    friction();
  } else if (p.bOnGround) {
    slope = SlopeAt(p.x, static_cast<float>(Whole(p.y) + 31 + p.vy), false);
    if (slope)
      ny = SlopeSurface(*slope, p.x, p.y, true);
    else
      friction();
  } else {
    // Gravity with drag: -20 becomes about -17.5 on the next frame, and a long fall settles near
    // 11.3 pixels per frame.
    p.vy = (p.vy + 0.98) * 0.92;
  }
  float nx = p.x + p.vx;
  if (!slope) ny = p.y + p.vy;

  // On a slope the surface holds the runner: no wall, head or ground test.
  if (!slope) {
    int r = FloorDiv(Whole(p.y) - 64, kCell);
    // Takes back the sideways step when either probe of that side is solid. Zeroing vx also keeps
    // the second call from taking the same step back twice.
    const auto wall = [&](float side) {
      if (!IsSolid(side, ny - 16) && !IsSolid(side, ny + 16)) return;
      nx -= p.vx;
      p.vx = 0.0f;
      r = FloorDiv(Whole(ny) - 64, kCell);
    };
    wall(nx - 32);
    wall(nx + 32);
    if (IsSolid(nx - 16, ny - 48) || IsSolid(nx + 16, ny - 48)) {
      // Puts the centre 40 pixels below the top of row r + 1, the row under the ceiling: from y =
      // 310, r is 3 and ny becomes 296. The upward speed is only reduced, so gravity turns it over
      // the following frames.
      ny = static_cast<float>(kCell * (r + 1) + 40);
      p.vy += 0.98;
      if (p.vx > 4.0f)
        p.vx -= 1.0f;
      else
        p.vx = 0.0f;
    }
    const CMapTile* under = nullptr;
    // Platforms come before slopes and tiles. The height is not adjusted here; StepPlatforms sets
    // a carried runner on the platform's top.
    if (PlatformUnder(nx - 16, ny + 48) >= 0 || PlatformUnder(nx + 16, ny + 48) >= 0) {
      p.vy = 0.0f;
      Land();
    } else if ((under = SlopeAt(nx, ny + 2, true)) != nullptr) {
      p.vy = 0.0f;
      ny = SlopeSurface(*under, p.x, p.y, false);
      Land();
    } else {
      const float probes[4] = {nx - 20, nx + 20, nx, nx + p.vx};
      int hit = -1;
      for (int i = 0; i < 4 && hit < 0; ++i)
        if (IsSolid(probes[i], ny + 48)) hit = i;
      if (hit >= 0) {
        // The speed is taken off again before it is cleared, which gives the height before the
        // fall step and so the row to land in. From y = 75 with vy = 11 the probe at 134 meets row
        // 2; 75 lies in row 1, so ny becomes 64 + 32 = 96.
        const int y1 = Whole(ny - p.vy);
        p.vy = 0.0f;
        // Probe 3 decides only when the other three found no ground, so the ground lies just ahead
        // and the runner stops.
        if (hit == 3) p.vx = 0.0f;
        ny = static_cast<float>(kCell * FloorDiv(y1, kCell) + 32);
        Land();
      } else {
        p.bOnGround = 0;
        // Keeps the facing bit and selects the jump pair: 7 becomes 3, 8 becomes 2.
        SetAnimation((m_nCurAni & 1) | 2);
      }
    }
  }

  // The level's bounds; a position that is no number counts as the left end.
  const float lastX = static_cast<float>(kCell) * static_cast<float>(m_Map.m_dwWidth) - 65.0f;
  if (!(nx >= 65.0f)) nx = 65.0f;
  if (nx > lastX) nx = lastX;
  // A fall past y = 728 ends the game before the new position is stored.
  if (ny > kSonicRunnerScreenHeight + 128) {
    SetState(STATE_END);
    return;
  }
  if (nx == p.x && ny == p.y) return;
  p.y = ny;
  // Once the camera is locked the runner cannot leave the last screen to the left.
  const float lockX = static_cast<float>(kCell) * static_cast<float>(m_Map.m_dwWidth) - 801.0f;
  if (!m_bCameraLocked || nx > lockX) p.x = nx;
  TestPickups();
  FollowPlayer(Whole(p.x));
}

// ---------------------------------------------------------------------------
// Platforms, pickups and the camera

void CSonicGame::StepPlatforms() {
  RUNNER& p = m_Player;
  const int startX = Whole(p.x);
  for (SONICPLATFORM& pf : g_aSonicPlatform) {
    // Tested before the platform moves, since afterwards the runner's old position could lie
    // outside it. A runner standing at pf.y - 32 is probed 16 pixels inside the box.
    const bool carried = OnPlatform(pf, Whole(p.x), Whole(p.y) + 48);
    if (pf.bMoving) {
      int& at = pf.bHorizontal ? pf.x : pf.y;
      int moved = 0;
      if (pf.bToFirst) {
        const int limit = kCell * (pf.bHorizontal ? pf.nFirstCol : pf.nFirstRow);
        if (at - pf.nSpeed > limit) {
          moved = -pf.nSpeed;
        } else {
          // The last step is shortened to end exactly on the limit, so the position never drifts
          // off the cell grid.
          moved = limit - at;
          pf.bMoving = 0;
        }
      } else {
        const int limit = kCell * (pf.bHorizontal ? pf.nLastCol : pf.nLastRow);
        if (at + pf.nSpeed < limit) {
          moved = pf.nSpeed;
        } else {
          moved = limit - at;
          pf.bMoving = 0;
        }
      }
      at += moved;
      // A carried runner goes exactly as far as the platform went.
      if (carried && pf.bHorizontal) p.x += static_cast<float>(moved);
    } else if (pf.nPause < kPlatformRest) {
      ++pf.nPause;
    } else {
      pf.bToFirst = !pf.bToFirst;
      pf.bMoving = 1;
      pf.nPause = 0;
    }
    if (carried) {
      // Set while the platform rests as well as while it moves; this is also what carries the
      // runner up and down.
      p.y = static_cast<float>(pf.y - 32);
      // StepRunner tests pickups only when its own step changed the position, so a runner who is
      // merely carried needs this test.
      TestPickups();
    }
  }
  if (Whole(p.x) != startX) FollowPlayer(Whole(p.x));
}

void CSonicGame::TestPickups() {
  const int x = Whole(m_Player.x), y = Whole(m_Player.y);
  const RECT box{x - 16, y - 32, x + 16, y + 32};
  for (PICKUP& pickup : m_aPickup) {
    const int slot = pickup.nID == 0 ? -1 : PickupSlot(pickup.nID);
    if (slot < 0) continue;
    C_DXTGA& ani = kPickups[slot].nEatFrame < 0 ? m_aniGold : m_aniEat;
    if (!Meets(box, pickup.x, pickup.y, ani.GetFrameWidth(), ani.GetFrameHeight())) continue;
    m_sndPick[slot].Play(FALSE, FALSE);
    ++m_aSlot[slot].nCount;
    // The entry stays in the list for its vanishing; the zero id keeps it from being counted
    // again.
    pickup.nID = 0;
    pickup.nVanish = 0;
  }
}

// The view keeps the runner in the middle until it reaches the end of the level,
// where it stays for the rest of the game.
void CSonicGame::FollowPlayer(int x) {
  if (m_bCameraLocked) return;
  long long scroll = std::max(0LL, static_cast<long long>(x) - kHalfScreen);
  // In a level of 200 cells this is 12800 - 801 = 11999, so the view locks once the runner reaches
  // x = 12399. StepRunner uses the same value as the left bound after that.
  const long long last = static_cast<long long>(kCell) * m_Map.m_dwWidth - (kSonicRunnerScreenWidth + 1);
  if (scroll >= last) {
    scroll = last;
    m_bCameraLocked = 1;
  }
  scroll = std::clamp(scroll, -0x40000000LL, 0x40000000LL);
  // The background is composed again only when the view has really moved.
  if (scroll == m_nScrollX) return;
  m_nScrollX = static_cast<int>(scroll);
  ComposeBackground();
}
