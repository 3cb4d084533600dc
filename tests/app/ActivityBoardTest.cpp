// The bag screen, the flight chooser and the letter over the main board of the test
// world (written once for the suite): the bag opened by its hot key with the mouse
// and keys of a player and where its pieces stand, the flight chooser's choices,
// chances and view, and the letter's tabs, texts, opening and closing.
#include "BoardTestSupport.h"


#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "data/EventTables.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/TestWorld.h"
#include "platform/KeyCodes.h"
#include "screens/activity/IncreaseBlood.h"
#include "screens/activity/JumpDialog.h"
#include "screens/activity/ShowLetter.h"
#include "ui/DXMessageBox.h"
#include "support/RectEquality.h"
#include "support/ScreenPlaces.h"

// Rectangles compare in the checks.

namespace {


constexpr int kKeyB = 48, kKeyEscape = 1, kKeyLeft = 203, kKeyUp = 200;
// A screen still running after this many frames is ended with kNotEnded.
constexpr int kFrameLimit = 200, kNotEnded = -99;

// Steps a script runs before frames: each step is given its age in frames (0 at
// its first frame) and says when it is done; the next one starts in the next frame.
class Steps {
 public:
  using Step = std::function<bool(int age)>;
  void Add(Step s) { m_aStep.push_back(std::move(s)); }
  void Run() {
    if (m_nNext < m_aStep.size() && m_aStep[m_nNext](m_nAge++)) {
      ++m_nNext;
      m_nAge = 0;
    }
  }
  bool Done() const { return m_nNext == m_aStep.size(); }

 private:
  std::vector<Step> m_aStep;
  std::size_t m_nNext = 0;
  int m_nAge = 0;
};

class ActivityBoard : public boardtest::SuiteTestWorld {
 protected:
  void SetUp() override {
    SuiteTestWorld::SetUp();
    g_docGame.m_apTool.clear();
    g_docGame.LoadTools();
    // The bag's hot key as the settings give it by default.
    m_bySavedBagKey = g_docGame.GetHotKey(1);
    g_docGame.SetHotKey(1, kKeyB);
    // The board's boxes are closed with Return; the steps run on the screens above.
    m_pDriver->SetBeforeFrame([this](int) {
      if (m_bReturnDown) {
        m_pDevices->ReleaseKey(DIK_RETURN);
        m_bReturnDown = false;
      } else if (dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) {
        m_pDevices->PressKey(DIK_RETURN);
        m_bReturnDown = true;
        return;
      }
      if (m_Steps) m_Steps();
    });
  }
  void TearDown() override {
    m_Steps = nullptr;
    g_docGame.SetHotKey(1, m_bySavedBagKey);
    g_docGame.m_apTool.clear();
    g_pFlyTarget = nullptr;
    SuiteTestWorld::TearDown();
  }

  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    EXPECT_FALSE(g_bPieceBusy);
    boardtest::ClearLogs();
    return board;
  }

  // Input steps of a player.
  Steps::Step ClickStep(POINT p) {
    return [this, p](int age) {
      if (age == 0) m_pDevices->Move(p.x, p.y);
      if (age == 1) m_pDevices->Press();
      if (age == 2) m_pDevices->Release();
      return age == 4;
    };
  }
  Steps::Step DoubleClickStep(POINT p) {
    return [this, p](int age) {
      if (age == 0) m_pDevices->Move(p.x, p.y);
      if (age == 1 || age == 3) m_pDevices->Press();
      if (age == 2 || age == 4) m_pDevices->Release();
      return age == 6;
    };
  }
  Steps::Step KeyStep(int key) {
    return [this, key](int age) {
      if (age == 0) m_pDevices->PressKey(key);
      if (age == 2) m_pDevices->ReleaseKey(key);
      return age == 3;
    };
  }
  static Steps::Step Do(std::function<void()> f) {
    return [f](int) {
      f();
      return true;
    };
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // ---- The flight chooser
  // The screen point of a node's square in the chooser's view.
  static POINT OnView(const CJumpDialog& fly, const QUARTERTREE* node) {
    return POINT{fly.m_rcDisplay.left + node->pGrid->m_nX / 2 - fly.m_rcView.left,
                 fly.m_rcDisplay.top + node->pGrid->m_nY / 2 - fly.m_rcView.top};
  }
  static int CursorWidth() {
    const RECT& r = g_pInput->GetCursorSrcRect();
    return r.right - r.left;
  }
  // Runs the chooser with the steps (each given the screen), then as many frames as
  // it takes; its result.
  int RunFlight(CJumpDialog& fly, std::vector<std::function<Steps::Step(CJumpDialog&)>> make) {
    Steps steps;
    for (auto& m : make) steps.Add(m(fly));
    int frames = 0;
    m_Steps = [&] {
      if (g_DialogList.GetTop() != &fly) return;
      steps.Run();
      if (++frames == kFrameLimit) fly.EndDialog(kNotEnded);
    };
    const int result = fly.DoModal();
    m_Steps = nullptr;
    return result;
  }
  // A seed after which the next draw % 100 is at least (or below) the chance.
  static unsigned SeedFor(bool fail, int chance) {
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      if ((plat::rand() % 100 >= chance) == fail) return seed;
    }
  }

