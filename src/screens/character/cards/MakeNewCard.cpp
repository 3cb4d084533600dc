/*
 * Runs the screen where the player raises a card by one level or stage. BuildFilter turns the
 * chosen category into m_aShown, a list of card numbers, and RefreshCells lays one page of it onto
 * the cells. Commands and the scroll bar change category, order or page and then refresh.
 * ForgeCard changes the player's card itself, directly or after the preview of ConfirmForge. A
 * card number indexes both the player's cards and m_apPicture, so the two must keep the same order
 * while the screen is open.
 */
#include "screens/character/cards/MakeNewCard.h"

#include <string>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "screens/common/GameHeadBase.h"

namespace {

constexpr const char* kForgeFolder = "uidata\\pvd\\make_new_card\\";
constexpr const char* kForgeResultPanel = "uidata\\pvd\\modulate_card\\dialog_ui\\ditu.bmp";
constexpr const char* kForgeConfirmPanel = "uidata\\pvd\\make_new_card\\DUANZAOKUANG.bmp";
constexpr COLORREF kForgeTextColour = 0x0E0E0E;

struct ForgeButtonPlace {
  int id;
  const char* file;
  int x, y;
};
// The category, sort, detail and forge buttons.
constexpr ForgeButtonPlace kForgeButtons[] = {
    {30, "ICON-ZHANDOU.bmp", 196, 403},       {31, "ICON-BEIYONG.bmp", 246, 403},
    {34, "ICON-WUQIKAPIAN.bmp", 399, 403},    {35, "ICON-MOFA.bmp", 469, 403},
    {36, "ICON-GUAISHOU.bmp", 540, 403},      {38, "ICON-SHANGHAI.bmp", 609, 403},
    {39, "ICON-HUDUN.bmp", 680, 403},         {41, "icon-xiangxi.bmp", 614, 15},
    {42, "icon-dazao.bmp", 443, 15},
};

void ForgeMarkScreen() { AddDirtyRect(&g_rcScreen); }

}  // namespace

C_Make_New_Card::C_Make_New_Card() : m_StatCard(&g_MainNpc), m_pPlayer(&g_MainNpc) {}

C_Make_New_Card::~C_Make_New_Card() { CancelPictures(); }

// The loader was given raw pointers to these pictures, so its requests must be cancelled before
// the pictures are destroyed. It is paused first so that it does not work on them meanwhile. Both
// EndRun and the destructor come through here; without pictures there is nothing to do.
void C_Make_New_Card::CancelPictures() {
  if (m_apPicture.empty()) return;
  g_BackgroundLoader.Pause();
  for (auto& picture : m_apPicture) g_BackgroundLoader.Cancel(picture.get());
}

// The common way out: code 0 from the return button, -1 from a right click or Escape.
void C_Make_New_Card::EndRun(int code) {
  CancelPictures();
  EndDialog(code);
  ForgeMarkScreen();
}

void C_Make_New_Card::Close() { EndRun(0); }

