// The ending screens, the help viewer and the girl ending on the fixture world
// after a new game, with their art of fixtures/EndingArt.h: the ending that an
// event's "over" runs (its pages, the roll of jobs and cards and its pace, the
// autosave and the title after it, and a close request held during its pauses),
// the job list and the roll's parts, the loop ending of "lunhui", the help
// sequences page by page, and the heroine ending's choice and scenes.
#include "BoardTestSupport.h"

#include <cstdio>
#include <set>

#include "app/EndScreens.h"
#include "app/FirstUI.h"
#include "app/TransformTransparence.h"
#include "ui/AniShowDlg.h"
#include "event/GameEndDlg.h"
#include "event/PlayTextDlg.h"
#include "data/PlayerCommand.h"
#include "event/SceneExchange.h"
#include "fixtures/EndingArt.h"
#include "fixtures/GameTables.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "support/LinkedWorld.h"
#include "support/ResourceTexts.h"
#include "support/ScriptedPlayer.h"

namespace {

using boardtest::BoardWorld;

// The roll's texts; the title's is a format with more conversions than arguments.
const std::vector<std::pair<UINT, std::string>> kEndingTexts = {
    {13, "Basic"},       {14, "Advanced"},     {15, "Master"},       {214, "Others"},
    {229, "Summons"},    {230, "Collection"},  {231, "Magic"},       {1015, "%s %s %d %n jobs"},
    {1016, "%s's cards"}, {1017, "Card"},      {1019, "Attack %d"},  {1020, "Defence %d"},
    {1021, "Effect"},    {577, "Years later..."},
};

bool EndingsAlike(std::uint16_t a, std::uint16_t b) {
  const auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
  return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
}

int Exec(GAMEMSG_PLAYERCOMMAND& command) { return RunPlayerCommand(reinterpret_cast<LPARAM>(&command)); }

class Endings : public BoardWorld {
 protected:
  // The main board's world with the endings' art and the help's sequences, written
  // once for the test program and linked into each test's folder.
  void WriteWorld() override {
    support::ProgramWorld("main board with the endings", [](const std::string& dir) {
      fixtures::WriteMainBoardWorld(dir);
      fixtures::WriteEndingArt(dir);
      fixtures::WriteLoopEndingArt(dir);
      fixtures::WriteHelpSequences(dir);
    }).LinkInto(m_Dir.Path());
    fixtures::SetMainBoardTexts();
    support::AddResStrings(kEndingTexts);
  }
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    return board;
  }

  // The player's two jobs (4 at grade 2 and 7 at grade 5) and five cards in two
  // groups: kind 0 (cards 3, 6 and 12) and kind 3 (cards 4 and 9).
  static void GiveJobsAndCards() {
    for (auto& w : g_MainNpc.m_apWorkData) {
      w->m_bEnabled = 1;
      w->m_byLevel = 0;
    }
    g_MainNpc.m_apWorkData[1]->m_byLevel = 3;  // a school stage: never in the roll
    g_MainNpc.m_apWorkData[4]->m_byLevel = 2;
    g_MainNpc.m_apWorkData[7]->m_byLevel = 5;
    for (int work : {4, 7}) g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_strExtra2 = fixtures::kLevelPicture;
    g_MainNpc.m_aDeck.clear();
    g_MainNpc.m_aCard.clear();
    for (int card : {3, 4, 6, 9, 12}) {
      CCardCalcData c;
      c.SetCard(card, 250);
      g_MainNpc.m_aCard.push_back(c);
    }
  }

};

