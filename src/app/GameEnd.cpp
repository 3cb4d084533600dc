// The end of a turn for the story: an ending that an event asked for, or a pass
// change that waits for the board.
#include "app/EndScreens.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "data/GameDoc.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "event/CommandRunner.h"
#include "data/StoryServices.h"
#include "event/SceneChange.h"
#include "event/SceneExchange.h"

namespace {

constexpr const char* kEndingMusic = "Sound\\ending.wav";

// The ending screen runs reporting to the bottom screen, with the ending music,
// and the board's music comes back after it.
template <class Screen>
void RunEndingScreen(C_BaseWnd* bottom) {
  Screen screen;
  screen.Create(0, bottom, 0, 0);
  g_BGWavePlayer.Play(kEndingMusic, FALSE, nullptr, 0);
  screen.DoModal();
  if (g_pMainProc) g_BGWavePlayer.Play(g_pMainProc->m_strMusic.c_str(), TRUE, nullptr, 1);
}

// The board fades to black before the ending.
void FadeToBlack(C_BaseWnd* bottom) {
  C_DibBmp black;
  black.CreateSurface(g_rcScreen.right, g_rcScreen.bottom);
  black.Fill(RGB(0, 0, 0), nullptr, 0);
  C_DibBmp* copy = CaptureScreen();
  RunSceneExchange(bottom, copy, &black, 3, 300);
  delete copy;
}

void LoopEnding() {
  if (C_BaseWnd* bottom = g_DialogList.GetBottom()) {
    bottom->Show(FALSE);
    RunEndingScreen<C_LoopGame_UI>(bottom);
    bottom->Show(TRUE);
  }
  if (g_pMainProc) MainProc()->NewGame(1);
}

void RunGameEnding() {
  if (C_BaseWnd* bottom = g_DialogList.GetBottom()) {
    bottom->Show(FALSE);
    ShowMouseCursor(FALSE);
    FadeToBlack(bottom);
    RunEndingScreen<C_EndDlg>(bottom);
    bottom->Show(TRUE);
  }
  g_docGame.SaveGame(-1);
  // The title screen replaces the board at the next frame.
  auto* title = new C_First_UI;
  if (title->Create(0, nullptr, 0, 0))
    g_DialogList.Push(title, TRUE);
  else
    delete title;
  if (g_pMainProc) g_pMainProc->Show(FALSE);
}

}  // namespace

void CheckGameEnd() {
  if (g_nGameEnd == 2) {
    LoopEnding();
  } else if (g_nGameEnd == 1) {
    RunGameEnding();
  } else if (!g_strPendingPass.empty() && g_pMainProc) {
    UINT msg = MSG_BOARD_CHANGEPASS;
    WPARAM w = 0;
    LPARAM l = 0;
    PostNotifyTo(g_pMainProc, nullptr, &msg, &w, &l);
  }
}
