// The run game's test world: its level files, pictures, animations and sounds,
// written once per suite into a folder that is the program folder and the current
// folder; per test the headless display with the virtual clock, the input over
// injected devices, the sound device on its null sink, the game tables and a fresh
// player. A game is created on the fixture level and driven frame by frame, or run
// modally with a script that sees every frame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "services/GameMessageBox.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXSound.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "fixtures/GameTables.h"
#include "fixtures/RunGameFiles.h"
#include "games/run/SonicGame.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "services/WorkSkillEffect.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/TempDir.h"

namespace runtest {

constexpr int kFrameMs = 20;
// The work skill that multiplies the gold; its value at level 1 in the fixture tables.
constexpr int kGoldSkill = 29;
constexpr int kGoldSkillValue = 5 + kGoldSkill;

class RunGameWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pDir = new testutil::TempDir;
    fixtures::WriteRunGameFiles(s_pDir->Path());
  }
  static void TearDownTestSuite() {
    delete s_pDir;
    s_pDir = nullptr;
  }

  void SetUp() override {
    m_OldCwd = std::filesystem::current_path();
    std::filesystem::current_path(Dir());
    m_strOldProgramDir = plat::ProgramDir();
    plat::SetProgramDir(Dir());
    GetModulePath();
    std::filesystem::remove(Dir() + "/RunLog.txt");
    g_RunLogFile.Open((Dir() + "/RunLog.txt").c_str(), TRUE);
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    ASSERT_TRUE(m_pInput->Create(TRUE, TRUE));
    plat::ForceHeadless(true);
    ASSERT_EQ(g_DXSound.Create(nullptr), DS_OK);
    fixtures::GameTableSizes sizes;
    sizes.workSkills = kGoldSkill + 1;
    fixtures::FillTables(g_ZR5Data, sizes);
    FreshPlayer();
    ShownMessages().clear();
    WorkSkillEffectCalls().clear();
    SetWorkSkillEffectResults({});
    ResetSonicPlatforms();
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    m_pGame.reset();
    FreshPlayer();
    g_ZR5Data.FreeAll();
    ShownMessages().clear();
    WorkSkillEffectCalls().clear();
    ResetSonicPlatforms();
    g_DXSound.Release();
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    m_pDriver.reset();
    g_RunLogFile.Open("", FALSE);
    plat::SetProgramDir(m_strOldProgramDir);
    GetModulePath();
    std::filesystem::current_path(m_OldCwd);
  }

  static const std::string& Dir() { return s_pDir->Path(); }

  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  // The player owns the gold skill at level 1.
  static void GiveGoldSkill() {
    g_MainNpc.m_aWorkSkillData.resize(kGoldSkill + 1);
    for (auto& skill : g_MainNpc.m_aWorkSkillData)
      if (!skill) skill = std::make_unique<CWorkSkillData>();
    g_MainNpc.m_aWorkSkillData[kGoldSkill]->m_bOwned = 1;
    g_MainNpc.m_aWorkSkillData[kGoldSkill]->m_byLevel = 1;
  }

  // A game created on the fixture level, as the board creates it.
  CSonicGame& NewGame() {
    m_pGame = std::make_unique<CSonicGame>();
    EXPECT_TRUE(m_pGame->Create(0, nullptr, 0, 0));
    return *m_pGame;
  }
  // A new game in play, the runner standing at (x, 480) facing right.
  CSonicGame& PlayingAt(float x) {
    CSonicGame& game = NewGame();
    game.SetState(CSonicGame::STATE_PLAY);
    Stand(game, x);
    return game;
  }
  static void Stand(CSonicGame& game, float x, float y = 480.0f) {
    CSonicGame::RUNNER& r = game.Runner();
    r = CSonicGame::RUNNER{};
    r.x = x;
    r.y = y;
    r.bOnGround = 1;
    game.SetAnimation(7);
    game.FollowPlayer(static_cast<int>(x));
  }

  // Keys held for the coming frames.
  void Hold(std::initializer_list<int> keys) {
    for (int k : {DIK_LEFT, DIK_RIGHT, DIK_SPACE, DIK_UP}) m_pDevices->ReleaseKey(k);
    for (int k : keys) m_pDevices->PressKey(k);
  }
  // One frame of the game outside a modal run: the keys are read, then the game's
  // update (which paces itself: the clock moves 20 ms).
  void Step(CSonicGame& game) {
    m_pInput->Poll();
    int ms = kFrameMs;
    game.Update(&ms);
  }

  // Runs the game modally; before each frame `script` gets the frame's number from
  // the start of the run. The run is ended after `limit` frames (result -1).
  int Run(CSonicGame& game, const std::function<void(int)>& script, int limit = 3000) {
    const int start = m_pDriver->FramesRun();
    m_pDriver->SetBeforeFrame([&, start](int frame) {
      const int n = frame - start;
      // The gold skill's pop-up is closed as soon as it is on top.
      if (auto* popup = dynamic_cast<C_Common_WorkSkill_UI_1*>(g_DialogList.GetTop())) {
        popup->EndDialog(-1);
        return;
      }
      if (script) script(n);
      if (n == limit) game.EndDialog(-1);
    });
    const int result = game.DoModal();
    m_pDriver->SetBeforeFrame(nullptr);
    m_nRunFrames = m_pDriver->FramesRun() - start;
    return result;
  }
  // A press in one frame and the release in the next (from the script).
  void TapKey(int n, int at, int key) {
    if (n == at) m_pDevices->PressKey(key);
    if (n == at + 1) m_pDevices->ReleaseKey(key);
  }
  void TapMouse(int n, int at) {
    if (n == at) m_pDevices->Press();
    if (n == at + 1) m_pDevices->Release();
  }

  std::string RunLog() const {
    std::ifstream in(Dir() + "/RunLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::uint16_t Pixel(int x, int y) { return m_pDriver->BackBuffer().Row(y)[x]; }
  std::uint16_t Colour(COLORREF c) { return m_pDriver->BackBuffer().Format().FromColor(c); }

  inline static testutil::TempDir* s_pDir = nullptr;
  std::filesystem::path m_OldCwd;
  std::string m_strOldProgramDir;
  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  std::unique_ptr<CSonicGame> m_pGame;
  int m_nRunFrames = 0;
};

}  // namespace runtest
