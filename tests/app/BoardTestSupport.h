// The main board's test world: the fixture world written into a scratch folder
// that is the program folder, its texts, the headless driver with scripted mouse
// and keyboard, the layout read and the game data loaded; then a board created
// from dialog 0 and put on the screen stack as the game does. Helpers click,
// press keys and play whole turns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/BoardPopups.h"
#include "data/EventLog.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "app/MainProcSquares.h"
#include "app/PlayWnd.h"
#include "battle/screen/FightDialog2.h"
#include "support/DataTestSupport.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXStaticText.h"
#include "engine/DialogList.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "data/StoryServices.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/TestWorld.h"
#include "JobScreenAnswers.h"
#include "ExamScreenAnswers.h"
#include "ShopScreenAnswers.h"
#include "SquareScreenAnswers.h"
#include "map/FSGroup.h"
#include "ui/FloatTip.h"
#include "app/GridScreens.h"
#include "map/WalkMap.h"
#include "map/ZRMap.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/Registry.h"
#include "screens/activity/ConvertPropertyDlg.h"
#include "services/WorkSkillEffect.h"
#include "support/ActivityScreenScript.h"
#include "support/BattlePlayer.h"
#include "support/CardScreenScript.h"
#include "support/ServerDatWriter.h"
#include "support/SkillPopupScript.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/LinkedWorld.h"
#include "support/ResourceTexts.h"
#include "ui/ReadUIS.h"
#include "support/ScreenResults.h"

