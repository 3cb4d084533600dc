// The rock-paper-scissors tournament: its pairing and contestants, the bout
// rules as tables (pictures recorded instead of shown), the score table's lines
// and crosses, the host's lines and the window-less referee.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartyTestWorld.h"
#include "app/PlayWnd.h"
#include "event/PictureDialogs.h"
#include "fixtures/BaoJianChuiArt.h"
#include "ui/DXBmpBox.h"
#include "games/party/BJCFightManager.h"
#include "games/party/BaoJianChuiGameDialog.h"
#include "games/party/DelicaciesGame.h"
#include "games/party/FNGameMainDialog.h"
#include "games/party/OqeTestDialog.h"
#include "games/party/WenDaGameDialog.h"

namespace partytest {
namespace {

constexpr int kBjcKeyQ = 16;
constexpr int kBjcKeyA = 30;
constexpr int kBjcKeyEnter = 28;
constexpr int kBjcChoiceKeys[3] = {44, 45, 46};  // Z, X, C

class TournamentWorld : public PartyWorld {
 protected:
  static void SetUpTestSuite() {
    PartyWorld::SetUpTestSuite();
    fixtures::WriteBaoJianChuiArt(s_pArt->Path());
    std::vector<std::pair<UINT, std::string>> texts;
    for (auto& t : fixtures::PartyTexts())
      if (t.first < 650 || t.first > 660) texts.push_back(t);
    for (auto& t : fixtures::BaoJianChuiTexts()) texts.push_back(t);
    support::SetResStrings(texts);
  }
};

// A bout screen whose pictures are recorded, not run.
class RecordingBout : public CBaoJianChuiGameUI {
 public:
  void ShowPicture(const char* file) override {
    std::string f(file);
    pictures.push_back(f.substr(f.rfind('\\') + 1));
  }
  std::vector<std::string> pictures;
};

// What a run of the tournament showed, on the time of the frames the game was
// given (the sum of the frame times, so that the ten-millisecond frames that start
// every modal run count as the game counts them).
struct TournamentLog {
  struct Showing {
    int results = 0;        // bouts finished when it showed
    BJCJoiner* first = nullptr;
    BJCJoiner* second = nullptr;
    int start = -1;         // first frame with the table on top
    std::vector<std::pair<int, int>> levels;  // dimming level and when it was set
    int fadeEnd = -1;       // the table and portraits shown, the wait started
    unsigned wait = 0;      // the wait's length
    int end = -1;           // the table gone from the top
    std::vector<int> blinking;                // portraits blinking
    std::vector<std::pair<bool, int>> blinks; // the first blinking portrait's changes
    int crosses = 0;
    int framesBefore = 0;   // frames since the last showing, the bouts' frames
    int picturesBefore = 0; // pictures of the bout screen since the last showing
  };
  int introEnd = -1;
  int hostX = 0;
  std::vector<std::pair<int, int>> lines;  // host line (0: none) and when it changed
  std::vector<Showing> showings;
  int exitResult = -1;
  int playerHits = 0;   // exchanges in which the player lost hit points
  int lastPictureOuterMs = 0;  // the time of the frame in which the last picture opened
};

class Tournament : public TournamentWorld {
 protected:
  // Runs a tournament modally with the player answering by `win`: attack when
  // attacking and defend when defending (he never loses a hit point, so he wins),
  // or the other way about (he deals no damage and takes 40 a hit, so he loses).
  TournamentLog Run(CBaoJianChuiGameDialog& dlg, bool win) {
    TournamentLog log;
    int now = 0, frames = 0, lastShowingFrame = 0, pictures = 0, keyWait = 0, round = 0, hpBefore = 100;
    bool first = true;
    CBJCResultDialog& table = dlg.GetScoreTable();
    CBaoJianChuiGameUI& bout = dlg.GetBout();
    BJCPresenterView& host = dlg.GetHostView();
    BJCJoiner* player = dlg.GetGame().GetJoiner(0);
    C_BaseWnd* lastTop = nullptr;
    m_nWorkMs = 50;
    Script(
        [&](C_BaseWnd* top, int age) {
          ReleasePending();
          if (!first) now += g_nFrameTime;
          first = false;
          ++frames;
          if (keyWait > 0) --keyWait;
          if (As<CPlayBmpDlg>(top)) {
            if (age == 3) TapKey(kBjcKeyEnter);
            return;
          }
          if (log.introEnd < 0 && top == &dlg) log.introEnd = now;
          if (As<CDXBmpBox>(top) && top != lastTop) {
            ++pictures;
            log.lastPictureOuterMs = g_nFrameTime;  // still the time of the frame that opened it
          }
          lastTop = top;
          // The host's lines.
          const int line = host.IsLineShown() ? host.GetCurrentLine() : 0;
          if (log.lines.empty() ? line != 0 : log.lines.back().first != line) {
            if (line == BJCPresenter::kLineWelcome) log.hostX = host.GetX();
            log.lines.emplace_back(line, now);
          }
          // The score table: one showing per number of results.
          if (top == &table) {
            const int results = static_cast<int>(table.GetResults().size());
            if (log.showings.empty() || log.showings.back().results != results) {
              if (!log.showings.empty() && log.showings.back().end < 0) log.showings.back().end = now;
              TournamentLog::Showing s;
              s.results = results;
              s.start = now;
              s.crosses = table.GetCrossCount();
              dlg.GetGame().GetPair(&s.first, &s.second);
              s.framesBefore = frames - lastShowingFrame;
              s.picturesBefore = pictures;
              pictures = 0;
              log.showings.push_back(s);
            }
            TournamentLog::Showing& s = log.showings.back();
            const int level = table.GetDim().GetAlphaLevel();
            if (s.fadeEnd < 0 && (s.levels.empty() || s.levels.back().first != level) &&
                table.GetFade().GetTickCount() > 0)
              s.levels.emplace_back(level, now);
            if (s.fadeEnd < 0 && table.GetWaitTimer().IsEnabled()) {
              s.fadeEnd = now;
              s.wait = table.GetWaitTimer().GetInterval();
              for (int i = 0; i < 4; ++i)
                for (int b = 0; b < 2; ++b)
                  if (table.GetBlink(b).GetTimer().IsEnabled() && table.GetBlink(b).GetWindow() == &table.GetPortrait(i))
                    s.blinking.push_back(i);
            }
            if (s.fadeEnd >= 0 && !s.blinking.empty()) {
              const bool shown = table.GetPortrait(s.blinking[0]).IsVisible() != 0;
              if (s.blinks.empty() || s.blinks.back().first != shown) s.blinks.emplace_back(shown, now);
            }
            lastShowingFrame = frames;
          } else if (!log.showings.empty() && log.showings.back().end < 0) {
            log.showings.back().end = now;
          }
          // The player's keys in his bouts.
          if (top == &dlg && bout.GetLeft() == player && bout.IsVisible() && keyWait == 0) {
            if (player->GetState() == BJCJoiner::STATE_CHOOSING) {
              TapKey(kBjcChoiceKeys[round++ % 3]);
              keyWait = 3;
              hpBefore = player->GetHP();
            } else if (player->GetState() == BJCJoiner::STATE_ANSWERING && player->GetAnswer() == 0) {
              TapKey(player->IsAttacker() == win ? kBjcKeyQ : kBjcKeyA);
              keyWait = 3;
            }
          }
          if (bout.GetLeft() == player && player->GetHP() < hpBefore) {
            ++log.playerHits;
            hpBefore = player->GetHP();
          }
          // The length of the next frame (the coming one was set by the last call):
          // in a bout 200 ms, shortened so that the comparison ends in a frame of
          // 10 ms, and 10 ms until the player has answered (the computer may answer
          // after 200 ms); in the host's lines 200 ms and in the tables' waits
          // 100 ms once their count will be on a multiple of that; 50 ms elsewhere
          // (the slides and the fades' steps).
          const bool inBout = bout.GetLeft() == player && bout.IsVisible() && (top == &dlg || As<CDXBmpBox>(top));
          const KX::Timer& compare = bout.GetCompareTimer();
          auto aligned = [&](const KX::Timer& t, int step) {
            return static_cast<int>(t.GetAccumulated() + m_nWorkMs) % step == 0 ? step : 50;
          };
          if (inBout && compare.IsEnabled()) {
            const int left = static_cast<int>(CBaoJianChuiGameUI::kCompareMs) -
                             static_cast<int>(compare.GetAccumulated()) - m_nWorkMs;
            m_nWorkMs = left > 200 ? 200 : std::max(left - 10, 10);
          } else if (inBout && player->GetState() == BJCJoiner::STATE_ANSWERING && player->GetAnswer() == 0) {
            m_nWorkMs = 10;
          } else if (inBout) {
            m_nWorkMs = 200;
          } else if (top == &table && table.GetWaitTimer().IsEnabled()) {
            m_nWorkMs = aligned(table.GetWaitTimer(), 100);
          } else if (top == &dlg && host.IsLineShown() && host.GetLineTimer().IsEnabled()) {
            m_nWorkMs = aligned(host.GetLineTimer(), 200);
          } else {
            m_nWorkMs = 50;
          }
        },
        6000);
    log.exitResult = dlg.DoModal();
    // The frame that ended the run may have hidden the last line.
    if (!log.lines.empty() && log.lines.back().first != 0 && !host.IsLineShown())
      log.lines.emplace_back(0, now + g_nFrameTime);
    Script(nullptr);
    ReleasePending();
    return log;
  }

