// The widget layer's drop-down boxes over a row list (CDXListBoxEx): a background
// picture and a drop button; the button runs the list modally (the list is placed
// by the box's owner, and its own modal run shows it). A run that ends with a
// selection reports 1175 (wParam the box's id, lParam the list's selection).
// CDXCommoBoxEx shows the chosen row window itself in the box; CDXTextCommoBox
// shows the chosen row's text in a text editor instead.
#pragma once

#include <string>

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXTextEditer.h"
#include "ui/DXListBoxEx.h"

class CDXCommoBoxEx : public C_BaseWnd {
 public:
  CDXCommoBoxEx();
  // Deletes the button and the list.
  ~CDXCommoBoxEx() override;

  // Swallows the click reports (1039) of its children.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // Moves the box's own position only.
  virtual void Move(int x, int y) { C_BaseWnd::MoveTo(x, y, TRUE); }
  // Takes the button and the list (either may be none), deleting the previous ones.
  virtual BOOL SetDropControls(C_DXButton* button, CDXListBoxEx* list);
  // -1 without a list.
  virtual int GetCount();
  virtual BOOL SetCurSel(int index);
  virtual void DeleteString(int index);
  virtual void ResetContent();
  virtual int GetCurSel();
  using C_BaseWnd::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, const char* background);
  virtual CLBITEMEX* GetItem(int index);

  void DropDown();
  BOOL IsDropped() const { return m_bDropped; }
  C_DXButton* GetButton() const { return m_pButton; }
  CDXListBoxEx* GetList() const { return m_pList; }
  C_DXBitmap& GetBackground() { return m_Background; }

 protected:
  C_DXBitmap m_Background;
  C_DXButton* m_pButton = nullptr;
  CDXListBoxEx* m_pList = nullptr;
  int m_bDropped = 0;
};

class CDXTextCommoBox : public CDXCommoBoxEx {
 public:
  CDXTextCommoBox();
  ~CDXTextCommoBox() override;

  void SetFocus(BOOL bFocus) override;
  // The list's selection report (1526) updates the editor.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  // A double click on the editor drops the list down.
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  BOOL SetCurSel(int index) override;

  // Takes the editor (the box takes its size) besides the button and the list.
  virtual void AttachEditor(C_DXTextEditer* editor, C_DXButton* button, CDXListBoxEx* list);
  virtual void OnSelChange();
  virtual BOOL IsEditorFocus();
  // A text row of the list (a CDXTextListBox).
  virtual BOOL AddString(const char* text, int width, int height, int index);

  // The editor's text (empty without an editor).
  std::string GetText() const;
  void SetText(const char* text);
  // The text of a row; none outside the list or for a row without text.
  const char* GetLBText(int index) const;
  C_DXTextEditer* GetEditor() const { return m_pEditor; }

 private:
  CDXTextListBox* TextList() const { return dynamic_cast<CDXTextListBox*>(m_pList); }

  C_DXTextEditer* m_pEditor = nullptr;
};
