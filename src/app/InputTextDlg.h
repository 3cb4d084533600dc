// The text prompt (dialog 146 of the resource library): an edit box, an OK button
// and a label that names the input method in use. The cheat prompt runs it over
// the screen stack, which keeps drawing underneath.
#pragma once

#include <string>

#include "ui/ResDialog.h"
#include "engine/DXTimer.h"

class CInputTextDlg : public CResDialog {
 public:
  enum : int { kEditId = 1000, kLabelId = 1005, kTimerId = 1 };
  static constexpr DWORD kLabelMs = 500;

  // `text`: the buffer of maxChars characters and a terminating zero that the
  // prompt shows and, on OK, takes the typed text.
  CInputTextDlg(char* text, int maxChars) : m_pText(text), m_nMaxChars(maxChars) {}

  BOOL CreateFromTemplate(const plat::DialogTemplate& t);
  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;

  // "(" and the input method's description ")", or the hint to switch one on.
  static std::string InputMethodLabel();

 protected:
  void OnItemCommand(int id) override;

 private:
  char* m_pText;
  int m_nMaxChars;
  C_DXTimer m_Timer;
};

// Runs dialog 146 with the text; false when it ended with Cancel (the text stays),
// could not open or the program ended meanwhile; true after OK.
bool InputTextBox(char* text, int maxChars);
