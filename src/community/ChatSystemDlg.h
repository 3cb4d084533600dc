// CChatSystemDlg: the community's settings as five check boxes (open the login
// dialog by itself, show online friends only, friends' login notice, pop-up
// messages, chat sound). Confirming writes them into the panel and "Login.dat".
// CFaceImageListBox: a list box of face pictures that keeps a current index.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXTGA.h"

class CChatInterface;

class CChatSystemDlg : public C_DXDialog {
 public:
  enum : int { IDC_FIRSTOPTION = 1901, IDC_CONFIRM = 1906, IDC_CANCEL = 1907 };
  static constexpr int kOptions = 5;

  ~CChatSystemDlg() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(CChatInterface* panel, int x, int y);

  C_DXCheckRadio& Option(int i) { return m_aOption[i]; }

 private:
  C_DXTGA m_Back;
  C_DXCheckRadio m_aOption[kOptions];
  C_DXButton m_btnConfirm, m_btnCancel;
  CChatInterface* m_pPanel = nullptr;
};

class CFaceImageListBox : public C_DXListBoxEx {
 public:
  void PageUp() override;
  void PageDown() override;
  virtual int Select(int index);
  int GetIndex() const { return m_nIndex; }

 private:
  int m_nIndex = -1;
};
