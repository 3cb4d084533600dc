/*
 * Runs two card upgrade screens on top of C_Make_New_Card, which supplies the card cells, the
 * selection and the forging. CSelectUpdataCard is a pop-up over a darkened board that raises one
 * card and then closes itself. CUpdataCard also shows the player's money and points, takes a point
 * for an upgrade and can sell points. In both, the upgrade button's command passes CanForge before
 * ForgeCard receives the selected cell. Each Create lets the base build its controls first, then
 * moves, adds and hides parts.
 */
#include "screens/character/cards/UpdataCard.h"

#include <string>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "screens/common/TradeNumberDialog.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

namespace {

constexpr const char* kUpgradeButton = "uidata\\pvd\\game_grid\\ICON-SHENJI.bmp";
constexpr const char* kLevelSortButton = "uidata\\pvd\\game_grid\\ICON-DENGJI.bmp";
constexpr const char* kPointDigits = "uidata\\pvd\\game_grid\\222.bmp";
constexpr int kUpgradeShadeLevel = 18;

// Where the upgrade screens put the category and sort buttons (y 403).
struct UpgradeButtonX {
  int id, x;
};
constexpr UpgradeButtonX kUpgradeButtonX[] = {{30, 202}, {31, 256}, {34, 309}, {35, 383},
                                              {36, 456}, {38, 548}, {39, 602}};

// Ids 38 and 39 are the sort buttons; the others index m_btnCategory from 30, so id 34 is entry 4.
// The positions are relative to the screen's origin, which must therefore be set before this runs.
void PlaceUpgradeButtons(C_Make_New_Card& s) {
  for (const UpgradeButtonX& b : kUpgradeButtonX) {
    C_DXButton* button = b.id == 38 ? &s.m_btnSortAttack : b.id == 39 ? &s.m_btnSortDefence
                                                                      : &s.m_btnCategory[b.id - 30];
    button->MoveTo(s.m_nOriginX + b.x, s.m_nOriginY + 403, TRUE);
  }
  s.m_btnDetail.Show(FALSE);
  s.m_btnForge.Show(FALSE);
}

// Runs near the end of both Create methods, so parts created or loaded there also start hidden.
// The extra buttons are disabled as well as hidden.
void HideOverlayParts(C_Make_New_Card& s) {
  s.m_txtHelp.Show(FALSE);
  s.m_txtOverlay.Show(FALSE);
  s.m_flcOverlay.Show(FALSE);
  for (C_DXButton& b : s.m_btnExtra) {
    b.Enable(FALSE);
    b.Show(FALSE);
  }
}

}  // namespace

// ---- CSelectUpdataCard ----

CSelectUpdataCard::CSelectUpdataCard() {
  m_nMinLevel = -1;
  m_bKeepList = 1;
}

CSelectUpdataCard::~CSelectUpdataCard() = default;

BOOL CSelectUpdataCard::Create(int id, C_BaseWnd* notify, int x, int y) {
  // Set before the base Create, and added to each position below: the upgrade button lands at x
  // -80 + 614 = 534, y 70 + 15 = 85.
  m_nOriginX = -80;
  m_nOriginY = 70;
  C_Make_New_Card::Create(id, notify, x, y);
  m_bCreated = 0;
  // The shade darkens the whole board behind the panel, not the panel's own size.
  m_bmpShade.CreateEmpty(RectWidth(g_rcScreen), RectHeight(g_rcScreen), 0, 0, RGB(0, 0, 0));
  m_btnExtra[2].MoveTo(m_nOriginX + 682, m_nOriginY + 551, TRUE);
  PlaceUpgradeButtons(*this);
  m_btnUpgrade.CreateButton(ID_UPGRADE, this, m_nOriginX + 614, m_nOriginY + 15, kUpgradeButton, 0);
  m_btnSortLevel.CreateButton(ID_SORT_LEVEL, this, m_nOriginX + 656, m_nOriginY + 403, kLevelSortButton, 0);
  HideOverlayParts(*this);
  m_bCreated = 1;
  return 1;
}

