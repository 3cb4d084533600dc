// The game room's maze game and the card upgrade bought with its badges, end to
// end: the real program started headless on the test world with virtual time, played
// by a scripted player with mouse and keys from the title. Seeded throws walk a new
// game's piece to the game room; its first area opens the maze game, which the
// player wins with the arrow keys (finding the girls' boxes and then the exit through
// the maze's corridors, away from the monsters); the win's badges and charm reach the
// player. The room's host sells the upgrade tool for those badges; back on the board
// the bag uses it, the forging screen shows with its pictures, and a card forged
// there moves a stage up.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/FirstUI.h"
#include "app/GameBaseUI.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "ui/DXMessageBox.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/SquaresWorld.h"
#include "games/timed/GameLove.h"
#include "games/timed/GamePrev.h"
#include "map/FSGroup.h"
#include "app/GridScreens.h"
#include "map/WalkMap.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "screens/activity/IncreaseBlood.h"
#include "screens/character/cards/UpdataCard.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::RoomUp;
using support::Top;

// The seed of every frame before the board is made.
constexpr unsigned kMazeRunStartSeed = 1;
// The seed set each frame while the piece walks to the maze game's area: the
// game's map, the boxes, the stars and the monsters follow from it. With this one
// the walker below wins; with others its monsters may corner it.
constexpr unsigned kMazeRunGameSeed = 2;
// The throws from the start to the game room (the square at ten either way).
constexpr int kMazeRunThrows[] = {2, 8};
constexpr int kMazeRunGameRoomKind = 6;
constexpr int kMazeArea = 0;
// Frames a step may wait: a walk of two turns, or the whole maze game.
constexpr int kMazeRunPatience = 24000;

// ---------------------------------------------------------------------------
// The player of the maze: at each place where a turn can be made (the feet square
// on a cell), the way to the nearest closed box (or, with every girl following, to
// the exit) through the corridors, keeping away from the monsters while the player
// is not powered (else to a star, or out of their reach) and never through a
// following girl; the arrow of its first step is held. Between those places the
// held arrow stays: the player walks on.

constexpr int kMazeLeft = 80, kMazeTop = 60, kMazeCell = CGame_Love::kCell;
constexpr int kMazeColumns = CGame_Love::kColumns, kMazeRows = CGame_Love::kRows;
// Cells this many steps from a monster are avoided while another way is open.
constexpr int kMonsterBerth = 4, kMonsterBerthFollowed = 8;

struct MazeCell {
  int c = -1, r = -1;
  bool operator==(const MazeCell&) const = default;
};

// The arrows: up, down, left, right, with their cell steps and the game's direction
// bits.
struct MazeArrow {
  int key, dc, dr, bits;
};
constexpr MazeArrow kMazeArrows[] = {
    {DIK_UP, 0, -1, 1}, {DIK_DOWN, 0, 1, 2}, {DIK_LEFT, -1, 0, 4}, {DIK_RIGHT, 1, 0, 8}};

class MazeWalker {
 public:
  explicit MazeWalker(CGame_Love& game) : m_game(game) {}