// "over": the ending's five pages (each text over its second picture), then the
// roll of 2 jobs and 5 cards in 2 groups, 2039 pixels high, entering from below a
// pixel every 20 ms, with the overlay over it and the background through its black;
// then the autosave and the title. A close request during a pause is held until the
// ending has ended, while the window's events are taken meanwhile.
TEST_F(Endings, OverRunsTheEndingRollThenSavesAndShowsTheTitle) {
  Board();
  GiveJobsAndCards();
  // The player's two collection cards, not yet complete, gain their bonus and keep it.
  std::vector<CCardCalcData> rewarded;
  for (std::size_t i : {1u, 3u}) {
    CCardCalcData& card = g_MainNpc.m_aCard[i];
    ASSERT_EQ(card.GetKind(), 3);
    card.SetCard(card.GetCardIndex(), 0);
    rewarded.push_back(card);
    rewarded.back().AddExp(1000);
    ASSERT_NE(rewarded.back().GetExp(), g_MainNpc.m_aCard[i].GetExp());
  }
  ASSERT_FALSE(plat::FileExists(m_Dir.Host("save/AutoSave.sav")));

  int pumpsInFirstPause = 0;
  bool closeAsked = false, quitDuringEnding = false;
  std::vector<std::uint16_t> pageBacks;       // what shows beside each page's text
  const C_BaseWnd* lastFade = nullptr;
  int fadeAge = 0;
  C_EndDlg_Effect_1* roll = nullptr;
  DWORD rollStart = 0;
  int rollStartY = 0, rollHeight = 0, lastBottom = 0;
  int movedInASecond = -1;
  std::uint16_t icon = 0, overlay = 0, through = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = GetTopDialog();
    if (g_bAppQuit) quitDuringEnding = true;
    if (auto* ending = dynamic_cast<C_EndDlg*>(top); ending && !ending->m_bFirstUpdate && pageBacks.empty()) {
      // The first pause: no frame runs, the window's events are still taken.
      ++pumpsInFirstPause;
      if (!closeAsked) {
        closeAsked = true;
        m_pDriver->CloseWindow();
      }
    }
    if (auto* fade = dynamic_cast<CTransform_Transparence*>(top)) {
      fadeAge = fade == lastFade && fade->m_nDuration == 5000 ? fadeAge + 1 : 0;
      lastFade = fade;
      auto* ending = dynamic_cast<C_EndDlg*>(fade->GetNotifyWnd());
      // A page's text fading in: drawn once, the background beside it shows.
      if (ending && fade->m_pBitmap == &ending->m_bmpPage && fade->m_nDuration == 5000 && fadeAge == 2)
        pageBacks.push_back(Pixel(100, 100));
    }
    if (auto* effect = dynamic_cast<C_EndDlg_Effect_1*>(top)) {
      if (!roll) {
        roll = effect;
        rollStart = GetTickCount();
        rollStartY = effect->m_nRollY;
        rollHeight = effect->m_nRollHeight;
      }
      const int moved = rollStartY - effect->m_nRollY;
      if (movedInASecond < 0 && GetTickCount() - rollStart >= 1000) movedInASecond = moved;
      // The first job's icon (at 350, 80 on the roll) has come up; drawn by the frame before.
      if (!icon && effect->m_nRollY <= 490) {
        icon = Pixel(375, effect->m_nRollY + 100);
        overlay = Pixel(10, 10);
        through = Pixel(100, 100);
      }
      // Enough seen: the roll nearly out, three steps from its end.
      if (GetTickCount() - rollStart >= 2500 && effect->m_nRollY + effect->m_nRollHeight > 3)
        effect->m_nRollY = 3 - effect->m_nRollHeight;
      lastBottom = effect->m_nRollY + effect->m_nRollHeight;
      return;  // the roll's pace is the frames'
    }
    plat::AdvanceVirtualClock(190);  // long fades in fewer frames
  });

  CPop_Interface over;
  over.m_strName = "over";
  Exec(over);
  ASSERT_EQ(g_nGameEnd, 1);
  CheckGameEnd();
  g_nGameEnd = 0;

  EXPECT_GE(pumpsInFirstPause, 2000 / 50) << "the pause takes the window's events";
  EXPECT_FALSE(quitDuringEnding) << "the close request waits for the end";
  ASSERT_EQ(pageBacks.size(), 5u);
  for (int page = 1; page <= 5; ++page)
    EXPECT_EQ(pageBacks[page - 1], Colour(fixtures::EndPageColour(page, true))) << page;
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(rollHeight, 2 * 273 + 213 + 400 + (5 + 2) * 120 + 40);
  EXPECT_EQ(rollHeight, 2039);
  EXPECT_EQ(rollStartY, 600) << "from below the screen";
  EXPECT_NEAR(movedInASecond, 1000 / 20, 1) << "a pixel every 20 ms";
  EXPECT_TRUE(EndingsAlike(icon, Colour(fixtures::JobIconColour(4)))) << "job 4's icon on the roll";
  EXPECT_TRUE(EndingsAlike(overlay, Colour(fixtures::kGrowColour))) << "the overlay over the roll";
  EXPECT_EQ(through, Colour(fixtures::EndPageColour(5, true))) << "the background through the roll's black";
  EXPECT_EQ(lastBottom, 1) << "the roll ends as its last row leaves the screen";
  EXPECT_EQ(g_MainNpc.m_aCard[1].GetExp(), rewarded[0].GetExp());
  EXPECT_EQ(g_MainNpc.m_aCard[1].GetLevel(), rewarded[0].GetLevel());
  EXPECT_EQ(g_MainNpc.m_aCard[3].GetExp(), rewarded[1].GetExp());
  ASSERT_TRUE(plat::FileExists(m_Dir.Host("save/AutoSave.sav")));
  {
    // The autosave written after the ending holds the bonus.
    g_MainNpc.m_aCard.clear();
    ASSERT_TRUE(g_docGame.LoadGame(-1));
    ASSERT_EQ(g_MainNpc.m_aCard.size(), 5u);
    EXPECT_EQ(g_MainNpc.m_aCard[1].GetExp(), rewarded[0].GetExp());
    EXPECT_EQ(g_MainNpc.m_aCard[3].GetExp(), rewarded[1].GetExp());
  }

  // The close request held during the pause reaches the window now that the
  // ending is over; taken away here so that the title can come.
  plat::QueuedMessage posted;
  ASSERT_TRUE(plat::MainThreadQueue().Peek(posted));
  EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
  m_pDriver->SetBeforeFrame(nullptr);
  Frames(1);
  C_BaseWnd* title = g_DialogList.GetBottom();
  EXPECT_NE(dynamic_cast<C_First_UI*>(title), nullptr);
  EXPECT_FALSE(m_pBoard->IsVisible());
  if (title != m_pBoard) {
    g_DialogList.m_List.clear();
    delete title;
  }
}