int CSelectUpdataCard::Draw() {
  if (!m_bVisible) return 0;
  // The shade goes down before the panel, so it dims the board and leaves the cards and buttons at
  // full brightness.
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpShade.DrawAlpha(g_lpDD->GetBackDesc(), kUpgradeShadeLevel);
  C_Make_New_Card::Draw();
  m_btnUpgrade.Draw();
  m_btnSortLevel.Draw();
  return 1;
}

// Calls the dialog's handler directly instead of C_Make_New_Card's, so the buttons, cell pictures
// and scroll bar must be served here one by one. A control added to this screen needs its own
// call.
void CSelectUpdataCard::ProcessMouse() {
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndRun(-1);
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : CreatedButtons())
    if (b->IsVisible()) b->ProcessMouse();
  if (m_btnExtra[2].IsVisible()) m_btnExtra[2].ProcessMouse();
  for (Cell& cell : m_aCell)
    if (cell.m_pPicture) cell.m_pPicture->ProcessMouse();
  m_ScrollBar.ProcessMouse();
  m_btnUpgrade.ProcessMouse();
  m_btnSortLevel.ProcessMouse();
}

void CSelectUpdataCard::OnCommand(WPARAM* pW, LPARAM* pL) {
  C_Make_New_Card::OnCommand(pW, pL);
  if (LOWORD(*pW) == ID_UPGRADE && CanForge()) ForgeCard(m_nSelected);
}

void CSelectUpdataCard::UpgradeCard(int cell) {
  if (!ValidCell(cell) || !m_aCell[cell].m_pCard) {
    ShowMessage(LoadResString(kTextNoCard), 0);
    return;
  }
  CCardCalcData* card = m_aCell[cell].m_pCard;
  // The stage rises by one and the level is kept: stage 0, level 40 becomes stage 1, level 40.
  // From stage 2 the sum is 3, so the stage stays at 2 and the level is set to 98 instead.
  int stage = card->GetStage() + 1, level = card->GetLevel();
  if (stage >= 3) {
    stage = 2;
    level = 98;
  }
  card->SetLevel(level, stage);
  if (!m_aCell[cell].m_pPicture) return;
  // The result is shown before EndDialog, while the cell's picture is still at hand. The whole
  // screen is then marked dirty because the shade covered all of it.
  ShowResult(card, m_aCell[cell].m_pPicture);
  EndDialog(0);
  AddDirtyRect(&g_rcScreen);
}

// ---- CUpdataCard ----

CUpdataCard::CUpdataCard() {
  m_nMinLevel = -1;
  m_bKeepList = 1;
}

CUpdataCard::~CUpdataCard() = default;

// The guards let this run before the digits exist, as SetVisible may ask for it early. Call it
// after any change to money or points, since the counters hold copies.
void CUpdataCard::ShowValues() {
  if (m_numMoney.m_bCreated) m_numMoney.SetNumber(m_pPlayer->GetMoney());
  if (m_numPoints.m_bCreated) m_numPoints.SetNumber(m_pPlayer->m_nExtraParam);
  m_numMoney.Invalidate();
  m_numPoints.Invalidate();
}

