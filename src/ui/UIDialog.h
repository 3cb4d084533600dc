// The dialog base of the game's screens. CUIDialog holds what a dialog built from
// the layout file needs (the layout background, the built widgets, the group views
// and the widgets handed to other widgets); CDXDialog, from which most screens
// derive, adds controls the screen creates in code and a background of its own,
// and ends a modal run with the id of the control whose command reaches it.
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "ui/UIGroupView.h"

class CReadUIS;
class CUIDlgData;

class CUIDialog : public C_DXDialog {
 public:
  CUIDialog();
  ~CUIDialog() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // A layout dialog run modally loses its built widgets when the run returns.
  void OnEndModal() override { DestroyControls(); }

  virtual void DestroyControls();
  // Building from a dialog record of the layout file (the layout builder's part).
  virtual BOOL CreateFromLayout(CReadUIS* layout, int index, C_BaseWnd* notify);
  virtual BOOL BuildControls(CReadUIS* layout, int index);

  // Creates the dialog over a picture of the picture folder (none: no picture).
  BOOL CreateFromBitmap(int id, C_BaseWnd* notify, const std::string& picture, int x, int y);
  int AddCreatedControl(C_BaseWnd* control);  // owned from then on
  void SetBackgroundColorKey(BOOL bEnable, int x, int y);
  void SetPictureFolder(const std::string& folder);
  const std::string& GetPictureFolder() const { return m_strPicFolder; }
  // Renders the layout background and the visible built widgets onto a surface:
  // clip in dialog coordinates (default: the whole dialog), offset of the dialog's
  // corner on the surface (default: (0, 0)).
  void DrawToSurface(LPDIRECTDRAWSURFACE7 surface, const RECT* clip, const POINT* offset);

  C_DXBitmap& GetLayoutBackground() { return m_LayoutBg; }
  int GetDialogID() const { return m_nDialogID; }
  int GetCreatedCount() const { return static_cast<int>(m_aCreated.size()); }
  C_BaseWnd* GetCreated(int i) const { return m_aCreated.at(i); }
  std::vector<CUIGroupView*>& GroupViews() { return m_aGroupViews; }

  struct AttachedWnd {
    C_BaseWnd* pWnd;
    int nIndex;
  };

 protected:
  C_DXBitmap m_LayoutBg;
  std::vector<C_BaseWnd*> m_aCreated;
  int m_nDialogID = 0;
  BOOL m_bBgColorKey = FALSE;
  std::string m_strPicFolder;
  CUIDlgData* m_pDlgData = nullptr;
  int m_nControlCount = 0;
  std::vector<CUIGroupView*> m_aGroupViews;
  std::vector<AttachedWnd> m_aAttached;

  template <class F>
  void ForEachCreated(F&& f);
  template <class F>
  void ForEachGroupView(F&& f);
};

class CDXDialog : public CUIDialog {
 public:
  CDXDialog();
  ~CDXDialog() override;

  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  // A command from a control ends the modal run with the control's id.
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  virtual void Resize(int width, int height) { SetSize(width, height); }
  virtual int DrawBackgroundTo(LPDIRECTDRAWSURFACE7 surface);
  virtual int DefaultQuery(void* p) { return 0; }

  // Places the control relative to the dialog, makes the dialog its notify window
  // and keeps it (not owned); its index, or -1 for none.
  int AddControl(C_BaseWnd* control);
  BOOL SetBackground(C_DXBitmap* background);  // owned
  BOOL LoadBackground(const std::string& file);
  C_DXBitmap* GetBackground() const { return m_pBackground; }
  int GetControlCount() const { return static_cast<int>(m_aControls.size()); }
  C_BaseWnd* GetAddedControl(int i) const { return m_aControls.at(i); }

 protected:
  C_DXBitmap* m_pBackground = nullptr;
  std::vector<C_BaseWnd*> m_aControls;

 private:
  template <class F>
  void ForEachControl(F&& f);
};
