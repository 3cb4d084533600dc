// The money screens: the wage counter (its rating, its wheels' payments, its clicks
// and the money's limit), the work certificate (its text by level, its closing),
// the money roll and the property conversion, each run modally over the headless
// display with its pictures and texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ScreenWorld.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "fixtures/MoneyScreensArt.h"
#include "platform/Files.h"
#include "app/MainProc.h"
#include "screens/common/TradeNumberDialog.h"
#include "engine/DXButton.h"
#include "fixtures/ShellWidgetsArt.h"
#include "screens/activity/ConvertPropertyDlg.h"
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

// ---- The property conversion

// The conversion as the converting spirit opens it, played with scripted clicks
// and keys: each step is given the screen on top and its age in frames there and
// says when it is done; checks run between them.
class PropertyConversion : public MoneyScreens {
 protected:
  using Step = std::function<bool(C_BaseWnd* top, int age)>;
  PropertyConversion() {
    fixtures::WriteCounterArt(folder.Path().string());
    C_DXButton::SetKeyPressTime(10);
    g_MainNpc.Reset(0);
  }
  ~PropertyConversion() override {
    C_DXButton::SetKeyPressTime(200);
    g_MainNpc.Reset(0);
  }
  static void SetSources(int reputation, int stamina, int intelligence, int charm) {
    g_MainNpc.SetAttributes(reputation, intelligence, stamina, charm, 0);
  }
  static CConvertPropertyDlg* Screen(C_BaseWnd* top) { return dynamic_cast<CConvertPropertyDlg*>(top); }
  static POINT Middle(const C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }
  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // A click on a place of the conversion. The press waits until the held-button
  // repeat is far from its turn, so that a click makes exactly one step.
  Step Click(std::function<POINT(CConvertPropertyDlg&)> where) {
    return [this, where, pressed = -1](C_BaseWnd* top, int age) mutable {
      CConvertPropertyDlg* dlg = Screen(top);
      if (age == 0) pressed = -1;
      if (pressed < 0) {
        if (!dlg) return false;
        if (age == 1) {
          const POINT p = where(*dlg);
          devices.Move(p.x, p.y);
        }
        if (age >= 3 && dlg->m_anRepeat[0] <= 5) {
          devices.Press();
          pressed = age;
        }
        return false;
      }
      // The press of a cost or gain area opens the counter, which gets the release.
      if (age == pressed + 2) devices.Release();
      return age >= pressed + 8;
    };
  }
  Step Button(C_DXButton CConvertPropertyDlg::Row::*button, int row) {
    return Click([=](CConvertPropertyDlg& d) { return Middle(d.m_aRow[row].*button); });
  }
  // Keys typed on the number-entry counter on top, then Enter, which closes it.
  Step Type(std::vector<int> keys) {
    keys.push_back(28);
    return [this, keys, next = std::size_t{0}, phase = 0](C_BaseWnd* top, int age) mutable {
      if (age == 0) next = 0, phase = 0;
      const bool counter = dynamic_cast<CChangeParamDlg*>(top) != nullptr;
      if (phase == 0 && next == keys.size()) return !counter;
      if (phase == 0 && !counter) return false;
      if (phase == 1) devices.PressKey(keys[next]);
      if (phase == 3) devices.ReleaseKey(keys[next++]);
      phase = (phase + 1) % 8;
      return false;
    };
  }
  static Step Check(std::function<void(CConvertPropertyDlg&)> check) {
    return [check](C_BaseWnd* top, int) {
      if (CConvertPropertyDlg* dlg = Screen(top)) {
        check(*dlg);
        return true;
      }
      return false;
    };
  }
  Step Exit() {
    return Click([](CConvertPropertyDlg& d) { return Middle(d.m_btnExit); });
  }
  Step Convert() {
    return Click([](CConvertPropertyDlg& d) { return Middle(d.m_btnConvert); });
  }

