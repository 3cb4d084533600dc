// The maze game's steering: the cell under a mover's feet, its path through the
// corridors, the velocity its path gives it, the chain of girls following the
// player, the monsters hunting (or, while the player is powered, fleeing), and the
// rule that keeps two monsters from running into each other.
#include <cstdlib>

#include "games/timed/GameLove.h"
#include "games/timed/PathFinder.h"
#include "platform/Rand.h"

namespace {

constexpr int kChaseMazeX = 80, kChaseMazeY = 60;
constexpr int kChaseNearGrowth = 10;  // movers this close (each box grown) stop
constexpr int kChaseFleeReach = 3;    // a flee cell this near (columns and rows, exclusive) is renewed

bool ChaseBoxesMeet(RECT a, RECT b) {
  InflateRect(&a, kChaseNearGrowth, kChaseNearGrowth);
  InflateRect(&b, kChaseNearGrowth, kChaseNearGrowth);
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != 0;
}

// The top-left corner of a mover's feet box; false for sprites that are not movers.
bool ChaseFeetPoint(const struct_HSPRITE* s, POINT* at) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  if (s->nID == CGame_Love::ID_PLAYER || CGame_Love::IsGirl(s->nID)) {
    *at = POINT{x + 18, y + 50};
    return true;
  }
  if (CGame_Love::IsMonster(s->nID)) {
    *at = POINT{x + 34, y + 71};
    return true;
  }
  return false;
}

// The index of the first path entry off the line of entry 0: another row when
// `rows`, else another column; the counter stays when there is none.
void ChaseFirstTurn(const std::vector<POINT>& path, bool rows, int* counter) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if ((rows ? path[i].y != path[0].y : path[i].x != path[0].x)) {
      *counter = static_cast<int>(i);
      return;
    }
  }
}

// The pairs of monsters (44, 45), (44, 46), (45, 46); after a pair whose A
// stopped, A becomes the next monster for the pairs that follow. The test answers
// 1 when A stopped, 0 to go on and -1 to end.
template <class Test>
void ChaseMonsterPairs(Test test) {
  int a = CGame_Love::ID_MONSTER, b = a + 1;
  const int last = CGame_Love::ID_MONSTER + 2;
  while (b <= last) {
    const int result = test(a, b);
    if (result < 0) return;
    if (result > 0) {
      ++a;
      ++b;
    } else if (++b > last) {
      ++a;
      b = a + 1;
    }
  }
}

void ChaseHalt(struct_HSPRITE* s) { s->nVX = s->nVY = 0; }

}  // namespace

bool CGame_Love::CellInMaze(struct_HSPRITE* sprite, POINT* cell) {
  POINT at{};
  if (!sprite || !ChaseFeetPoint(sprite, &at)) {
    *cell = POINT{0, 0};
    return false;
  }
  const int dx = at.x - kChaseMazeX, dy = at.y - kChaseMazeY;
  if (m_aCells.empty() || dx < 0 || dy < 0 || dx >= kColumns * kCell || dy >= kRows * kCell) {
    *cell = at;
    return false;
  }
  *cell = POINT{dx / kCell, dy / kCell};
  return true;
}

POINT CGame_Love::CellOf(struct_HSPRITE* sprite) {
  POINT cell{};
  CellInMaze(sprite, &cell);
  return cell;
}

int CGame_Love::RequestPath(struct_HSPRITE* target, struct_HSPRITE* mover) {
  if (!target || !mover || mover->nID < ID_GIRL || mover->nID >= ID_GIRL + kMovers) return 0;
  const int slot = mover->nID - ID_GIRL;
  POINT goal{}, start{};
  const bool moverInMaze = CellInMaze(mover, &goal);
  bool startInMaze = true;
  if (target->nID == ID_PLAYER && target->nState == PLAYER_POWERED && IsMonster(mover->nID)) {
    POINT& flee = m_aptFlee[mover->nID - ID_MONSTER];
    if (std::abs(goal.x - flee.x) < kChaseFleeReach && std::abs(goal.y - flee.y) < kChaseFleeReach &&
        !m_aptCorridor.empty()) {
      const POINT p = m_aptCorridor[static_cast<std::size_t>(plat::rand()) % m_aptCorridor.size()];
      flee = POINT{(p.x - kChaseMazeX) / kCell, (p.y - kChaseMazeY) / kCell};
    }
    start = flee;
  } else {
    startInMaze = CellInMaze(target, &start);
  }
  m_apPaths[slot].clear();
  m_anPathLength[slot] = 0;
  // A mover or target whose feet are off the maze has no way to go.
  if (!moverInMaze || !startInMaze) return 0;
  CPathFinder finder;
  finder.Init(start.x, start.y, goal.x, goal.y, 1, 1);
  finder.SetGrid(m_anGrid, kColumns, kRows, 1, 1);
  std::vector<POINT> path;
  const int length = finder.FindPath(&path);
  if (length > 0) {
    m_apPaths[slot] = std::move(path);
    m_anPathLength[slot] = length;
  }
  return length;
}