  // The opening and the closing: the host arrives 500 ms after the intro (frames
  // of 50 ms after the 10 ms one that starts the dialog's run), the six lines show
  // 2000, 5000, 5000, 2000, 5000, 2000 ms, then the first score table; after the
  // last table the host comes again and line 655 shows 4000 ms.
  static void CheckHost(const TournamentLog& log) {
    ASSERT_GE(log.lines.size(), 9u);
    const int want[6] = {650, 651, 656, 652, 653, 654};
    const int ms[6] = {2000, 5000, 5000, 2000, 5000, 2000};
    const int arrival = log.lines[0].second - log.introEnd;
    EXPECT_GE(arrival, 500);
    EXPECT_LT(arrival, 500 + 50);
    EXPECT_EQ(log.hostX, 300);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(log.lines[i].first, want[i]) << i;
      EXPECT_EQ(log.lines[i + 1].second - log.lines[i].second, ms[i]) << want[i];
    }
    EXPECT_EQ(log.lines[6].first, 0);
    ASSERT_FALSE(log.showings.empty());
    EXPECT_EQ(log.showings[0].start, log.lines[6].second) << "the first table right after the opening";
    const std::size_t n = log.lines.size();
    EXPECT_EQ(log.lines[n - 2].first, 655);
    EXPECT_EQ(log.lines[n - 1].first, 0);
    EXPECT_EQ(log.lines[n - 1].second - log.lines[n - 2].second, 4000);
    // The host starts again in the frame in which the last bout ended (it ran the
    // tables nested), and that frame's time reaches the slide when it goes on.
    const int closingArrival = log.lines[n - 2].second - log.showings.back().end + log.lastPictureOuterMs;
    EXPECT_GE(closingArrival, 500);
    EXPECT_LT(closingArrival, 500 + 50);
  }

