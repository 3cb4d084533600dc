// The older fortune teller: the greeting and the question pool, the layout with its
// scrolling and hover colours, the digit pictures of an amount, an answer that
// changes nothing, the animation order through a whole run with the mouse, and
// bank data the screen cannot use as it stands.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <new>
#include <set>

#include "support/ScreenWorld.h"
#include "support/DataTestSupport.h"
#include "engine/DirtyRect.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "fixtures/AssetSet.h"
#include "fixtures/OlderFortuneArt.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/activity/FortunetellingDialog.h"
#include "support/ResourceTexts.h"

namespace {

using FortuneDlg = CFortunetellingDialog;
using fixtures::FortuneAnswer;

// Indexes of the ten values: the first to fifth pair, {raise, lower} each.
constexpr int kFortuneStaminaRaise = 0, kFortuneStaminaLower = 1, kFortuneIntelligenceRaise = 2,
              kFortuneCharmLower = 5, kFortuneReputationRaise = 6, kFortuneReputationLower = 7,
              kFortuneMoneyRaise = 8, kFortuneMoneyLower = 9;

std::vector<int> FortuneValues(std::initializer_list<std::pair<int, int>> set) {
  std::vector<int> v(10, 0);
  for (auto [index, value] : set) v[static_cast<std::size_t>(index)] = value;
  return v;
}

class OlderFortune : public screentest::ScreenWorld {
 protected:
  static void SetUpTestSuite() {
    s_pArt = new datatest::ScratchDir;
    fixtures::WriteOlderFortuneArt(s_pArt->Path());
  }
  static void TearDownTestSuite() {
    delete s_pArt;
    s_pArt = nullptr;
  }

  OlderFortune() : ScreenWorld(false) {
    support::AddResStrings(fixtures::OlderFortuneTexts());
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(s_pArt->Path());
    GetModulePath();
    std::filesystem::current_path(s_pArt->Path());
    FreshPlayer();
  }
  ~OlderFortune() override {
    m_Script = nullptr;
    g_apQuesBData.clear();
    FreshPlayer();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
    g_MainNpc.m_aQuesBPool.clear();
  }
  // A bank of one question whose answers are given.
  static void OneQuestion(const std::vector<FortuneAnswer>& answers, const std::string& text1 = "Question",
                          const std::string& text2 = "Second text") {
    g_apQuesBData.clear();
    g_apQuesBData.push_back(fixtures::FortuneQuestion(text1, text2, answers));
    g_MainNpc.m_aQuesBPool.clear();
  }
  static void Command(FortuneDlg& dlg, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    dlg.OnCommand(&w, &l);
  }
  static void PressAt(FortuneDlg& dlg, POINT p) {
    UINT flags = 0;
    dlg.OnLButtonDown(&flags, &p);
  }
  static void ReleaseAt(FortuneDlg& dlg, POINT p) {
    UINT flags = 0;
    dlg.OnLButtonUp(&flags, &p);
  }
  static void Tick(FortuneDlg& dlg, int times, int ms = 20) {
    for (int i = 0; i < times; ++i) {
      int elapsed = ms;
      dlg.Update(&elapsed);
    }
  }
  // The greeting away, answer i by its button, 500 ms for the arming timer, the
  // release that applies the result.
  static void AnswerAndApply(FortuneDlg& dlg, int i) {
    PressAt(dlg, POINT{10, 10});
    Command(dlg, i);
    Tick(dlg, 25);
    ASSERT_TRUE(dlg.IsArmed());
    ReleaseAt(dlg, POINT{10, 10});
    ASSERT_TRUE(dlg.IsRunning());
  }
  // Frames of 20 ms until the closing text shows (at most 2000).
  static void RunToClosing(FortuneDlg& dlg) {
    for (int i = 0; i < 2000 && !dlg.IsGreeting(); ++i) Tick(dlg, 1);
  }
  static std::string FileOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  // The pictures of the digits whose flags are set, hundreds first.
  static std::vector<std::string> ShownDigits(FortuneDlg& dlg) {
    std::vector<std::string> shown;
    for (int d = 0; d < 3; ++d)
      if (dlg.IsDigitShown(d)) shown.push_back(FileOf(dlg.GetDigitPicture(d).GetFileName()));
    return shown;
  }