void CGame_Love::FollowPath(struct_HSPRITE* mover, int speed) {
  if (!mover || mover->nID < ID_GIRL || mover->nID >= ID_GIRL + kMovers) return;
  const int slot = mover->nID - ID_GIRL;
  const std::vector<POINT>& path = m_apPaths[slot];
  if (m_anPathLength[slot] <= 1 || path.size() < 2) {
    ChaseHalt(mover);
    return;
  }
  const POINT here = path[0], next = path[1];
  mover->nVX = mover->nVY = 0;
  if (here.x == next.x)
    mover->nVY = ToFixed(next.y < here.y ? -speed : speed);
  else
    mover->nVX = ToFixed(next.x < here.x ? -speed : speed);
  int direction = GetDirectionBits(mover);
  if (HitsWall(mover, direction)) {
    // Not round the corner yet: on in the old direction, or stop at a wall.
    direction = mover->nState;
    DirectionVelocity(direction, speed, &mover->nVX, &mover->nVY);
    if (HitsWall(mover, direction)) {
      ChaseHalt(mover);
      return;
    }
  } else {
    mover->nState = direction;
  }
  SetAnimSprite(mover, GetAnimation(mover->nID, direction), 1, -1, 0, 0, 0, 0, 0, 0);
}

void CGame_Love::FollowChain() {
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  for (std::size_t i = 0; i < m_anChain.size(); ++i) {
    struct_HSPRITE* girl = FindSprite(m_anChain[i]);
    if (!girl) continue;
    struct_HSPRITE* member = nullptr;
    for (std::size_t j = i; j-- > 0 && !member;) member = FindSprite(m_anChain[j]);
    if (!member) member = player;
    if (!member) return;
    if (ChaseBoxesMeet(PlayerFeet(girl), PlayerFeet(member))) {
      ChaseHalt(girl);
      continue;
    }
    RequestPath(member, girl);
    FollowPath(girl, m_nGirlSpeed);
  }
}

void CGame_Love::ChaseMonsters() {
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  for (int k = 0; k < 3; ++k) {
    struct_HSPRITE* monster = FindSprite(ID_MONSTER + k);
    if (!monster) continue;
    RequestPath(player, monster);
    FollowPath(monster, m_nMonsterSpeed);
  }
  SeparateMonsters();
}

void CGame_Love::SeparateMonsters() {
  // Head on: A stops when both run straight on for as many cells before they turn.
  int r1 = 0, r2 = 0;
  ChaseMonsterPairs([&](int idA, int idB) {
    struct_HSPRITE* a = FindSprite(idA);
    struct_HSPRITE* b = FindSprite(idB);
    if (!a || !b) return -1;
    const int dA = GetDirectionBits(a), dB = GetDirectionBits(b);
    const std::vector<POINT>& pa = m_apPaths[idA - ID_GIRL];
    const std::vector<POINT>& pb = m_apPaths[idB - ID_GIRL];
    const bool lined = m_anPathLength[idA - ID_GIRL] > 1 && m_anPathLength[idB - ID_GIRL] > 1 && pa.size() > 1 &&
                       pb.size() > 1 && (pa[0].x == pb[0].x || pa[0].y == pb[0].y);
    if (lined && dA == 2 * dB) {
      const bool right = pa[1].x > pa[0].x, down = pa[1].y > pa[0].y;
      if (right || down) {
        ChaseFirstTurn(pa, right, &r1);
        ChaseFirstTurn(pb, right, &r2);
      }
    }
    if (lined && dB == 2 * dA) {
      const bool left = pa[1].x < pa[0].x, up = pa[1].y < pa[0].y;
      if (left || up) {
        ChaseFirstTurn(pa, left, &r1);
        ChaseFirstTurn(pb, left, &r2);
      }
    }
    if (r1 != 0 && r1 == r2) {
      ChaseHalt(a);
      return 1;
    }
    return 0;
  });
  // Close together: A stops.
  ChaseMonsterPairs([&](int idA, int idB) {
    struct_HSPRITE* a = FindSprite(idA);
    struct_HSPRITE* b = FindSprite(idB);
    if (!a || !b) return -1;
    if (!ChaseBoxesMeet(MonsterFeet(a), MonsterFeet(b))) return 0;
    ChaseHalt(a);
    return 1;
  });
}
