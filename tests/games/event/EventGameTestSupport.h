// The event mini-games' test world: a game folder with the games' pictures
// (written once per suite) as the current folder with its run log, the games'
// texts and result switches, the headless driver with injected mouse, a test
// board on the screen stack as the main board, and a scripted player that acts
// before every frame, the games' modal runs included. Games are opened through the
// real event runner (support::RunPopInterface) with a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "services/BeginData.h"
#include "app/MainProc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "data/Switch.h"
#include "fixtures/EventGameWorld.h"
#include "games/event/Accident.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/PopInterface.h"
#include "support/ResourceTexts.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"

namespace eventgametest {

// The main board as far as the games need one: it fills the screen with its
// colour and counts the status refreshes.
class TestBoard : public CMainProc {
 public:
  static constexpr COLORREF kColour = RGB(0, 0, 255);
  void UpdateStatus() override { ++m_nStatusUpdates; }
  int Draw() override {
    if (!m_bVisible || IsRectEmpty(&g_rcDirty)) return 0;
    g_lpDD->FillBackBuf(&g_rcDirty, plat::PixelFormat::Rgb565().FromColor(kColour));
    return 0;
  }
  BOOL WindowProc(UINT*, WPARAM*, LPARAM*) override { return TRUE; }
  int m_nStatusUpdates = 0;
};

template <class T>
T* Top() {
  return dynamic_cast<T*>(g_DialogList.GetTop());
}

inline POINT Centre(const C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }

// The first draws after seeding the generator with `seed`; the generator is
// seeded with it again, so the game draws the same.
inline std::vector<int> Draws(unsigned seed, int n) {
  plat::srand(seed);
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(plat::rand());
  plat::srand(seed);
  return draws;
}

// The first seed whose first n draws satisfy a wish.
inline unsigned SeedFor(int n, const std::function<bool(const std::vector<int>&)>& wish) {
  for (unsigned seed = 1; seed < 100000; ++seed)
    if (wish(Draws(seed, n))) return seed;
  ADD_FAILURE() << "no seed fits";
  return 1;
}

// A pixel of a picture: drawn through its opacity, a channel may come out one
// step darker.
inline bool Near(std::uint16_t px, COLORREF c) {
  const std::uint16_t want = plat::PixelFormat::Rgb565().FromColor(c);
  const auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  return close(px >> 11, want >> 11) && close((px >> 5) & 63, (want >> 5) & 63) && close(px & 31, want & 31);
}

// A text of the games' world by its number.
inline std::string Text(UINT id) {
  for (const auto& [n, text] : fixtures::EventGameTexts())
    if (n == id) return text;
  return {};
}

class GameWorld : public ::testing::Test {
 protected:
  // Frames of quiet between two clicks, so that no two make a double click.
  static constexpr int kGap = 35;
  // Frames a game may stay on top with nothing left to do before the test fails.
  static constexpr int kMaxIdle = 300;

  static void SetUpTestSuite() {
    s_pFolder = new testutil::TempDir;
    fixtures::WriteEventGameArt(s_pFolder->Path());
  }
  static void TearDownTestSuite() {
    delete s_pFolder;
    s_pFolder = nullptr;
  }

  void SetUp() override {
    UseFolder(Folder());
    support::SetResStrings(fixtures::EventGameTexts());
    m_SavedSwitchNames = g_aSwitchName;
    g_aSwitchName = fixtures::EventGameSwitchNames();
    ClearSwitches();
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    m_pInput->Create(TRUE, TRUE);
    g_DialogList.Push(&m_Board, FALSE);
    g_pMainProc = &m_Board;
    g_MainNpc.Reset(0);
    m_pDriver->SetBeforeFrame([this](int) { BeforeFrame(); });
    plat::srand(1);
  }
  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    g_pMainProc = nullptr;
    g_MouseCursor.~C_DXFlic();
    new (&g_MouseCursor) C_DXFlic();
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    m_pDriver.reset();
    ClearSwitches();
    g_aSwitchName = m_SavedSwitchNames;
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    m_pCwd.reset();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  // Makes a folder the game folder: the current folder, the program's folder and
  // the run log's (emptied).
  void UseFolder(const std::string& dir) {
    m_pCwd.reset();
    m_pCwd = std::make_unique<testutil::ScopedCwd>(dir);
    plat::SetProgramDir(dir);
    GetModulePath();
    m_strRunLog = dir + "/RunLog.txt";
    g_RunLogFile.Open(m_strRunLog.c_str(), TRUE);
  }

