#include "screens/activity/ExploreOne.h"

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/EventTables.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "data/StoryServices.h"
#include "platform/Rand.h"
#include "screens/activity/ExploreSettlement.h"

namespace {

constexpr UINT kNoFreeCardText = 80;
constexpr UINT kSendCardText = 728;

const CMonsterExplore* TaskAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_apMonsterExplore.size()) return nullptr;
  return g_apMonsterExplore[static_cast<std::size_t>(index)].get();
}

// The greeting texts of the two sets: first visit, second, no free card, after a
// win, after a loss, otherwise.
constexpr UINT kGreetingTexts[2][6] = {{389, 390, 394, 391, 392, 390}, {395, 396, 401, 397, 399, 396}};

}  // namespace

BOOL CExploreOne::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (!g_apEventContent.empty()) {
    Refuse();
    return 0;
  }
  if (!m_bSounds) {
    m_sndRefuse.Init(0, &g_DXSound, this);
    m_sndRefuse.SetVolumePtr(&g_docGame.m_nSoundVolume);
    m_sndRefuse.LoadSound("sound\\Kmygs.Wav", 0);
  }
  CreateSounds();
  CreateClerk();
  m_StatCard.BuildLists(1);
  Greet();
  CreatePanel();
  BuildOffers();
  return CUIDialog::Create(id, notify, x, y);
}

void CExploreOne::Greet() {
  const int set = plat::rand() % 2;
  int& visits = g_MainNpc.m_anExploreCount[set];
  // The settlement's counters of adventures won and lost.
  int& wins = ExploreWins(g_MainNpc);
  int& losses = ExploreLosses(g_MainNpc);
  const UINT* texts = kGreetingTexts[set];
  UINT text = texts[5];
  if (visits == 0) {
    text = texts[0];
  } else if (visits == 1) {
    text = texts[1];
  } else if (m_StatCard.m_aFreeKind1.empty()) {
    text = texts[2];
  } else if (wins != 0) {
    text = texts[3];
    wins = 0;
  } else if (losses != 0) {
    text = texts[4];
    losses = 0;
  }
  m_strGreeting = LoadResString(text);
  ++visits;
}

std::string CExploreOne::DescriptionOf(int index) const {
  const CMonsterExplore* t = TaskAt(index);
  return t ? t->m_strDescription : std::string();
}

void CExploreOne::BuildOffers() {
  ClearRows();
  std::vector<int> candidates;
  std::vector<std::string> names;
  std::vector<int> levels;
  const int pass = g_MainNpc.m_nPassType;
  for (int index : g_MainNpc.m_aExplorePool) {
    const CMonsterExplore* t = TaskAt(index);
    if (!t || ((pass == 0 || pass == 1) && t->m_nLevel > 2 * pass + 2)) continue;
    candidates.push_back(index);
    names.push_back(t->m_strName);
    levels.push_back(t->m_nLevel);
  }
  FillOffers(candidates, names, levels);
}

void CExploreOne::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_ACCEPT: Accept(); break;
    case ID_CANCEL: EndDialog(0); break;
    default: break;
  }
}

void CExploreOne::Accept() {
  if (m_nSelected < 0) return;
  m_StatCard.BuildLists(1);
  if (m_StatCard.m_aFreeKind1.empty()) {
    if (m_bSounds) m_sndRefuse.Play(FALSE, FALSE);
    ShowMessage(LoadResString(kNoFreeCardText), 0);
    return;
  }
  Show(0);
  int sent = 0;
  {
    CExploreTwo choice;
    choice.Create(0, this, 0, 0);
    sent = choice.RunForTask(m_aRow[m_nSelected].nIndex);
  }
  if (sent == 1) {
    m_aRow[m_nSelected].bUsed = 0;
    m_nSelected = -1;
    EndDialog(0);
  } else {
    Show(1);
  }
}

// ---------------------------------------------------------------------------
// The card choice

