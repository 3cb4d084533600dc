// The chat-history viewer: CHistoryDlg shows the stored private messages of one
// friend, newest first, in CHistoryListBox, a list scrolled by text lines (a long
// message shows part of its lines at either end of the page), and can delete the
// file. The message window's list (CChatHistoryListBox) scrolls by the same rules
// with rows of its own, so the rules live here with a row interface both share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "community/ChatHistory.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXScrollBar.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"

class CFriendListItem;

// One shown record: L lines (the header and the message's lines), V of them
// visible, and the visible height in pixels.
class CHistoryRow : public C_DXDialog {
 public:
  virtual void ShowAll() = 0;
  virtual void ShowFirstLines(int n) = 0;
  virtual void ShowLastLines(int n) = 0;
  int GetLineCount() const { return m_nLines; }
  int GetVisibleLines() const { return m_nVisible; }
  int GetVisibleHeight() const { return m_nVisibleHeight; }

 protected:
  int m_nLines = 1;
  int m_nVisible = 1;
  int m_nVisibleHeight = 0;
  int m_nFullHeight = 0;
};

class CHistoryItem : public CHistoryRow {
 public:
  CHistoryItem(const CHAT_HISTORYMSG& record, int width);
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ShowAll() override;
  void ShowFirstLines(int n) override;
  void ShowLastLines(int n) override;
  static int CountLines(const CHAT_HISTORYMSG& record, int width);
  C_DXStaticText& MessageText() { return m_Text; }

 private:
  C_DXStaticText m_Sender, m_Date, m_Time, m_Text;
  int m_bHeader = 1;
};

class CHistoryListBox : public C_DXDialog {
 public:
  CHistoryListBox();
  ~CHistoryListBox() override;
  using C_DXDialog::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, SIZE size, int pageLines);
  void OnHScroll(UINT nCode, UINT nPos, LPARAM lParam) override;
  int Draw() override;

  // The list owns the bar from here on.
  void SetScrollBar(C_DXScrollBar* bar);
  void SetBackground(const char* file);
  // -1 appends; 0 to the count inserts before that index; a larger index is refused.
  int AddRecord(const CHAT_HISTORYMSG& record, int index);
  virtual void Refill();
  void Clear();
  void ScrollDown(int n);
  void ScrollUp(int n);

  const std::vector<CHAT_HISTORYMSG>& GetRecords() const { return m_aRecords; }
  const std::vector<std::unique_ptr<CHistoryRow>>& GetRows() const { return m_apRows; }
  int GetTopIndex() const { return m_nTop; }
  int GetBottomIndex() const { return m_nBottom; }
  int GetTotalLines() const { return m_nTotal; }
  C_DXScrollBar* GetScrollBar() const { return m_pBar.get(); }

 protected:
  virtual std::unique_ptr<CHistoryRow> MakeRow(const CHAT_HISTORYMSG& record) const;
  virtual void Layout();
  void ResetBar();
  void FillPage();
  void TrimTop();
  void TrimBottom();

  std::vector<CHAT_HISTORYMSG> m_aRecords;
  std::vector<std::unique_ptr<CHistoryRow>> m_apRows;
  int m_nTop = 0, m_nBottom = 0;
  int m_nTopVisible = 0, m_nBottomVisible = 0;
  int m_nTotal = 0;
  int m_nPos = 0;
  int m_nPage = 0;
  int m_nTextWidth = 0;
  int m_nListX = 0, m_nListY = 0;
  std::unique_ptr<C_DXScrollBar> m_pBar;
  std::unique_ptr<C_DXTGA> m_pBackground;
};

class CHistoryDlg : public C_DXDialog {
 public:
  enum : int { IDC_DELETE = 1701, IDC_CLOSE = 1702, IDC_LIST = 1703, IDC_SCROLL = 1704 };

  ~CHistoryDlg() override;
  // own: the logged-in account's name, which names the history's folder.
  virtual int Init(CFriendListItem* row, const std::string& own);
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void LoadHistory();
  void DeleteHistory();

  CHistoryListBox& List() { return m_List; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  C_DXTGA m_Back;
  C_DXButton m_btnDelete, m_btnClose;
  CHistoryListBox m_List;
  CFriendListItem* m_pRow = nullptr;
  std::string m_strPath;
};