  // ---- The letter
  // The board with the letter's records: a task and a work, and the player's name.
  void LetterBoard() {
    Board();
    g_apMonsterExplore.at(0)->m_strName = "Cave";
    g_apMonsterExplore.at(0)->m_strText1 = "Go to (<the north.";
    g_apWorkEvent.at(0)->m_strName = "Guard";
    g_apWorkEvent.at(0)->m_strLetter = "Watch \xA1\x5D<the gate.";
    g_MainNpc.m_nBout = 10;
    g_MainNpc.SetName("Hero the Great");
  }
  static void Work(int start, int turns, int event = 0) {
    auto w = std::make_unique<CWorkContent>();
    w->m_nStartBout = start;
    w->m_nBouts = turns;
    w->m_nEvent = event;
    g_apWorkContent.push_back(std::move(w));
  }
  static void Task(int start, int turns, int explore = 0) {
    g_apEventContent.push_back(std::make_unique<CEventContent>(CEventContent{start, 0, turns, explore}));
  }
  static void Clear() {
    g_apWorkContent.clear();
    g_apEventContent.clear();
    g_MainNpc.m_strLetter.clear();
  }
  static constexpr POINT kTab[3] = {{451, 387}, {451, 408}, {451, 366}};  // 30, 31, 32
  int RunLetter(CShowLetter& letter, std::vector<Steps::Step> list) {
    Steps steps;
    for (auto& step : list) steps.Add(std::move(step));
    int frames = 0;
    m_Steps = [&] {
      if (g_DialogList.GetTop() != &letter) return;
      steps.Run();
      if (++frames == kFrameLimit) letter.EndDialog(kNotEnded);
    };
    const int result = letter.DoModal();
    m_Steps = nullptr;
    return result;
  }

  std::function<void()> m_Steps;
  bool m_bReturnDown = false;
  BYTE m_bySavedBagKey = 0;
};

CUnitBag& Items() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0]; }
CUnitBag& Tools() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL]; }

// ---------------------------------------------------------------------------
// The bag

