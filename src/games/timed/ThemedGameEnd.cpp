/*
 * Binds three end screens to constant tables of folders and file names and walks through them.
 * Each constructor passes its table to CThemedGameEnd, which keeps only a reference, so the tables
 * must last as long as the screens. NextStep goes by m_nStep: the result animation, then the
 * picture rows, then the finish.
 */
#include "games/timed/ThemedGameEnd.h"

#include "engine/DirtyRect.h"
#include "engine/IniFile.h"

namespace {

constexpr int kThemedResultRaise = 20;

constexpr const char* kRiskEndFolder = "Data\\event\\SGame\\game_risk";
constexpr ThemedEndFile kRiskGameOver{"Data\\event\\SGame\\g2", "game over.flk"};
const ThemedEndArt kRiskEndArt = {
    {{}, kRiskGameOver, kRiskGameOver, kRiskGameOver, kRiskGameOver},
    kRiskEndFolder,
    "ming wang.bmp",
    "Data\\event\\SGame\\g2\\shu zi.bmp",
};

constexpr const char* kKissEndFolder = "Data\\event\\SGame\\game_kiss";
constexpr ThemedEndFile kKissWin{kKissEndFolder, "win.flk"};
const ThemedEndArt kKissEndArt = {
    {{}, kKissWin, kKissWin, kKissWin, {kKissEndFolder, "lose.flk"}},
    kKissEndFolder,
    "ti li.bmp",
    "Data\\event\\SGame\\game_kiss\\shu zi.bmp",
};

constexpr const char* kSwordEndFolder = "Data\\event\\SGame\\game_sword";
constexpr ThemedEndFile kSwordGameOver{"Data\\event\\SGame\\g", "GAMEOVER.FLC"};
const ThemedEndArt kSwordEndArt = {
    {{}, kSwordGameOver, kSwordGameOver, {kSwordEndFolder, "win1.flk"}, {kSwordEndFolder, "lose1.flk"}},
    kSwordEndFolder,
    "zhi li.bmp",
    "Data\\event\\SGame\\game_sword\\shu zi.bmp",
};

// The file in its folder in the program folder (an empty name: the folder itself,
// with its closing backslash).
std::string InProgramFolder(const char* folder, const char* file) { return MakePathInDir(folder, "%s", file); }

}  // namespace

CRiskGameEnd::CRiskGameEnd() : CThemedGameEnd(kRiskEndArt) {}
CKissGameEnd::CKissGameEnd() : CThemedGameEnd(kKissEndArt) {}
CSwordGameEnd::CSwordGameEnd() : CThemedGameEnd(kSwordEndArt) {}

void CThemedGameEnd::NextStep() {
  switch (m_nStep) {
    case 0:
      // The range check keeps m_nResult within the five entries. Kind 0 has no file in the three
      // tables, so it shows no animation, but the step still advances and the rows come next.
      if (m_nResult >= 0 && m_nResult <= 4 && m_Art.resultAnimation[m_nResult].file) {
        const ThemedEndFile& animation = m_Art.resultAnimation[m_nResult];
        ShowResultAnimation(InProgramFolder(animation.folder, animation.file), kThemedResultRaise);
      }
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      ShowPictureRows(InProgramFolder(m_Art.folder, ""), m_Art.attributeRow, m_Art.strip);
      break;
    case 2:
      Finish(1);
      // Returns past the AddDirtyRect call below, which belongs to the two steps that put
      // something on the screen.
      return;
    default:
      return;
  }
  AddDirtyRect(nullptr);
}
