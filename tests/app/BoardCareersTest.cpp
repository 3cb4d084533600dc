// The school stages, careers and work-skill bonuses of the main board and the
// pop-ups it opens over itself (the school-stage notice, the level-up and
// job-change pop-up, the stage information, the world map and the money counter),
// on the fixture world after a new game, with the pop-ups' art of
// fixtures/BoardPopupArt.h.
#include "BoardTestSupport.h"

#include <set>

#include "data/LanguageText.h"
#include "data/TextFormat.h"
#include "fixtures/BoardPopupArt.h"
#include "fixtures/GameTables.h"
#include "games/party/FNGameMainDialog.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "screens/activity/NewCounterDlg.h"
#include "support/ResourceTexts.h"

namespace {

using boardtest::BoardWorld;
using boardtest::SuiteBoardWorld;
using boardtest::ClearLogs;

// The journal's texts; the week and the job's name as arguments.
const std::vector<std::pair<UINT, std::string>> kJournalTexts = {
    {367, "Week %d: failed"}, {368, "Week %d: became %s"}, {369, "Week %d: left school as %s"},
    {370, "Week %d: stage 1"}, {371, "Week %d: stage 2"},
};

std::string Journal(UINT text, std::initializer_list<FormatArg> args) {
  return FormatResText(LoadResString(text), args);
}

std::string WorkName(int work) { return g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_strName; }

// The turns of a school stage (the sixth values of its work's requirement rows).
void SetStageTurns(int work, int start, int level2, int level3) {
  auto& rows = g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_anRequire;
  rows[0][5] = start;
  rows[1][5] = level2;
  rows[2][5] = level3;
}

// The player in a work at a level (0 too, which the work's looks would make 1),
// every work open to him.
void PutInWork(int work, int level) {
  for (auto& w : g_MainNpc.m_apWorkData) w->m_bEnabled = 1;
  g_MainNpc.ChangeWork(work);
  g_MainNpc.SetCurrentWorkLevel(level);
  g_MainNpc.m_apWorkData[static_cast<std::size_t>(work)]->m_byLevel = static_cast<BYTE>(level);
}

int SkillValue(int skill) {
  int value = 0;
  g_MainNpc.GetWorkSkillValue(skill, &value);
  return value;
}

bool Alike(std::uint16_t a, std::uint16_t b) {
  const auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
  return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
}

class BoardCareers : public SuiteBoardWorld {
 protected:
  void WriteWorld() override {
    SuiteBoardWorld::WriteWorld();
    support::AddResStrings(kJournalTexts);
  }
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    ClearLogs();
    m_aPopups.clear();
    g_MainNpc.m_astrJournal.clear();
    return board;
  }
  // Before each frame, besides the fixture's scripts: a look at the screen.
  void Watch(std::function<void(C_BaseWnd*)> look) {
    m_pDriver->SetBeforeFrame([this, look](int) {
      SeeTop();
      m_pCardClicks->Step();
      look(GetTopDialog());
    });
  }
  // A right click on the screen on top: pressed before one frame, released before
  // the next, once for each screen.
  void RightClick(C_BaseWnd* top) {
    if (m_bRightDown) {
      m_pDevices->Release(1);
      m_bRightDown = false;
    } else if (top && top != m_pClicked) {
      m_pClicked = top;
      m_pDevices->Press(1);
      m_bRightDown = true;
    }
  }
  // Notices are clicked away rather than left for their 5000 ms.
  void ClickNoticesAway() {
    Watch([this](C_BaseWnd* top) { RightClick(dynamic_cast<CDXWorkUpgrade*>(top) || m_bRightDown ? top : nullptr); });
  }
  bool m_bRightDown = false;
  C_BaseWnd* m_pClicked = nullptr;
};

