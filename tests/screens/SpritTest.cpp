// The fortune teller: the greeting and question draws in their rand() order, a
// round of every question before one repeats, no screen without a question to ask,
// the rows' layout and scrolling, a whole visit through the mouse (hover, a press
// on an answer, the release that arms, the release that plays the changes), the
// option button, and amounts that pass the animation's 16-bit field.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <new>
#include <set>

#include "support/ScreenWorld.h"
#include "app/MainProc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "engine/DXSound.h"
#include "fixtures/AssetSet.h"
#include "fixtures/SpritArt.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/activity/SpritUI.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/ResourceTexts.h"

namespace {

using SpritValues = std::array<int, 10>;  // {raise, lower} of reputation, intelligence, charm, stamina, money
using SpritItem = C_PlayPropertyAnimation::Item;

struct SpritAnswer {
  std::string text, reply;
  SpritValues values{};
};

std::unique_ptr<CQuesBData> SpritQuestion(const std::string& text, const std::string& second,
                                          const std::vector<SpritAnswer>& answers) {
  auto q = std::make_unique<CQuesBData>();
  q->m_strText1 = text;
  q->m_strText2 = second;
  for (const SpritAnswer& a : answers) {
    auto answer = std::make_unique<CQuesBDataAnsw>();
    answer->m_strText1 = a.text;
    answer->m_strText2 = a.reply;
    std::copy(a.values.begin(), a.values.end(), answer->m_Values.m_anValue);
    q->m_aAnswer.push_back(std::move(answer));
  }
  return q;
}

// A board that only notes its status refreshes, with the money shown then.
class SpritStatusBoard : public CMainProc {
 public:
  void UpdateStatus() override { m_anMoneyShown.push_back(g_MainNpc.m_nMoney); }
  std::vector<int> m_anMoneyShown;
};

void FreshSpritPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class Sprit : public screentest::ScreenWorld {
 protected:
  Sprit() : ScreenWorld(false) {
    fixtures::WriteSpritArt(folder.Path().string());
    support::AddResStrings(fixtures::SpritTexts());
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    FreshSpritPlayer();
    g_apQuesBData.clear();
    PropertyAnimationRuns().clear();
    g_DXSound.Create(nullptr);
  }
  ~Sprit() override {
    g_DXSound.Release();
    g_apQuesBData.clear();
    FreshSpritPlayer();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  // A bank of n questions of two plain answers each.
  static void PlainBank(int n) {
    g_apQuesBData.clear();
    for (int i = 0; i < n; ++i)
      g_apQuesBData.push_back(
          SpritQuestion("question " + std::to_string(i), "second", {{"yes", "fine"}, {"no", "as you wish"}}));
  }

  // One step of a visit, eight frames of the screen on top.
  struct Step {
    enum Kind { MOVE, PRESS, RELEASE, CLICK, RIGHT, ESCAPE } kind;
    POINT at;
  };
  // Runs the screen with the steps in turn; `after(done)` is called as each step's
  // frames are over. While the changes play, each frame is 100 ms long. A screen
  // that nothing ends gives -7 60 frames after the last step.
  int Visit(C_Sprit_UI& s, const std::vector<Step>& steps, const std::function<void(std::size_t)>& after = nullptr) {
    std::size_t next = 0;
    int phase = 0, idle = 0;
    m_Script = [&](C_BaseWnd* top, int) {
      if (dynamic_cast<C_PlayPropertyAnimation*>(top)) {
        plat::AdvanceVirtualClock(90);
        ++m_nAnimationFrames;
        return;
      }
      if (top != &s) return;
      if (next >= steps.size()) {
        if (++idle > 60) s.EndDialog(-7);
        return;
      }
      if (m_OnFrame) m_OnFrame(next);
      const Step& step = steps[next];
      if (phase == 0) devices.Move(step.at.x, step.at.y);
      if (phase == 2 && (step.kind == Step::PRESS || step.kind == Step::CLICK)) devices.Press();
      if ((phase == 2 && step.kind == Step::RELEASE) || (phase == 4 && step.kind == Step::CLICK)) devices.Release();
      if (step.kind == Step::RIGHT && phase == 2) devices.Press(1);
      if (step.kind == Step::RIGHT && phase == 4) devices.Release(1);
      if (step.kind == Step::ESCAPE && phase == 2) devices.PressKey(1);
      if (step.kind == Step::ESCAPE && phase == 4) devices.ReleaseKey(1);
      if (++phase == 8) {
        phase = 0;
        ++next;
        if (after) after(next);
      }
    };
    const int code = s.DoModal();
    m_Script = nullptr;
    return code;
  }
  // The pixels inside r drawn in about one of the two text colours (yellow and
  // orange-yellow on the asset colours around them).
  int TextPixels(const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint16_t px = driver.BackBuffer().Row(y)[x];
        const int red = (px >> 11) << 3, green = ((px >> 5) & 63) << 2, blue = (px & 31) << 3;
        n += red > 232 && green > 160 && blue < 40;
      }
    return n;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static POINT OptionCentre(C_Sprit_UI& s, int i) {
    C_DXButton& b = s.GetOptionButton(i);
    return POINT{b.GetX() + fixtures::kSpritOptionWidth / 2, b.GetY() + fixtures::kSpritOptionStrip / 2};
  }

  std::string m_strSavedProgramDir;
  int m_nAnimationFrames = 0;
  // Called in each frame of the screen's steps with the index of the step.
  std::function<void(std::size_t step)> m_OnFrame;
};

// A new player's first visit greets with 131, later ones with 135 - rand() % 5;
// the question is drawn after the greeting, at rand() % the questions left.
TEST_F(Sprit, TheGreetingAndTheQuestionAreDrawnInTheirOrder) {
  PlainBank(3);
  std::set<UINT> greetings;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    FreshSpritPlayer();
    plat::srand(seed);
    const int first = plat::rand() % 3;
    std::vector<int> left = {0, 1, 2};
    left.erase(left.begin() + first);
    const int greetingDraw = plat::rand() % 5;
    const int second = left[static_cast<std::size_t>(plat::rand() % 2)];
    plat::srand(seed);
    {
      C_Sprit_UI visit;
      EXPECT_EQ(visit.GetGreetingString(), 131u);
      EXPECT_EQ(visit.GetQuestion(), first);
      EXPECT_EQ(g_MainNpc.m_nSpiritVisits, 1);
      EXPECT_EQ(g_MainNpc.m_aQuesBPool, left);
    }
    C_Sprit_UI next;
    EXPECT_EQ(next.GetGreetingString(), static_cast<UINT>(135 - greetingDraw));
    EXPECT_EQ(next.GetQuestion(), second);
    EXPECT_EQ(g_MainNpc.m_nSpiritVisits, 2);
    greetings.insert(next.GetGreetingString());
  }
  EXPECT_EQ(greetings, (std::set<UINT>{131, 132, 133, 134, 135}));
}

// Three questions are all asked in three visits; the fourth starts a new round.
TEST_F(Sprit, EveryQuestionIsAskedBeforeOneRepeats) {
  PlainBank(3);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    FreshSpritPlayer();
    plat::srand(seed);
    std::set<int> asked;
    for (int v = 0; v < 3; ++v) asked.insert(C_Sprit_UI().GetQuestion());
    EXPECT_EQ(asked, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(g_MainNpc.m_aQuesBPool.empty());
    const int fourth = C_Sprit_UI().GetQuestion();
    EXPECT_TRUE(fourth >= 0 && fourth < 3);
    EXPECT_EQ(g_MainNpc.m_aQuesBPool.size(), 2u);
    EXPECT_EQ(std::count(g_MainNpc.m_aQuesBPool.begin(), g_MainNpc.m_aQuesBPool.end(), fourth), 0);
  }
}

// No screen without a question to ask: an empty bank, a question without an
// answer (which could never be left). A pool from a save that names questions the
// bank does not have asks one the bank has.
TEST_F(Sprit, NoQuestionToAskCreatesNoScreen) {
  EXPECT_EQ(C_Sprit_UI::PickQuestion(), -1);
  {
    C_Sprit_UI empty;
    EXPECT_EQ(empty.GetQuestion(), -1);
    EXPECT_EQ(empty.Create(0, &screen, 0, 0), 0);
    EXPECT_FALSE(empty.m_bCreated);
  }
  // Entries of the pool beyond the bank are dropped before the draw.
  PlainBank(3);
  g_MainNpc.m_aQuesBPool = {7, 1, -2};
  {
    C_Sprit_UI stale;
    EXPECT_EQ(stale.GetQuestion(), 1);
    EXPECT_TRUE(g_MainNpc.m_aQuesBPool.empty());
    EXPECT_EQ(stale.Create(0, &screen, 0, 0), 1);
  }
  g_apQuesBData.push_back(SpritQuestion("mute", "", {}));
  g_MainNpc.m_aQuesBPool = {3};
  {
    C_Sprit_UI mute;
    EXPECT_EQ(mute.Create(0, &screen, 0, 0), 0);
    EXPECT_NE(RunLog().find("C_Sprit_UI::Create: question 3 has no answer"), std::string::npos);
  }
  g_MainNpc.m_aQuesBPool = {1};
  C_Sprit_UI fine;
  EXPECT_EQ(fine.Create(0, &screen, 0, 0), 1);
}

// The rows: each option button at x 326, its text at x 346 and i / 3 lower, the
// next row 5 below the text's height (measured height h plus (h / 15) x 3). More
// than 20 answers show the first 20; rows past y 443 bring the arrows, which move
// everything by 20 within the content.
TEST_F(Sprit, TheRowsAreLaidOutAndScroll) {
  std::vector<SpritAnswer> many;
  for (int i = 0; i < 25; ++i) many.push_back({"answer " + std::to_string(i), "reply"});
  g_apQuesBData.push_back(SpritQuestion("a question", "a second text", many));
  C_Sprit_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(s.GetAnswerCount(), 20);
  EXPECT_TRUE(s.IsScroll());
  C_DXStaticText probe;
  probe.Create("answer 0", 350, 100, 0, 0, 0, nullptr);
  probe.SetFont("Arial", 400, 12, 0);
  const SIZE measured = probe.CalcTextSize("answer 0", 350, 100);
  ASSERT_GT(measured.cy, 0);
  const int rowHeight = measured.cy + measured.cy / 15 * 3;
  EXPECT_EQ(s.GetAnswerRect(0).bottom - s.GetAnswerRect(0).top, rowHeight);
  EXPECT_EQ(s.GetSecondText().GetY(), 215 + s.GetQuestionText().GetY() - 203 + rowHeight);
  EXPECT_EQ(s.GetAnswerRect(0).top, 227 + 2 * rowHeight);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const RECT& r = s.GetAnswerRect(i);
    EXPECT_EQ(s.GetOptionButton(i).GetX(), 326);
    EXPECT_EQ(s.GetOptionButton(i).GetY(), r.top);
    EXPECT_EQ(s.GetAnswerText(i).GetX(), 346);
    EXPECT_EQ(s.GetAnswerText(i).GetY(), r.top + i / 3);
    EXPECT_EQ(r.left, 346);
    if (i > 0) EXPECT_EQ(r.top, s.GetAnswerRect(i - 1).bottom + 5);
  }
  const int bottom = s.GetAnswerRect(19).bottom + 5;
  EXPECT_EQ(s.GetBottom(), bottom);
  EXPECT_EQ(s.GetScrolledBottom(), bottom);

