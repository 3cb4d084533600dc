// The host of the party games: PartyHost hands the lines a game has the host say,
// each with its number (the text's string number), to a say handler; PartyHostView
// is the host's window, which shows the host with a speech bubble, queues the
// lines and shows them one after another, each for a time that depends on its
// number, and calls back once the introduction or the closing has been shown. Each
// game names its own line numbers.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/Callback.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/KXTimer.h"

class PartyHost {
 public:
  using SayHandler = function_2param_interface<int, std::string, bool>;

  PartyHost() = default;
  virtual ~PartyHost() = default;
  PartyHost(const PartyHost&) = delete;
  PartyHost& operator=(const PartyHost&) = delete;

  template <class T>
  void SetSayHandler(T* view, bool (T::*member)(int, std::string)) {
    m_pSay.reset(make_function_2param<SayHandler>(view, member));
  }
  // Without a handler nothing.
  void Say(int number, const std::string& text);

 private:
  owning_ptr<SayHandler> m_pSay;
};

// The line numbers a host view times its lines by: after the lines from quickFirst
// to quickLast the next one follows at once at the full time; introLast ends the
// introduction and the two closing lines end the game.
struct HostLineNumbers {
  int quickFirst, quickLast, introLast, closingA, closingB;
};

// Where a game's host view puts its line text: this far below the host picture's
// top, and whether the text reports to the view.
struct HostTextPlace {
  int dy;
  bool notifiesView;
};

class PartyHostView : public C_DXDialog {
 public:
  PartyHostView(const HostLineNumbers& numbers, const HostTextPlace& text) : m_Numbers(numbers), m_TextPlace(text) {}
  ~PartyHostView() override = default;
  using C_DXDialog::Create;

  // The host picture at (x, y), the bubble at (x - 160, y + 20) and the line text at
  // (x - 113, y + the text's place); the host, when given, says its lines to this
  // view. Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, PartyHost* host);
  // The host picture moves with the window.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;

  // Owned by the view.
  void SetAfterIntro(callback_base* callback) { m_pAfterIntro.reset(callback); }
  void SetAfterClosing(callback_base* callback) { m_pAfterClosing.reset(callback); }

  // Queues the line and shows it when nothing is shown.
  bool AddLine(int number, std::string text);
  // Queues the line only.
  void QueueLine(int number, std::string text) { m_Lines.emplace_back(number, std::move(text)); }
  // The first queued line when nothing is shown: 4000 ms for the closing lines, else 2000.
  void ShowNextIfIdle();
  // The first queued line at once: 2000 ms for the introduction's last, else 5000;
  // 0 when none waits.
  int ShowNext();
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

  HostLineNumbers m_Numbers;
  HostTextPlace m_TextPlace;
  owning_ptr<callback_base> m_pAfterIntro;
  owning_ptr<callback_base> m_pAfterClosing;
  C_DXTGA m_Host;
  C_DXTGA m_Bubble;
  C_DXStaticText m_Text;
  KX::Timer m_LineTimer;
  std::deque<std::pair<int, std::string>> m_Lines;
  int m_nCurrentLine = 0;
};
