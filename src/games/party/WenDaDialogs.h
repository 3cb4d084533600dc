// The quiz's two small modal dialogs: CWaitDialog, an invisible dialog that only
// waits (WaitModal pauses the quiz with it), and CQuestionNumberDialog, which shows
// the number of the coming question for a moment. Either takes every key and click
// while it runs, and the screens below keep moving.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "ui/KXTimer.h"

class CWaitDialog : public C_DXDialog {
 public:
  CWaitDialog() = default;
  ~CWaitDialog() override = default;
  using C_DXDialog::OnTimer;
  void Update(int* pElapsedMs) override;
  // A one-shot of ms milliseconds that ends the run.
  void Start(unsigned ms);
  int OnTimer(unsigned extra, unsigned total);

 private:
  KX::Timer m_Timer;
};

// Runs a CWaitDialog of ms milliseconds modally.
void WaitModal(unsigned ms);

class CQuestionNumberDialog : public C_DXDialog {
 public:
  CQuestionNumberDialog() = default;
  ~CQuestionNumberDialog() override = default;
  using C_DXDialog::Create;
  using C_DXDialog::OnTimer;
  // The pictures stand at fixed screen positions whatever x and y are: the units
  // digit at (536, 186), the tens digit, when not 0, at (500, 186). Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, int number, unsigned ms);
  void Update(int* pElapsedMs) override;
  int OnTimer(unsigned extra, unsigned total);

  C_DXBitmap& GetBackground() { return m_Background; }
  C_DXBitmap& GetUnits() { return m_Units; }
  C_DXBitmap& GetTens() { return m_Tens; }

 private:
  C_DXBitmap m_Background;
  C_DXBitmap m_Units;
  C_DXBitmap m_Tens;
  KX::Timer m_Timer;
};