  const auto command = [&s](int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    s.OnCommand(&w, &l);
  };
  const int firstTop = s.GetAnswerRect(0).top;
  command(C_Sprit_UI::ID_SCROLL_UP);  // already at the top
  EXPECT_EQ(s.GetScrolledBottom(), bottom);
  int downs = 0;
  for (; downs < 100 && s.GetScrolledBottom() > 443; ++downs) command(C_Sprit_UI::ID_SCROLL_DOWN);
  EXPECT_EQ(downs, (bottom - 443 + 19) / 20);
  command(C_Sprit_UI::ID_SCROLL_DOWN);  // at the end
  EXPECT_EQ(s.GetScrolledBottom(), bottom - 20 * downs);
  EXPECT_EQ(s.GetAnswerRect(0).top, firstTop - 20 * downs);
  EXPECT_EQ(s.GetOptionButton(0).GetY(), firstTop - 20 * downs);
  EXPECT_EQ(s.GetAnswerText(3).GetY(), s.GetAnswerRect(3).top + 1);
  EXPECT_EQ(s.GetQuestionText().GetY(), 203 - 20 * downs);
  // A row scrolled above the text area is not chosen unseen; a row inside it is.
  UINT flags = 0;
  POINT press{500, 300};
  EXPECT_FALSE(s.GetArrow(C_Sprit_UI::ID_SCROLL_UP).IsVisible());
  s.OnLButtonDown(&flags, &press);  // the greeting goes
  ASSERT_FALSE(s.IsGreeting());
  EXPECT_TRUE(s.GetArrow(C_Sprit_UI::ID_SCROLL_UP).IsVisible());
  EXPECT_TRUE(s.GetArrow(C_Sprit_UI::ID_SCROLL_DOWN).IsVisible());
  ASSERT_LT(s.GetAnswerRect(0).bottom, 203);
  press = Centre(s.GetAnswerRect(0));
  s.OnMouseMove(&flags, &press);
  EXPECT_EQ(s.GetAnswerText(0).m_crText, C_Sprit_UI::kAnswerColour) << "no hover either";
  s.OnLButtonDown(&flags, &press);
  EXPECT_EQ(s.GetChosen(), -1);
  for (int k = 0; k < 100 && s.GetScrolledBottom() < bottom; ++k) command(C_Sprit_UI::ID_SCROLL_UP);
  EXPECT_EQ(s.GetScrolledBottom(), bottom);
  EXPECT_EQ(s.GetAnswerRect(0).top, firstTop);
  press = Centre(s.GetAnswerRect(0));
  s.OnLButtonDown(&flags, &press);
  EXPECT_EQ(s.GetChosen(), 0);
  EXPECT_FALSE(s.GetArrow(C_Sprit_UI::ID_SCROLL_DOWN).IsVisible());
  // Once chosen, hovering changes no colour.
  press = Centre(s.GetAnswerRect(1));
  s.OnMouseMove(&flags, &press);
  EXPECT_EQ(s.GetAnswerText(1).m_crText, C_Sprit_UI::kAnswerColour);