// Opened by B: it slides in, lists the items sorted and at most seven tools,
// restores hit points (half, all, clamped), loses an item's cell with its last
// unit, pages by the wheel, refuses the work tool and slides out with -1 on Escape.
TEST_F(ActivityBoard, TheBagOnTheBoard) {
  CMainProc& board = Board();
  const int first = fixtures::kFirstRestoringItem;  // 36: +25, 37: +500, 38: half, 39: all
  CUnitBag& items = Items();
  items.m_nCount = 4;
  items.m_aEntry[0] = {first + 3, 1, 7};
  items.m_aEntry[1] = {first + 2, 2, 8};
  items.m_aEntry[2] = {first, 1, 9};
  items.m_aEntry[3] = {first + 1, 1, 10};
  CUnitBag& tools = Tools();
  tools.m_nCount = 8;
  for (int k = 0; k < 8; ++k) tools.m_aEntry[k] = {k % 7, 1, 0};
  g_MainNpc.m_nMaxHP = 100;
  ASSERT_GE(g_MainNpc.GetIndex(), 0);
  ASSERT_LE(g_MainNpc.GetIndex(), 2) << "a new player's work cannot take the work tool";

  CIncreaseBlood* bag = nullptr;
  std::vector<int> slideIn, slideOut;
  int result = 0;
  std::vector<std::string> names, effects, counts;
  std::vector<int> hp;
  int lastPageAfterOne = -1, usedOnPageOne = -1, pageAfterWheel = -1;
  // The middle of a cell (the cells do not move with the panel).
  const auto cellAt = [](int c) { return POINT{171 + 151 * (c % 3), 254 + 91 * (c / 3)}; };
  const POINT use{3 + 564 + 40, 370 + 13};  // the use button once the panel rests
  Steps steps;
  // Sliding in.
  steps.Add([&](int) {
    if (slideIn.empty() || slideIn.back() != bag->GetPanelX()) slideIn.push_back(bag->GetPanelX());
    return bag->IsArrived() != 0;
  });
  steps.Add(Do([&] {
    for (int c = 0; c < CIncreaseBlood::kCells; ++c) {
      names.push_back(bag->GetCell(c).name.GetText());
      effects.push_back(bag->GetCell(c).effect.GetText());
      counts.push_back(bag->GetCell(c).count.GetText());
    }
    g_MainNpc.SetCurHP(30);
  }));
  // Item 38 by its cell and the use button; 39 by a double click; 37 clamped.
  steps.Add(ClickStep(cellAt(2)));
  steps.Add(ClickStep(use));
  steps.Add(Do([&] {
    hp.push_back(g_MainNpc.GetCurHP());
    counts.push_back(bag->GetCell(2).count.GetText());
    g_MainNpc.SetCurHP(30);
  }));
  steps.Add(DoubleClickStep(cellAt(3)));
  steps.Add(Do([&] {
    hp.push_back(g_MainNpc.GetCurHP());
    lastPageAfterOne = bag->GetLastPage();
    g_MainNpc.SetCurHP(30);
  }));
  // Ten entries: the wheel turns to the second page, which holds one.
  steps.Add(Do([&] {
    UINT msg = WM_MOUSEWHEEL;
    WPARAM w = static_cast<WPARAM>(static_cast<WORD>(-120)) << 16;
    LPARAM l = 0;
    bag->WindowProc(&msg, &w, &l);
    pageAfterWheel = bag->GetPage();
    usedOnPageOne = 0;
    for (int c = 0; c < CIncreaseBlood::kCells; ++c) usedOnPageOne += bag->GetCell(c).used;
    w = static_cast<WPARAM>(static_cast<WORD>(120)) << 16;
    bag->WindowProc(&msg, &w, &l);
  }));
  steps.Add(ClickStep(cellAt(1)));
  steps.Add(ClickStep(use));
  steps.Add(Do([&] {
    hp.push_back(g_MainNpc.GetCurHP());
    for (int c = 0; c < 3; ++c) names.push_back(bag->GetCell(c).name.GetText());
  }));
  // The work tool, now in cell 2 + 4 = 6: refused, and nothing is used.
  steps.Add(ClickStep(cellAt(6)));
  steps.Add(ClickStep(use));
  steps.Add(KeyStep(kKeyEscape));
  steps.Add([&](int) {
    if (slideOut.empty() || slideOut.back() != bag->GetPanelX()) slideOut.push_back(bag->GetPanelX());
    result = bag->GetResult();
    return false;  // to the end of the run
  });
  m_Steps = [&] {
    bag = dynamic_cast<CIncreaseBlood*>(g_DialogList.GetTop());
    if (bag) steps.Run();
  };

  Key(kKeyB);  // the bag runs in the frame that takes the key
  m_Steps = nullptr;
  ASSERT_FALSE(slideOut.empty()) << "the bag ran all the steps";

  EXPECT_EQ(slideIn, (std::vector<int>{-806, -771, -736, -701, -666, -631, -596, -561, -526, -491, -456,
                                       -421, -386, -351, -316, -281, -246, -211, -176, -141, -106, -71,
                                       -60,  -49,  -38,  -27,  -16,  -5,   3}));
  using fixtures::RestoringItemName, fixtures::ToolName;
  EXPECT_EQ(names, (std::vector<std::string>{RestoringItemName(36), RestoringItemName(37), RestoringItemName(38),
                                             RestoringItemName(39), ToolName(0), ToolName(1), ToolName(2), ToolName(3),
                                             ToolName(4),
                                             // after 37 and 39 went
                                             RestoringItemName(36), RestoringItemName(38), ToolName(0)}));
  ASSERT_EQ(effects.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(effects.begin(), effects.begin() + 5),
            (std::vector<std::string>{"+25HP", "+500HP", "+50%HP", "+100%HP", "Use it on the board"}));
  EXPECT_EQ(std::vector<std::string>(counts.begin(), counts.begin() + 4),
            (std::vector<std::string>{"1", "1", "2", "1"}));
  EXPECT_EQ(counts.back(), "1") << "38 has one left";
  EXPECT_EQ(hp, (std::vector<int>{80, 100, 100}));
  EXPECT_EQ(lastPageAfterOne, 1) << "ten entries: two pages";
  EXPECT_EQ(pageAfterWheel, 1);
  EXPECT_EQ(usedOnPageOne, 1);
  EXPECT_EQ(Tools().m_nCount, 7) << "cut to seven";
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "This work cannot be raised.");
  EXPECT_EQ(Tools().m_aEntry[4].m_nCount, 1) << "the refused tool is kept";
  // Out by 50, 25 and 4 until it passes -805 (the last place seen before it ends).
  ASSERT_GE(slideOut.size(), 5u);
  EXPECT_EQ(std::vector<int>(slideOut.end() - 5, slideOut.end()), (std::vector<int>{-747, -772, -797, -801, -805}));
  EXPECT_EQ(result, -1);
  // The items sorted in the player's data, their third values where they were.
  ASSERT_EQ(Items().m_nCount, 2);
  EXPECT_EQ(Items().m_aEntry[0].m_nId, first);
  EXPECT_EQ(Items().m_aEntry[1].m_nId, first + 2);
  EXPECT_EQ(Items().m_aEntry[2].m_nId, -1);
  EXPECT_EQ(Items().m_aEntry[0].m_nExtra, 7);
  EXPECT_EQ(g_DialogList.GetTop(), &board);
  EXPECT_FALSE(board.m_bDieControl) << "closed without a tool: the board did nothing";
}