  // Four showings: the dimming set to 0 to 19 one step every 50 ms, the 21st step
  // ending the fade; then 5000 ms with the coming pair blinking (seven changes
  // every 500 ms and shown for good at 4000 ms), or 2000 ms after the final.
  static void CheckShowings(const TournamentLog& log, CBaoJianChuiGame& game) {
    ASSERT_EQ(log.showings.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      const TournamentLog::Showing& s = log.showings[static_cast<std::size_t>(k)];
      SCOPED_TRACE("showing " + std::to_string(k));
      EXPECT_EQ(s.results, k);
      EXPECT_EQ(s.crosses, k);
      ASSERT_EQ(s.levels.size(), 20u);
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.levels[static_cast<std::size_t>(i)].first, i);
        if (i) EXPECT_EQ(s.levels[static_cast<std::size_t>(i)].second - s.levels[static_cast<std::size_t>(i) - 1].second, 50);
      }
      EXPECT_LE(s.levels[0].second - s.start, 50 + 10);  // the first step (the run's first frame is 10 ms)
      EXPECT_EQ(s.fadeEnd - s.levels.back().second, 50);
      // The wait and the blinking start when the fade ends and are updated after it
      // in the same frame, so they count that frame (50 ms) too.
      const int waitFrom = s.fadeEnd - 50;
      EXPECT_EQ(static_cast<int>(s.wait), k < 3 ? 5000 : 2000);
      EXPECT_EQ(s.end - waitFrom, k < 3 ? 5000 : 2000);
      if (k == 3) {
        EXPECT_TRUE(s.blinking.empty());
        continue;
      }
      std::vector<int> pair = {0, 1};
      if (k == 1) pair = {2, 3};
      if (k == 2) {
        pair.clear();
        for (int i = 0; i < 4; ++i)
          if (game.GetJoiner(i) == s.first || game.GetJoiner(i) == s.second) pair.push_back(i);
      }
      std::vector<int> blinking = s.blinking;
      std::sort(blinking.begin(), blinking.end());
      EXPECT_EQ(blinking, pair);
      ASSERT_EQ(s.blinks.size(), 9u);  // shown at the fade's end, then eight ticks
      for (std::size_t i = 1; i < s.blinks.size(); ++i) {
        EXPECT_EQ(s.blinks[i].second - waitFrom, 500 * static_cast<int>(i));
        EXPECT_EQ(s.blinks[i].first, i % 2 == 0);
      }
      EXPECT_TRUE(s.blinks.back().first) << "a blinking portrait ends visible";
    }
    // Bout 1 the player (left) against string 660's contestant, bout 2 659 against 658.
    EXPECT_EQ(log.showings[0].first, game.GetJoiner(0));
    EXPECT_EQ(log.showings[0].second, game.GetJoiner(1));
    EXPECT_EQ(log.showings[0].second->GetName(), "party text 660");
    EXPECT_EQ(log.showings[1].first->GetName(), "party text 659");
    EXPECT_EQ(log.showings[1].second->GetName(), "party text 658");
  }
};

