// A headless world for the sound tests: the virtual clock and frame loop of the
// headless driver, the sound device on its null sink (capturing what it mixes),
// a scratch folder for sound files and a window that records the 1045 notices.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BaseWnd.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "engine/MessageBuffer.h"
#include "engine/RunLog.h"
#include "fixtures/RiffWriter.h"
#include "platform/Presenter.h"
#include "platform/headless/NullSoundSink.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"

namespace soundtest {

// Records the ids of the sound-end notices it receives.
class EndCatcher : public C_BaseWnd {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    if (*pMsg == MSG_SOUND_END) ends.push_back((int)*pW);
    return TRUE;
  }
  std::vector<int> ends;
};

class SoundWorld : public ::testing::Test {
 protected:
  SoundWorld() {
    plat::ForceHeadless(true);
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
    EXPECT_EQ(g_DXSound.Create(nullptr), DS_OK);
    m_sink = g_DXSound.GetInterface()->HeadlessSink();
    m_sink->StartCapture();
  }
  ~SoundWorld() override {
    g_BGWavePlayer.Shutdown();
    g_DXSound.Release();
    g_MessageBuffer.Clear();
  }

  std::string Write(const std::string& name, const fixtures::Bytes& bytes) {
    m_dir.Write(name, fixtures::AsString(bytes));
    return m_dir / name;
  }
  // The left channel of what was mixed since the last call.
  std::vector<std::int16_t> TakeLeft() {
    const std::vector<std::int16_t> all = m_sink->TakeCaptured();
    std::vector<std::int16_t> left(all.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = all[2 * i];
    return left;
  }
  std::vector<std::int16_t> TakeStereo() { return m_sink->TakeCaptured(); }
  std::string RunLog() { return m_dir.Read("RunLog.txt"); }

  testutil::TempDir m_dir;
  support::HeadlessDriver m_driver;
  plat::NullSoundSink* m_sink = nullptr;
};

}  // namespace soundtest
