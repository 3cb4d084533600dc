// The four quiz games opened by name through the real event runner in the
// headless driver, played with scripted clicks on a seeded generator: the star
// count, the picture that builds up in blocks, the TV shop's nine goods through
// random transitions, and the arithmetic questions.
#include <set>

#include "EventGameTestSupport.h"
#include "games/event/CalculateStar.h"
#include "games/event/MathQuestion.h"
#include "games/event/Recognize.h"
#include "games/event/TVQuestion.h"

namespace {

using eventgametest::Centre;
using eventgametest::Draws;
using eventgametest::Near;
using eventgametest::SeedFor;
using eventgametest::Top;

std::string RecognizePicture(int n) { return "UIData\\zoq\\recognize\\" + std::to_string(n) + ".bmp"; }
std::string TVPicture(int n) { return "UIData\\zoq\\TVquestion\\" + std::to_string(n) + ".bmp"; }

// The games' state, reachable from a test.
class TVProbe : public CTVQuestion {
 public:
  using CEventGame::m_nState;
};

// Test fixture for the quiz games. It adds two ways of observing and driving them: counting screen
// pixels by colour, and sending a button command straight to a game object without the runner or a
// mouse click.
class QuizGames : public eventgametest::GameWorld {
 protected:
  // How many sampled pixels of a picture's area on the screen show each colour.
  struct Sample {
    int first = 0, second = 0, other = 0;
  };
  // Samples every third pixel in both directions, so a 240 by 180 card gives 80 x 60 = 4800
  // samples. The first colour is tested before the second, so passing the same colour twice puts
  // every match in first and everything else in other.
  Sample SampleArea(int x0, int y0, int w, int h, COLORREF first, COLORREF second) {
    Sample s;
    for (int y = y0; y < y0 + h; y += 3)
      for (int x = x0; x < x0 + w; x += 3) {
        const std::uint16_t px = Pixel(x, y);
        if (Near(px, first))
          ++s.first;
        else if (Near(px, second))
          ++s.second;
        else
          ++s.other;
      }
    return s;
  }
  Sample SampleCard(COLORREF first, COLORREF second) {
    return SampleArea(CRecognize::kCardX, CRecognize::kCardY, 240, 180, first, second);
  }
  // Presses a button by its 1-based number. OnCommand takes pointers, so the parameters live in
  // locals that last for the length of the call.
  static void Command(CEventGame& game, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    game.OnCommand(&w, &l);
  }
};

// ---------------------------------------------------------------------------
// Star counting

TEST_F(QuizGames, TheStarsAreScatteredAndOneButtonCountsThem) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right count" : "wrong count");
    // Both rounds run in the same fixture, so switches and labels from the first must go before
    // the second; the checks at the end compare complete lists.
    ClearSwitches();
    m_Labels.clear();
    RecordLabels();
    const unsigned seed = right ? 3 : 8;
    // One draw decides the star count and each star then takes six more, so star i starts at index
    // 1 + 6 * i.
    const std::vector<int> d = Draws(seed, 1 + 6 * CCalculateStar::kMaxStars);
    // The count lies between 19 and 23, and buttons 1 to 5 stand for those counts in order. A
    // first draw with remainder 2 gives 21 stars and button 3.
    const int stars = d[0] % 5 + 19, rightButton = stars - 18;
    // rightButton % 5 + 1 is the next button, with 5 wrapping to 1, so it is never the right one.
    // The button that is not the answer is kept for the closing click.
    const int clicked = right ? rightButton : rightButton % 5 + 1, other = right ? rightButton % 5 + 1 : rightButton;
    When("up", [] { return Top<CCalculateStar>() != nullptr; }, [&] {
      auto* g = Top<CCalculateStar>();
      ASSERT_EQ(g->m_nStars, stars);
      for (int i = 0; i < stars; ++i) {
        // The six draws are not used in plain order: r[3] picks the row and r[4] the small
        // vertical shift, while for x the shift r[1] comes before the column r[2]. With r[1] % 5 =
        // 4 and r[2] % 29 = 10, x is 12 + 200 + 90 = 302.
        const int* r = &d[static_cast<std::size_t>(1 + 6 * i)];
        EXPECT_EQ(g->m_aStar[i].m_nWidth, r[0] % 6 == 0 ? 20 : 12) << "star " << i << ": big or small";
        EXPECT_EQ(g->m_aStar[i].GetX(), 3 * (r[1] % 5) + 20 * (r[2] % 29) + 90) << "star " << i;
        EXPECT_EQ(g->m_aStar[i].GetY(), 3 * (r[4] % 5) + 30 * (r[3] % 6) + 70) << "star " << i;
        EXPECT_EQ(g->m_aStar[i].GetFrameDelay(), 10u * static_cast<unsigned>(r[5] % 10) + 300) << "star " << i;
        EXPECT_EQ(g->m_aStar[i].GetPlayState(), IMAGELIST_PLAYING);
      }
      // The guard keeps the index inside the array when every slot is taken.
      if (stars < CCalculateStar::kMaxStars) EXPECT_FALSE(g->m_aStar[stars].m_bCreated) << "the slots beyond stay empty";
    });
    // The position is worked out inside the lambda because the game and its buttons do not exist
    // until RunGame opens them. Button numbers start at 1, the array at 0.
    Click([clicked] { return Centre(Top<CCalculateStar>()->m_aAnswer[clicked - 1]); });
    Do("answered", [right] {
      EXPECT_EQ(Top<CCalculateStar>()->GetState(), right ? 10 : 20) << "the answering click does not end the game";
      EXPECT_TRUE(Top<CCalculateStar>()->GetStage().m_Push.IsVisible());
    });
    // The closing click on another answer changes nothing.
    Click([other] { return Centre(Top<CCalculateStar>()->m_aAnswer[other - 1]); });
    RunGame("shuxing");
    EXPECT_EQ(SetSwitches(), (std::vector<std::string>{right ? "shuxing01" : "shuxing02"}));
    // Two labels in all: the closing click on another answer must not add a third or swap the
    // result text.
    EXPECT_EQ(m_Labels, Texts({858, right ? 859u : 860u}));
  }
}

