// C_DXCommoBox: the engine's drop-down selection box (window type 10): a text
// field over a background picture, a drop button at its right edge and a drop list
// that opens below the box, or above it when there is no room below. Choosing a
// string copies its text into the field and reports notification 1175. The box
// owns its button and its list and is the notify window of both.
//
// The open list has the keyboard's focus: the arrows, Home, End and the page keys
// move its selection, which chooses that row and closes the list at once; every
// key reaches the other windows of the screen too. A click on a row chooses it; a
// click elsewhere closes the list with the choice as it was. The open list lies
// above every control of its screen (g_DialogList's drop list), and the mouse over
// it is its own; a box hidden or going away takes its open list with it.
#pragma once

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXListBox.h"
#include "engine/DXTextEditer.h"

class C_DXCommoBox : public C_BaseWnd {
 public:
  C_DXCommoBox();
  ~C_DXCommoBox() override;

  void SetArea(const RECT* area) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void Show(BOOL bShow) override;
  virtual void OnSelect(int index);

  using C_BaseWnd::Create;
  BOOL Create(int id, int x, int y, int width, int height, C_BaseWnd* notify, BOOL bEditable);
  BOOL CreateWithPicture(int id, int x, int y, const char* picture, C_BaseWnd* notify, BOOL bEditable);
  BOOL SetDropControls(C_DXButton* button, C_DXListBox* list);

  // The list's contents (nothing without a list).
  int AddString(const char* text, DWORD data, int unused);
  const char* GetLBText(int index) const;
  DWORD GetItemData(int index) const;
  void SetItemColor(COLORREF colour, int index);
  void DeleteString(int index);
  void ResetContent();
  int GetCount() const { return m_pList ? m_pList->GetCount() : 0; }
  int GetCurSel() const { return m_pList ? m_nCurSel : -1; }
  DWORD GetCurSelData() const { return m_pList ? m_pList->GetItemData(m_pList->GetCurSel()) : 0; }
  BOOL IsDropped() const { return m_pList && m_pList->IsVisible(); }
  BOOL SetCurSel(int index);
  void SetEditTextColor(COLORREF colour) { m_Edit.SetTextColor(colour); }
  // Runs the list modally; a result above 0 copies its current text into the field.
  void DropDownModal();

  C_DXTextEditer& GetEdit() { return m_Edit; }
  C_DXButton* GetButton() const { return m_pButton; }
  C_DXListBox* GetList() const { return m_pList; }

 protected:
  void CloseList();
  // Closes the list with the choice as it was (the list's highlight put back).
  void PutBackAndClose();

 private:
  void OpenList();

  int m_bEditable = 0;
  C_DXBitmap m_Background;
  C_DXButton* m_pButton = nullptr;
  C_DXListBox* m_pList = nullptr;
  RECT m_rcArea{};
  int m_nCurSel = -1;
  // The open list is drawn over its screen by the screen stack, not by the box.
  int m_bListAbove = 0;
  C_DXTextEditer m_Edit;
};
