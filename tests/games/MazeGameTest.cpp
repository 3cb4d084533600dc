// The maze chase game: its layouts and places, the path search and the steering of
// the girls and monsters, the rules of a step, and whole plays opened as the game
// square opens the game (Create with the square's screen as notify window, the
// music, the modal run, destruction) on the headless display with a seeded
// generator and scripted arrow keys. Tests of single rules drive a game that was
// made without its intro: the pictures, the maze and the sprites a rule needs.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "TimedGamePlay.h"
#include "fixtures/MazeGameArt.h"
#include "games/timed/GameLove.h"
#include "games/timed/PathFinder.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr int kMazeKeyUp = 200, kMazeKeyDown = 208;

std::string MazePath(const char* name) { return std::string(kMazeFolder) + name; }

// Sprite positions that put a mover's feet on a cell, as the game places them.
POINT MazePlayerSpot(int column, int row) { return POINT{80 + 16 * column - 16, 60 + 16 * row - 48}; }
POINT MazeMonsterSpot(int column, int row) { return POINT{80 + 16 * column - 32, 60 + 16 * row - 69}; }
int MazePx(const struct_HSPRITE* s) { return FixedToPixel(s->nX); }
int MazePy(const struct_HSPRITE* s) { return FixedToPixel(s->nY); }

int MazeCountOf(const CSGameBase& game, int id) {
  int n = 0;
  for (int i = 0; i < game.GetSpriteCount(); ++i) n += game.GetSprite(i)->nID == id;
  return n;
}

