// CUserInfoDlg: another player's profile, read only, with one button that adds
// the player to the friend list or deletes the player from it. The friend list,
// the member list, the search and the message window open it; the panel hands it
// the server's profile answer while it runs.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXDialog.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "net/NetMessages.h"

class CChatInterface;

class CUserInfoDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_FACELIST = 1801,
    IDC_FACESCROLL = 1802,
    IDC_GENDER = 1803,
    IDC_STARSIGN = 1807,
    IDC_ADDDELETE = 1815,
    IDC_CLOSE = 1816,
  };

  ~CUserInfoDlg() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override {}
  // x and y are not used: the dialog centres itself.
  virtual int Init(C_BaseWnd* opener, int x, int y, CChatInterface* panel);

  void SetProfile(const NET_USERINFO& profile, int bFriend);
  void SetIndex(int index) { m_nIndex = index; }
  void SetCloseOwner(int bOn) { m_bCloseOwner = bOn; }
  void DisableAddButton() { m_btnAdd.Enable(FALSE); }
  void SetAddress(const SOCKADDR_IN& addr) { m_Addr = addr; }

  int IsAdd() const { return m_bAdd; }
  const NET_USERINFO& GetProfile() const { return m_Profile; }
  C_DXTextEditer& NameEdit() { return m_Name; }
  C_DXButton& AddButton() { return m_btnAdd; }
  C_DXCommoBox& StarSignBox() { return m_StarSign; }
  C_DXListBoxEx& FaceList() { return m_FaceList; }

 private:
  void AddOrDelete();

  SOCKADDR_IN m_Addr{};
  C_DXTGA m_Back;
  C_DXListBoxEx m_FaceList;
  C_DXTextEditer m_Name, m_Age;
  C_DXCommoBox m_Gender, m_StarSign;
  C_DXTextEditer m_Icq, m_Oicq, m_Email, m_Intro;
  C_DXButton m_btnAdd, m_btnClose;
  CChatInterface* m_pPanel = nullptr;
  NET_USERINFO m_Profile;
  int m_bAdd = 1;
  int m_bCloseOwner = 0;
  int m_nIndex = -1;
};
