// CHotKeyDialog: the hot-key settings of the system dialog. Ten of the game's hot
// keys (the card battle's slots, play, escape and third command, and the board's bag
// and die keys) are shown by name; a click on a key's field waits for a key, which
// then belongs to that row (a row that had it is left without a key, "--"). The
// defaults button puts the document's defaults back into the rows, OK writes the
// rows to the document and the registry (and "HotKey2" always becomes Escape),
// back, Escape or the right button leave without saving. Escape or the right button
// while a field waits only stop the wait.
//
// The system dialog owns one and creates it anew for each run: Create(0, system
// dialog, x, y) places it at (171, 181) and loads the keys from the document.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "ui/UIDialog.h"

class CHotKeyDialog : public CDXDialog {
 public:
  static constexpr int kRows = 10;
  enum { ID_DEFAULTS = 60, ID_OK = 61, ID_BACK = 62 };
  // The setting ("HotKey<n>") of each row.
  static constexpr int kRowSetting[kRows] = {4, 5, 6, 7, 8, 9, 15, 16, 1, 3};

  CHotKeyDialog();
  ~CHotKeyDialog() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  virtual void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

  BYTE m_abyKey[kRows] = {};  // the working keys, scan codes (0 none)
  RECT m_arcKey[kRows] = {};  // the key fields
  C_DXStaticText m_atxtKey[kRows];
  int m_bWaiting = 0;
  int m_nWaitRow = -1;
  int m_bMarkerShown = 0;  // the blink phase of the marker
  C_DXBitmap m_bmpMarker;
  C_DXTimer m_tmBlink;
  C_DXBitmap m_bmpPanel;  // the dimming panel
  C_DXBitmap m_bmpLabel;
  C_DXButton m_btnDefaults;
  C_DXButton m_btnOk;
  C_DXButton m_btnBack;

 private:
  void ShowKey(int row);
  void StopWaiting();
  // A key pressed while a field waits: it leaves the row that had it and goes to
  // the waiting row.
  void TakeKey(int key);
  void Save();
};

// The name shown for a key's scan code: a keypad key is named as the main key it
// stands for; a key without a name (0 among them) has an empty name.
std::string GetKeyName(int scanCode);