// Once the bag rests, every piece stands where its layout puts it (the cells'
// rectangles and the scroll bar's arrows fixed, the rest with the panel); the
// pointer over a used cell hovers it and its tip stands right above it.
TEST_F(ActivityBoard, EachPieceOfTheBagStandsWhereItsLayoutPutsIt) {
  Board();
  const int first = fixtures::kFirstRestoringItem;
  CUnitBag& items = Items();
  items.m_nCount = 4;
  for (int i = 0; i < 4; ++i) items.m_aEntry[i] = {first + i, 1, 0};
  CUnitBag& tools = Tools();
  tools.m_nCount = 3;
  for (int k = 0; k < 3; ++k) tools.m_aEntry[k] = {k, 1, 0};
  constexpr int kUsed = 7;
  const auto cellRect = [](int c) {
    const int col = c % 3, row = c / 3;
    return RECT{142 + 151 * col, 229 + 91 * row, 200 + 151 * col, 280 + 91 * row};
  };

  CIncreaseBlood* bag = nullptr;
  struct Hovered {
    int cell;
    POINT tip, text;
  };
  std::vector<Hovered> hovered;
  Steps steps;
  steps.Add([&](int) { return bag->IsArrived() != 0; });
  steps.Add([&](int age) { return age == 2; });  // a frame draws the cells' pictures
  steps.Add(Do([&] {
    const int x = bag->GetPanelX();
    ASSERT_EQ(x, CIncreaseBlood::kRestX);
    using screentest::Place;
    const auto corner = screentest::Corner;
    const auto box = screentest::Box;
    std::vector<Place> places = {
        {"close", &bag->m_btnClose, corner(x + 684, 171)},
        {"use", &bag->m_btnUse, corner(x + 564, 370)},
        {"large view", &bag->m_bmpLargeFrame, corner(x + 609, 243)},
        {"up arrow", &bag->m_ScrollBar.GetUpButton(), corner(539 + x - 2, 209)},
        {"down arrow", &bag->m_ScrollBar.GetDownButton(), corner(539 + x - 2, 474)},
        {"empty cell (the last)", &bag->m_tgaEmpty, corner(142 + 151 * 2 - 3, 229 + 91 * 2 - 1)},
    };
    for (int c = 0; c < CIncreaseBlood::kCells; ++c) {
      const int col = c % 3, row = c / 3;
      const std::string n = " " + std::to_string(c);
      CIncreaseBlood::Cell& cell = bag->m_aCell[c];
      const RECT r = cellRect(c);
      EXPECT_EQ(cell.rect, r) << "cell" << n;
      places.push_back({"name" + n, &cell.name, box(x + 69 + 151 * col, 229 + 91 * row, 55, 16)});
      places.push_back({"count" + n, &cell.count, box(x + 160 + 151 * col, 265 + 91 * row, 55, 16)});
      places.push_back({"effect" + n, &cell.effect, box(x + 68 + 151 * col, 263 + 91 * row, 50, 15)});
      if (c < kUsed) {
        CIncreaseBlood::Entry& e = c < 4 ? bag->m_aItem[static_cast<std::size_t>(c)]
                                         : bag->m_aTool[static_cast<std::size_t>(c - 4)];
        places.push_back({"picture" + n, e.cell.Wnd(), corner(x + 138 + 151 * col, 229 + 91 * row)});
      }
    }
    screentest::ExpectPlaces(places);
  }));
  for (int c = 0; c <= kUsed; ++c) {  // the last one empty
    const RECT r = cellRect(c);
    steps.Add([&, r](int age) {
      if (age == 0) m_pDevices->Move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (age < 3) return false;
      hovered.push_back({bag->GetHovered(),
                         {bag->m_bmpTip.GetX(), bag->m_bmpTip.GetY() + bag->m_bmpTip.m_nHeight},
                         {bag->m_txtTip.GetX() - bag->m_bmpTip.GetX(), bag->m_txtTip.GetY() - bag->m_bmpTip.GetY()}});
      return true;
    });
  }
  steps.Add(KeyStep(kKeyEscape));
  steps.Add([](int) { return false; });
  m_Steps = [&] {
    bag = dynamic_cast<CIncreaseBlood*>(g_DialogList.GetTop());
    if (bag) steps.Run();
  };
  Key(kKeyB);
  m_Steps = nullptr;
  ASSERT_EQ(hovered.size(), static_cast<std::size_t>(kUsed + 1));
  for (int c = 0; c < kUsed; ++c) {
    const Hovered& h = hovered[static_cast<std::size_t>(c)];
    const RECT r = cellRect(c);
    EXPECT_EQ(h.cell, c);
    EXPECT_EQ(std::make_pair(h.tip.x, h.tip.y), std::make_pair(r.left, r.top)) << "the tip's bottom left " << c;
    EXPECT_EQ(std::make_pair(h.text.x, h.text.y), std::make_pair(5, 5)) << "the tip's text " << c;
  }
  EXPECT_EQ(hovered.back().cell, -1) << "an empty cell is not hovered";
}

