// C_DXDialog: a container of child windows that forwards the frame's update,
// input and drawing to them, and can run modally on the screen stack.
#pragma once

#include <deque>

#include "engine/BaseWnd.h"

class C_DXDialog : public C_BaseWnd {
 public:
  C_DXDialog();
  ~C_DXDialog() override;

  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;

  // After the 32 operations of C_BaseWnd, in this order.
  virtual void OnEndModal();
  virtual int DoModal();
  virtual void EndDialog(int code);
  virtual void OnActivate();
  virtual int AddChild(C_BaseWnd* child, BOOL bOwned);
  virtual void RemoveChild(C_BaseWnd* child);

  // Takes the size of a loaded bitmap widget; 0 when it is none or not loaded.
  BOOL FitToBitmap(C_BaseWnd* bitmap);
  // A window is going away: no running modal run gives it the focus back.
  static void ForgetSavedFocus(C_BaseWnd* wnd);
  // The innermost modal run going on; none outside every run.
  static C_DXDialog* InnermostRun();
  // The run this one runs inside while it runs; none for the outermost, or once it ended.
  C_DXDialog* OuterRun() const { return m_pOuterRun; }
  // Whether this dialog's modal run is going on (an ended one until it leaves its loop).
  bool Runs() const;

  int GetChildCount() const { return (int)m_Children.size(); }
  C_BaseWnd* GetChild(int i) const { return m_Children[i].pWnd; }

  struct ChildEntry {
    bool bOwned;
    C_BaseWnd* pWnd;
  };
  std::deque<ChildEntry> m_Children;
  C_BaseWnd* m_pSaveFocus = nullptr;
  int m_nResult = -1;
  int m_bEndModal = 0;

 private:
  // The modal run this one runs inside, while it runs.
  C_DXDialog* m_pOuterRun = nullptr;
};

// The modal run of a list: its selection set (and so reported) before the run,
// its modal flag held for the run, and the selection kept in `saved` put back
// when the run ends with `cancel`.
template <class List>
int RunListModal(List& list, int& bModal, int& saved, int cancel) {
  saved = list.GetCurSel();
  list.SetCurSel(saved);
  list.Show(TRUE);
  bModal = 1;
  const int result = list.C_DXDialog::DoModal();
  bModal = 0;
  if (result == cancel) list.SetCurSel(saved);
  return result;
}

// 1 once the main window is destroyed: every modal run ends.
extern int g_bAppQuit;

// Where the button class keeps the button under the mouse; the modal run clears
// it. None until that class registers it.
extern C_BaseWnd** g_ppHotButton;