  // The spirit's effect starts with the steps, the last of which ends the screen;
  // false when the screen ended before it or had to be stopped.
  bool Play(std::vector<Step> steps) {
    std::size_t next = 0;
    int age = 0, frames = 0;
    bool stopped = false;
    m_Script = [&](C_BaseWnd* top, int) {
      if (next < steps.size() && steps[next](top, age++)) {
        ++next;
        age = 0;
      }
      if (++frames > 3000)
        if (auto* d = dynamic_cast<C_DXDialog*>(top)) {
          d->EndDialog(-1);
          stopped = true;
        }
    };
    PriestJingShen(1);
    m_Script = nullptr;
    return !stopped && next + 1 >= steps.size();
  }
  // The cost and gain a row shows, as numbers.
  static std::pair<int, int> Shown(CConvertPropertyDlg& d, int row) {
    return {std::stoi(d.m_aRow[row].cost.GetText()), std::stoi(d.m_aRow[row].gain.GetText())};
  }
};

using RowCostGain = std::pair<int, int>;

// A source of 10 allows the costs 0, 3, 6 and 9: +3 at 9 stays 9 (gain 6), -3 at 0
// stays 0. The screen stands where it belongs and names the row's target.
TEST_F(PropertyConversion, TheCostStepsByThreeWithinTheSource) {
  SetSources(10, 0, 0, 0);
  std::vector<RowCostGain> shown;
  const auto note = Check([&](CConvertPropertyDlg& d) { shown.push_back(Shown(d, 0)); });
  std::vector<Step> steps{Check([](CConvertPropertyDlg& d) {
    EXPECT_EQ(d.GetX(), 257);
    EXPECT_EQ(d.GetY(), 185);
    EXPECT_EQ(d.m_aRow[0].source.GetText(), "10");
    EXPECT_EQ(d.m_aRow[0].name.GetText(), "Vigor");
    EXPECT_EQ(d.m_aRow[1].name.GetText(), "Fame");
    EXPECT_EQ(d.m_aRow[0].costUp.GetY(), 221);
    EXPECT_EQ(d.m_aRow[3].prevTarget.GetY(), 232 + 150);
  })};
  for (int i = 0; i < 4; ++i) {
    steps.push_back(Button(&CConvertPropertyDlg::Row::costUp, 0));
    steps.push_back(note);
  }
  for (int i = 0; i < 4; ++i) {
    steps.push_back(Button(&CConvertPropertyDlg::Row::costDown, 0));
    steps.push_back(note);
  }
  steps.push_back(Exit());
  ASSERT_TRUE(Play(steps));
  EXPECT_EQ(shown, (std::vector<RowCostGain>{{3, 2}, {6, 4}, {9, 6}, {9, 6}, {6, 4}, {3, 2}, {0, 0}, {0, 0}}));
  EXPECT_EQ(g_MainNpc.GetReputation(), 10) << "leaving converts nothing";
}

// Row 0 never targets reputation: next from 3 goes to 1, previous from 1 to 3; each
// target keeps its own cost and gain.
TEST_F(PropertyConversion, TheTargetSkipsTheRowsOwnAttribute) {
  SetSources(30, 0, 0, 0);
  std::vector<int> targets;
  std::vector<std::string> names;
  const auto note = Check([&](CConvertPropertyDlg& d) {
    targets.push_back(d.m_anTarget[0]);
    names.push_back(d.m_aRow[0].name.GetText());
  });
  std::vector<Step> steps{Button(&CConvertPropertyDlg::Row::costUp, 0), note};
  for (int i = 0; i < 3; ++i) steps.insert(steps.end(), {Button(&CConvertPropertyDlg::Row::nextTarget, 0), note});
  steps.push_back(Check([](CConvertPropertyDlg& d) { EXPECT_EQ(Shown(d, 0), RowCostGain(3, 2)) << "back at 1"; }));
  steps.insert(steps.end(), {Button(&CConvertPropertyDlg::Row::prevTarget, 0), note});
  steps.push_back(Check([](CConvertPropertyDlg& d) { EXPECT_EQ(Shown(d, 0), RowCostGain(0, 0)) << "target 3's own"; }));
  steps.push_back(Exit());
  ASSERT_TRUE(Play(steps));
  EXPECT_EQ(targets, (std::vector<int>{1, 2, 3, 1, 3}));
  EXPECT_EQ(names, (std::vector<std::string>{"Vigor", "Wits", "Grace", "Vigor", "Grace"}));
}

