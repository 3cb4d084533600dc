// The world of the timed games' tests: the widget world (headless display, virtual
// clock, injected mouse and keyboard) with the frame's, end screens' and coin
// game's files written once per suite by the asset-set writer, the four game sound
// channels, and a script that sees the top screen before every frame, modal runs
// included.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/WidgetWorld.h"
#include "services/BeginData.h"
#include "data/MainNpcData.h"
#include "engine/DXSound.h"
#include "fixtures/TimedGameArt.h"
#include "games/timed/SGame1.h"
#include "games/timed/SGameBase.h"
#include "engine/IniFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/activity/WorkEventSettlement.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/TempDir.h"

namespace timedtest {

constexpr int kKeyEscape = 1, kKeyEnter = 28, kKeyLeft = 203, kKeyRight = 205;

template <class T>
T* As(C_BaseWnd* w) {
  return dynamic_cast<T*>(w);
}

// The plays a game's channel took, by file name, in order.
inline std::vector<std::string> SoundsOn(C_DXSoundBuffer* channel) {
  std::vector<std::string> files;
  for (const GameSoundPlay& p : GameSoundsPlayed())
    if (p.channel == channel) files.push_back(p.file);
  return files;
}

// A game path as the program folder's path (MakePathInDir's form).
inline std::string InProgramFolder(const std::string& gamePath) { return plat::ProgramDir() + "\\" + gamePath; }

class TimedWorld : public widgettest::WidgetWorld {
 protected:
  static void SetUpTestSuite() {
    s_pArt = new testutil::TempDir;
    fixtures::WriteTimedGameArt(s_pArt->Path());
  }
  static void TearDownTestSuite() {
    delete s_pArt;
    s_pArt = nullptr;
  }

  TimedWorld() {
    // The art folder is the game folder: the current folder and the program folder.
    std::filesystem::current_path(s_pArt->Path());
    plat::SetProgramDir(s_pArt->Path());
    GetModulePath();
    C_DXSoundBuffer** channels[] = {&g_pGameSound1, &g_pGameSound2, &g_pGameSound3, &g_pGameSound4};
    for (int i = 0; i < 4; ++i) *channels[i] = &m_Channels[i];
    GameSoundsPlayed().clear();
    PropertyAnimationRuns().clear();
    g_bMoneyGameWon = 0;
    CSGame_1::SetShownStage(0);
    plat::srand(1);
    g_MainNpc.m_nMoney = 100;
    g_MainNpc.m_nExtraParam = 0;
    driver.SetBeforeFrame([this](int) { Step(); });
  }
  ~TimedWorld() override {
    driver.SetBeforeFrame(nullptr);
    g_pGameSound1 = g_pGameSound2 = g_pGameSound3 = g_pGameSound4 = nullptr;
    g_bmpScorePlus.Release();
    g_bmpScoreMinus.Release();
    GameSoundsPlayed().clear();
    std::filesystem::current_path(folder.Path());
    plat::SetProgramDir(m_strProgramDir);
    GetModulePath();
  }

  // A file of the current art folder moved aside for the life of the object.
  class Hidden {
   public:
    explicit Hidden(const std::string& gamePath) : m_path(HostOf(gamePath)) {
      std::filesystem::rename(m_path, m_path.string() + ".away");
    }
    ~Hidden() { std::filesystem::rename(m_path.string() + ".away", m_path); }

   private:
    std::filesystem::path m_path;
  };
  static std::filesystem::path HostOf(std::string gamePath) {
    for (char& c : gamePath) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::filesystem::current_path() / gamePath;
  }

  // Before every frame: the work time (which makes the frame that long, 10 ms at
  // least), how many frames the top screen has been on top, then the
  // test's script.
  void Step() {
    if (m_nWorkMs > 0) plat::AdvanceVirtualClock(static_cast<DWORD>(m_nWorkMs));
    C_BaseWnd* top = g_DialogList.GetTop();
    m_nTopAge = top == m_pLastTop ? m_nTopAge + 1 : 0;
    m_pLastTop = top;
    if (m_Script) m_Script(top, m_nTopAge);
  }

  // A new script: the next top screen counts its frames from 0, even one at the
  // address of the last (screens made on the stack one after another).
  void Script(std::function<void(C_BaseWnd* top, int age)> script) {
    m_Script = std::move(script);
    m_pLastTop = nullptr;
    m_nTopAge = 0;
  }

  std::uint16_t Colour(COLORREF c) { return driver.BackBuffer().Format().FromColor(c); }
  bool Shows(int x, int y, COLORREF c) { return Pixel(x, y) == Colour(c); }
  // A number drawn with a digit strip on the back buffer: the first digit's cell
  // centre and the step between digits.
  long long NumberAt(int x, int y, int step) { return fixtures::ReadNumber(driver.BackBuffer(), x, y, step); }

  static inline testutil::TempDir* s_pArt = nullptr;
  C_DXSoundBuffer m_Channels[4];
  std::string m_strProgramDir = plat::ProgramDir();
  std::function<void(C_BaseWnd* top, int age)> m_Script;
  int m_nWorkMs = 0;
  C_BaseWnd* m_pLastTop = nullptr;
  int m_nTopAge = 0;
};

}  // namespace timedtest
