/*
 * Shows a clerk's board with a random handful of offers, each a name with up to five stars, and
 * lets the player mark one. The Create methods build the fixed parts, FillOffers draws the offers
 * by lot and FillRow lays each one out. DoModal runs the board only when at least one row is in
 * use. After that the mouse handlers keep hover and selection in the row flags, show them by the
 * colour of the name, and put the chosen offer's description in the panel.
 */
#include "screens/activity/ClerkBoard.h"

#include <algorithm>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/RunLog.h"
#include "data/PlayerCommand.h"
#include "event/TalkDialog.h"
#include "platform/Rand.h"

namespace {

constexpr int kClerkPerson = 46;
constexpr UINT kClerkNameText = 404;
constexpr UINT kClerkBusyText = 393;
constexpr UINT kClerkNoOfferText = 531;
constexpr UINT kClerkFirstDescription = 264;
// A COLORREF holds red in its low byte, so the hover colour 0x0000FF is red.
constexpr COLORREF kRowBlack = 0x000000, kRowHover = 0x0000FF, kRowSelected = 0xFFFFFF;
constexpr int kRowLeft = 388, kRowTop = 149, kRowStep = 27;
constexpr const char* kClerkFrame = "uidata\\pvd\\risk_ui\\dikuang1.bmp";
constexpr const char* kClerkAccept = "uidata\\pvd\\risk_ui\\ICON-jieshourenwu.BMP";
constexpr const char* kClerkCancel = "uidata\\pvd\\risk_ui\\icon-quxiao2.bmp";
// Draws of one row before the board gives up on filling it.
constexpr int kOfferDrawBound = 1000;

// The left and top edges belong to the row, the right and bottom ones do not, so two rows that
// touch never both claim a point.
bool HitRow(const stOfferRow& row, const POINT& p) {
  return p.x >= row.rect.left && p.x < row.rect.right && p.y >= row.rect.top && p.y < row.rect.bottom;
}

void InitClerkSound(C_DXSoundBuffer& sound, C_BaseWnd* board, const char* file) {
  sound.Init(0, &g_DXSound, board);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

}  // namespace

int CClerkBoard::OfferCount() const {
  return static_cast<int>(std::count_if(std::begin(m_aRow), std::end(m_aRow), [](const stOfferRow& r) { return r.bUsed; }));
}

void CClerkBoard::Refuse() {
  CPeople_Talk talk;
  talk.m_nPeopleId = kClerkPerson;
  talk.m_strSpeaker = LoadResString(kClerkNameText);
  talk.m_strText = LoadResString(kClerkBusyText);
  g_TalkDialog.SetNotifyWnd(this);
  // The talk dialog is shared, so whatever an earlier talk left in it goes before the busy line is
  // added.
  g_TalkDialog.ClearContents();
  g_TalkDialog.AddTalk(&talk);
}

void CClerkBoard::CreateSounds() {
  // A second call loads nothing again. The mouse handlers test the same flag before they play, so
  // a board without sounds stays silent.
  if (m_bSounds) return;
  m_bSounds = true;
  InitClerkSound(m_sndHover, this, "sound\\Khsydrwlb.Wav");
  InitClerkSound(m_sndSelect, this, "sound\\Khsdjrwlb.Wav");
}

void CClerkBoard::CreateClerk() {
  m_ClerkName.Create(LoadResString(kClerkNameText).c_str(), 77, 12, 43, 565, 0, nullptr);
  m_ClerkName.SetFont("Arial", 400, 12, 0);
  m_ClerkName.SetTextColor(0x0E0E0E);
  m_Clerk.Create("data\\event\\data\\headflc\\LINJIE_s.bmp", 42, 487, FALSE);
  m_Clerk.SetColorKeyColor(0x0000FF, TRUE);
}

void CClerkBoard::CreatePanel() {
  m_Description.Create(LoadResString(kClerkFirstDescription).c_str(), 615, 87, 135, 490, 0, this);
  m_Description.SetFont("Arial", 400, 15, 0);
  m_Description.SetTextColor(0x7DFFFF);
  m_Description.SetLineSpace(m_nLineSpace);
  m_Description.SetAlign(0);
  m_Frame.CreateKeyed(kClerkFrame, 356, 95);
  m_Speech.Load("UIData\\pvd\\comm_dialog\\duihuakuang.tgl", FALSE);
  m_Speech.MoveTo(20, 462, FALSE);
  m_btnAccept.CreateButton(ID_ACCEPT, this, 464, 426, kClerkAccept, FALSE);
  m_btnAccept.SetColorKey(TRUE, 0, 0);
  m_btnCancel.CreateButton(ID_CANCEL, this, 613, 426, kClerkCancel, FALSE);
  m_btnCancel.SetColorKey(TRUE, 0, 0);
  // The offers stand on the panel, and the buttons take and leave them.
  NeedPicture(&m_Frame, kClerkFrame);
  NeedPicture(&m_btnAccept, kClerkAccept);
  NeedPicture(&m_btnCancel, kClerkCancel);
}

// Only the used flag falls; index, texts and rectangle keep their old values, so code that walks
// the rows has to test bUsed first.
void CClerkBoard::ClearRows() {
  for (stOfferRow& row : m_aRow) row.bUsed = 0;
}

void CClerkBoard::FillRow(int r, int index, const std::string& name, int level) {
  stOfferRow& row = m_aRow[r];
  row.bUsed = 1;
  row.nIndex = index;
  row.bHover = row.bSelected = 0;
  // Both star loops index row.star by this count, so a level of 7 gives five stars and a negative
  // one gives none.
  row.nStars = std::clamp(level, 0, 5);
  const int y = kRowTop + kRowStep * r;
  const SIZE size = row.name.CalcTextSize(name.c_str(), 640, 600);
  row.name.Create(name.c_str(), size.cx, size.cy, kRowLeft, y, 0, nullptr);
  row.name.SetAlign(0);
  row.name.SetTransparent(TRUE);
  row.name.SetTextColor(kRowBlack);
  // The rectangle covers just the measured name, so the rest of the line does not answer the
  // pointer. Row 2 starts at y = 149 + 27 * 2 = 203.
  row.rect = RECT{kRowLeft, y, kRowLeft + size.cx, y + size.cy};
  for (int s = 0; s < row.nStars; ++s) row.star[s].CreateKeyed("uidata\\pvd\\risk_ui\\xing.bmp", m_nStarX + 16 * s, y);
}

// The three lists run in parallel: entry c of each describes the same offer, so names and levels
// must be at least as long as candidates. Rows beyond the number drawn are left as they were, so a
// refill needs ClearRows first.
void CClerkBoard::FillOffers(const std::vector<int>& candidates, const std::vector<std::string>& names,
                             const std::vector<int>& levels) {
  const int n = static_cast<int>(candidates.size());
  if (n == 0) return;
  int k = 0;
  // The number of rows is drawn from 1 to kRows, or from 1 to n when there are no more candidates
  // than rows. With n = 3 the draw gives 0 to 3 and a 0 is drawn again, so at least one row is
  // always tried.
  if (n > kRows) {
    k = plat::rand() % kRows + 1;
  } else {
    do k = plat::rand() % (n + 1);
    while (k == 0);
  }
  for (int b = 0; b < k; ++b) {
    int pick = -1;
    // A draw is thrown away when its name is empty or an earlier row already shows it. The bound
    // ends a search that cannot succeed: with two candidates, one of them nameless, a second row
    // is given up after 1000 draws and the first row stays.
    for (int tries = 0; tries < kOfferDrawBound && pick < 0; ++tries) {
      const int c = plat::rand() % n;
      // Looks only at the rows before b, which this call has filled; later rows may still hold old
      // indices.
      const bool shown = std::any_of(m_aRow, m_aRow + b, [&](const stOfferRow& r) { return r.nIndex == candidates[c]; });
      if (!names[c].empty() && !shown) pick = c;
    }
    if (pick < 0) {
      WriteRunLogLine("The clerk found no further offer to show");
      return;
    }
    FillRow(b, candidates[pick], names[pick], levels[pick]);
  }
}

int CClerkBoard::DoModal() {
  // An empty board never opens; the player gets a message instead, and the caller the same 0 that
  // Escape gives.
  if (OfferCount() == 0) {
    ShowMessage(LoadResString(kClerkNoOfferText), 0);
    return 0;
  }
  return CDXDialog::DoModal();
}

void CClerkBoard::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_btnAccept.Update(pElapsedMs);
  m_btnCancel.Update(pElapsedMs);
  m_Description.Update(pElapsedMs);
}

