// C_SelectGirl_UI, the love start: the player chooses which of the four heroines
// to court. One page per heroine (portrait and two texts) behind a tab; moving the
// mouse onto a tab shows its page, clicking a tab asks for confirmation, and a
// confirmed choice starts that heroine's route: her route switch is set and the
// other three love-start switches cleared, one attribute rises by 300 with its
// animation, and a fixed set of items, two cards and some tools are handed out,
// each announced. The screen then ends with 0; there is no other way out.
//
// The event runner opens it for the interface command "onlyone".
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class C_SelectGirl_UI : public CDXDialog {
 public:
  static constexpr int kPages = 5;  // heroines A to D, and a fifth page that never shows

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;

  // The tab's enter action: page i becomes the one shown.
  void SelectPage(int i);
  // Every tab's click action: asks (string 782, yes and no) and starts the route of
  // the page shown on yes.
  void Confirm();
  // Pages 0 to 3 start their route, page 4 nothing; then the board's status is
  // refreshed and the screen ends with 0.
  void StartLove(int page);

  int GetCurrentPage() const { return m_nCurPage; }
  bool IsPageVisible(int i) const { return m_aPage[i].bVisible != 0; }
  C_DXButton& GetTab(int i) { return m_aPage[i].tab; }
  C_DXStaticText& GetText(int i, int k) { return k == 0 ? m_aPage[i].text1 : m_aPage[i].text2; }

 private:
  struct Page {
    int bCreated = 0;
    int bVisible = 0;
    C_DXBitmap portrait;
    C_DXButton tab;
    C_DXStaticText text1;
    C_DXStaticText text2;
  };
  template <int I>
  void EnterPage() {
    SelectPage(I);
  }
  void BuildPage(int i);
  void InvalidatePage(int i);

  C_DXTGA m_TalkFrame;
  Page m_aPage[kPages];
  int m_nCurPage = 0;
};
