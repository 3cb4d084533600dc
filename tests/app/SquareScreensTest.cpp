// The square screens on the main board world, reached by a turn with a seeded die
// and driven by scripted input: the game room's walk map, its games up to the
// allowance and the host; the home's present boxes and exchange; the shop's boards;
// how a screen is left. And the present boxes' draw.
#include "BoardTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/GameBaseUI.h"
#include "event/TalkDialog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/ClerkBoardArt.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/GameTables.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"
#include "games/timed/TimedGames.h"
#include "app/GridScreens.h"
#include "map/MapGeometry.h"
#include "map/RoomMap.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "screens/activity/SquareActivities.h"
#include "support/WorldRun.h"
#include "ui/DXMessageBox.h"

namespace {

using boardtest::BoardWorld;

constexpr int kKeySpace = 57, kKeyEnter = 28;

int SquareScreenCount(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

int UnitCount(int id) {
  int n = 0;
  for (const CUnitBag& bag : g_MainNpc.m_aBag)
    for (int i = 0; i < bag.m_nCount; ++i)
      if (bag.m_aEntry[i].m_nId == id) n += bag.m_aEntry[i].m_nCount;
  return n;
}

// The texts the screens show.
const std::vector<std::pair<UINT, std::string>> kScreenTexts = {
    {563, "No more games today"}, {573, "Three games a visit"}, {667, "Bring me five"}, {668, "Thank you"},
    {712, "Mother"},              {713, "Host"},                {714, "Trade five?"},   {900, "Welcome home"},
    {901, "Already opened"},
};

// A ring whose squares 2 to 16 are of one kind, so that a turn stops on one; a
// script of steps run before the frames, one at a time, while the talk dialog,
// message boxes and the host's box that come up are answered on their own.
template <int Kind>
class SquareWorld : public BoardWorld {
 protected:
  using ScriptStep = std::function<bool(C_BaseWnd* top)>;

  void WriteWorld() override {
    std::map<DWORD, DWORD> types;
    for (DWORD id = 2; id <= 16; ++id) types[id] = Kind;
    LinkMainBoardWorld(types);
    // The shop clerk's boards open only with their pictures.
    fixtures::WriteClerkBoardArt(m_Dir.Path());
    fixtures::SetMainBoardTexts();
    support::AddResStrings(kScreenTexts);
  }
  void SetUp() override {
    BoardWorld::SetUp();
    NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    boardtest::ClearLogs();
    m_pDriver->SetBeforeFrame([this](int) { RunScript(); });
  }
  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    g_TalkDialog.ClearContents();
    BoardWorld::TearDown();
  }

  template <class Screen>
  Screen* Top(C_BaseWnd* top) {
    auto* screen = dynamic_cast<Screen*>(top);
    CFloatSprite* piece = g_FSGroup.GetAt(0);
    return screen && screen->m_bMapActive && piece && piece->m_nMoveMode == MOVE_STAND ? screen : nullptr;
  }
  // Waits until the screen is on top and idle, then runs the check.
  template <class Screen>
  ScriptStep Idle(std::function<void(Screen&)> check = nullptr) {
    return [this, check](C_BaseWnd* top) {
      Screen* screen = Top<Screen>(top);
      if (screen && check) check(*screen);
      return screen != nullptr;
    };
  }
  ScriptStep ClickAt(std::function<POINT()> where, int button = 0) {
    auto phase = std::make_shared<int>(0);
    return [this, where, button, phase](C_BaseWnd*) {
      switch ((*phase)++) {
        case 0: {
          const POINT p = where();
          m_pDevices->Move(p.x, p.y);
          return false;
        }
        case 1:
          m_pDevices->Press(button);
          return false;
        default:
          m_pDevices->Release(button);
          return true;
      }
    };
  }
  ScriptStep ClickAt(POINT p) {
    return ClickAt([p] { return p; });
  }
  ScriptStep Key(int scanCode) {
    auto phase = std::make_shared<int>(0);
    return [this, scanCode, phase](C_BaseWnd*) {
      if ((*phase)++ == 0) {
        m_pDevices->PressKey(scanCode);
        return false;
      }
      m_pDevices->ReleaseKey(scanCode);
      return true;
    };
  }
  ScriptStep Do(std::function<void()> action) {
    return [action](C_BaseWnd*) {
      action();
      return true;
    };
  }

  void RunScript() {
    C_BaseWnd* top = GetTopDialog();
    if (top == &g_TalkDialog) {
      if (m_nTalkPhase == 0) m_aTalks.push_back(g_TalkDialog.GetRichText().GetText());
      AnswerWithKey(m_nTalkPhase, kKeySpace);
      return;
    }
    m_nTalkPhase = 0;
    if (auto* box = dynamic_cast<CDXMessageBox*>(top)) {
      AnswerBox(*box);
      return;
    }
    m_nBoxPhase = 0;
    // The shop clerk's boards are closed with Escape.
    if (auto* board = dynamic_cast<CClerkBoard*>(top)) {
      if (m_nBoardPhase == 0) m_aBoards.push_back(dynamic_cast<CExploreOne*>(board) ? "CExploreOne" : "CListEventDlg");
      AnswerWithKey(m_nBoardPhase, boardtest::kKeyEscape);
      return;
    }
    m_nBoardPhase = 0;
    if (dynamic_cast<C_Game_Base_UI*>(top)) {
      if (m_nHostPhase == 0) ++m_nHostRuns;
      // The right button closes the host's box.
      const int phase = m_nHostPhase++ % 3;
      if (phase == 0) m_pDevices->Press(1);
      if (phase == 1) m_pDevices->Release(1);
      return;
    }
    m_nHostPhase = 0;
    if (AnswerTimedGame(top) || AnswerTradeScreen(top)) return;
    if (!m_Steps.empty() && m_Steps.front()(top)) m_Steps.pop_front();
  }
  // A timed game the square opens (the world has none of their pictures): its intro
  // passed with Enter, the play ended with Escape, its end screen closed by clicks
  // 2.5 seconds apart. The games played are recorded.
  bool AnswerTimedGame(C_BaseWnd* top) {
    if (dynamic_cast<CGamePrev*>(top)) {
      AnswerWithKey(m_nGamePhase, kKeyEnter);
      return true;
    }
    if (dynamic_cast<CEndGame*>(top)) {
      plat::AdvanceVirtualClock(100);
      const int phase = m_nGamePhase++ % 25;
      if (phase == 0) m_pDevices->Press();
      if (phase == 2) m_pDevices->Release();
      return true;
    }
    const std::pair<bool, const char*> games[] = {{dynamic_cast<CGame_kiss*>(top) != nullptr, "CGame_kiss"},
                                                  {dynamic_cast<CGame_Sword*>(top) != nullptr, "CGame_Sword"},
                                                  {dynamic_cast<C_GameRisk*>(top) != nullptr, "C_GameRisk"},
                                                  {dynamic_cast<CSGame_2*>(top) != nullptr, "CSGame_2"}};
    for (const auto& [isGame, name] : games) {
      if (!isGame) continue;
      if (top != m_pLastGame) m_aGamesPlayed.push_back(name);
      m_pLastGame = top;
      AnswerWithKey(m_nGamePhase, boardtest::kKeyEscape);
      return true;
    }
    m_nGamePhase = 0;
    m_pLastGame = nullptr;
    return false;
  }
  void AnswerWithKey(int& phase, int scanCode) {
    const int p = phase++ % 3;
    if (p == 0) m_pDevices->PressKey(scanCode);
    if (p == 1) m_pDevices->ReleaseKey(scanCode);
  }
  // Clicks the box's first button (OK).
  void AnswerBox(CDXMessageBox& box) {
    const int phase = m_nBoxPhase++ % 4;
    if (phase == 0) {
      // A box without buttons (a tool's) ends on any left press.
      POINT at{box.GetX() + 5, box.GetY() + 5};
      try {
        const C_BaseWnd* b = box.GetAddedControl(0);
        at = POINT{b->GetX() + b->m_nWidth / 2, b->GetY() + 5};
      } catch (const std::out_of_range&) {
      }
      m_pDevices->Move(at.x, at.y);
    }
    if (phase == 1) m_pDevices->Press();
    if (phase == 2) m_pDevices->Release();
  }
  // The pictures of the message box, so that boxes run and can be answered.
  void WriteMessageBoxPictures() const {
    std::vector<COLORREF> pixels(300 * 150, RGB(40, 60, 200));
    pixels[0] = RGB(255, 0, 255);
    fixtures::WriteHostFile(m_Dir.Host("uidata/pvd/modulate_card/dialog_ui/ditu.bmp"),
                            fixtures::BmpDirect(300, 150, 24, pixels));
    for (const char* name : {"icon-queding.tgl", "icon-quxiao.tgl"}) {
      fixtures::TglFile file = fixtures::TglFromPictures({fixtures::ArgbPicture::Filled(90, 60, 0xFF20A020)});
      fixtures::WriteHostFile(m_Dir.Host(std::string("uidata/pvd/modulate_card/dialog_ui/") + name),
                              fixtures::Tgl(file));
    }
  }

  // Plays the turn with the script; false when the turn did not end.
  bool PlayScripted() {
    const int before = g_MainNpc.m_nBout;
    ClickDie();
    return FinishTurn(before) && m_Steps.empty();
  }

  std::deque<std::function<bool(C_BaseWnd*)>> m_Steps;
  std::vector<std::string> m_aTalks;
  std::vector<std::string> m_aBoards;  // the clerk's boards that ran
  int m_nBoardPhase = 0;
  int m_nTalkPhase = 0, m_nBoxPhase = 0, m_nHostPhase = 0, m_nHostRuns = 0, m_nGamePhase = 0;
  std::vector<std::string> m_aGamesPlayed;
  C_BaseWnd* m_pLastGame = nullptr;
};

using GameSquare = SquareWorld<6>;
using HomeSquare = SquareWorld<14>;
using ShopSquare = SquareWorld<4>;

// The game room: the walk map with its person and seven areas; a click on an area
// walks the piece there by a searched path and runs that area's game, three games
// a visit; then the host says so. The person opens the host's box; Escape leaves
// and gives the piece back to the board.
TEST_F(GameSquare, GamesUpToTheAllowanceThenTheHostSpeaks) {
  CFloatSprite& piece = *g_FSGroup.GetAt(0);
  ZRSprite* boardItem = piece.m_pItem;
  ASSERT_NE(boardItem, nullptr);
  POINT boardPos{};
  CGameGrid* screen = nullptr;
  POINT entry{};
  const auto atArea = [](int n) { return Centre(fixtures::kGameRoomAreas[n]); };
  const auto near = [](POINT a, POINT b) { return std::abs(a.x - b.x) <= 40 && std::abs(a.y - b.y) <= 40; };
  m_Steps = {
      Idle<CGameGrid>([&](CGameGrid& s) {
        screen = &s;
        entry = piece.ItemPos();
        ASSERT_NE(piece.m_pSavedItem, nullptr);
        boardPos = piece.m_pSavedItem->m_ptFoot;
        EXPECT_EQ(g_pCurGridDlg, &s);
        EXPECT_EQ(s.m_nGamesAllowed, 3);
      }),
      ClickAt(atArea(0)),
      Idle<CGameGrid>([&](CGameGrid&) {
        EXPECT_FALSE(near(entry, atArea(0)));
        // It stands at the area's walk point, below the area.
        const POINT stand{atArea(0).x, fixtures::kGameRoomAreas[0].bottom + fixtures::kGameRoomStandBelow};
        EXPECT_TRUE(near(piece.ItemPos(), stand)) << piece.ItemPos().x << "," << piece.ItemPos().y;
      }),
      ClickAt(atArea(1)),
      Idle<CGameGrid>(),
      ClickAt(atArea(2)),
      Idle<CGameGrid>(),
      ClickAt(atArea(3)),
      Idle<CGameGrid>(),
      ClickAt([&] {
        const ZRSprite& person = *g_pWalkMap->m_PieceList[0];
        const SIZE size = g_pWalkMap->GetPiece(person.m_nChip)->GetAnimSize();
        return POINT{person.m_ptPic.x + size.cx / 2, person.m_ptPic.y + size.cy / 2};
      }),
      Idle<CGameGrid>([&](CGameGrid&) { EXPECT_EQ(m_nHostRuns, 1); }),
      Key(boardtest::kKeyEscape),
  };
  ASSERT_TRUE(PlayScripted()) << m_Steps.size() << " steps left";
  ASSERT_NE(screen, nullptr);

  ASSERT_NE(g_pWalkMap, nullptr);
  EXPECT_EQ(g_pWalkMap->m_PieceList.size(), 2u) << "the person and the player";
  EXPECT_EQ(g_pWalkMap->m_apArea.size(), 7u);
  // The maze game, opened without its files, tells of its frame art once.
  const std::vector<std::string> runLog = m_Dir.LogLines();
  EXPECT_EQ(std::count_if(runLog.begin(), runLog.end(),
                          [](const std::string& line) { return line.find("g3\\XX5.bmp") != std::string::npos; }),
            1);
  EXPECT_EQ(m_aGamesPlayed, (std::vector<std::string>{"CGame_kiss", "CGame_Sword"}))
      << "the fourth game is not played";
  EXPECT_EQ(m_aTalks, (std::vector<std::string>{"No more games today"}));
  EXPECT_EQ(m_nHostRuns, 1);

  EXPECT_EQ(piece.m_pItem, boardItem) << "the piece is back on the board";
  EXPECT_EQ(piece.ItemPos().x, boardPos.x);
  EXPECT_EQ(piece.ItemPos().y, boardPos.y);
  EXPECT_EQ(g_rcMapClip.top, g_MapViewRect.top);
  EXPECT_EQ(g_pCurGridDlg, nullptr);
}

// Escape ends a run with -1 and the right button with 0, while the screen is idle
// or while the piece walks.
TEST_F(GameSquare, EscapeLeavesWithMinusOneAndTheRightButtonWithZero) {
  struct Case {
    bool walking;
    bool escape;
    int code;
  };
  for (const Case c : {Case{false, true, -1}, Case{true, true, -1}, Case{false, false, 0}, Case{true, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.walking) + std::to_string(c.escape));
    g_MainNpc.m_nCurGridType = 6;
    g_MainNpc.m_strCurPassName = "Pass1";
    CGameGrid screen;
    screen.SetNotifyWnd(m_pBoard);
    screen.Create(0, m_pBoard, 0, 0);
    ASSERT_EQ(screen.EnterGrid(0), 1);
    m_Steps.clear();
    m_Steps.push_back(Idle<CGameGrid>());
    if (c.walking) m_Steps.push_back(ClickAt(Centre(fixtures::kGameRoomAreas[0])));
    if (c.escape)
      m_Steps.push_back(Key(boardtest::kKeyEscape));
    else
      m_Steps.push_back(ClickAt([] { return POINT{600, 300}; }, 1));
    const int code = screen.DoModal();
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(m_Steps.empty());
    const std::vector<std::string> runLog = m_Dir.LogLines();  // the maze game tells of missing files when opened
    EXPECT_TRUE(std::none_of(runLog.begin(), runLog.end(),
                             [](const std::string& line) { return line.find("g3\\XX5.bmp") != std::string::npos; }));
  }
}

// The home: each present box opens once a visit and gives an item numbered 20 to
// 39, then says it was opened; the exchange takes five of item 10 on OK (7 leave 2,
// exactly 5 take the entry out of the bag) and gives item 19.
TEST_F(HomeSquare, PresentBoxesOpenOnceAndTheExchangeTakesFive) {
  WriteMessageBoxPictures();
  CUnitBag& goods = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
  goods.m_nCount = 2;
  goods.m_aEntry[0] = CUnitEntry{10, 7, 0};
  goods.m_aEntry[1] = CUnitEntry{11, 3, 0};
  g_MainNpc.m_nHomeValue = 1;
  // The presents and the reward are items of the first bag.
  for (std::size_t i = 19; i < g_ZR5Data.m_apUint.size() && i < 40; ++i) g_ZR5Data.m_apUint[i]->m_nKind = 0;
  std::vector<int> presentsBefore;
  for (int id = 20; id < 40; ++id) presentsBefore.push_back(UnitCount(id));
  const int rewardsBefore = UnitCount(19);
  const auto atArea = [](int number) { return Centre(fixtures::kHomeAreas[number - 2]); };
  m_Steps = {
      Idle<CHomeGrid>(),
      ClickAt(atArea(3)),
      Idle<CHomeGrid>([&](CHomeGrid& s) { EXPECT_EQ(s.m_abBoxOpened[0], 1); }),
      ClickAt(atArea(3)),
      Idle<CHomeGrid>(),
      ClickAt(atArea(6)),
      Idle<CHomeGrid>([&](CHomeGrid&) {
        EXPECT_EQ(goods.m_nCount, 2);
        EXPECT_EQ(goods.m_aEntry[0].m_nCount, 2);
        EXPECT_EQ(g_MainNpc.m_nHomeValue, 0);
      }),
      ClickAt(atArea(6)),
      Idle<CHomeGrid>([&](CHomeGrid&) {
        EXPECT_EQ(g_MainNpc.m_nHomeValue, 1);
        goods.m_aEntry[0].m_nCount = 5;
      }),
      ClickAt(atArea(6)),
      Idle<CHomeGrid>(),
      Key(boardtest::kKeyEscape),
  };
  ASSERT_TRUE(PlayScripted()) << m_Steps.size() << " steps left";

  int gained = 0;
  for (int id = 20; id < 40; ++id) gained += UnitCount(id) - presentsBefore[static_cast<std::size_t>(id - 20)];
  EXPECT_EQ(gained, 1) << "one present from the one box";
  std::vector<std::string> texts;
  for (const ShownMessage& m : ShownMessages()) texts.push_back(m.text);
  EXPECT_EQ(SquareScreenCount(texts, "Welcome home"), 1);
  EXPECT_EQ(SquareScreenCount(texts, "Already opened"), 1);
  EXPECT_EQ(SquareScreenCount(texts, "Trade five?"), 2);
  EXPECT_EQ(m_aTalks, (std::vector<std::string>{"Thank you", "Bring me five", "Thank you"}));
  ASSERT_EQ(goods.m_nCount, 1) << "the entry of exactly five left the bag";
  EXPECT_EQ(goods.m_aEntry[0].m_nId, 11) << "the last entry took its place";
  EXPECT_EQ(goods.m_aEntry[0].m_nCount, 3);
  EXPECT_EQ(goods.m_aEntry[1].m_nId, 0) << "the freed place is cleared";
  EXPECT_EQ(UnitCount(19), rewardsBefore + 2);
  EXPECT_EQ(g_MainNpc.m_nHomeValue, 0);
}

// The shop: person 45 with no open work events opens the adventure board whatever
// the board's choice was; the trader opens the trade dialog; the door leaves.
TEST_F(ShopSquare, PersonFortyFiveWithoutWorkEventsOpensTheAdventureBoard) {
  g_MainNpc.m_aWorkEventPool.clear();
  const auto person = [](int id) {
    return [id] {
      const POINT at = support::PersonOnScreen(id);
      if (at.x < 0) ADD_FAILURE() << "no person " << id;
      return at;
    };
  };
  m_Steps = {
      Idle<CShopGrid>(),          ClickAt(person(45)), Idle<CShopGrid>(), ClickAt(person(35)), Idle<CShopGrid>(),
      ClickAt(Centre(fixtures::kShopAreas[0])),
  };
  ASSERT_TRUE(PlayScripted()) << m_Steps.size() << " steps left";
  const std::vector<std::string>& log = ScreenRunLog();
  EXPECT_TRUE(ShopGoodsRolled());
  EXPECT_EQ(m_aBoards, std::vector<std::string>{"CExploreOne"});
  EXPECT_EQ(SquareScreenCount(log, "C_Trade_Dlg 0"), 1);
}

// A present box draws among the items 20 to 39 that exist; with none it gives
// nothing (the plain redraw would never end), and a draw that keeps missing picks
// among them after a bounded number of tries.
TEST_F(GameSquare, PresentBoxesDrawOnlyAmongExistingItemsTwentyToThirtyNine) {
  auto& items = g_ZR5Data.m_apUint;
  ASSERT_GT(items.size(), 21u);
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < 200; ++i) {
    const int r = DrawPresentItem(20, 40);
    EXPECT_TRUE(r >= 20 && r < 40 && r < count) << r;
  }
  items.resize(21);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(DrawPresentItem(20, 40), 20);
  items.resize(20);
  EXPECT_EQ(DrawPresentItem(20, 40), -1) << "no item qualifies";
  items.clear();
  EXPECT_EQ(DrawPresentItem(0, 0), -1) << "an empty table gives nothing";
}