// ---------------------------------------------------------------------------
// Picture recognition

TEST_F(QuizGames, ThePictureBuildsUpInBlocksAndAnAnswerStopsTheBarAndShowsItWhole) {
  // Picture 7 on the first button: the wrong ones wrap from 8 to 1.
  plat::srand(SeedFor(2, [](const std::vector<int>& d) { return d[0] % 8 == 6 && d[1] % 4 == 0; }));
  const COLORREF blank = fixtures::ArtColour("UIData\\zoq\\recognize\\null.bmp");
  const COLORREF picture = fixtures::ArtColour(RecognizePicture(7));
  // Written by the step that checks the answer and read again ten frames later, so it has to live
  // outside both lambdas.
  int barAtAnswer = -1;
  When("up", [] { return Top<CRecognize>() != nullptr; }, [] {
    auto* g = Top<CRecognize>();
    EXPECT_EQ(g->m_nPicture, 7);
    EXPECT_EQ(g->m_nRight, 1);
    // Buttons count upwards from the right picture, 7, on button 1: 7, 8, then 1 and 2 after the
    // wrap.
    const char* names[] = {"btn7.bmp", "btn8.bmp", "btn1.bmp", "btn2.bmp"};
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(std::string(g->m_aAnswer[b].GetImageFile()), std::string("UIData\\zoq\\recognize\\") + names[b]);
    EXPECT_EQ(g->m_Show.m_byKind, 3);
    EXPECT_EQ(g->m_Show.m_nDuration, 20000);
  });
  // One frame drawn: the effect's first step is the blank card.
  Do("the first step", [&] {
    // Here first counts the blank card and second the picture. A sample that is neither would mean
    // something else is drawn over the card.
    const Sample s = SampleCard(blank, picture);
    EXPECT_EQ(s.second, 0);
    EXPECT_EQ(s.other, 0);
  });
  // Adds 80 ms to each frame so the 20000 ms effect moves on in few frames. It is set back to 0
  // before the answer is clicked.
  Do("quick", [this] { m_nExtraFrameMs = 80; });
  // 1500 of 20000 ms is 7.5 percent of the effect, so some blocks must already show the picture
  // while the blank card still covers most of the area.
  When("a second and a half", [] { return Top<CRecognize>()->m_Show.m_nCurTime >= 1500; }, [&] {
    const Sample s = SampleCard(blank, picture);
    EXPECT_GT(s.second, 0) << "blocks of the picture";
    EXPECT_GT(s.first, s.second);
    EXPECT_EQ(s.other, 0);
  });
  Do("slow", [this] { m_nExtraFrameMs = 0; });
  Click([] { return Centre(Top<CRecognize>()->m_aAnswer[0]); });
  Do("answered", [&] {
    auto* g = Top<CRecognize>();
    EXPECT_EQ(g->GetState(), 30);
    EXPECT_EQ(Switch("caitupian01"), 1);
    EXPECT_EQ(g->GetLabel().GetText(), eventgametest::Text(862));
    for (C_DXButton& b : g->m_aAnswer) EXPECT_EQ(b.GetState(), C_DXButton::STATE_DISABLED);
    const Sample s = SampleCard(blank, picture);
    EXPECT_EQ(s.first, 0) << "the whole picture";
    EXPECT_EQ(s.other, 0);
    RECT bar;
    // The right edge of the source rectangle follows the bar's progress. It is stored here so that
    // the later step can tell a stopped bar from one still running.
    g->m_Bar.GetSrcRect(&bar);
    barAtAnswer = bar.right;
    EXPECT_LT(barAtAnswer, 1050);
  });
  // Lets frames pass between the two readings of the bar; comparing them within one frame would
  // prove nothing.
  WaitFrames(10);
  Do("the bar stands", [&] {
    RECT bar;
    Top<CRecognize>()->m_Bar.GetSrcRect(&bar);
    EXPECT_EQ(bar.right, barAtAnswer);
  });
  ClickToClose();
  RunGame("caitupian");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caitupian01"}));
}

