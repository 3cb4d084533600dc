/*
 * Runs a card and money trade between two players. FillGoods sorts the player's free cards into
 * three tabs, and Drop moves them between the list and the offer slots. Each change of slots or
 * money goes out whole through SendGoods and withdraws both sides' ready marks. When the other
 * side's ready arrives while this side is ready, OnReady sends a confirmation, and OnConfirm
 * handles it at the other end; each then applies the exchange to its own player data. All traffic
 * goes through SendToPeer, over a link or UDP. Leave frees the items, so nothing may use them
 * after it.
 */
#include "community/TradeDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "community/InviteDlg.h"
#include "community/PeerDataCheck.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXScrollBar.h"
#include "data/StoryServices.h"
#include "net/NetManager.h"
#include "platform/KeyCodes.h"

namespace {

// Slots touch each other: the left edges 144, 209 and 274 are one slot width of 65 apart, and the
// tops 153 and 243 one slot height of 90. Changing the size means changing these positions too.
constexpr int kTradeSlotW = 65, kTradeSlotH = 90;
constexpr int kTradeOwnLeft[3] = {144, 209, 274};
constexpr int kTradeOtherLeft[3] = {460, 525, 590};
constexpr int kTradeRowTop[2] = {153, 243};
constexpr int kTradeListX = 143, kTradeListY = 360, kTradeListCols = 5, kTradeListRows = 2;
constexpr int kTradeHistoryWidth = 204, kTradeHistoryShown = 120;
constexpr UINT kTradePeerLostText = 704, kTradeDoneText = 705, kTradePeerLeftText = 674;
const char* const kTradeNumberFont = "Arial";
// The talk's small boxes (the partner's name, the input) are 12 and 13 pixels
// high: the label's own 15-pixel face would not fit them and draw nothing.
const char* const kTradeTalkFont = "Arial";
constexpr int kTradeTalkFontHeight = 12;

// Slots count row by row, three to a row, so `i` must be 0 to 5. Own slot 4 is column 1, row 1:
// left 209, top 243, right 274, bottom 333.
RECT TradeSlotRect(const int (&left)[3], int i) {
  const int col = i % 3, row = i / 3;
  return RECT{left[col], kTradeRowTop[row], left[col] + kTradeSlotW, kTradeRowTop[row] + kTradeSlotH};
}

void TradeNumberBox(C_DXTextEditer& box, int x, int y, int w, int h, int id, COLORREF colour, C_BaseWnd* owner,
                    BOOL bReadOnly) {
  box.Create(w, h, x, y, id, owner, TRUE);
  box.SetSize(w, h);
  box.SetFont(kTradeNumberFont, 700, 16, 0);
  box.SetTextColor(colour);
  box.SetNumberOnly(TRUE);
  box.SetReadOnly(bReadOnly);
}

std::string TradeNumberText(LONG n) { return std::to_string(n); }

// The pointer is loaded afresh on each call and can be null, so callers test it before use.
CNetManager* TradeNet() { return g_NetState.m_pNetManager.load(); }

// The card indices that accepted exploration tasks hold; a negative or unknown
// index ends the list.
std::vector<int> CardsOnExploration() {
  std::vector<int> out;
  for (const auto& task : g_apEventContent) {
    if (!task || !InCardTable(task->m_nCardIndex)) break;
    out.push_back(task->m_nCardIndex);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// A card to trade

CTradeGoodsItem::CTradeGoodsItem(const CCardCalcData& card) : m_Card(card) {
  m_nWidth = kTradeSlotW;
  m_nHeight = kTradeSlotH;
}

CTradeGoodsItem::~CTradeGoodsItem() = default;

// Maps a card's kind to its 1-based tab; kinds 1 and 2 change places. 0 means the card belongs to
// no tab, and FillGoods and Drop delete such an item instead of listing it.
int CTradeGoodsItem::Tab() const {
  switch (Kind()) {
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return 0;
  }
}

// Before the first Draw there is no picture yet, so only the position is stored; Draw then creates
// the picture there.
BOOL CTradeGoodsItem::MoveTo(int x, int y, BOOL bRedraw) {
  m_nX = x;
  m_nY = y;
  if (m_bPicture) m_Picture.MoveTo(x, y, bRedraw);
  return TRUE;
}

void CTradeGoodsItem::ProcessMouse() {
  C_DXDialog::ProcessMouse();
  if (m_bPicture) m_Picture.ProcessMouse();
}

int CTradeGoodsItem::Draw() {
  // The picture is made on the first draw, so items that are never shown never create one. The
  // mouse and tip methods do nothing until then.
  if (!m_bPicture) {
    m_bPicture = 1;
    m_Picture.Create(2450, this, m_nX, m_nY);
    m_Picture.SetCard(&m_Card, 0);
    m_Picture.SetTipArea(123, 135, 762, 554);
    m_Picture.EnableTip(TRUE);
  }
  return m_Picture.Draw();
}

void CTradeGoodsItem::DrawTip() {
  if (m_bPicture) m_Picture.DrawTip();
}

CTradeGoodsListBox::~CTradeGoodsListBox() = default;

// ---------------------------------------------------------------------------
// The dialog

CTradeDlg::CTradeDlg() = default;

CTradeDlg::~CTradeDlg() { ClearItems(); }

RECT CTradeDlg::OwnSlotRect(int i) { return TradeSlotRect(kTradeOwnLeft, i); }
RECT CTradeDlg::OtherSlotRect(int i) { return TradeSlotRect(kTradeOtherLeft, i); }

// The position arguments are ignored: every control has fixed coordinates. ShowHistory and
// FillGoods come last because they write to the labels, boxes, tabs and list created above them.
int CTradeDlg::Init(C_BaseWnd* parent, int, int) {
  SetNotifyWnd(parent);
  m_Back.Load("netd\\chat\\trade\\diban.tgl", FALSE);
  m_Back.MoveTo(123, 135, FALSE);
  AddChild(&m_Back, FALSE);
  TradeNumberBox(m_MoneyBox, 346, 187, 67, 18, 0, 0x00CCFF, this, TRUE);
  TradeNumberBox(m_OwnOfferBox, 346, 224, 67, 15, IDC_OFFER, 0x00F6FF, this, FALSE);
  TradeNumberBox(m_OtherOfferBox, 662, 224, 67, 15, 0, 0x00F6FF, this, TRUE);
  for (C_BaseWnd* w : {&m_MoneyBox, &m_OwnOfferBox, &m_OtherOfferBox}) AddChild(w, FALSE);
  m_btnReady.CreateButton(IDC_READY, this, 346, 255, "netd\\chat\\trade\\jioaoyi.tgl", TRUE);
  m_btnOtherReady.CreateButton(IDC_OTHER_READY, this, 662, 255, "netd\\chat\\trade\\jioaoyi.tgl", TRUE);
  // This button only displays the other side's state. OnReady sets its mark and any change of
  // goods clears it, so the player must not be able to press it.
  m_btnOtherReady.Enable(FALSE);
  static const char* const kTabFiles[3] = {"netd\\chat\\trade\\mofa.tgl", "netd\\chat\\trade\\guaishou.tgl",
                                           "netd\\chat\\trade\\teshu.tgl"};
  static const int kTabX[3] = {139, 199, 259};
  for (int i = 0; i < 3; ++i) {
    m_aTabs[i].CreateButton(IDC_TAB1 + i, this, kTabX[i], 341, kTabFiles[i], TRUE);
    AddChild(&m_aTabs[i], FALSE);
  }
  m_PeerLabel.Create(m_strPeerName.c_str(), 72, 12, 533, 485, 0, nullptr);
  m_PeerLabel.SetFont(kTradeTalkFont, 400, kTradeTalkFontHeight, 0);
  m_PeerLabel.SetTextColor(0xFFF5CE);
  m_Chat.Create(229, 13, 511, 503, IDC_CHAT, this, TRUE);
  m_Chat.SetSize(229, 13);
  m_Chat.SetFont(kTradeTalkFont, 400, kTradeTalkFontHeight, 0);
  m_Chat.SetTextColor(RGB(255, 255, 255));
  m_Chat.SetLimitText(static_cast<int>(kChatBytes));
  m_btnSend.CreateButton(IDC_SEND, this, 557, 525, "netd\\chat\\trade\\faxiaoxi.tgl", FALSE);
  m_btnLeave.CreateButton(IDC_LEAVE, this, 657, 525, "netd\\chat\\trade\\likai.tgl", FALSE);
  m_HistoryLabel.Create("", kTradeHistoryWidth, kTradeHistoryShown, 512, 355, 0, nullptr);
  // Laid out from the top of its tall box: the shown window is cut from the text's end.
  m_HistoryLabel.SetAlign(0);
  m_btnHistoryUp.CreateButton(IDC_HISTORY_UP, this, 723, 358, "netd\\chat\\trade\\listup.tgl", FALSE);
  m_btnHistoryDown.CreateButton(IDC_HISTORY_DOWN, this, 723, 458, "netd\\chat\\trade\\listdown.tgl", FALSE);
  for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_btnReady), static_cast<C_BaseWnd*>(&m_btnOtherReady),
                       static_cast<C_BaseWnd*>(&m_PeerLabel), static_cast<C_BaseWnd*>(&m_Chat),
                       static_cast<C_BaseWnd*>(&m_btnSend), static_cast<C_BaseWnd*>(&m_btnLeave),
                       static_cast<C_BaseWnd*>(&m_HistoryLabel), static_cast<C_BaseWnd*>(&m_btnHistoryUp),
                       static_cast<C_BaseWnd*>(&m_btnHistoryDown)})
    AddChild(w, FALSE);
  // Five columns of 65 end at x = 143 + 325 = 468. The list is made 355 wide rather than 325 so
  // that the scroll bar at x = 474 lies inside it.
  m_Goods.Create(IDC_GOODS, this, kTradeListX, kTradeListY, nullptr, SIZE{kTradeSlotW, kTradeSlotH}, kTradeListRows,
                 kTradeListCols);
  m_Goods.SetSize(355, 182);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_GOODS_SCROLL, &m_Goods, 474, 361, FALSE);
  bar->SetButtonImages("netd\\chat\\trade\\listup.tgl", "netd\\chat\\trade\\listdown.tgl");
  m_Goods.SetScrollBar(bar, true);
  bar->GetPrevButton()->MoveTo(474, 361, FALSE);
  bar->GetNextButton()->MoveTo(474, 525, FALSE);
  AddChild(&m_Goods, FALSE);
  ShowHistory();
  FillGoods();
  return 1;
}