int MazeCountSounds(C_DXSoundBuffer* channel, const std::string& file) {
  const std::vector<std::string> played = SoundsOn(channel);
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

class MazeGame : public GamePlay<CGame_Love, CGamePrev, CLoveGameEnd> {
 protected:
  MazeGame() {
    m_nGameFrameMs = 20;
    m_nFrameLimit = 30000;
    m_aKeysAfter = {kKeyEscape, kKeyLeft, kKeyRight, kMazeKeyUp, kMazeKeyDown};
  }

  static void SetUpTestSuite() {
    GamePlay::SetUpTestSuite();
    WriteMazeGameArt(s_pArt->Path());
  }

  // ---- A game made without its intro, stepped by hand.

  // The pictures and the maze of a map, no sprites.
  static void Prepare(CGame_Love& game, int map) {
    game.LoadCommonBitmaps();
    game.m_nMap = map;
    game.BuildMaze(map);
    game.LoadPictures();
    game.m_nGirls = 4;
  }
  static struct_HSPRITE* PutPlayer(CGame_Love& game, int column, int row) {
    const POINT at = MazePlayerSpot(column, row);
    struct_HSPRITE* s = game.AddAnimSprite(CGame_Love::ID_PLAYER, &game.m_aflicWalk[2], at.x, at.y);
    s->wLayer = SPRITE_LAYER_TOP;
    s->nState = CGame_Love::PLAYER_WALKING;
    game.AddBitmapSprite(CGame_Love::ID_PLAYER_SHADOW, &game.m_bmpShadow, at.x + 1, at.y + 27)->nState =
        kSpriteStateBlended;
    return s;
  }
  static struct_HSPRITE* PutMonster(CGame_Love& game, int k, int column, int row) {
    const POINT at = MazeMonsterSpot(column, row);
    game.AddBitmapSprite(CGame_Love::ID_MONSTER_SHADOW + k, &game.m_bmpShadow, at.x + 18, at.y + 51)->nState =
        kSpriteStateBlended;
    struct_HSPRITE* s = game.AddAnimSprite(CGame_Love::ID_MONSTER + k, &game.m_aflicMonster[k][1], at.x, at.y);
    s->wLayer = SPRITE_LAYER_TOP;
    s->nState = 2;
    return s;
  }
  // A girl standing on a cell, not following.
  static struct_HSPRITE* PutGirl(CGame_Love& game, int girl, int column, int row) {
    const POINT at = MazePlayerSpot(column, row);
    struct_HSPRITE* s = game.AddAnimSprite(CGame_Love::ID_GIRL + girl, &game.m_aflicGirl[girl][2], at.x, at.y);
    s->wLayer = SPRITE_LAYER_TOP;
    return s;
  }
  // A closed box with girl `girl`, its hit box on the cells (column .. column + 2, row).
  static struct_HSPRITE* PutBox(CGame_Love& game, int girl, int column, int row) {
    const int x = 80 + 16 * column, y = 60 + 16 * (row + 1);
    struct_HSPRITE* box = game.AddAnimSprite(CGame_Love::ID_BOX, &game.m_flicBox, x, y - 64);
    box->nDelay = 1;
    box->nState = girl << 16;
    game.AddAnimSprite(CGame_Love::ID_BUBBLE + girl, &game.m_flicBubble, x + 10, y - 94)->nDelay = 1;
    return box;
  }
  // Steps of 51 ms of play time each: a frame of 51 ms with nothing left over
  // from the last.
  static void Steps(CGame_Love& game, int n) {
    for (int i = 0; i < n; ++i) {
      int ms = 51;
      game.m_nStepAccum = 0;
      game.Update(&ms);
    }
  }
  static void SetVelocity(struct_HSPRITE* s, int direction, int pixels) {
    CGame_Love::DirectionVelocity(direction, pixels, &s->nVX, &s->nVY);
  }

  // ---- Whole plays, as the square opens the game.

  // Plays the game as the square does. Returns the modal run's code (-1 when
  // Create failed).
  int Play(std::vector<PlayStep> steps) {
    GamePlay::Play(std::move(steps), "sound\\sg-music\\music04.wav");
    return m_nModalCode;
  }

  PlayStep Press(int key) {
    return Do([this, key](CGame_Love&) { devices.PressKey(key); });
  }
  PlayStep Release(int key) {
    return Do([this, key](CGame_Love&) { devices.ReleaseKey(key); });
  }
  // Everything off the field but the time bars, on the maze of a map.
  static PlayStep Empty(int map) {
    return Do([map](CGame_Love& game) {
      for (int i = game.GetSpriteCount() - 1; i >= 0; --i) {
        const int id = game.GetSprite(i)->nID;
        if (id != CGame_Love::ID_TIME_BAR && id != CGame_Love::ID_TIME_BAR_LIVE) game.RemoveSprite(game.GetSprite(i));
      }
      game.m_nMap = map;
      game.BuildMaze(map);
      game.m_anChain.clear();
      game.m_nFollowers = 0;
    });
  }
};

// ---------------------------------------------------------------------------
// The maze

// Rows 4 to 29 of the three layouts as the game is to have them.
const char* const kMazeExpectedRows[3][26] = {
    {
        "#####...............#####.............##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####...........###...................##",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#####...............#####.......###.####",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######.#######.#####.###.....",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######...................####",
        "#####.###.#######.#########.#######.####",
        "#####.###.#######.#########.#######.####",
        "#####.###.........#########.#######.####",
        "#####.###.#####.#.#########.#######.####",
        "#####.....#####...............#####.####",
        "#########.#####.#####.#######.#####.####",
        "#########.#####.#####.#######.......####",
        "#########.#####.#####.#######.##########",
        "#########.#####.#####.#######.##########",
        "#########.......#####.........##########",
    },
    {
        "#####.................................##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.................###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.........#######.#######.###.###.##",
        "#########.###.#######.#######.###.###.##",
        "#########.###.#######.#####.......###.##",
        "#########.###.#######.#####.#####.###.##",
        "#########.###.#######.#####.#####.###.##",
        "#########.###...............###.........",
        "#########.###.#####.#####.#####.########",
        "#####.....###.#####.#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.#######.......#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.........#####.#####.#####.########",
        "#############.#####.................####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.......#######.........####",
    },
    {
        "#####...............................####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###...............###.........####",
        "#####.###.###.###.#####.###.#######.####",
        "#####.###.###.###.#####.....#######.####",
        "#####.###.###.###.#########.#######.####",
        "#####.###.###.###.#########.#######.####",
        "#####.....###.###.#########.........####",
        "#########.###.###.#########.###.###.####",
        "#########.###...............###.###.....",
        "#########.###.#########.#######.###.####",
        "#########.###.#########.#######.###.####",
        "#########.....#########.#######.###.####",
        "#########.###.#########.#######.###.####",
        "#####.....###.......................####",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.......#####.###.....######",
        "#####.#######.#####.#####.##############",
        "#####.#######.#####.#####.##############",
        "#####.........#####.......##############",
    },
};

// Each map's grid has the layout's rows, with rows 0 to 3 and 30 and columns 0 to
// 4 blocked; the cells are listed column by column and split into blocked and
// corridor cells in that order; the corridors are connected; a map number other
// than 2 or 3 gives layout 1.
TEST_F(MazeGame, TheLayoutsMatchTheirRowsAndTheirCorridorsAreConnected) {
  for (const int map : {1, 2, 3, 0, 7}) {
    SCOPED_TRACE(map);
    CGame_Love game;
    game.BuildMaze(map);
    const int layout = map == 2 ? 1 : map == 3 ? 2 : 0;
    for (int r = 0; r < CGame_Love::kRows; ++r) {
      std::string row;
      for (int c = 0; c < CGame_Love::kColumns; ++c) row += game.m_anGrid[c + 40 * r] ? '#' : '.';
      const std::string expected = r >= 4 && r <= 29 ? kMazeExpectedRows[layout][r - 4] : std::string(40, '#');
      EXPECT_EQ(row, expected) << "row " << r;
    }
    ASSERT_EQ(game.m_aCells.size(), 1240u);
    EXPECT_EQ(game.m_aCells[1].nColumn, 0);
    EXPECT_EQ(game.m_aCells[1].nRow, 1);
    EXPECT_EQ(game.m_aCells[31].x, 96);
    EXPECT_EQ(game.m_aCells[31].y, 60);
    EXPECT_EQ(game.m_aptBlocked.size() + game.m_aptCorridor.size(), 1240u);
    EXPECT_EQ(game.m_aptCorridor.front().x, 160) << "column 5 comes first";
    EXPECT_EQ(game.m_aptCorridor.front().y, 124) << "row 4";

    std::set<std::pair<int, int>> corridor, reached;
    for (const POINT& p : game.m_aptCorridor) corridor.insert({(p.x - 80) / 16, (p.y - 60) / 16});
    std::deque<std::pair<int, int>> queue{*corridor.begin()};
    reached.insert(queue.front());
    while (!queue.empty()) {
      const auto [c, r] = queue.front();
      queue.pop_front();
      for (const auto& [dc, dr] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
        const std::pair<int, int> n{c + dc, r + dr};
        if (corridor.count(n) && reached.insert(n).second) queue.push_back(n);
      }
    }
    EXPECT_EQ(reached.size(), corridor.size());

    // Every item place lies below three corridor cells; starts stand on corridors.
    for (const POINT& p : game.m_aptItems)
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(corridor.count({(p.x + 16 * i - 80) / 16, (p.y - 16 - 60) / 16}));
    for (const POINT& p : game.m_aptPlayerStarts) EXPECT_TRUE(corridor.count({(p.x + 16 - 80) / 16, (p.y - 76) / 16}));
    for (const POINT& p : game.m_aptMonsterStarts) EXPECT_TRUE(corridor.count({(p.x - 96) / 16, (p.y - 76) / 16}));
    EXPECT_EQ(game.m_aptItems.size(), 12u);
    EXPECT_EQ(game.m_aptMonsterStarts.size(), 4u);
    EXPECT_EQ(game.m_aptPlayerStarts.size(), layout == 0 ? 3u : 1u);
    ASSERT_EQ(game.m_aptExit.size(), 1u);
    EXPECT_EQ(game.m_aptExit[0].x, 704);
    EXPECT_EQ(game.m_aptExit[0].y, 316);
  }
}

// A play's start: four boxes of girls 0 to 3 at different item places with their
// bubbles, stars at the other eight, the player on its start with its shadow, two
// or three monsters on different starts whose flee cells are their own cells,
// small stars on free corridor points only, and the closed exit: both bars, but
// only bar 51 on map 2.
TEST_F(MazeGame, StartPlayPlacesEverythingAndMap2HasOneBar) {
  std::set<int> monsterCounts;
  for (const int map : {1, 2, 3}) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE(std::to_string(map) + " seed " + std::to_string(seed));
      CGame_Love game;
      Prepare(game, map);
      plat::srand(seed);
      game.StartPlay();
      EXPECT_EQ(game.m_nGirls, 4);
      ASSERT_EQ(MazeCountOf(game, CGame_Love::ID_BOX), 4);
      std::set<int> girls;
      std::set<std::pair<int, int>> boxPlaces;
      for (int i = 0; i < game.GetSpriteCount(); ++i) {
        const struct_HSPRITE* s = game.GetSprite(i);
        if (s->nID != CGame_Love::ID_BOX) continue;
        const int girl = s->nState >> 16;
        girls.insert(girl);
        boxPlaces.insert({MazePx(s), MazePy(s) + 64});
        const struct_HSPRITE* bubble = game.FindSprite(CGame_Love::ID_BUBBLE + girl);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(MazePx(bubble), MazePx(s) + 10);
        EXPECT_EQ(MazePy(bubble), MazePy(s) - 30);
        EXPECT_EQ(s->nDelay, 1);
      }
      EXPECT_EQ(girls, (std::set<int>{0, 1, 2, 3}));
      EXPECT_EQ(boxPlaces.size(), 4u);
      EXPECT_EQ(MazeCountOf(game, CGame_Love::ID_STAR), 8);
      for (int i = 0; i < game.GetSpriteCount(); ++i) {
        const struct_HSPRITE* s = game.GetSprite(i);
        if (s->nID == CGame_Love::ID_STAR) EXPECT_FALSE(boxPlaces.count({MazePx(s) - 8, MazePy(s) + 32}));
      }

      const struct_HSPRITE* player = game.FindSprite(CGame_Love::ID_PLAYER);
      ASSERT_NE(player, nullptr);
      EXPECT_EQ(player->nState, CGame_Love::PLAYER_WALKING);
      EXPECT_EQ(player->pImage, &game.m_aflicWalk[2]);
      EXPECT_EQ(player->nVX | player->nVY, 0);
      bool onStart = false;
      for (const POINT& p : game.m_aptPlayerStarts) onStart |= MazePx(player) == p.x && MazePy(player) == p.y - 64;
      EXPECT_TRUE(onStart);
      const struct_HSPRITE* shadow = game.FindSprite(CGame_Love::ID_PLAYER_SHADOW);
      ASSERT_NE(shadow, nullptr);
      EXPECT_EQ(MazePx(shadow), MazePx(player) + 1);
      EXPECT_EQ(MazePy(shadow), MazePy(player) + 27);

      int monsters = 0;
      for (int k = 0; k < 3; ++k) {
        struct_HSPRITE* m = game.FindSprite(CGame_Love::ID_MONSTER + k);
        if (!m) continue;
        ++monsters;
        EXPECT_EQ(m->nState, 2);
        EXPECT_EQ(m->pImage, &game.m_aflicMonster[k][1]);
        const POINT cell = game.CellOf(m);
        EXPECT_EQ(game.m_aptFlee[k].x, cell.x);
        EXPECT_EQ(game.m_aptFlee[k].y, cell.y);
        EXPECT_EQ(game.m_anGrid[cell.x + 40 * cell.y], 0);
        const struct_HSPRITE* ms = game.FindSprite(CGame_Love::ID_MONSTER_SHADOW + k);
        ASSERT_NE(ms, nullptr);
        EXPECT_EQ(MazePx(ms), MazePx(m) + 18);
        EXPECT_EQ(MazePy(ms), MazePy(m) + 51);
      }
      EXPECT_EQ(game.FindSprite(CGame_Love::ID_MONSTER + monsters), nullptr) << "the first ones";
      monsterCounts.insert(monsters);

      // No small star on a point taken at the start (the exit's, the boxes' and stars').
      EXPECT_GT(MazeCountOf(game, CGame_Love::ID_SMALL_STAR), 0);
      for (int i = 0; i < game.GetSpriteCount(); ++i) {
        const struct_HSPRITE* s = game.GetSprite(i);
        if (s->nID != CGame_Love::ID_SMALL_STAR) continue;
        const POINT point{MazePx(s) - 6, MazePy(s) + 10};
        EXPECT_EQ(game.m_anGrid[(point.x - 80) / 16 + 40 * ((point.y - 60) / 16)], 0);
        EXPECT_FALSE(point.x >= 672 && point.y == 316) << "before the exit";
        for (const auto& [x, y] : boxPlaces)
          EXPECT_FALSE(point.x >= x && point.x < x + 48 && point.y >= y - 48 && point.y < y);
      }

      const struct_HSPRITE* bar1 = game.FindSprite(CGame_Love::ID_EXIT_BAR1);
      ASSERT_NE(bar1, nullptr);
      EXPECT_EQ(MazePx(bar1), 704);
      EXPECT_EQ(MazePy(bar1), 294);
      const struct_HSPRITE* bar2 = game.FindSprite(CGame_Love::ID_EXIT_BAR2);
      EXPECT_EQ(bar2 == nullptr, map == 2);
      if (bar2) EXPECT_EQ(MazePx(bar2), 672);
      EXPECT_EQ(game.FindSprite(CGame_Love::ID_EXIT), nullptr);
      // The exit stays as it is through steps while girls are missing.
      game.UpdateExit();
      EXPECT_EQ(MazeCountOf(game, CGame_Love::ID_EXIT_BAR2), map == 2 ? 0 : 1);
    }
  }
  EXPECT_EQ(monsterCounts, (std::set<int>{2, 3}));
}