  // Two short answers fit: no arrows.
  g_apQuesBData.push_back(SpritQuestion("short", "", {{"a", "b"}, {"c", "d"}}));
  g_MainNpc.m_aQuesBPool = {1};
  C_Sprit_UI fits;
  ASSERT_EQ(fits.Create(0, &screen, 0, 0), 1);
  EXPECT_FALSE(fits.IsScroll());
  EXPECT_EQ(fits.GetAnswerCount(), 2);
}

// The arrows through the mouse: each click on the down arrow moves the content up
// by 20, the up arrow back down. Nothing else ends the screen.
TEST_F(Sprit, TheArrowsScrollThroughTheMouse) {
  std::vector<SpritAnswer> many;
  for (int i = 0; i < 20; ++i) many.push_back({"answer " + std::to_string(i), "reply"});
  g_apQuesBData.push_back(SpritQuestion("a question", "", many));
  C_Sprit_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_TRUE(s.IsScroll());
  const int bottom = s.GetBottom();
  const auto centre = [&s](int id) {
    C_DXButton& b = s.GetArrow(id);
    return POINT{b.GetX() + b.m_nWidth / 2, b.GetY() + b.m_nHeight / 2};
  };
  const POINT down = centre(C_Sprit_UI::ID_SCROLL_DOWN), up = centre(C_Sprit_UI::ID_SCROLL_UP);
  std::vector<int> bottoms;
  const int code = Visit(s, {{Step::CLICK, down}, {Step::CLICK, down}, {Step::CLICK, down}, {Step::CLICK, up}},
                         [&](std::size_t) { bottoms.push_back(s.GetScrolledBottom()); });
  EXPECT_EQ(code, -7);
  // The first click only takes the greeting away, though the arrow it shows is under it.
  EXPECT_EQ(bottoms, (std::vector<int>{bottom, bottom - 20, bottom - 40, bottom - 20}));
}