// Selects UDP: SendToPeer will address this peer directly and wait for each send's result.
void CTradeDlg::SetPeerAddress(const SOCKADDR_IN& address, const std::string& name) {
  m_bLinkMode = 0;
  m_PeerAddr = address;
  m_strPeerName = name;
  m_PeerLabel.SetText(name.c_str());
}

// A message that fails the check is logged and dropped whole, leaving the offer on the table and
// the ready marks unchanged.
void CTradeDlg::OnGoodsMessage(const BYTE* msg, std::size_t len) {
  QEMGAMEMSG_TRADE_Goods goods;
  std::string why;
  if (!ReadPeerGoods(msg, len, goods, &why)) {
    LogRefusedPeerData("Trade goods refused", why);
    return;
  }
  OnGoods(goods);
}

// Selects the link connection, for which SendToPeer reports success without waiting for delivery.
void CTradeDlg::SetPeerLink(NetLinkId link, const std::string& name) {
  m_bLinkMode = 1;
  m_Link = link;
  m_strPeerName = name;
  m_PeerLabel.SetText(name.c_str());
}

// An item is owned by exactly one place: an own slot, an other slot, the list or a stash. m_pDrag
// merely points at an item still held by one of them, so it is cleared, not deleted.
void CTradeDlg::ClearItems() {
  m_pDrag = nullptr;
  for (auto& slot : m_apOwn) {
    delete slot;
    slot = nullptr;
  }
  for (auto& slot : m_apOther) {
    delete slot;
    slot = nullptr;
  }
  m_Goods.DeleteAllItems();
  for (auto& stash : m_aStash) {
    for (CTradeGoodsItem* item : stash) delete item;
    stash.clear();
  }
}