// The boxes at a girl's home draw from the whole item table, each once a run and
// silently when opened again; an empty table gives nothing (the plain draw would
// divide by zero).
TEST_F(GameSquare, GirlsHomeBoxesOpenOnceAndAnEmptyTableGivesNothing) {
  for (auto& item : g_ZR5Data.m_apUint) item->m_nKind = 0;
  const auto total = [] {
    int n = 0;
    for (std::size_t id = 0; id < g_ZR5Data.m_apUint.size(); ++id) n += UnitCount(static_cast<int>(id));
    return n;
  };
  CGFGrid home;
  home.m_nClickedPerson = -1;
  home.m_nClickedAreaId = 1;
  const int before = total();
  home.DoGridAction();
  EXPECT_EQ(total(), before + 1);
  EXPECT_EQ(home.m_abBoxOpened[0], 1);
  const std::size_t messages = ShownMessages().size();
  home.DoGridAction();
  EXPECT_EQ(total(), before + 1) << "opened once";
  EXPECT_EQ(ShownMessages().size(), messages) << "and silently after";
  EXPECT_EQ(home.m_bMapActive, 1);

  g_ZR5Data.m_apUint.clear();
  home.m_nClickedAreaId = 2;
  home.DoGridAction();
  EXPECT_EQ(home.m_abBoxOpened[1], 1);
}

}  // namespace