// One click on an item and one on the use button apply the item, however the
// clicks come: taps that bring the pointer with them one right after the other
// while it rested on the close button before, or a burst of both clicks that the
// program reads in one go.
TEST_F(ActivityBoard, OneClickOnAnItemAndOneOnUseApplyIt) {
  Board();
  const POINT cell{171, 254};                  // the middle of the first cell
  const POINT use{3 + 564 + 40, 370 + 13};     // the use button once the panel rests
  const POINT closeButton{3 + 684 + 8, 171 + 8};
  struct Case {
    const char* what;
    POINT rest;                                // where the pointer waits for the bag
    std::function<Steps::Step(POINT)> click;   // a click as the case makes it
    bool burst;                                // both clicks reach the program at once
  };
  const auto tap = [this](POINT p) -> Steps::Step {
    return [this, p](int age) {
      if (age == 0) {
        m_pDevices->Move(p.x, p.y);
        m_pDevices->Press();
      }
      if (age == 1) m_pDevices->Release();
      return age == 1;
    };
  };
  const Case cases[] = {
      {"taps after resting on the close button", closeButton, tap, false},
      {"taps after resting on the use button", use, tap, false},
      {"both clicks in one burst", POINT{640, 560}, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUnitBag& items = Items();
    items.m_nCount = 1;
    items.m_aEntry[0] = {fixtures::kFirstRestoringItem, 5, 0};  // +25 hit points
    Tools().m_nCount = 0;
    g_MainNpc.m_nMaxHP = 100;
    g_MainNpc.SetCurHP(30);
    CIncreaseBlood* bag = nullptr;
    std::string count;
    Steps steps;
    steps.Add([&](int age) {
      if (age == 0) m_pDevices->Move(c.rest.x, c.rest.y);
      return bag->IsArrived() && age > 3;
    });
    if (c.burst) {
      steps.Add(Do([&] {
        for (POINT p : {cell, use}) {
          m_pDevices->Move(p.x, p.y);
          m_pDevices->Press();
          m_pDevices->Release();
        }
      }));
      steps.Add([](int age) { return age == 6; });
    } else {
      steps.Add(c.click(cell));
      steps.Add(c.click(use));
      steps.Add([](int age) { return age == 2; });
    }
    steps.Add(Do([&] { count = bag->GetCell(0).count.GetText(); }));
    steps.Add(KeyStep(kKeyEscape));
    steps.Add([](int) { return false; });  // to the end of the run
    m_Steps = [&] {
      bag = dynamic_cast<CIncreaseBlood*>(g_DialogList.GetTop());
      if (bag) steps.Run();
    };
    Key(kKeyB);
    m_Steps = nullptr;
    EXPECT_FALSE(count.empty()) << "the bag ran the steps";
    EXPECT_EQ(g_MainNpc.GetCurHP(), 55);
    EXPECT_EQ(Items().m_aEntry[0].m_nCount, 4);
    EXPECT_EQ(count, "4");
  }
}

// A bag destroyed as soon as it is made (as the end of the program leaves it)
// withdraws the loads it queued: nothing is loaded into its pictures after.
TEST_F(ActivityBoard, ABagDestroyedAtOnceLeavesNoLoads) {
  Board();
  CUnitBag& items = Items();
  items.m_nCount = fixtures::kRestoringItems;
  for (int k = 0; k < fixtures::kRestoringItems; ++k) items.m_aEntry[k] = {fixtures::kFirstRestoringItem + k, 1, 0};
  CUnitBag& tools = Tools();
  tools.m_nCount = 7;
  for (int k = 0; k < 7; ++k) tools.m_aEntry[k] = {k, 1, 0};
  for (int round = 0; round < 3; ++round) {
    { CIncreaseBlood bag; }
    EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0) << round;
  }
}

// ---------------------------------------------------------------------------
// The flight chooser

