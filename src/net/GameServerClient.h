// CGameServerClient: the client of the game server, which keeps the player's online
// account (user record, friends, online users, cards, items, card shop, notes,
// trade offers, online events). It speaks over one framed TCP connection
// (CSocketClient); Dispatch takes the server's answers, the request operations
// build a message, apply the local rules first (a request whose check fails sends
// nothing and returns false) and queue it. The main board creates the one client
// (net/NetObjects.h); nothing in the game connects it.
//
// Game-server messages: {signed 16-bit type, 16-bit size of the whole message},
// fields from offset 4, little-endian. An answer shorter than its layout, or whose
// count or text length reaches past its size, is dropped.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "net/GameServerAccount.h"
#include "net/SocketClient.h"

struct CNetEvent;

class CGameServerClient {
 public:
  enum : int { STATE_LOGGED_OUT = 1, STATE_LOGGED_IN = 2, STATE_CONFIRMED = 3 };
  static constexpr int kShopSlots = 8;
  static constexpr int kSeatGroups = 6, kSeatsPerGroup = 50, kSeats = kSeatGroups * kSeatsPerGroup;
  static constexpr std::size_t kEventRecordSize = 444;
  static constexpr std::size_t kListingEntrySize = 20;
  static constexpr std::size_t kRecordsSize = 224;  // seven 32-byte records
  static constexpr LONG kLookupFriends = -1;

  CGameServerClient();
  virtual ~CGameServerClient();
  CGameServerClient(const CGameServerClient&) = delete;
  CGameServerClient& operator=(const CGameServerClient&) = delete;

  // State 1; the program folder and its "server.dat"; the socket client for the
  // window; the emote list from "data\emote.txt" (none when missing).
  BOOL Init(HWND hWnd);
  BOOL Connect(const char* hostName, const char* dotted, WORD port);
  // Queues a message to the server; true when queued.
  BOOL Send(const BYTE* pMsg);
  // Sends 0x204 when logged in, resets and closes the connection.
  void Logout();
  // Clears the account when logged in, drops the events, the listing and the online
  // users; state 1.
  void Reset();
  // One answer of the server (or the socket client's local end message).
  void Dispatch(const BYTE* pMsg);
  // Fills the card shop locally, reseeding the game's generator with the tick count.
  void FillShop();

  // Requests (each false, sending nothing, when its check fails).
  BOOL RequestLogin(const std::string& name, const std::string* second);  // 0x205
  BOOL SendProfile(const BYTE* profile200);                                 // 0x206
  BOOL SendShortText(const std::string& text);                              // 0x208
  BOOL RequestFriends();                                                    // 0x20A
  BOOL ChangeFriend(DWORD id, bool add);                                    // 0x20B
  BOOL RequestFriendRecord(DWORD id);                                       // 0x20C
  BOOL RequestOnlineUsers(const std::string& text);                         // 0x20D
  BOOL SendChat(DWORD receiver, const std::string* receiverName, const std::string& text);  // 0x301
  BOOL SendNote(DWORD receiver, const std::string& text);                   // 0x310
  BOOL DeleteNotes(bool all, DWORD author, DWORD time);                     // 0x311
  BOOL SetNoteState(DWORD author, DWORD time, LONG state);                  // 0x312
  BOOL SendData(const BYTE* data, int len);                                 // 0x401
  BOOL SendValue403(LONG value);                                            // 0x403
  BOOL SendByte404(BYTE value);                                             // 0x404
  BOOL SendValue405(LONG value);                                            // 0x405
  BOOL OfferTrade(const GAMESERVER_TRADE& offer);                           // 0x501
  BOOL SendTradeReady(BYTE ready);                                          // 0x502
  BOOL CancelTrade();                                                       // 0x503
  BOOL BuyShopItem(int slot);                                               // 0x602
  BOOL BuyShopCard(int slot);                                               // 0x603
  BOOL UseItem(int slot);                                                   // 0x605
  BOOL SellCard(const CCardItem& card);                                     // 0x606
  BOOL SellItem(int slot);                                                  // 0x608
  BOOL RequestEvents();                                                     // 0x701
  BOOL MarkCards(const CCardItem (&cards)[30]);                             // 0x803
  BOOL UpgradeCard(const CCardItem& card);                                  // 0x805
  BOOL SendGroup(BYTE group);                                               // 0x905
  BOOL SendRoom(BYTE room);                                                 // 0x906
  BOOL SendWaiting(BYTE a, BYTE b);                                         // 0x907
  BOOL SendStatus(BYTE status);                                             // 0x908
  BOOL SendValue90A(LONG value);                                            // 0x90A
  BOOL SendValue90B(LONG value);                                            // 0x90B
  BOOL Request90D();                                                        // 0x90D
  BOOL SendValueB04(LONG value);                                            // 0xB04
  BOOL RequestB07();                                                        // 0xB07
  BOOL RunEvent(LONG id, LONG choice);                                      // 0xB09
  BOOL SendValueB0A(LONG value);                                            // 0xB0A
  BOOL SendRecords(const std::vector<std::array<BYTE, 8>>& records);        // 0xB0F

