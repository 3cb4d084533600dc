// CChatRoom: the public chat room, a full-screen modal window of the community
// panel. It shows the room's lines (at most 301, each in the colours of its kind),
// the members (CChatRoomUserListBox), an editor for one line, the target (everyone
// or one member), the whisper switch, the choice among three rooms, a personal
// ignore list (kept while the window is open) and the message colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "community/ChatRoomUserList.h"
#include "community/SetColorDlg.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXStaticText.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

class CChatInterface;

class CChatRoom : public C_DXDialog {
 public:
  enum : int {
    IDC_ROOMS = 2601,
    IDC_MEMBERS = 2605,
    IDC_WHISPER = 2607,
    IDC_ACTIONS = 2608,
    IDC_COLOR = 2612,
    IDC_TARGETS = 2613,
    IDC_SEND = 2617,
    IDC_LEAVE = 2618,
    IDC_LINES = 2619,
  };
  static constexpr int kMostLines = 301;
  static constexpr int kRooms = 3;
  static constexpr int kEditorBytes = 40;
  // How the room's run ends: the player left it, or its link closed (the room server
  // closed it, or the game did).
  enum : int { END_LEFT = 0, END_LINK_CLOSED = 1 };

  CChatRoom();
  ~CChatRoom() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(CChatInterface* panel, int x, int y);

  // Messages of the chat-room server (read through the checked readers).
  void OnRoomMessage(const BYTE* msg, std::size_t len);
  void OnMemberEntered(const QEMMSG_ROOM_Enter& m);
  void OnMemberListed(const QEMMSG_ROOM_AddMember& m);
  void OnMemberLeft(LONG memberKey);
  void OnRoomText(const QEMMSG_ROOM_Text& m);
  void OnInvitation(DWORD inviterId, const std::string& name, BYTE attribute, const SOCKADDR_IN& addr, int kind);
  void OnFightRecord(const ROOM_PROFILE& record);
  void OnRoomSwitched(int bSuccess, LONG room);
  // The room's link closed (its local 0x600): the room ends as leaving it does,
  // unless the player left it already.
  void OnLinkClosed();
  // What the direct links bring while the room is open, and profile answers.
  void OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link);
  void OnOpenedLinkMessage(const BYTE* msg, std::size_t len);
  void OnUserInfo(const NET_USERINFO& profile);
  void ChangeFriend(const QEMMSG_SENDER& entry, int bAdded);

  void AddLine(C_DXStaticText* line);
  void AddNotice(const std::string& text);
  void SendText();
  void SelectTarget(int rowIndex, const std::string& name);
  void RefreshTargets();
  std::string GetMemberName(LONG key) const;
  int FindMember(LONG key) const;
  void SwitchRoom(int index);
  void OnAction(int index);
  void IgnoreTarget();
  void UnignoreTarget();
  void ShowIgnoreList();
  int FindIgnored(const std::string& name) const;
  int IsRoomListClosed() const { return !m_Rooms.IsDropped(); }

  // The colours (the five settings index the table).
  void OpenColorDialog();
  void ApplyColors(int s1, int s2, int s3, int s4, int s5);
  void SaveColors();
  void LoadColors();

  CChatInterface* GetPanel() const { return m_pPanel; }
  // --- State, for the tests ---
  C_DXListBoxEx& Lines() { return m_Lines; }
  CChatRoomUserListBox& Members() { return m_Members; }
  C_DXCommoBox& Rooms() { return m_Rooms; }
  C_DXCommoBox& Targets() { return m_Targets; }
  C_DXCommoBox& Actions() { return m_Actions; }
  C_DXTextEditer& Editor() { return m_Editor; }
  C_DXButton& WhisperButton() { return m_btnWhisper; }
  C_DXButton& ColorButton() { return m_btnColor; }
  C_DXButton& SendButton() { return m_btnSend; }
  C_DXButton& LeaveButton() { return m_btnLeave; }
  const std::vector<std::string>& IgnoreList() const { return m_astrIgnored; }
  LONG GetOwnKey() const { return m_nOwnKey; }
  int GetCurrentRoom() const { return m_nRoom; }
  const ChatColorSettings& GetColorSettings() const { return m_aSettings; }
  COLORREF NoticeColor() const { return m_crNotice; }
  COLORREF OwnTextColor() const { return m_crOwnText; }
  COLORREF OwnSegmentColor() const { return m_crOwnSegment; }
  COLORREF OtherTextColor() const { return m_crOtherText; }
  COLORREF OtherSegmentColor() const { return m_crOtherSegment; }

 private:
  void BuildChoice(C_DXCommoBox& box, int id, int x, int y, int w, int h, int dropX, int dropY, int listX, int listY,
                   int barX, int barY, std::optional<POINT> downAt);
  void AddMemberRow(const ROOM_PROFILE& record, const QEMMSG_SENDER& sender, LONG key);
  C_DXStaticText* MakeLine(const std::string& text, COLORREF colour, COLORREF segment, bool bSegment);
  std::string RoomName(LONG room) const;
  std::string OwnName() const;
  void AssignColors();

  CChatInterface* m_pPanel = nullptr;
  C_DXBitmap m_Back;
  C_DXCommoBox m_Rooms, m_Actions, m_Targets;
  C_DXListBoxEx m_Lines;
  CChatRoomUserListBox m_Members;
  C_DXButton m_btnWhisper, m_btnColor, m_btnSend, m_btnLeave;
  C_DXTextEditer m_Editor;
  LONG m_nOwnKey = 0;
  int m_nRoom = 0;
  std::vector<std::string> m_astrIgnored;
  ChatColorSettings m_aSettings{1, 1, 1, 1, 1};
  COLORREF m_crNotice = 0, m_crOwnText = 0, m_crOwnSegment = 0, m_crOtherText = 0, m_crOtherSegment = 0;
};
