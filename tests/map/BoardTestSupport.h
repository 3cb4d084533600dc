// The board world of the piece and view tests: the fork board of the fixtures,
// loaded into the board map in the headless driver, the player's piece placed on
// it, and a test screen standing in for the main board that updates, draws and
// takes the mouse for the map and records every report the piece sends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/MapTestSupport.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DXSound.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/GameTables.h"
#include "map/FSGroup.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "map/ScreenMask.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"
#include "services/WorkSkillEffect.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"

namespace maptest {

struct PieceReport {
  UINT msg;
  WPARAM w;
  LPARAM l;
  int step;  // the move step during which it came (counted by the screen)
  bool operator==(const PieceReport& o) const { return msg == o.msg && w == o.w && l == o.l && step == o.step; }
};

// The main board as far as the map needs one.
class BoardScreen : public CMainProc {
 public:
  void Update(int* pElapsedMs) override {
    m_nElapsed += *pElapsedMs;
    if (g_pMap) g_pMap->UpdatePieces(*pElapsedMs);
  }
  void ProcessMouse() override {
    if (g_pMap) g_pMap->ProcessMouse();
  }
  int Draw() override {
    if (g_pMap) g_pMap->Draw();
    g_FloatTip.Draw();
    return 0;
  }
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    m_aReport.push_back({*pMsg, *pW, *pL, (m_nElapsed - m_nStartMs) / 25});
    return TRUE;
  }
  // Counts steps from now on.
  void StartCounting() { m_nStartMs = m_nElapsed; }

  std::vector<PieceReport> m_aReport;
  int m_nElapsed = 0;
  int m_nStartMs = 0;
};

class BoardWorld : public MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    WriteBoard(fixtures::ForkBoard());
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    plat::srand(11);
    for (int i = 0; i < 6; ++i) {
      auto spirit = std::make_unique<CSpiritInfor>();
      spirit->m_strName = "spirit" + std::to_string(i);
      g_ZR5Data.m_apSpirit.push_back(std::move(spirit));
    }
    g_MainNpc.m_nPieceSquare = -1;
    g_MainNpc.m_nPieceState = -1;
    g_MainNpc.SetName("Hero");
    g_FloatTip.Create("0", 200, 22, 0, 0, 0, nullptr);
    g_FloatTip.SetVisible(FALSE);
    g_nTipSquareId = -1;
    WorkSkillEffectCalls().clear();
    SetWorkSkillEffectResults({});
    g_DialogList.Push(&m_Board, FALSE);
    g_pMainProc = &m_Board;
    m_pMap = std::make_unique<CZRMap>();
    g_pMap = m_pMap.get();
  }
  void TearDown() override {
    g_DialogList.m_List.clear();
    g_pMainProc = nullptr;
    m_pMap.reset();
    g_pMap = nullptr;
    CFloatSprite& piece = Piece();
    piece.BindItem(nullptr);
    piece.m_pSpirit = nullptr;
    piece.m_nEffectState = 0;
    piece.m_nMoveMode = MOVE_STAND;
    piece.m_nJumpPhase = JUMP_NONE;
    piece.m_bArrivePending = 0;
    piece.m_pStepSound.reset();
    piece.m_pJumpSound.reset();
    piece.m_pCurAnim = nullptr;
    g_FSGroup.m_bPlayerShown = 0;
    g_FSGroup.RemoveNpcs();
    g_bPieceBusy = 0;
    g_bBonusWalkTurn = 1;
    g_MainNpc.m_aPriest.clear();
    g_MainNpc.m_pActiveSpirit = nullptr;
    g_ZR5Data.m_apSpirit.clear();
    SetMaskFace(nullptr, 0);
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    g_nTipSquareId = -1;
    FreeSpriteData();
    m_pDriver.reset();
    MapWorld::TearDown();
  }

  // Loads the fork board and puts the piece on a square (-1: the start square)
  // facing a direction, then lets its appearing end.
  void LoadAndPlace(int square = -1, int dir = -1, const std::string& map = "fork.map") {
    ASSERT_EQ(m_pMap->Init(MapPath(map).c_str(), 0), 1);
    g_MainNpc.m_nPieceSquare = square;
    g_MainNpc.m_nPieceState = static_cast<SHORT>(dir);
    m_pMap->PlacePlayerPiece();
    Frames(3);
    m_Board.m_aReport.clear();
  }
  // The mouse and the input object that reads it.
  void UseMouse() {
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    ASSERT_TRUE(m_pInput->Create(TRUE, TRUE));
  }
  void Frames(int n) { m_pDriver->RunFrames(n, 25); }
  // Starts a walk between frames and counts its steps from there.
  void Walk(int steps) {
    m_Board.StartCounting();
    Piece().Run(steps, m_pMap.get());
  }
  static CFloatSprite& Piece() { return *g_FSGroup.GetAt(0); }
  QUARTERTREE* Node(int id) { return m_pMap->FindNodeBySquareId(id); }
  // Where the piece stands on a square.
  static POINT StandPoint(POINT centre) { return POINT{centre.x, centre.y + 57}; }
  std::vector<UINT> ReportMessages() const {
    std::vector<UINT> msgs;
    for (const PieceReport& r : m_Board.m_aReport) msgs.push_back(r.msg);
    return msgs;
  }

  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  BoardScreen m_Board;
  std::unique_ptr<CZRMap> m_pMap;
};


// Writes the four arrow animations of the fork chooser: 20 by 10 pixels in one colour.
inline void WriteArrows(const std::string& dir) {
  fixtures::IndexedAnimation anim;
  anim.width = 20;
  anim.height = 10;
  anim.palette = {RGB(0, 0, 0), RGB(250, 250, 0)};
  anim.frames = {std::vector<std::uint8_t>(200, 1)};
  for (const char* name : {"AR-left.FLC", "AR-right2.FLC", "AR-left2.FLC", "AR-right.FLC"})
    fixtures::WriteHostFile(dir + "/Data/arrow/" + name, fixtures::Flc(anim));
}

}  // namespace maptest