// A whole visit: the option buttons' sounds; the first press takes the greeting
// away; hovering colours an answer and sounds; a press on its text shows the reply and plays the click, the
// release arms, the next release plays intelligence, charm, reputation, stamina and
// money in that order, a raise winning over a lower, and applies each as it shows.
// Money goes down by 200 with the down animation, to 0 at the least. The board's
// status shows the result.
TEST_F(Sprit, AWholeVisitThroughTheMouse) {
  SpritValues chosen{};
  chosen[0] = 5;    // reputation: raise 5 ...
  chosen[1] = 7;    // ... wins over lower 7
  chosen[2] = 3;    // intelligence up 3
  chosen[5] = 2;    // charm down 2
  chosen[9] = 200;  // money down 200
  g_apQuesBData.push_back(
      SpritQuestion("which way?", "think first", {{"left", "left it is", chosen}, {"right", "never", {}}}));
  g_MainNpc.m_nMoney = 150;
  g_MainNpc.m_nCharm = 10;
  g_MainNpc.m_nReputation = 20;
  SpritStatusBoard board;
  g_pMainProc = &board;
  plat::srand(3);
  C_Sprit_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(s.GetGreetingText().GetText(), "greeting 131");
  EXPECT_FALSE(s.GetOptionButton(0).IsVisible());
  // The option buttons have the screen's two sounds the other way about: hovering
  // one sounds "suanming01", pressing it "suanming02" (the fixture's two differ in
  // length).
  ASSERT_NE(s.GetHoverSound().GetBufferSize(), s.GetClickSound().GetBufferSize());
  for (int i = 0; i < 2; ++i) {
    const C_DXButton& option = s.GetOptionButton(i);
    ASSERT_NE(option.GetSelfHoverSound(), nullptr);
    ASSERT_NE(option.GetSelfClickSound(), nullptr);
    EXPECT_EQ(option.GetSelfHoverSound()->GetBufferSize(), s.GetClickSound().GetBufferSize());
    EXPECT_EQ(option.GetSelfClickSound()->GetBufferSize(), s.GetHoverSound().GetBufferSize());
  }
  const POINT answer = Centre(s.GetAnswerRect(0));
  const std::vector<Step> steps = {
      {Step::RIGHT, {500, 300}},   // no way out,
      {Step::ESCAPE, {500, 300}},  // neither here
      {Step::CLICK, {500, 300}},   // the greeting goes
      {Step::MOVE, answer},        // hover
      {Step::MOVE, {600, 100}},    // away again
      {Step::MOVE, answer},        // back
      {Step::PRESS, answer},       // chosen
      {Step::RELEASE, answer},     // armed
      {Step::RIGHT, {500, 300}},   // still no way out
      {Step::CLICK, {500, 300}},   // the result
  };
  bool hoverSounded = false, clickSounded = false;
  m_OnFrame = [&](std::size_t step) {
    if (step == 3) hoverSounded = hoverSounded || s.GetHoverSound().IsPlaying();
    if (step == 6) clickSounded = clickSounded || s.GetClickSound().IsPlaying();
  };
  const int code = Visit(s, steps, [&](std::size_t done) {
    switch (done) {
      case 2:
        EXPECT_TRUE(s.IsGreeting());
        EXPECT_FALSE(s.m_bEndModal);
        // The greeting alone.
        EXPECT_GT(TextPixels(RECT{326, 203, 400, 216}), 0);
        EXPECT_EQ(TextPixels(RECT{326, 220, 696, 443}), 0);
        break;
      case 3:
        EXPECT_FALSE(s.IsGreeting());
        EXPECT_TRUE(s.GetOptionButton(0).IsVisible());
        EXPECT_EQ(s.GetChosen(), -1);
        // The question stands at the text area's top-left, the first answer's text
        // beside its button.
        EXPECT_GT(TextPixels(RECT{326, 203, 400, 216}), 0);
        EXPECT_GT(TextPixels(RECT{346, s.GetAnswerRect(0).top, 400, s.GetAnswerRect(0).bottom}), 0);
        break;
      case 4:
        EXPECT_EQ(s.GetAnswerText(0).m_crText, C_Sprit_UI::kTextColour);
        EXPECT_EQ(s.GetAnswerText(1).m_crText, C_Sprit_UI::kAnswerColour);
        break;
      case 5: EXPECT_EQ(s.GetAnswerText(0).m_crText, C_Sprit_UI::kAnswerColour); break;
      case 7:
        EXPECT_EQ(s.GetChosen(), 0);
        EXPECT_EQ(s.GetQuestionText().GetText(), "left it is");
        EXPECT_EQ(s.GetSecondText().GetText(), "");
        EXPECT_FALSE(s.IsAnswerEnabled(0));
        EXPECT_FALSE(s.IsAnswerEnabled(1));
        EXPECT_FALSE(s.GetOptionButton(1).IsVisible());
        EXPECT_FALSE(s.IsResultArmed());
        break;
      case 8:
        // The reply alone: no answer row below it.
        EXPECT_GT(TextPixels(RECT{326, 203, 400, 216}), 0);
        EXPECT_EQ(TextPixels(RECT{326, s.GetAnswerRect(0).top, 696, 443}), 0);
        [[fallthrough]];
      case 9:
        EXPECT_TRUE(s.IsResultArmed());
        EXPECT_TRUE(PropertyAnimationRuns().empty());
        EXPECT_FALSE(s.m_bEndModal);
        break;
      default: break;
    }
  });
  m_OnFrame = nullptr;
  g_pMainProc = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(board.m_anMoneyShown, std::vector<int>{0}) << "the status refreshed once, after the changes";
  EXPECT_TRUE(hoverSounded);
  EXPECT_TRUE(clickSounded);
  EXPECT_EQ(PropertyAnimationRuns(), (std::vector<std::vector<SpritItem>>{{{PROPERTY_ANI_INTELLIGENCE, 1, 3},
                                                                           {PROPERTY_ANI_CHARM, 0, 2},
                                                                           {PROPERTY_ANI_REPUTATION, 1, 5},
                                                                           {PROPERTY_ANI_MONEY, 0, 200}}}));
  EXPECT_GT(m_nAnimationFrames, 0) << "the changes played";
  EXPECT_EQ(g_MainNpc.m_nIntelligence, 3);
  EXPECT_EQ(g_MainNpc.m_nCharm, 8);
  EXPECT_EQ(g_MainNpc.m_nReputation, 25);
  EXPECT_EQ(g_MainNpc.m_nStamina, 0);
  EXPECT_EQ(g_MainNpc.m_nMoney, 0);
  EXPECT_EQ(s.GetMoneyNumber().GetNumber(), 0);
}

