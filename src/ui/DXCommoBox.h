// CDXCommoBox: the widget layer's plain drop-down box over the button-row list
// (CDXListBox): a background picture, a caption showing the chosen string ("OK"
// until one is chosen) and a drop button that runs the list modally (the owner
// places the list). A run ended by a click on a row reports 1175 with the
// string's item data; one ended outside the list reports nothing.
#pragma once

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/DXListBox.h"

class CDXCommoBox : public C_BaseWnd {
 public:
  static constexpr int kCaptionWidth = 63, kCaptionHeight = 18;

  CDXCommoBox();
  // Deletes the button and the list.
  ~CDXCommoBox() override;

  // Swallows the click reports (1039) of its children.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // Moves the box's own position only.
  virtual void Move(int x, int y) { C_BaseWnd::MoveTo(x, y, TRUE); }
  using C_BaseWnd::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, const char* background, int fontHeight);

  // Takes both (none refused), deleting the previous ones, and selects string 0.
  BOOL SetDropControls(C_DXButton* button, CDXListBox* list);
  int GetCount() const { return m_pList ? m_pList->GetCount() : 0; }
  int GetCurSel() const { return m_pList ? m_pList->GetCurSel() : -1; }
  DWORD GetItemData(int index) const { return m_pList ? m_pList->GetItemData(index) : 0; }
  DWORD GetCurSelData() const { return GetItemData(GetCurSel()); }
  BOOL AddString(const char* text, DWORD data) { return m_pList ? m_pList->AddString(text, data) : 0; }
  BOOL SetCurSel(int index);
  void SetItemColor(COLORREF colour, int index) {
    if (m_pList) m_pList->SetItemColor(colour, index);
  }
  void SetTextColor(COLORREF colour) { m_Caption.SetTextColor(colour); }
  void ResetContent() {
    if (m_pList) m_pList->ResetContent();
  }
  void DropDown();

  BOOL IsDropped() const { return m_bDropped; }
  C_DXStaticText& GetCaption() { return m_Caption; }
  C_DXButton* GetButton() const { return m_pButton; }
  CDXListBox* GetList() const { return m_pList; }

 private:
  void ShowCurrent();

  C_DXBitmap m_Background;
  C_DXButton* m_pButton = nullptr;
  CDXListBox* m_pList = nullptr;
  int m_nCaptionWidth = 0, m_nCaptionHeight = 0;
  C_DXStaticText m_Caption;
  int m_bDropped = 0;
};
