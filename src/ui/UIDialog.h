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
class CUICtrlData;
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
  // Runs the dialog modally; but when a picture it cannot be used or left without
  // (NeedPicture) did not load, the missing-file box names the file, the run log
  // says so, and the dialog does not run: the result is then -1.
  int DoModal() override;

  virtual void DestroyControls();
  // Builds the dialog from dialog record `index` of the layout: its widgets, then
  // the background picture with its colour key and alpha, at the record's place;
  // the dialog's id becomes the index. 0 without a layout or such a record, or
  // when the background picture does not load.
  virtual BOOL CreateFromLayout(CReadUIS* layout, int index, C_BaseWnd* notify);
  // One widget per control record (built relative to where the dialog stands),
  // then the group views with their pages. 0 without such a record.
  virtual BOOL BuildControls(CReadUIS* layout, int index);
  // Below the number of built entries: the entry, or for an entry handed to
  // another widget that widget; 6000 + 5000 g + 1000 p + i: item i of page p of
  // group g. None otherwise.
  C_BaseWnd* GetControl(unsigned id);
  // Deletes the built or page widget an id leads to and empties its place; 0 when
  // there is none there (a widget handed to another widget belongs to that one).
  BOOL DeleteControl(unsigned id);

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
    int nIndex;  // its former place in the list it was built into
  };
  const std::vector<AttachedWnd>& GetAttached() const { return m_aAttached; }
  CUIDlgData* GetDlgData() const { return m_pDlgData; }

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
  std::vector<std::pair<const C_BaseWnd*, std::string>> m_aNeededPictures;

  // The dialog cannot be used or left without the picture this widget loads from
  // the file (a button to leave by, the panel its choices stand on): see DoModal.
  void NeedPicture(const C_BaseWnd* wnd, const std::string& file);

  // Builds one widget from a control record and appends exactly one entry to the
  // list (the built list when none is given): none for a type it does not know.
  void CreateControl(CUICtrlData* record, std::vector<C_BaseWnd*>* list = nullptr);

  template <class F>
  void ForEachCreated(F&& f);
  template <class F>
  void ForEachGroupView(F&& f);

 private:
  friend class CUIWidgetBuilder;
  // The place an id names in the built list or a page; none when there is none.
  C_BaseWnd** FindEntry(unsigned id);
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
