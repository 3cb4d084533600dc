/*
 * Builds the launcher and runs the chosen game. A click goes from the button's callback to a Click
 * method, on to the virtual On method and into a modal run, so the click handler does not return
 * until the game has ended.
 */
#include "games/party/OqeTestDialog.h"

#include "games/party/BaoJianChuiGameDialog.h"
#include "games/party/DelicaciesGame.h"
#include "games/party/FNGameMainDialog.h"
#include "games/party/WenDaGameDialog.h"
#include "platform/CodePage.h"

namespace {

// Runs one game on the caller's stack to its end.
template <class Game>
void RunOqeGame(C_BaseWnd* launcher, int x, int y) {
  // The game is a local object, so it is destroyed as soon as its modal run returns.
  Game game;
  game.Create(0, launcher, x, y);
  game.DoModal();
}

}  // namespace

BOOL COqeTestDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Clock.Create(0, this, x, y);
  AddChild(&m_Clock, FALSE);
  struct Launch {
    int id;
    const char* caption;  // UTF-8 here; shown in the code page
    int x;
    int key;
    void (COqeTestDialog::*click)();
  };
  // The keys are keyboard scan codes, not digits: 2 to 5 stand for the keys 1 to 4. A row's
  // position is also its index for GetButton, so reordering the rows changes which button a caller
  // gets.
  static constexpr Launch kOqeLaunch[4] = {
      {ID_DELICACIES, "美食", 100, 2, &COqeTestDialog::ClickDelicacies},
      {ID_BAOJIANCHUI, "包、剪、錘", 200, 3, &COqeTestDialog::ClickBaoJianChui},
      {ID_WENDA, "智力問答", 300, 4, &COqeTestDialog::ClickWenDa},
      {ID_MAIN, "界面", 400, 5, &COqeTestDialog::ClickMain},
  };
  for (int i = 0; i < 4; ++i) {
    const Launch& l = kOqeLaunch[i];
    const std::string caption = plat::Utf8ToAnsi(l.caption);
    m_aButton[i].CreateText(l.id, this, l.x, 200, caption.c_str(), 100, 20, 0);
    m_aButton[i].AddHotKey(l.key);
    m_aButton[i].SetCallback(make_callback(this, l.click));
    AddChild(&m_aButton[i], FALSE);
  }
  return 1;
}

void COqeTestDialog::OnDelicacies() { RunOqeGame<CDelicaciesGame>(this, 0, 0); }
void COqeTestDialog::OnBaoJianChui() { RunOqeGame<CBaoJianChuiGameDialog>(this, 0, 0); }
void COqeTestDialog::OnWenDa() { RunOqeGame<CWenDaGameDialog>(this, 0, 0); }
void COqeTestDialog::OnMain() { RunOqeGame<CFNGameMainDialog>(this, 80, 60); }
