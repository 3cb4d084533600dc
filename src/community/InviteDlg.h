// The two dialogs of the invitation handshake between two players.
// CInviteDlg shows an invitation received (to a trade or a fight) with accept,
// refuse and the inviter's fight record; a refusal is sent before it ends.
// CInviteReturnDlg shows the inviter that the invited player accepted, with
// start, cancel and the fight record. Both keep the last fight record the panel
// passes them and show it in their record viewer while that runs.
#pragma once

#include <string>

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "net/NetMessages.h"

class CUserFightData;

// What the two dialogs share: the picture, two labels, three buttons, the
// peer's name and face, the record copy and the viewer while it runs.
class CInviteLayout {
 public:
  const C_DXStaticText& Message() const { return m_Text; }
  const std::string& PeerName() const { return m_strName; }
  int IsTrade() const { return m_bTrade; }
  int HasRecord() const { return m_bHasRecord; }
  const ROOM_PROFILE& GetRecord() const { return m_Record; }
  CUserFightData* GetViewer() const { return m_pViewer; }
  C_DXButton& LeftButton() { return m_aButtons[0]; }
  C_DXButton& MiddleButton() { return m_aButtons[1]; }
  C_DXButton& RightButton() { return m_aButtons[2]; }
  // A record the panel received while the dialog is open.
  void OnFightRecord(const ROOM_PROFILE& record);

 protected:
  void Layout(C_DXDialog& dlg, const std::string& title, const std::string& text, COLORREF textColour,
              const int ids[3], const char* const files[3]);
  // Runs the viewer with the copy; `ask` sends the request (false: not delivered).
  template <class Ask>
  void RunViewer(C_DXDialog& owner, Ask&& ask);
  void ShowViewer(C_DXDialog& owner, bool delivered);

  C_DXTGA m_Back;
  C_DXStaticText m_Title, m_Text;
  C_DXButton m_aButtons[3];
  std::string m_strName;
  BYTE m_byAttribute = 0;
  int m_bTrade = 0;
  ROOM_PROFILE m_Record;
  int m_bHasRecord = 0;
  CUserFightData* m_pViewer = nullptr;
};

class CInviteDlg : public C_DXDialog, public CInviteLayout {
 public:
  enum : int { IDC_RECORD = 2201, IDC_ACCEPT = 2202, IDC_REFUSE = 2203 };

  ~CInviteDlg() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(C_BaseWnd* parent, int x, int y, const std::string& title, const std::string& text, int bTrade,
                   int bRoom);
  void SetInviter(const SOCKADDR_IN& address, const QEMMSG_SENDER& inviter);
  // In room mode: the inviter's member key at the room server.
  void SetRoomMember(LONG key) { m_nRoomMember = key; }
  const SOCKADDR_IN& GetAddress() const { return m_Addr; }
  const QEMMSG_SENDER& GetInviter() const { return m_Inviter; }
  int IsRoom() const { return m_bRoom; }
  // A fight record the room passed on (0x609): taken only in room mode, when it
  // names the inviter (id and name) and the dialog asked for it since the last one
  // it took. Whether it was taken.
  bool OnRoomFightRecord(const ROOM_PROFILE& record);

 private:
  void SendRefusal();

  SOCKADDR_IN m_Addr{};
  QEMMSG_SENDER m_Inviter;
  int m_bRoom = 0;
  LONG m_nRoomMember = 0;
  int m_bRoomRecordAsked = 0;  // a record was asked through the room and has not come
};

class CInviteReturnDlg : public C_DXDialog, public CInviteLayout {
 public:
  enum : int { IDC_RECORD = 2401, IDC_START = 2402, IDC_CANCEL = 2403 };

  ~CInviteReturnDlg() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(C_BaseWnd* parent, int x, int y, const std::string& title, const std::string& text, int bTrade);
  void SetPeerLink(NetLinkId link, const std::string& name, BYTE attribute);
  void SetPeerAddress(const SOCKADDR_IN& address, const std::string& name, BYTE attribute);
  int IsLink() const { return m_bLink; }
  NetLinkId GetLink() const { return m_Link; }
  const SOCKADDR_IN& GetAddress() const { return m_Addr; }

 private:
  int m_bLink = 0;
  NetLinkId m_Link = kNoNetLink;
  SOCKADDR_IN m_Addr{};
};

// A community text of the resource library with "%s" standing for a player's name
// (the name is put in as text, never read as a format).
std::string ChatTextWithName(UINT id, const std::string& name);