// Starts the table afresh from the player's cards with nothing offered on either side. Nothing is
// sent to the peer from here.
void CTradeDlg::FillGoods() {
  ClearItems();
  m_nOwnOffer = 0;
  m_nOtherOffer = 0;
  m_nTab = 1;
  for (int i = 0; i < 3; ++i) m_aTabs[i].SetCheck(i == 0);
  const std::vector<int> away = CardsOnExploration();
  const std::vector<WORD>& deck = g_MainNpc.m_aDeck;
  for (std::size_t pos = 0; pos < g_MainNpc.m_aCard.size(); ++pos) {
    const CCardCalcData& card = g_MainNpc.m_aCard[pos];
    // The deck holds positions in m_aCard, so a second copy of a deck card can still be traded.
    // The exploration test below goes by card index and hides every copy. With copies at positions
    // 3 and 7 and position 3 in the deck, 7 is listed, unless that card is away.
    if (std::find(deck.begin(), deck.end(), static_cast<WORD>(pos)) != deck.end()) continue;
    if (std::find(away.begin(), away.end(), card.GetCardIndex()) != away.end()) continue;
    auto* item = new CTradeGoodsItem(card);
    // Tab 1 is the one shown, so its items go straight into the list and the others wait in their
    // stashes. The shown tab's own stash stays empty.
    switch (item->Tab()) {
      case 1: m_Goods.InsertItem(item, -1); break;
      case 2: m_aStash[1].push_back(item); break;
      case 3: m_aStash[2].push_back(item); break;
      default: delete item; break;
    }
  }
  m_Goods.RefreshLayout();
  m_MoneyBox.SetText(TradeNumberText(g_MainNpc.GetMoney()).c_str());
  // SetText can raise the same change message as typing; the flag makes OwnOfferChanged ignore it.
  m_bSettingOffer = 1;
  m_OwnOfferBox.SetText("0");
  m_bSettingOffer = 0;
  m_OtherOfferBox.SetText("0");
  for (TRADE_GOOD& g : m_aOwnGoods) g = TRADE_GOOD{};
}