// ---------------------------------------------------------------------------
// Model

TEST_F(Tournament, PairingQueuePopsBoutsInOrderThenFails) {
  g_MainNpc.SetName("me");
  CBaoJianChuiGame game;
  game.Init();
  EXPECT_EQ(game.GetJoiner(0)->GetName(), "me");
  EXPECT_EQ(game.GetJoiner(1)->GetName(), "party text 660");
  EXPECT_EQ(game.GetJoiner(3)->GetName(), "party text 658");
  BJCJoiner *a = nullptr, *b = nullptr;
  ASSERT_TRUE(game.PopPair());
  game.GetPair(&a, &b);
  EXPECT_EQ(a->GetID() * 10 + b->GetID(), 1);
  game.Append(b);
  ASSERT_TRUE(game.PopPair());
  game.GetPair(&a, &b);
  EXPECT_EQ(a->GetID() * 10 + b->GetID(), 23);
  game.Append(b);
  ASSERT_TRUE(game.PopPair());
  game.GetPair(&a, &b);
  EXPECT_EQ(a->GetID() * 10 + b->GetID(), 13);  // the winners, in the order appended
  game.Append(a);
  EXPECT_FALSE(game.PopPair());
  game.GetPair(&a, &b);
  EXPECT_EQ(a->GetID() * 10 + b->GetID(), 13);  // unchanged
  EXPECT_EQ(game.GetSeeding().size(), 4u);
}

TEST_F(Tournament, ContestantHurtStatesAndComputerAnswers) {
  BJCJoiner j;
  j.Init(2, "c");
  std::vector<int> told;
  struct Sink {
    std::vector<int>* out;
    void On(Subject*, int v) { out->push_back(v); }
  } sink{&told};
  j.Attach(j.HPObservers(), make_function_2param_no_return<SubjectObserver>(&sink, &Sink::On));
  j.ResetHP();
  j.Hurt40();
  j.Hurt40();
  EXPECT_EQ(j.GetHP(), 20);
  j.Hurt40();  // 20 - 40
  EXPECT_EQ(j.GetHP(), 0);
  EXPECT_EQ(j.Hurt20(), 0);
  EXPECT_EQ(told, (std::vector<int>{100, 60, 20, 0, 0}));

  // Calls in states that do not take them change nothing.
  j.Choose(1);
  EXPECT_EQ(j.GetState(), BJCJoiner::STATE_IDLE);
  j.BeginChoose();
  j.Choose(2);
  j.Choose(3);
  EXPECT_EQ(j.GetChoice(), 2);
  j.SetAttacker(1);
  // A computer answers 200 + a draw modulo 801 ms later: 200 to 1000.
  for (unsigned seed : {1u, 5u, 9u, 77u, 1234u}) {
    j.Idle();
    j.BeginChoose();
    j.Choose(2);
    plat::srand(seed);
    j.BeginAnswer();
    EXPECT_TRUE(j.GetAnswerTimer().IsEnabled());
    EXPECT_EQ(j.GetAnswerTimer().GetInterval(), 200u + static_cast<unsigned>(plat::CrtRand(seed)() % 801)) << seed;
  }
  j.Idle();
  j.Update(1000);  // the late answer is dropped
  EXPECT_EQ(j.GetState(), BJCJoiner::STATE_IDLE);
  EXPECT_EQ(j.GetAnswer(), 0);

  // The computer's answer is right for draws 0 to 80 of Chance's 101.
  int right = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    plat::srand(seed);
    const bool expectRight = plat::rand() % 101 <= 80;
    for (int attacker : {0, 1}) {
      j.Idle();
      j.BeginChoose();
      j.Choose(1);
      j.SetAttacker(attacker);
      j.BeginAnswer();
      plat::srand(seed);
      j.ComputerAnswer();
      const int want = attacker ? 1 : 2;
      EXPECT_EQ(j.GetAnswer() == want, expectRight) << seed;
    }
    right += expectRight;
  }
  EXPECT_GT(right, 30);
}

// ---------------------------------------------------------------------------
// Bout rules