// With the fly tool: the piece's own square chooses nothing, another square is
// chosen and the flight succeeds; the picture is freed and the cursor is the normal
// one again.
TEST_F(ActivityBoard, WithTheFlyToolTheFlightSucceeds) {
  Board();
  QUARTERTREE* own = g_FSGroup.GetAt(0)->m_qtCurGrid;
  QUARTERTREE* target = g_pMap->GetNode(4);
  ASSERT_NE(own, target);
  const int normalCursor = CursorWidth();
  CJumpDialog fly;
  fly.Create(1, m_pBoard, 0, 0);
  ASSERT_NE(fly.m_pThumb, nullptr);
  EXPECT_GE(fly.m_rcView.left, 0);
  EXPECT_GE(fly.m_rcView.top, 0);
  std::vector<int> cursor, chosen, flyState;
  const auto note = [&](CJumpDialog& f) {
    return Do([&] {
      cursor.push_back(CursorWidth());
      chosen.push_back(f.m_bChosen);
      flyState.push_back(f.m_btnFly.GetState());
    });
  };
  const int result = RunFlight(fly, {
      [&](CJumpDialog& f) { return ClickStep(OnView(f, own)); },  note,
      [&](CJumpDialog& f) { return ClickStep(OnView(f, target)); }, note,
      [&](CJumpDialog&) { return ClickStep(POINT{671 + 50, 387 + 15}); },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(cursor, (std::vector<int>{normalCursor, 32})) << "the flight cursor over a square not the piece's";
  EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
  EXPECT_EQ(flyState, (std::vector<int>{C_DXButton::STATE_DISABLED, C_DXButton::STATE_NORMAL}));
  EXPECT_EQ(fly.m_pChosenNode, target);
  EXPECT_EQ(g_pFlyTarget, target);
  EXPECT_EQ(fly.m_txtName.GetText(), std::string(fly.m_pChosenGrid->m_szName));
  EXPECT_EQ(g_pMap->m_pThumb, nullptr) << "the picture is freed";
  EXPECT_EQ(CursorWidth(), normalCursor);
}

// From a fly square: the chance drawn at the opening decides; a failed flight
// chooses the piece's own square (the piece stays) and still names the target.
// Escape cancels.
TEST_F(ActivityBoard, AFailedFlightChoosesThePiecesOwnSquare) {
  Board();
  QUARTERTREE* own = g_FSGroup.GetAt(0)->m_qtCurGrid;
  QUARTERTREE* target = g_pMap->GetNode(5);
  for (bool fail : {true, false}) {
    CJumpDialog fly;
    fly.Create(0, m_pBoard, 0, 0);
    EXPECT_EQ(fly.m_txtChance.GetText(), std::to_string(CJumpDialog::kChance[fly.m_nDifficulty]) + "%");
    fly.m_nDifficulty = 2;
    const unsigned seed = SeedFor(fail, 90);
    const int result = RunFlight(fly, {
        [&](CJumpDialog& f) { return ClickStep(OnView(f, target)); },
        [&](CJumpDialog& f) {
          return Do([&] {
            plat::srand(seed);
            WPARAM w = CJumpDialog::ID_FLY;
            LPARAM l = 0;
            f.OnCommand(&w, &l);
          });
        },
    });
    EXPECT_EQ(result, fail ? 0 : 1) << fail;
    EXPECT_EQ(fly.m_pChosenNode, fail ? own : target) << fail;
    EXPECT_EQ(g_pFlyTarget, target) << fail;
    Frames(8);  // the next press is not a double click with this one
  }
  CJumpDialog fly;
  fly.Create(0, m_pBoard, 0, 0);
  EXPECT_EQ(RunFlight(fly, {[&](CJumpDialog& f) { return ClickStep(OnView(f, target)); },
                      [&](CJumpDialog&) { return KeyStep(kKeyEscape); }}),
            0);
  EXPECT_EQ(fly.m_pChosenNode, nullptr);
  EXPECT_EQ(g_pFlyTarget, nullptr);
  EXPECT_EQ(g_pMap->m_pThumb, nullptr);
}

// The view scrolls five pixels a step and never comes within five pixels of the
// picture's edges; a picture smaller than the view does not scroll.
TEST_F(ActivityBoard, TheFlightViewKeepsFivePixelsFromTheEdges) {
  Board();
  C_DibBmp picture;
  struct Case {
    RECT from;
    int dx, dy;
    RECT to;
  };
  const Case cases[] = {
      {{12, 12, 632, 511}, -1, 0, {7, 12, 627, 511}},   {{7, 12, 627, 511}, -1, 0, {5, 12, 625, 511}},
      {{5, 12, 625, 511}, -1, 0, {5, 12, 625, 511}},    {{0, 12, 620, 511}, -1, 0, {0, 12, 620, 511}},
      {{12, 8, 632, 507}, 0, -1, {12, 5, 632, 504}},    {{370, 12, 990, 511}, 1, 0, {375, 12, 995, 511}},
      {{373, 12, 993, 511}, 1, 0, {375, 12, 995, 511}}, {{375, 12, 995, 511}, 1, 0, {375, 12, 995, 511}},
      {{12, 295, 632, 794}, 0, 1, {12, 296, 632, 795}},
  };
  for (const Case& c : cases) {
    CJumpDialog fly;
    fly.m_pThumb = &picture;
    fly.m_nThumbWidth = 1000;
    fly.m_nThumbHeight = 800;
    fly.m_rcView = c.from;
    fly.ScrollView(c.dx, c.dy);
    EXPECT_EQ(fly.m_rcView, c.to) << c.from.left << "," << c.from.top << " by " << c.dx << "," << c.dy;
    fly.m_pThumb = nullptr;
  }
  // The board's picture is smaller than the view: the keys scroll nothing.
  CJumpDialog fly;
  fly.Create(1, m_pBoard, 0, 0);
  ASSERT_LT(fly.m_nThumbWidth, 620);
  const RECT view = fly.m_rcView;
  EXPECT_EQ(RunFlight(fly, {[&](CJumpDialog&) { return KeyStep(kKeyLeft); }, [&](CJumpDialog&) { return KeyStep(kKeyUp); },
                      [&](CJumpDialog&) { return ClickStep(POINT{674 + 12, 108 + 12}); },
                      [&](CJumpDialog&) { return KeyStep(kKeyEscape); }}),
            0);
  EXPECT_EQ(fly.m_rcView, view);
}

// Every piece of the chooser stands where its layout puts it; under the pointer
// the arrows and cancel light, and fly, disabled until a square is chosen, does not.
TEST_F(ActivityBoard, EachPieceOfTheFlightChooserStandsWhereItsLayoutPutsIt) {
  Board();
  CJumpDialog fly;
  fly.Create(0, m_pBoard, 0, 0);
  using screentest::Corner;
  struct Button {
    const char* what;
    C_DXButton& button;
    POINT at;
    int id;
    bool lights;
  };
  const Button buttons[] = {
      {"fly", fly.m_btnFly, {671, 387}, 30, false},       {"cancel", fly.m_btnCancel, {671, 432}, 31, true},
      {"left", fly.m_btnLeft, {674, 108}, 32, true},      {"right", fly.m_btnRight, {736, 108}, 33, true},
      {"up", fly.m_btnUp, {702, 80}, 34, true},           {"down", fly.m_btnDown, {702, 143}, 35, true},
  };
  std::vector<screentest::Place> places = {
      {"dialog", &fly, Corner(0, 0)},
      {"chance", &fly.m_txtChance, Corner(690, 42)},
      {"square name", &fly.m_txtName, screentest::Box(700, 288, 70, 30)},
  };
  for (const Button& b : buttons) places.push_back({b.what, &b.button, Corner(b.at.x, b.at.y), b.id});
  screentest::ExpectPlaces(places);
  EXPECT_EQ(fly.m_rcDisplay, (RECT{32, 70, 652, 569})) << "the map view";

  std::vector<std::string> lit;
  Steps steps;
  for (const Button& b : buttons) {
    const POINT middle{b.at.x + b.button.m_nWidth / 2, b.at.y + b.button.m_nHeight / 2};
    steps.Add([&, middle](int age) {
      if (age == 0) m_pDevices->Move(middle.x, middle.y);
      if (age < 3) return false;
      std::string under;
      for (const Button& other : buttons)
        if (other.button.IsHover()) under += other.what;
      lit.push_back(under);
      return true;
    });
  }
  steps.Add(KeyStep(kKeyEscape));
  int frames = 0;
  m_Steps = [&] {
    if (g_DialogList.GetTop() != &fly) return;
    steps.Run();
    if (++frames == kFrameLimit) fly.EndDialog(kNotEnded);
  };
  EXPECT_EQ(fly.DoModal(), 0);
  m_Steps = nullptr;
  ASSERT_EQ(lit.size(), std::size(buttons));
  for (std::size_t i = 0; i < std::size(buttons); ++i)
    EXPECT_EQ(lit[i], buttons[i].lights ? buttons[i].what : "") << "under the pointer: " << buttons[i].what;
}

// The end of the program during the run: the picture is freed and the normal
// cursor is back when the chooser goes.
TEST_F(ActivityBoard, TheEndOfTheProgramFreesTheFlightsPictureAndCursor) {
  Board();
  const int normalCursor = CursorWidth();
  QUARTERTREE* target = g_pMap->GetNode(4);
  int flyCursor = 0;
  {
    CJumpDialog fly;
    fly.Create(1, m_pBoard, 0, 0);
    RunFlight(fly, {[&](CJumpDialog& f) {
                const POINT p = OnView(f, target);
                return Steps::Step([this, p](int age) {
                  if (age == 0) m_pDevices->Move(p.x, p.y);
                  return age == 2;
                });
              },
              [&](CJumpDialog&) {
                return Do([&] {
                  flyCursor = CursorWidth();
                  g_bAppQuit = 1;
                });
              }});
    g_bAppQuit = 0;
    EXPECT_NE(g_pMap->m_pThumb, nullptr) << "the run ended without its end";
  }
  EXPECT_EQ(flyCursor, 32);
  EXPECT_EQ(g_pMap->m_pThumb, nullptr);
  EXPECT_EQ(CursorWidth(), normalCursor);
}

// Without the board's picture the chooser says so in a box, shows no view and can
// only be cancelled.
TEST_F(ActivityBoard, WithoutTheBoardsPictureTheChooserCanOnlyBeCancelled) {
  Board();
  CZRMap* map = g_pMap;
  g_pMap = nullptr;
  CJumpDialog fly;
  fly.Create(1, m_pBoard, 0, 0);  // the box is closed with Return
  EXPECT_EQ(fly.m_pThumb, nullptr);
  EXPECT_EQ(fly.m_MessageBox.GetText().GetText(), "Load Map faild!");
  const int result = RunFlight(fly, {[&](CJumpDialog&) { return ClickStep(POINT{200, 200}); },
                                     [&](CJumpDialog&) { return ClickStep(POINT{671 + 50, 387 + 15}); },
                                     [&](CJumpDialog& f) { return Do([&] { EXPECT_EQ(f.m_bChosen, 0); }); },
                                     [&](CJumpDialog&) { return KeyStep(kKeyEscape); }});
  g_pMap = map;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fly.m_pChosenNode, nullptr);
}

// The flight failure notice: its picture at (260, 170); a click anywhere ends it.
TEST_F(ActivityBoard, TheFlightFailureNoticeEndsOnAClick) {
  Board();
  CFlyFaildDlg notice;
  EXPECT_EQ(notice.Create(0, m_pBoard, 0, 0), 1);
  ASSERT_NE(notice.GetBackground(), nullptr);
  EXPECT_TRUE(notice.GetBackground()->m_bCreated);
  EXPECT_EQ(notice.GetX(), 260);
  EXPECT_EQ(notice.GetBackground()->GetY(), 170);
  Steps steps;
  steps.Add(ClickStep(POINT{20, 580}));
  m_Steps = [&] {
    if (g_DialogList.GetTop() == &notice) steps.Run();
  };
  EXPECT_EQ(notice.DoModal(), 0);
  m_Steps = nullptr;
}

// ---------------------------------------------------------------------------
// The letter

// Which tab shows first and what it says: the turns left of a work (one more than
// its turns) and of a task, a work accepted this turn, the letter text with the
// player's name, nothing, and a record from outside its table.
TEST_F(ActivityBoard, TheLetterTabsAndTexts) {
  LetterBoard();
  const std::string work = "  Watch \xA1\x5D<Guard--the gate.";
  const std::string task = "  Go to (<Cave--the north.";
  struct Case {
    const char* what;
    std::function<void()> fill;
    int id, tab;
    std::string text;
    bool enabled[3];  // task, work, letter
  };
  const Case cases[] = {
      {"work this turn", [] { Work(10, 5); }, 1, 31, work + " Accepted this turn.", {false, true, false}},
      {"work two turns ago", [] { Work(8, 5); }, 0, 31, work + " 4 turns left.", {false, true, false}},
      {"task two turns ago", [] { Task(8, 5); }, 0, 30, task + " 3 turns left.", {true, false, false}},
      {"task this turn", [] { Task(10, 5); }, 3, 30, task + " Accepted this turn.", {true, false, false}},
      {"work and letter, id 0", [] { Work(8, 5); g_MainNpc.m_strLetter = "Hi"; }, 0, 31, work + " 4 turns left.",
       {false, true, true}},
      {"work and letter, id 2",
       [] {
         Work(8, 5);
         Task(8, 5);
         g_MainNpc.m_strLetter = "Dear Hero,\n\n\nHero waits.";
       },
       2, 32, "Dear Hero the Great,\n\nHero the Great waits.", {true, true, true}},
      {"the last of two works", [] { Work(1, 50, 1); Work(9, 5); }, 1, 31, work + " 5 turns left.", {false, true, false}},
      {"nothing", [] {}, 1, 1, "Nothing to read.", {false, false, false}},
      {"a work from outside its table", [] { Work(8, 5, 999); }, 0, 31, "Nothing to read.", {false, true, false}},
      {"a task from outside its table", [] { Task(8, 5, -1); }, 0, 30, "Nothing to read.", {true, false, false}},
  };
  for (const Case& c : cases) {
    Clear();
    c.fill();
    CShowLetter letter;
    letter.Create(c.id, m_pBoard, 0, 0);
    EXPECT_EQ(letter.m_nTab, c.tab) << c.what;
    EXPECT_EQ(letter.m_txtText.GetText(), c.text) << c.what;
    const C_DXButton* buttons[3] = {&letter.m_btnTask, &letter.m_btnWork, &letter.m_btnLetter};
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(buttons[b]->GetState() != C_DXButton::STATE_DISABLED, c.enabled[b]) << c.what << " " << b;
      EXPECT_EQ(buttons[b]->GetCheck() != 0, 30 + b == c.tab) << c.what << " " << b;
    }
  }
  Clear();
}