void CClerkBoard::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // The casts give the list one element type. The end flag is tested before each window, so
  // nothing more is handled once one of them has ended the run.
  for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_btnAccept), static_cast<C_BaseWnd*>(&m_btnCancel),
                       static_cast<C_BaseWnd*>(&m_Description)}) {
    if (m_bEndModal) return;
    w->ProcessMouse();
  }
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

int CClerkBoard::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_Frame.Draw();
  m_Speech.Draw();
  m_btnAccept.Draw();
  m_btnCancel.Draw();
  m_Description.Draw();
  // The flag decides the overlap: drawn first, the name lies under the clerk's picture, otherwise
  // on top of it.
  if (m_bNameFirst) m_ClerkName.Draw();
  m_Clerk.Draw();
  if (!m_bNameFirst) m_ClerkName.Draw();
  for (stOfferRow& row : m_aRow) {
    if (!row.bUsed) continue;
    row.name.Draw();
    for (int s = 0; s < row.nStars; ++s) row.star[s].Draw();
  }
  return 0;
}

void CClerkBoard::OnRButtonDown(UINT* pFlags, POINT* pPoint) { CDXDialog::OnRButtonDown(pFlags, pPoint); }

void CClerkBoard::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!pPoint) return;
  int hovered = -1;
  // The first pass finds the one unselected row under the pointer. Its hover flag stays set while
  // the pointer rests there, so the sound plays on entering and not on every move.
  for (int r = 0; r < kRows; ++r) {
    stOfferRow& row = m_aRow[r];
    if (!row.bUsed || row.bSelected || !HitRow(row, *pPoint)) continue;
    hovered = r;
    if (!row.bHover) {
      row.bHover = 1;
      row.name.SetTextColor(kRowHover);
      if (m_bSounds) m_sndHover.Play(FALSE, FALSE);
    }
    break;
  }
  // The second pass turns the other rows black again but passes over the selected one, which keeps
  // its own colour.
  for (int r = 0; r < kRows; ++r) {
    stOfferRow& row = m_aRow[r];
    if (r == hovered || !row.bUsed || row.bSelected) continue;
    row.bHover = 0;
    row.name.SetTextColor(kRowBlack);
  }
}

void CClerkBoard::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (!pPoint) return;
  for (int r = 0; r < kRows; ++r) {
    stOfferRow& row = m_aRow[r];
    if (!row.bUsed || !HitRow(row, *pPoint)) continue;
    // A click on the row already selected changes nothing and plays no sound.
    if (!row.bSelected) {
      row.bSelected = 1;
      m_nSelected = r;
      row.name.SetTextColor(kRowSelected);
      m_Description.SetTextEx(DescriptionOf(row.nIndex).c_str(), TRUE);
      if (m_bSounds) m_sndSelect.Play(FALSE, FALSE);
    }
    break;
  }
  // A click beside the rows leaves m_nSelected alone, so the selection stays. Only the flag of the
  // other rows falls here; their colour returns to black in OnMouseMove, once the pointer moves
  // elsewhere.
  for (int r = 0; r < kRows; ++r)
    if (r != m_nSelected && m_aRow[r].bUsed) m_aRow[r].bSelected = 0;
}
