// The community's small modal pop-up menus: a background picture and one picture
// button per entry. A run ends with the chosen entry's id, or 0 when the player
// clicks outside the background. CMainLeftMenu (go online, go offline, and the
// chat room while logged in), CMainRightMenu (own profile, password, settings,
// change user, go offline), CChatLBtnMenu (a friend row's menu) and
// CChatRBtnMenu (a chat-room member's menu).
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"

class CChatInterface;
class CFriendListItem;

// The common part: entries stacked from the menu's point, ending the run on a
// click of an entry or outside the background.
class CChatMenuBase : public C_DXDialog {
 public:
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  int GetEntryCount() const { return m_nEntries; }
  C_DXButton& Entry(int i) { return m_aEntry[i]; }
  // The background's rectangle.
  RECT BackRect();

 protected:
  static constexpr int kMostEntries = 5;
  // Outside the background's rectangle the run ends with 0.
  void EndIfOutside(const POINT* pPoint);
  void AddEntry(int id, const char* picture, int x, int y);
  void AddChildren(C_BaseWnd* back);

  C_DXButton m_aEntry[kMostEntries];
  int m_nEntries = 0;
};

// The menus on a frame-file background that end when the button is released outside
// it.
class CTgaMenu : public CChatMenuBase {
 public:
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

 protected:
  // The background from its frame file at the menu's point.
  void LoadBack(const char* picture, int x, int y);

  C_DXTGA m_Back;
};

class CMainLeftMenu : public CTgaMenu {
 public:
  // 1101 go online, 1103 go offline, 1104 the chat room (logged in only).
  virtual int Init(CChatInterface* panel, int x, int y);

 private:
  CChatInterface* m_pPanel = nullptr;
};

class CMainRightMenu : public CTgaMenu {
 public:
  virtual int Init(CChatInterface* panel, int x, int y);

 private:
  CChatInterface* m_pPanel = nullptr;
};

class CChatLBtnMenu : public CTgaMenu {
 public:
  virtual int Init(CFriendListItem* row, int x, int y);
  // For an offline friend: message, fight and trade off.
  void DisableOnlineEntries();
  CFriendListItem* GetRow() const { return m_pRow; }

 private:
  CFriendListItem* m_pRow = nullptr;
};

class CChatRBtnMenu : public CChatMenuBase {
 public:
  virtual int Init(void* unused, int x, int y, int bFriend);
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  // Only the details stay.
  void DisableEntries();

 private:
  C_DXBitmap m_Back;
};