// ---------------------------------------------------------------------------
// Path search

// A small grid (1 blocked) of width 5 and height 3.
struct MazeSmallGrid {
  int cells[15];
};

TEST(MazePathFinder, LengthsTiesAndEndsOffTheGrid) {
  // . . . . .
  // . # . # .
  // . . . # .
  const MazeSmallGrid grid{{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0}};
  struct Case {
    POINT start, goal;
    int length;
    std::vector<POINT> path;  // goal first
  };
  const Case cases[] = {
      {{2, 1}, {2, 1}, 1, {{2, 1}}},
      // Around the block at (1, 1): left before right... here up before down.
      {{0, 1}, {2, 1}, 5, {{2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}}},
      // The walled-in corner (4, 2) is reached only from above.
      {{2, 2}, {4, 2}, 7, {{4, 2}, {4, 1}, {4, 0}, {3, 0}, {2, 0}, {2, 1}, {2, 2}}},
      // Off the grid or onto a blocked cell: no path.
      {{-1, 0}, {2, 0}, 0, {}},
      {{0, 0}, {5, 0}, 0, {}},
      {{0, 0}, {1, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start.x) + "," + std::to_string(c.start.y) + " to " + std::to_string(c.goal.x) + "," +
                 std::to_string(c.goal.y));
    CPathFinder finder;
    finder.Init(c.start.x, c.start.y, c.goal.x, c.goal.y, 1, 1);
    finder.SetGrid(grid.cells, 5, 3, 1, 1);
    std::vector<POINT> path{{99, 99}};
    EXPECT_EQ(finder.FindPath(&path), c.length);
    if (c.length == 0) {
      ASSERT_EQ(path.size(), 1u) << "untouched";
      EXPECT_EQ(path[0].x, 99);
      continue;
    }
    ASSERT_EQ(path.size(), c.path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
      EXPECT_EQ(path[i].x, c.path[i].x) << i;
      EXPECT_EQ(path[i].y, c.path[i].y) << i;
    }
  }
  // Of two routes of one length the one through the earlier neighbour: with the
  // block between start and goal in a column, left comes before right; in a row,
  // up before down.
  const MazeSmallGrid column{{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}};
  CPathFinder finder;
  std::vector<POINT> path;
  finder.Init(2, 0, 2, 2, 1, 1);
  finder.SetGrid(column.cells, 5, 3, 1, 1);
  ASSERT_EQ(finder.FindPath(&path), 5);
  EXPECT_EQ(path[2].x, 1) << "round the left";
  finder.Init(1, 1, 3, 1, 1, 1);
  finder.SetGrid(column.cells, 5, 3, 1, 1);
  ASSERT_EQ(finder.FindPath(&path), 5);
  EXPECT_EQ(path[2].y, 0) << "over the top";
}