// `tab` counts from 1. The check is set before the early return so that pressing the current tab
// again leaves it marked.
void CTradeDlg::SwitchTab(int tab) {
  m_aTabs[tab - 1].SetCheck(TRUE);
  if (tab == m_nTab) return;
  for (int i = 0; i < 3; ++i)
    if (i != tab - 1) m_aTabs[i].SetCheck(FALSE);
  // Items move between list and stash without being freed, and in order, so a sorted tab is still
  // sorted when shown again. Going from tab 1 to 3 fills stash 0 and empties stash 2.
  std::vector<CTradeGoodsItem*>& current = m_aStash[m_nTab - 1];
  while (m_Goods.GetItemCount() > 0) current.push_back(static_cast<CTradeGoodsItem*>(m_Goods.RemoveItem(0)));
  m_nTab = tab;
  std::vector<CTradeGoodsItem*>& shown = m_aStash[tab - 1];
  for (CTradeGoodsItem* item : shown) m_Goods.InsertItem(item, -1);
  shown.clear();
  m_Goods.RefreshLayout();
}

int CTradeDlg::ListCellAt(POINT pt) const {
  // This test has to come before the division, which rounds towards zero: x = 100 would give -43 /
  // 65 = 0 and pass as column 0.
  if (pt.x < kTradeListX || pt.y < kTradeListY) return -1;
  const int col = (pt.x - kTradeListX) / kTradeSlotW, row = (pt.y - kTradeListY) / kTradeSlotH;
  if (col >= kTradeListCols || row >= kTradeListRows) return -1;
  // At point (280, 460) the column is 137 / 65 = 2 and the row 100 / 90 = 1, giving the first
  // visible index plus 7. The cell may lie past the last item, so callers compare it with the item
  // count.
  return m_Goods.GetFirstVisible() + col + row * kTradeListCols;
}

int CTradeDlg::OwnSlotAt(POINT pt) const {
  for (int i = 0; i < kSlots; ++i) {
    const RECT r = OwnSlotRect(i);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

// Starts a drag but leaves the item in its list or slot; Drop does the actual move. m_nFromIndex
// is a list index or a slot number depending on m_bFromList.
void CTradeDlg::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnLButtonDown(pFlags, pPoint);
  if (m_pDrag) return;
  const int cell = ListCellAt(*pPoint);
  if (cell >= 0 && cell < m_Goods.GetItemCount()) {
    m_pDrag = static_cast<CTradeGoodsItem*>(m_Goods.GetItem(cell));
    m_bFromList = 1;
    m_nFromIndex = cell;
    m_Goods.m_nLastPicked = cell;
  } else if (const int slot = OwnSlotAt(*pPoint); slot >= 0 && m_apOwn[slot]) {
    m_pDrag = m_apOwn[slot];
    m_bFromList = 0;
    m_nFromIndex = slot;
  } else {
    return;
  }
  m_ptStart = POINT{m_pDrag->GetX(), m_pDrag->GetY()};
  // Remembers where on the card it was grabbed, so it follows the cursor without jumping its
  // corner to it.
  m_ptGrab = POINT{pPoint->x - m_ptStart.x, pPoint->y - m_ptStart.y};
}

void CTradeDlg::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_pDrag) return;
  // If the button is already up when a move arrives, no button-up reached this dialog during the
  // drag, so the drop is done here.
  if (g_pInput && !g_pInput->IsLButtonDown()) {
    Drop(*pPoint);
    return;
  }
  m_pDrag->MoveTo(pPoint->x - m_ptGrab.x, pPoint->y - m_ptGrab.y, TRUE);
}

void CTradeDlg::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnLButtonUp(pFlags, pPoint);
  if (m_pDrag) Drop(*pPoint);
}