// Stage 1's start turn at the end of a turn: the journal line, the notice (which
// grants stage 0's bonus and closes by itself after 5000 ms), the job-change pop-up
// of work 1 with its job animation, work 1's look and work 1 taken up.
TEST_F(BoardCareers, Stage1StartsWithTheNoticeTheJobChangeAndItsLook) {
  Board();
  SetStageTurns(1, 1, 99, 99);
  PutInWork(0, 1);
  const int skill0 = SkillValue(0);
  ASSERT_GT(skill0, 0) << "work 0 has skill 0";
  const int intelligence = g_MainNpc.GetIntelligence(), charm = g_MainNpc.GetCharm();

  DWORD noticeFrom = 0, noticeTo = 0;
  std::uint16_t noticePixel = 0, jobPixel = 0;
  Watch([&](C_BaseWnd* top) {
    if (dynamic_cast<CDXWorkUpgrade*>(top)) {
      if (!noticeFrom) noticeFrom = GetTickCount();
      noticePixel = Pixel(400, 300);
    } else if (noticeFrom && !noticeTo) {
      noticeTo = GetTickCount();
    }
    if (auto* change = dynamic_cast<CLVUPDialog*>(top); change && change->m_flicJob.IsVisible())
      jobPixel = Pixel(400, 300);
  });
  PlayTurn();
  ASSERT_EQ(g_MainNpc.m_nBout, 1);

  EXPECT_EQ(m_aPopups, (std::vector<std::string>{"CDXWorkUpgrade", "CLVUPDialog 2 1"}));
  EXPECT_EQ(noticePixel, Colour(fixtures::NoticeColour(8))) << "stage 0, level 1: Zr08";
  // A frame's time either side: the first frame of a run takes none.
  EXPECT_GE(noticeTo - noticeFrom, CDXWorkUpgrade::kShowMs - 20) << "no click: the notice's own time";
  EXPECT_LE(noticeTo - noticeFrom, CDXWorkUpgrade::kShowMs + 200);
  EXPECT_TRUE(Alike(jobPixel, Colour(fixtures::JobColour(1)))) << "work type 1's job animation";
  EXPECT_EQ(g_MainNpc.GetIndex(), 1);
  EXPECT_EQ(g_MainNpc.GetIntelligence(), intelligence + skill0) << "stage 0's bonus";
  EXPECT_EQ(g_MainNpc.GetCharm(), charm + skill0);
  const CFloatSprite* piece = g_FSGroup.GetAt(0);
  ASSERT_NE(piece, nullptr);
  const std::string look = fixtures::MakeWorkType(1)->m_astrDT[0];
  C_DXPlayer& standing = const_cast<CFloatSprite*>(piece)->LookAnim(0, 0);
  const std::string shown = standing.GetTga() && HasExtension(look, ".tgl") ? standing.GetTga()->GetFileName()
                                                                             : standing.GetFlic()->GetFileName();
  EXPECT_EQ(shown, look) << "work 1's look";
  EXPECT_EQ(g_MainNpc.m_astrJournal, (std::vector<std::string>{Journal(370, {g_MainNpc.m_nWeek})}));
}