// The option button chooses and arms at once: the next release plays the changes.
// The amounts come back through a 16-bit field: 0 to 65535 arrive unchanged, more
// arrive cut to their low 16 bits. An answer of only zeros plays nothing and still
// ends the screen; a lower stored negative takes the same away.
TEST_F(Sprit, TheOptionButtonAndTheSixteenBitAmounts) {
  struct Case {
    int pair, raise, lower;
    std::vector<SpritItem> queued;
    int moneyAfter, staminaAfter;
  };
  const Case cases[] = {
      {4, 65535, 0, {{PROPERTY_ANI_MONEY, 1, 65535}}, 1000 + 65535, 100},
      {4, 65536, 0, {{PROPERTY_ANI_MONEY, 1, 65536}}, 1000, 100},
      {4, 70000, 0, {{PROPERTY_ANI_MONEY, 1, 70000}}, 1000 + 4464, 100},
      {4, 0, -200, {{PROPERTY_ANI_MONEY, 0, 200}}, 800, 100},
      {3, 0, 30, {{PROPERTY_ANI_STAMINA, 0, 30}}, 1000, 70},
      {3, 0, 0, {}, 1000, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raise + c.lower);
    FreshSpritPlayer();
    g_MainNpc.m_nMoney = 1000;
    g_MainNpc.m_nStamina = 100;
    g_apQuesBData.clear();
    SpritValues v{};
    v[static_cast<std::size_t>(2 * c.pair)] = c.raise;
    v[static_cast<std::size_t>(2 * c.pair + 1)] = c.lower;
    g_apQuesBData.push_back(SpritQuestion("q", "", {{"skip", "no"}, {"take", "yes", v}}));
    PropertyAnimationRuns().clear();
    C_Sprit_UI s;
    ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
    const POINT option = OptionCentre(s, 1);
    const int code =
        Visit(s, {{Step::CLICK, {500, 300}}, {Step::CLICK, option}, {Step::CLICK, {500, 300}}}, [&](std::size_t done) {
          if (done != 2) return;
          EXPECT_EQ(s.GetChosen(), 1);
          EXPECT_TRUE(s.IsResultArmed());
          EXPECT_TRUE(PropertyAnimationRuns().empty());
        });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
    EXPECT_EQ(PropertyAnimationRuns()[0], c.queued);
    EXPECT_EQ(g_MainNpc.m_nMoney, c.moneyAfter);
    EXPECT_EQ(g_MainNpc.m_nStamina, c.staminaAfter);
  }
}

