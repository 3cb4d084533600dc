#include "games/timed/ThemedGameEnd.h"

#include "engine/DirtyRect.h"

namespace {

constexpr int kThemedResultRaise = 20;

constexpr const char* kRiskGameOver = "Data\\event\\SGame\\g2\\game over.flk";
const ThemedEndArt kRiskEndArt = {
    {nullptr, kRiskGameOver, kRiskGameOver, kRiskGameOver, kRiskGameOver},
    "Data\\event\\SGame\\game_risk\\",
    "ming wang.bmp",
    "Data\\event\\SGame\\g2\\shu zi.bmp",
};

constexpr const char* kKissWin = "Data\\event\\SGame\\game_kiss\\win.flk";
const ThemedEndArt kKissEndArt = {
    {nullptr, kKissWin, kKissWin, kKissWin, "Data\\event\\SGame\\game_kiss\\lose.flk"},
    "Data\\event\\SGame\\game_kiss\\",
    "ti li.bmp",
    "Data\\event\\SGame\\game_kiss\\shu zi.bmp",
};

constexpr const char* kSwordGameOver = "Data\\event\\SGame\\g\\GAMEOVER.FLC";
const ThemedEndArt kSwordEndArt = {
    {nullptr, kSwordGameOver, kSwordGameOver, "Data\\event\\SGame\\game_sword\\win1.flk",
     "Data\\event\\SGame\\game_sword\\lose1.flk"},
    "Data\\event\\SGame\\game_sword\\",
    "zhi li.bmp",
    "Data\\event\\SGame\\game_sword\\shu zi.bmp",
};

}  // namespace

CRiskGameEnd::CRiskGameEnd() : CThemedGameEnd(kRiskEndArt) {}
CKissGameEnd::CKissGameEnd() : CThemedGameEnd(kKissEndArt) {}
CSwordGameEnd::CSwordGameEnd() : CThemedGameEnd(kSwordEndArt) {}

void CThemedGameEnd::NextStep() {
  switch (m_nStep) {
    case 0:
      if (m_nResult >= 0 && m_nResult <= 4 && m_Art.resultAnimation[m_nResult])
        ShowResultAnimation(m_Art.resultAnimation[m_nResult], kThemedResultRaise);
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      ShowPictureRows(m_Art.folder, m_Art.attributeRow, m_Art.strip);
      break;
    case 2:
      Finish(1);
      return;
    default:
      return;
  }
  AddDirtyRect(nullptr);
}
