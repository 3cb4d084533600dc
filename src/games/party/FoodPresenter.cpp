/*
 * Turns moments of the eating contest into spoken lines: a call picks a string number, loads its
 * text, fills in names or a seat number where needed, and hands both to Say, which passes them to
 * the one listener. Names are read from the rule at the moment of speaking, so the rule has to be
 * set and its seats filled before the contestants are introduced.
 */
#include "games/party/FoodPresenter.h"

#include "data/LanguageText.h"
#include "data/TextFormat.h"
#include "games/party/DelicaciesGameRule.h"
#include "platform/Rand.h"

namespace {

constexpr int kPresenterNoodles = 602;
constexpr int kPresenterIceCream = 606;
constexpr int kPresenterHamburger = 612;

std::string PresenterText(int line) { return LoadResString(static_cast<UINT>(line)); }

}  // namespace

void Presenter::Say(int line, std::string text) {
  if (m_pListener) (*m_pListener)(line, std::move(text));
}

// Gives an empty name when no rule is set or the seat is vacant, so the line can still be
// formatted and spoken.
std::string Presenter::SeatName(int seat) const {
  FoodGameJoiner* joiner = m_pRule ? m_pRule->GetSeat(seat) : nullptr;
  return joiner ? joiner->GetName() : std::string();
}

void Presenter::SayWelcome() { Say(kLineWelcome, PresenterText(kLineWelcome)); }

void Presenter::SayContestants() {
  Say(kLineContestants, FormatResText(PresenterText(kLineContestants), {SeatName(0), SeatName(1), SeatName(2)}));
}

void Presenter::SayRule1() { Say(kLineRule1, PresenterText(kLineRule1)); }
void Presenter::SayRule2() { Say(kLineRule2, PresenterText(kLineRule2)); }
void Presenter::SayRule3() { Say(kLineRule3, PresenterText(kLineRule3)); }
void Presenter::SayStart() { Say(kLineStart, PresenterText(kLineStart)); }

void Presenter::Comment(int first, unsigned formats, int seat) {
  const int pick = plat::rand() % 3;
  const int line = first + pick;
  std::string text = PresenterText(line);
  if (formats & (1u << pick)) text = FormatResText(text, {static_cast<long long>(seat) + 1});
  Say(line, std::move(text));
}

// 602 and 603 name the seat; 604 does not.
void Presenter::CommentNoodles(int seat) { Comment(kPresenterNoodles, 0b011, seat); }
// 606 names the seat.
void Presenter::CommentIceCream(int seat) { Comment(kPresenterIceCream, 0b001, seat); }
// 613 names the seat.
void Presenter::CommentHamburger(int seat) { Comment(kPresenterHamburger, 0b010, seat); }

void Presenter::SayLastOneWins() {
  std::string name;
  // The first seat in state WIN gives the name; without a winner the line is still spoken, with an
  // empty name.
  for (int seat = 0; seat < CDelicaciesGameRule::kSeats; ++seat) {
    FoodGameJoiner* joiner = m_pRule ? m_pRule->GetSeat(seat) : nullptr;
    if (joiner && joiner->GetStateId() == FoodGameJoinerState::WIN) {
      name = joiner->GetName();
      break;
    }
  }
  Say(kLineLastOneWins, FormatResText(PresenterText(kLineLastOneWins), {name}));
}

void Presenter::SayTimeUp() {
  FoodGameJoiner* top = m_pRule ? m_pRule->FindTopEater() : nullptr;
  Say(kLineTimeUp, FormatResText(PresenterText(kTextTimeUp), {top ? top->GetName() : std::string()}));
}