  static std::string Folder() { return s_pFolder->Path(); }
  static void ClearSwitches() { std::fill(std::begin(g_Switch), std::end(g_Switch), 0); }
  static int Switch(const std::string& name) { return GetSwitchByName(name); }
  // The result switches that are set, in the order of their names.
  static std::vector<std::string> SetSwitches() {
    std::vector<std::string> set;
    for (const std::string& name : fixtures::EventGameSwitchNames())
      if (GetSwitchByName(name)) set.push_back(name);
    return set;
  }
  std::vector<std::string> RunLogLines() const {
    std::ifstream in(m_strRunLog, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t pos = 0, end;
    while ((end = text.find("\r\n", pos)) != std::string::npos) {
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }

  // The script, step by step: each step waits until `ready` holds, then acts.
  void When(std::string what, std::function<bool()> ready, std::function<void()> act = {}) {
    m_Player.Then(std::move(what), std::move(ready), std::move(act));
  }
  void Do(std::string what, std::function<void()> act) { When(std::move(what), [] { return true; }, std::move(act)); }
  void WaitFrames(int frames) {
    auto n = std::make_shared<int>(0);
    When("wait", [n, frames] { return ++*n >= frames; });
  }
  // A click there (move, press, release in frames of their own), then quiet.
  void Click(std::function<POINT()> where) {
    Do("click", [this, where] { m_Player.Click(where()); });
    WaitFrames(kGap);
  }
  void Click(POINT p) {
    Click([p] { return p; });
  }
  void Move(std::function<POINT()> where) {
    Do("move", [this, where] { m_Player.Move(where()); });
    WaitFrames(2);
  }
  void Move(POINT p) {
    Move([p] { return p; });
  }
  // A click in the upper part of the stage, where no game has a button.
  void ClickToClose() { Click(POINT{400, 30}); }
  template <class Game>
  void WhenState(const std::string& what, int state) {
    When(what, [state] {
      auto* game = Top<Game>();
      return game && game->GetState() == state;
    });
  }
  // The message label's texts, each time it changes while a game is on top.
  void RecordLabels() {
    m_OnFrame = [this] {
      auto* game = Top<CEventGame>();
      if (!game) return;
      const std::string& text = game->GetLabel().GetText();
      if (m_Labels.empty() || m_Labels.back() != text) m_Labels.push_back(text);
    };
  }
  static std::vector<std::string> Texts(std::initializer_list<UINT> ids) {
    std::vector<std::string> texts;
    for (UINT id : ids) texts.push_back(Text(id));
    return texts;
  }
  // Runs the game of a script name through the runner with the script written so
  // far; checks that the board was hidden while a game was on top and is shown
  // again afterwards.
  void RunGame(const std::string& name) {
    m_bBoardSeenWhileGame = false;
    support::RunPopInterface(name);
    EXPECT_TRUE(m_Board.IsVisible()) << name << ": the board is shown again";
    EXPECT_FALSE(m_bBoardSeenWhileGame) << name << ": the board was hidden while the game ran";
  }

  void BeforeFrame() {
    C_BaseWnd* top = g_DialogList.GetTop();
    if (dynamic_cast<CEventGame*>(top) && m_Board.IsVisible()) m_bBoardSeenWhileGame = true;
    if (m_nExtraFrameMs) plat::AdvanceVirtualClock(m_nExtraFrameMs);
    if (m_OnFrame) m_OnFrame();
    if (!m_Player.Finished()) {
      m_nIdle = 0;
      m_Player.Run();
      return;
    }
    auto* game = dynamic_cast<C_DXDialog*>(top);
    if (game && game != &m_Board && ++m_nIdle > kMaxIdle) {
      ADD_FAILURE() << "the script ended while a game was still on top";
      game->EndDialog(-1);
    }
  }

  std::uint16_t Pixel(int x, int y) { return m_pDriver->BackBuffer().Row(y)[x]; }
  static std::uint16_t Colour(COLORREF c) { return plat::PixelFormat::Rgb565().FromColor(c); }

  static testutil::TempDir* s_pFolder;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
  std::string m_strSavedProgramDir = plat::ProgramDir();
  std::string m_strRunLog;
  std::vector<std::string> m_SavedSwitchNames;
  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  TestBoard m_Board;
  support::ScriptedPlayer m_Player;
  std::function<void()> m_OnFrame;  // before each frame, before the script
  DWORD m_nExtraFrameMs = 0;         // time each frame takes besides the frame pacing
  int m_nIdle = 0;
  bool m_bBoardSeenWhileGame = false;
  std::vector<std::string> m_Labels;
};

inline testutil::TempDir* GameWorld::s_pFolder = nullptr;

}  // namespace eventgametest
