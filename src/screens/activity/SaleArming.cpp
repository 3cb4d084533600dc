/*
 * Sells badges by a typed count. Buttons and keys meet in OnCommand, because OnKeyDown turns a
 * scan code into the same ids the buttons send. Digits, clear and max go through SetCount, which
 * limits the count to the badges held and derives the money from it. Enter books the sale on
 * g_MainNpc and then clears the count. RefreshHeld reads the held badges and money afresh, so it
 * has to run after either of them changes.
 */
#include "screens/activity/SaleArming.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "data/MainNpcData.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

constexpr POINT kPadAt{329, 118};
constexpr const char* kSaleArmingFolder = "uidata\\pvd\\game_grid\\";

// The digit buttons' places on the pad, digit 0 first.
constexpr POINT kDigitAt[10] = {{80, 226}, {41, 196}, {80, 196}, {119, 196}, {41, 166},
                                {80, 166}, {119, 166}, {41, 136}, {80, 136}, {119, 136}};
// Clear, enter and max: each beside the others on the bottom row (on one place
// they would hide each other).
constexpr POINT kCommandAt[3] = {{41, 226}, {119, 226}, {158, 226}};
constexpr const char* kCommandPicture[3] = {"icon-c.bmp", "icon-enter.bmp", "icon-max.bmp"};

// The keys and the commands they give (DirectInput scan codes).
struct KeyCommand {
  UINT key;
  int command;
};
// The main row and the keypad give the same commands. Clear and max have no key here.
constexpr KeyCommand kKeys[] = {
    {DIK_1, 1},       {DIK_2, 2},       {DIK_3, 3},       {DIK_4, 4},       {DIK_5, 5},
    {DIK_6, 6},       {DIK_7, 7},       {DIK_8, 8},       {DIK_9, 9},       {DIK_0, 0},
    {DIK_NUMPAD0, 0}, {DIK_NUMPAD7, 7}, {DIK_NUMPAD8, 8}, {DIK_NUMPAD9, 9}, {DIK_NUMPAD4, 4},
    {DIK_NUMPAD5, 5}, {DIK_NUMPAD6, 6}, {DIK_NUMPAD1, 1}, {DIK_NUMPAD2, 2}, {DIK_NUMPAD3, 3},
    {DIK_RETURN, CDXSaleArming::ID_ENTER}, {DIK_NUMPADENTER, CDXSaleArming::ID_ENTER},
};

// Returned by reference, so that enter can take the sold badges off the counter in place.
int& SaleArmingBadges() { return g_MainNpc.m_nExtraParam; }

// x and y are offsets from the pad's corner: (155, 129) puts the display at (484, 247).
void SetupDisplay(CBitmapNumber& number, const char* strip, int x, int y) {
  number.LoadDigits(std::string(kSaleArmingFolder) + strip);
  number.SetSize(60, 15);
  number.MoveTo(kPadAt.x + x, kPadAt.y + y, FALSE);
}

}  // namespace

CDXSaleArming::~CDXSaleArming() = default;

BOOL CDXSaleArming::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, kPadAt.x, kPadAt.y);
  LoadBackground(std::string(kSaleArmingFolder) + "jishuqi-diban.bmp");
  for (int d = 0; d < 10; ++d) {
    char file[64];
    std::snprintf(file, sizeof file, "uidata\\pvd\\game_grid\\icon-%d.bmp", d);
    // The digit is also the button's id, which OnCommand reads back as the number typed.
    m_aDigit[d].CreateButton(d, this, 0, 0, file, FALSE);
    m_aDigit[d].MoveTo(kPadAt.x + kDigitAt[d].x, kPadAt.y + kDigitAt[d].y, FALSE);
  }
  // The ids run on from ID_CLEAR, so both tables must keep the order of the enum: c = 2 gives 23,
  // ID_MAX.
  for (int c = 0; c < 3; ++c)
    m_aCommand[c].CreateButton(ID_CLEAR + c, this, kPadAt.x + kCommandAt[c].x, kPadAt.y + kCommandAt[c].y,
                               (std::string(kSaleArmingFolder) + kCommandPicture[c]).c_str(), FALSE);
  SetupDisplay(m_CountShown, "221.bmp", 155, 129);
  SetupDisplay(m_AmountShown, "221.bmp", 155, 108);
  SetupDisplay(m_BadgesShown, "222.bmp", 117, 50);
  SetupDisplay(m_MoneyShown, "222.bmp", 117, 21);
  RefreshHeld();
  RefreshCount();
  return 1;
}

void CDXSaleArming::Show(BOOL bShow) {
  if (bShow) {
    m_nCount = m_nAmount = 0;
    // The totals may have changed while the pad was hidden, so they are read again.
    RefreshHeld();
    RefreshCount();
  }
  C_BaseWnd::Show(bShow);
}

// The count never passes the badges held; what it fetches follows it.
void CDXSaleArming::SetCount(long long count) {
  // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
  // With 25 badges held, a count of 37 becomes 25 and fetches 250.
  count = std::clamp<long long>(count, 0, std::max(SaleArmingBadges(), 0));
  m_nCount = static_cast<int>(count);
  // Multiplied as long long and then capped: 300,000,000 badges would come to 3,000,000,000, more
  // than an int holds.
  m_nAmount = static_cast<int>(std::min<long long>(count * kPrice, INT_MAX));
  RefreshCount();
}

void CDXSaleArming::RefreshHeld() {
  m_BadgesShown.SetNumber(SaleArmingBadges());
  m_MoneyShown.SetNumber(g_MainNpc.GetMoney());
  m_BadgesShown.Invalidate();
  m_MoneyShown.Invalidate();
}

void CDXSaleArming::RefreshCount() {
  m_CountShown.SetNumber(m_nCount);
  m_AmountShown.SetNumber(m_nAmount);
  m_CountShown.Invalidate();
  m_AmountShown.Invalidate();
}

void CDXSaleArming::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= 0 && id <= 9) {
    // Appends the digit on the right: 2 and then 5 give 25. The long long factor keeps a large
    // count from overflowing before SetCount limits it.
    SetCount(10LL * m_nCount + id);
    return;
  }
  switch (id) {
    case ID_CLEAR:
      SetCount(0);
      break;
    case ID_ENTER:
      // Both totals must be booked before SetCount(0) wipes the count and the amount. With a count
      // of 0 nothing changes.
      SaleArmingBadges() -= m_nCount;
      g_MainNpc.AddMoney(m_nAmount);
      RefreshHeld();
      SetCount(0);
      break;
    case ID_MAX:
      SetCount(SaleArmingBadges());
      break;
    default:
      break;
  }
}

void CDXSaleArming::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (!pKey) return;
  if (*pKey == DIK_ESCAPE) {
    EndDialog(0);
    AddDirtyRect(nullptr);
    return;
  }
  // The first match ends the search, and a key that is not in the table does nothing.
  for (const KeyCommand& k : kKeys) {
    if (k.key != *pKey) continue;
    WPARAM w = static_cast<WPARAM>(k.command);
    LPARAM l = 0;
    OnCommand(&w, &l);
    return;
  }
}

void CDXSaleArming::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }

void CDXSaleArming::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // A hidden pad stops here, so its buttons take no clicks.
  if (!m_bVisible) return;
  for (C_DXButton& b : m_aDigit) b.ProcessMouse();
  for (C_DXButton& b : m_aCommand) b.ProcessMouse();
}

int CDXSaleArming::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  for (C_DXButton& b : m_aDigit) b.Draw();
  for (C_DXButton& b : m_aCommand) b.Draw();
  for (CBitmapNumber* n : {&m_CountShown, &m_AmountShown, &m_BadgesShown, &m_MoneyShown}) n->Draw();
  return 0;
}