TEST_F(QuizGames, WhenTheBarRunsOutThePictureShownWholeIsLost) {
  plat::srand(5);
  // The seed does not fix the picture in advance, so its colour is filled in once the running game
  // can be asked for its number.
  COLORREF blank = fixtures::ArtColour("UIData\\zoq\\recognize\\null.bmp"), picture = 0;
  Do("quick", [this] { m_nExtraFrameMs = 80; });
  When("the picture stands whole", [] {
    auto* g = Top<CRecognize>();
    // The condition can be tested before the game is open, hence the null check before the
    // effect's time is read.
    return g && g->m_Show.m_nCurTime >= 20000;
  }, [&] {
    auto* g = Top<CRecognize>();
    picture = fixtures::ArtColour(RecognizePicture(g->m_nPicture));
    // The finished effect does not end the game by itself: the state is still 1 here, and the loss
    // comes only when the bar runs out.
    EXPECT_EQ(g->GetState(), 1);
    EXPECT_EQ(g->m_Show.ShowStepAt(SPEC_TIME_FROM_CLOCK), 2);
    // The colours are passed the other way round than in the previous test: first is now the
    // picture, so second and other must both be empty.
    const Sample s = SampleCard(picture, blank);
    EXPECT_EQ(s.second + s.other, 0) << "the effect's last step is the picture";
  });
  // State 30 also follows a right answer, so the switch and the label in the next step are what
  // show that this is a loss.
  WhenState<CRecognize>("too late", 30);
  Do("lost", [] {
    EXPECT_EQ(Switch("caitupian02"), 1);
    EXPECT_EQ(Top<CRecognize>()->GetLabel().GetText(), eventgametest::Text(863));
  });
  ClickToClose();
  RunGame("caitupian");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caitupian02"}));
}

// ---------------------------------------------------------------------------
// The TV shop

