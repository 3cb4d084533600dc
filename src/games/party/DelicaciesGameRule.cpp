/*
 * Referees the contest through flags and timers. Each move or stop of the dish line recomputes one
 * take flag per seat; a take, by the player or by a computer's chance, gets the dish from the
 * line, and 500 ms later Bite draws its outcome and passes it to the contestant and the host. The
 * clock's ticks check for a winner, and End moves the state on so that later ticks check nothing.
 * Init must come before Start.
 */
#include "games/party/DelicaciesGameRule.h"

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "games/party/PartyChance.h"

namespace {

constexpr UINT kRuleComputer1Name = 658;
constexpr UINT kRuleComputer2Name = 659;

// The player's outcome weights (noodles, hamburger, ice cream) up to a charm.
struct FoodCharmWeights {
  int upToCharm;
  int noodles, hamburger, iceCream;
};
// Rows stand in rising order of charm and the first that fits is used: 500 gives 70/20/10, 501
// gives 60/30/10, and above 3000 the separate high row applies.
constexpr FoodCharmWeights kFoodCharmWeights[] = {{500, 70, 20, 10}, {3000, 60, 30, 10}};
constexpr FoodCharmWeights kFoodHighCharmWeights = {0, 50, 40, 10};

}  // namespace

// ---------------------------------------------------------------------------
// CTakeFoodCalc

CTakeFoodCalc::CTakeFoodCalc() : m_Change{{NOODLES, 25}, {HAMBURGER, 0}, {ICE_CREAM, -10}} {}

// The weights go in by the order of the outcome constants, since the picked index serves as the
// outcome. Noodles then add 25 to the fullness, a hamburger 0, and ice cream takes 10 off.
TakeResult CTakeFoodCalc::Draw(int noodles, int hamburger, int iceCream) const {
  CWeightedPick pick;
  pick.Add(noodles);
  pick.Add(hamburger);
  pick.Add(iceCream);
  TakeResult result;
  result.outcome = pick.Pick();
  const auto it = m_Change.find(result.outcome);
  result.change = it == m_Change.end() ? 0 : it->second;
  return result;
}

TakeResult CTakeFoodCalc::ForPlayer(int charm) const {
  FoodCharmWeights w = kFoodHighCharmWeights;
  for (const FoodCharmWeights& row : kFoodCharmWeights) {
    if (charm <= row.upToCharm) {
      w = row;
      break;
    }
  }
  return Draw(w.noodles, w.hamburger, w.iceCream);
}

TakeResult CTakeFoodCalc::ForComputer(int type) const {
  if (type == 1) return Draw(70, 20, 10);
  if (type == 2 || type == 3) return Draw(50, 30, 20);
  return TakeResult{-1, 0};
}

// ---------------------------------------------------------------------------
// CDelicaciesGameRule

void CDelicaciesGameRule::Init() {
  for (KX::SimpleTrigger& take : m_aTake) take.m_bFired = false;
  auto player = std::make_unique<FoodGamePlayer>();
  player->Init(g_MainNpc.GetName(), g_MainNpc.GetCharm());
  m_apSeat[0] = std::move(player);
  auto first = std::make_unique<FoodGameComputer>();
  first->FoodGameJoiner::Init(LoadResString(kRuleComputer1Name), 1);
  m_apSeat[1] = std::move(first);
  auto second = std::make_unique<FoodGameComputer>();
  second->FoodGameJoiner::Init(LoadResString(kRuleComputer2Name), 2);
  m_apSeat[2] = std::move(second);
  m_Presenter.SetRule(this);
}

void CDelicaciesGameRule::Start() {
  m_nState = STATE_RUNNING;
  m_Clock.Start();
  m_Carrier.Start();
  m_Clock.SetTickCallback(make_callback(this, &CDelicaciesGameRule::OnClockTick));
  m_Carrier.SetMovedCallback(make_callback(this, &CDelicaciesGameRule::OnCarrierMoved));
  m_Carrier.SetStoppedCallback(make_callback(this, &CDelicaciesGameRule::OnCarrierStopped));
}

// The clock and the line come first, as their callbacks can end the contest or change the take
// flags; the state is looked at only after them. Contestants go on updating in every state.
void CDelicaciesGameRule::Update(unsigned elapsed) {
  m_Clock.Update(elapsed);
  m_Carrier.Update(elapsed);
  for (auto& seat : m_apSeat)
    if (seat) seat->Update(elapsed);
  if (m_nState != STATE_RUNNING) return;
  // A computer whose chance fails tries again next frame while its flag stands.
  const float chances[kSeats] = {0.0f, kComputer1Chance, kComputer2Chance};
  for (int seat = 1; seat < kSeats; ++seat) {
    if (!m_aTake[seat].m_bFired || !m_apSeat[seat] || !Chance(chances[seat])) continue;
    Take(m_apSeat[seat]->GetId());
    m_aTake[seat].m_bFired = false;
  }
}

