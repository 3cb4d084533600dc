/*
 * Rolls the shop's stock into the global g_ShopGoods and runs the trading screen over it.
 * OnActivate merges the shop records and the player's bag into one list, m_aGoods, and six rows
 * show the part of it that starts at m_nFirst. Buy and Sell act on line m_nFirst + m_nSelected and
 * change the list, the money and, for the first four lines, g_ShopGoods. The bag is read at the
 * start and rewritten by EndDialog, so in between the list alone holds the current counts. A roll
 * has to come before the first run, or the shop's lines stay empty.
 */
#include "screens/activity/TradeDlg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/RunLog.h"
#include "engine/WndWatch.h"
#include "platform/Rand.h"

stShopGoods g_ShopGoods[kShopGoodsCount];

namespace {

constexpr int kTradeGoodIds[] = {3, 4, 9, 10, 18, 19};
constexpr int kTradeKind = 3;
// Draws of the roll before it gives up on the records still empty.
constexpr int kTradeRollBound = 1000;
constexpr UINT kTradeNoMoneyText = 425;
constexpr int kTradeRowY0 = 87, kTradeRowStep = 83;
constexpr int kTradeTextX[5] = {228, 318, 408, 498, 588};
constexpr COLORREF kTradeNameColour = 0x6CECFF, kTradeMoneyColour = 0xB6FFC2;
constexpr COLORREF kTradeNumberColour[5] = {0x00C6FF, 0xFFD496, C_Trade_Dlg::kSellColour, 0xF0FFFF, 0xF0FFFF};
constexpr int kTradeMoneyCap = 9999999;
// The most units of a good the player holds (as a bag's entry): buying stops there.
constexpr int kTradeOwnedCap = CUnitEntry::MAX_COUNT;
constexpr const char* kTradeFolder = "uidata\\pvd\\trade_grid\\";

std::string TradeFile(const char* name) { return std::string(kTradeFolder) + name; }

int RowY(int r) { return kTradeRowY0 + kTradeRowStep * r; }

// Null for an id outside the table, such as the -1 of an unfilled shop record, and for an empty
// table slot.
CUnitInfor* TradeItem(int id) {
  if (id < 0 || id >= static_cast<int>(g_ZR5Data.m_apUint.size())) return nullptr;
  return g_ZR5Data.m_apUint[static_cast<std::size_t>(id)].get();
}

// The item record's random range of its trade price.
int& TradePriceRange(CUnitInfor& item) { return item.m_nValue5; }
// The item's animation file.
const std::string& TradeAnimation(const CUnitInfor& item) { return item.m_astrExtra[1]; }

bool IsTradeGoodId(int id) { return std::find(std::begin(kTradeGoodIds), std::end(kTradeGoodIds), id) != std::end(kTradeGoodIds); }

std::string Number(int n) { return std::to_string(n); }

CUnitBag& TradeBag() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3]; }

}  // namespace

// Draws random ids from the whole item table and keeps the trade goods not drawn before, so the
// goods come out distinct and packed from index 0. Misses count as draws too, which ends the loop
// when the table holds fewer than four such goods.
void RollShopGoods() {
  const int items = static_cast<int>(g_ZR5Data.m_apUint.size());
  int filled = 0;
  for (stShopGoods& g : g_ShopGoods) g = stShopGoods{};
  for (int draw = 0; draw < kTradeRollBound && filled < kShopGoodsCount && items > 0; ++draw) {
    const int id = plat::rand() % items;
    CUnitInfor* item = TradeItem(id);
    if (!item || item->m_nKind != kTradeKind || !IsTradeGoodId(id)) continue;
    if (std::any_of(g_ShopGoods, g_ShopGoods + filled, [&](const stShopGoods& g) { return g.m_nItemId == id; })) continue;
    stShopGoods& g = g_ShopGoods[filled++];
    g.m_nItemId = id;
    g.m_nStock = g.m_nRolledStock = plat::rand() % 98 + 1;
    const int range = TradePriceRange(*item);
    if (range < 1) WriteRunLogLine("RollShopGoods: item " + Number(id) + " has no price range");
    // The roll only lowers the price: a base of 100 with a range of 10 gives 91 to 100. A range
    // below 1 keeps the base price and avoids a remainder by zero.
    g.m_nPrice = item->m_nPrice - (range >= 1 ? plat::rand() % range : 0);
  }
  if (filled < kShopGoodsCount) WriteRunLogLine("RollShopGoods: the item table gives only " + Number(filled) + " goods");
}

