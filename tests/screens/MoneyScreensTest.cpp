// The money screens: the wage counter (its rating, its wheels' payments, its clicks
// and the money's limit), the work certificate (its text by level, its closing),
// the money roll and the property conversion, each run modally over the headless
// display with its pictures and texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../app/ScreenTestSupport.h"
#include "data/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "fixtures/MoneyScreensArt.h"
#include "platform/Files.h"
#include "screens/activity/Counter.h"
#include "screens/activity/ToyDlg.h"
#include "screens/activity/UpdateCertifiedDlg.h"
#include "support/ResourceTexts.h"

namespace {

class MoneyScreens : public screentest::ScreenWorld {
 protected:
  MoneyScreens() : ScreenWorld(false) {
    fixtures::WriteMoneyScreensArt(folder.Path().string());
    support::AddResStrings(fixtures::MoneyScreenTexts());
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    g_MainNpc.SetMoney(0);
  }
  ~MoneyScreens() override {
    m_Script = nullptr;
    g_MainNpc.SetMoney(0);
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  std::string m_strSavedProgramDir;
};

// ---- The wage counter

// What the counter did in one frame of its run.
struct CounterFrame {
  int rolling;  // the wheel rolling (5: none), -1 while the rating or the wait lasts
  int paid;     // the money the frame added
};

class WageCounter : public MoneyScreens {
 protected:
  // Runs the counter on an amount; `click` (when given) is asked before each
  // frame whether to release the left button on it. Stops a run that does not end.
  std::vector<CounterFrame> Run(CCounter& counter, int amount, std::function<bool(int frame)> click = nullptr) {
    std::vector<CounterFrame> frames;
    int frame = 0, money = g_MainNpc.GetMoney();
    m_Script = [&](C_BaseWnd* top, int) {
      if (top != &counter) return;
      if (frame > 0) {
        int rolling = -1;
        if (counter.m_bStarted)
          rolling = static_cast<int>(std::find(std::begin(counter.m_abWheelDone), std::end(counter.m_abWheelDone), 0) -
                                     std::begin(counter.m_abWheelDone));
        frames.push_back({rolling, g_MainNpc.GetMoney() - money});
      }
      money = g_MainNpc.GetMoney();
      if (click && click(frame)) {
        UINT flags = 0;
        POINT at{400, 300};
        counter.OnLButtonUp(&flags, &at);
      }
      if (++frame > 2000) counter.EndDialog(-1);
    };
    counter.Create(0, &screen, 0, 0);
    EXPECT_EQ(counter.ShowAmount(amount), 0);
    m_Script = nullptr;
    return frames;
  }
  // The payments of the frames of each wheel, units first.
  static std::vector<std::vector<int>> Payments(const std::vector<CounterFrame>& frames) {
    std::vector<std::vector<int>> out(CCounter::kWheels);
    for (const CounterFrame& f : frames)
      if (f.rolling >= 0 && f.rolling < CCounter::kWheels && f.paid) out[static_cast<std::size_t>(f.rolling)].push_back(f.paid);
    return out;
  }
};

TEST_F(WageCounter, TheRatingFollowsTheAmount) {
  const std::pair<int, const char*> cases[] = {{1000, "lv1.TGL"}, {1001, "lv2.TGL"}, {2400, "lv2.TGL"},
                                               {3500, "lv3.TGL"}, {3501, "lv4.TGL"}};
  for (const auto& [amount, file] : cases) {
    const std::string rating = CCounter::RatingFile(amount);
    EXPECT_EQ(rating, std::string("uidata\\pvd\\comm_dialog\\") + file) << amount;
  }
  CCounter counter;
  Run(counter, 3501);
  EXPECT_EQ(counter.m_Rating.GetFileName(), CCounter::RatingFile(3501));
}

// 1234: the units wheel rolls from 4 in 12 steps paying 1 four times, then the tens,
// hundreds and thousands; the ten-thousands wheel has nothing to do.
TEST_F(WageCounter, EachWheelPaysItsDigitInThreeStepsAUnit) {
  g_MainNpc.SetMoney(500);
  CCounter counter;
  const std::vector<CounterFrame> frames = Run(counter, 1234);
  const std::vector<std::vector<int>> paid = Payments(frames);
  EXPECT_EQ(paid[0], std::vector<int>(4, 1));
  EXPECT_EQ(paid[1], std::vector<int>(3, 10));
  EXPECT_EQ(paid[2], std::vector<int>(2, 100));
  EXPECT_EQ(paid[3], std::vector<int>(1, 1000));
  EXPECT_TRUE(paid[4].empty());
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const CounterFrame& f) { return f.rolling == 0; }),
            12) << "twelve steps of 5 from the offset 60";
  EXPECT_EQ(g_MainNpc.GetMoney(), 500 + 1234);
  EXPECT_TRUE(counter.m_bAllDone);
}