  // Which digit picture the back buffer shows at the hundreds, tens and units
  // places around (x, y) ("" for none).
  std::vector<std::string> DigitsOnScreen(POINT at) {
    std::vector<std::string> seen;
    const plat::Surface& back = driver.BackBuffer();
    for (int d = 0; d < 3; ++d) {
      const std::uint16_t px = back.Row(at.y + 10)[at.x - 20 + 20 * d + 8];
      std::string name;
      for (int k = 0; k < 10 && name.empty(); ++k) {
        const std::string file = "A" + std::to_string(k) + ".bmp";
        if (fixtures::ShowsColour(px, back.Format(), fixtures::AssetColour("uidata\\pvd\\predict_ui\\" + file)))
          name = file;
      }
      seen.push_back(name);
    }
    return seen;
  }

  static datatest::ScratchDir* s_pArt;
  std::string m_strSavedProgramDir;
};
datatest::ScratchDir* OlderFortune::s_pArt = nullptr;

// A new player's first visit shows string 131; later visits draw 135 - rand() % 5
// first, then the question. Three questions are asked in three visits, each once;
// the fourth visit starts a new cycle. Each visit counts.
TEST_F(OlderFortune, TheGreetingAndTheQuestionPool) {
  g_apQuesBData.clear();
  for (const char* t : {"Q0", "Q1", "Q2"})
    g_apQuesBData.push_back(fixtures::FortuneQuestion(t, "", {{"Yes", "Reply", {}}}));
  plat::srand(3);
  std::set<int> asked;
  for (int visit = 0; visit < 4; ++visit) {
    SCOPED_TRACE(visit);
    const unsigned seed = 11 + static_cast<unsigned>(visit);
    plat::srand(seed);
    const std::vector<int> pool = g_MainNpc.m_aQuesBPool.empty() ? std::vector<int>{0, 1, 2} : g_MainNpc.m_aQuesBPool;
    const int greeting = visit == 0 ? 131 : 135 - plat::rand() % 5;
    const int question = pool[static_cast<std::size_t>(plat::rand()) % pool.size()];
    plat::srand(seed);
    FortuneDlg dlg;
    EXPECT_EQ(g_MainNpc.m_nSpiritVisits, visit + 1);
    EXPECT_EQ(dlg.GetGreetingText().GetText(), "Greeting " + std::to_string(greeting));
    EXPECT_EQ(dlg.GetQuestion(), question);
    EXPECT_EQ(dlg.GetQuestionText().GetText(), "Q" + std::to_string(question));
    if (visit < 3) {
      EXPECT_TRUE(asked.insert(question).second) << "asked twice in one cycle";
      EXPECT_EQ(g_MainNpc.m_aQuesBPool.size(), static_cast<std::size_t>(2 - visit));
    } else {
      EXPECT_EQ(g_MainNpc.m_aQuesBPool.size(), 2u) << "a new cycle";
    }
  }
  EXPECT_EQ(asked.size(), 3u);
}

// The layout: the question at the top of the text area, the second text 5 below
// it, the rows 15 below that, each row's text 20 right of its button and the next
// row 5 below; more than 20 answers show 20 rows. Arrows show after the greeting
// when the content overflows; 802 scrolls up by 20 while the bottom is below 359,
// 801 back down to where it was laid out. Choosing leaves only the reply.
TEST_F(OlderFortune, TheLayoutScrollingAndChoosing) {
  std::vector<FortuneAnswer> answers;
  for (int i = 0; i < 25; ++i) answers.push_back({"Answer " + std::to_string(i), "Reply " + std::to_string(i), {}});
  OneQuestion(answers);
  FortuneDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(dlg.GetRowCount(), FortuneDlg::kRows);
  const int h1 = dlg.GetQuestionText().CalcTextSize("Question", 397, 300).cy;
  const int h2 = dlg.GetQuestionText().CalcTextSize("Second text", 397, 300).cy;
  ASSERT_GT(h1, 0);
  EXPECT_EQ(dlg.GetQuestionText().GetX(), 359);
  EXPECT_EQ(dlg.GetQuestionText().GetY(), 136);
  EXPECT_EQ(dlg.GetSecondText().GetY(), 136 + h1 + 5);
  int y = 136 + h1 + 5 + h2 + 15;
  for (int i = 0; i < FortuneDlg::kRows; ++i) {
    FortuneDlg::Row& row = dlg.GetRow(i);
    ASSERT_EQ(row.button.GetY(), y) << i;
    EXPECT_EQ(row.button.GetX(), 359);
    EXPECT_EQ(row.text.GetX(), 379);
    EXPECT_EQ(row.text.GetY(), y);
    EXPECT_EQ(row.rcHit.left, 379);
    EXPECT_EQ(row.rcHit.top, y);
    EXPECT_GT(row.rcHit.right, 379);
    y = row.rcHit.bottom + 5;
  }
  EXPECT_EQ(dlg.GetContentBottom(), y);
  EXPECT_EQ(dlg.GetScrolledBottom(), y);
  EXPECT_TRUE(dlg.IsScrolling());

  // Over the greeting nothing of the question takes the mouse.
  EXPECT_TRUE(dlg.IsGreeting());
  EXPECT_FALSE(dlg.GetArrow(FortuneDlg::kScrollDown).m_bVisible);
  EXPECT_FALSE(dlg.GetRow(0).button.m_bVisible);
  PressAt(dlg, POINT{dlg.GetRow(0).rcHit.left + 1, dlg.GetRow(0).rcHit.top + 1});
  EXPECT_FALSE(dlg.IsGreeting());
  EXPECT_EQ(dlg.GetChosen(), -1) << "the press that takes the greeting away chooses nothing";
  EXPECT_TRUE(dlg.GetArrow(FortuneDlg::kScrollDown).m_bVisible);
  EXPECT_TRUE(dlg.GetRow(0).button.m_bVisible);

  // Hover colours.
  COLORREF text = 0, back = 0, segment = 0;
  const RECT r0 = dlg.GetRow(0).rcHit;
  UINT flags = 0;
  POINT inside{r0.left + 1, r0.top + 1}, outside{r0.left - 10, r0.top + 1};
  dlg.OnMouseMove(&flags, &inside);
  dlg.GetRow(0).text.GetColors(&text, &back, &segment);
  EXPECT_EQ(text, 0x01DEFFu);
  dlg.OnMouseMove(&flags, &outside);
  dlg.GetRow(0).text.GetColors(&text, &back, &segment);
  EXPECT_EQ(text, 0x00B3FDu);

  // Scrolling.
  const int laidOut = dlg.GetContentBottom();
  int ups = 0;
  for (int i = 0; i < 200 && dlg.GetScrolledBottom() > 359; ++i, ++ups) Command(dlg, FortuneDlg::kScrollDown);
  EXPECT_EQ(ups, (laidOut - 359 + 19) / 20);
  Command(dlg, FortuneDlg::kScrollDown);
  EXPECT_EQ(dlg.GetScrolledBottom(), laidOut - 20 * ups) << "no step past 359";
  EXPECT_EQ(dlg.GetQuestionText().GetY(), 136 - 20 * ups);
  EXPECT_EQ(dlg.GetRow(3).rcHit.top, dlg.GetRow(3).text.GetY());
  EXPECT_EQ(dlg.GetRow(3).button.GetY(), dlg.GetRow(3).text.GetY());
  for (int i = 0; i < ups + 3; ++i) Command(dlg, FortuneDlg::kScrollUp);
  EXPECT_EQ(dlg.GetScrolledBottom(), laidOut);
  EXPECT_EQ(dlg.GetQuestionText().GetY(), 136);

  // Choosing by a press inside a row's text.
  const RECT r2 = dlg.GetRow(2).rcHit;
  PressAt(dlg, POINT{r2.left + 1, r2.top + 1});
  EXPECT_EQ(dlg.GetChosen(), 2);
  EXPECT_TRUE(dlg.IsAnswered());
  EXPECT_FALSE(dlg.IsScrolling());
  EXPECT_FALSE(dlg.GetArrow(FortuneDlg::kScrollUp).m_bVisible);
  for (int i = 0; i < FortuneDlg::kRows; ++i) EXPECT_FALSE(dlg.GetRow(i).bEnabled) << i;
  EXPECT_EQ(dlg.GetSecondText().GetText(), "");
  EXPECT_EQ(dlg.GetQuestionText().GetText(), "Reply 2");
  EXPECT_EQ(dlg.GetQuestionText().GetY(), 136);
  // Neither another press nor another button changes the choice; 500 ms arm it.
  PressAt(dlg, POINT{dlg.GetRow(4).rcHit.left + 1, dlg.GetRow(4).rcHit.top + 1});
  Command(dlg, 5);
  EXPECT_EQ(dlg.GetChosen(), 2);
  Tick(dlg, 24);
  EXPECT_FALSE(dlg.IsArmed());
  Tick(dlg, 1);
  EXPECT_TRUE(dlg.IsArmed());
}

// An amount shows in digit pictures: 5 only units, 40 tens and units, 100 all
// three; from 1000 on the hundreds digit stays 9. A gain stands at y 215, a loss
// at 335, hundreds, tens and units 20 apart around the attribute's x. The
// animation plays at the attribute's x with a delay of (its delay / 10) x 6.
TEST_F(OlderFortune, TheDigitPicturesOfAnAmount) {
  struct Case {
    int raise, lower;
    std::vector<std::string> digits;
    int y;
    const char* animation;
  };
  const Case cases[] = {
      {5, 0, {"A5.bmp"}, 215, "SMART_UP.FLC"},
      {40, 0, {"A4.bmp", "A0.bmp"}, 215, "SMART_UP.FLC"},
      {100, 0, {"A1.bmp", "A0.bmp", "A0.bmp"}, 215, "SMART_UP.FLC"},
      {0, 40, {"A4.bmp", "A0.bmp"}, 335, "SMART_D.FLC"},
      {1234, 0, {"A9.bmp", "A3.bmp", "A4.bmp"}, 215, "SMART_UP.FLC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raise + c.lower);
    FreshPlayer();
    g_MainNpc.m_nIntelligence = 500;
    const std::vector<int> values =
        FortuneValues({{kFortuneIntelligenceRaise, c.raise}, {kFortuneIntelligenceRaise + 1, c.lower}});
    OneQuestion({{"A", "R", values}});
    FortuneDlg dlg;
    ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
    AnswerAndApply(dlg, 0);
    EXPECT_EQ(dlg.GetCurrentAttribute(), FortuneDlg::ATTR_INTELLIGENCE);
    EXPECT_EQ(ShownDigits(dlg), c.digits);
    const int first = 3 - static_cast<int>(c.digits.size());
    for (int d = first; d < 3; ++d) {
      EXPECT_EQ(dlg.GetDigitPicture(d).GetX(), 555 - 20 + 20 * d) << d;
      EXPECT_EQ(dlg.GetDigitPicture(d).GetY(), c.y) << d;
    }
    C_DXFlic& flic = dlg.GetAttributeAnimation();
    EXPECT_EQ(FileOf(flic.GetFileName()), c.animation);
    EXPECT_EQ(flic.GetX(), 555);
    EXPECT_EQ(flic.GetY(), 260);
    EXPECT_EQ(flic.GetFrameDelay(), (fixtures::kOlderFortuneDelay / 10u) * 6u);
    EXPECT_EQ(flic.GetPlayState(), IMAGELIST_PLAYING);
    const int expected = std::clamp(500 + c.raise - c.lower, 0, 9999);
    EXPECT_EQ(g_MainNpc.m_nIntelligence, expected) << "applied at once";
    EXPECT_EQ(dlg.GetNumber(FortuneDlg::ATTR_INTELLIGENCE).GetNumber(), 500) << "shown after the flight";

    // The flight: nothing moves while the animation plays; then each 20 ms step n
    // moves the units 2n pixels (up for a gain), until step 19.
    const int dir = c.raise ? -1 : 1;
    for (int i = 0; i < 200 && flic.GetPlayState() == IMAGELIST_PLAYING; ++i) Tick(dlg, 1);
    EXPECT_EQ(dlg.GetStep(), 0);
    EXPECT_EQ(dlg.GetDigitPicture(FortuneDlg::DIGIT_UNITS).GetY(), c.y);
    Tick(dlg, 3);
    EXPECT_EQ(dlg.GetStep(), 3);
    EXPECT_EQ(dlg.GetDigitPicture(FortuneDlg::DIGIT_UNITS).GetY(), c.y + dir * (2 + 4 + 6));
    RunToClosing(dlg);
    // Where the flight leaves them: units moved by 2n for n = 1 to 19, tens by
    // 2n + 8 (up) or 2n - 8 (down) for n = 9 to 26, hundreds by 2n + 16 or 2n - 16
    // for n = 17 to 35.
    const int flown[3] = {c.raise ? -(988 + 304) : 988 - 304, c.raise ? -(630 + 144) : 630 - 144, dir * 380};
    for (int d = first; d < 3; ++d) EXPECT_EQ(dlg.GetDigitPicture(d).GetY(), c.y + flown[d]) << d;
    EXPECT_EQ(dlg.GetNumber(FortuneDlg::ATTR_INTELLIGENCE).GetNumber(), expected);
    EXPECT_EQ(dlg.GetGreetingText().GetText(), "Closing 136");
    EXPECT_FALSE(dlg.IsAnimating(FortuneDlg::ATTR_INTELLIGENCE));
    EXPECT_EQ(ShownDigits(dlg), std::vector<std::string>{});
  }
}

// Which digit pictures are drawn goes by the flight's stage, not by each picture's
// own flag: a gain of 5 loads only the units, yet a tens picture standing at its
// place (as one left by an earlier attribute would, had it not flown off) shows
// with them while the animation plays and while the units fly.
TEST_F(OlderFortune, TheDigitPicturesDrawnGoByTheFlightsStage) {
  OneQuestion({{"A", "R", FortuneValues({{kFortuneIntelligenceRaise, 5}})}});
  FortuneDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  AnswerAndApply(dlg, 0);
  C_DXBitmap& tens = dlg.GetDigitPicture(FortuneDlg::DIGIT_TENS);
  ASSERT_TRUE(tens.Create("uidata\\pvd\\predict_ui\\A7.bmp", 555, 215, FALSE));
  tens.SetColorKey(0, 0, TRUE);
  const auto tensSeen = [&] {
    AddDirtyRect(nullptr);
    dlg.Draw();
    return DigitsOnScreen(POINT{555, 215})[FortuneDlg::DIGIT_TENS];
  };
  ASSERT_EQ(dlg.GetAttributeAnimation().GetPlayState(), IMAGELIST_PLAYING);
  EXPECT_EQ(tensSeen(), "A7.bmp") << "while the animation plays";
  for (int i = 0; i < 200 && dlg.GetAttributeAnimation().GetPlayState() == IMAGELIST_PLAYING; ++i) Tick(dlg, 1);
  Tick(dlg, 8);  // the tens picture starts to fly at step 9
  ASSERT_EQ(dlg.GetStep(), 8);
  EXPECT_EQ(tensSeen(), "A7.bmp") << "while the units fly";
}

// The digits split: hundreds capped at 9.
TEST_F(OlderFortune, TheDigitsOfAnAmount) {
  struct Case {
    int amount, h, t, u;
  };
  for (const Case& c : {Case{5, 0, 0, 5}, Case{40, 0, 4, 0}, Case{100, 1, 0, 0}, Case{999, 9, 9, 9},
                        Case{1000, 9, 0, 0}, Case{65535, 9, 3, 5}}) {
    int d[3];
    FortuneDlg::SplitDigits(c.amount, d);
    EXPECT_EQ(d[0], c.h) << c.amount;
    EXPECT_EQ(d[1], c.t) << c.amount;
    EXPECT_EQ(d[2], c.u) << c.amount;
  }
}

// An answer whose only change is in the fifth pair changes nothing (money neither):
// the greeting shows again at once and the next press ends the run with 0.
TEST_F(OlderFortune, AChangeOnlyInTheFifthPairShowsTheGreetingAgain) {
  for (int money : {kFortuneMoneyRaise, kFortuneMoneyLower}) {
    SCOPED_TRACE(money);
    FreshPlayer();
    g_MainNpc.m_nMoney = 1000;
    g_MainNpc.m_nCharm = 30;
    OneQuestion({{"A", "R", FortuneValues({{money, 200}})}});
    FortuneDlg dlg;
    ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
    const std::string greeting = dlg.GetGreetingText().GetText();
    AnswerAndApply(dlg, 0);
    EXPECT_TRUE(dlg.IsGreeting());
    EXPECT_EQ(dlg.GetGreetingText().GetText(), greeting);
    EXPECT_EQ(dlg.GetCurrentAttribute(), -1);
    for (int a = 0; a < FortuneDlg::ATTR_COUNT; ++a) EXPECT_FALSE(dlg.GetChange(a).bChange) << a;
    EXPECT_EQ(g_MainNpc.m_nMoney, 1000);
    EXPECT_EQ(g_MainNpc.m_nCharm, 30);
    dlg.m_bEndModal = 0;
    PressAt(dlg, POINT{400, 300});
    EXPECT_EQ(dlg.m_bEndModal, 1) << "the next press ends the run";
  }
}

// A whole run through the frame loop and the mouse: the greeting goes, a press on
// the answer's text chooses it, a click after 500 ms applies it. Stamina animates
// before reputation; the reputation number keeps its old value until its own
// flight ends; a raise wins over a lower; a loss of charm, the first animated,
// plays "MEI_d.FLC", the stamina loss after it "BODY_d.FLC". The closing text
// shows, the numbers on screen show the new values, the next press ends with 0.
TEST_F(OlderFortune, AWholeRunAnimatesInItsOrder) {
  struct Case {
    std::vector<int> values;
    std::vector<int> order;
    std::vector<std::string> files;
    int stamina, reputation, charm;
    // Where the first attribute's digits stand (its x and y) and the pictures seen
    // there while its animation plays: hundreds, tens, units ("" for none).
    POINT digitsAt;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {FortuneValues({{kFortuneStaminaRaise, 30}, {kFortuneReputationRaise, 7}, {kFortuneReputationLower, 3}}),
       {FortuneDlg::ATTR_STAMINA, FortuneDlg::ATTR_REPUTATION},
       {"BODY_UP.FLC", "ROLE_UP.FLC"},
       130,
       57,
       50,
       {471, 215},
       {"", "A3.bmp", "A0.bmp"}},
      {FortuneValues({{kFortuneCharmLower, 20}, {kFortuneStaminaLower, 150}}),
       {FortuneDlg::ATTR_CHARM, FortuneDlg::ATTR_STAMINA},
       {"MEI_d.FLC", "BODY_d.FLC"},
       0,
       50,
       30,
       {640, 335},
       {"", "A2.bmp", "A0.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    FreshPlayer();
    g_MainNpc.m_nStamina = 100;
    g_MainNpc.m_nReputation = 50;
    g_MainNpc.m_nCharm = 50;
    g_MainNpc.m_nMoney = 4321;
    OneQuestion({{"Only answer", "The reply", c.values}});
    FortuneDlg dlg;
    ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
    const RECT hit = dlg.GetRow(0).rcHit;
    std::vector<int> order;
    std::vector<std::string> files;
    bool reputationEarly = false;
    long long staminaShown = -1, moneyShown = -1;
    std::vector<std::string> seen;
    int playingFrames = 0;
    int phase = 0, age = 0, frames = 0;
    m_Script = [&](C_BaseWnd* top, int) {
      if (++frames > 4000) dlg.EndDialog(-7);
      if (top != &dlg) return;
      const int cur = dlg.GetCurrentAttribute();
      if (cur >= 0 && (order.empty() || order.back() != cur)) {
        order.push_back(cur);
        files.push_back(FileOf(dlg.GetAttributeAnimation().GetFileName()));
      }
      if (cur == FortuneDlg::ATTR_STAMINA && dlg.GetNumber(FortuneDlg::ATTR_REPUTATION).GetNumber() != 50)
        reputationEarly = true;
      // The first attribute's digits on screen, a few frames into its animation.
      if (order.size() == 1 && dlg.GetAttributeAnimation().GetPlayState() == IMAGELIST_PLAYING &&
          ++playingFrames == 3)
        seen = DigitsOnScreen(c.digitsAt);
      switch (phase) {
        case 0:  // the greeting goes
        case 3:  // the release after the arming applies
          ClickStep(++age, 600, 500);
          break;
        case 1:  // a press and release on the answer's text; the release comes too early
          ClickStep(++age, hit.left + 2, hit.top + 2);
          if (age == 6) {
            EXPECT_EQ(dlg.GetChosen(), 0);
            EXPECT_FALSE(dlg.IsArmed());
            EXPECT_FALSE(dlg.IsRunning());
          }
          break;
        case 2:  // the arming
          age = dlg.IsArmed() ? 6 : 0;
          break;
        case 4:  // the closing text, drawn; the next press ends the run
          if (!dlg.IsGreeting()) return;
          if (++age == 2) {
            // The numbers as drawn: stamina at (480, 27), money at (730, 27), 17 high;
            // the digits stand a pixel apart.
            staminaShown = fixtures::ReadNumber(driver.BackBuffer(), 483, 33, fixtures::kOlderFortuneDigitCell + 1);
            moneyShown = fixtures::ReadNumber(driver.BackBuffer(), 733, 33, fixtures::kOlderFortuneDigitCell + 1);
          }
          ClickStep(age, 600, 500);
          break;
      }
      if (age == 6) {
        age = 0;
        ++phase;
      }
    };
    EXPECT_EQ(dlg.DoModal(), 0);
    m_Script = nullptr;
    EXPECT_EQ(phase, 4);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(files, c.files);
    EXPECT_FALSE(reputationEarly);
    EXPECT_EQ(g_MainNpc.m_nStamina, c.stamina);
    EXPECT_EQ(g_MainNpc.m_nReputation, c.reputation);
    EXPECT_EQ(g_MainNpc.m_nCharm, c.charm);
    EXPECT_EQ(g_MainNpc.m_nMoney, 4321);
    EXPECT_EQ(dlg.GetNumber(FortuneDlg::ATTR_STAMINA).GetNumber(), c.stamina);
    EXPECT_EQ(dlg.GetNumber(FortuneDlg::ATTR_REPUTATION).GetNumber(), c.reputation);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(staminaShown, c.stamina);
    EXPECT_EQ(moneyShown, 4321);
  }
}

// Bank data the screen cannot use as it stands: an empty bank and a question
// without answers refuse the screen with a run-log line; a pool from a bigger bank
// (an older save) draws only questions the bank has; a lower of the lowest int
// and a negative raise change the attribute within its range.
TEST_F(OlderFortune, BankDataTheScreenCannotUseAsItStands) {
  g_apQuesBData.clear();
  EXPECT_EQ(FortuneDlg::PickQuestion(), -1);
  {
    FortuneDlg dlg;
    EXPECT_EQ(dlg.Create(0, &screen, 0, 0), 0);
  }
  EXPECT_NE(RunLog().find("question bank B is empty"), std::string::npos);
  OneQuestion({});
  {
    FortuneDlg dlg;
    EXPECT_EQ(dlg.Create(0, &screen, 0, 0), 0);
  }
  EXPECT_NE(RunLog().find("has no answers"), std::string::npos);

  g_apQuesBData.clear();
  for (const char* t : {"Q0", "Q1", "Q2"}) g_apQuesBData.push_back(fixtures::FortuneQuestion(t, "", {{"A", "R", {}}}));
  g_MainNpc.m_aQuesBPool = {7, 40, 1};
  plat::srand(1);
  for (int i = 0; i < 4; ++i) {
    const int q = FortuneDlg::PickQuestion();
    EXPECT_TRUE(q >= 0 && q < 3) << q;
  }

  struct Case {
    std::vector<int> values;
    int stamina;
  };
  const Case cases[] = {{FortuneValues({{kFortuneStaminaLower, INT_MIN}}), 9999},
                        {FortuneValues({{kFortuneStaminaRaise, -30}}), 70}};
  for (const Case& c : cases) {
    FreshPlayer();
    g_MainNpc.m_nStamina = 100;
    OneQuestion({{"A", "R", c.values}});
    FortuneDlg dlg;
    ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
    AnswerAndApply(dlg, 0);
    EXPECT_EQ(g_MainNpc.m_nStamina, c.stamina);
    RunToClosing(dlg);
    EXPECT_TRUE(dlg.IsGreeting());
  }
}

}  // namespace
