/*
 * Runs one main-window frame, handing one capped frame time to the music and screen steps.
 */
#include "engine/FrameLoop.h"

#include <algorithm>

#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/MessageBuffer.h"

int C_FrameLoop::RunFrame() {
  m_nFrameTime = std::min((int)FramePace(kMinFrameMs), kMaxFrameMs);
  if (!m_bActive) return m_nFrameTime;
  if (m_nRepaintFrames > 0) {
    --m_nRepaintFrames;
    g_rcDirty = g_rcScreen;
  }
  RunMusicStep(m_nFrameTime);
  DeliverQueuedMessages(m_fnSwitchScreen);
  // Leaving here skips the emptying below, so the dirty rectangle carries over to a later frame.
  if (m_bLoadingScreen) return m_nFrameTime;
  RunMusicStep(m_nFrameTime);
  g_DialogList.RunScreens(m_nFrameTime, false);
  SetRectEmpty(&g_rcDirty);
  return m_nFrameTime;
}