BOOL C_Make_New_Card::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  // Makes one picture per card, in card order, and queues them all before the loader is woken. The
  // loader receives the address of the card, so cards must not be added, removed or moved while it
  // may still read them.
  for (CCardCalcData& card : m_pPlayer->m_aCard) {
    auto picture = std::make_unique<CCardBitmap>();
    picture->Create(0, this, 0, 0);
    picture->EnableTip(1);
    g_BackgroundLoader.AddUnlocked(picture.get(), &card, 1, 0);
    m_apPicture.push_back(std::move(picture));
  }
  g_BackgroundLoader.Wake();

  CUIDialog::Create(id, notify, x, y);
  if (LoadBackground(std::string(kForgeFolder) + "dikuang.bmp")) m_pBackground->SetColorKey(0, 0, TRUE);
  CDXDialog::MoveTo(m_nOriginX + 174, m_nOriginY + 3, TRUE);

  for (const ForgeButtonPlace& b : kForgeButtons) {
    // The four named ids have members of their own; the remaining ids of the table are category
    // buttons.
    C_DXButton* button = b.id == ID_SORT_ATTACK    ? &m_btnSortAttack
                         : b.id == ID_SORT_DEFENCE ? &m_btnSortDefence
                         : b.id == ID_DETAIL       ? &m_btnDetail
                         : b.id == ID_FORGE        ? &m_btnForge
                                                   : CategoryButton(b.id);
    button->CreateButton(b.id, this, m_nOriginX + b.x, m_nOriginY + b.y, (std::string(kForgeFolder) + b.file).c_str(),
                         0);
  }

  for (Cell& cell : m_aCell) cell = Cell{};
  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", m_nOriginX + 757, m_nOriginY + 84,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", m_nOriginX + 757, m_nOriginY + 366, TRUE, 0, 0,
                              0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);

  // The order matters: BuildFilter reads the lists made here and sets the range of the scroll bar
  // created above, and RefreshCells needs the filtered list.
  m_StatCard.BuildLists(0);
  BuildFilter();
  RefreshCells();

  m_txtHelp.Create(LoadResString(kTextNoCard).c_str(), 440, 70, m_nOriginX + 144, m_nOriginY + 499, 0, nullptr);
  m_txtHelp.SetTextColor(kForgeTextColour);
  m_txtHelp.SetAlign(0);
  if (m_bmpFrame.Create("uidata\\pvd\\comm_dialog\\ku.bmp", 0, 0, FALSE)) m_bmpFrame.SetColorKey(10, 10, TRUE);

  C_DXButton& back = m_btnExtra[2];
  back.CreateButton(ID_RETURN, this, m_nOriginX + 682, m_nOriginY + 551, "uidata\\pvd\\game_grid\\ICON-FANHUI.bmp", 0);
  // This second position, 524 instead of 551 down, is the one the button keeps.
  back.MoveTo(m_nOriginX + 682, m_nOriginY + 524, TRUE);
  m_btnExtra[0].Show(FALSE);
  m_btnExtra[1].Show(FALSE);
  m_bCreated = 1;
  return 1;
}

BOOL C_Make_New_Card::MoveTo(int x, int y, BOOL) {
  CDXDialog::MoveTo(x, y, 1);
  return 1;
}

void C_Make_New_Card::AppendList(const CStatCard::CardList& list, bool append) {
  if (!append) m_aShown.clear();
  for (int number : list) {
    // Numbers outside the player's cards are dropped, since RefreshCells uses them as an index
    // unchecked.
    if (number < 0 || number >= static_cast<int>(m_pPlayer->m_aCard.size())) continue;
    // Levels are stored from 0 but compared from 1: with a minimum of 5, a card with stored level
    // 4 is listed.
    if (m_pPlayer->m_aCard[number].GetLevel() + 1 >= m_nMinLevel) m_aShown.push_back(number);
  }
}

void C_Make_New_Card::BuildFilter() {
  const CStatCard& s = m_StatCard;
  using L = const CStatCard::CardList*;
  struct Lists {
    L a, b, c;
  };
  // One row per category, in the order of the category ids. A row names up to three lists, joined
  // in that order; null means no further list.
  const Lists table[] = {
      {&s.m_aDeckKind0, &s.m_aDeckKind1, &s.m_aDeckKind2},       {&s.m_aFreeKind0, &s.m_aFreeKind1, &s.m_aFreeKind2},
      {&s.m_aKind0Stage1, &s.m_aKind2Stage1, &s.m_aKind1Stage1}, {&s.m_aKind0Stage0, &s.m_aKind2Stage0, &s.m_aKind1Stage0},
      {&s.m_aKind0Card, nullptr, nullptr},                       {&s.m_aKind2Card, nullptr, nullptr},
      {&s.m_aKind1Card, nullptr, nullptr},
  };
  const Lists none{&s.m_aKind0Card, &s.m_aKind2Card, &s.m_aKind1Card};
  // Category -1 is no filter and joins the lists of all three kinds.
  const Lists& lists = (m_nCategory >= 0 && m_nCategory < 7) ? table[m_nCategory] : none;
  AppendList(*lists.a, false);
  if (lists.b) AppendList(*lists.b, true);
  if (lists.c) AppendList(*lists.c, true);
  m_nPage = 0;
  // Pages count from 0: exactly kCells cards still give last page 0, and one more gives 1.
  m_nLastPage = m_aShown.empty() ? 0 : (static_cast<int>(m_aShown.size()) - 1) / kCells;
  m_nSelected = -1;
  m_ScrollBar.SetRange(m_nOriginX + 757, m_nOriginY + 112, m_nOriginX + 757, m_nOriginY + 339, m_nLastPage, 0);
}