  // The arrow to hold now; 0 to keep the one held.
  int Arrow() {
    struct_HSPRITE* player = m_game.FindSprite(CGame_Love::ID_PLAYER);
    if (!player) return 0;
    const RECT feet = CGame_Love::PlayerFeet(player);
    const int x = feet.left - kMazeLeft, y = feet.top - kMazeTop;
    // Only with the feet inside one cell does a new direction take; between cells
    // the arrow of the way the player goes is held, so that no turn is taken at a
    // crossing that an arrow still held from before would open. Stopped between
    // cells (a girl in the way), the player goes back along the line.
    if (x < 0 || y < 0 || x % kMazeCell != 2 || y % kMazeCell != 2) {
      const int going = m_game.GetDirectionBits(player);
      for (const MazeArrow& a : kMazeArrows)
        if (going == a.bits) return a.key;
      const bool across = x % kMazeCell != 2;
      for (const MazeArrow& a : kMazeArrows)
        if ((a.dc != 0) == across && Free(player, a)) return a.key;
      return 0;
    }
    const MazeCell here{x / kMazeCell, y / kMazeCell};
    std::vector<char> blocked(kMazeColumns * kMazeRows, 0);
    for (int i = 0; i < kMazeColumns * kMazeRows; ++i) blocked[i] = m_game.m_anGrid[i] != 0;
    std::vector<char> targets(blocked.size(), 0), stars(blocked.size(), 0);
    for (int i = 0; i < m_game.GetSpriteCount(); ++i) {
      const struct_HSPRITE* s = m_game.GetSprite(i);
      if (CGame_Love::IsGirl(s->nID)) Mark(blocked, CGame_Love::PlayerFeet(s));
      if (s->nID == CGame_Love::ID_STAR) {
        const int sx = FixedToPixel(s->nX), sy = FixedToPixel(s->nY);
        Mark(stars, RECT{sx - 8, sy + 16, sx + 40, sy + 32});
      }
      if (s->nID == CGame_Love::ID_BOX && m_game.m_nFollowers < m_game.m_nGirls) {
        const int bx = FixedToPixel(s->nX), by = FixedToPixel(s->nY);
        Mark(targets, RECT{bx, by + 48, bx + 48, by + 64});
      }
    }
    if (m_game.m_nFollowers >= m_game.m_nGirls) {
      const POINT exit = CGame_Love::kExitCell;
      Mark(targets, RECT{exit.x, exit.y, exit.x + kMazeCell, exit.y + kMazeCell});
    }
    blocked[static_cast<std::size_t>(Index(here))] = 0;
    // The first steps a girl does not bar.
    std::array<bool, 4> firstSteps{};
    for (std::size_t a = 0; a < firstSteps.size(); ++a) firstSteps[a] = Free(player, kMazeArrows[a]);
    // Unpowered: the way to a target away from the monsters (further with girls
    // following, who bar the way back); else the way to a star, which powers the
    // player, or out of their reach, passing no closer than a cell; at last any way.
    if (player->nState != CGame_Love::PLAYER_POWERED) {
      const int berth = m_game.m_nFollowers > 0 ? kMonsterBerthFollowed : kMonsterBerth;
      const std::vector<int> near = MonsterDistances(blocked);
      std::vector<char> avoided = blocked, passed = blocked, safe(blocked.size(), 0);
      for (std::size_t i = 0; i < near.size(); ++i) {
        if (near[i] >= 0 && near[i] <= berth) avoided[i] = 1;
        if (near[i] >= 0 && near[i] <= 1) passed[i] = 1;
        safe[i] = !blocked[i] && !avoided[i];
      }
      avoided[static_cast<std::size_t>(Index(here))] = passed[static_cast<std::size_t>(Index(here))] = 0;
      if (const int key = FirstStep(avoided, targets, here, firstSteps)) return key;
      if (const int key = FirstStep(passed, stars, here, firstSteps)) return key;
      if (const int key = FirstStep(passed, safe, here, firstSteps)) return key;
    }
    return FirstStep(blocked, targets, here, firstSteps);
  }

 private:
  static int Index(MazeCell cell) { return cell.c + kMazeColumns * cell.r; }
  static bool Inside(MazeCell cell) { return cell.c >= 0 && cell.r >= 0 && cell.c < kMazeColumns && cell.r < kMazeRows; }
  static bool Open(const std::vector<char>& grid, MazeCell cell) {
    return grid[static_cast<std::size_t>(Index(cell))] == 0;
  }

  // Whether the player can go that way: no wall, and no girl within two cells
  // ahead (a following girl closes up behind the player as it goes).
  bool Free(struct_HSPRITE* player, const MazeArrow& a) {
    if (m_game.HitsWall(player, a.bits)) return false;
    const RECT feet = CGame_Love::PlayerFeet(player);
    RECT ahead = feet;
    OffsetRect(&ahead, 2 * kMazeCell * a.dc, 2 * kMazeCell * a.dr);
    UnionRect(&ahead, &ahead, &feet);
    for (int i = 0; i < m_game.GetSpriteCount(); ++i) {
      const struct_HSPRITE* s = m_game.GetSprite(i);
      RECT meet{}, girl = CGame_Love::PlayerFeet(s);
      if (CGame_Love::IsGirl(s->nID) && IntersectRect(&meet, &ahead, &girl)) return false;
    }
    return true;
  }

