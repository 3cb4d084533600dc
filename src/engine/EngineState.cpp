/*
 * Resets the engine's globals one by one, assigning fresh values, nulling pointers and calling the
 * reset functions of modules that keep their state to themselves.
 */
#include "engine/EngineState.h"

#include "engine/BaseInput.h"
#include "engine/DXDialog.h"
#include "engine/DXListBox.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/MessageBuffer.h"
#include "engine/PixelFormat.h"

void ResetEngineState() {
  g_KeyboardMessage = CKeyboardMessage{};
  g_EnvironmentData = CEnvironmentData{};
  g_pMusicPlayer = nullptr;
  g_DialogList.m_List.clear();
  g_DialogList.m_nModal = 0;
  g_DialogList.m_bResetFrameTime = 0;
  g_DialogList.SetIdleProc(nullptr);
  g_MessageBuffer.Clear();
  g_pFocusWnd = nullptr;
  // The hot button is cleared through the pointer, which itself keeps its target.
  if (g_ppHotButton) *g_ppHotButton = nullptr;
  C_DXListBox::ResetLastHover();
  g_bAppQuit = 0;
  g_rcScreen = RECT{0, 0, 800, 600};
  SetRectEmpty(&g_rcDirty);
  DropOwedRedraws();
  ResetFramePace();
  g_pInput = nullptr;
  g_pInputSeam = nullptr;
}