// The game's requests: a target on the mover's cell gives a path of 1 and the
// mover stops; feet off the maze give no path and the mover stops; otherwise the
// first step becomes the mover's velocity, direction and animation, and a mover
// that cannot turn yet goes on in its old direction.
TEST_F(MazeGame, RequestsAndTheFirstStepOfAPath) {
  CGame_Love game;
  Prepare(game, 1);
  struct_HSPRITE* player = PutPlayer(game, 15, 9);
  struct_HSPRITE* girl = PutGirl(game, 0, 15, 9);
  SetVelocity(girl, 8, 5);
  EXPECT_EQ(game.RequestPath(player, girl), 1);
  game.FollowPath(girl, 5);
  EXPECT_EQ(girl->nVX | girl->nVY, 0);

  // Up the corridor of column 15 from row 9 to row 4.
  girl->nX = ToFixed(MazePlayerSpot(15, 4).x);
  girl->nY = ToFixed(MazePlayerSpot(15, 4).y);
  EXPECT_EQ(game.RequestPath(player, girl), 6);
  ASSERT_EQ(game.GetPath(40).size(), 6u);
  EXPECT_EQ(game.GetPath(40)[0].y, 4) << "the mover's own cell first";
  game.FollowPath(girl, 5);
  EXPECT_EQ(girl->nVX, 0);
  EXPECT_EQ(girl->nVY, ToFixed(5));
  EXPECT_EQ(girl->nState, 2);
  EXPECT_EQ(girl->pImage, &game.m_aflicGirl[0][1]);

  // Half a cell past the corner: the way down is not free 5 pixels ahead, so she
  // goes on to the right.
  girl->nX += ToFixed(8);
  girl->nState = 8;
  ASSERT_GT(game.RequestPath(player, girl), 1);
  game.FollowPath(girl, 5);
  EXPECT_EQ(girl->nVX, ToFixed(5));
  EXPECT_EQ(girl->nVY, 0);
  EXPECT_EQ(girl->nState, 8);

  // Feet off the maze (at pixel (7, 4), which as a cell would be a corridor): no
  // path, the mover stops.
  girl->nX = ToFixed(7 - 18);
  girl->nY = ToFixed(4 - 50);
  EXPECT_EQ(game.RequestPath(player, girl), 0);
  EXPECT_TRUE(game.GetPath(40).empty());
  game.FollowPath(girl, 5);
  EXPECT_EQ(girl->nVX | girl->nVY, 0);
  // Only movers 40 to 46 ask.
  EXPECT_EQ(game.RequestPath(girl, player), 0);
}

// While the player is powered a monster runs to its flee cell; within 2 columns
// and 2 rows of it, it first draws a new one from the corridor cells.
TEST_F(MazeGame, APoweredPlayersMonsterRenewsItsFleeCellNearIt) {
  CGame_Love game;
  Prepare(game, 1);
  struct_HSPRITE* player = PutPlayer(game, 15, 9);
  player->nState = CGame_Love::PLAYER_POWERED;
  struct_HSPRITE* monster = PutMonster(game, 1, 5, 9);
  struct Case {
    POINT flee;
    bool renewed;
  };
  for (const Case c : {Case{{7, 4}, false}, Case{{8, 9}, false}, Case{{7, 11}, true}, Case{{3, 7}, true}}) {
    SCOPED_TRACE(std::to_string(c.flee.x) + "," + std::to_string(c.flee.y));
    game.m_aptFlee[1] = c.flee;
    plat::srand(11);
    const POINT drawn = game.m_aptCorridor[static_cast<std::size_t>(plat::rand()) % game.m_aptCorridor.size()];
    plat::srand(11);
    const int length = game.RequestPath(player, monster);
    const POINT expected = c.renewed ? POINT{(drawn.x - 80) / 16, (drawn.y - 60) / 16} : c.flee;
    EXPECT_EQ(game.m_aptFlee[1].x, expected.x);
    EXPECT_EQ(game.m_aptFlee[1].y, expected.y);
    if (game.m_anGrid[expected.x + 40 * expected.y] == 0) {
      ASSERT_GT(length, 0);
      EXPECT_EQ(game.GetPath(45).back().x, expected.x) << "the path runs to the flee cell";
      EXPECT_EQ(game.GetPath(45).back().y, expected.y);
    }
  }
  // Not powered: the path runs to the player.
  player->nState = CGame_Love::PLAYER_WALKING;
  ASSERT_EQ(game.RequestPath(player, monster), 11);
  EXPECT_EQ(game.GetPath(45).back().x, 15);
}

// Two monsters on one row going towards each other, whose paths run straight on
// for as many cells before turning: the lower-numbered stops for the step, the
// other goes on; with different runs neither stops; close together, A stops.
TEST_F(MazeGame, OfTwoMonstersMeetingHeadOnTheLowerNumberedStops) {
  struct Case {
    int turnA, turnB;  // cells before each path leaves the row
    int columnB;
    bool aStops;
  };
  for (const Case c : {Case{3, 3, 14, true}, Case{3, 4, 14, false}, Case{2, 2, 8, true}}) {
    SCOPED_TRACE(std::to_string(c.turnA) + " " + std::to_string(c.turnB) + " " + std::to_string(c.columnB));
    CGame_Love game;
    Prepare(game, 1);
    struct_HSPRITE* a = PutMonster(game, 0, 6, 4);
    struct_HSPRITE* b = PutMonster(game, 1, c.columnB, 4);
    SetVelocity(a, 8, 3);
    SetVelocity(b, 4, 3);
    std::vector<POINT>& pa = game.m_apPaths[4];
    std::vector<POINT>& pb = game.m_apPaths[5];
    pa.clear();
    pb.clear();
    for (int i = 0; i < c.turnA; ++i) pa.push_back(POINT{6 + i, 4});
    pa.push_back(POINT{6 + c.turnA - 1, 5});
    for (int i = 0; i < c.turnB; ++i) pb.push_back(POINT{c.columnB - i, 4});
    pb.push_back(POINT{c.columnB - c.turnB + 1, 5});
    game.m_anPathLength[4] = static_cast<int>(pa.size());
    game.m_anPathLength[5] = static_cast<int>(pb.size());
    game.SeparateMonsters();
    EXPECT_EQ(a->nVX == 0, c.aStops);
    EXPECT_EQ(b->nVX, -ToFixed(3)) << "the other goes on";
  }
}

// ---------------------------------------------------------------------------
// The rules of a step