TEST_F(QuizGames, TheTVShopShowsNineGoodsThroughRandomKindsAndTheRightTotalWins) {
  plat::srand(11);
  std::vector<int> kinds;
  std::vector<std::string> shown;
  // Starting at -1, a value that matches neither state checked below, makes the first sight of
  // state 10 or 20 count as an entry.
  int lastState = -1, endPictures = 0, firstSteps = 0;
  // Watches the whole show frame by frame. A state can last many frames, so each check fires only
  // on the frame where the state is entered, giving one record per transition.
  m_OnFrame = [&] {
    auto* g = Top<CTVQuestion>();
    if (!g) return;
    const int state = g->GetState();
    const COLORREF current = fixtures::ArtColour(g->m_Current.GetFileName());
    if (state == 10 && lastState != 10) {
      kinds.push_back(g->m_Show.m_byKind);
      shown.push_back(g->m_Current.GetFileName());
      // The effect's first step is the current picture.
      firstSteps += Near(Pixel(CTVQuestion::kCardX + 20, CTVQuestion::kCardY + 20), current);
    }
    if (state == 20 && lastState != 20) {
      // Its last step is the next picture, whole.
      const plat::Surface& work = *g->m_Show.m_lpddsFin;
      const plat::Surface& next = *g->m_Next.GetSurface();
      // The sizes are compared first so that both surfaces can be read with the same indices; the
      // loops then stop at the first difference.
      bool same = work.Width() == next.Width() && work.Height() == next.Height();
      for (int y = 0; same && y < work.Height(); ++y)
        for (int x = 0; same && x < work.Width(); ++x) same = work.Row(y)[x] == next.Row(y)[x];
      endPictures += same;
    }
    // Must come after both checks, which need the state of the previous frame.
    lastState = state;
  };
  When("up", [] { return Top<CTVQuestion>() != nullptr; }, [] {
    auto* g = Top<CTVQuestion>();
    EXPECT_EQ(g->GetState(), 1);
    EXPECT_TRUE(g->GetStage().m_Push.IsVisible()) << "a click starts the show";
    for (C_DXButton& b : g->m_aAnswer) EXPECT_EQ(b.GetState(), C_DXButton::STATE_DISABLED);
    int sum = 0;
    for (int price : g->m_anPrice) sum += price;
    EXPECT_EQ(g->m_nTotal, sum);
  });
  WaitFrames(2);
  Do("the first good with its price", [this] {
    const COLORREF one = fixtures::ArtColour(TVPicture(1));
    EXPECT_TRUE(Near(Pixel(CTVQuestion::kCardX + 20, CTVQuestion::kCardY + 20), one));
    // The picture's colour is passed twice, so other counts just the pixels that differ from it,
    // which are those of the price text.
    const Sample price = SampleArea(CTVQuestion::kCardX + 200, CTVQuestion::kCardY + 180, 80, 40, one, one);
    EXPECT_GT(price.other, 0) << "the price is written on the picture";
  });
  ClickToClose();
  Do("quick", [this] { m_nExtraFrameMs = 80; });
  // Clicks during the show do nothing.
  for (int i = 0; i < 3; ++i) ClickToClose();
  WhenState<CTVQuestion>("the goods together", 50);
  Do("overview", [&] {
    // Back to normal frame times, so the bar does not lose 80 ms more with each frame while the
    // answer is being clicked.
    m_nExtraFrameMs = 0;
    auto* g = Top<CTVQuestion>();
    EXPECT_EQ(std::string(g->m_Current.GetFileName()), TVPicture(10));
    // The prices sit on a grid with columns 114, 214, 314 and rows 143, 216, 289, but not row by
    // row: good 1 is at the middle left and good 9 in the centre.
    const POINT places[9] = {{114, 216}, {314, 216}, {314, 289}, {214, 289}, {114, 289},
                             {314, 143}, {114, 143}, {214, 143}, {214, 216}};
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(g->m_aPrice[i].GetX(), places[i].x);
      EXPECT_EQ(g->m_aPrice[i].GetY(), places[i].y);
      EXPECT_EQ(g->m_aPrice[i].GetText(), std::to_string(g->m_anPrice[i]));
    }
    for (C_DXButton& b : g->m_aAnswer) EXPECT_NE(b.GetState(), C_DXButton::STATE_DISABLED);
  });
  Click([] {
    auto* g = Top<CTVQuestion>();
    // Looks up the button whose total matches the game's own, so the test does not depend on which
    // total the seed gives. The search relies on one button carrying that total.
    int right = 1;
    while (CTVQuestion::AnswerTotal(right) != g->m_nTotal) ++right;
    return Centre(g->m_aAnswer[right - 1]);
  });
  // State 1000 is reached after a loss as well; the tvshop01 switch checked below is what proves
  // the win.
  WhenState<CTVQuestion>("won", 1000);
  ClickToClose();
  RunGame("tvshop");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"tvshop01"}));
  // Stops the test on a wrong count, because shown, filled together with kinds, is indexed up to 8
  // below.
  ASSERT_EQ(kinds.size(), 9u) << "nine transitions";
  for (int kind : kinds) {
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 14);
  }
  EXPECT_GT(std::set<int>(kinds.begin(), kinds.end()).size(), 1u) << "random kinds";
  for (int i = 0; i < 9; ++i) EXPECT_EQ(shown[static_cast<std::size_t>(i)], TVPicture(i + 1));
  EXPECT_EQ(firstSteps, 9);
  EXPECT_EQ(endPictures, 9);
}