BOOL CUpdataCard::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_Make_New_Card::Create(id, notify, x, y);
  m_bCreated = 0;
  if (LoadBackground("uidata\\pvd\\game_grid\\DIKUANGTU.bmp")) m_pBackground->SetColorKey(0, 0, TRUE);
  CDXDialog::MoveTo(174, 3, TRUE);
  m_btnExtra[2].MoveTo(682, 551, TRUE);
  PlaceUpgradeButtons(*this);
  m_btnUpgrade.CreateButton(ID_UPGRADE, this, 614, 15, kUpgradeButton, 0);
  m_btnSortLevel.CreateButton(ID_SORT_LEVEL, this, 656, 403, kLevelSortButton, 0);
  const struct {
    CBitmapNumber* number;
    int x;
  } numbers[] = {{&m_numMoney, 276}, {&m_numPoints, 432}};
  for (const auto& n : numbers) {
    n.number->LoadDigits(kPointDigits);
    n.number->SetAlign(CBitmapNumber::ALIGN_VCENTER);
    n.number->SetSize(60, 17);
    n.number->MoveTo(n.x, 27, TRUE);
  }
  // Must follow the loop above, because numbers are set only on counters that already have their
  // digits.
  ShowValues();
  m_flcOverlay.Load("data\\EVENT\\data\\headflc\\YOUXI_BOSS_s.flc", 0);
  m_txtOverlay.Create(LoadResString(kTextOverlay).c_str(), 440, 70, 144, 499, 0, nullptr);
  for (C_DXBitmap& b : m_bmpOverlay) b.Show(FALSE);
  HideOverlayParts(*this);
  m_bCreated = 1;
  return 1;
}

void CUpdataCard::SetVisible(int show) {
  m_bVisible = static_cast<BYTE>(show);
  // Money and points can change while the screen is hidden, so they are read again when it
  // appears.
  if (m_bVisible) ShowValues();
}

int CUpdataCard::Draw() {
  if (!m_bVisible) return 0;
  C_Make_New_Card::Draw();
  // While the overlay is up, these four parts are left out so that they don't paint over it.
  if (!m_bOverlay) {
    m_btnUpgrade.Draw();
    m_btnSortLevel.Draw();
    m_numMoney.Draw();
    m_numPoints.Draw();
  }
  return 1;
}

void CUpdataCard::ProcessMouse() {
  C_Make_New_Card::ProcessMouse();
  m_btnUpgrade.ProcessMouse();
  m_btnSortLevel.ProcessMouse();
}

void CUpdataCard::OnCommand(WPARAM* pW, LPARAM* pL) {
  C_Make_New_Card::OnCommand(pW, pL);
  if (LOWORD(*pW) == ID_UPGRADE && CanForge()) ForgeCard(m_nSelected);
}

// This is more than a test: it also takes the payment, so call it once per upgrade. With no points
// it shows a message and returns 0. A selected card below level 98 and below stage 2 costs one
// point, so 3 points become 2. An empty selection costs nothing.
int CUpdataCard::CanForge() {
  if (m_pPlayer->m_nExtraParam <= 0) {
    ShowMessage(LoadResString(kTextNoPoints), 0);
    return 0;
  }
  if (ValidCell(m_nSelected) && m_aCell[m_nSelected].m_pCard) {
    const CCardCalcData* card = m_aCell[m_nSelected].m_pCard;
    if (card->GetLevel() < 98 && card->GetStage() < 2) {
      --m_pPlayer->m_nExtraParam;
      ShowValues();
    }
  }
  return 1;
}

void CUpdataCard::SellPoints() {
  // The help text and the sale dialog take the same kPointPrice, so the quoted price matches the
  // one charged.
  m_txtHelp.SetText(FormatResText(LoadResString(kTextSellHelp), {static_cast<long long>(kPointPrice)}).c_str());
  m_txtHelp.Invalidate();
  CSaleArmingDlg sale;
  sale.m_nPrice = kPointPrice;
  // The sale is limited to the points held when it opens.
  sale.m_nLimit = m_pPlayer->m_nExtraParam;
  // The counter's Create places it at its home, not at the position it is given.
  sale.m_nHomeX = 299;
  sale.m_nHomeY = 152;
  sale.Create(0, this, 0, 0);
  sale.DoModal();
  // DoModal returns once the sale is over, so both counters are refreshed here. Clearing
  // m_bOverlay below lets Draw show them again.
  ShowValues();
  m_txtHelp.SetText(LoadResString(kTextNoCard).c_str());
  m_txtHelp.Invalidate();
  m_btnExtra[0].Enable(FALSE);
  m_bOverlay = 0;
}