// The end of stage 1: the exam; failed with the job list closed gives job 3 and the
// journal lines 367 and 368, passed gives work 2 with skill 4 in place of 2 and 3.
// The end of stage 2 (from turn 40 on): the job list's job and line 369. Inside a
// stage the level rises at its turns (stage 2 also at 36). The party hall opens on
// its dates of pass 0 only.
TEST_F(BoardCareers, TheCareerAdvancesByTheTurnCounter) {
  CMainProc& board = Board();
  struct Case {
    int work;
    int turn;
    std::vector<int> exam, jobs;  // scripted answers
    int after;
    std::vector<UINT> lines;
  };
  const Case cases[] = {
      {1, 30, {}, {}, 3, {371, 367, 368}},
      {1, 30, {}, {7}, 7, {371, 367, 368, 368}},  // taking up job 7 writes its own line too
      {1, 30, {1}, {}, 2, {371}},
      {2, 40, {}, {}, 3, {369}},
      {2, 41, {}, {9}, 9, {368, 369}},
  };
  ClickNoticesAway();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.work) + " at " + std::to_string(c.turn));
    ClearLogs();
    m_aPopups.clear();
    m_pClicked = nullptr;
    SetStageTurns(2, 30, 99, 99);
    PutInWork(c.work, c.work == 1 ? 3 : 2);
    g_MainNpc.m_astrJournal.clear();
    SetScreenResults("CTestDlg", c.exam);
    SetScreenResults("C_List_Second_Dlg", c.jobs);
    g_MainNpc.m_nBout = c.turn;
    board.AfterTurn();

    EXPECT_EQ(g_MainNpc.GetIndex(), c.after);
    std::vector<std::string> expected;
    for (UINT line : c.lines) {
      if (line == 368 || line == 369)
        expected.push_back(Journal(line, {g_MainNpc.m_nWeek, WorkName(c.after)}));
      else
        expected.push_back(Journal(line, {g_MainNpc.m_nWeek}));
    }
    EXPECT_EQ(g_MainNpc.m_astrJournal, expected);
    const std::vector<std::string>& log = ScreenRunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("CTestDlg 0")), c.work == 1 ? 1 : 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("C_List_Second_Dlg 0")), c.exam.empty() ? 1 : 0);
    EXPECT_EQ(m_aPopups.front(), "CDXWorkUpgrade");
    EXPECT_EQ(Popups("CLVUPDialog 2 " + std::to_string(c.after)), 1);
    if (c.after == 2) {
      const auto& skills = g_MainNpc.m_aWorkSkillData;
      EXPECT_TRUE(SkillCurrent(*skills[4]) && SkillKept(*skills[4]));
      EXPECT_FALSE(SkillCurrent(*skills[2]));
      EXPECT_FALSE(SkillCurrent(*skills[3]));
    }
  }

  // The level inside a stage: the notice and the stage level-up pop-up; other
  // turns, and jobs, change nothing.
  SetStageTurns(0, 0, 5, 8);
  SetStageTurns(1, 20, 25, 28);
  SetStageTurns(2, 30, 33, 35);
  struct Rise {
    int work, level, turn;
    bool rises;
  };
  const Rise rises[] = {
      {0, 1, 5, true}, {0, 2, 5, false}, {0, 2, 8, true}, {0, 1, 8, false}, {0, 3, 9, false},
      {1, 1, 25, true}, {1, 2, 28, true}, {2, 1, 33, true}, {2, 2, 35, true}, {2, 3, 36, true},
      {2, 1, 37, false}, {3, 1, 5, false}, {7, 1, 36, false},
  };
  for (const Rise& c : rises) {
    SCOPED_TRACE(std::to_string(c.work) + "/" + std::to_string(c.level) + " at " + std::to_string(c.turn));
    m_aPopups.clear();
    m_pClicked = nullptr;
    PutInWork(c.work, c.level);
    g_MainNpc.m_astrJournal.clear();
    g_MainNpc.m_nBout = c.turn;
    board.AfterTurn();
    EXPECT_EQ(g_MainNpc.GetIndex(), c.work);
    EXPECT_EQ(g_MainNpc.GetWorkLevel(c.work), c.level + (c.rises ? 1 : 0));
    const std::vector<std::string> raised{"CDXWorkUpgrade", "CLVUPDialog 1 0"};
    EXPECT_EQ(m_aPopups, c.rises ? raised : std::vector<std::string>());
    EXPECT_TRUE(g_MainNpc.m_astrJournal.empty());
  }

  // The party hall, between the scene changes, the board shown again after it.
  struct Date {
    int pass, work, turn;
    bool opens;
  };
  const Date dates[] = {
      {0, 0, 9, true},  {0, 1, 9, false},  {0, 1, 21, true}, {0, 2, 33, true}, {0, 2, 21, false},
      {1, 0, 9, false}, {22, 0, 9, false}, {0, 3, 9, false}, {0, 0, 10, false},
  };
  // The hall, on top, is ended at once; where it stands and whom it tells is noted.
  std::vector<std::pair<POINT, C_BaseWnd*>> halls;
  Watch([&halls](C_BaseWnd* top) {
    if (auto* hall = dynamic_cast<CFNGameMainDialog*>(top)) {
      halls.emplace_back(hall->GetOrigin(), hall->GetNotifyWnd());
      hall->EndDialog(0);
    }
  });
  for (const Date& c : dates) {
    SCOPED_TRACE(std::to_string(c.pass) + ", " + std::to_string(c.work) + " at " + std::to_string(c.turn));
    ClearLogs();
    halls.clear();
    PutInWork(c.work, 1);
    g_MainNpc.m_nPassType = c.pass;
    g_MainNpc.m_nBout = c.turn;
    board.CheckPartyDate();
    ASSERT_EQ(halls.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(halls[0].first.x, 80);
      EXPECT_EQ(halls[0].first.y, 60);
      EXPECT_EQ(halls[0].second, &board);
    }
    EXPECT_TRUE(board.IsVisible());
  }
  g_MainNpc.m_nPassType = 0;
}