// The total is 13930, 13950 or 13970; the answers 13940 and 13960 never win, and
// a bar that runs out loses.
TEST_F(QuizGames, TheTVShopTotalsAndTheBarThatRunsOut) {
  std::set<int> totals;
  // Tries seeds until all three totals have turned up, giving up after 40.
  for (unsigned seed = 1; seed <= 40 && totals.size() < 3; ++seed) {
    plat::srand(seed);
    TVProbe game;
    ASSERT_TRUE(game.Create(0, &m_Board, 0, 0));
    EXPECT_TRUE(game.m_nTotal == 13930 || game.m_nTotal == 13950 || game.m_nTotal == 13970) << game.m_nTotal;
    int changedLow = 0, changedHigh = 0;
    // The base prices add up to 13950. One of the first five and one of the last four differ, each
    // by at most 10, so a total of 13970 means both went up by 10 and 13930 that both went down.
    const int base[9] = {1770, 1910, 3250, 1920, 720, 140, 3440, 650, 150};
    for (int i = 0; i < 9; ++i) {
      EXPECT_LE(std::abs(game.m_anPrice[i] - base[i]), 10);
      (i < 5 ? changedLow : changedHigh) += game.m_anPrice[i] != base[i];
    }
    EXPECT_EQ(changedLow, 1);
    EXPECT_EQ(changedHigh, 1);
    // One game takes all five presses in turn. No Update runs between them, so the state read is
    // the direct result of the last command: 70 for right, 80 for wrong.
    for (int b = 1; b <= 5; ++b) {
      Command(game, b);
      EXPECT_EQ(game.GetState(), CTVQuestion::AnswerTotal(b) == game.m_nTotal ? 70 : 80) << "button " << b;
      if (b == 2 || b == 4) EXPECT_EQ(game.GetState(), 80);
    }
    totals.insert(game.m_nTotal);
  }
  EXPECT_EQ(totals.size(), 3u);
  TVProbe game;
  ASSERT_TRUE(game.Create(0, &m_Board, 0, 0));
  // Jumps straight to the state in which the answers are open, without playing the nine
  // transitions.
  game.m_nState = 50;
  UINT timer = CTVQuestion::TIMER_SHOW;
  // 19 ticks take 95 of the 100 pixels, so the game must still be open; the twentieth empties the
  // bar.
  for (int tick = 0; tick < 19; ++tick) game.OnTimer(&timer);
  EXPECT_EQ(game.GetState(), 50);
  game.OnTimer(&timer);
  EXPECT_EQ(game.GetState(), 80) << "100 pixels, 5 a tick";
  int elapsed = 20;
  // The tick only marks the loss with state 80; the next Update sets the switch and moves on to
  // 1000.
  game.Update(&elapsed);
  EXPECT_EQ(game.GetState(), 1000);
  EXPECT_EQ(Switch("tvshop02"), 1);
}