// The job list: [list0] to [list30] at most, ".tga" read as ".tgl"; the roll's job
// entries are the enabled jobs 3 to 30 with a grade (one past the list's sections
// without icon or text), three level pictures and the
// third text above grade 3; the roll's parts are as high as their entries ask, and
// none without entries.
TEST_F(Endings, TheJobListAndTheRollsPartsFollowThePlayer) {
  Board();
  const std::vector<C_EndDlg::ListSection> list = C_EndDlg::ReadJobList();
  ASSERT_EQ(list.size(), 31u);
  EXPECT_EQ(list[7].icon, "job7.tgl");
  EXPECT_EQ(list[7].level[2], fixtures::EndingJobText(7, 3));
  fixtures::WriteEndingArt(m_Dir.Path(), 40);
  EXPECT_EQ(C_EndDlg::ReadJobList().size(), 31u) << "read up to [list30]";
  // A name that leaves the ending's folder opens nothing.
  {
    std::string list;
    for (int n = 0; n <= 4; ++n)
      list += "[list" + std::to_string(n) + "]\r\nicon_file=" +
              (n == 4 ? std::string("..\\..\\x.tga") : "job" + std::to_string(n) + ".tga") +
              "\r\nlevel1=a\r\nlevel2=b\r\nlevel3=c\r\n";
    fixtures::WriteHostFile(m_Dir.Host("uidata/pvd/_end/list_info.txt"), fixtures::Bytes(list.begin(), list.end()));
    for (auto& w : g_MainNpc.m_apWorkData) w->m_byLevel = 0;
    for (int work : {4, 7}) {
      g_MainNpc.m_apWorkData[static_cast<std::size_t>(work)]->m_bEnabled = 1;
      g_MainNpc.m_apWorkData[static_cast<std::size_t>(work)]->m_byLevel = 1;
    }
    C_EndDlg refused;
    refused.LoadJobEntries();
    ASSERT_EQ(refused.m_aJob.size(), 2u) << "job 7, past the list's last section, is still in the roll";
    EXPECT_FALSE(refused.m_aJob[0]->icon.m_bCreated);
    EXPECT_NE(m_Dir.Log().find("Refused the file name ..\\..\\x.tgl"), std::string::npos);
    EXPECT_FALSE(refused.m_aJob[1]->icon.m_bCreated);
    EXPECT_EQ(refused.m_aJob[1]->name.GetText(), g_ZR5Data.m_apWorkType[7]->m_strName);
    EXPECT_EQ(refused.m_aJob[1]->text.GetText(), "");
    EXPECT_EQ(refused.m_aJob[1]->levels, 1);
  }
  fixtures::WriteEndingArt(m_Dir.Path(), 40);

  GiveJobsAndCards();
  C_EndDlg ending;
  ending.LoadJobEntries();
  ending.LoadCardEntries();
  ASSERT_EQ(ending.m_aJob.size(), 2u) << "jobs 4 and 7; work 1 is a school stage";
  EXPECT_EQ(ending.m_aJob[0]->levels, 2);
  EXPECT_EQ(ending.m_aJob[1]->levels, 3) << "grade 5 counts as 3";
  EXPECT_EQ(ending.m_aJob[1]->text.GetText(), fixtures::EndingJobText(7, 3));
  EXPECT_TRUE(ending.m_aJob[1]->level[2].m_bCreated);
  EXPECT_EQ(ending.m_aCard[0].size(), 3u);
  EXPECT_EQ(ending.m_aCard[3].size(), 2u);
  std::unique_ptr<C_DXBitmap> jobs = ending.BuildJobRoll();
  std::unique_ptr<C_DXBitmap> cards = ending.BuildCardRoll();
  ASSERT_TRUE(jobs && cards);
  EXPECT_EQ(jobs->m_nHeight, 2 * 273 + 213);
  EXPECT_EQ(cards->m_nHeight, (5 + 2) * 120 + 40);
  EXPECT_EQ(C_EndDlg::BuildRoll(nullptr, cards.get())->m_nHeight, cards->m_nHeight) << "no gap without jobs";
  EXPECT_EQ(C_EndDlg::BuildRoll(nullptr, nullptr), nullptr);

  // Without the list there are no job entries.
  std::remove(m_Dir.Host("uidata/pvd/_end/list_info.txt").c_str());
  ending.LoadJobEntries();
  EXPECT_TRUE(ending.m_aJob.empty());
  EXPECT_EQ(ending.BuildJobRoll(), nullptr);
  g_MainNpc.m_aCard.clear();
  ending.LoadCardEntries();
  EXPECT_EQ(ending.BuildCardRoll(), nullptr);
}