// A drop on an own slot offers the card, one on a list cell takes it back or reorders the list,
// and one anywhere else returns it to its starting point. m_pDrag is cleared first, so a following
// mouse event cannot drop the same item twice.
void CTradeDlg::Drop(POINT pt) {
  CTradeGoodsItem* item = m_pDrag;
  m_pDrag = nullptr;
  const auto back = [&] { item->MoveTo(m_ptStart.x, m_ptStart.y, TRUE); };
  int slot = OwnSlotAt(pt);
  const int cell = ListCellAt(pt);
  if (slot >= 0) {
    // A list card dropped on a filled slot goes to the first free one instead: with slots 0 and 1
    // taken, a drop on 1 lands in 2. If none is free it goes back to the list.
    if (m_bFromList && m_apOwn[slot]) {
      const auto free = std::find(m_apOwn.begin(), m_apOwn.end(), nullptr);
      if (free == m_apOwn.end()) {
        back();
        return;
      }
      slot = static_cast<int>(free - m_apOwn.begin());
    }
    if (m_bFromList) {
      m_Goods.RemoveItem(m_nFromIndex);
      m_Goods.RefreshLayout();
    } else {
      // Dropping a card on its own slot also comes through here. It ends up where it was, but the
      // offer is still sent and the ready marks are cleared.
      m_apOwn[m_nFromIndex] = m_apOwn[slot];  // a swap, or the source left empty
      if (m_apOwn[m_nFromIndex]) {
        const RECT r = OwnSlotRect(m_nFromIndex);
        m_apOwn[m_nFromIndex]->MoveTo(r.left, r.top, TRUE);
      }
    }
    m_apOwn[slot] = item;
    const RECT r = OwnSlotRect(slot);
    item->MoveTo(r.left, r.top, TRUE);
    // This must be the last step: a failed send leads through PeerLost and Leave to ClearItems,
    // which frees `item`.
    SendGoods();
    return;
  }
  if (cell >= 0) {
    if (m_bFromList) {
      m_Goods.RemoveItem(m_nFromIndex);
    } else {
      m_apOwn[m_nFromIndex] = nullptr;
      SendGoods();
      // The item is in no slot, list or stash at this moment, so if the failed send closed the
      // dialog, ClearItems missed it. It is freed here, and putting it into the emptied list is
      // avoided.
      if (m_bLeft) {
        delete item;
        return;
      }
    }
    // A card taken back while another tab is shown waits in the stash of its own tab. Otherwise
    // the cell is limited to the item count, so a drop on an empty cell appends the card.
    if (item->Tab() == m_nTab)
      m_Goods.InsertItem(item, std::min(cell, m_Goods.GetItemCount()));
    else if (item->Tab() >= 1)
      m_aStash[item->Tab() - 1].push_back(item);
    else
      delete item;
    m_Goods.RefreshLayout();
    return;
  }
  back();
}

// Sends one message by whichever callable fits the connection. False means there is no network
// manager or the UDP send was not confirmed; callers other than Leave and OnReady answer that with
// PeerLost.
template <class Link, class Udp>
bool CTradeDlg::SendToPeer(Link&& link, Udp&& udp) {
  CNetManager* net = TradeNet();
  if (net == nullptr) return false;
  if (m_bLinkMode) {
    // An accepted link is passed with its id and the server flag set. Otherwise this side is the
    // client and passes kNoNetLink with the flag clear.
    link(*net, IsAcceptedLink(m_Link) ? m_Link : kNoNetLink, IsAcceptedLink(m_Link) ? TRUE : FALSE);
    return true;
  }
  // The number is taken before sending so that the wait below is for this very message.
  const WORD seq = net->NextSequence();
  udp(*net, seq);
  return net->WaitSendResult(seq) != FALSE;
}

// Leaves without sending a goodbye, since the peer has just proved unreachable.
void CTradeDlg::PeerLost() {
  ShowMessage(LoadResString(kTradePeerLostText), 0);
  Leave(0);
}

// Sends the complete offer, not the difference. Both ready marks go first, because any agreement
// was to the previous goods. On failure the dialog is left and its items freed, so callers must
// not touch them afterwards.
void CTradeDlg::SendGoods() {
  m_bReadySinceChange = false;
  m_btnReady.SetCheck(FALSE);
  m_btnOtherReady.SetCheck(FALSE);
  // Empty slots are sent as well, so slot i here appears in slot i of the other side's view.
  for (int i = 0; i < kSlots; ++i)
    m_aOwnGoods[i] = m_apOwn[i] ? TRADE_GOOD{m_apOwn[i]->CardIndex(), m_apOwn[i]->Exp()} : TRADE_GOOD{};
  const bool sent = SendToPeer(
      [this](CNetManager& net, NetLinkId link, BOOL server) { net.SendTradeGoods(m_aOwnGoods, m_nOwnOffer, link, server); },
      [this](CNetManager& net, WORD seq) { net.SendTradeGoodsUDP(m_aOwnGoods, m_nOwnOffer, &m_PeerAddr, seq); });
  if (!sent) PeerLost();
}

// Sends a press and a release alike. The release does not clear m_bReadySinceChange; a change of
// goods does.
void CTradeDlg::SendReady(int state) {
  const BYTE value = state ? 1 : 0;
  if (value) m_bReadySinceChange = true;
  const bool sent = SendToPeer(
      [value](CNetManager& net, NetLinkId link, BOOL server) { net.SendTradeReady(link, server, value); },
      [this, value](CNetManager& net, WORD seq) { net.SendTradeReadyUDP(&m_PeerAddr, value, seq); });
  if (!sent) PeerLost();
}

// Reads the typed offer, limits it and sends it. With 500 money, typing 12345 makes the offer 500,
// and the box is rewritten under the flag so that this does not come back as another change.
void CTradeDlg::OwnOfferChanged() {
  if (m_bSettingOffer) return;
  const std::string text = m_OwnOfferBox.GetText();
  // Digits only, and at most the player's money: longer text is held to it.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The cap is applied at each digit, so a long string cannot overflow the sum, and the result
    // fits a LONG.
    value = std::min<long long>(value * 10 + (c - '0'), 99999999);
  }
  // Text that yields the same number, such as 007 for 7, is not sent and so leaves the ready marks
  // standing.
  if (value == m_nOwnOffer) return;
  m_nOwnOffer = static_cast<LONG>(value);
  if (m_nOwnOffer > g_MainNpc.GetMoney()) {
    m_nOwnOffer = g_MainNpc.GetMoney();
    m_bSettingOffer = 1;
    m_OwnOfferBox.SetText(TradeNumberText(m_nOwnOffer).c_str());
    m_bSettingOffer = 0;
  }
  SendGoods();
}

// Replaces the other side's whole offer with the received one. This side's ready is withdrawn as
// well, so that the player has to agree again to the goods now shown.
void CTradeDlg::OnGoods(const QEMGAMEMSG_TRADE_Goods& goods) {
  if (m_bCompleted || m_bLeft) return;
  m_bReadySinceChange = false;
  m_btnReady.SetCheck(FALSE);
  m_btnOtherReady.SetCheck(FALSE);
  for (int i = 0; i < kSlots; ++i) {
    const TRADE_GOOD& g = goods.goods[i];
    // A negative card index means an empty slot.
    if (g.card < 0) {
      delete m_apOther[i];
      m_apOther[i] = nullptr;
      continue;
    }
    CCardCalcData card;
    card.SetCard(g.card, g.exp);
    // A new item: its picture is made for the card on its first draw.
    delete m_apOther[i];
    m_apOther[i] = new CTradeGoodsItem(card);
    const RECT r = OtherSlotRect(i);
    m_apOther[i]->MoveTo(r.left, r.top, FALSE);
  }
  m_nOtherOffer = goods.amount;
  m_OtherOfferBox.SetText(TradeNumberText(goods.amount).c_str());
}

// The deal on the table is one both sides agreed to: this side was ready for it
// (still, or it released its ready after pressing it, with no goods changed since)
// and the other side's ready came since the goods last changed. A ready released a
// moment before the other side's confirmation crosses it: the other side has
// already applied the deal this side was ready for, and refusing it here would
// leave the two sides with different cards.
bool CTradeDlg::DealAgreed() const {
  return (m_btnReady.GetCheck() || m_bReadySinceChange) && m_btnOtherReady.GetCheck();
}

// The exchange goes through when the deal is agreed and confirmed: the
// confirmation this side sent was delivered, or the other side's came. A
// confirmation of a deal this side never agreed to changes nothing.
bool CTradeDlg::ExchangeDue() const { return DealAgreed() && (m_bConfirmDelivered || m_bOtherConfirmed); }

// Handles the other side pressing or releasing ready. If A presses first, B only shows A's mark.
// When B then presses, A finds its own mark set and is the one that sends the confirmation.
void CTradeDlg::OnReady(int state) {
  // A trade that went through, or that this side left, takes no second exchange.
  if (m_bCompleted || m_bLeft) return;
  m_btnOtherReady.SetCheck(state ? TRUE : FALSE);
  if (!state || !m_btnReady.GetCheck()) return;
  // The other side's ready came second: this side confirms.
  m_bCompleted = 1;
  // The trade is already marked completed while this send waits, so a ready, goods or confirm
  // message handled meanwhile is ignored. The result is kept because ExchangeDue depends on it.
  m_bConfirmDelivered = SendToPeer(
      [](CNetManager& net, NetLinkId link, BOOL server) { net.SendTradeConfirm(link, server, 1); },
      [this](CNetManager& net, WORD seq) { net.SendTradeConfirmUDP(&m_PeerAddr, 1, seq); });
  if (ExchangeDue())
    ApplyExchange();
  else
    ShowMessage(LoadResString(kTradePeerLostText), 0);
  // This comes after ApplyExchange, which still reads the items that Leave frees.
  Leave(0);
}