  // Marks the cells a box of screen points covers.
  static void Mark(std::vector<char>& grid, const RECT& box) {
    for (int c = (box.left - kMazeLeft) / kMazeCell; c <= (box.right - 1 - kMazeLeft) / kMazeCell; ++c)
      for (int r = (box.top - kMazeTop) / kMazeCell; r <= (box.bottom - 1 - kMazeTop) / kMazeCell; ++r)
        if (Inside(MazeCell{c, r})) grid[static_cast<std::size_t>(Index(MazeCell{c, r}))] = 1;
  }

  // The steps from each corridor cell to the nearest monster; -1 where none reaches.
  std::vector<int> MonsterDistances(const std::vector<char>& open) {
    std::vector<int> distance(open.size(), -1);
    std::deque<MazeCell> queue;
    for (int k = 0; k < 3; ++k) {
      struct_HSPRITE* monster = m_game.FindSprite(CGame_Love::ID_MONSTER + k);
      if (!monster) continue;
      const POINT at = m_game.CellOf(monster);
      const MazeCell cell{at.x, at.y};
      if (!Inside(cell)) continue;
      distance[static_cast<std::size_t>(Index(cell))] = 0;
      queue.push_back(cell);
    }
    while (!queue.empty()) {
      const MazeCell cell = queue.front();
      queue.pop_front();
      const int d = distance[static_cast<std::size_t>(Index(cell))];
      for (const MazeArrow& a : kMazeArrows) {
        const MazeCell next{cell.c + a.dc, cell.r + a.dr};
        if (!Inside(next) || !Open(open, next) || distance[static_cast<std::size_t>(Index(next))] >= 0) continue;
        distance[static_cast<std::size_t>(Index(next))] = d + 1;
        queue.push_back(next);
      }
    }
    return distance;
  }

  // The arrow of the first step of a shortest way to a target, that step one of the
  // allowed; 0 when there is none.
  static int FirstStep(const std::vector<char>& open, const std::vector<char>& targets, MazeCell here,
                       const std::array<bool, 4>& firstSteps) {
    std::vector<int> firstKey(open.size(), 0);
    std::vector<char> seen(open.size(), 0);
    std::deque<MazeCell> queue{here};
    seen[static_cast<std::size_t>(Index(here))] = 1;
    while (!queue.empty()) {
      const MazeCell cell = queue.front();
      queue.pop_front();
      const int key = firstKey[static_cast<std::size_t>(Index(cell))];
      if (key && targets[static_cast<std::size_t>(Index(cell))]) return key;
      for (std::size_t i = 0; i < std::size(kMazeArrows); ++i) {
        const MazeArrow& a = kMazeArrows[i];
        const MazeCell next{cell.c + a.dc, cell.r + a.dr};
        if (!Inside(next) || !Open(open, next) || seen[static_cast<std::size_t>(Index(next))]) continue;
        if (!key && !firstSteps[i]) continue;
        seen[static_cast<std::size_t>(Index(next))] = 1;
        firstKey[static_cast<std::size_t>(Index(next))] = key ? key : a.key;
        queue.push_back(next);
      }
    }
    return 0;
  }

  CGame_Love& m_game;
};

// ---------------------------------------------------------------------------

class MazeRun : public support::WorldRun {
 protected:
  MazeRun() {
    RunUntilClosed();
  }

