/*
 * Gives the player a card by chance and can also lay out and draw a dialog that two handlers
 * close. DoModal reads the held cards and the card table and hands the gift to g_MainNpc at once,
 * so it depends on nothing that Create builds. It returns 0 on every path, so the result does not
 * tell a caller what was given.
 */
#include "screens/activity/BookmarkDlg.h"

#include <algorithm>
#include <vector>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/Rand.h"

namespace {

constexpr int kBookmarkCardKind = 2;
constexpr UINT kBookmarkNoCardText = 1034;
constexpr int kBookmarkOverlayLevel = 20;

}  // namespace

CBookmarkDlg::CBookmarkDlg() = default;
CBookmarkDlg::~CBookmarkDlg() = default;

BOOL CBookmarkDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  if (LoadBackground("uidata\\pvd\\systerm_ui\\gamestart\\duihuakuang.bmp") && m_pBackground)
    m_pBackground->SetColorKey(20, 20, TRUE);
  MoveTo(230, 210, FALSE);
  // Overlay and label are placed from the dialog's corner, so the corner is read only after the
  // move.
  const int left = GetX(), top = GetY();
  m_Overlay.CreateEmpty(std::max(m_nWidth - 16, 1), std::max(m_nHeight - 10, 1), left + 8, top + 6, RGB(0, 0, 0));
  m_Label.Create("", 171, 75, left + 107, top + 36, 0, nullptr);
  m_Label.SetFont("Arial", 700, 12, 0);
  m_Label.SetTextColor(0x7DFFFF);
  m_Label.SetAlign(5);
  return 1;
}

int CBookmarkDlg::Draw() {
  if (!m_bVisible) return 0;
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_Overlay.DrawAlpha(g_lpDD->GetBackDesc(), kBookmarkOverlayLevel);
  CDXDialog::Draw();
  m_Label.Draw();
  if (m_pCard) m_CardPicture.Draw();
  return 0;
}

void CBookmarkDlg::OnKeyDown(UINT*, UINT*, UINT*) {
  C_DXDialog::EndDialog(0);
  AddDirtyRect(nullptr);
}

void CBookmarkDlg::OnLButtonUp(UINT*, POINT*) {
  C_DXDialog::EndDialog(0);
  AddDirtyRect(nullptr);
}

int CBookmarkDlg::DoModal() {
  std::vector<const CCardCalcData*> held;
  for (const CCardCalcData& card : g_MainNpc.m_aCard)
    if (card.GetKind() == kBookmarkCardKind) held.push_back(&card);
  int r = plat::rand() % 2;
  // With nothing held there is nothing to copy, and the modulo by held.size() below would divide
  // by zero.
  if (r == 1 && held.empty()) r = 0;
  if (r == 1) {
    // A copy first: the gift adds to the list the card lives in.
    const CCardCalcData card = *held[static_cast<std::size_t>(plat::rand()) % held.size()];
    g_MainNpc.AddCardCopy(&card, TRUE);
    return 0;
  }
  const auto& table = g_ZR5Data.m_apCardInfor;
  // The table position j is the card's index. Table order decides: if entries 3 and 7 are of kind
  // 2 and 3 is held, card 7 is given.
  for (std::size_t j = 0; j < table.size(); ++j) {
    if (!table[j] || table[j]->m_nKind != kBookmarkCardKind) continue;
    const bool owned = std::any_of(held.begin(), held.end(),
                                   [&](const CCardCalcData* c) { return c->GetCardIndex() == static_cast<int>(j); });
    if (owned) continue;
    g_MainNpc.AddCard(static_cast<int>(j), 0, TRUE);
    return 0;
  }
  ShowMessage(LoadResString(kBookmarkNoCardText), 0);
  return 0;
}
