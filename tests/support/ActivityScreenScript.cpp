#include "support/ActivityScreenScript.h"

#include <algorithm>

#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "screens/activity/BoardActivities.h"
#include "screens/activity/Counter.h"
#include "screens/activity/IncreaseBlood.h"
#include "screens/activity/JumpDialog.h"
#include "screens/activity/ShowLetter.h"

namespace support {

namespace {

// The list index of the first tool of a kind in the bag, -1 none.
int ToolIndex(const CIncreaseBlood& bag, int kind) {
  const CUnitBag& tools = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  for (int i = 0; i < std::min(tools.m_nCount, bag.ToolCount()); ++i)
    if (tools.m_aEntry[i].m_nId == kind) return bag.ItemCount() + i;
  return -1;
}

void Command(C_BaseWnd& screen, int id) {
  WPARAM w = static_cast<WPARAM>(id);
  LPARAM l = 0;
  screen.OnCommand(&w, &l);
}

// The script's mark on a screen it has noted: a hidden child the screen owns, so
// that it goes with the screen. A screen made later in the same place (the next
// counter on the same stack frame) has none: its run is noted again.
class NotedMark : public C_BaseWnd {
 public:
  NotedMark() { Show(FALSE); }
};

// Marks the screen as noted; false when it was already.
bool MarkNoted(CDXDialog& screen) {
  for (int i = 0; i < screen.GetChildCount(); ++i)
    if (dynamic_cast<NotedMark*>(screen.GetChild(i))) return false;
  screen.AddChild(new NotedMark, TRUE);
  return true;
}

}  // namespace

int ActivityScreenScript::Runs(const std::string& entry) const {
  return static_cast<int>(std::count(m_aLog.begin(), m_aLog.end(), entry));
}

void ActivityScreenScript::Step() {
  C_BaseWnd* top = g_DialogList.GetTop();
  auto* dialog = dynamic_cast<CDXDialog*>(top);
  // Each run is answered once: a bag once it has slid in (it slides out after), the
  // others while their run has not ended.
  if (!dialog || dialog->m_bEndModal) return;
  const auto note = [&](const char* name) {
    m_aLog.push_back(std::string(name) + " " + std::to_string(dialog->GetDialogID()));
  };
  if (auto* bag = dynamic_cast<CIncreaseBlood*>(top)) {
    // The bag slides in and out at once (its own tests follow its steps).
    UINT slideIn = CIncreaseBlood::TIMER_SLIDE_IN;
    for (int i = 0; i < 100 && !bag->IsArrived(); ++i) bag->OnTimer(&slideIn);
    note("CIncreaseBlood");
    const int kind = m_nBagUse < m_aBagUse.size() ? m_aBagUse[m_nBagUse++] : -1;
    const int index = kind < 0 ? -1 : ToolIndex(*bag, kind);
    if (index < 0) {
      Command(*bag, CIncreaseBlood::ID_CLOSE);
    } else {
      bag->ShowPage(index / CIncreaseBlood::kCells);
      const RECT& r = bag->GetCell(index % CIncreaseBlood::kCells).rect;
      UINT flags = 0;
      POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      bag->OnLButtonDown(&flags, &at);
      Command(*bag, CIncreaseBlood::ID_USE);
    }
    for (int i = 0; i < 100 && !bag->IsArrived() && !bag->m_bEndModal; ++i) bag->SlideOut();
    return;
  }
  if (auto* flight = dynamic_cast<CJumpDialog*>(top)) {
    note("CJumpDialog");
    QUARTERTREE* node = m_nFlight < m_aFlight.size() ? m_aFlight[m_nFlight++] : nullptr;
    if (!node) {
      Command(*flight, CJumpDialog::ID_CANCEL);
      return;
    }
    flight->m_pChosenNode = node;
    flight->m_bChosen = 1;
    Command(*flight, CJumpDialog::ID_FLY);
    return;
  }
  if (auto* letter = dynamic_cast<CShowLetter*>(top); letter && !letter->m_flicClose.IsVisible()) {
    note("CShowLetter");
    UINT flags = 0;
    POINT at{400, 300};
    letter->OnRButtonUp(&flags, &at);
    return;
  }
  StepMoneyScreens(*dialog);
}

// The money screens: the wage counter runs by itself (noted once a run, with its
// amount: a counter is run once); the certificate is clicked away as if its 1500 ms
// had passed; the money roll is closed by a key once its counter is done; the
// conversion is left by its exit button.
void ActivityScreenScript::StepMoneyScreens(CDXDialog& dialog) {
  if (!m_bAnswerMoneyScreens) return;
  const std::string id = std::to_string(dialog.GetDialogID());
  if (auto* counter = dynamic_cast<CCounter*>(&dialog)) {
    if (MarkNoted(*counter)) m_aLog.push_back("CCounter::ShowAmount " + std::to_string(counter->m_nAmount));
    return;
  }
  UINT flags = 0;
  POINT at{400, 300};
  if (auto* certificate = dynamic_cast<CUpdateCertifiedDlg*>(&dialog)) {
    m_aLog.push_back("CUpdateCertifiedDlg " + id);
    certificate->m_nShownMs = CUpdateCertifiedDlg::kCloseAfterMs + 1;
    certificate->OnLButtonUp(&flags, &at);
    return;
  }
  if (auto* toy = dynamic_cast<CToyDlg*>(&dialog)) {
    if (!toy->m_Counter.m_bDone) return;
    m_aLog.push_back("CToyDlg " + id);
    UINT key = 57, repeat = 0;
    toy->OnKeyDown(&key, &repeat, &flags);
    return;
  }
  if (auto* convert = dynamic_cast<CConvertPropertyDlg*>(&dialog)) {
    m_aLog.push_back("CConvertPropertyDlg " + id);
    Command(*convert, CConvertPropertyDlg::ID_EXIT);
    return;
  }
}

}  // namespace support