// A value of 0 is what the other side's Leave sends when the player walks out; any other value
// confirms the deal.
void CTradeDlg::OnConfirm(int value) {
  if (m_bCompleted || m_bLeft) return;
  if (!value) {
    ShowMessage(ChatTextWithName(kTradePeerLeftText, m_strPeerName), 0);
    Leave(0);
    return;
  }
  // Set before the test because ExchangeDue reads it. It is taken back on refusal, or it would
  // count towards a later deal.
  m_bOtherConfirmed = 1;
  if (!ExchangeDue()) {
    // A confirmation of a deal this side has not agreed to changes nothing.
    m_bOtherConfirmed = 0;
    LogDroppedNetMessage(QEM_TRADE_CONFIRM, "the trade is not ready on both sides");
    return;
  }
  m_bCompleted = 1;
  ApplyExchange();
  // The side that receives the confirmation closes the link: an accepted one by its id, otherwise
  // its own client connection.
  if (m_bLinkMode)
    if (CNetManager* net = TradeNet()) {
      if (IsAcceptedLink(m_Link))
        net->CloseServerLink(m_Link);
      else
        net->CloseClientLink();
    }
  Leave(0);
}

// Changes this side's player data only; the peer does the same with the roles reversed. Offering
// 300 against 500 adds 200 money. Own cards go out before the received ones come in, because
// RemoveCard is given just an index and could otherwise match a copy that has just arrived.
void CTradeDlg::ApplyExchange() {
  g_MainNpc.AddMoney(m_nOtherOffer - m_nOwnOffer);
  for (CTradeGoodsItem* item : m_apOwn)
    if (item) g_MainNpc.RemoveCard(item->CardIndex());
  for (CTradeGoodsItem* item : m_apOther)
    if (item) g_MainNpc.AddCard(item->CardIndex(), item->Exp(), TRUE);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// Runs once. m_bLeft is set before anything else, so a second call during the send or the message
// box returns at once. The result of the goodbye is ignored, since the dialog closes either way.
void CTradeDlg::Leave(int bSend) {
  if (m_bLeft) return;
  m_bLeft = 1;
  if (bSend)
    SendToPeer([](CNetManager& net, NetLinkId link, BOOL server) { net.SendTradeConfirm(link, server, 0); },
               [this](CNetManager& net, WORD seq) { net.SendTradeConfirmUDP(&m_PeerAddr, 0, seq); });
  if (g_pInput) g_pInput->Poll();
  ClearItems();
  if (m_bCompleted) ShowMessage(LoadResString(kTradeDoneText), 0);
  EndDialog(0);
}

// Keeps the newest kHistoryLines lines by dropping the oldest one after each addition past the
// limit.
void CTradeDlg::AddTextLine(const std::string& line) {
  m_astrHistory.push_back(line);
  if (m_astrHistory.size() > kHistoryLines) m_astrHistory.erase(m_astrHistory.begin());
  ShowHistory();
}

void CTradeDlg::OnText(const std::string& text) { AddTextLine("<" + m_strPeerName + ">:" + text); }

// The text stays in the box until the send succeeds, and only then is it added to the history.
// After PeerLost the dialog is finished, hence the return.
void CTradeDlg::SendChat() {
  const std::string text = m_Chat.GetText();
  if (text.empty()) return;
  const bool sent = SendToPeer(
      [&text](CNetManager& net, NetLinkId link, BOOL) { net.SendSessionText(text, link); },
      [this, &text](CNetManager& net, WORD seq) { net.SendSessionTextUDP(text, &m_PeerAddr, seq); });
  if (!sent) {
    PeerLost();
    return;
  }
  m_Chat.SetText("");
  CNetManager* net = TradeNet();
  AddTextLine("<" + (net ? net->GetUserName() : std::string()) + ":>" + text);
}

// Rebuilds the label and jumps to the newest text. The label is made 600 high for layout, and a
// window of 120 is cut from it: text 300 high gives a top of 180 and shows 180 to 300.
void CTradeDlg::ShowHistory() {
  std::string joined;
  for (std::size_t i = 0; i < m_astrHistory.size(); ++i) joined += (i ? "\n" : "") + m_astrHistory[i];
  m_HistoryLabel.SetSize(kTradeHistoryWidth, 600);
  m_HistoryLabel.SetText(joined.c_str());
  const SIZE size = m_HistoryLabel.CalcTextSize(joined.c_str(), kTradeHistoryWidth, 600);
  m_nHistoryTop = std::max<int>(0, size.cy - kTradeHistoryShown);
  ScrollHistory(0);
}

// Only the sign of `lines` counts: each call moves by one text line, and 0 just applies the
// current position. Up stops at 0; down is refused once the window reaches the end of the text.
void CTradeDlg::ScrollHistory(int lines) {
  std::string joined;
  for (std::size_t i = 0; i < m_astrHistory.size(); ++i) joined += (i ? "\n" : "") + m_astrHistory[i];
  const int height = m_HistoryLabel.CalcTextSize(joined.c_str(), kTradeHistoryWidth, 600).cy;
  // The line height is measured from a sample letter and held to at least 1, so a step can never
  // be zero.
  const int line = std::max<int>(1, m_HistoryLabel.CalcTextSize("t", kTradeHistoryWidth, 600).cy);
  if (lines > 0 && m_nHistoryTop + kTradeHistoryShown < height) m_nHistoryTop += line;
  if (lines < 0 && m_nHistoryTop > 0) m_nHistoryTop = std::max(0, m_nHistoryTop - line);
  const RECT shown{0, m_nHistoryTop, kTradeHistoryWidth, m_nHistoryTop + kTradeHistoryShown};
  m_HistoryLabel.SetSrcRect(&shown, TRUE);
}

// Sorts the shown tab from highest to lowest, keeping equal cards in their present order. It
// reorders the list's own entry array, so the layout must be refreshed for the items to move.
void CTradeDlg::SortGoods(int key) {
  std::vector<C_DXListBoxEx::ItemEntry>& items = m_Goods.GetItemArray();
  const auto value = [key](const C_DXListBoxEx::ItemEntry& e) -> WORD {
    auto* item = static_cast<CTradeGoodsItem*>(e.pWnd);
    CCardCalcData& c = item->Card();
    if (key == IDC_SORT_ATTACK) return static_cast<WORD>(c.GetAttack());
    if (key == IDC_SORT_DEFENCE) return static_cast<WORD>(c.GetDefence());
    return static_cast<WORD>(c.GetLevel());
  };
  std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return value(a) > value(b); });
  m_Goods.RefreshLayout();
}

