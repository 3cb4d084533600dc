// CSearchDlg: finds online players by a search text, 20 a page, and opens a found
// player's profile or fight record or sends the player an invitation.
// CSearchListItem is one found player's row. The panel opens the dialog, keeps it
// as its search dialog and hands it the search results and fight records.
#pragma once

#include <memory>
#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

class CChatInterface;
class CSearchDlg;
class CUserFightData;

class CSearchListItem : public CLBItemEXOp, public C_DXDialog {
 public:
  CSearchListItem(const NET_SEARCHENTRY& entry, CSearchDlg* dlg);
  ~CSearchListItem() override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnHoverEnter() override { m_bHighlight = 1; }
  void OnHoverLeave() override { m_bHighlight = 0; }

  const NET_SEARCHENTRY& Entry() const { return m_Entry; }
  std::string Name() const { return NetFieldText(m_Entry.name); }
  int IsHighlighted() const { return m_bHighlight; }

 private:
  void SetOpaque(BOOL bOpaque);

  NET_SEARCHENTRY m_Entry;
  int m_bHighlight = 0;
  CSearchDlg* m_pDlg = nullptr;
  C_DXBitmap m_Face;
  C_DXStaticText m_Name, m_Number, m_Flag, m_Fourth;
};

class CSearchDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_LIST = 1501,
    IDC_SEARCH = 1502,
    IDC_DETAILS = 1503,
    IDC_RECORD = 1504,
    IDC_TRADE = 1505,
    IDC_PREV = 1506,
    IDC_NEXT = 1507,
    IDC_CLOSE = 1508,
    IDC_TEXT = 1513,
    IDC_SCROLL = 1520,
    IDC_FIGHT = 1521,
  };

  ~CSearchDlg() override;
  using C_BaseWnd::Create;
  // The set-up; x and y are not used (the dialog centres itself).
  virtual int Create(int id, CChatInterface* panel, int x, int y);
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnActivate() override;

  void OnSearchResult(const BYTE* msg, std::size_t len);
  // A fight record from `from`: to the open viewer when it asked that address.
  // Whether the viewer took it.
  bool OnFightRecord(const ROOM_PROFILE& record, const SOCKADDR_IN& from);
  // A double click on a highlighted row.
  void OnRowDoubleClick(CSearchListItem* row);

  C_DXListBoxEx& List() { return m_List; }
  C_DXTextEditer& SearchText() { return m_Text; }
  C_DXTextEditer& TotalBox() { return m_Total; }
  C_DXButton& Button(int id);
  int GetPage() const { return m_nPage; }
  DWORD GetFirstId() const { return m_dwFirst; }
  DWORD GetLastId() const { return m_dwLast; }

 private:
  CSearchListItem* Selected() const;
  void SetPagingEnabled(BOOL bOn);
  void ShowDetails(CSearchListItem* row);
  void ShowRecord(CSearchListItem* row);
  void Invite(CSearchListItem* row, int bTrade);
  void Close();

  CChatInterface* m_pPanel = nullptr;
  C_DXTGA m_Back;
  C_DXTextEditer m_Text, m_Total;
  C_DXButton m_btnSearch, m_btnDetails, m_btnRecord, m_btnFight, m_btnTrade, m_btnPrev, m_btnNext, m_btnClose;
  C_DXButton m_aHeads[4];
  C_DXListBoxEx m_List;
  DWORD m_dwFirst = 0, m_dwLast = 0;
  int m_nPage = 1;
  CUserFightData* m_pViewer = nullptr;
  SOCKADDR_IN m_ViewerAddr{};  // the address the open viewer asked
};
