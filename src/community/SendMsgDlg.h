// CSendMsgDlg: the one-to-one message window of a friend row. It reads the
// friend's unread messages one after the other, writes and sends a new one
// (0x301, kept in the history once the friend's side acknowledged it), and shows
// the conversation's history below the editor. The history file is written back
// when the window goes.
#pragma once

#include <string>
#include <vector>

#include "community/HistoryDlg.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

class CFriendListItem;

// A history row of the message window: one header line (date, time, sender) over
// the message.
class CChatHistoryItem : public CHistoryRow {
 public:
  CChatHistoryItem(const CHAT_HISTORYMSG& record, int width);
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ShowAll() override;
  void ShowFirstLines(int n) override;
  void ShowLastLines(int n) override;

 private:
  C_DXStaticText m_Header, m_Text;
  int m_bHeader = 1;
};

class CChatHistoryListBox : public CHistoryListBox {
 public:
  ~CChatHistoryListBox() override;
  using CHistoryListBox::Create;
  // Loads the history at once.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, SIZE size, int pageLines) override;
  void SetPath(const std::string& path) { m_strPath = path; }
  void Refill() override;
  void LoadHistory();
  void SaveHistory();

 protected:
  std::unique_ptr<CHistoryRow> MakeRow(const CHAT_HISTORYMSG& record) const override;
  void Layout() override;

 private:
  std::string m_strPath;
};

class CSendMsgDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_HISTORY = 1601,
    IDC_USERINFO = 1602,
    IDC_SEND = 1603,
    IDC_CLOSE = 1604,
    IDC_LIST = 1605,
    IDC_SCROLL = 1606,
  };
  enum Mode : int { MODE_WRITE = 0, MODE_LAST = 1, MODE_MORE = 2 };
  static constexpr int kMostBytes = 100;
  static constexpr int kMostLines = 8;

  CSendMsgDlg();
  ~CSendMsgDlg() override;
  void ProcessMouse() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  // x and y are not used: the window centres itself. bKept: the caller keeps the row.
  virtual int Init(CFriendListItem* row, int x, int y, int bKept);
  void SetFriendIndex(int index) { m_nFriendIndex = index; }
  // A copy is a private message's body as the row keeps it; empty: none.
  void SetMode(const std::vector<BYTE>& copy, int mode);
  void Send();
  void ShowUserInfo();
  // Its row is gone (the friend deleted, the list reset by a logout): nothing here
  // reaches it again.
  void ForgetRow();

  int GetMode() const { return m_nMode; }
  int IsSent() const { return m_bSent; }
  C_DXTextEditer& Editor() { return m_Edit; }
  C_DXTGA& Background() { return m_Back; }
  C_DXStaticText& Title() { return m_Title; }
  C_DXStaticText& NameText() { return m_Name; }
  C_DXStaticText& DateText() { return m_Date; }
  C_DXButton& SendButton() { return m_btnSend; }
  CChatHistoryListBox& List() { return m_List; }

 private:
  CFriendListItem* m_pRow = nullptr;
  int m_bKept = 1;
  int m_nFriendIndex = -1;
  int m_nMode = MODE_WRITE;
  int m_bSent = 0;
  C_DXTGA m_Back;
  C_DXStaticText m_Title, m_Name, m_Date;
  C_DXTextEditer m_Edit;
  C_DXButton m_btnHistory, m_btnUserInfo, m_btnSend, m_btnClose;
  CChatHistoryListBox m_List;
};