// 0 pays nothing; 120000 turns the ten-thousands wheel twelve digits and pays 10000
// twelve times; near the money's limit the end is the clamped sum.
TEST_F(WageCounter, LargeAmountsAndTheMoneysLimit) {
  {
    g_MainNpc.SetMoney(70);
    CCounter counter;
    const std::vector<CounterFrame> frames = Run(counter, 0);
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](const CounterFrame& f) { return f.paid == 0; }));
    EXPECT_EQ(g_MainNpc.GetMoney(), 70);
  }
  {
    g_MainNpc.SetMoney(1000);
    CCounter counter;
    const std::vector<CounterFrame> frames = Run(counter, 120000);
    EXPECT_EQ(counter.m_anOffset[4], 12 * 15);
    EXPECT_EQ(Payments(frames)[4], std::vector<int>(12, 10000));
    EXPECT_EQ(g_MainNpc.GetMoney(), 121000);
  }
  {
    g_MainNpc.SetMoney(9990000);
    CCounter counter;
    Run(counter, 120000);
    EXPECT_EQ(g_MainNpc.GetMoney(), 9999999);
  }
}

// A rating that does not load ends at once instead of holding the counter.
TEST_F(WageCounter, AMissingRatingDoesNotHoldTheCounter) {
  std::filesystem::remove(fixtures::HostPath(folder.Path().string(), "uidata\\pvd\\comm_dialog\\lv1.tgl"));
  g_MainNpc.SetMoney(10);
  CCounter counter;
  Run(counter, 7);
  EXPECT_TRUE(counter.m_bAllDone);
  EXPECT_EQ(g_MainNpc.GetMoney(), 17);
}

// A click during the rating does nothing, during the wait starts the wheels, while
// they roll ends the run with the whole amount paid.
TEST_F(WageCounter, ClicksSkipTheWaitAndTheRoll) {
  g_MainNpc.SetMoney(100);
  CCounter counter;
  int ratingFrames = 0, clickedInRating = -1, clickedInWait = -1, clickedRolling = -1;
  const std::vector<CounterFrame> frames = Run(counter, 2345, [&](int) {
    if (counter.m_bRatingShown) {
      ++ratingFrames;
      if (clickedInRating < 0) return clickedInRating = 1, true;
      return false;
    }
    if (!counter.m_bStarted) {
      if (clickedInWait < 0) return clickedInWait = counter.m_nDelay, true;
      return false;
    }
    // A few steps into the tens.
    if (counter.m_abWheelDone[0] && clickedRolling < 0) return clickedRolling = g_MainNpc.GetMoney(), true;
    return false;
  });
  EXPECT_GE(ratingFrames, fixtures::kRatingFrames) << "the click during the rating did not end it";
  EXPECT_GT(clickedInWait, 0) << "clicked before the delay ran out";
  EXPECT_EQ(clickedRolling, 105);
  EXPECT_TRUE(counter.m_bFinished);
  EXPECT_FALSE(counter.m_bAllDone);
  EXPECT_EQ(g_MainNpc.GetMoney(), 100 + 2345);
  // The wait was cut short: the first payment came in the frame after the click.
  int wait = 0;
  for (const CounterFrame& f : frames)
    if (f.rolling == -1) ++wait;
  EXPECT_LT(wait, ratingFrames + 5);
}

// ---- The work certificate

class WorkCertificate : public MoneyScreens {
 protected:
  WorkCertificate() {
    fixtures::FillTables(g_ZR5Data, fixtures::GameTableSizes{});
    fixtures::GiveWorkTitles(g_ZR5Data);
    g_MainNpc.Reset(0);
    g_MainNpc.SetName("Ann");
  }
  ~WorkCertificate() override { g_MainNpc.Reset(0); }
  // The player in a work at a level, with the title and pay that gives.
  void PutIn(int work, int level) {
    g_MainNpc.SetWorkEnabled(work, 1);
    g_MainNpc.ChangeWork(work);
    g_MainNpc.SetWorkLevel(work, level);
    g_MainNpc.UpdateWorkLooks();
  }
};

