// The rock-paper-scissors host: BJCPresenter composes the host's numbered lines
// (the number is the text's string number; some lines are formats filled with
// contestant names) and hands them to a say handler; BJCPresenterView is the
// host's window, which queues the lines and shows them one after another, each
// for a time that depends on its number, and calls back once the opening (line
// 654) or the closing (line 655) has been shown.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/Callback.h"
#include "ui/KXTimer.h"

class CBaoJianChuiGame;
class CBaoJianChuiGameUI;

class BJCPresenter {
 public:
  using SayHandler = function_2param_interface<int, std::string, bool>;
  enum : int {
    kLineWelcome = 650, kLineSecond = 651, kLineFourth = 652, kLineFifth = 653, kLineOpeningLast = 654,
    kLineClosing = 655, kLineNames = 656
  };

  BJCPresenter() = default;
  virtual ~BJCPresenter() = default;
  BJCPresenter(const BJCPresenter&) = delete;
  BJCPresenter& operator=(const BJCPresenter&) = delete;

  void Init(CBaoJianChuiGameUI* bout, CBaoJianChuiGame* game) {
    m_pBout = bout;
    m_pGame = game;
  }
  template <class T>
  void SetSayHandler(T* view, bool (T::*member)(int, std::string)) {
    m_pSay.reset(make_function_2param<SayHandler>(view, member));
  }
  // Without a handler nothing.
  void Say(int number, const std::string& text);
  // Text 655 with the name of the bout screen's winner.
  void SayClosing();
  // Text 656 with the names of contestants 0 to 3 (the opening's third line).
  std::string NamesLine(int textNumber) const;
  void SayOpening1();
  void SayOpening2();
  void SayOpening3();
  void SayOpening4();
  void SayOpening5();

 private:
  owning_ptr<SayHandler> m_pSay;
  CBaoJianChuiGameUI* m_pBout = nullptr;
  CBaoJianChuiGame* m_pGame = nullptr;
};

class BJCPresenterView : public C_DXDialog {
 public:
  BJCPresenterView() = default;
  ~BJCPresenterView() override = default;
  using C_DXDialog::Create;

  // Returns 1.
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, BJCPresenter* presenter);
  // The host picture moves with the window.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;

  // Owned.
  void SetOpeningEndCallback(callback_base* callback) { m_pOpeningEnd.reset(callback); }
  void SetClosingEndCallback(callback_base* callback) { m_pClosingEnd.reset(callback); }

  bool OnSay(int number, std::string text);
  // The first queued line at once (2000 ms for 654, else 5000); 0 when none waits.
  int ShowNext();
  // The first queued line when no line is timed (4000 ms for 655, else 2000).
  void ShowNextIfIdle();
  int OnLineTimer(unsigned, unsigned);

  int GetCurrentLine() const { return m_nCurrentLine; }
  bool IsLineShown() const { return m_Text.IsVisible() != 0; }
  std::size_t GetQueued() const { return m_Lines.size(); }
  KX::Timer& GetLineTimer() { return m_LineTimer; }
  C_DXTGA& GetHostPicture() { return m_Host; }
  C_DXTGA& GetFrame() { return m_Frame; }
  C_DXStaticText& GetText() { return m_Text; }

 private:
  void ShowFront(unsigned ms);

  owning_ptr<callback_base> m_pOpeningEnd;
  owning_ptr<callback_base> m_pClosingEnd;
  BJCPresenter* m_pPresenter = nullptr;
  C_DXTGA m_Host;
  C_DXTGA m_Frame;
  C_DXStaticText m_Text;
  KX::Timer m_LineTimer;
  std::deque<std::pair<int, std::string>> m_Lines;
  int m_nCurrentLine = 0;
};
