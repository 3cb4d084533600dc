// The rock-paper-scissors tournament: its pairing and contestants, the bout
// rules as tables (pictures recorded instead of shown), the score table's lines
// and crosses, the host's lines and the window-less referee.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartyTestWorld.h"
#include "fixtures/BaoJianChuiArt.h"
#include "games/party/BJCFightManager.h"
#include "games/party/BaoJianChuiGameDialog.h"

namespace partytest {
namespace {

constexpr int kBjcKeyQ = 16;

class Tournament : public PartyWorld {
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
  j.BeginAnswer();
  EXPECT_TRUE(j.GetAnswerTimer().IsEnabled());
  const unsigned delay = j.GetAnswerTimer().GetInterval();
  EXPECT_GE(delay, 200u);
  EXPECT_LE(delay, 1000u);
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

}  // namespace
}  // namespace partytest