class TournamentBout : public Tournament {
 protected:
  void SetUp() override { Fresh(); }
  // A new tournament and bout screen (a bout is started only once the last has ended).
  void Fresh() {
    pBout = std::make_unique<RecordingBout>();
    pGame = std::make_unique<CBaoJianChuiGame>();
    pGame->Init();
    pBout->Create(0, &screen, 0, 0);
    pBout->SetEndCallback(make_callback(this, &TournamentBout::OnEnd));
  }
  void OnEnd() { ++ends; }
  // Both choose (left by key, right by hand); 500 ms later the comparison.
  void ChooseBoth(int left, int right) {
    CBaoJianChuiGame& game = *pGame;
    RecordingBout& bout = *pBout;
    BJCJoiner* l = game.GetJoiner(0);
    BJCJoiner* r = game.GetJoiner(1);
    l->Choose(left);
    r->Choose(right);
    bout.GetCompareTimer().Update(500);
  }
  std::unique_ptr<RecordingBout> pBout;
  std::unique_ptr<CBaoJianChuiGame> pGame;
  int ends = 0;
  int kHalf = 500;
};

TEST_F(TournamentBout, ChoicesSetTheRoles) {
  struct Case {
    int left, right;
    int attacker;  // -1 draw
  };
  const Case cases[] = {{1, 2, 1}, {3, 1, 1}, {2, 1, 0}, {1, 3, 0}, {2, 2, -1}};
  for (const Case& c : cases) {
    Fresh();
    CBaoJianChuiGame& game = *pGame;
    RecordingBout& bout = *pBout;
    bout.StartBout(game.GetJoiner(0), game.GetJoiner(1));
    bout.pictures.clear();
    ChooseBoth(c.left, c.right);
    if (c.attacker < 0) {
      EXPECT_EQ(bout.pictures, (std::vector<std::string>{"draw.bmp", "ready.bmp"}));
      EXPECT_EQ(game.GetJoiner(0)->GetState(), BJCJoiner::STATE_CHOOSING);
      EXPECT_EQ(game.GetJoiner(1)->GetState(), BJCJoiner::STATE_CHOOSING);
    } else {
      EXPECT_EQ(bout.GetWinner(), game.GetJoiner(c.attacker)) << c.left << c.right;
      EXPECT_EQ(game.GetJoiner(0)->GetState(), BJCJoiner::STATE_ANSWERING);
    }
  }
}

TEST_F(TournamentBout, PlayerAttackBeforeTheDefenderAnswers) {
  struct Case {
    int defenderAnswer;  // 0: none yet
    int hp;
  };
  for (const Case c : {Case{0, 80}, Case{1, 60}, Case{2, 100}}) {
    Fresh();
    CBaoJianChuiGame& game = *pGame;
    RecordingBout& bout = *pBout;
    bout.StartBout(game.GetJoiner(0), game.GetJoiner(1));
    BJCJoiner* computer = game.GetJoiner(1);
    ChooseBoth(2, 1);  // the player attacks
    if (c.defenderAnswer) computer->Answer(c.defenderAnswer);
    UINT key = kBjcKeyQ, repeat = 0, flags = 0;
    bout.OnKeyDown(&key, &repeat, &flags);
    EXPECT_EQ(computer->GetHP(), c.hp) << c.defenderAnswer;
    int late = 1000;
    bout.Update(&late);  // a late computer answer changes nothing
    EXPECT_EQ(computer->GetHP(), c.hp);
    if (!c.defenderAnswer) EXPECT_EQ(computer->GetAnswer(), 0);
    int exchange = 2000;
    bout.Update(&exchange);
    EXPECT_EQ(computer->GetState(), BJCJoiner::STATE_CHOOSING);
  }
}

TEST_F(TournamentBout, ComputerBoutDecidedAtOnceAndBoutEndsAtZero) {
  // Two computers: the left wins for draws 0 to 50 of 101.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Fresh();
    CBaoJianChuiGame& game = *pGame;
    RecordingBout& bout = *pBout;
    plat::srand(seed);
    const bool leftWins = plat::rand() % 101 <= 50;
    plat::srand(seed);
    const int before = ends;
    bout.StartBout(game.GetJoiner(2), game.GetJoiner(3));
    EXPECT_EQ(ends, before + 1);
    EXPECT_EQ(bout.GetWinner(), game.GetJoiner(leftWins ? 2 : 3));
  }
  // Five undefended hits end a bout with the player's picture.
  Fresh();
  CBaoJianChuiGame& game = *pGame;
  RecordingBout& bout = *pBout;
  bout.StartBout(game.GetJoiner(0), game.GetJoiner(1));
  for (int hit = 0; hit < 5; ++hit) {
    ChooseBoth(2, 1);
    UINT key = kBjcKeyQ, repeat = 0, flags = 0;
    bout.OnKeyDown(&key, &repeat, &flags);
    int exchange = 2000;
    bout.Update(&exchange);
  }
  EXPECT_EQ(game.GetJoiner(1)->GetHP(), 0);
  EXPECT_EQ(bout.GetWinner(), game.GetJoiner(0));
  EXPECT_EQ(bout.GetLoser(), game.GetJoiner(1));
  EXPECT_EQ(bout.pictures.back(), "you_win.bmp");
  EXPECT_FALSE(bout.IsVisible());
  EXPECT_EQ(game.GetJoiner(0)->ChoiceObservers().GetCount(), 1);  // the view's only
}

