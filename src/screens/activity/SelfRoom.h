// The player's own room, in two versions, each a modal screen over the board that
// ends with 0 (its back button or Escape). No screen of the game opens either.
//
// CSelfRoom has a telephone tab, where a click on a known heroine's name calls
// her (once a visit), and a message tab, where a click on a heroine's portrait
// shows the text the player keeps for her.
//
// CSelfRoomTwo has a growth page with the player's journal in a scrolling text and
// a friends page listing the known people (a heroine with her affection); a line
// opens that person's card, where the player may rename her.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXStretchBitmap.h"
#include "engine/DXTextEditer.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class CSelfRoom : public CDXDialog {
 public:
  enum { ID_PHONE = 30, ID_MESSAGES = 31, ID_BACK = 32 };
  static constexpr int kRows = 4;

  ~CSelfRoom() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Moves the dialog with its pictures.
  virtual void SetPosition(int x, int y);

  struct NameRow {
    int bEnabled = 0;
    int bCalled = 0;
    int bHover = 0;
    RECT hit{};
    C_DXStaticText label;
    int person = -1;
  };
  struct PortraitRow {
    int bEnabled = 0;
    RECT hit{};
    C_DXBitmap portrait;
    int person = -1;
  };

  int IsPhoneTab() const { return m_bPhoneTab; }
  int IsMessageTab() const { return m_bMessageTab; }
  int IsTextShown() const { return m_bTextShown; }
  NameRow& GetNameRow(int r) { return m_aName[r]; }
  PortraitRow& GetPortraitRow(int r) { return m_aPortrait[r]; }
  C_DXStaticText& GetTextBox() { return m_TextBox; }
  C_DXBitmap& GetStar() { return m_Star; }
  C_DXButton& GetButton(int id) { return m_aButton[id - ID_PHONE]; }

 private:
  void ShowKeptText(int row);
  void Close();

  int m_bPhoneTab = 0;
  int m_bMessageTab = 0;
  int m_bTextShown = 0;
  std::vector<int> m_aPeople;
  NameRow m_aName[kRows];
  PortraitRow m_aPortrait[kRows];
  C_DXBitmap m_Room;
  C_DXBitmap m_PhonePanel;
  C_DXBitmap m_MessagePanel;
  C_DXButton m_aButton[3];
  C_DXBitmap m_Star;
  C_DXStaticText m_TextBox;
};

class CSelfRoomTwo : public CDXDialog {
 public:
  enum { ID_GROWTH = 32, ID_FRIENDS = 33, ID_BACK = 34, ID_CONFIRM = 35 };
  static constexpr COLORREF kNormal = 0x0B1E36;
  static constexpr COLORREF kHover = 0x0164DD;

  CSelfRoomTwo();
  ~CSelfRoomTwo() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual void SetPosition(int x, int y);

  struct Entry {
    int person = -1;
    C_DXStaticText info;
    std::unique_ptr<C_DXStretchBitmap> portrait;  // a heroine's only
    C_DXTextEditer name;
  };

  int IsListMode() const { return m_bListMode; }
  int IsFriendsShown() const { return m_bFriendsShown; }
  int GetSelected() const { return m_nSelected; }
  int GetHovered() const { return m_nHovered; }
  int GetScrollCount() const { return m_nScrollCount; }
  int GetScrollPos() const { return m_nScrollPos; }
  int GetEntryCount() const { return static_cast<int>(m_apEntry.size()); }
  Entry& GetEntry(int i) { return *m_apEntry[static_cast<std::size_t>(i)]; }
  C_DXStaticText& GetLine(int i) { return *m_apLine[static_cast<std::size_t>(i)]; }
  C_DXStaticText& GetGrowthText() { return m_Growth; }
  CSimpleScrollBar& GetScrollBar() { return m_Scroll; }
  C_DXButton& GetButton(int id) { return m_aButton[id - ID_GROWTH]; }

 private:
  std::string LineFor(int person) const;
  void ShowGrowthFrom(int pos);
  int LineAt(POINT pt) const;
  void PlaceButtons();
  void Close();

  int m_bListMode = 1;
  int m_bFriendsShown = 0;
  int m_nSelected = -1;
  int m_nHovered = -1;
  std::vector<int> m_aPeople;
  std::vector<std::unique_ptr<Entry>> m_apEntry;
  std::vector<std::unique_ptr<C_DXStaticText>> m_apLine;
  C_DXStaticText m_Growth;
  CSimpleScrollBar m_Scroll;
  int m_nScrollCount = 0;
  int m_nScrollPos = 0;
  C_DXBitmap m_ListBack;
  C_DXBitmap m_CardBack;
  C_DXButton m_aButton[4];  // ids 32 to 35
};
