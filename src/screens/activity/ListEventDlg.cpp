/*
 * Offers the player works from g_MainNpc's pool and records the accepted one. Create refuses while
 * g_apWorkContent holds a work; otherwise BuildOffers filters the pool by level and hands the
 * candidates to the base board. Accept turns the selected row into a CWorkContent, whose presence
 * makes the next Create refuse. Rows keep an index into g_apWorkEvent, which WorkAt checks at each
 * lookup.
 */
#include "screens/activity/ListEventDlg.h"

#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/EventTables.h"
#include "data/MainNpcData.h"
#include "data/StoryServices.h"
#include "services/WorkSkillEffect.h"
#include "ui/DXMessageBox.h"

namespace {

constexpr int kWorkSkillBouts = 30;
constexpr int kAffectionWork = 12;
constexpr UINT kAcceptWorkText = 375;

const CWorkEvent* WorkAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_apWorkEvent.size()) return nullptr;
  return g_apWorkEvent[static_cast<std::size_t>(index)].get();
}

}  // namespace

BOOL CListEventDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  if (!g_apWorkContent.empty()) {
    Refuse();
    return 0;
  }
  CreateSounds();
  CreateClerk();
  BuildOffers();
  CreatePanel();
  return 1;
}

std::string CListEventDlg::DescriptionOf(int index) const {
  const CWorkEvent* w = WorkAt(index);
  return w ? w->m_strDescription : std::string();
}

void CListEventDlg::BuildOffers() {
  ClearRows();
  const std::vector<int>& available = g_MainNpc.m_aWorkEventPool;
  if (available.empty()) return;
  // On the first two passes the lowest threshold that offers anything.
  std::vector<int> candidates;
  const bool early = g_MainNpc.m_nPassType == 0 || g_MainNpc.m_nPassType == 1;
  // Early passes try the thresholds 2 to 6 in turn and stop at the first that finds a work: levels
  // 4, 5 and 4 yield the two works of level 4. Later passes run once and take every valid work.
  for (int threshold = early ? 2 : 0; threshold <= (early ? 6 : 0) && candidates.empty(); ++threshold)
    for (int index : available) {
      const CWorkEvent* w = WorkAt(index);
      if (w && (!early || w->m_nValue1 <= threshold)) candidates.push_back(index);
    }
  std::vector<std::string> names;
  std::vector<int> levels;
  for (int index : candidates) {
    names.push_back(WorkAt(index)->m_strName);
    levels.push_back(WorkAt(index)->m_nValue1);
  }
  FillOffers(candidates, names, levels);
}

void CListEventDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_ACCEPT: Accept(); break;
    case ID_CANCEL: EndDialog(0); break;
    default: break;
  }
}

void CListEventDlg::Accept() {
  if (m_nSelected < 0) return;
  CDXMessageBox box;
  if (!box.CreateBox(0, this, 150, 150, LoadResString(kAcceptWorkText), CDXMessageBox::TYPE_OKCANCEL)) return;
  // Declining leaves the board open with its selection, and nothing has been recorded yet.
  if (box.DoModal() != CDXMessageBox::ID_OK) return;
  stOfferRow& row = m_aRow[m_nSelected];
  const CWorkEvent* w = WorkAt(row.nIndex);
  if (!w) return;
  auto c = std::make_unique<CWorkContent>();
  c->m_nStartBout = g_MainNpc.m_nBout;
  c->m_nEvent = row.nIndex;
  int value = 0;
  if (g_MainNpc.GetWorkSkillValue(kWorkSkillBouts, &value)) {
    int shown = 0;
    ShowWorkSkillEffect(kWorkSkillBouts, &shown, g_MainNpc.GetIndex(), false, true);
    // The skill's value multiplies the duration: 4 bouts with a value of 2 become 8.
    c->m_nBouts = w->m_nDuration * value;
  } else {
    c->m_nBouts = w->m_nDuration;
  }
  c->m_nStartCharm = g_MainNpc.m_nCharm;
  c->m_nStartReputation = g_MainNpc.m_nReputation;
  c->m_nStartStamina = g_MainNpc.m_nStamina;
  c->m_nStartIntelligence = g_MainNpc.m_nIntelligence;
  c->m_nStartMoney = g_MainNpc.m_nMoney;
  if (row.nIndex == kAffectionWork)
    for (int h = 0; h < 4; ++h) c->m_anStartAffection[h] = g_MainNpc.m_anAffection[h];
  g_apWorkContent.push_back(std::move(c));
  row.bUsed = 0;
  m_nSelected = -1;
  m_btnAccept.Enable(0);
  // Ends with 0 as a cancel does; the new entry in g_apWorkContent marks the difference.
  EndDialog(0);
  g_byLastFightResult = 0;
}