void C_Make_New_Card::SortShown(int id) {
  // The id's distance from the attack button selects the sort, attack being 0. The order lasts
  // until BuildFilter next rebuilds the list.
  m_StatCard.SortList(id - ID_SORT_ATTACK, &m_aShown);
  RefreshCells();
}

void C_Make_New_Card::RefreshCells() {
  for (int i = 0; i < kCells; ++i) {
    Cell& cell = m_aCell[i];
    // Position in the list: cell 2 of page 1 shows entry kCells + 2. Cells past the end are
    // blanked.
    const std::size_t n = static_cast<std::size_t>(m_nPage) * kCells + i;
    if (n >= m_aShown.size()) {
      cell = Cell{};
      continue;
    }
    const int number = m_aShown[n];
    cell.m_nEntry = static_cast<SHORT>(number);
    cell.m_pCard = &m_pPlayer->m_aCard[number];
    cell.m_pPicture = nullptr;
    if (number >= static_cast<int>(m_apPicture.size())) break;
    CCardBitmap* picture = m_apPicture[number].get();
    cell.m_pPicture = picture;
    // A picture not shown before may still be with the loader, so it is waited for before it is
    // moved and shown.
    if (!picture->IsShown()) g_BackgroundLoader.WaitForWindow(picture);
    picture->SetNotifyWnd(this);
    // Columns are 80 apart and rows 105: cell 0 lies at (201, 80) from the origin, and the first
    // cell of the second row at (201, 185).
    const int x = m_nOriginX + 201 + (i % kColumns) * 80, y = m_nOriginY + 80 + (i / kColumns) * 105;
    picture->MoveTo(x, y, TRUE);
    picture->Show(TRUE);
    // Tips open to the right of the first four columns and to the left of later ones.
    if (i % kColumns < 4)
      picture->SetTipPos(x + 69, y, 0);
    else
      picture->SetTipPos(x - 195, y, 0);
  }
  // A selection is a cell number, not a card, so it would point at another card after a refresh.
  m_nSelected = -1;
  ForgeMarkScreen();
}

void C_Make_New_Card::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= ID_CATEGORY_FIRST && id <= ID_CATEGORY_LAST) {
    const int category = id - ID_CATEGORY_FIRST;
    // Clicking the active category again switches the filter off.
    m_nCategory = m_nCategory == category ? -1 : category;
    BuildFilter();
    RefreshCells();
  } else if (id >= ID_SORT_ATTACK && id <= ID_SORT_LEVEL) {
    SortShown(id);
  } else if (id == ID_DETAIL) {
    // This button goes through the preview panel, while the next one forges at once.
    ConfirmForge(m_nSelected);
  } else if (id == ID_FORGE) {
    ForgeCard(m_nSelected);
  } else if (id == ID_LEAVE_OVERLAY) {
    m_bOverlay = 0;
    OnLeaveOverlay();
    ForgeMarkScreen();
  } else if (id == ID_ENTER_OVERLAY) {
    m_bOverlay = 1;
    m_btnExtra[0].Enable(TRUE);
    OnEnterOverlay();
    ForgeMarkScreen();
  } else if (id == ID_RETURN) {
    Close();
  }
}