  // The event of that id (the online event data's look-up).
  CNetEvent* GetEvent(LONG id);
  // Saves the friend list (true without writing unless logged in).
  bool SaveFriends();
  // Appends an ANSI chat record to the store of the partner.
  bool StoreChatMessage(DWORD partner, const std::vector<BYTE>& record);
  // Reads the store of the partner (see ParseChatStore).
  bool ReadChatStore(DWORD partner, std::string* text, std::vector<std::vector<BYTE>>* records);

  int GetState() const { return m_nState; }
  CSocketClient* GetSocket() { return m_pSocket.get(); }
  const std::string& GetProgramDir() const { return m_strProgramDir; }

  CGameServerAccount m_account;
  std::vector<std::array<BYTE, kListingEntrySize>> m_aListing;
  std::vector<GAMESERVER_USER> m_aOnline;
  std::vector<LONG> m_anValueList[5];
  LONG m_nValueA = 0, m_nValueB = 0;
  std::vector<std::unique_ptr<std::array<BYTE, kEventRecordSize>>> m_apEventRecord;
  std::vector<GAMESERVER_USER> m_aSeat;
  std::array<BYTE, kRecordsSize> m_abRecords{};
  GAMESERVER_USER m_further;
  SHORT m_anShopItem[kShopSlots];
  LONG m_anShopItemPrice[kShopSlots] = {};
  CCardItem m_aShopCard[kShopSlots];
  LONG m_anShopCardPrice[kShopSlots] = {};
  BYTE m_bAllow405 = 0;
  GAMESERVER_TRADE m_partnerTrade;
  BYTE m_bPartnerReady = 0;
  std::string m_strProgramDir;  // with its final backslash
  std::string m_strServerFile;
  std::vector<std::string> m_astrEmote;
  int m_nState = STATE_LOGGED_OUT;
  LONG m_nLookup = 0;  // -1: users are looked up among the friends, else the online users

 private:
  BOOL SendBody(SHORT type, std::vector<BYTE> msg);
  std::string UserFolder() const;
  GAMESERVER_USER* FindOnline(DWORD id);
  void UpdateOnline(const GAMESERVER_USER& user, bool append);
  void ReplaceFriend(const GAMESERVER_USER& user);
  void OnFriendIds(const BYTE* p, int size);
  void OnChat(const BYTE* p, int size);
  void OnShop(const BYTE* p);
  void OnEnterGroup(const BYTE* p);
  void OnValueLists(const BYTE* p, int size);
  void OnValueList5(const BYTE* p, int size);
  void ResetOwnTrade();

  std::unique_ptr<CSocketClient> m_pSocket;
};