// The bonuses: money (1 and 3) and the four attributes (0, 2 and 4) grow by the
// skill's value after its pop-up; a skill not owned, or that no work lists, gives
// nothing. The school-stage notice grants its stage's bonus.
TEST_F(BoardCareers, WorkSkillBonusesAndTheStageNotice) {
  CMainProc& board = Board();
  auto& skills = g_MainNpc.m_aWorkSkillData;
  for (auto& s : skills) SkillCurrent(*s) = 0;
  for (int skill : {0, 1, 3}) SkillCurrent(*skills[static_cast<std::size_t>(skill)]) = 1;

  const int money = g_MainNpc.GetMoney();
  EXPECT_EQ(board.ApplyWorkSkillBonus(1), 1);
  EXPECT_EQ(g_MainNpc.GetMoney(), money + SkillValue(1));
  ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
  EXPECT_EQ(WorkSkillEffectCalls()[0], (WorkSkillEffectCall{1, SkillValue(1), 1, 0, 1})) << "work 1 lists skill 1";

  const int stamina = g_MainNpc.GetStamina(), reputation = g_MainNpc.GetReputation();
  EXPECT_EQ(board.ApplyWorkSkillBonus(0), 1);
  EXPECT_EQ(g_MainNpc.GetStamina(), stamina + SkillValue(0));
  EXPECT_EQ(g_MainNpc.GetReputation(), reputation + SkillValue(0));
  EXPECT_EQ(g_MainNpc.GetMoney(), money + SkillValue(1));

  WorkSkillEffectCalls().clear();
  const int before = g_MainNpc.GetMoney();
  EXPECT_EQ(board.ApplyWorkSkillBonus(2), 0) << "not owned";
  // Skill 3 owned, but no work lists it.
  for (auto& work : g_ZR5Data.m_apWork)
    for (int& s : work->m_anWorkSkill)
      if (s == 3) s = -1;
  EXPECT_EQ(board.ApplyWorkSkillBonus(3), 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), before);
  EXPECT_TRUE(WorkSkillEffectCalls().empty());
  g_bGameDataLoaded = 0;  // the tables as the files hold them again
  InitGameData();

  // The notice's picture by stage and level, with the stage's bonus; none for
  // other works or levels, and then nothing else happens. A right click closes it.
  struct Notice {
    int work, level;
    int picture;  // 0: none
  };
  const Notice notices[] = {{0, 1, 8}, {0, 3, 1}, {1, 1, 3}, {1, 3, 6}, {2, 0, 11}, {2, 4, 10}, {1, 0, 0}, {3, 1, 0}};
  for (const Notice& c : notices) {

    SCOPED_TRACE(std::to_string(c.work) + "/" + std::to_string(c.level));
    PutInWork(c.work, c.level);
    // The player owns the three stage bonuses' skills, which works 0, 2 and 4 list.
    for (int skill : {0, 2, 4}) SkillCurrent(*g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)]) = 1;
    WorkSkillEffectCalls().clear();
    CDXWorkUpgrade notice;
    EXPECT_EQ(notice.Create(0, m_pBoard, 0, 0), c.picture ? 1 : 0);
    const int bonus = !c.picture ? -1 : c.work == 0 ? 0 : c.work == 1 ? 2 : c.level >= 1 ? 4 : -1;
    if (bonus < 0) {
      EXPECT_TRUE(WorkSkillEffectCalls().empty()) << "no bonus";
    } else {
      ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
      EXPECT_EQ(WorkSkillEffectCalls()[0].skill, bonus) << "the stage's bonus";
    }
    std::uint16_t seen = 0;
    int age = 0;
    m_pClicked = nullptr;
    Watch([&](C_BaseWnd* top) {
      const bool mine = top == &notice;
      if (mine && ++age >= 2) seen = Pixel(400, 300);
      RightClick((mine && age >= 2) || m_bRightDown ? top : nullptr);
    });
    const DWORD start = GetTickCount();
    EXPECT_EQ(notice.DoModal(), 0);
    EXPECT_LT(GetTickCount() - start, 1000u) << "closed by the click";
    if (c.picture) EXPECT_EQ(seen, Colour(fixtures::NoticeColour(c.picture)));
  }
}