// "lunhui": the loop ending's two pictures, each faded in and then under its
// animation until a click, a fade to black, and a new game in a new loop.
TEST_F(Endings, LunhuiPlaysTheLoopEndingAndStartsANewGame) {
  Board();
  g_MainNpc.m_nBout = 12;
  const int loops = g_MainNpc.m_nLoopCount;
  std::vector<std::uint16_t> backs, animations;
  int age = 0;
  C_BaseWnd* last = nullptr;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = GetTopDialog();
    age = top == last ? age + 1 : 0;
    last = top;
    if (dynamic_cast<CAniShowDlg*>(top)) {
      if (age == 2) {
        backs.push_back(Pixel(400, 300));
        animations.push_back(Pixel(10, 10));
        m_pDevices->Press();
      }
      if (age == 3) m_pDevices->Release();
      return;
    }
    plat::AdvanceVirtualClock(190);
  });
  CPop_Interface lunhui;
  lunhui.m_strName = "lunhui";
  Exec(lunhui);
  CheckGameEnd();
  g_nGameEnd = 0;
  m_pDriver->SetBeforeFrame(nullptr);

  ASSERT_EQ(backs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(backs[static_cast<std::size_t>(i)], Colour(fixtures::LoopColour(i + 1))) << i;
    EXPECT_TRUE(EndingsAlike(animations[static_cast<std::size_t>(i)], Colour(fixtures::LoopAnimColour(i + 1)))) << i;
  }
  EXPECT_EQ(g_MainNpc.m_nBout, 0) << "a new game";
  EXPECT_EQ(g_MainNpc.m_nLoopCount, loops + 1);
  EXPECT_TRUE(m_pBoard->IsVisible());
  g_bNewLoop = 0;
}

