/*
 * Plays the opening and closing changes around a screen, with g_pSceneBitmap as the link:
 * BeginSceneExchange captures into it and leaves it in place, EndSceneExchange uses and frees it.
 * Both hide the board and stop input for the run and restore them afterwards.
 */
#include "event/SceneChange.h"

#include <unordered_set>

#include "services/Board.h"
#include "services/BeginData.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DXSound.h"
#include "event/SceneExchange.h"

namespace {

void ShowMainProc(BOOL bShow) {
  if (g_pMainProc) g_pMainProc->Show(bShow);
}

// The board leaves the screen and input stops while the wind blows.
void Quieten() {
  ShowMainProc(FALSE);
  SetInputPolling(FALSE);
  ShowMouseCursor(FALSE);
}

void Resume() {
  SetInputPolling(TRUE);
  ShowMouseCursor(TRUE);
  ShowMainProc(TRUE);
}

void PlayWindSound() {
  if (!g_pSoundYzdjgw) return;
  g_pSoundYzdjgw->LoadSound("sound\\feng01.wav", 0);
  g_pSoundYzdjgw->SetVolumePtr(&g_docGame.m_nSoundVolume);
  g_pSoundYzdjgw->Play(FALSE, FALSE);
}

}  // namespace

void SetInputPolling(BOOL bOn) {
  if (g_pInput) g_pInput->SetEnabled(bOn);
}

void ShowMouseCursor(BOOL bShow) {
  if (g_pInput) g_pInput->ShowMouse(bShow);
}

void BeginSceneExchange() {
  Quieten();
  delete g_pSceneBitmap;
  g_pSceneBitmap = CaptureScreen();
  RunSceneExchange(g_pEventWnd, g_pSceneBitmap, g_pSceneBitmap, 5, 30);
  Resume();
}

void EndSceneExchange() {
  if (!g_pSceneBitmap) return;
  Quieten();
  PlayWindSound();
  RunSceneExchange(g_pEventWnd, g_pSceneBitmap, g_pSceneBitmap, 6, 50);
  delete g_pSceneBitmap;
  // Null marks the capture as gone, so a second call returns at the top and a later delete does
  // nothing.
  g_pSceneBitmap = nullptr;
  Resume();
}

int ShowWindowChain(C_BaseWnd* window, BOOL bShow, int count) {
  std::unordered_set<C_BaseWnd*> seen;
  int result = 0;
  // For A reporting to B and B back to A, the insert fails at the second A and the loop stops;
  // count 0 handles no window and gives 0.
  for (int n = 0; window && (count < 0 || n < count) && seen.insert(window).second; ++n) {
    window->Show(bShow);
    result = 1;
    window = window->GetNotifyWnd();
  }
  return result;
}