// Level 2 names the next title with the requirements of the next rise; level 3 of
// the school names the school's top title; level 3 elsewhere and level 4 of the
// school show the first text only; any other level stays empty with its log line.
TEST_F(WorkCertificate, TheTextFollowsTheWorkAndLevel) {
  struct Case {
    int work, level;
    std::string text;
  };
  const Case cases[] = {
      {5, 2, "Name Ann, title Work 5 L2, pay 2. Next Work 5 L3: 15/25/35/45."},
      {2, 3, "Name Ann, title Work 2 L3, pay 3. Next School top: 12/22/32/42."},
      {5, 3, "\n\nName Ann, title Work 5 L3, pay 3."},
      {2, 4, "\n\nName Ann, title School top, pay 4."},
      {5, 4, ""},
      {5, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.work) + " at " + std::to_string(c.level));
    PutIn(c.work, c.level);
    g_MainNpc.m_nWorkValue = c.level;
    CUpdateCertifiedDlg certificate;
    ASSERT_EQ(certificate.Create(0, &screen, 0, 0), 1);
    EXPECT_EQ(certificate.m_Text.GetText(), c.text);
    EXPECT_EQ(certificate.GetX(), 250);
    EXPECT_EQ(certificate.GetY(), 146);
  }
  const std::string log = RunLog();
  EXPECT_NE(log.find("CUpdateCertifiedDlg::OnCreate(), g_MainNpc.GetCurrentWorkLevel()== 4"), std::string::npos);
  EXPECT_NE(log.find("CUpdateCertifiedDlg::OnCreate(), g_MainNpc.GetCurrentWorkLevel()== 1"), std::string::npos);
}

// A click after 1000 ms leaves it open, one after 1600 ms closes it.
TEST_F(WorkCertificate, OnlyALateClickClosesIt) {
  PutIn(5, 2);
  CUpdateCertifiedDlg certificate;
  certificate.Create(0, &screen, 0, 0);
  int openAfter = -1, closedAfter = -1;
  m_Script = [&](C_BaseWnd* top, int) {
    if (top != &certificate) return;
    UINT flags = 0;
    POINT at{400, 300};
    if (openAfter < 0 && certificate.m_nShownMs >= 1000) {
      openAfter = certificate.m_nShownMs;
      certificate.OnLButtonUp(&flags, &at);
      EXPECT_FALSE(certificate.m_bEndModal);
    } else if (closedAfter < 0 && certificate.m_nShownMs >= 1600) {
      closedAfter = certificate.m_nShownMs;
      certificate.OnLButtonUp(&flags, &at);
      EXPECT_TRUE(certificate.m_bEndModal);
    } else if (certificate.m_nShownMs > 5000) {
      certificate.EndDialog(-1);
    }
  };
  EXPECT_EQ(certificate.DoModal(), 0);
  EXPECT_LT(openAfter, 1500);
  EXPECT_LT(closedAfter, 1800);
}

// ---- The money roll

class MoneyRoll : public MoneyScreens {
 protected:
  struct Roll {
    int code = -99;
    int doneAfter = -1;    // the frames the counter took
    bool keptOpen = false;  // a key during the roll left the screen open
  };
  // Rolls an amount as the board does; a key during the roll, then one after it.
  Roll Run(int amount) {
    Roll r;
    CToyDlg toy;
    toy.Create(0, &screen, 0, 0);
    toy.m_Counter.SetLayout(280, 200, TRUE, 5);
    toy.m_Counter.SetAmount(amount);
    int frame = 0;
    m_Script = [&](C_BaseWnd* top, int) {
      if (top != &toy) return;
      UINT key = 57, repeat = 0, flags = 0;
      if (!toy.m_Counter.m_bDone) {
        if (frame == 1) {
          toy.OnKeyDown(&key, &repeat, &flags);
          r.keptOpen = !toy.m_bEndModal;
        }
      } else if (r.doneAfter < 0) {
        r.doneAfter = frame;
        toy.OnKeyDown(&key, &repeat, &flags);
      }
      if (++frame > 500) toy.CDXDialog::EndDialog(-1);
    };
    r.code = toy.DoModal();
    m_Script = nullptr;
    return r;
  }
};

// Amount 0: the counter is done after five frames (one a wheel) and the money is
// as it was; a key during the roll is dropped, one after it closes with 0.
TEST_F(MoneyRoll, NothingToRollTakesAFrameAWheel) {
  g_MainNpc.SetMoney(4321);
  const Roll r = Run(0);
  EXPECT_EQ(r.doneAfter, 5);
  EXPECT_TRUE(r.keptOpen);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 4321);
}

// Gains and losses end at the money before plus the amount, within 0..9999999.
TEST_F(MoneyRoll, TheMoneyEndsOnTheExactSum) {
  const std::pair<int, int> cases[][2] = {{{5000, 1234}, {6234, 0}},
                                          {{9999000, 9999}, {9999999, 0}},
                                          {{300, -999}, {0, 0}},
                                          {{1500, -321}, {1179, 0}}};
  for (const auto& c : cases) {
    const auto [money, amount] = c[0];
    SCOPED_TRACE(amount);
    g_MainNpc.SetMoney(money);
    const Roll r = Run(amount);
    EXPECT_TRUE(r.keptOpen);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(g_MainNpc.GetMoney(), c[1].first);
  }
}

}  // namespace