// Typing on the counter: a gain of 5 on 30 gives gain 4 and cost 6; a cost of 10
// gives 9 and 6; a number above what the source allows stops at it.
TEST_F(PropertyConversion, TypedNumbersAreBoundedAndRounded) {
  SetSources(0, 30, 0, 0);
  std::vector<RowCostGain> shown;
  const auto note = Check([&](CConvertPropertyDlg& d) { shown.push_back(Shown(d, 1)); });
  const auto gainArea = Click([](CConvertPropertyDlg&) { return Middle(CConvertPropertyDlg::GainArea(1)); });
  const auto costArea = Click([](CConvertPropertyDlg&) { return Middle(CConvertPropertyDlg::CostArea(1)); });
  constexpr int k1 = 2, k5 = 6, k9 = 10, k0 = 11;
  ASSERT_TRUE(Play({gainArea, Type({k5}), note, costArea, Type({k1, k0}), note, costArea, Type({k9, k9}), note,
                    gainArea, Type({k9, k9}), note, Exit()}));
  EXPECT_EQ(shown, (std::vector<RowCostGain>{{6, 4}, {9, 6}, {30, 20}, {30, 20}}));
  EXPECT_EQ(g_MainNpc.GetStamina(), 30);
}

// Convert takes every row's cost and adds its gain: two rows with one target both
// add, a gain past 9999 is cut while the cost is taken in full; afterwards every
// cost is 0 and the sources are read again. Converting with all costs 0 changes
// nothing.
TEST_F(PropertyConversion, ConvertingMovesTwoThirdsOfEachCost) {
  SetSources(30, 9990, 60, 0);
  constexpr int k3 = 4, k6 = 7, k9 = 10, k0 = 11;
  const auto costArea = [&](int row) {
    return Click([row](CConvertPropertyDlg&) { return Middle(CConvertPropertyDlg::CostArea(row)); });
  };
  std::vector<int> after;
  ASSERT_TRUE(Play({costArea(0), Type({k3, k0}), costArea(1), Type({k9}), costArea(2), Type({k6}),
                    Check([](CConvertPropertyDlg& d) {
                      EXPECT_EQ(d.m_anTarget[1], 0);
                      EXPECT_EQ(d.m_anTarget[2], 0);
                      EXPECT_EQ(Shown(d, 2), RowCostGain(6, 4));
                    }),
                    Convert(), Check([&](CConvertPropertyDlg& d) {
                      after = {g_MainNpc.GetReputation(), g_MainNpc.GetStamina(), g_MainNpc.GetIntelligence(),
                               g_MainNpc.GetCharm()};
                      for (int i = 0; i < CConvertPropertyDlg::kRows; ++i) {
                        EXPECT_EQ(Shown(d, i), RowCostGain(0, 0)) << i;
                        EXPECT_EQ(d.m_aRow[i].source.GetText(), std::to_string(after[static_cast<std::size_t>(i)]));
                        for (int t = 0; t < CConvertPropertyDlg::kRows; ++t) EXPECT_EQ(d.m_anCost[i][t], 0);
                      }
                    }),
                    Convert(), Exit()}));
  // Reputation 30 + 6 + 4 - 30; stamina 9990 + 20 cut at 9999, less 9; intelligence 60 - 6.
  EXPECT_EQ(after, (std::vector<int>{10, 9990, 54, 0}));
  EXPECT_EQ(g_MainNpc.GetReputation(), 10) << "the second convert had nothing to move";
  EXPECT_EQ(g_MainNpc.GetStamina(), 9990);
}

// A held +3 button steps again every twelfth update; Escape ends the screen.
TEST_F(PropertyConversion, AHeldButtonRepeatsAndEscapeLeaves) {
  SetSources(0, 0, 0, 99);
  int held = 0;
  ASSERT_TRUE(Play({[&](C_BaseWnd* top, int age) {
                      CConvertPropertyDlg* d = Screen(top);
                      if (!d) return false;
                      if (age == 1) {
                        const POINT p = Middle(d->m_aRow[3].costUp);
                        devices.Move(p.x, p.y);
                      }
                      if (age == 3) devices.Press();
                      if (age == 40) devices.Release();
                      if (age < 45) return false;
                      held = d->m_anCost[3][0];
                      return true;
                    },
                    [&](C_BaseWnd*, int age) {
                      if (age == 1) devices.PressKey(1);
                      if (age == 3) devices.ReleaseKey(1);
                      return false;
                    }}));
  // 36 frames held: the click and three repeats.
  EXPECT_EQ(held, 12);
  EXPECT_EQ(g_MainNpc.GetCharm(), 99);
}

}  // namespace