  // Starts the run with the player's pump hook and the standing rules. Before the
  // board each frame seeds the generator; a throw's seed holds until the walk
  // starts, so that the die shows the count asked for, and while the piece walks,
  // so that the game room's draws do not follow the fork the walk passes (the
  // chooser answered draws nothing where the plain ring drew a way).
  void Start(std::function<bool(C_BaseWnd*)> underTest) {
    ASSERT_TRUE(m_app.InitInstance());
    PlayOptions o;
    o.startSeed = kMazeRunStartSeed;
    o.seedWhileRolling = true;
    o.seedWhileWalking = true;
    o.seedOnTheBoardOnly = true;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
    ScriptedPlayer& p = m_Player;
    p.SetPatience(kMazeRunPatience, true);
    // A question (OK and Cancel) is answered OK with a click on the button that
    // says so: its keys do not answer it.
    p.Whenever(
        [this, &p] {
          CDXMessageBox* box = Top<CDXMessageBox>();
          return box && box->GetBoxType() == CDXMessageBox::TYPE_OKCANCEL && p.TopAge() % 10 == 2 &&
                 (m_OK = support::FindCaption(support::ShownRect(*box), "OK"));
        },
        [this, &p] { p.Click(support::RectMiddle(*m_OK)); });
    support::ClosePopups(p, underTest, true);
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  // From the new game's board, the throws to the game room: a rule for each turn, so
  // that a throw that a pop-up took is thrown again.
  void WalkToTheGameRoom() {
    ScriptedPlayer& p = m_Player;
    int turn = 0;
    for (int thrown : kMazeRunThrows) {
      p.Whenever(
          [this, &p, turn] {
            return BoardWaits() && g_MainNpc.m_nBout == turn && p.TopAge() >= 4 &&
                   (m_Die = support::FindCaption("Throw"));
          },
          [this, thrown] {
            SeedThrow(thrown);
            m_Player.Click(support::RectMiddle(*m_Die));
          });
      ++turn;
    }
  }

  // While the maze game is on top, the walker's arrow is held (one at a time); once
  // it is gone, the arrow is let go.
  void WalkTheMaze() {
    ScriptedPlayer& p = m_Player;
    p.Whenever(
        [this] {
          CGame_Love* game = Top<CGame_Love>();
          if (!game) return m_nHeld != 0;
          if (game->m_bGameOver || game->m_bCaught) return false;
          const int arrow = MazeWalker(*game).Arrow();
          if (arrow) m_nWanted = arrow;
          return m_nWanted != m_nHeld;
        },
        [this, &p] {
          const int old = m_nHeld;
          m_nHeld = Top<CGame_Love>() ? m_nWanted : 0;
          if (m_nHeld) p.Hold(m_nHeld, true);
          if (old) p.Hold(old, false);
          if (!m_nHeld) m_nWanted = 0;
        });
  }

  ScriptedPlayer m_Player;
  int m_nHeld = 0, m_nWanted = 0;
  std::optional<RECT> m_OK, m_Die;
};


bool MazeRunUnderTest(C_BaseWnd* top) {
  return dynamic_cast<CGameGrid*>(top) || dynamic_cast<CGamePrev*>(top) || dynamic_cast<CGame_Love*>(top) ||
         dynamic_cast<C_Game_Base_UI*>(top) || dynamic_cast<CIncreaseBlood*>(top) ||
         dynamic_cast<CSelectUpdataCard*>(top);
}

POINT HostOnScreen() {
  if (!g_pWalkMap || g_pWalkMap->m_PieceList.empty()) return POINT{-1, -1};
  const ZRSprite& person = *g_pWalkMap->m_PieceList[0];
  const SIZE size = g_pWalkMap->GetPiece(person.m_nChip)->GetAnimSize();
  return POINT{person.m_ptPic.x + size.cx / 2, person.m_ptPic.y + size.cy / 2};
}

int ToolsHeld(int kind) {
  const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  for (int i = 0; i < bag.m_nCount && i < CUnitBag::MAX_ENTRIES; ++i)
    if (bag.m_aEntry[i].m_nId == kind) return bag.m_aEntry[i].m_nCount;
  return 0;
}

// From the title to the game room; the maze game won there with the arrows, its
// badges and charm given; the upgrade tool bought from the host with those badges;
// on the board the bag uses it, and the forging screen raises a card a stage.
TEST_F(MazeRun, TheMazeIsWonAndItsBadgesBuyTheUpgradeToolThatForgesACard) {
  Start(MazeRunUnderTest);
  WalkToTheGameRoom();
  WalkTheMaze();
  ScriptedPlayer& p = m_Player;

  int badges = -1, charm = -1, smallStars = -1, followers = -1;
  // The room's area of the maze game, found by its caption.
  std::optional<RECT> maze;
  p.Then("the game room", [&p, &maze] {
    return RoomUp<CGameGrid>(p) && (maze = support::FindCaption("Maze chase"));
  }, [&] {
    EXPECT_EQ(g_MainNpc.m_nCurGridType, kMazeRunGameRoomKind);
    badges = g_MainNpc.m_nExtraParam;
    charm = g_MainNpc.m_nCharm;
    const POINT area = support::RectMiddle(*maze);
    EXPECT_TRUE(PtInRect(&fixtures::kGameRoomAreas[kMazeArea], area)) << "the maze game's area";
    p.Click(area);
  });
  // While the piece walks to the maze game's area, each frame seeds the draws: the
  // game starts as it arrives, however long its way.
  p.Whenever(
      [] {
        const CFloatSprite* piece = g_FSGroup.GetAt(0);
        return Top<CGameGrid>() && piece && piece->m_nMoveMode == MOVE_PATH;
      },
      [] { plat::srand(kMazeRunGameSeed); });
  p.Then("the maze game's intro", [&p] { return Top<CGamePrev>() && p.TopAge() >= 4; }, [&p] { p.Key(DIK_RETURN); });
  p.Then("the maze game", [] { return Top<CGame_Love>() != nullptr; });
  p.Then("the maze game's end", [&] {
    if (CGame_Love* game = Top<CGame_Love>()) {
      smallStars = game->m_nSmallStars;
      followers = game->m_nFollowers;
    }
    return Top<CLoveGameEnd>() != nullptr;
  });
  p.Then("the game room again", [&p] { return RoomUp<CGameGrid>(p); }, [&] {
    EXPECT_EQ(followers, 4) << "every girl followed to the exit";
    EXPECT_EQ(g_MainNpc.m_nExtraParam, badges + 4) << "a win's badges (a loss gives 1)";
    EXPECT_EQ(g_MainNpc.m_nCharm, charm + smallStars + 40) << smallStars << " small stars";
    p.Click(HostOnScreen());
  });
  p.Then("the host's tools", [&p] {
    C_Game_Base_UI* host = Top<C_Game_Base_UI>();
    return host && host->m_Tools.m_bCreated && host->m_Tools.IsVisible() && p.TopAge() >= 4;
  }, [&p] {
    CTradeTools& tools = Top<C_Game_Base_UI>()->m_Tools;
    ASSERT_GT(tools.GetToolCount(), fixtures::kUpgradeTool);
    EXPECT_EQ(tools.GetPrice(fixtures::kUpgradeTool), fixtures::kUpgradeToolPrice);
    p.Click(support::RectMiddle(tools.GetHitRect(fixtures::kUpgradeTool)));
  });
  // The buy button, found by its caption.
  std::optional<RECT> buy;
  p.Then("the upgrade tool chosen", [&buy] {
    C_Game_Base_UI* host = Top<C_Game_Base_UI>();
    return host && host->m_Tools.GetSelected() == fixtures::kUpgradeTool && (buy = support::FindCaption("Buy"));
  }, [&p, &buy] { p.Click(support::RectMiddle(*buy)); });
  // The question is answered OK.
  p.Then("the upgrade tool bought", [] { return Top<C_Game_Base_UI>() && ToolsHeld(fixtures::kUpgradeTool) == 1; },
         [&] {
           EXPECT_EQ(g_MainNpc.m_nExtraParam, badges + 4 - fixtures::kUpgradeToolPrice);
           p.Key(DIK_ESCAPE);
         });
  p.Then("the game room after the host", [&p] { return RoomUp<CGameGrid>(p); }, [&p] { p.Key(DIK_ESCAPE); });
  // The board's bag button, found by its caption.
  std::optional<RECT> bagButton;
  p.Then("the board",
         [&p, &bagButton] { return BoardWaits() && p.TopAge() >= 4 && (bagButton = support::FindCaption("Bag")); },
         [&p, &bagButton] { p.Click(support::RectMiddle(*bagButton)); });
  p.Then("the bag", [] { return Top<CIncreaseBlood>() && Top<CIncreaseBlood>()->IsArrived(); }, [&p] {
    CIncreaseBlood& bag = *Top<CIncreaseBlood>();
    // The first item's picture reads its name above the count the bag draws on it.
    const RECT first = bag.GetCell(0).rect;
    EXPECT_TRUE(support::FindCaption(RECT{first.left - 4, first.top, first.right, first.bottom},
                                     bag.GetCell(0).name.GetText()))
        << bag.GetCell(0).name.GetText();
    // The tools follow the items; the upgrade tool is the only one.
    const int cell = bag.ItemCount();
    ASSERT_LT(cell, CIncreaseBlood::kCells);
    ASSERT_EQ(bag.ToolCount(), 1);
    // A click on the first item shows its tip above it.
    p.Click(support::RectMiddle(bag.GetCell(0).rect));
  });
  // The bag's title reads whole beside the tip; then the tool is used.
  p.Then("the first item's tip", [&p] { return Top<CIncreaseBlood>() && p.TopAge() >= 10; }, [&p] {
    EXPECT_TRUE(support::FindCaption(RECT{0, 100, 800, 600}, fixtures::kBagTitle));
    CIncreaseBlood& bag = *Top<CIncreaseBlood>();
    p.DoubleClick(support::RectMiddle(bag.GetCell(bag.ItemCount()).rect));
  });
  // On the forging screen the player picks the first of its cards whose name shows,
  // and presses the button that says "Upgrade".
  const CCardCalcData* card = nullptr;
  std::string name;
  std::optional<RECT> shown;
  int stage = -1, level = -1;
  p.Then("the forging screen",
         [&] {
           if (!Top<CSelectUpdataCard>() || p.TopAge() < 10) return false;
           for (const CCardCalcData& owned : g_MainNpc.m_aCard)
             if ((shown = support::FindCaption(owned.GetName()))) {
               name = owned.GetName();
               return true;
             }
           return false;
         },
         [&] {
           CSelectUpdataCard& forge = *Top<CSelectUpdataCard>();
           EXPECT_EQ(ToolsHeld(fixtures::kUpgradeTool), 0) << "the tool is spent";
           ASSERT_NE(forge.GetBackground(), nullptr);
           EXPECT_NE(forge.GetBackground()->GetBmp(), nullptr) << "the screen's picture";
           p.Click(support::RectMiddle(*shown));
         });
  p.Then("the card chosen",
         [&] {
           CSelectUpdataCard* forge = Top<CSelectUpdataCard>();
           return forge && forge->m_nSelected >= 0 && forge->m_nSelected < C_Make_New_Card::kCells &&
                  forge->m_aCell[forge->m_nSelected].m_pCard && (shown = support::FindCaption("Upgrade"));
         },
         [&] {
           card = Top<CSelectUpdataCard>()->m_aCell[Top<CSelectUpdataCard>()->m_nSelected].m_pCard;
           EXPECT_EQ(card->GetName(), name) << "the card clicked is the one chosen";
           stage = card->GetStage();
           level = card->GetLevel();
           p.Click(support::RectMiddle(*shown));
         });
  p.Then("the board after forging", [&p] { return BoardWaits() && p.TopAge() >= 4; }, [&] {
    ASSERT_NE(card, nullptr);
    EXPECT_GT(C_Make_New_Card::LevelCode(*card), level + 99 * stage) << "the card was raised";
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  // A person can look at the maze and the forging screen as the run saw them.
  for (const char* screen : {"CGame_Love", "CSelectUpdataCard"})
    EXPECT_TRUE(support::ScreenKeeper::Kept(screen)) << screen;
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{});
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace
