/*
 * Runs the keypad counters on which a quantity is typed, limited and confirmed. Button ids arrive
 * in OnCommand, where digits and the maximum go through SetCount, which caps the quantity at
 * m_nLimit, derives the total with the virtual TotalOf and redraws both numbers. Confirm and
 * cancel both end in the virtual OnConfirm: the base closes the dialog with the quantity, while
 * the sale counter books a sale and stays open. Positions come from PlaceMembers, which every move
 * runs again with the derived class's offsets.
 */
#include "screens/common/TradeNumberDialog.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/KeyCodes.h"
#include "services/Board.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"

namespace {

constexpr const char* kCounterFolder = "uidata\\pvd\\game_grid\\";
constexpr const char* kCounterDigitStrip = "uidata\\pvd\\game_grid\\221.bmp";
constexpr int kCounterSalePrice = 1000;

// The digit buttons' offsets and keys (main row, keypad), digit 0 first.
struct CounterDigit {
  POINT at;
  int key, padKey;
};
// The index is the digit and also its button id, so the order of the entries must not change.
constexpr CounterDigit kCounterDigits[10] = {
    {{36, 184}, 11, 82}, {{36, 154}, 2, 79},  {{75, 154}, 3, 80}, {{114, 154}, 4, 81}, {{36, 124}, 5, 75},
    {{75, 124}, 6, 76},  {{114, 124}, 7, 77}, {{36, 94}, 8, 71},  {{75, 94}, 9, 72},   {{114, 94}, 10, 73},
};
constexpr POINT kCounterClearAt{75, 184}, kCounterEnterAt{92, 184}, kCounterMaxAt{36, 214},
    kCounterCancelAt{191, 218};
// Passed on as it stands, without the counter's position or pad offset.
constexpr POINT kSaleReturnAt{682, 551};

std::string CounterPicture(const char* name) { return std::string(kCounterFolder) + name; }

void SetupCounterNumber(CBitmapNumber& number, int value) {
  number.LoadDigits(kCounterDigitStrip);
  number.SetSize(60, 15);
  number.SetNumber(value);
}

// A number shown afresh: SetNumber ignores the value it already shows, so the
// redraw is asked for in any case.
void ShowCounterNumber(CBitmapNumber& number, int value) {
  number.SetNumber(value);
  number.Invalidate();
}

// The result is computed from the unmoved copy, so repeated moves do not add up.
void OffsetRectBy(RECT& out, const RECT& base, int x, int y) {
  out = RECT{base.left + x, base.top + y, base.right + x, base.bottom + y};
}

// The right and bottom edges lie outside: a frame from 0 to 199 covers x 0 to 198.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CDXTradeNumberDialog::CDXTradeNumberDialog()
    : m_rcFrame{0, 0, 199, 310}, m_rcFrameBase{0, 0, 199, 310}, m_rcInner{19, 14, 183, 297},
      m_rcInnerBase{19, 14, 183, 297} {}

CDXTradeNumberDialog::~CDXTradeNumberDialog() = default;

template <class F>
void CDXTradeNumberDialog::ForEachButton(F&& f) {
  for (C_DXButton& b : m_btnDigit) f(b);
  for (C_DXButton* b : {&m_btnClear, &m_btnEnter, &m_btnMax, &m_btnCancel}) f(*b);
}

BOOL CDXTradeNumberDialog::Create(int id, C_BaseWnd* notify, int, int) {
  OffsetRectBy(m_rcFrame, m_rcFrameBase, kHomeX, kHomeY);
  OffsetRectBy(m_rcInner, m_rcInnerBase, kHomeX, kHomeY);
  CUIDialog::Create(id, notify, kHomeX, kHomeY);
  if (m_pBackground) m_pBackground->SetColorKey(0, 0, TRUE);
  for (int d = 0; d < 10; ++d) {
    char file[64];
    std::snprintf(file, sizeof file, "uidata\\pvd\\game_grid\\icon-%d.bmp", d);
    // The id is the digit's value, which OnCommand relies on. The position (0, 0) is provisional
    // until PlaceMembers runs below.
    m_btnDigit[d].CreateButton(d, this, 0, 0, file, FALSE);
    m_btnDigit[d].AddHotKey(kCounterDigits[d].key);
    m_btnDigit[d].AddHotKey(kCounterDigits[d].padKey);
  }
  m_btnClear.CreateButton(ID_CLEAR, this, 0, 0, CounterPicture("icon-c.bmp").c_str(), FALSE);
  m_btnClear.AddHotKey(46);
  m_btnEnter.CreateButton(ID_ENTER, this, 0, 0, CounterPicture("icon-enter.bmp").c_str(), FALSE);
  m_btnEnter.SetColorKey(TRUE, 0, 0);
  m_btnEnter.SetPixelHitTest(TRUE);
  m_btnEnter.AddHotKey(28);
  m_btnEnter.AddHotKey(156);
  m_btnMax.CreateButton(ID_MAX, this, 0, 0, CounterPicture("icon-max.bmp").c_str(), FALSE);
  m_btnCancel.CreateButton(ID_CANCEL, this, 0, 0, "uidata\\pvd\\trade_grid\\icon-quxiao.bmp", FALSE);
  m_btnCancel.AddHotKey(DIK_ESCAPE);
  SetupCounterNumber(m_numCount, m_nCount);
  SetupCounterNumber(m_numTotal, m_nTotal);
  // Runs once all buttons and numbers are set up, since it gives them their real places.
  PlaceMembers(kHomeX, kHomeY);
  return 1;
}

void CDXTradeNumberDialog::PlaceMembers(int x, int y) {
  // At (299, 152) with no pad, digit 0 lands at (335, 336); with the sale counter's pad of (6, 42)
  // it lands at (341, 378).
  const int bx = x + m_nPadX, by = y + m_nPadY;
  for (int d = 0; d < 10; ++d) m_btnDigit[d].MoveTo(bx + kCounterDigits[d].at.x, by + kCounterDigits[d].at.y, FALSE);
  m_btnClear.MoveTo(bx + kCounterClearAt.x, by + kCounterClearAt.y, FALSE);
  m_btnEnter.MoveTo(bx + kCounterEnterAt.x, by + kCounterEnterAt.y, FALSE);
  m_btnMax.MoveTo(bx + kCounterMaxAt.x, by + kCounterMaxAt.y, FALSE);
  m_btnCancel.MoveTo(bx + kCounterCancelAt.x, by + kCounterCancelAt.y, FALSE);
  // Virtual, so a derived counter can exchange the two rows, as CChangeParamDlg does.
  const POINT c = CountOffset(), t = TotalOffset();
  m_numCount.MoveTo(bx + c.x, by + c.y, FALSE);
  m_numTotal.MoveTo(bx + t.x, by + t.y, FALSE);
}

BOOL CDXTradeNumberDialog::MoveTo(int x, int y, BOOL bRedraw) {
  const BOOL moved = CDXDialog::MoveTo(x, y, bRedraw);
  PlaceMembers(x, y);
  return moved;
}

void CDXTradeNumberDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  ForEachButton([&](C_DXButton& b) { b.Update(pElapsedMs); });
}

void CDXTradeNumberDialog::ProcessMouse() {
  // A click can end the dialog from inside the calls below, so the watch is asked again before
  // members are touched.
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  if (watch.Gone() || !m_bVisible) return;
  ForEachButton([&](C_DXButton& b) {
    if (!watch.Gone()) b.ProcessMouse();
  });
  if (watch.Gone()) return;
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Cancel();
}

int CDXTradeNumberDialog::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  for (C_DXButton& b : m_btnDigit) b.Draw();
  m_numCount.Draw();
  m_numTotal.Draw();
  for (C_DXButton* b : {&m_btnClear, &m_btnEnter, &m_btnMax, &m_btnCancel}) b->Draw();
  return 0;
}

int CDXTradeNumberDialog::TotalOf(int count) const {
  // Multiplied in 64 bits and then clamped: 3,000,000 at a price of 1000 gives 2,147,483,647
  // instead of overflowing.
  const long long total = static_cast<long long>(count) * m_nPrice;
  return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

void CDXTradeNumberDialog::ShowNumbers() {
  ShowCounterNumber(m_numCount, m_nCount);
  ShowCounterNumber(m_numTotal, m_nTotal);
}

// A typed quantity stops at the limit.
void CDXTradeNumberDialog::SetCount(long long count) {
  // With a limit of 25, typing 3 and then 7 asks for 37 and shows 25.
  m_nCount = static_cast<int>(std::min<long long>(count, m_nLimit));
  m_nTotal = TotalOf(m_nCount);
  ShowNumbers();
}

// Clears the limit first, because the caller reads the result there, then takes the same virtual
// path as a confirmation, with quantity 0.
void CDXTradeNumberDialog::Cancel() {
  m_nLimit = 0;
  int none = 0;
  OnConfirm(none);
}

void CDXTradeNumberDialog::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= 0 && id <= 9) {
    // Appends a decimal digit: 12 followed by 5 becomes 125. The 64-bit product keeps a long entry
    // from overflowing before SetCount caps it.
    SetCount(10LL * m_nCount + id);
    return;
  }
  switch (id) {
    case ID_CLEAR:
      m_nCount = m_nTotal = 0;
      ShowNumbers();
      break;
    case ID_ENTER: {
      // Hands the confirmed quantity to the caller. It is stored before OnConfirm, whose override
      // may set a new limit after a sale.
      m_nLimit = m_nCount;
      int quantity = m_nCount;
      OnConfirm(quantity);
      break;
    }
    case ID_MAX:
      SetCount(m_nLimit);
      break;
    case ID_CANCEL:
      Cancel();
      break;
    default:
      break;
  }
}