// Every piece of the letter stands where its layout puts it (the tabs are clicked
// at these places by the tests of the tabs and of opening and closing).
TEST_F(ActivityBoard, EachPieceOfTheLetterStandsWhereItsLayoutPutsIt) {
  MakeBoard();  // no game: the letter's places are its own
  Clear();
  Work(8, 5);
  CShowLetter letter;
  letter.Create(0, m_pBoard, 0, 0);
  using screentest::Corner;
  screentest::ExpectPlaces({
      {"letter", &letter.m_bmpLetter, Corner(260, 160)},
      {"letter-text tab", &letter.m_btnLetter, Corner(421, 357), 32},
      {"task tab", &letter.m_btnTask, Corner(421, 378), 30},
      {"work tab", &letter.m_btnWork, Corner(421, 399), 31},
      {"stop picture", &letter.m_bmpStop, Corner(700, 395)},
      {"opening", &letter.m_flicOpen, Corner(700, 395)},
      {"closing", &letter.m_flicClose, Corner(700, 395)},
      {"text", &letter.m_txtText, screentest::Box(280, 220, 200, 200)},
  });
  EXPECT_EQ(letter.m_rcClose, (RECT{476, 172, 493, 189}));
  EXPECT_EQ(letter.m_txtText.GetTextInfo().GetFontHeight(), 15);
  Clear();
}

