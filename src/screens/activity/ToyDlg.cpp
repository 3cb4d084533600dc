#include "screens/activity/ToyDlg.h"

#include <algorithm>
#include <climits>

#include "services/Board.h"
#include "data/MainNpcData.h"
#include "engine/DirtyRect.h"

namespace {
constexpr long long kToyMoneyLimit = 9999999;
}  // namespace

CToyDlg::CToyDlg() {
  m_Panel.Create(0, this, 0, 0);
  m_Counter.Create(0, this, 0, 0);
  m_nTotal = g_MainNpc.GetMoney();
}

BOOL CToyDlg::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

// The base's activation step is not run: the run starts here.
void CToyDlg::OnActivate() { m_nTotal = static_cast<int>(std::clamp<long long>(0LL + m_nTotal + m_Counter.m_nAmount, INT_MIN, INT_MAX)); }

void CToyDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Panel.Update(pElapsedMs);
  m_Counter.Update(pElapsedMs);
}

int CToyDlg::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_Panel.Draw();
  m_Counter.Draw();
  return 0;
}

void CToyDlg::OnKeyDown(UINT*, UINT*, UINT*) { EndDialog(0); }
void CToyDlg::OnLButtonUp(UINT*, POINT*) { EndDialog(0); }

void CToyDlg::EndDialog(int code) {
  // A key or click before the roll ends is dropped, not kept for later.
  if (!m_Counter.m_bDone) return;
  g_MainNpc.SetMoney(static_cast<int>(std::clamp<long long>(m_nTotal, 0, kToyMoneyLimit)));
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  CDXDialog::EndDialog(code);
  AddDirtyRect(nullptr);
}