namespace boardtest {

constexpr int kFrameMs = 50;
// A battle's frames run this long: a battle of a minute takes 300 frames.
constexpr int kBattleFrameMs = 200;
// Scan codes.
constexpr int kKeyEscape = 1, kKeyControl = 29, kKeyF3 = 61, kKeyF5 = 63;

inline void FreshPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

inline void ClearLogs() {
  ResetScreenResults();
  MarkShopGoodsUnrolled();
  ShownMessages().clear();
  WorkSkillEffectCalls().clear();
  SetWorkSkillEffectResults({});
  ClearFightPlaybackLog();
  g_nLastFightMonster = -1;
  g_byLastFightResult = 0;
}

class BoardWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetProgramDir(m_Dir.Path());
    GetModulePath();
    plat::SetRegistryFile(m_Dir.Host("registry"));
    WriteWorld();
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    ASSERT_TRUE(m_pInput->Create(TRUE, TRUE));
    m_pSkillAnswers = std::make_unique<support::SkillPopupScript>(*m_pDevices, std::vector<int>{});
    m_pCardClicks = std::make_unique<support::CardScreenScript>(*m_pDevices);
    // Standing answers: the screens of an entered pass, and the work-skill popups
    // (a new player owns the money skill that the start square pays).
    m_pDriver->SetStanding([this](int) {
      CloseEnteredScreens();
      m_pSkillAnswers->Step();
      LeaveStandingConversion();
    });
    m_pActivities = std::make_unique<support::ActivityScreenScript>();
    m_pBattles = std::make_unique<support::BattlePlayer>(*m_pDevices);
    m_pBattles->SetFrameMs(kBattleFrameMs);
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySavedHotKeys);
    support::BattlePlayer::UseDefaultHotKeys();
    AnswerPopups();
    FreshPlayer();
    // A run of the program before this test ended with the player's piece gone; a
    // fresh program has one.
    if (g_FSGroup.m_apPiece.empty()) g_FSGroup.m_apPiece.push_back(std::make_unique<CFloatSprite>());
    ClearLogs();
    plat::srand(1);
    g_bGameDataLoaded = 0;
    ASSERT_TRUE(g_ReadUIS.Open("jiemian.uis", g_szExeDir));
    ASSERT_EQ(InitGameData(), 1);
    g_MainNpc.Reset(0);
  }

  // Puts the world into the program folder and loads its texts.
  virtual void WriteWorld() {
    LinkMainBoardWorld();
    fixtures::SetMainBoardTexts();
  }
  // The main board's world in the program folder: written once for the test program
  // and linked here (writing it costs a second, linking it a few milliseconds);
  // with squareTypes, on the ring with those squares of other types.
  void LinkMainBoardWorld(const std::map<DWORD, DWORD>& squareTypes = {}) {
    support::ProgramWorld("main board", [](const std::string& dir) { fixtures::WriteMainBoardWorld(dir); })
        .LinkInto(m_Dir.Path());
    if (!squareTypes.empty()) fixtures::RewriteMainBoardRing(m_Dir.Path(), squareTypes);
  }

  void TearDown() override {
    g_DialogList.m_List.clear();
    delete m_pBoard;  // and with it the board map and the last room map
    m_pBoard = nullptr;
    delete g_pWalkMap;
    g_pWalkMap = nullptr;
    g_pEventWnd = nullptr;
    g_pMainProc = nullptr;
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) {
      piece->BindItem(nullptr);
      piece->m_pSpirit = nullptr;
      piece->m_qtCurGrid = nullptr;
      piece->m_nEffectState = 0;
      piece->m_nMoveMode = MOVE_STAND;
      piece->m_nJumpPhase = JUMP_NONE;
      piece->m_bArrivePending = 0;
      piece->m_pStepSound.reset();
      piece->m_pJumpSound.reset();
      piece->m_pCurAnim = nullptr;
    }
    g_FSGroup.m_bPlayerShown = 0;
    g_bPieceBusy = 0;
    g_nTipSquareId = -1;
    g_AllEventPool.Clear();
    g_PassEventPool.Clear();
    // The events fired in this run closed their block; a later run opens its own.
    CloseEventLog();
    FreeGameData();
    // The end of the run takes the player's piece with it; the next test's run has
    // one from the start again, as a fresh program has.
    if (g_FSGroup.m_apPiece.empty()) g_FSGroup.m_apPiece.push_back(std::make_unique<CFloatSprite>());
    g_bGameDataLoaded = 0;
    g_apEventContent.clear();
    g_apWorkContent.clear();
    g_aPass.clear();
    g_aHidePass.clear();
    g_strPendingPass.clear();
    g_bPassEventsRestored = 0;
    g_docGame.m_aSpiritLoadInfo.clear();
    g_docGame.m_bCheat = 0;
    g_nRethrowCount = 0;
    FreshPlayer();
    ClearLogs();
    g_pInput = nullptr;
    m_pDriver->SetBeforeFrame(nullptr);
    m_pDriver->SetStanding(nullptr);
    m_pSkillAnswers.reset();
    m_pCardClicks.reset();
    m_pActivities.reset();
    m_pBattles.reset();
    std::copy(std::begin(m_abySavedHotKeys), std::end(m_abySavedHotKeys), g_docGame.m_abyHotKey);
    m_pInput.reset();
    m_pDevices.reset();
    m_pDriver.reset();
    support::ClearResStrings();
    // The layout read from this world goes with it: a later test's board is built
    // from its own.
    g_ReadUIS.~CReadUIS();
    new (&g_ReadUIS) CReadUIS();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  // The board as the title screen makes it: created from dialog 0 and at the
  // bottom of the screen stack.
  CMainProc& MakeBoard() {
    m_pBoard = new CMainProc;
    g_pMainProc = m_pBoard;
    EXPECT_TRUE(m_pBoard->Create(0, nullptr, 0, 0));
    g_DialogList.Push(m_pBoard, FALSE);
    return *m_pBoard;
  }
  // A new game, then the frames until the board took its first input step.
  CMainProc& NewGame() {
    CMainProc& board = MakeBoard();
    board.NewGame(0);
    Frames(3);
    return board;
  }
  // The screens the board shows on the first input step after a pass was entered
  // or a game loaded (the stage information, the help viewer) are closed with a
  // right click, as a player does, unless a test turns it off; their names are kept
  // in m_aEnteredScreens. The driver's standing hook.
  void CloseEnteredScreens() {
    if (m_bReleaseRight) {
      m_pDevices->Release(1);
      m_bReleaseRight = false;
      return;
    }
    C_BaseWnd* top = GetTopDialog();
    const char* name = dynamic_cast<CDialogActInfor*>(top) ? "CDialogActInfor"
                       : dynamic_cast<CDXHelpShow*>(top)   ? "CDXHelpShow"
                                                           : nullptr;
    if (!name) {
      m_pEnteredClicked = nullptr;
      return;
    }
    // One click a screen: a second would reach whatever comes after it.
    if (!m_bCloseEntered || (top == m_pEnteredClicked && name == m_szEnteredClicked)) return;
    if (m_aEnteredScreens.empty() || m_aEnteredScreens.back() != name) m_aEnteredScreens.push_back(name);
    m_pDevices->Press(1);
    m_bReleaseRight = true;
    m_pEnteredClicked = top;
    m_szEnteredClicked = name;
  }

  // A conversion of the converting spirit that no script answered within three
  // frames is left by its exit button, as the player who does not want it does.
  void LeaveStandingConversion() {
    auto* convert = dynamic_cast<CConvertPropertyDlg*>(GetTopDialog());
    m_nConversionFrames = convert && convert == m_pStandingConversion ? m_nConversionFrames + 1 : 0;
    m_pStandingConversion = convert;
    if (!convert || convert->m_bEndModal || m_nConversionFrames < 3) return;
    WPARAM w = CConvertPropertyDlg::ID_EXIT;
    LPARAM l = 0;
    convert->OnCommand(&w, &l);
  }
  const C_BaseWnd* m_pStandingConversion = nullptr;
  int m_nConversionFrames = 0;

  // Before each frame the scripts click the card screens away, answer the bag, the
  // flight chooser and the letter, and play the battles (the work-skill popups are
  // answered by the standing hook).
  void AnswerPopups() {
    m_pDriver->SetBeforeFrame([this](int) {
      SeeTop();
      m_pCardClicks->Step();
      m_pActivities->Step();
      m_pBattles->Step();
    });
  }
  // Notes the board's pop-up on top when it is a new one: "CLVUPDialog <kind>
  // <job>", "CDXWorkUpgrade", "CMapDialog" (the scripts above call it).
  void SeeTop() {
    // A screen made where the last one stood has the same address: the kind tells.
    C_BaseWnd* top = GetTopDialog();
    const std::type_info* type = top ? &typeid(*top) : nullptr;
    if (top == m_pLastTop && type == m_pLastTopType) return;
    m_pLastTop = top;
    m_pLastTopType = type;
    if (auto* levelUp = dynamic_cast<CLVUPDialog*>(top))
      m_aPopups.push_back("CLVUPDialog " + std::to_string(levelUp->m_nKind) + " " + std::to_string(levelUp->m_nJob));
    else if (dynamic_cast<CDXWorkUpgrade*>(top))
      m_aPopups.push_back("CDXWorkUpgrade");
    else if (dynamic_cast<CMapDialog*>(top))
      m_aPopups.push_back("CMapDialog");
    else if (m_bAnswerJobScreens)
      AnswerJobScreen(top) || AnswerExamScreen(top) || AnswerShopScreen(top) || AnswerTradeScreen(top) ||
          AnswerSquareScreen(top);
  }
  // Off: the occupation screens stay for the test to play.
  bool m_bAnswerJobScreens = true;
  int Popups(const std::string& name) const {
    return static_cast<int>(std::count(m_aPopups.begin(), m_aPopups.end(), name));
  }
  // The level-up pop-ups of a battle (kind 0), whatever the job.
  int LevelUpPopups() const {
    return static_cast<int>(std::count_if(m_aPopups.begin(), m_aPopups.end(), [](const std::string& p) {
      return p.rfind("CLVUPDialog 0 ", 0) == 0;
    }));
  }
  void Frames(int n) { m_pDriver->RunFrames(n, kFrameMs); }
  // A click as a player makes one: the press and the release in frames of their
  // own. The input is read at the end of a frame and handled in the next.
  void Click(POINT p) {
    m_pDevices->Move(p.x, p.y);
    Frames(1);
    m_pDevices->Press();
    Frames(1);
    m_pDevices->Release();
    Frames(2);
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void ClickDie() { Click(Centre(fixtures::kBoardDieButton)); }
  // A key pressed, handled in the frame after the one that read it, and released.
  void Key(int scanCode) {
    m_pDevices->PressKey(scanCode);
    Frames(2);
    m_pDevices->ReleaseKey(scanCode);
    Frames(1);
  }
  // From now on a square screen on top is left with Escape: the key is pressed in
  // one frame and released in the next. The card screens are clicked away and the
  // battles played as before.
  void LeaveSquareScreensWithEscape() {
    m_pDriver->SetBeforeFrame([this, phase = 0](int) mutable {
      SeeTop();
      m_pCardClicks->Step();
      m_pActivities->Step();
      m_pBattles->Step();  // a monster square's battle is fought
      if (!dynamic_cast<CWalkGrid*>(GetTopDialog())) return;
      if (phase++ % 2 == 0)
        m_pDevices->PressKey(kKeyEscape);
      else
        m_pDevices->ReleaseKey(kKeyEscape);
    });
  }
  // The turn begun after `boutBefore` turns has ended: the piece stands, its
  // arrival reported, and the die rests.
  bool TurnOver(int boutBefore) const {
    const CFloatSprite* piece = g_FSGroup.GetAt(0);
    return g_MainNpc.m_nBout > boutBefore && !g_bPieceBusy && piece && !piece->m_bArrivePending && m_pBoard &&
           m_pBoard->m_nDiceState == 0 && !m_pBoard->m_bThrowing;
  }
  // Runs frames until the turn after `boutBefore` turns ended; false when it did not
  // end in time.
  bool FinishTurn(int boutBefore) {
    for (int i = 0; i < 600 && !TurnOver(boutBefore); ++i) Frames(1);
    return TurnOver(boutBefore);
  }
  // One whole turn from a click on the die; the count thrown.
  int PlayTurn() {
    const int before = g_MainNpc.m_nBout;
    ClickDie();
    EXPECT_TRUE(FinishTurn(before));
    return g_MainNpc.m_nThrowSteps;
  }
  static std::string Text(C_BaseWnd* control) {
    auto* text = dynamic_cast<C_DXStaticText*>(control);
    return text ? text->GetText() : std::string("<none>");
  }
  // The 16-bit pixel of the back buffer at a point.
  std::uint16_t Pixel(int x, int y) { return m_pDriver->BackBuffer().Row(y)[x]; }
  std::uint16_t Colour(COLORREF c) { return m_pDriver->BackBuffer().Format().FromColor(c); }

  std::string m_strSavedProgramDir = plat::ProgramDir();
  datatest::ScratchDir m_Dir;
  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  // Answers the work-skill popups (button 0 or 1, or -1 closed) in turn.
  std::unique_ptr<support::SkillPopupScript> m_pSkillAnswers;
  // Clicks the card mixing and new-card screens.
  std::unique_ptr<support::CardScreenScript> m_pCardClicks;
  // Answers the bag, the flight chooser and the letter.
  std::unique_ptr<support::ActivityScreenScript> m_pActivities;
  // Plays the battles.
  std::unique_ptr<support::BattlePlayer> m_pBattles;
  BYTE m_abySavedHotKeys[CGameDoc::HK_SIZE] = {};
  CMainProc* m_pBoard = nullptr;
  std::vector<std::string> m_aEnteredScreens;
  bool m_bCloseEntered = true;
  bool m_bReleaseRight = false;
  C_BaseWnd* m_pEnteredClicked = nullptr;
  const char* m_szEnteredClicked = nullptr;
  // The board's pop-ups seen on top, in order (SeeTop).
  std::vector<std::string> m_aPopups;
  C_BaseWnd* m_pLastTop = nullptr;
  const std::type_info* m_pLastTopType = nullptr;
};