C_Trade_Dlg::C_Trade_Dlg() = default;
C_Trade_Dlg::~C_Trade_Dlg() = default;

// Places the widgets but leaves them blank until OnActivate fills them. Without the background it
// returns 0 before any row or button is made.
BOOL C_Trade_Dlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  if (!LoadBackground(TradeFile("ditu.bmp"))) return 0;
  for (int r = 0; r < kRows; ++r) {
    Row& row = m_aRow[r];
    const int y0 = RowY(r);
    row.anim = std::make_unique<C_DXFlic>();
    row.anim->Create(0, this, 0, 0);
    row.text[0].Create("", 66, 20, 138, y0, 0, nullptr);
    row.text[0].SetFont("Arial", 400, 12, 0);
    row.text[0].SetTextColor(kTradeNameColour);
    for (int f = 0; f < 5; ++f) {
      C_DXStaticText& t = row.text[f + 1];
      t.Create("", 66, 20, kTradeTextX[f], y0, 0, nullptr);
      t.SetFont("Arial", 700, 16, 0);
      t.SetShadow(TRUE);
      t.SetTextColor(kTradeNumberColour[f]);
    }
    m_btnBuy[r].CreateButton(ID_BUY, this, 681, y0 - 35, TradeFile("ICON-MAIJIN.bmp").c_str(), FALSE);
    m_btnSell[r].CreateButton(ID_SELL, this, 681, y0 - 1, TradeFile("ICON-MAICHU.bmp").c_str(), FALSE);
  }
  m_bmpFrame.CreateKeyed(TradeFile("xuanzhongkuang.bmp"), 42, 43);
  // The click areas take the frame picture's size, so this loop has to follow its loading.
  for (int r = 0; r < kRows; ++r) {
    const int y0 = RowY(r);
    m_aRow[r].hit = RECT{56, y0 - 32, 56 + m_bmpFrame.m_nWidth, y0 - 32 + m_bmpFrame.m_nHeight};
  }
  m_btnExit.CreateButton(ID_EXIT, this, 636, 544, TradeFile("ICON-TUICHU.bmp").c_str(), FALSE);
  m_txtMoney.Create("", 75, 20, 195, 15, 0, nullptr);
  m_txtMoney.SetShadow(TRUE);
  m_txtMoney.SetTextColor(kTradeMoneyColour);
  m_ScrollBar.C_BaseWnd::Create(ID_SCROLL, this, 0, 0);
  m_ScrollBar.SetButtonImages(TradeFile("tuo-u.bmp").c_str(), 766, 44, TradeFile("tuo-d.bmp").c_str(), 766, 518, FALSE,
                              0, 0, 0, 0);
  m_ScrollBar.SetThumbImage(TradeFile("tuo-zhong.bmp").c_str(), FALSE, 0, 0, FALSE);
  m_tgaEmpty.Create(0, this, 0, 0);
  m_tgaEmpty.Load("uidata\\pvd\\blood\\Empty.tgl", FALSE);
  m_sndClick.Init(0, &g_DXSound, this);
  m_sndClick.SetVolumePtr(&g_docGame.m_nSoundVolume);
  m_sndClick.LoadSound("sound\\icon06.Wav", 0);
  return 1;
}

void C_Trade_Dlg::OnActivate() {
  CDXDialog::OnActivate();
  m_aGoods.clear();
  // Unfilled shop records go in too, with id -1, so that line i below kShopGoodsCount stays the
  // same good as g_ShopGoods[i]; Buy and Sell write the stock back by that index. The sell price
  // is half the buy price rounded down: 95 gives 47.
  for (const stShopGoods& g : g_ShopGoods)
    m_aGoods.push_back({g.m_nItemId, g.m_nStock, g.m_nPrice, g.m_nPrice / 2, 0, 0});
  const CUnitBag& bag = TradeBag();
  const int entries = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  for (int e = 0; e < entries; ++e) {
    const CUnitEntry& entry = bag.m_aEntry[e];
    auto line = std::find_if(m_aGoods.begin(), m_aGoods.end(), [&](const C_Goods_Information& g) { return g.m_nId == entry.m_nId; });
    const int owned = std::clamp(entry.m_nCount, 0, kTradeOwnedCap);
    if (line != m_aGoods.end()) {
      line->m_nOwned = owned;
      line->m_nAverageCost = entry.m_nExtra;
      continue;
    }
    CUnitInfor* item = TradeItem(entry.m_nId);
    if (!item) {
      WriteRunLogLine("C_Trade_Dlg: the bag's item " + Number(entry.m_nId) + " is not in the item table");
      continue;
    }
    // The reference reaches into the item table, so a range below 1 is replaced by 10 there as
    // well.
    int& range = TradePriceRange(*item);
    if (range < 1) range = 10;
    // A good the shop does not offer sells at or above its base price: base 100 and range 10 give
    // 100 to 109. Its stock is 0, so Buy refuses it whatever the buy price shown.
    const int sell = item->m_nPrice + plat::rand() % range;
    m_aGoods.push_back({entry.m_nId, 0, 2 * sell, sell, owned, entry.m_nExtra});
  }
  m_nSelected = 0;
  m_nFirst = 0;
  m_bmpFrame.MoveTo(42, 43, FALSE);
  const int n = LineCount();
  m_ScrollBar.SetRange(769, 72, 769, 487, n > kRows ? n - kRows : 0, 0);
  FillRows(true);
  ShowMoney();
}

// Shows line m_nFirst + r in row r. A row past the end of the list, or whose id has no item
// record, becomes unused: it is drawn empty and takes no clicks. Without loadAnimation the row's
// present animation is only moved, not started again.
void C_Trade_Dlg::FillRow(int r, bool loadAnimation) {
  Row& row = m_aRow[r];
  const int i = m_nFirst + r;
  CUnitInfor* item = i < LineCount() ? TradeItem(m_aGoods[static_cast<std::size_t>(i)].m_nId) : nullptr;
  if (!item) {
    row.used = 0;
    return;
  }
  const C_Goods_Information& g = m_aGoods[static_cast<std::size_t>(i)];
  if (loadAnimation) {
    row.anim->Load(TradeAnimation(*item).c_str(), FALSE);
    row.anim->Play();
  }
  row.anim->MoveTo(56, 55 + kTradeRowStep * r, FALSE);
  row.text[0].SetText(item->m_strName.c_str());
  const int values[5] = {g.m_nStock, g.m_nBuyPrice, g.m_nSellPrice, g.m_nOwned, g.m_nAverageCost};
  for (int f = 0; f < 5; ++f) row.text[f + 1].SetText(Number(values[f]).c_str());
  row.text[3].SetTextColor(g.m_nSellPrice < g.m_nAverageCost ? kSellLossColour : kSellColour);
  row.used = 1;
}

void C_Trade_Dlg::FillRows(bool loadAnimations) {
  for (int r = 0; r < kRows; ++r) FillRow(r, loadAnimations);
}

void C_Trade_Dlg::ShowMoney() { m_txtMoney.SetText(Number(g_MainNpc.GetMoney()).c_str()); }

// Refuses the current position and any outside 0 to LineCount() - kRows, so a list of six lines or
// fewer does not scroll.
void C_Trade_Dlg::ScrollTo(int first) {
  const int last = LineCount() - kRows;
  if (first == m_nFirst || first < 0 || first > last) return;
  // The rows' animations of goods that stay in view move with them; only the rows
  // that come into view load theirs.
  const int shift = first - m_nFirst;
  auto begin = std::begin(m_aRow);
  std::vector<std::unique_ptr<C_DXFlic>> anims;
  for (Row& row : m_aRow) anims.push_back(std::move(row.anim));
  if (shift > 0)
    std::rotate(anims.begin(), anims.begin() + std::min(shift, kRows), anims.end());
  else
    std::rotate(anims.begin(), anims.end() - std::min(-shift, kRows), anims.end());
  for (int r = 0; r < kRows; ++r) begin[r].anim = std::move(anims[static_cast<std::size_t>(r)]);
  m_nFirst = first;
  for (int r = 0; r < kRows; ++r) {
    const bool comesIntoView = shift > 0 ? r >= kRows - shift : r < -shift;
    FillRow(r, comesIntoView);
  }
}

// The row is a place on the screen, 0 to 5, not a line of the list; scrolling keeps it, so the
// selected good changes.
void C_Trade_Dlg::Select(int row) {
  m_nSelected = row;
  m_bmpFrame.MoveTo(42, 43 + kTradeRowStep * row, FALSE);
}

// m_nLimit goes in as the largest count allowed and comes out as the count confirmed, so it is
// read after DoModal and before the counter is destroyed.
int C_Trade_Dlg::RunCounter(const char* background, int price, int limit) {
  m_pCounter = std::make_unique<CDXTradeNumberDialog>();
  m_pCounter->LoadBackground(TradeFile(background));
  m_pCounter->m_nPrice = price;
  m_pCounter->m_nLimit = limit;
  m_pCounter->Create(0, this, 0, 0);
  m_pCounter->DoModal();
  const int n = m_pCounter->m_nLimit;
  m_pCounter.reset();
  return n;
}

void C_Trade_Dlg::Buy() {
  const int i = CurrentLine();
  if (i >= LineCount()) return;
  C_Goods_Information& g = m_aGoods[static_cast<std::size_t>(i)];
  if (g.m_nStock < 1) return;
  if (g.m_nBuyPrice < 1) {
    // A price table that gives no positive price: nothing can be bought.
    WriteRunLogLine("C_Trade_Dlg: item " + Number(g.m_nId) + " has the buy price " + Number(g.m_nBuyPrice));
    return;
  }
  if (g.m_nOwned >= kTradeOwnedCap) return;
  const int affordable = g_MainNpc.GetMoney() / g.m_nBuyPrice;
  if (affordable <= 0) {
    ShowMessage(LoadResString(kTradeNoMoneyText), 0);
    return;
  }
  // The tightest of three limits wins: with 40 in stock, money for 10 and room for 3 more, the
  // counter allows 3.
  const int most = std::min({g.m_nStock, affordable, kTradeOwnedCap - g.m_nOwned});
  const int n = std::min(RunCounter("jishuqi-mairu.bmp", g.m_nBuyPrice, most), most);
  if (n < 1) return;
  // Ten held at 50 and five bought at 80 give (400 + 500) / 15 = 60. The mean needs the old count,
  // so it is taken before m_nOwned grows; with none held the old cost drops out.
  const long long cost = static_cast<long long>(n) * g.m_nBuyPrice;
  const long long owned = g.m_nOwned;
  // A weighted mean of two 32-bit costs: the result fits, the sums are taken in 64 bits.
  g.m_nAverageCost = static_cast<int>((cost + owned * g.m_nAverageCost) / (n + owned));
  g.m_nOwned += n;
  g.m_nStock -= n;
  g_MainNpc.AddMoney(static_cast<int>(-cost));
  if (i < kShopGoodsCount) g_ShopGoods[i].m_nStock = std::max(g.m_nStock, 0);
  if (i - m_nFirst < kRows) FillRow(i - m_nFirst, false);
  ShowMoney();
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// Only the shop's own four lines take sold units back into stock. A good that came from the bag
// alone keeps stock 0, so it cannot be bought back.
void C_Trade_Dlg::Sell() {
  const int i = CurrentLine();
  if (i >= LineCount()) return;
  C_Goods_Information& g = m_aGoods[static_cast<std::size_t>(i)];
  if (g.m_nOwned < 1) return;
  const int n = RunCounter("jishuqi-maichu.bmp", g.m_nSellPrice, g.m_nOwned);
  if (n < 1) return;
  g.m_nOwned -= n;
  // The average cost stays on the line, also when none is left: the good leaves the
  // bag only when the screen closes.
  if (i < kShopGoodsCount) {
    g.m_nStock += n;
    g_ShopGoods[i].m_nStock = g.m_nStock;
  }
  const long long gain = static_cast<long long>(n) * g.m_nSellPrice;
  g_MainNpc.AddMoney(static_cast<int>(std::clamp<long long>(gain, -kTradeMoneyCap, kTradeMoneyCap)));
  if (i - m_nFirst < kRows) FillRow(i - m_nFirst, false);
  ShowMoney();
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// Rebuilds the bag in list order, leaving out goods no longer held and stopping at MAX_ENTRIES - 1
// entries. OnActivate must have built the list before, since an empty list writes an empty bag.
void C_Trade_Dlg::EndDialog(int code) {
  CUnitBag& bag = TradeBag();
  bag.m_nCount = 0;
  for (const C_Goods_Information& g : m_aGoods) {
    if (g.m_nOwned <= 0) continue;
    if (bag.m_nCount >= CUnitBag::MAX_ENTRIES - 1) break;
    bag.m_aEntry[bag.m_nCount++] = CUnitEntry{g.m_nId, g.m_nOwned, g.m_nAverageCost};
  }
  C_DXDialog::EndDialog(code);
}

void C_Trade_Dlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  // Every row's button sends the same command: a click on one acts on its own
  // row's good, which it selects first.
  if ((id == ID_BUY || id == ID_SELL) && m_nButtonRow >= 0 && m_nButtonRow != m_nSelected) Select(m_nButtonRow);
  switch (id) {
    case ID_BUY: Buy(); break;
    case ID_SELL: Sell(); break;
    case ID_EXIT: EndDialog(0); break;
    default: break;
  }
}

// The scroll message serves only as a signal; the position itself is read from the bar.
BOOL C_Trade_Dlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg != MSG_SIMPLESCROLL) return CDXDialog::WindowProc(pMsg, pW, pL);
  int pos = 0;
  m_ScrollBar.GetPos(&pos);
  ScrollTo(pos);
  return 1;
}

// The up and down keys move the selection within the rows first and scroll only at an edge, where
// ScrollTo drops a step past the end.
void C_Trade_Dlg::MoveKey(int key) {
  const int n = LineCount();
  const int last = std::max(n - kRows, 0);
  switch (key) {
    case DIK_HOME:
      Select(0);
      ScrollTo(0);
      break;
    case DIK_UP:
      if (m_nSelected > 0)
        Select(m_nSelected - 1);
      else
        ScrollTo(m_nFirst - 1);
      break;
    case DIK_PRIOR:
      if (m_nFirst >= kRows) {
        ScrollTo(m_nFirst - kRows);
      } else {
        Select(0);
        ScrollTo(0);
      }
      break;
    case DIK_END:
      Select(n <= 5 ? std::max(n - 1, 0) : kRows - 1);
      if (n > kRows) ScrollTo(last);
      break;
    case DIK_DOWN:
      if (m_nSelected < kRows - 1 && CurrentLine() + 1 < n)
        Select(m_nSelected + 1);
      else if (m_nSelected == kRows - 1 && m_nFirst + kRows < n)
        ScrollTo(m_nFirst + 1);
      break;
    case DIK_NEXT:
      if (n - m_nFirst - 1 < kRows) return;  // fewer than six lines follow the first shown
      // With 8 lines seen from the top, a full page would start at 6 but the last start is 2, so
      // the list stops there. With 20 lines it starts at 6 and the selected row stays.
      if (m_nFirst + kRows > last) {
        Select(kRows - 1);
        ScrollTo(last);
      } else {
        ScrollTo(m_nFirst + kRows);
      }
      break;
    default:
      return;
  }
  // Keys scroll the list without the bar, so the bar is set to follow.
  m_ScrollBar.SetPos(m_nFirst);
}

void C_Trade_Dlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  CDXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  if (!pKey) return;
  switch (*pKey) {
    case DIK_ESCAPE: EndDialog(0); break;
    case DIK_S: Sell(); break;
    case DIK_B: Buy(); break;
    default: MoveKey(static_cast<int>(*pKey)); break;
  }
}

void C_Trade_Dlg::OnRButtonUp(UINT*, POINT*) { EndDialog(0); }

void C_Trade_Dlg::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (!pPoint) return;
  for (int r = 0; r < kRows; ++r) {
    if (!m_aRow[r].used || !PtInRect(&m_aRow[r].hit, *pPoint)) continue;
    Select(r);
    m_sndClick.Play(FALSE, FALSE);
    return;
  }
}

void C_Trade_Dlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_aRow[m_nSelected].used) m_aRow[m_nSelected].anim->Update(pElapsedMs);
}

// A button's click can run a whole purchase or end the dialog before the call returns, so the
// watch and m_bEndModal are tested before each further step. The watch comes first because
// m_bEndModal belongs to the object that may be gone.
void C_Trade_Dlg::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  for (int r = 0; r < kRows && !watch.Gone() && !m_bEndModal; ++r) {
    if (!m_aRow[r].used) continue;
    m_nButtonRow = r;
    m_btnBuy[r].ProcessMouse();
    if (!watch.Gone() && !m_bEndModal) m_btnSell[r].ProcessMouse();
    if (!watch.Gone()) m_nButtonRow = -1;
  }
  if (!watch.Gone() && !m_bEndModal) m_btnExit.ProcessMouse();
  if (!watch.Gone() && !m_bEndModal) m_ScrollBar.ProcessMouse();
  if (!watch.Gone() && !m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

int C_Trade_Dlg::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  for (int r = 0; r < kRows; ++r) {
    Row& row = m_aRow[r];
    if (row.used) {
      row.anim->Draw();
      for (C_DXStaticText& t : row.text) t.Draw();
      m_btnBuy[r].Draw();
      m_btnSell[r].Draw();
    } else {
      // One picture serves all the unused rows, so it is moved before each draw.
      m_tgaEmpty.MoveTo(54, RowY(r) - 32, FALSE);
      m_tgaEmpty.Draw();
    }
  }
  m_bmpFrame.Draw();
  m_ScrollBar.Draw();
  m_btnExit.Draw();
  m_txtMoney.Draw();
  return 0;
}