// A freed girl stands next to the last member of the chain (here the player):
// behind one going right on its left facing right, below when that is blocked,
// then above; behind one going up below it facing up; next to one standing still
// on its right, facing it. With no free cell round the member no girl follows,
// and the search ends when its directions come round again.
TEST_F(MazeGame, AFreedGirlStandsNextToTheLastMember) {
  struct Case {
    POINT at;
    int moving;
    POINT girl;
    int facing;
  };
  const Case cases[] = {
      {{10, 9}, 8, {9, 9}, 8},  {{5, 14}, 8, {5, 15}, 4}, {{5, 9}, 8, {5, 8}, 2},
      {{15, 7}, 1, {15, 8}, 1}, {{10, 9}, 0, {11, 9}, 4}, {{15, 4}, 4, {16, 4}, 4},
  };
  CGame_Love game;
  Prepare(game, 1);
  struct_HSPRITE* box = PutBox(game, 0, 20, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + " moving " + std::to_string(c.moving));
    struct_HSPRITE* player = PutPlayer(game, c.at.x, c.at.y);
    SetVelocity(player, c.moving, 4);
    ASSERT_TRUE(game.AddFollower(box, -1, 2));
    struct_HSPRITE* girl = game.FindSprite(42);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(game.CellOf(girl).x, c.girl.x);
    EXPECT_EQ(game.CellOf(girl).y, c.girl.y);
    EXPECT_EQ(girl->nState, c.facing);
    EXPECT_EQ(girl->pImage, &game.m_aflicGirl[2][DirectionIndex(c.facing)]);
    EXPECT_EQ(girl->nVX | girl->nVY, 0);
    EXPECT_EQ(MazeCountOf(game, 42), 1) << "the tries are gone";
    const struct_HSPRITE* shadow = game.FindSprite(1242);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(MazePx(shadow), MazePx(girl) + 1);
    EXPECT_EQ(MazePy(shadow), MazePy(girl) + 27);
    EXPECT_EQ(game.m_anChain, (std::vector<int>{42}));
    EXPECT_EQ(game.m_nFollowers, 1);
    for (int id : {42, 1242, 6, 1206}) game.RemoveSprite(game.FindSprite(id));
    game.m_anChain.clear();
    game.m_nFollowers = 0;
  }

  // Walled in all round: no girl, for a standing member and for a moving one.
  for (const int moving : {0, 8}) {
    SCOPED_TRACE(moving);
    for (POINT wall : {POINT{11, 9}, POINT{9, 9}, POINT{10, 10}, POINT{10, 8}}) game.m_anGrid[wall.x + 40 * wall.y] = 1;
    struct_HSPRITE* player = PutPlayer(game, 10, 9);
    SetVelocity(player, moving, 4);
    EXPECT_FALSE(game.AddFollower(box, -1, 2));
    EXPECT_EQ(game.FindSprite(42), nullptr);
    EXPECT_EQ(game.m_nFollowers, 0);
    EXPECT_TRUE(game.m_anChain.empty());
    game.RemoveSprite(player);
    game.BuildMaze(1);
  }
  EXPECT_FALSE(game.AddFollower(nullptr, -1, 2)) << "no box";
  EXPECT_FALSE(game.AddFollower(box, -1, 4)) << "no such girl";
}

// The fourth girl opens the exit at (652, 306) with its sound once; a monster then
// takes a girl back into the oldest opened box, which need not be hers: the bars
// return and the exit goes; walking into that box makes her follow again.
TEST_F(MazeGame, TheFourthGirlOpensTheExitAndALostGirlClosesIt) {
  CGame_Love game;
  Prepare(game, 1);
  PutPlayer(game, 10, 9);
  struct_HSPRITE* box = PutBox(game, 0, 20, 20);
  for (int girl = 0; girl < 4; ++girl) {
    game.UpdateExit();
    EXPECT_NE(game.FindSprite(51), nullptr);
    EXPECT_NE(game.FindSprite(52), nullptr);
    EXPECT_EQ(game.FindSprite(53), nullptr);
    ASSERT_TRUE(game.AddFollower(box, -1, girl));
  }
  EXPECT_FALSE(game.AddFollower(box, -1, 0)) << "no fifth follower";
  EXPECT_EQ(game.m_anChain, (std::vector<int>{40, 41, 42, 43}));
  game.UpdateExit();
  game.UpdateExit();
  EXPECT_EQ(game.FindSprite(51), nullptr);
  EXPECT_EQ(game.FindSprite(52), nullptr);
  const struct_HSPRITE* exit = game.FindSprite(53);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(MazePx(exit), 652);
  EXPECT_EQ(MazePy(exit), 306);
  EXPECT_EQ(MazeCountSounds(g_pGameSound1, "sound\\Y1cxexit.wav"), 1);

  // The girls stand apart on row 4; two boxes were opened, the older at (100, 100).
  for (int girl = 0; girl < 4; ++girl) {
    struct_HSPRITE* s = game.FindSprite(40 + girl);
    s->nX = ToFixed(MazePlayerSpot(5 + girl, 4).x);
    s->nY = ToFixed(MazePlayerSpot(5 + girl, 4).y);
  }
  game.RemoveSprite(box);
  game.RemoveSprite(game.FindSprite(1100));
  game.m_aptOpenedBoxes = {POINT{100, 100}, POINT{300, 200}};
  PutMonster(game, 0, 6, 4);
  game.RunStep();
  EXPECT_EQ(game.FindSprite(41), nullptr);
  EXPECT_EQ(game.FindSprite(1241), nullptr) << "her shadow goes too";
  EXPECT_EQ(game.m_nFollowers, 3);
  EXPECT_EQ(game.m_anChain, (std::vector<int>{40, 42, 43}));
  const struct_HSPRITE* back = game.FindSprite(CGame_Love::ID_BOX);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(MazePx(back), 100);
  EXPECT_EQ(MazePy(back), 100);
  EXPECT_EQ(back->nState, 1 << 16);
  const struct_HSPRITE* bubble = game.FindSprite(1101);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(MazePx(bubble), 110);
  EXPECT_EQ(MazePy(bubble), 70);
  ASSERT_EQ(game.m_aptOpenedBoxes.size(), 1u);
  EXPECT_EQ(game.m_aptOpenedBoxes[0].x, 300);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1gspdnv.wav"), 1);
  EXPECT_NE(game.FindSprite(40), nullptr) << "the girls beside her stay";
  game.RemoveSprite(game.FindSprite(44));
  game.UpdateExit();
  EXPECT_NE(game.FindSprite(51), nullptr);
  EXPECT_NE(game.FindSprite(52), nullptr);
  EXPECT_EQ(game.FindSprite(53), nullptr);

  // The player's feet on that box: she follows again and her bubble goes.
  struct_HSPRITE* player = game.FindSprite(CGame_Love::ID_PLAYER);
  player->nX = ToFixed(100 + 10 - 18);
  player->nY = ToFixed(100 + 50 - 50);
  game.RunStep();
  EXPECT_EQ(game.FindSprite(CGame_Love::ID_BOX), nullptr);
  EXPECT_EQ(game.FindSprite(1101), nullptr);
  EXPECT_NE(game.FindSprite(41), nullptr);
  EXPECT_EQ(game.m_anChain.back(), 41);
  EXPECT_EQ(game.m_nFollowers, 4);
  ASSERT_EQ(game.m_aptOpenedBoxes.size(), 2u);
  EXPECT_EQ(game.m_aptOpenedBoxes[1].x, 100);
  const struct_HSPRITE* opening = game.FindSprite(CGame_Love::ID_OPEN_BOX);
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(MazePx(opening), 100 - 47);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1jjnv.Wav"), 1);
}

