// The party games' test world: the widget world (headless display, virtual clock,
// injected mouse and keyboard) with the party files and texts written once per
// suite, a small question bank A and card table, a fresh player, and a script that
// sees the top screen before every frame, modal runs included.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <new>
#include <string>

#include "support/WidgetWorld.h"
#include "services/GameMessageBox.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "fixtures/PartyWorld.h"
#include "platform/Clock.h"
#include "platform/Rand.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/ScreenResults.h"

namespace partytest {

template <class T>
T* As(C_BaseWnd* w) {
  return dynamic_cast<T*>(w);
}

inline void ResetPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class PartyWorld : public widgettest::WidgetWorld {
 protected:
  static constexpr int kQuestions = 12;
  static constexpr int kCards = 15;

  static void SetUpTestSuite() {
    s_pArt = new testutil::TempDir;
    fixtures::WritePartyWorld(s_pArt->Path());
    support::SetResStrings(fixtures::PartyTexts());
  }
  static void TearDownTestSuite() {
    support::ClearResStrings();
    delete s_pArt;
    s_pArt = nullptr;
  }

  PartyWorld() {
    std::filesystem::current_path(s_pArt->Path());
    plat::srand(1);
    g_apQuesAData = fixtures::PartyQuestionBank(kQuestions);
    g_ZR5Data.m_apCardInfor = fixtures::MakeMany<CCardInfor>(kCards, fixtures::MakeCard);
    ResetPlayer();
    PropertyAnimationRuns().clear();
    ShownMessages().clear();
    ResetScreenResults();
    driver.SetBeforeFrame([this](int) { Step(); });
  }
  ~PartyWorld() override {
    driver.SetBeforeFrame(nullptr);
    g_apQuesAData.clear();
    g_ZR5Data.m_apCardInfor.clear();
    ResetPlayer();
    PropertyAnimationRuns().clear();
    ShownMessages().clear();
    ResetScreenResults();
    std::filesystem::current_path(folder.Path());
  }

  // Before every frame: the work time (which makes the frame that long), the frames
  // the top screen has been on top, then the test's script.
  void Step() {
    if (m_nWorkMs > 0) plat::AdvanceVirtualClock(static_cast<DWORD>(m_nWorkMs));
    C_BaseWnd* top = g_DialogList.GetTop();
    m_nTopAge = top == m_pLastTop ? m_nTopAge + 1 : 0;
    m_pLastTop = top;
    if (m_Script) m_Script(top, m_nTopAge);
    if (m_nFrameBound > 0 && driver.FramesRun() - m_nScriptStart > m_nFrameBound) EndEveryRun();
  }
  // A script with a bound on its frames: a run still going after `frameBound`
  // frames (0: no bound) is ended, every modal run in it, and m_bBoundHit is set,
  // so that a stuck run fails instead of hanging.
  void Script(std::function<void(C_BaseWnd* top, int age)> script, int frameBound = 0) {
    m_Script = std::move(script);
    m_pLastTop = nullptr;
    m_nTopAge = 0;
    m_nFrameBound = frameBound;
    m_nScriptStart = driver.FramesRun();
    m_bBoundHit = false;
  }
  // Ends every dialog on the stack but the test's screen, each frame again: a run
  // that was ended while it was still starting (its activation clears the end)
  // and the runs that follow in the same call chain end too.
  void EndEveryRun() {
    m_bBoundHit = true;
    for (C_BaseWnd* w : std::list<C_BaseWnd*>(g_DialogList.m_List))
      if (auto* dlg = As<C_DXDialog>(w); dlg && w != &screen) dlg->EndDialog(-1);
  }
  // A key pressed in one frame and released in the next.
  void TapKey(int scanCode) {
    devices.PressKey(scanCode);
    m_nPendingRelease = scanCode;
  }
  // Releases what TapKey pressed; the scripts call it first thing every frame.
  void ReleasePending() {
    if (m_nPendingRelease) devices.ReleaseKey(m_nPendingRelease);
    m_nPendingRelease = 0;
  }

  static inline testutil::TempDir* s_pArt = nullptr;
  std::function<void(C_BaseWnd* top, int age)> m_Script;
  int m_nWorkMs = 0;
  C_BaseWnd* m_pLastTop = nullptr;
  int m_nTopAge = 0;
  int m_nFrameBound = 0;
  int m_nScriptStart = 0;
  bool m_bBoundHit = false;
  int m_nPendingRelease = 0;
  bool m_bReleaseMouse = false;
};

}  // namespace partytest
