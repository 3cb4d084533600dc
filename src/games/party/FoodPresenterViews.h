// The eating contest's host views. FoodPresenterView is the big host who walks in
// for the six opening lines (the party host view with the contest's line numbers)
// and calls back when line 601 has been shown. CPresenterView is the small host in
// the top-left corner during the contest: it shows each comment for 2000 ms and
// the closing line for 100000 ms in its speech box, a CWordsPanel.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "games/party/PartyHostView.h"
#include "ui/KXTimer.h"

class Presenter;

// A speech frame with a text box.
class CWordsPanel : public C_DXDialog {
 public:
  CWordsPanel() = default;
  ~CWordsPanel() override = default;

  // The frame at (x, y), the text in a 184 by 91 box at (x + 81, y + 29). Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void SetText(const std::string& text) { m_Text.SetText(text.c_str()); }

  C_DXBitmap& GetFrame() { return m_Frame; }
  C_DXStaticText& GetText() { return m_Text; }

 private:
  C_DXBitmap m_Frame;
  C_DXStaticText m_Text;
};

class CPresenterView : public C_DXDialog {
 public:
  static constexpr unsigned kLineMs = 2000;
  static constexpr unsigned kClosingMs = 100000;

  CPresenterView() = default;
  ~CPresenterView() override = default;

  // The host animation at (x, y), the speech box at (127, 42). Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;

  // Queues the line and shows it when no line is showing; returns true.
  bool OnSay(int line, std::string text);
  void ShowNext();
  int OnLineTimer(unsigned extra, unsigned total);

  CWordsPanel& GetWords() { return m_Words; }
  C_DXTGA& GetHost() { return m_Host; }
  KX::Timer& GetLineTimer() { return m_LineTimer; }
  std::size_t GetQueued() const { return m_Lines.size(); }
  // The number of the line showing, 0 when the box is hidden.
  int GetShownLine() const { return m_Words.IsVisible() ? m_nShown : 0; }

 private:
  C_DXTGA m_Host;
  CWordsPanel m_Words;
  std::deque<std::pair<int, std::string>> m_Lines;
  KX::Timer m_LineTimer;
  int m_nShown = 0;
};

class FoodPresenterView : public PartyHostView {
 public:
  FoodPresenterView();
  ~FoodPresenterView() override = default;
  using PartyHostView::Create;

  // The host at (x, y), listening to the script. Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, Presenter* script);
  // Queues the line without showing it.
  bool OnSay(int line, std::string text) {
    QueueLine(line, std::move(text));
    return true;
  }
  // Owned; called when line 601 has been shown.
  void SetIntroDoneCallback(callback_base* callback) { SetAfterIntro(callback); }
  // Owned; called when line 618 or 619 has been shown.
  void SetFinalCallback(callback_base* callback) { SetAfterClosing(callback); }

 private:
  Presenter* m_pScript = nullptr;
};
