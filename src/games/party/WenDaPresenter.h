// The quiz's host: WenDaPresenter turns the quiz's events into numbered lines (the
// number being the text's string number), and WenDaPresenterView shows the host
// with a speech bubble, queues the lines and shows them one after another, each for
// a time that depends on its number. It calls back once the introduction (line
// 632) or the closing announcement (643 or 644) has been shown.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/Callback.h"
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

class WenDaPresenterView : public C_DXDialog {
 public:
  enum : int { kLineIntroLast = 632 };

  WenDaPresenterView() = default;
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

  bool AddLine(int number, std::string text);
  // The first queued line when nothing is shown: 4000 ms for 643 and 644, else 2000.
  void ShowNextIfIdle();
  // The first queued line at once: 2000 ms for 632, else 5000.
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