// Sets and clears: a flag stands only if the line is stopped, the contestant waits and a dish is
// there. Dish places count from 1, so seat 0 looks at place 1.
void CDelicaciesGameRule::UpdateTriggers() {
  const bool stopped = m_Carrier.GetState() == FoodCarrier::STOPPED;
  for (int seat = 0; seat < kSeats; ++seat) {
    m_aTake[seat].m_bFired = stopped && m_apSeat[seat] &&
                             m_apSeat[seat]->GetStateId() == FoodGameJoinerState::WAITING &&
                             m_Carrier.HasDish(seat + 1);
  }
}

bool CDelicaciesGameRule::CanTake(int id) const {
  const int seat = IndexOfJoiner(id);
  return seat >= 0 && m_aTake[seat].m_bFired;
}

// Ids double as table and timer indexes here, so they must stay 0 to 2. If the line gives no dish,
// no bite is timed.
void CDelicaciesGameRule::Take(int id) {
  using Handler = int (CDelicaciesGameRule::*)(unsigned, unsigned);
  static constexpr Handler kBite[kSeats] = {&CDelicaciesGameRule::BitePlayer, &CDelicaciesGameRule::BiteComputer1,
                                            &CDelicaciesGameRule::BiteComputer2};
  if (id < 0 || id >= kSeats) return;
  if (!m_Carrier.TakeFood(id + 1)) return;
  m_Carrier.GetBiteTimer(id).Set(kBiteDelayMs, false, this, kBite[id], true);
}

// The player's outcome depends on his charm, a computer's on its id, which serves as its type. The
// host comments by seat, so the id is translated first.
int CDelicaciesGameRule::Bite(int id) {
  const CTakeFoodCalc calc;
  FoodGameJoiner* joiner = GetJoiner(id);
  if (joiner == nullptr) return 0;
  TakeResult result = id == 0 ? calc.ForPlayer(joiner->GetValue()) : calc.ForComputer(id);
  joiner->Eat(&result);
  const int seat = IndexOfJoiner(id);
  switch (result.outcome) {
    case CTakeFoodCalc::NOODLES: m_Presenter.CommentNoodles(seat); break;
    case CTakeFoodCalc::HAMBURGER: m_Presenter.CommentHamburger(seat); break;
    case CTakeFoodCalc::ICE_CREAM: m_Presenter.CommentIceCream(seat); break;
    default: break;
  }
  return 0;
}

void CDelicaciesGameRule::OnClockTick() {
  if (m_nState == STATE_RUNNING) CheckEnd();
}

// The last one left is looked for first, so when both endings fall on the same tick, that one
// decides the winner and the host's line.
void CDelicaciesGameRule::CheckEnd() {
  if (CheckOneLeft()) {
    m_Presenter.SayLastOneWins();
    End();
  } else if (CheckTimeUp()) {
    m_Presenter.SayTimeUp();
    End();
  }
}

// With nobody left the result is also true but no winner is set, so the contest can end without
// one.
bool CDelicaciesGameRule::CheckOneLeft() {
  int left = 0;
  FoodGameJoiner* last = nullptr;
  for (auto& seat : m_apSeat) {
    if (seat && seat->GetStateId() != FoodGameJoinerState::LOSE) {
      ++left;
      last = seat.get();
    }
  }
  if (left == 1 && last->GetStateId() != FoodGameJoinerState::WIN) {
    m_pWinner = last;
    last->Win();
  }
  return left <= 1;
}

// The limit must be passed, not just reached: a count of 60 goes on and 61 ends the contest, even
// if nobody has eaten and there is no winner.
bool CDelicaciesGameRule::CheckTimeUp() {
  if (m_Clock.GetCount() <= kContestSeconds) return false;
  FoodGameJoiner* top = FindTopEater();
  if (top && top->GetStateId() != FoodGameJoinerState::WIN) {
    m_pWinner = top;
    top->Win();
  }
  return true;
}

// Only a strictly higher count replaces the leader, so a tie goes to the lower seat: 5, 7 and 7
// dishes give seat 1.
FoodGameJoiner* CDelicaciesGameRule::FindTopEater() const {
  FoodGameJoiner* top = nullptr;
  int most = 0;
  for (const auto& seat : m_apSeat) {
    if (!seat || seat->GetStateId() == FoodGameJoinerState::LOSE) continue;
    if (seat->GetDishes() > most) {
      most = seat->GetDishes();
      top = seat.get();
    }
  }
  return top;
}

// The state changes before the callback, so an owner who asks from inside it already sees
// STATE_OVER.
void CDelicaciesGameRule::End() {
  m_nState = STATE_OVER;
  if (m_pEnd) (*m_pEnd)();
}

FoodGameJoiner* CDelicaciesGameRule::GetJoiner(int id) const {
  const int seat = IndexOfJoiner(id);
  return seat >= 0 ? m_apSeat[seat].get() : nullptr;
}

int CDelicaciesGameRule::IndexOfJoiner(int id) const {
  for (int seat = 0; seat < kSeats; ++seat)
    if (m_apSeat[seat] && m_apSeat[seat]->GetId() == id) return seat;
  return -1;
}

FoodGameJoiner* CDelicaciesGameRule::GetSeat(int seat) const {
  return seat >= 0 && seat < kSeats ? m_apSeat[seat].get() : nullptr;
}
