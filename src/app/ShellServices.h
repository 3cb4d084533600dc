// What the player character, the save slots and the events need of the application
// shell and the main board: the game's message boxes and the tool message box, the
// shared sound effects, the board's status refresh, fights, new game, pass music,
// thief flag, passing flag, event window and running square screen, and the effect
// functions of the spirits. Until the shell and the board exist these are small stand-ins that
// record what they were asked to do; the shell replaces this file pair with the
// real screens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/DXFlic.h"
#include "platform/WinTypes.h"
#include "ui/UIDialog.h"

class C_BaseWnd;
class C_DXSoundBuffer;
class CWalkGrid;

// The game's message box: 6 or 7 from its buttons. Style 0 counts as 7.
int ShowMessage(const std::string& text, int style);
// The same, moved to (x, y) first; a negative coordinate counts as 0.
int ShowMessageAt(const std::string& text, int x, int y, int style);

// Stand-in record of the boxes shown, and the answer the next boxes give (6).
struct ShownMessage {
  std::string text;
  int x = -1, y = -1;  // -1: centred on the top screen
  int style = 0;
};
std::vector<ShownMessage>& ShownMessages();
void SetMessageAnswer(int answer);

// The message box that shows an item or a card given or taken.
class CMessageDialog {
 public:
  BOOL CreateText(const std::string& text, int flag);
  // Shows item (isTool 1) or card (0) `index` with a level; the modal result.
  int ShowToolEffect(int index, int level, int isTool);
  BYTE m_bGain = 1;  // 0: the loss form
};
// Stand-in record of the tool boxes shown.
struct ShownToolEffect {
  int index, level, isTool, gain;
  bool operator==(const ShownToolEffect&) const = default;
};
std::vector<ShownToolEffect>& ShownToolEffects();

// The shared sound effects that start-up loads (none until it does):
// "sound\Yzdjgw.wav", "sound\Tywtptc.Wav", "sound\mofa.wav" and "sound\Ehsdi.Wav".
extern C_DXSoundBuffer* g_pSoundYzdjgw;
extern C_DXSoundBuffer* g_pSoundTywtptc;
extern C_DXSoundBuffer* g_pSoundMofa;
extern C_DXSoundBuffer* g_pSoundEhsdi;

// The main board screen, while it exists. The walking piece reports the steps left
// to its window procedure.
class CMainProc : public CDXDialog {
 public:
  // Refreshes the status display from the player character.
  virtual void UpdateStatus() { ++m_nStatusUpdates; }
  void Invalidate() override {
    ++m_nInvalidates;
    CDXDialog::Invalidate();
  }
  // A card battle against opponent `index`: 2 won, 1 or 3 lost, 4 another end, -1
  // none. Stand-in: records the opponent and answers m_nFightResult.
  virtual int Fight(int index) {
    m_aFought.push_back(index);
    return m_nFightResult;
  }
  // Starts a new game from the board (1: the character carried into a new loop).
  // Stand-in: records the call.
  virtual void NewGame(int bContinue) { m_aNewGame.push_back(bContinue); }

  int m_bThief = 0;  // set while the thief spirit is active
  std::string m_strMusic;  // the current pass's music
  int m_nStatusUpdates = 0;
  int m_nInvalidates = 0;
  int m_nFightResult = 2;
  std::vector<int> m_aFought;
  std::vector<int> m_aNewGame;
};
extern CMainProc* g_pMainProc;
// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;
// 1 while the player's piece only passes over a square (the board sets it).
extern int g_bPassingGrid;
// The square screen running for the current square, none when none runs.
extern CWalkGrid* g_pCurGridDlg;

// The normal mouse cursor, "Data\mouse\mouse001_48.flk" with hot spot (6, 7), which
// start-up loads.
extern C_DXFlic g_MouseCursor;

// The effect functions of the eight spirit types: 1 when the effect starts (types
// 3 and 4 every turn), 0 when it ends.
void PriestShenTou(int start);
void PriestMoFaMao1(int start);
void PriestMoFaMao2(int start);
void PriestBaiShouTao(int start);
void PriestHeiShouTao(int start);
void PriestJingShen(int start);
void PriestMeiLiZuan(int start);
void PriestDuJiZuan(int start);

// Stand-in record of the effect calls: {spirit type, start flag}.
std::vector<std::pair<int, int>>& PriestCalls();
