// The card trade between two players. Each side drags its tradeable cards from
// a goods list (three tabs by card kind) into six offer slots and types an amount
// of money; every change goes to the other side, which shows it in six slots of
// its own. When both have pressed ready, the cards and money change hands on both
// computers. A small chat runs in the same dialog. The friend list opens it by
// UDP, the chat room over a direct link.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

// One card to trade.
class CTradeGoodsItem : public CLBItemEXOp, public C_DXDialog {
 public:
  explicit CTradeGoodsItem(const CCardCalcData& card);
  ~CTradeGoodsItem() override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  // The picture is no child of the item: it gets the mouse here, for its tip.
  void ProcessMouse() override;
  int Draw() override;

  CCardCalcData& Card() { return m_Card; }
  SHORT CardIndex() const { return static_cast<SHORT>(m_Card.GetCardIndex()); }
  WORD Exp() const { return m_Card.GetExp(); }
  int Kind() const { return m_Card.GetKind(); }
  // The tab that lists the kind: 1 magic (2), 2 monster (1), 3 special (3); 0 none.
  int Tab() const;
  void DrawTip();
  // The card's picture, made on the first draw.
  CCardBitmap& Picture() { return m_Picture; }

 private:
  CCardCalcData m_Card;
  CCardBitmap m_Picture;
  int m_bPicture = 0;
};

// The goods list: 2 rows of 5 cells.
class CTradeGoodsListBox : public C_DXListBoxEx {
 public:
  ~CTradeGoodsListBox() override;
  void OnItemClick(int) override {}
  int m_nLastPicked = -1;
};

class CTradeDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_TAB1 = 2404,
    IDC_TAB2 = 2405,
    IDC_TAB3 = 2406,
    IDC_SORT_ATTACK = 2407,
    IDC_SORT_DEFENCE = 2408,
    IDC_SORT_LEVEL = 2409,
    IDC_READY = 2410,
    IDC_OTHER_READY = 2411,
    IDC_GOODS = 2412,
    IDC_GOODS_SCROLL = 2413,
    IDC_SEND = 2414,
    IDC_LEAVE = 2415,
    IDC_HISTORY_DOWN = 2416,
    IDC_HISTORY_UP = 2417,
    IDC_OFFER = 2418,
    IDC_CHAT = 2441,
  };
  static constexpr int kSlots = 6;
  static constexpr std::size_t kHistoryLines = 9;
  static constexpr std::size_t kChatBytes = 80;  // the chat input's limit

  CTradeDlg();
  ~CTradeDlg() override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // x and y are not used.
  virtual int Init(C_BaseWnd* parent, int x, int y);

  void SetPeerAddress(const SOCKADDR_IN& address, const std::string& name);
  // kNoNetLink: the link this side opened; else the accepted link.
  void SetPeerLink(NetLinkId link, const std::string& name);

  // What the other side sent (already checked).
  void OnGoods(const QEMGAMEMSG_TRADE_Goods& goods);
  // A 0x501 as it came: checked first; refused goods leave a run-log line and change nothing.
  void OnGoodsMessage(const BYTE* msg, std::size_t len);
  void OnReady(int state);
  void OnConfirm(int value);
  void AddTextLine(const std::string& line);
  // A received chat text.
  void OnText(const std::string& text);
  void Leave(int bSend);

  // --- State, for the list and the tests ---------------------------------------------
  int IsCompleted() const { return m_bCompleted; }
  // Whether the trade has ended, gone through or not.
  int HasLeft() const { return m_bLeft; }
  int IsLinkMode() const { return m_bLinkMode; }
  NetLinkId GetLink() const { return m_Link; }
  const SOCKADDR_IN& GetPeerAddress() const { return m_PeerAddr; }
  LONG GetOwnOffer() const { return m_nOwnOffer; }
  LONG GetOtherOffer() const { return m_nOtherOffer; }
  const std::array<TRADE_GOOD, kSlots>& GetOwnGoods() const { return m_aOwnGoods; }
  CTradeGoodsItem* OwnSlot(int i) const { return m_apOwn[i]; }
  CTradeGoodsItem* OtherSlot(int i) const { return m_apOther[i]; }
  CTradeGoodsListBox& Goods() { return m_Goods; }
  const std::vector<CTradeGoodsItem*>& Stash(int tab) const { return m_aStash[tab - 1]; }
  int GetTab() const { return m_nTab; }
  C_DXButton& ReadyButton() { return m_btnReady; }
  C_DXButton& OtherReadyButton() { return m_btnOtherReady; }
  C_DXTextEditer& OfferBox() { return m_OwnOfferBox; }
  C_DXTextEditer& OtherOfferBox() { return m_OtherOfferBox; }
  C_DXTextEditer& MoneyBox() { return m_MoneyBox; }
  C_DXTextEditer& ChatBox() { return m_Chat; }
  const std::vector<std::string>& History() const { return m_astrHistory; }
  static RECT OwnSlotRect(int i);
  static RECT OtherSlotRect(int i);

 private:
  void FillGoods();
  void ClearItems();
  void SwitchTab(int tab);
  int ListCellAt(POINT pt) const;  // the list index under the point, or -1
  int OwnSlotAt(POINT pt) const;
  void Drop(POINT pt);
  void SendGoods();
  void SendReady(int state);
  void SendChat();
  bool DealAgreed() const;
  bool ExchangeDue() const;
  void ApplyExchange();
  void ShowHistory();
  void ScrollHistory(int lines);
  void SortGoods(int key);
  void OwnOfferChanged();
  // Sends one trade message; by UDP with a wait: false when it was not delivered.
  template <class Link, class Udp>
  bool SendToPeer(Link&& link, Udp&& udp);
  // Ends the trade after a message that did not go through.
  void PeerLost();

  int m_bLinkMode = 0;
  NetLinkId m_Link = kNoNetLink;
  SOCKADDR_IN m_PeerAddr{};
  std::string m_strPeerName;
  std::array<CTradeGoodsItem*, kSlots> m_apOwn{};    // owned
  std::array<CTradeGoodsItem*, kSlots> m_apOther{};  // owned
  CTradeGoodsListBox m_Goods;
  std::array<std::vector<CTradeGoodsItem*>, 3> m_aStash;  // owned
  int m_nTab = 1;
  std::array<TRADE_GOOD, kSlots> m_aOwnGoods{};
  LONG m_nOwnOffer = 0;
  LONG m_nOtherOffer = 0;
  C_DXTGA m_Back;
  C_DXTextEditer m_MoneyBox, m_OwnOfferBox, m_OtherOfferBox;
  C_DXButton m_btnReady, m_btnOtherReady, m_btnSend, m_btnLeave, m_btnHistoryUp, m_btnHistoryDown;
  C_DXButton m_aTabs[3];
  C_DXStaticText m_PeerLabel, m_HistoryLabel;
  C_DXTextEditer m_Chat;
  std::vector<std::string> m_astrHistory;
  int m_nHistoryTop = 0;
  // Dragging.
  CTradeGoodsItem* m_pDrag = nullptr;
  POINT m_ptGrab{};
  int m_bFromList = 0;
  int m_nFromIndex = -1;
  POINT m_ptStart{};
  int m_bCompleted = 0;
  // This side pressed ready since the goods (its own or the other side's) last
  // changed: the deal on the table is one it agreed to, even once it released the
  // button again.
  bool m_bReadySinceChange = false;
  bool m_bConfirmDelivered = false;  // this side's confirmation reached the other side
  bool m_bOtherConfirmed = false;    // the other side's confirmation came
  int m_bLeft = 0;
  int m_bSettingOffer = 0;
};