// ---------------------------------------------------------------------------
// Views, score table, host, referee

TEST_F(Tournament, ViewMirrorsTheLeftAndLeavesAnUnknownCharacterEmpty) {
  CBaoJianChuiGame game;
  game.Init();
  BJCJoinerView view;
  view.Create(0, &screen, 0, 0);
  view.SetJoiner(game.GetJoiner(0), true);
  EXPECT_EQ(view.GetAnim(BJCJoinerView::ANIM_WAIT).m_bMirrored, 1);
  EXPECT_TRUE(view.GetPrompt().IsVisible());
  EXPECT_EQ(view.GetPlate().GetX(), 20);
  view.SetJoiner(game.GetJoiner(1), false);
  EXPECT_EQ(view.GetAnim(BJCJoinerView::ANIM_WAIT).m_bMirrored, 0);
  EXPECT_FALSE(view.GetPrompt().IsVisible());
  EXPECT_EQ(view.GetPlate().GetX(), 587);
  EXPECT_EQ(view.GetCurrent(), &view.GetAnim(BJCJoinerView::ANIM_WAIT));
  BJCJoiner stray;
  stray.Init(7, "");
  view.SetJoiner(&stray, false);
  EXPECT_EQ(view.GetAnim(BJCJoinerView::ANIM_WAIT).GetFrameCount(), 0);
  EXPECT_EQ(game.GetJoiner(1)->StateObservers().GetCount(), 0);
}

// Characters 2 and 4 (ids 1 and 3) throw the hammer across, a flight and a drop:
// the throw shows as their attack starts, and their attack pose stands still on
// the frame it holds while the hammer flies. Characters 1 and 3 strike in person:
// their attack plays from its first frame once they stand at the strike place.
TEST_F(Tournament, CharactersTwoAndFourThrowTheHammer) {
  CBaoJianChuiGame game;
  game.Init();
  for (int id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    BJCJoinerView view;
    view.Create(0, &screen, 0, 0);
    const bool left = id % 2 == 0;
    view.SetJoiner(game.GetJoiner(id), left);
    const bool throws = id == 1 || id == 3;
    EXPECT_EQ(view.GetAttackSequence().GetCount(), throws ? 2 : 3);
    C_DXTGA& attack = view.GetAnim(BJCJoinerView::ANIM_ATTACK);
    ASSERT_GT(attack.GetFrameCount(), 1);
    view.ShowAttack();
    EXPECT_EQ(view.GetHammerThrow().IsVisible() != FALSE, throws);
    EXPECT_EQ(view.GetCurrent(), &attack);
    for (int ms = 0; ms < 350; ms += 50) {
      int step = 50;
      view.Update(&step);
    }
    if (throws) {
      EXPECT_TRUE(attack.IsVisible());
      EXPECT_EQ(attack.GetPlayState(), IMAGELIST_STOPPED);
      EXPECT_EQ(attack.GetCurrentFrame(), 0);
    } else {
      EXPECT_TRUE(attack.IsVisible());
      EXPECT_EQ(attack.GetPlayState(), IMAGELIST_PLAYING);
      EXPECT_EQ(attack.GetX(), left ? 312 : 155);
      EXPECT_LT(attack.GetCurrentFrame(), attack.GetFrameCount() - 1);
    }
  }
}