// A monster touched by the powered player flies off in the player's direction at
// 20 pixels a step, without its shadow; off the screen its light shows at a
// corridor cell and plays six times, and then the monster is back there, facing
// down, without a shadow.
TEST_F(MazeGame, AKnockedAwayMonsterFliesOffAndReturnsAfterSixLights) {
  CGame_Love game;
  Prepare(game, 1);
  struct_HSPRITE* player = PutPlayer(game, 10, 9);
  player->nState = CGame_Love::PLAYER_POWERED;
  player->nDelay = 60000;
  SetVelocity(player, 8, 4);
  PutMonster(game, 2, 11, 9);
  Steps(game, 1);
  EXPECT_EQ(game.FindSprite(46), nullptr);
  EXPECT_EQ(game.FindSprite(1246), nullptr) << "its shadow goes";
  struct_HSPRITE* flying = game.FindSprite(1346);
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(flying->nVX, ToFixed(20));
  EXPECT_EQ(flying->nVY, 0);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\ti02.wav"), 1);
  EXPECT_FALSE(game.m_bCaught);
  // Out of the player's way, it flies on.
  game.FindSprite(CGame_Love::ID_PLAYER)->nVX = 0;
  const int x0 = MazePx(flying);
  Steps(game, 1);
  flying = game.FindSprite(1346);
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(MazePx(flying), x0 + 20);

  int steps = 0;
  while (game.FindSprite(1346) && steps < 100) Steps(game, 1), ++steps;
  EXPECT_EQ(game.FindSprite(1346), nullptr);
  const struct_HSPRITE* light = game.FindSprite(1446);
  ASSERT_NE(light, nullptr);
  const POINT lightAt{MazePx(light), MazePy(light)};
  const bool onCorridor = std::any_of(game.m_aptCorridor.begin(), game.m_aptCorridor.end(),
                                      [&](const POINT& p) { return p.x - 32 == lightAt.x && p.y - 69 == lightAt.y; });
  EXPECT_TRUE(onCorridor);
  std::vector<int> states;
  for (steps = 0; !game.FindSprite(46) && steps < 200; ++steps) {
    if (const struct_HSPRITE* l = game.FindSprite(1446); l && (states.empty() || states.back() != l->nState))
      states.push_back(l->nState);
    Steps(game, 1);
  }
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "six plays";
  const struct_HSPRITE* back = game.FindSprite(46);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(game.FindSprite(1446), nullptr);
  EXPECT_EQ(back->nState, 2);
  EXPECT_EQ(game.FindSprite(1246), nullptr) << "no shadow";
  // It may have taken its first step since.
  EXPECT_LE(std::abs(MazePx(back) - lightAt.x) + std::abs(MazePy(back) - lightAt.y), 3);
}

// A star powers the player for 8 seconds; a second star 3 seconds later powers it
// until 8 seconds after that one; then it walks again.
TEST_F(MazeGame, ASecondStarPowersUntilEightSecondsAfterIt) {
  CGame_Love game;
  Prepare(game, 1);
  PutPlayer(game, 10, 9);
  const auto starOnPlayer = [&] {
    const struct_HSPRITE* p = game.FindSprite(CGame_Love::ID_PLAYER);
    game.AddAnimSprite(CGame_Love::ID_STAR, &game.m_flicStar, MazePx(p) + 18 + 8, MazePy(p) + 50 - 16)->nDelay = 1;
  };
  starOnPlayer();
  Steps(game, 1);
  const struct_HSPRITE* player = game.FindSprite(CGame_Love::ID_PLAYER);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->nState, CGame_Love::PLAYER_POWERED);
  EXPECT_EQ(player->pImage, &game.m_aflicPowered[0]);
  EXPECT_EQ(game.m_nStars, 1);
  EXPECT_NE(game.FindSprite(CGame_Love::ID_POWER_UP), nullptr);
  EXPECT_EQ(MazeCountOf(game, CGame_Love::ID_PLAYER), 1);
  Steps(game, 59);  // 3009 ms later
  starOnPlayer();
  Steps(game, 1);
  EXPECT_EQ(game.m_nStars, 2);
  Steps(game, 150);  // 7650 ms after the second, 10710 after the first
  EXPECT_EQ(game.FindSprite(CGame_Love::ID_PLAYER)->nState, CGame_Love::PLAYER_POWERED);
  Steps(game, 10);  // 8160 ms after the second
  player = game.FindSprite(CGame_Love::ID_PLAYER);
  EXPECT_EQ(player->nState, CGame_Love::PLAYER_POWER_ENDED);
  EXPECT_EQ(player->pImage, &game.m_aflicWalk[0]);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1cdx.Wav"), 2);
}

// A monster that touches the unpowered player and a girl in one step catches the
// player: the caught animation over the player, everything stands, and the girl
// stays in the chain.
TEST_F(MazeGame, AMonsterTouchingThePlayerAndAGirlCatchesThePlayer) {
  CGame_Love game;
  Prepare(game, 1);
  struct_HSPRITE* player = PutPlayer(game, 10, 9);
  SetVelocity(player, 4, 4);
  struct_HSPRITE* box = PutBox(game, 0, 20, 20);
  ASSERT_TRUE(game.AddFollower(box, -1, 0));  // on (11, 9)
  game.RemoveSprite(box);
  game.m_aptOpenedBoxes = {POINT{100, 100}};
  PutMonster(game, 0, 11, 9);
  game.RunStep();
  EXPECT_TRUE(game.m_bCaught);
  const struct_HSPRITE* caught = game.FindSprite(CGame_Love::ID_CAUGHT);
  ASSERT_NE(caught, nullptr);
  player = game.FindSprite(CGame_Love::ID_PLAYER);
  EXPECT_EQ(MazePx(caught), MazePx(player) - 45);
  EXPECT_EQ(MazePy(caught), MazePy(player) - 45);
  EXPECT_EQ(player->nVX, 0);
  EXPECT_EQ(game.m_nFollowers, 1);
  EXPECT_NE(game.FindSprite(40), nullptr);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1bzz.wav"), 1);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1gspdnv.wav"), 0);
}