void CDXTradeNumberDialog::OnConfirm(int& quantity) { EndDialog(quantity); }

void CDXTradeNumberDialog::OnRButtonUp(UINT*, POINT*) { Cancel(); }

// The border band (inside the frame, outside the inner area) drags the counter.
void CDXTradeNumberDialog::OnLButtonDown(UINT*, POINT* pPoint) {
  if (m_bDragging || !pPoint) return;
  if (!InRect(m_rcFrame, *pPoint) || InRect(m_rcInner, *pPoint)) return;
  // Remembers where inside the counter it was grabbed: a press at (305, 160) on a counter at (299,
  // 152) gives (6, 8). OnMouseMove subtracts this, so the counter does not jump to the cursor.
  m_ptGrab = POINT{pPoint->x - m_nX, pPoint->y - m_nY};
  m_bDragging = TRUE;
}

void CDXTradeNumberDialog::EndDrag() {
  m_bDragging = FALSE;
  m_ptGrab = POINT{0, 0};
}

void CDXTradeNumberDialog::OnLButtonUp(UINT*, POINT*) { EndDrag(); }

void CDXTradeNumberDialog::OnMouseMove(UINT*, POINT* pPoint) {
  if (!m_bDragging || !pPoint) return;
  // The button may have been released without OnLButtonUp being called, so the input state can end
  // the drag as well.
  if (g_pInput && !g_pInput->IsLButtonDown()) {
    EndDrag();
    return;
  }
  const int x = pPoint->x - m_ptGrab.x, y = pPoint->y - m_ptGrab.y;
  MoveTo(x, y, TRUE);
  // The hit areas must follow the counter, or the next press would be tested against its old
  // place.
  OffsetRectBy(m_rcFrame, m_rcFrameBase, x, y);
  OffsetRectBy(m_rcInner, m_rcInnerBase, x, y);
}

void CDXTradeNumberDialog::OnActivate() {
  // Every activation starts from an empty entry; price and limit stay as they were set.
  m_nCount = m_nTotal = 0;
  ShowNumbers();
  CDXDialog::OnActivate();
}

// CChangeParamDlg ---------------------------------------------------------------

BOOL CChangeParamDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXTradeNumberDialog::Create(id, notify, x, y);
  LoadBackground("uidata\\pvd\\trade_grid\\jishuqi-maichu1.bmp");
  // The base set the colour key before this background was loaded, so it is set again.
  if (m_pBackground) m_pBackground->SetColorKey(0, 0, TRUE);
  // The places PlaceMembers gives at the home position without a pad: 299 + 90 = 389, 152 + 53 =
  // 205 and 152 + 73 = 225.
  m_numCount.MoveTo(389, 205, FALSE);
  m_numTotal.MoveTo(389, 225, FALSE);
  return 1;
}

BOOL CChangeParamDlg::MoveTo(int x, int y, BOOL bRedraw) { return CDXTradeNumberDialog::MoveTo(x, y, bRedraw); }

// The product in double precision, truncated toward zero.
int CChangeParamDlg::TotalOf(int count) const {
  const double total = static_cast<double>(count) * static_cast<double>(m_fRate);
  // Clamped before the cast, because converting a double outside the int range is undefined.
  return static_cast<int>(std::clamp(total, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void CChangeParamDlg::OnCommand(WPARAM* pW, LPARAM* pL) { CDXTradeNumberDialog::OnCommand(pW, pL); }

// CSaleArmingDlg ----------------------------------------------------------------

BOOL CSaleArmingDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXTradeNumberDialog::Create(id, notify, x, y);
  LoadBackground(CounterPicture("jishuqi-diban.bmp"));
  if (m_pBackground) m_pBackground->SetColorKey(0, 0, TRUE);
  m_btnCancel.Show(FALSE);
  m_btnReturn.CreateButton(ID_RETURN, this, kSaleReturnAt.x, kSaleReturnAt.y,
                           CounterPicture("ICON-FANHUI.bmp").c_str(), FALSE);
  m_btnReturn.Show(TRUE);
  SetupCounterNumber(m_numStock, g_MainNpc.m_nExtraParam);
  SetupCounterNumber(m_numMoney, g_MainNpc.GetMoney());
  // The pad has to be changed before MoveTo, which places the keypad from it.
  m_nPadX += 6;
  m_nPadY += 42;
  MoveTo(m_nHomeX, m_nHomeY, TRUE);
  m_nCount = m_nTotal = 0;
  ShowNumbers();
  // Replaces whatever price and limit the caller set: the stock held is the most that can be sold.
  m_nPrice = kCounterSalePrice;
  m_nLimit = g_MainNpc.m_nExtraParam;
  return 1;
}

BOOL CSaleArmingDlg::MoveTo(int x, int y, BOOL bRedraw) {
  const BOOL moved = CDXTradeNumberDialog::MoveTo(x, y, bRedraw);
  // These two are placed from the counter's corner, without the pad offset.
  m_numStock.MoveTo(x + 100, y + 48, FALSE);
  m_numMoney.MoveTo(x + 85, y + 17, FALSE);
  // Comes after the base call, which puts this button at its keypad place.
  m_btnCancel.MoveTo(kSaleReturnAt.x, kSaleReturnAt.y, FALSE);
  return moved;
}

void CSaleArmingDlg::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXTradeNumberDialog::ProcessMouse();
  // The base call may already have ended the dialog, so the return button is fed only if it is
  // still there and visible.
  if (watch.Gone() || !m_bVisible) return;
  m_btnReturn.ProcessMouse();
}

int CSaleArmingDlg::Draw() {
  if (m_bVisible) m_btnReturn.Draw();
  CDXTradeNumberDialog::Draw();
  if (m_bVisible) {
    m_numStock.Draw();
    m_numMoney.Draw();
  }
  return 0;
}

void CSaleArmingDlg::OnCommand(WPARAM* pW, LPARAM* pL) {
  CDXTradeNumberDialog::OnCommand(pW, pL);
  // The base ignores this id, so leaving is handled here, with result 0 and no sale.
  if (LOWORD(*pW) == ID_RETURN) {
    EndDialog(0);
    AddDirtyRect(nullptr);
  }
}

void CSaleArmingDlg::OnConfirm(int& quantity) {
  if (quantity <= 0) return;
  g_MainNpc.m_nExtraParam = std::max(0, g_MainNpc.m_nExtraParam - quantity);
  // Uses the total before it is cleared below: selling 3 of 8 adds 3000 money and leaves a stock
  // and limit of 5.
  g_MainNpc.AddMoney(m_nTotal);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  ShowCounterNumber(m_numStock, g_MainNpc.m_nExtraParam);
  // OnCommand has just overwritten the limit with the quantity sold; the remaining stock becomes
  // the limit for the next sale.
  m_nLimit = g_MainNpc.m_nExtraParam;
  m_nCount = m_nTotal = 0;
  ShowNumbers();
  ShowCounterNumber(m_numMoney, g_MainNpc.GetMoney());
}