TEST_F(Tournament, ScoreTableLinesAndCrosses) {
  CBaoJianChuiGame game;
  game.Init();
  CBJCResultDialog table;
  table.Create(0, &screen, 0, 0, game.GetLists(), &game);
  table.AddResult(false);
  table.AddResult(true);
  table.AddResult(false);
  table.AddResult(true);  // a fourth shows nothing more
  std::vector<std::string> shown;
  for (int i = 0; i < CBJCResultDialog::LINE_COUNT; ++i)
    if (table.GetLine(i).IsVisible()) {
      const std::string f = table.GetLine(i).GetFileName();
      shown.push_back(f.substr(f.rfind('\\') + 1) + "@" + std::to_string(table.GetLine(i).GetX()));
    }
  EXPECT_EQ(shown, (std::vector<std::string>{"shang1.bmp@379", "xia1.bmp@218", "xia.bmp@459"}));
  const int children = table.GetChildCount();
  table.AddLoser(game.GetJoiner(2));
  BJCJoiner stranger;
  table.AddLoser(&stranger);
  EXPECT_EQ(table.GetChildCount(), children + 1);
  EXPECT_EQ(table.GetChild(children)->GetX(), 394);
}

TEST_F(Tournament, HostNamesTheContestantsAndTheChampion) {
  CBaoJianChuiGame game;
  game.Init();  // the player has no name
  RecordingBout bout;
  BJCPresenter host;
  host.Init(&bout, &game);
  BJCPresenterView view;
  view.Create(0, &screen, 0, 0, &host);
  host.Say(656, host.NamesLine(656));
  EXPECT_EQ(view.GetText().GetText(), std::string("names <|party text 660|party text 659|party text 658>"));
  EXPECT_EQ(view.GetLineTimer().GetInterval(), 2000u);
  EXPECT_EQ(view.ShowNext(), 0);  // nothing queued
  int t = 2000;
  view.Update(&t);
  EXPECT_FALSE(view.IsLineShown());
  host.SayClosing();  // no winner yet: an empty name
  EXPECT_EQ(view.GetText().GetText(), std::string("champion <>"));
  EXPECT_EQ(view.GetLineTimer().GetInterval(), 4000u);
}

TEST_F(Tournament, RefereeResolvesWhenTheAttackerAnswersEvenDefend) {
  BJCJoiner a, b;
  a.Init(0, "a");
  b.Init(0, "b");  // no answer timers: both answer by hand
  BJCFightManager referee;
  referee.Start(&a, &b);
  for (int exchange = 0; exchange < 5; ++exchange) {
    a.Choose(2);
    b.Choose(1);
    referee.Update(999);
    EXPECT_EQ(a.GetState(), BJCJoiner::STATE_CHOSEN);
    referee.Update(1);
    BJCJoiner *att = nullptr, *def = nullptr;
    referee.GetRoles(&att, &def);
    ASSERT_EQ(att, &a);
    a.Answer(2);  // the attacker defends: the undefended defender still loses 20
    EXPECT_EQ(b.GetHP(), 80 - 20 * exchange);
    if (exchange < 4) {
      EXPECT_EQ(a.GetState(), BJCJoiner::STATE_CHOOSING);  // the next round at once
      b.Answer(1);  // too late: dropped
      EXPECT_EQ(b.GetAnswer(), 0);
    }
  }
  EXPECT_EQ(referee.GetWinner(), &a);
  EXPECT_EQ(a.ChoiceObservers().GetCount(), 0);
}

// ---------------------------------------------------------------------------
// A whole tournament, run modally as the hall runs it

TEST_F(Tournament, APlayerChampionWinsTheFinalAndThePrize) {
  g_MainNpc.SetName("me");
  plat::srand(7);
  CBaoJianChuiGameDialog dlg;
  dlg.Create(0, &screen, 0, 0);
  const TournamentLog log = Run(dlg, true);
  EXPECT_FALSE(m_bBoundHit) << "the run was stuck";
  EXPECT_EQ(log.exitResult, 0);
  EXPECT_EQ(log.playerHits, 0);
  CheckHost(log);
  CheckShowings(log, dlg.GetGame());
  ASSERT_EQ(log.showings.size(), 4u);
  // Bout 2 was decided at once: its table came right after the one before it, no
  // picture between; the player played the final on the left.
  EXPECT_EQ(log.showings[2].start, log.showings[1].end);
  EXPECT_EQ(log.showings[2].picturesBefore, 0);
  EXPECT_GT(log.showings[1].picturesBefore, 2);
  EXPECT_GT(log.showings[3].picturesBefore, 2);
  EXPECT_EQ(log.showings[2].first, dlg.GetGame().GetJoiner(0));
  EXPECT_EQ(dlg.GetBout().GetWinner(), dlg.GetGame().GetJoiner(0));
  EXPECT_EQ(dlg.GetScoreTable().GetResults(), (std::vector<BYTE>{1, log.showings[2].second == dlg.GetGame().GetJoiner(2) ? BYTE(1) : BYTE(0), 1}));
  EXPECT_EQ(dlg.GetHostView().GetText().GetText(), std::string("champion <me>"));
  // The prize.
  EXPECT_EQ(g_MainNpc.GetMoney(), 10000);
  ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
  EXPECT_EQ(PropertyAnimationRuns()[0], (std::vector<C_PlayPropertyAnimation::Item>{{PROPERTY_ANI_MONEY, 1, 10000}}));
  ASSERT_EQ(g_MainNpc.m_aCard.size(), 1u);
  const CCardCalcData& card = g_MainNpc.m_aCard[0];
  EXPECT_TRUE(card.GetKind() == 1 || card.GetKind() == 2) << card.GetKind();
  EXPECT_LE(card.GetLevel(), 98);
}