// One pass from left to right: a replacement that holds its pattern is not searched
// again (a search until none is left would never end).
TEST_F(ActivityBoard, TheLettersReplacementsRunOnce) {
  const struct {
    const char* text;
    const char* pattern;
    const char* with;
    const char* result;
  } cases[] = {
      {"a(<b(<c", "(<", "(<x--", "a(<x--b(<x--c"},
      {"Hero, Hero", "Hero", "Hero Hero", "Hero Hero, Hero Hero"},
      {"\n\n\n\n", "\n\n", "\n", "\n\n"},
      {"none", "(<", "(<x--", "none"},
      {"abc", "", "x", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceOnce(c.text, c.pattern, c.with), c.result) << c.text;
}

// Opening and closing: the right button closes during the opening; Escape and the
// close corner do nothing before the letter has opened, and close it after; the tab
// shown stays checked when it is clicked again, another shows its text.
TEST_F(ActivityBoard, TheLetterOpensAndCloses) {
  LetterBoard();
  Work(8, 5);
  g_MainNpc.m_strLetter = "Dear Hero";
  {
    CShowLetter letter;
    letter.Create(0, m_pBoard, 0, 0);
    int openedAtClose = -1;
    EXPECT_EQ(RunLetter(letter, {Steps::Step([&](int age) {
                             if (age == 0) m_pDevices->Press(1);
                             if (age == 1) m_pDevices->Release(1);
                             if (age == 3) openedAtClose = letter.m_bOpened;
                             return age == 3;
                           })}),
              0);
    EXPECT_EQ(openedAtClose, 0) << "it closed during the opening";
  }
  {
    CShowLetter letter;
    letter.Create(0, m_pBoard, 0, 0);
    std::vector<int> closing, tab;
    std::vector<std::string> text;
    const auto note = Do([&] {
      closing.push_back(letter.m_flicClose.IsVisible());
      tab.push_back(letter.m_nTab);
      text.push_back(letter.m_txtText.GetText());
    });
    EXPECT_EQ(RunLetter(letter, {KeyStep(kKeyEscape), ClickStep(POINT{484, 180}), note,
                           Steps::Step([&](int) { return letter.m_bOpened != 0; }),
                           ClickStep(kTab[1]), note, ClickStep(kTab[2]), note, ClickStep(POINT{484, 180}), note}),
              0);
    EXPECT_EQ(closing, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(tab, (std::vector<int>{31, 31, 32, 32}));
    EXPECT_EQ(text.at(2), "Dear Hero the Great");
    EXPECT_EQ(letter.m_btnWork.GetCheck(), 0);
    EXPECT_EQ(letter.m_btnLetter.GetCheck(), 1);
  }
  Clear();
}

}  // namespace