// Help kind 1: a click during a page shows its last frame, the next click turns
// the page; at page 4 the second guide takes the first's place; Escape leaves with
// 0. Kind 3's guide moves at pages 3 and 7; kind 0 ends with 1 after its last page,
// or with 0 when that page is clicked while it plays; an unknown kind closes at the
// first click with 1.
TEST_F(Endings, TheHelpViewerTurnsItsPages) {
  CMainProc& board = Board();
  m_bCloseEntered = false;  // the viewers here are the test's
  const auto page = [this] { return Pixel(40, 60); };
  // Each click a little to the right of the last: two in one place soon after
  // each other would be a double click.
  int clicks = 0;
  const auto pressed = [this, &clicks](int button) {
    m_pDevices->Move(600 + 5 * (clicks++ % 20), 500);
    m_pDevices->Press(button);
  };
  const auto released = [this](int button) { m_pDevices->Release(button); };

  {
    CDXHelpShow help;
    help.Create(1, &board, 0, 0);
    std::vector<std::uint16_t> seen;
    int settled = 0;
    // The page shown for two frames (drawn by the frame before).
    const auto drawnAt = [&](int number) {
      return [&, number] { return GetTopDialog() == &help && help.m_nPage == number && ++settled >= 2; };
    };
    const auto look = [&] { seen.push_back(page()); settled = 0; };
    support::ScriptedPlayer player;
    const auto click = [&player, &clicks](int button) {
      const POINT at{600 + 5 * (clicks++ % 20), 500};
      button == 0 ? player.Click(at) : player.RightClick(at);
    };
    player.Then("page 1, frame 0", drawnAt(1), [&] { look(); click(0); });
    player.Then("page 1's last frame", drawnAt(1), [&] { look(); click(0); });
    player.Then("page 2", drawnAt(2), look);
    // Pages 2 and 3 played out, each turned with a click.
    for (int p = 2; p <= 3; ++p)
      player.Then("page " + std::to_string(p) + " played out",
                  [&, p] { return help.m_nPage == p && help.Page().GetPlayState() != IMAGELIST_PLAYING; },
                  [&] { click(0); });
    player.Then("page 4", drawnAt(4), [&] {
      look();
      seen.push_back(Pixel(545 + 12, 385 + 12));
      seen.push_back(Pixel(50 + 12, 235 + 12));
      click(1);
    });
    m_pDriver->SetBeforeFrame([&](int) {
      SeeTop();
      player.RunWhileBusy();
    });
    EXPECT_EQ(help.DoModal(), 0);
    EXPECT_TRUE(player.Finished() && player.WaitedInVain().empty());
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], Colour(fixtures::HelpPageColour(1, 0)));
    EXPECT_EQ(seen[1], Colour(fixtures::HelpPageColour(1, fixtures::kPageFrames - 1))) << "the rest of the page at once";
    EXPECT_EQ(seen[2], Colour(fixtures::HelpPageColour(2, 0))) << "the next click turns the page";
    EXPECT_EQ(help.m_nPage, 4);
    EXPECT_EQ(seen[4], Colour(fixtures::kSecondGuideColour)) << "page 4: the second guide";
    EXPECT_EQ(seen[5], Colour(fixtures::kTileColour)) << "and the first gone";
  }

  // A page that does not load shows nothing of the page before it.
  std::remove(m_Dir.Host("uidata/help/zhan/2.flc").c_str());
  {
    CDXHelpShow help;
    help.Create(2, &board, 0, 0);
    ASSERT_TRUE(help.Page().m_bCreated);
    help.NextPage();  // the rest of page 1
    help.NextPage();  // page 2
    EXPECT_EQ(help.m_nPage, 2);
    EXPECT_FALSE(help.Page().m_bCreated);
    EXPECT_EQ(help.Page().GetFrameCount(), 0);
  }

  struct Case {
    int kind;
    bool clickWhilePlaying;  // on the last page
    int code;
  };
  for (const Case& c : {Case{0, false, 1}, Case{0, true, 0}, Case{3, false, 1}, Case{7, false, 1}}) {
    SCOPED_TRACE(c.kind);
    CDXHelpShow help;
    help.Create(c.kind, &board, 0, 0);
    std::vector<POINT> guide;
    bool down = false;
    int rest = 0;  // frames until the last click has been taken
    m_pDriver->SetBeforeFrame([&](int) {
      if (GetTopDialog() != &help) return;
      const bool last = help.m_nPage >= help.m_nPageCount;
      // A page's frame each frame, but for a last page to be clicked while it plays.
      if (!(last && c.clickWhilePlaying)) plat::AdvanceVirtualClock(100);
      if (down) {
        released(0);
        down = false;
        rest = 2;
        return;
      }
      if (rest > 0) {
        --rest;
        return;
      }
      const bool playing = help.Page().GetPlayState() == IMAGELIST_PLAYING;
      if (playing && !(last && c.clickWhilePlaying)) return;
      if (static_cast<int>(guide.size()) < help.m_nPage)
        guide.push_back(POINT{help.m_flcIntro.GetX(), help.m_flcIntro.GetY()});
      pressed(0);
      down = true;
    });
    EXPECT_EQ(help.DoModal(), c.code);
    if (c.kind == 3) {
      ASSERT_EQ(guide.size(), 16u);
      EXPECT_EQ(guide[1].x, 57) << "page 2";
      EXPECT_EQ(guide[2].x, 360) << "page 3";
      EXPECT_EQ(guide[2].y, 85);
      EXPECT_EQ(guide[6].x, 55) << "page 7";
      EXPECT_EQ(guide[15].y, 77) << "to the end";
      EXPECT_EQ(help.m_clrKey, RGB(248, 0, 248)) << "the key colour of the pages' pixel (35, 120)";
    }
    if (c.kind == 7) EXPECT_EQ(help.m_nPage, 1);
  }
  m_pDriver->SetBeforeFrame(nullptr);
}