BOOL CTradeDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // A change in the offer box is handled here and not passed on; other messages go to the base
  // class.
  if (*pMsg == MSG_EDIT_CHANGE && LOWORD(*pW) == IDC_OFFER) {
    OwnOfferChanged();
    return 1;
  }
  return C_DXDialog::WindowProc(pMsg, pW, pL);
}

void CTradeDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  switch (id) {
    case IDC_TAB1:
    case IDC_TAB2:
    // Relies on the three tab ids being consecutive, as Init also does when it creates the
    // buttons.
    case IDC_TAB3: SwitchTab(id - IDC_TAB1 + 1); break;
    case IDC_SORT_ATTACK:
    case IDC_SORT_DEFENCE:
    case IDC_SORT_LEVEL: SortGoods(id); break;
    case IDC_READY: SendReady(m_btnReady.GetCheck()); break;
    case IDC_SEND: SendChat(); break;
    // The one place where the other side is told of leaving; the other calls to Leave follow a
    // finished, lost or already ended trade.
    case IDC_LEAVE: Leave(1); break;
    case IDC_HISTORY_DOWN: ScrollHistory(1); break;
    case IDC_HISTORY_UP: ScrollHistory(-1); break;
    default: break;
  }
}

void CTradeDlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if ((*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) && m_Chat.IsFocus()) {
    SendChat();
    return;
  }
  // Clears this side's chat history; the peer is not told.
  if (*pKey == DIK_DELETE) {
    m_astrHistory.clear();
    ShowHistory();
    return;
  }
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

// Slot items are not children of the dialog, so the base class does not reach them. They are
// passed the mouse here and drawn by hand in Draw.
void CTradeDlg::ProcessMouse() {
  C_DXDialog::ProcessMouse();
  for (CTradeGoodsItem* item : m_apOwn)
    if (item) item->ProcessMouse();
  for (CTradeGoodsItem* item : m_apOther)
    if (item) item->ProcessMouse();
}

// Draws in layers: the base dialog, then the slot cards, then either the dragged card or the tips.
// The dragged card comes last so that it lies over everything, and no tips are drawn during a
// drag. Tips wait until all cards are drawn, or a later card would cover them.
int CTradeDlg::Draw() {
  C_DXDialog::Draw();
  for (CTradeGoodsItem* item : m_apOwn)
    if (item && item != m_pDrag) item->Draw();
  for (CTradeGoodsItem* item : m_apOther)
    if (item) item->Draw();
  if (m_pDrag) {
    m_pDrag->Draw();
    return 1;
  }
  for (int i = 0, n = 0; i < m_Goods.GetItemCount() && n < 16; ++i, ++n)
    static_cast<CTradeGoodsItem*>(m_Goods.GetItem(i))->DrawTip();
  for (CTradeGoodsItem* item : m_apOwn)
    if (item) item->DrawTip();
  for (CTradeGoodsItem* item : m_apOther)
    if (item) item->DrawTip();
  return 1;
}
