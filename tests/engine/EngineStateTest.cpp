// One reset puts the engine's globals back as the program starts; the headless
// driver runs it on both ends, so no test depends on what another left behind.
#include <gtest/gtest.h>

#include "engine/BaseInput.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/EngineState.h"
#include "engine/MessageBuffer.h"
#include "engine/PixelFormat.h"
#include "support/HeadlessDriver.h"

namespace {

void Idle() {}

// Leaves every global the reset covers changed.
void Disturb(C_BaseWnd& wnd, C_BaseWnd*& hot) {
  g_KeyboardMessage.m_nState = 1;
  g_KeyboardMessage.m_nKey = 28;
  g_EnvironmentData.m_b565 = 0;
  g_EnvironmentData.m_qwRedMask = 0x7C00;
  g_pMusicPlayer = &wnd;
  g_DialogList.m_List.push_back(&wnd);
  g_DialogList.m_nModal = 3;
  g_DialogList.m_bResetFrameTime = 1;
  g_DialogList.SetIdleProc(&Idle);
  g_MessageBuffer.Push(&wnd, nullptr, 1, 2, 3);
  g_pFocusWnd = &wnd;
  hot = &wnd;
  g_ppHotButton = &hot;
  g_bAppQuit = 1;
  g_rcScreen = RECT{0, 0, 640, 480};
  g_rcDirty = RECT{1, 2, 3, 4};
  g_pInput = reinterpret_cast<C_BaseInput*>(&wnd);  // only compared, never used
  g_pInputSeam = reinterpret_cast<C_InputSeam*>(&wnd);
}

void ExpectFresh(C_BaseWnd* hot) {
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);
  EXPECT_EQ(g_KeyboardMessage.m_nKey, 0u);
  EXPECT_EQ(g_EnvironmentData.m_qwRedMask, CEnvironmentData{}.m_qwRedMask);
  EXPECT_EQ(g_pMusicPlayer, nullptr);
  EXPECT_EQ(g_DialogList.GetCount(), 0);
  EXPECT_EQ(g_DialogList.m_nModal, 0);
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
  EXPECT_EQ(g_pFocusWnd, nullptr);
  EXPECT_EQ(hot, nullptr);
  EXPECT_EQ(g_bAppQuit, 0);
  const RECT screen{0, 0, 800, 600};
  EXPECT_TRUE(EqualRect(&g_rcScreen, &screen));
  EXPECT_TRUE(IsRectEmpty(&g_rcDirty));
  EXPECT_EQ(g_pInput, nullptr);
  EXPECT_EQ(g_pInputSeam, nullptr);
}

TEST(EngineState, TheResetPutsTheGlobalsBackAsTheProgramStarts) {
  C_BaseWnd* hot = nullptr;
  {
    C_BaseWnd wnd;
    Disturb(wnd, hot);
    ResetEngineState();
    ExpectFresh(hot);
    EXPECT_EQ(g_EnvironmentData.m_b565, 1);
    EXPECT_EQ(g_DialogList.m_bResetFrameTime, 0);
    EXPECT_EQ(g_DialogList.m_pfnIdle, nullptr);
  }

  // The headless driver starts from a fresh engine and leaves one.
  C_BaseWnd wnd;
  Disturb(wnd, hot);
  {
    support::HeadlessDriver driver(plat::PixelFormat::Rgb565(), 1000);
    EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
    EXPECT_EQ(hot, nullptr);
    EXPECT_EQ(g_pInput, nullptr);
    EXPECT_EQ(g_bAppQuit, 0);
    Disturb(wnd, hot);
  }
  ExpectFresh(hot);
  g_ppHotButton = nullptr;
}

}  // namespace
