// Presenter: the show host's script of the eating contest. It decides what the
// host says (six opening lines, a random comment after every bite, one closing
// line) and hands each line, as its number and text, to the host view listening.
// Texts come from the resource library by number; the line number is the string
// number drawn, except the time-up line 619, whose text is string 624.
#pragma once

#include <string>

#include "engine/Callback.h"

class CDelicaciesGameRule;

class Presenter {
 public:
  using Listener = function_2param_interface<int, std::string, bool>;
  enum : int {
    kLineWelcome = 596,
    kLineContestants = 597,
    kLineRule1 = 598,
    kLineRule2 = 599,
    kLineRule3 = 600,
    kLineStart = 601,
    kLineLastOneWins = 618,
    kLineTimeUp = 619,
    kTextTimeUp = 624,
  };

  Presenter() = default;
  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void SetRule(CDelicaciesGameRule* rule) { m_pRule = rule; }
  // Owned; replaces (and deletes) the previous listener.
  template <class T>
  void SetListener(T* view, bool (T::*member)(int, std::string)) {
    m_pListener.reset(make_function_2param<Listener>(view, member));
  }
  // Dropped when nobody listens.
  void Say(int line, std::string text);

  void SayWelcome();
  void SayContestants();
  void SayRule1();
  void SayRule2();
  void SayRule3();
  void SayStart();
  // The comments on a bite of the contestant in `seat` (0 to 2); the texts count
  // seats from 1.
  void CommentNoodles(int seat);
  void CommentIceCream(int seat);
  void CommentHamburger(int seat);
  void SayLastOneWins();
  void SayTimeUp();

 private:
  std::string SeatName(int seat) const;
  // One of three lines from `first`, drawn; the texts of `formats` (a bit per line)
  // get the seat number.
  void Comment(int first, unsigned formats, int seat);

  CDelicaciesGameRule* m_pRule = nullptr;
  owning_ptr<Listener> m_pListener;
};