// A change of a kind the screen does not know changes nothing; the numbers show
// each change.
TEST_F(Sprit, ApplyChangeKnowsFiveKinds) {
  PlainBank(1);
  g_MainNpc.m_nMoney = 500;
  C_Sprit_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  s.ApplyChange(PROPERTY_ANI_FAVOUR, 40, 1);
  s.ApplyChange(PROPERTY_ANI_HITPOINTS, 40, 0);
  EXPECT_EQ(g_MainNpc.m_nMoney, 500);
  s.ApplyChange(PROPERTY_ANI_MONEY, 40, 1);
  EXPECT_EQ(g_MainNpc.m_nMoney, 540);
  EXPECT_EQ(s.GetMoneyNumber().GetNumber(), 540);
  s.ApplyChange(PROPERTY_ANI_REPUTATION, 12, 1);
  s.ApplyChange(PROPERTY_ANI_INTELLIGENCE, 13, 1);
  s.ApplyChange(PROPERTY_ANI_STAMINA, 14, 1);
  s.ApplyChange(PROPERTY_ANI_CHARM, 15, 1);
  EXPECT_EQ((std::array<int, 4>{g_MainNpc.m_nReputation, g_MainNpc.m_nIntelligence, g_MainNpc.m_nStamina,
                                g_MainNpc.m_nCharm}),
            (std::array<int, 4>{12, 13, 14, 15}));
  // The money number reads back from the screen: digits from x 730, centred in
  // its 17 rows.
  s.Draw();
  EXPECT_EQ(fixtures::ReadNumber(driver.BackBuffer(), 733, 27 + (17 - fixtures::kSpritDigitHeight) / 2 + 6,
                                 fixtures::kSpritDigitWidth),
            540);
}

}  // namespace