BOOL CExploreTwo::Create(int id, C_BaseWnd* notify, int x, int y) {
  LoadBackground("uidata\\pvd\\risk_ui\\zr_baohuqu.BMP");
  MoveTo(0, 0, FALSE);
  m_Frame.CreateKeyed("uidata\\pvd\\risk_ui\\dikuang.bmp", 242, 110);
  static const struct {
    const char* file;
    int x, y;
    bool keyed;
  } kChoiceButtons[4] = {
      {"uidata\\pvd\\risk_ui\\icon-queding.bmp", 412, 338, false},
      {"uidata\\pvd\\risk_ui\\icon-quxiao.bmp", 573, 338, false},
      {"uidata\\pvd\\risk_ui\\l-icon.bmp", 253, 221, true},
      {"uidata\\pvd\\risk_ui\\r-icon.bmp", 689, 221, true},
  };
  for (int b = 0; b < 4; ++b) {
    m_aButton[b].CreateButton(ID_OK + b, this, kChoiceButtons[b].x, kChoiceButtons[b].y, kChoiceButtons[b].file, FALSE);
    if (kChoiceButtons[b].keyed) m_aButton[b].SetColorKey(TRUE, 0, 0);
  }
  m_Selection.CreateKeyed("uidata\\pvd\\comm_dialog\\ku.bmp", 0, 0, 10, 10);
  m_StatCard.BuildLists(1);
  m_nCards = static_cast<int>(m_StatCard.m_aFreeKind1.size());
  m_nPage = 0;
  m_nLastPage = m_nCards > 0 ? (m_nCards - 1) / kCells : 0;
  m_nSelected = -1;
  ShowPage(0);
  return CUIDialog::Create(id, notify, x, y);
}

void CExploreTwo::ShowPage(int page) {
  m_nSelected = -1;
  for (int i = 0; i < kCells; ++i) {
    stCardCell& cell = m_aCell[i];
    const int at = page * kCells + i;
    cell.bUsed = at < m_nCards;
    if (!cell.bUsed) continue;
    const int position = m_StatCard.m_aFreeKind1[static_cast<std::size_t>(at)];
    const int x = 278 + 83 * (i % 5), y = 127 + 105 * (i / 5);
    cell.card.Create(0, this, 0, 0);
    cell.card.SetCard(&g_MainNpc.m_aCard[static_cast<std::size_t>(position)], 0);
    cell.card.SetNotifyWnd(this);
    cell.card.MoveTo(x, y, FALSE);
    cell.rect = RECT{x, y, x + 65, y + 90};
  }
}

int CExploreTwo::RunForTask(int task) {
  m_nTask = task;
  return C_DXDialog::DoModal();
}

void CExploreTwo::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& b : m_aButton) {
    if (m_bEndModal) return;
    b.ProcessMouse();
  }
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

int CExploreTwo::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_Frame.Draw();
  for (C_DXButton& b : m_aButton) b.Draw();
  for (stCardCell& cell : m_aCell)
    if (cell.bUsed) cell.card.Draw();
  if (m_nSelected >= 0) m_Selection.Draw();
  return 0;
}

void CExploreTwo::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (!pPoint) return;
  for (int i = 0; i < kCells; ++i) {
    const stCardCell& cell = m_aCell[i];
    if (!cell.bUsed || pPoint->x < cell.rect.left || pPoint->x >= cell.rect.right || pPoint->y < cell.rect.top ||
        pPoint->y >= cell.rect.bottom)
      continue;
    m_nSelected = i;
    m_Selection.MoveTo(cell.rect.left - 4, cell.rect.top - 4, TRUE);
  }
}

void CExploreTwo::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_OK: {
      if (m_nSelected < 0) return;
      const int position = m_StatCard.m_aFreeKind1[static_cast<std::size_t>(m_nPage * kCells + m_nSelected)];
      const CCardCalcData& card = g_MainNpc.m_aCard[static_cast<std::size_t>(position)];
      if (ShowMessage(FormatResText(LoadResString(kSendCardText), {card.GetName()}), 4) == 7) return;
      const CMonsterExplore* t = TaskAt(m_nTask);
      auto r = std::make_unique<CEventContent>();
      r->m_nStartBout = g_MainNpc.m_nBout;
      r->m_nCardIndex = card.GetCardIndex();
      r->m_nBouts = t ? t->m_nDuration : 0;
      r->m_nExplore = m_nTask;
      g_apEventContent.push_back(std::move(r));
      EndDialog(1);
      break;
    }
    case ID_CANCEL:
      m_nSelected = -1;
      EndDialog(0);
      AddDirtyRect(nullptr);
      break;
    case ID_PREV:
      if (m_nPage > 0) ShowPage(--m_nPage);
      break;
    case ID_NEXT:
      if (m_nPage < m_nLastPage) ShowPage(++m_nPage);
      break;
    default: break;
  }
}