BOOL C_Make_New_Card::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg != MSG_SIMPLESCROLL) return C_BaseWnd::WindowProc(pMsg, pW, pL);
  const int code = LOWORD(*pW);
  // Up on the first page and down on the last are ignored, which keeps m_nPage between 0 and
  // m_nLastPage. A jump carries its page in the high word.
  if ((code == CSimpleScrollBar::ID_UP && m_nPage != 0) ||
      (code == CSimpleScrollBar::ID_DOWN && m_nPage != m_nLastPage)) {
    m_ScrollBar.GetPos(&m_nPage);
    RefreshCells();
  } else if (code == CSimpleScrollBar::CODE_JUMP) {
    m_nPage = HIWORD(*pW);
    RefreshCells();
  }
  return 1;
}

void C_Make_New_Card::OnLButtonUp(UINT*, POINT* pPoint) {
  for (int i = 0; i < kCells; ++i) {
    const Cell& cell = m_aCell[i];
    if (cell.m_nEntry == -1 || !cell.m_pPicture) continue;
    const SIZE size = cell.m_pPicture->GetSize();
    const RECT rc{cell.m_pPicture->GetX(), cell.m_pPicture->GetY(), cell.m_pPicture->GetX() + size.cx,
                  cell.m_pPicture->GetY() + size.cy};
    // A click that hits no picture leaves the selection as it is.
    if (!PtInRect(&rc, *pPoint)) continue;
    if (m_nSelected != i) {
      m_nSelected = i;
      // One frame bitmap serves all cells; it sits 4 pixels up and left of the chosen picture.
      m_bmpFrame.MoveTo(rc.left - 4, rc.top - 4, TRUE);
      m_bmpFrame.Invalidate();
    }
    break;
  }
  if (!ValidCell(m_nSelected)) m_nSelected = -1;
}

void C_Make_New_Card::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  EndRun(-1);
}

void C_Make_New_Card::ShowResult(CCardCalcData* card, CCardBitmap* picture) {
  CS_Game_Head_Base panel;
  panel.Create(0, this, 0, 0);
  panel.AddBitmap(kForgeResultPanel, 215, 220, 1, 0, 0, nullptr);
  if (picture) {
    // Gives the list's picture the raised card, so that it shows the new values too. Without a
    // picture no panel is run.
    picture->SetCard(card, 0);
    picture->Invalidate();
    panel.AddCard(card->GetCardIndex(), LevelCode(*card), 295, 250);
    panel.AddText(LoadResString(kTextResult), 100, 70, 365, 260);
    panel.SetTextFont("Arial", 400, 12, 0);
    panel.SetTextColor(kForgeTextColour);
    panel.DoModal();
  }
}

void C_Make_New_Card::ForgeCard(int cell) {
  if (!ValidCell(cell) || !m_aCell[cell].m_pCard) {
    ShowMessage(LoadResString(kTextNoCard), 0);
    return;
  }
  CCardCalcData* card = m_aCell[cell].m_pCard;
  const int level = card->GetLevel(), stage = card->GetStage();
  // Levels run from 0 to 98 in stages 0 to 2. Level 97 of stage 0 becomes 98, then level 0 of
  // stage 1; level 98 of stage 2 stays and brings a message.
  if (level < 98)
    card->SetLevel(level + 1, stage);
  else if (stage < 2)
    card->SetLevel(0, stage + 1);
  else
    ShowMessage(LoadResString(kTextLastStage), 0);
  // Has to come before the refresh, after which this cell may hold a different card. BuildFilter
  // also returns to the first page and clears the selection, so the next forging needs a new
  // choice.
  ShowResult(card, m_aCell[cell].m_pPicture);
  if (!m_bKeepList) {
    BuildFilter();
    RefreshCells();
  }
}