// The level-up pop-up: the main animation ends levels 0 and 1; a job change plays
// the job's animation after it and ends with that one's report, or, without one,
// with the main animation. The caption of a level up rises 190 pixels. The world
// map places its arrow by the pass. The counter rolls the amount into the money.
TEST_F(BoardCareers, ThePopUpsOverTheBoard) {
  CMainProc& board = Board();
  struct Case {
    int kind, job;
    int code;
    bool jobShown;
  };
  const Case cases[] = {{0, 5, 0, false}, {1, 0, 0, false}, {2, 3, fixtures::kJobFrames, true}, {2, 30, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.job));
    CLVUPDialog popup;
    popup.Setup(c.kind, c.job, 0);
    const int captionY = popup.m_tgaCaption.GetY();
    bool jobSeen = false;
    std::uint16_t mainPixel = 0;
    int age = 0;
    Watch([&](C_BaseWnd* top) {
      if (top != &popup) return;
      if (popup.m_flicJob.m_bCreated && popup.m_flicJob.IsVisible()) jobSeen = true;
      // Drawn once the frame before this one ran.
      if (++age == 3) mainPixel = Pixel(400, 330);
    });
    EXPECT_EQ(popup.DoModal(), c.code);
    EXPECT_EQ(jobSeen, c.jobShown);
    EXPECT_TRUE(Alike(mainPixel, Colour(fixtures::LevelUpColour(c.kind)))) << "the main animation, centred";
    if (c.kind == 0) {
      // The main animation's three frames let the caption rise in part only.
      const int risen = captionY - popup.m_tgaCaption.GetY();
      EXPECT_GT(risen, 0);
      EXPECT_LT(risen, 190);
      for (int i = 0; i < 40; ++i) {
        int ms = 41;
        popup.Update(&ms);
      }
      EXPECT_EQ(captionY - popup.m_tgaCaption.GetY(), 190);
    }
  }

  // The world map: the thumbnail stretched over the screen and the arrow placed by
  // the pass; any key closes it and the board is shown again.
  for (int pass : {0, 1, 4, 22, 7}) {
    SCOPED_TRACE(pass);
    g_MainNpc.m_nPassType = pass;
    POINT arrow{-1, -1};
    POINT expected{0, 0};
    bool boardHidden = false;
    int frame = 0;
    Watch([&](C_BaseWnd* top) {
      auto* map = dynamic_cast<CMapDialog*>(top);
      if (!map) return;
      if (frame == 0) {
        arrow = POINT{map->m_flicArrow.GetX(), map->m_flicArrow.GetY()};
        boardHidden = !board.IsVisible();
        // The player's place on the thumbnail, as the map recorded it.
        const C_DibBmp* picture = g_pMap->BuildThumbnail();
        ASSERT_NE(picture, nullptr);
        const SIZE thumb{picture->GetWidth(), picture->GetHeight()};
        expected = CMapDialog::ArrowPlace(g_pMap->m_ptThumbPlayer, thumb, fixtures::kArrowSize, pass);
        g_pMap->FreeThumbnail();
      }
      if (frame == 2) EXPECT_EQ(Pixel(arrow.x + 8, arrow.y + 8), Colour(fixtures::kArrowColour));
      if (frame == 3) m_pDevices->PressKey(DIK_SPACE);
      if (frame == 4) m_pDevices->ReleaseKey(DIK_SPACE);
      ++frame;
    });
    CMapDialog map;
    map.Create(0, &board, 0, 0);
    EXPECT_EQ(map.DoModal(), 0);
    EXPECT_TRUE(boardHidden);
    EXPECT_TRUE(board.IsVisible());
    EXPECT_EQ(arrow.x, expected.x);
    EXPECT_EQ(arrow.y, expected.y);
  }
  g_MainNpc.m_nPassType = 0;
  // Without a board map there is no thumbnail: no picture, and no place for the arrow.
  {
    CZRMap* map = g_pMap;
    g_pMap = nullptr;
    CMapDialog none;
    none.Create(0, &board, 0, 0);
    EXPECT_EQ(none.m_pPicture, nullptr);
    EXPECT_FALSE(none.m_flicArrow.IsVisible());
    g_pMap = map;
  }
  // The shifts by pass, for one place.
  const POINT at = CMapDialog::ArrowPlace(POINT{100, 50}, SIZE{400, 300}, 10, 1);
  EXPECT_EQ(at.x, 800 * 130 / 400 - 2);
  EXPECT_EQ(at.y, 600 * 50 / 300 - 15);

  // The counter rolls the wheels one after the other from the ones, a unit of the
  // wheel's place every third step: 12345 in 45 steps, adding exactly 12345; 0 in
  // five updates (one a wheel) without a change; from 100000 on the ten-thousands wheel shows its
  // digit within the strip while the money still grows by the whole amount.
  struct Roll {
    int amount;
    int updates;
    int wheels[5];  // the digits shown at the end, ones first
  };
  const Roll rolls[] = {
      {12345, 45, {5, 4, 3, 2, 1}}, {0, 5, {0, 0, 0, 0, 0}}, {123456, 3 * (6 + 5 + 4 + 3 + 12), {6, 5, 4, 3, 2}}};
  for (const Roll& c : rolls) {
    SCOPED_TRACE(c.amount);
    g_MainNpc.SetMoney(1000);
    CNewCounterDlg counter;
    counter.SetLayout(280, 200, TRUE, 5);
    counter.SetAmount(c.amount);
    counter.Create(0, m_pBoard, 0, 0);
    int updates = 0;
    std::vector<std::uint16_t> shown;
    Watch([&](C_BaseWnd* top) {
      if (top != &counter) return;
      if (!counter.m_bDone) {
        ++updates;
        return;
      }
      // The last frame drawn: the frame and each wheel's digit.
      const int wheelX[5] = {129, 112, 95, 79, 62};
      shown.push_back(Pixel(280 + 10, 200 + 10));
      for (int x : wheelX) shown.push_back(Pixel(280 + x + 7, 200 + 124 + 7));
      counter.EndDialog(0);
    });
    counter.DoModal();
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(g_MainNpc.GetMoney(), 1000 + c.amount);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], Colour(fixtures::kCounterColour));
    for (int w = 0; w < 5; ++w) EXPECT_EQ(shown[1 + w], Colour(fixtures::CounterDigitColour(c.wheels[w]))) << w;
  }

  // Taken away, rolling down.
  g_MainNpc.SetMoney(5000);
  CNewCounterDlg counter;
  counter.SetLayout(200, 200, FALSE, 5);
  counter.SetAmount(-321);
  int steps = 0;
  while (!counter.m_bDone && steps < 100) {
    counter.Step();
    ++steps;
  }
  EXPECT_EQ(g_MainNpc.GetMoney(), 5000 - 321);
  EXPECT_EQ(steps, 3 * (1 + 2 + 3) + 2) << "and one for each empty wheel";
}