// The time bar shows (224000 - time) / 400 pixels of its picture; in the last
// quarter (after 168000 ms) its animation shows in place of the still picture,
// and before the intro is over only the still picture is cut.
TEST_F(MazeGame, TheTimeBarShrinksAndTurnsIntoItsAnimation) {
  CGame_Love game;
  Prepare(game, 1);
  game.StartPlay();
  const struct_HSPRITE* still = game.FindSprite(CGame_Love::ID_TIME_BAR);
  const struct_HSPRITE* live = game.FindSprite(CGame_Love::ID_TIME_BAR_LIVE);
  ASSERT_NE(still, nullptr);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(MazePx(still), 144);
  EXPECT_EQ(MazePy(still), 71);
  struct Case {
    BYTE live;
    int elapsed;
    bool animation;
    int width;
  };
  for (const Case c : {Case{0, 0, false, 560}, Case{0, 170000, false, 135}, Case{1, 0, false, 560},
                       Case{1, 1, false, 559}, Case{1, 400, false, 559}, Case{1, 401, false, 558},
                       Case{1, 168000, false, 140}, Case{1, 168001, true, 139}, Case{1, 223999, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.live) + " " + std::to_string(c.elapsed));
    game.m_bTimeBarLive = c.live;
    game.m_nElapsed = c.elapsed;
    game.UpdateTimeBar();
    if (!c.live) {
      EXPECT_EQ(RectWidth(*game.m_bmpTimeBar.GetRect()), c.width);
      continue;
    }
    EXPECT_EQ(still->bActive, !c.animation);
    EXPECT_EQ(live->bActive, c.animation);
    EXPECT_EQ(game.m_bmpTimeBar.IsVisible(), !c.animation);
    EXPECT_EQ(game.m_flicTimeBar.IsVisible(), c.animation);
    if (c.animation)
      EXPECT_EQ(RectWidth(game.m_flicTimeBar.GetSourceRect()), c.width);
    else
      EXPECT_EQ(RectWidth(*game.m_bmpTimeBar.GetRect()), c.width);
  }
}

// ---------------------------------------------------------------------------
// Plays, as the square opens the game

// Left time alone, the play ends at 224000 ms with code 2: the end screen shows
// "win.flk" and gives one badge and charm of the small stars + 10.
TEST_F(MazeGame, ATimeOutEndsWithCodeTwoAndItsRewards) {
  const int charm = *g_MainNpc.GetParam(PARAM_CHARM);
  const int code = Play({
      Empty(1),
      Do([](CGame_Love& game) {
        game.m_nSmallStars = 7;
        game.m_nElapsed = 224000 - 300;
      }),
      Until([](CGame_Love&) { return false; }),
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(m_aEnds.size(), 1u);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, MazePath("win.flk"));
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 1);
  EXPECT_EQ(*g_MainNpc.GetParam(PARAM_CHARM), charm + 17);
}

// With all girls following, the exit is open: walking into it wins with code 3,
// four badges and charm of the small stars + 40.
TEST_F(MazeGame, ReachingTheOpenExitWins) {
  const int charm = *g_MainNpc.GetParam(PARAM_CHARM);
  const int code = Play({
      Empty(1),
      Do([](CGame_Love& game) {
        game.m_nFollowers = 4;
        game.m_nSmallStars = 2;
        const POINT at = MazePlayerSpot(36, 16);
        game.AddAnimSprite(CGame_Love::ID_PLAYER, &game.m_aflicWalk[3], at.x, at.y)->wLayer = SPRITE_LAYER_TOP;
      }),
      Until([](CGame_Love& game) { return game.FindSprite(CGame_Love::ID_EXIT) != nullptr; }),
      Press(kKeyRight),
      Until([](CGame_Love&) { return false; }),
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1pdexit.wav"), 1);
  EXPECT_EQ(MazeCountSounds(g_pGameSound1, "sound\\Y1cxexit.wav"), 1);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, MazePath("win.flk"));
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 4);
  EXPECT_EQ(*g_MainNpc.GetParam(PARAM_CHARM), charm + 42);
}

// The player walks on after the arrow key is released and stops only 5 pixels
// before a wall, or 16 pixels before a following girl or a closed exit bar; with
// Left and Up held it goes up; the counters stand at x 103 (one digit) or 94.
TEST_F(MazeGame, ThePlayerWalksOnAndStopsBeforeWallsGirlsAndBars) {
  struct Stop {
    int map;
    POINT from;
    int blockLeft;    // the left edge of what stops it
    int least, most;  // the gap left, in pixels
    bool girl;
  };
  const Stop stops[] = {
      {1, {6, 9}, 80 + 16 * 16, 1, 4, false},       // the wall after column 15
      {1, {6, 9}, 80 + 16 * 12 + 2, 12, 15, true},  // a girl on (12, 9)
      {2, {31, 16}, 704 - 5, 12, 15, false},        // bar 51, grown by 5
  };
  std::vector<PlayStep> steps;
  for (const Stop& stop : stops) {
    steps.push_back(Empty(stop.map));
    steps.push_back(Do([stop](CGame_Love& game) {
      const POINT at = MazePlayerSpot(stop.from.x, stop.from.y);
      game.AddAnimSprite(CGame_Love::ID_PLAYER, &game.m_aflicWalk[3], at.x, at.y)->wLayer = SPRITE_LAYER_TOP;
      if (stop.girl) PutGirl(game, 0, 12, 9);
    }));
    steps.push_back(Press(kKeyRight));
    steps.push_back(Until([](CGame_Love& game) { return game.FindSprite(CGame_Love::ID_PLAYER)->nVX > 0; }));
    steps.push_back(Release(kKeyRight));
    auto released = std::make_shared<int>();
    steps.push_back(Do([released](CGame_Love& game) { *released = MazePx(game.FindSprite(CGame_Love::ID_PLAYER)); }));
    auto still = std::make_shared<int>();
    steps.push_back(Until([still](CGame_Love& game) {
      const struct_HSPRITE* p = game.FindSprite(CGame_Love::ID_PLAYER);
      *still = p->nVX == 0 ? *still + 1 : 0;
      return *still > 10;
    }));
    steps.push_back(Do([stop, released](CGame_Love& game) {
      SCOPED_TRACE(stop.blockLeft);
      const struct_HSPRITE* p = game.FindSprite(CGame_Love::ID_PLAYER);
      EXPECT_GT(MazePx(p), *released + 16) << "walked on after the release";
      const int gap = stop.blockLeft - (MazePx(p) + 30);
      EXPECT_GE(gap, stop.least);
      EXPECT_LE(gap, stop.most);
      EXPECT_EQ(game.FindSprite(CGame_Love::ID_EXIT_BAR2) == nullptr, stop.map == 2);
    }));
  }
  // Left and Up together at the crossing of column 15 and row 9: up.
  steps.push_back(Empty(1));
  steps.push_back(Do([](CGame_Love& game) {
    const POINT at = MazePlayerSpot(15, 9);
    game.AddAnimSprite(CGame_Love::ID_PLAYER, &game.m_aflicWalk[3], at.x, at.y)->wLayer = SPRITE_LAYER_TOP;
    game.m_nStars = 7;
    game.m_nSmallStars = 12;
  }));
  steps.push_back(Press(kKeyLeft));
  steps.push_back(Press(kMazeKeyUp));
  steps.push_back(Frames(30));
  steps.push_back(Do([this](CGame_Love& game) {
    const struct_HSPRITE* p = game.FindSprite(CGame_Love::ID_PLAYER);
    EXPECT_EQ(MazePx(p), MazePlayerSpot(15, 9).x);
    EXPECT_LT(MazePy(p), MazePlayerSpot(15, 9).y - 16);
    EXPECT_EQ(p->nVY, -ToFixed(4));
    EXPECT_EQ(p->pImage, &game.m_aflicWalk[0]);
    EXPECT_EQ(NumberAt(103 + kMazeDigitWidth / 2, 317 + kMazeDigitHeight / 2, kMazeDigitWidth), 7);
    EXPECT_EQ(NumberAt(94 + kMazeDigitWidth / 2, 449 + kMazeDigitHeight / 2, kMazeDigitWidth), 12);
    EXPECT_EQ(NumberAt(94 + kMazeDigitWidth / 2, 317 + kMazeDigitHeight / 2, kMazeDigitWidth), -1);
  }));
  steps.push_back(Release(kKeyLeft));
  steps.push_back(Release(kMazeKeyUp));
  EXPECT_EQ(Play(steps), 4) << "Escape";
  EXPECT_TRUE(m_bCompleted);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, MazePath("lose.flk"));
}

