// The quiz's host: WenDaPresenter turns the quiz's events into numbered lines (the
// number being the text's string number), and WenDaPresenterView shows the host
// with a speech bubble, queues the lines and shows them one after another, each for
// a time that depends on its number. It calls back once the introduction (line
// 632) or the closing announcement (643 or 644) has been shown. Another game's
// host shows its lines the same way with its own line numbers.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/Callback.h"
#include "ui/KXTimer.h"

class WenDaPresenter {
 public:
  using SayHandler = function_2param_interface<int, std::string, bool>;
  enum : int { kLinePlayerWins = 643, kLineComputerWins = 644 };

  WenDaPresenter() = default;
  virtual ~WenDaPresenter() = default;
  WenDaPresenter(const WenDaPresenter&) = delete;
  WenDaPresenter& operator=(const WenDaPresenter&) = delete;

  template <class T>
  void SetSayHandler(T* view, bool (T::*member)(int, std::string)) {
    m_pSay.reset(make_function_2param<SayHandler>(view, member));
  }
  void Say(int number, const std::string& text);
  void PlayerWins();
  void ComputerWins();
  void OnRight() {}
  void OnWrong() {}

 private:
  owning_ptr<SayHandler> m_pSay;
};

// The line numbers a host view times its lines by: after the lines from quickFirst
// to quickLast the next one follows at once at the full time; introLast ends the
// introduction and the two closing lines end the game.
struct HostLineNumbers {
  int quickFirst, quickLast, introLast, closingA, closingB;
};

class WenDaPresenterView : public C_DXDialog {
 public:
  enum : int { kLineIntroLast = 632 };

  WenDaPresenterView() = default;
  // A host view of another game, with that game's line numbers.
  explicit WenDaPresenterView(const HostLineNumbers& numbers) : m_Numbers(numbers) {}
  ~WenDaPresenterView() override = default;
  using C_DXDialog::Create;

  // The host picture at (x, y), the bubble at (x - 160, y + 20) and the line text at
  // (x - 113, y + 62). Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, WenDaPresenter* host);
  // The children move by the same offset; the host picture stands at (x, y).
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;

  // Owned by the view.
  void SetAfterIntro(callback_base* callback) { m_pAfterIntro.reset(callback); }
  void SetAfterClosing(callback_base* callback) { m_pAfterClosing.reset(callback); }

  // Queues the line and shows it when nothing is shown.
  bool AddLine(int number, std::string text);
  // Queues the line only.
  void QueueLine(int number, std::string text) { m_Lines.emplace_back(number, std::move(text)); }
  // The first queued line when nothing is shown: 4000 ms for the closing lines
  // (643 and 644 in the quiz), else 2000.
  void ShowNextIfIdle();
  // The first queued line at once: 2000 ms for the introduction's last (632), else 5000.
  void ShowNextLine();
  int OnLineTimer(unsigned extra, unsigned total);

  int GetCurrentLine() const { return m_nCurrentLine; }
  bool IsLineShown() const { return m_Text.IsVisible() != 0; }
  std::size_t GetQueued() const { return m_Lines.size(); }
  KX::Timer& GetLineTimer() { return m_LineTimer; }
  C_DXTGA& GetHostPicture() { return m_Host; }
  C_DXTGA& GetBubble() { return m_Bubble; }
  C_DXStaticText& GetText() { return m_Text; }

 private:
  void ShowFront(unsigned ms);
  bool IsClosing(int number) const { return number == m_Numbers.closingA || number == m_Numbers.closingB; }

  HostLineNumbers m_Numbers{629, 630, kLineIntroLast, WenDaPresenter::kLinePlayerWins,
                            WenDaPresenter::kLineComputerWins};
  owning_ptr<callback_base> m_pAfterIntro;
  owning_ptr<callback_base> m_pAfterClosing;
  WenDaPresenter* m_pHost = nullptr;
  C_DXTGA m_Host;
  C_DXTGA m_Bubble;
  C_DXStaticText m_Text;
  KX::Timer m_LineTimer;
  std::deque<std::pair<int, std::string>> m_Lines;
  int m_nCurrentLine = 0;
};