void C_Make_New_Card::ConfirmForge(int cell) {
  // Unlike ForgeCard, this returns without a message when no card is chosen.
  if (!ValidCell(cell) || !m_aCell[cell].m_pCard) return;
  CCardCalcData* card = m_aCell[cell].m_pCard;
  CS_Game_Head_Base panel;
  panel.Create(0, this, 0, 0);
  panel.AddBitmap(kForgeConfirmPanel, 262, 150, 1, 0, 0, nullptr);
  panel.AddCard(card->GetCardIndex(), LevelCode(*card), 502, 173);
  // The preview is the card one step of the forging rule further: from level 98
  // that is level 0 of the next stage, not a level past the stage's end.
  CCardData next;
  // The preview values are worked out on a separate card, leaving the player's card unchanged
  // until the forging is confirmed.
  next.SetCard(card->GetCardIndex(), 0);
  if (card->GetLevel() < 98)
    next.SetLevel(card->GetLevel() + 1, card->GetStage());
  else
    next.SetLevel(card->GetStage() < 2 ? 0 : 98, card->GetStage() < 2 ? card->GetStage() + 1 : 2);
  const struct {
    int value, x, y;
  } numbers[] = {
      {card->GetLevel(), 353, 204}, {card->GetAttack(), 449, 178}, {card->GetDefence(), 449, 204},
      {next.GetLevel(), 353, 298},  {next.GetAttack(), 449, 272},  {next.GetDefence(), 449, 298},
  };
  for (const auto& n : numbers) {
    panel.AddText(std::to_string(n.value), 40, 17, n.x, n.y);
    panel.SetTextColor(kForgeTextColour);
  }
  panel.AddButton(ID_LEAVE_OVERLAY, &panel, 500, 270, std::string(kForgeFolder) + "ICON-DAZAOBUTTON.bmp", 0, 0, FALSE,
                  FALSE);
  panel.AddButton(ID_ENTER_OVERLAY, &panel, 500, 296, std::string(kForgeFolder) + "ICON-QUXIAO.bmp", 0, 0, FALSE, FALSE);
  // Here ID_LEAVE_OVERLAY is the end code of the panel's forge button, not the command OnCommand
  // handles. Another end code, or a refusal by CanForge, leaves the card as it was.
  if (panel.DoModal() == ID_LEAVE_OVERLAY && CanForge()) ForgeCard(cell);
}

std::vector<C_DXButton*> C_Make_New_Card::CreatedButtons() {
  std::vector<C_DXButton*> out;
  // Ids 32 and 33 are left out because Create makes no buttons for them. ProcessMouse and Draw
  // share this list, so what is drawn also takes the mouse.
  for (int id : {30, 31, 34, 35, 36}) out.push_back(CategoryButton(id));
  for (C_DXButton* b : {&m_btnSortAttack, &m_btnSortDefence, &m_btnDetail, &m_btnForge}) out.push_back(b);
  return out;
}

void C_Make_New_Card::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_flcOverlay.m_bCreated && m_flcOverlay.IsVisible()) m_flcOverlay.Update(pElapsedMs);
}

void C_Make_New_Card::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : CreatedButtons()) b->ProcessMouse();
  for (C_DXButton& b : m_btnExtra)
    if (b.IsVisible()) b.ProcessMouse();
  for (Cell& cell : m_aCell)
    if (cell.m_pPicture) cell.m_pPicture->ProcessMouse();
  m_ScrollBar.ProcessMouse();
  // Checked last, after the pictures and buttons have handled the mouse, because EndRun cancels
  // the pictures' loading.
  if (g_pInput && g_pInput->IsKeyDown(DIK_ESCAPE)) EndRun(-1);
}

int C_Make_New_Card::Draw() {
  if (!m_bVisible) return 0;
  // While the overlay is open, the background, cells, list buttons and scroll bar are not drawn;
  // the help text and the overlay's own parts below still are.
  if (!m_bOverlay) {
    CDXDialog::Draw();
    for (Cell& cell : m_aCell)
      if (cell.m_pPicture) cell.m_pPicture->Draw();
    if (ValidCell(m_nSelected)) m_bmpFrame.Draw();
    for (C_DXButton* b : CreatedButtons()) b->Draw();
    m_ScrollBar.Draw();
    // Tips need a second pass after the pictures, buttons and scroll bar, which would otherwise
    // cover them.
    for (Cell& cell : m_aCell)
      if (cell.m_pPicture) cell.m_pPicture->DrawTip();
  }
  for (C_DXBitmap& b : m_bmpOverlay) b.Draw();
  m_txtHelp.Draw();
  m_flcOverlay.Draw();
  m_txtOverlay.Draw();
  for (C_DXButton& b : m_btnExtra) b.Draw();
  return 1;
}
