// The developer event-test dialog (dialog 1006 of the resource library, shown with
// the engine's widgets): once a second, unless paused, it fires the square events
// and the turn events of both pools for each of the 21 square types, lists every
// event that fires (name and introduce text), then advances the turn counter and
// checks the game's end. Buttons 1001 pause and 1002 resume; Cancel closes it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/ResDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"

class CGameEvent;

class CTestEventDlg : public CResDialog {
 public:
  enum : int { kListId = 1000, kPauseId = 1001, kResumeId = 1002, kTimerId = 1 };
  static constexpr int kDialogId = 1006;
  static constexpr DWORD kTickMs = 1000;
  static constexpr int kSquareTypes = 21;

  // The dialog's items, with the list drawn where the template's control 1000
  // lies: its two columns' heads, then a first row "BeginTestEvent".
  BOOL CreateFromTemplate(const plat::DialogTemplate& t);
  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;
  // A new last row: the event's name and its introduce text; the list scrolls
  // down by 20 pixels, as far as its rows reach.
  void AddRow(const CGameEvent& event);
  // One timer tick's play: 21 square steps and one turn.
  void PlayTurn();

  std::vector<std::pair<std::string, std::string>> m_aRow;
  int m_nScroll = 0;  // pixels the list has scrolled down
  BOOL m_bPause = FALSE;
  C_DXStaticText m_List;

 protected:
  void OnItemCommand(int id) override;

 private:
  void ShowRows();
  // The rows the list shows below its heads.
  int VisibleRows() const;
  C_DXTimer m_Timer;
  RECT m_rcList{0, 0, 0, 0};
};

// Creates the dialog from template 1006, runs it modally and destroys it; false
// when the template is missing.
bool ShowTestEventDlg();