// The distances of the corridor cells from a goal cell, by the maze's grid.
std::map<std::pair<int, int>, int> MazeDistancesTo(const CGame_Love& game, POINT goal) {
  std::map<std::pair<int, int>, int> distance{{{goal.x, goal.y}, 0}};
  std::deque<std::pair<int, int>> queue{{goal.x, goal.y}};
  while (!queue.empty()) {
    const auto [c, r] = queue.front();
    queue.pop_front();
    for (const auto& [dc, dr] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
      const int nc = c + dc, nr = r + dr;
      if (nc < 0 || nr < 0 || nc >= 40 || nr >= 31 || game.m_anGrid[nc + 40 * nr] != 0) continue;
      if (distance.emplace(std::pair{nc, nr}, distance[{c, r}] + 1).second) queue.push_back({nc, nr});
    }
  }
  return distance;
}

// A seeded play as the square opens it: the arrows take the player along the
// corridors to the nearest box, whose girl then follows; left standing, the
// player is caught by a monster; the caught animation ends the play with code 4,
// and the end screen gives one badge and charm of the small stars + 10.
TEST_F(MazeGame, APlayThroughABoxToAFollowerAndToACatch) {
  plat::srand(3);
  const int charm = *g_MainNpc.GetParam(PARAM_CHARM);
  int held = 0;
  int smallStars = -1;
  POINT goal{-1, -1};
  const auto hold = [&](int key) {
    if (key == held) return;
    if (held) devices.ReleaseKey(held);
    if (key) devices.PressKey(key);
    held = key;
  };
  const int code = Play({
      Do([&](CGame_Love& game) {
        // The box nearest by the corridors; its hit box covers three cells.
        const struct_HSPRITE* player = game.FindSprite(CGame_Love::ID_PLAYER);
        const POINT from = game.CellOf(const_cast<struct_HSPRITE*>(player));
        int best = 1 << 30;
        for (int i = 0; i < game.GetSpriteCount(); ++i) {
          const struct_HSPRITE* s = game.GetSprite(i);
          if (s->nID != CGame_Love::ID_BOX) continue;
          const POINT cell{(MazePx(s) + 16 - 80) / 16, (MazePy(s) + 48 - 60) / 16};
          const auto d = MazeDistancesTo(game, cell);
          if (auto it = d.find({from.x, from.y}); it != d.end() && it->second < best) {
            best = it->second;
            goal = cell;
          }
        }
        ASSERT_GE(goal.x, 0);
      }),
      Until([&](CGame_Love& game) {
        smallStars = game.m_nSmallStars;
        if (game.m_nFollowers == 1 || game.m_bCaught) return true;
        const POINT at = game.CellOf(game.FindSprite(CGame_Love::ID_PLAYER));
        const auto distance = MazeDistancesTo(game, goal);
        static constexpr struct { int dc, dr, key; } kWays[] = {{0, -1, 200}, {0, 1, 208}, {-1, 0, 203}, {1, 0, 205}};
        const auto here = distance.find({at.x, at.y});
        for (const auto& way : kWays) {
          const auto there = distance.find({at.x + way.dc, at.y + way.dr});
          if (here != distance.end() && there != distance.end() && there->second < here->second) {
            hold(way.key);
            break;
          }
        }
        return false;
      }),
      Do([&](CGame_Love& game) {
        hold(0);
        EXPECT_FALSE(game.m_bCaught) << "the girl is reached first";
        EXPECT_EQ(game.m_nFollowers, 1);
        EXPECT_EQ(game.m_anChain.size(), 1u);
        EXPECT_EQ(MazeCountOf(game, CGame_Love::ID_BOX), 3);
      }),
      Until([&](CGame_Love& game) {
        smallStars = game.m_nSmallStars;
        return game.m_bCaught != 0;
      }),
      Do([&](CGame_Love& game) {
        EXPECT_NE(game.FindSprite(CGame_Love::ID_CAUGHT), nullptr);
        EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1bzz.wav"), 1);
        devices.PressKey(kKeyEscape);
      }),
      Until([&](CGame_Love&) { return false; }),
  });
  devices.ReleaseKey(kKeyEscape);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(m_aEnds.size(), 1u) << "Escape while caught does nothing";
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, MazePath("lose.flk"));
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 1);
  ASSERT_GE(smallStars, 0);
  EXPECT_EQ(*g_MainNpc.GetParam(PARAM_CHARM), charm + smallStars + 10);
  EXPECT_EQ(SoundsOn(g_pGameSound4), (std::vector<std::string>{"Y1wjzl.Wav"})) << "the game's music";
  EXPECT_EQ(MazeCountSounds(g_pGameSound2, "sound\\Y1jjnv.Wav"), 1);
}

}  // namespace