TEST_F(Tournament, APlayerWhoLosesBoutOneGetsNothing) {
  g_MainNpc.SetName("me");
  plat::srand(11);
  CBaoJianChuiGameDialog dlg;
  dlg.Create(0, &screen, 0, 0);
  const TournamentLog log = Run(dlg, false);
  EXPECT_FALSE(m_bBoundHit) << "the run was stuck";
  EXPECT_EQ(log.exitResult, 0);
  CheckHost(log);
  CheckShowings(log, dlg.GetGame());
  ASSERT_EQ(log.showings.size(), 4u);
  EXPECT_EQ(dlg.GetScoreTable().GetResults()[0], 0);  // the right, the computer, won bout 1
  // Bout 2 and the final were decided at once: the tables came one after another.
  for (int k = 2; k < 4; ++k) {
    EXPECT_EQ(log.showings[static_cast<std::size_t>(k)].start, log.showings[static_cast<std::size_t>(k) - 1].end) << k;
    EXPECT_EQ(log.showings[static_cast<std::size_t>(k)].picturesBefore, 0) << k;
  }
  BJCJoiner* champion = dlg.GetBout().GetWinner();
  ASSERT_NE(champion, nullptr);
  EXPECT_NE(champion->GetID(), 0);
  EXPECT_EQ(dlg.GetHostView().GetText().GetText(), "champion <" + champion->GetName() + ">");
  EXPECT_EQ(g_MainNpc.GetMoney(), 0);
  EXPECT_TRUE(PropertyAnimationRuns().empty());
  EXPECT_TRUE(g_MainNpc.m_aCard.empty());
}

// ---------------------------------------------------------------------------
// The launcher

// Keys 1 to 4 (scan codes 2 to 5) start the eating contest, the tournament, the
// quiz and the hall at (80, 60), which starts the quiz with Enter; each game is
// ended once it is on top, and the launcher takes the next key.
TEST_F(Tournament, LauncherKeysStartEachGameAndTheLauncherComesBack) {
  m_nWorkMs = 50;
  COqeTestDialog launcher;
  launcher.Create(0, &screen, 0, 0);
  EXPECT_EQ(launcher.GetButton(1).GetX(), 200);
  EXPECT_EQ(launcher.GetButton(1).GetY(), 200);
  std::vector<std::string> started;
  POINT hallAt{-1, -1};
  int next = 0;
  bool tapped = false;  // one key per return to the launcher
  Script(
      [&](C_BaseWnd* top, int age) {
        ReleasePending();
        if (As<CPlayBmpDlg>(top)) {
          if (age == 3) TapKey(kBjcKeyEnter);
          return;
        }
        if (top == &launcher) {
          if (tapped || age < 3) return;
          tapped = true;
          if (next < 4)
            TapKey(2 + next++);
          else
            launcher.EndDialog(0);
          return;
        }
        tapped = false;
        if (auto* hall = As<CFNGameMainDialog>(top)) {
          if (started.empty() || started.back() != "hall") {
            started.push_back("hall");
            hallAt = POINT{hall->GetX(), hall->GetY()};
          }
          if (!hall->IsIntroRunning() && age % 10 == 5) TapKey(kBjcKeyEnter);  // the selection: the quiz
          return;
        }
        const char* game = As<CDelicaciesGame>(top) ? "eating" : As<CBaoJianChuiGameDialog>(top) ? "tournament"
                           : As<CWenDaGameDialog>(top)  ? "quiz" : nullptr;
        if (!game || age < 2) return;
        started.push_back(game);
        As<C_DXDialog>(top)->EndDialog(-1);
      },
      4000);
  EXPECT_EQ(launcher.DoModal(), 0);
  Script(nullptr);
  ReleasePending();
  EXPECT_FALSE(m_bBoundHit) << "a run was stuck";
  EXPECT_EQ(started, (std::vector<std::string>{"eating", "tournament", "quiz", "hall", "quiz"}));
  EXPECT_EQ(hallAt.x, 80);
  EXPECT_EQ(hallAt.y, 60);
}

}  // namespace
}  // namespace partytest