// The girl ending: the heroine with the most affection, a tie going to the first of
// A, D, C and B; her scenes after the introduction, the scene changed only when the
// picture changes; a missing file leaves only the introduction.
TEST_F(Endings, TheGirlEndingPlaysTheClosestHeroinesScenes) {
  Board();
  struct Choice {
    int a, b, c, d;
    int heroine;
  };
  for (const Choice& ch : {Choice{50, 80, 80, 10, 2}, Choice{10, 10, 10, 10, 0}, Choice{5, 5, 5, 9, 3},
                           Choice{0, 7, 3, 7, 3}, Choice{1, 9, 3, 2, 1}}) {
    *g_MainNpc.GetParam(PARAM_AFFECTION_A) = ch.a;
    *g_MainNpc.GetParam(PARAM_AFFECTION_B) = ch.b;
    *g_MainNpc.GetParam(PARAM_AFFECTION_C) = ch.c;
    *g_MainNpc.GetParam(PARAM_AFFECTION_D) = ch.d;
    EXPECT_EQ(CGameEndDlg::ChooseHeroine(), ch.heroine) << ch.a << " " << ch.b << " " << ch.c << " " << ch.d;
  }
  *g_MainNpc.GetParam(PARAM_AFFECTION_A) = 50;
  *g_MainNpc.GetParam(PARAM_AFFECTION_B) = 80;
  *g_MainNpc.GetParam(PARAM_AFFECTION_C) = 80;
  *g_MainNpc.GetParam(PARAM_AFFECTION_D) = 10;

  const std::vector<fixtures::GirlScene> scenes[4] = {
      {{"a1.bmp", "A's days"}},
      {{"b1.bmp", "B's days"}, {"b2.bmp", "B's nights"}},
      {{"c1.bmp", "C at the sea"}, {"c1.bmp", "C at the sea again"}, {"c2.bmp", "C at home"}},
      {{"d1.bmp", "D's days"}},
  };
  fixtures::WriteGirlEnding(m_Dir.Path(), scenes);

  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    if (!withFile) std::remove(m_Dir.Host("data/event/girlend.ini").c_str());
    CGameEndDlg ending;
    EXPECT_EQ(ending.Load(), 1);
    if (withFile) {
      ASSERT_EQ(ending.m_aScene[2].size(), 3u);
      EXPECT_EQ(ending.m_aScene[2][1].m_strDescribe, "C at the sea again");
    }
    std::set<int> changes;  // the text dialogs shown before each scene change
    int texts = 0;
    std::vector<std::uint16_t> scenePixels;
    C_BaseWnd* last = nullptr;
    int age = 0, lastStart = 0;
    m_pDriver->SetBeforeFrame([&](int) {
      C_BaseWnd* top = GetTopDialog();
      // A scene's dialog may stand where the last one stood: its text starts over.
      auto* text = dynamic_cast<CPlayTextDlg*>(top);
      const bool fresh = top != last || (text && text->GetStart().y > lastStart);
      if (text) lastStart = text->GetStart().y;
      age = fresh ? 0 : age + 1;
      last = top;
      if (dynamic_cast<CSceneExchange*>(top)) changes.insert(texts);
      if (text) {
        if (fresh) ++texts;
        if (texts == 1 && age == 2) m_pDevices->Press();  // the introduction ends at a click
        if (texts == 1 && age == 3) m_pDevices->Release();
        if (texts > 1 && age == 2) scenePixels.push_back(Pixel(400, 300));
      }
      plat::AdvanceVirtualClock(100);
    });
    ending.Play();
    m_pDriver->SetBeforeFrame(nullptr);
    if (withFile) {
      EXPECT_EQ(texts, 1 + 3);
      EXPECT_EQ(changes, (std::set<int>{0, 1, 3})) << "before the introduction and before each new picture";
      ASSERT_EQ(scenePixels.size(), 3u);
      EXPECT_EQ(scenePixels[0], Colour(fixtures::GirlSceneColour("c1.bmp")));
      EXPECT_EQ(scenePixels[1], Colour(fixtures::GirlSceneColour("c1.bmp")));
      EXPECT_EQ(scenePixels[2], Colour(fixtures::GirlSceneColour("c2.bmp")));
    } else {
      EXPECT_EQ(texts, 1) << "only the introduction";
      EXPECT_EQ(changes, std::set<int>{0});
    }
  }
}

}  // namespace