// The stage information shows the pass's picture centred over the board, keyed by
// its top-left pixel; a pass without a picture shows none, and the keys close it.
TEST_F(BoardCareers, TheStageInformationShowsThePassPicture) {
  m_bCloseEntered = false;
  std::uint16_t centre = 0, corner = 0;
  bool shown = false;
  int age = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    if (!dynamic_cast<CDialogActInfor*>(GetTopDialog())) return;
    if (++age == 2) {
      // Drawn by the frame before.
      shown = true;
      centre = Pixel(400, 300);
      corner = Pixel(400 - fixtures::kStageWidth / 2, 300 - fixtures::kStageHeight / 2);
      m_pDevices->PressKey(DIK_RETURN);
    } else if (age == 3) {
      m_pDevices->ReleaseKey(DIK_RETURN);
      m_bCloseEntered = true;  // the help viewer after it
    }
  });
  CMainProc& board = MakeBoard();
  board.NewGame(0);
  Frames(3);
  ASSERT_TRUE(shown);
  EXPECT_EQ(centre, Colour(fixtures::StageColour(0)));
  EXPECT_NE(corner, Colour(fixtures::kPopupKey)) << "the key colour is not drawn";

  for (UINT key : {DIK_SPACE, DIK_NUMPADENTER}) {
    g_MainNpc.m_nPassType = 5;
    CDialogActInfor info;
    info.Create(0, &board, 0, 0);
    EXPECT_FALSE(info.m_bmpStage.m_bCreated) << "pass 5 has no picture";
    int frame = 0;
    m_pDriver->SetBeforeFrame([&](int) {
      if (GetTopDialog() != &info) return;
      if (frame++ == 1) m_pDevices->PressKey(static_cast<int>(key));
      if (frame == 3) m_pDevices->ReleaseKey(static_cast<int>(key));
    });
    EXPECT_EQ(info.DoModal(), 1);
  }
  g_MainNpc.m_nPassType = 0;
}

}  // namespace