// A world written once for the suite by Write and linked into each test's folder
// (see support::LinkedWorld).
template <void (*Write)(const std::string& dir)>
class LinkedBoardWorld : public BoardWorld {
 protected:
  static void SetUpTestSuite() { s_pSuiteWorld = new support::LinkedWorld(Write); }
  static void TearDownTestSuite() {
    delete s_pSuiteWorld;
    s_pSuiteWorld = nullptr;
  }
  void LinkSuiteWorld() { s_pSuiteWorld->LinkInto(m_Dir.Path()); }

 private:
  inline static support::LinkedWorld* s_pSuiteWorld = nullptr;
};

// The main board's world, linked, with its texts.
class SuiteBoardWorld : public LinkedBoardWorld<fixtures::WriteMainBoardWorld> {
 protected:
  void WriteWorld() override {
    LinkSuiteWorld();
    fixtures::SetMainBoardTexts();
  }
};

// The whole test world, linked, with its own resource library loaded.
class SuiteTestWorld : public LinkedBoardWorld<support::LinkTestWorld> {
 protected:
  void WriteWorld() override {
    LinkSuiteWorld();
    std::string message;
    ASSERT_TRUE(LoadLanguageLibrary(message, m_Dir.Host("Language.dll"))) << message;
  }
};

}  // namespace boardtest