// ---------------------------------------------------------------------------
// Arithmetic

TEST_F(QuizGames, EachQuestionHasItsRightButtonAndButton5IsNeverRight) {
  // Indexed by question number minus 1. The value 5 does not occur in the table, which is the
  // second half of what the test name says.
  const int rightButton[CMathQuestion::kQuestions] = {2, 1, 6, 1, 1, 6, 3, 4, 6};
  for (int q = 1; q <= CMathQuestion::kQuestions; ++q) {
    // Picks a seed whose first draw selects question q: for q = 4 the draw must leave remainder 3
    // when divided by 9.
    plat::srand(SeedFor(1, [q](const std::vector<int>& d) { return d[0] % 9 + 1 == q; }));
    CMathQuestion game;
    ASSERT_TRUE(game.Create(0, &m_Board, 0, 0));
    EXPECT_EQ(game.m_nQuestion, q);
    EXPECT_TRUE(game.m_Question.m_bCreated);
    // Every button is tried on the same game; a wrong press must not block a later right one, nor
    // the reverse.
    for (int b = 1; b <= CMathQuestion::kAnswers; ++b) {
      Command(game, b);
      EXPECT_EQ(game.GetState(), b == rightButton[q - 1] ? 10 : 20) << "question " << q << " button " << b;
    }
  }
  // Question 3 (18) through the runner: button 6 answers it.
  plat::srand(SeedFor(1, [](const std::vector<int>& d) { return d[0] % 9 + 1 == 3; }));
  RecordLabels();
  When("up", [] { return Top<CMathQuestion>() != nullptr; });
  // Index 5 is button 6.
  Click([] { return Centre(Top<CMathQuestion>()->m_aAnswer[5]); });
  WhenState<CMathQuestion>("right", 10);
  ClickToClose();
  RunGame("shuxue");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"shuxue01"}));
  EXPECT_EQ(m_Labels, Texts({868, 870}));
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(QuizGames, AMissingTimeBarIsUpAtOnce) {
  testutil::TempDir damaged;
  // Works on a copy of the data, so removing files does not touch the folder the fixture supplied.
  // The temporary folder has to last until both games have run.
  std::filesystem::copy(Folder() + "/UIData", damaged / "UIData", std::filesystem::copy_options::recursive);
  std::filesystem::remove(damaged / "UIData/zoq/recognize/hp.bmp");
  std::filesystem::remove(damaged / "UIData/zoq/TVquestion/hp.bmp");
  UseFolder(damaged.Path());
  // No answer is clicked: the state must be reached by the bar alone.
  WhenState<CRecognize>("too late", 30);
  Do("lost at the first tick", [] {
    EXPECT_EQ(Switch("caitupian02"), 1);
    // Under 1000 ms of an effect that lasts 20000 shows that the loss came at the start and not
    // after a full run.
    EXPECT_LT(Top<CRecognize>()->m_Show.m_nCurTime, 1000);
  });
  ClickToClose();
  RunGame("caitupian");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caitupian02"}));
  When("up", [] { return Top<CTVQuestion>() != nullptr; });
  // This click starts the show; without it the shop stays on its first picture.
  ClickToClose();
  WhenState<CTVQuestion>("too late", 1000);
  Do("lost at the first tick", [] {
    EXPECT_EQ(Switch("tvshop02"), 1);
    EXPECT_EQ(Top<CTVQuestion>()->m_nNext, 3) << "after the first transition";
  });
  ClickToClose();
  RunGame("tvshop");
  // The switches are not cleared between the two games, so the list holds both losses.
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caitupian02", "tvshop02"}));
}

}  // namespace
