// C_DXCheckRadio (window type 9): one check box or radio button, a picture of
// the unchecked and checked looks stacked top to bottom and a caption to its
// right. A click toggles it (check style) or turns it on (radio style) and
// reports notification 1324. C_DXRadioGroup (window type 14) owns a column of
// radio-style items 20 pixels apart, keeps one (or none) of them selected and
// reports the selection as notification 1334.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"

class C_DXCheckRadio : public C_BaseWnd {
 public:
  C_DXCheckRadio();
  ~C_DXCheckRadio() override;

  // Moves the picture and the caption too, whoever moves the box.
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  using C_BaseWnd::Create;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, const char* file, const char* caption, int width, int height,
              BOOL bCheckStyle);
  BOOL MoveTo(int x, int y) { return MoveTo(x, y, TRUE); }
  void SetCheck(int state);
  int GetCheck() const { return m_nChecked; }
  void SetCaption(const char* text);
  void SetSize(int width, int height) override;
  void SetFont(const char* face, int weight, int height, int width);
  void SetAlign(int flags);
  void SetTextColor(COLORREF colour) { m_Caption.SetTextColor(colour); }
  BOOL SetColorKey(int x, int y, BOOL bEnable);
  void SetCheckStyle(BOOL bCheckStyle) { m_bCheckStyle = bCheckStyle; }
  void Disable(BOOL bDisable) { m_bDisabled = bDisable; }
  const RECT& GetHitRect() const { return m_rcHit; }
  C_DXStaticText& GetCaption() { return m_Caption; }

 private:
  C_BaseWnd& Picture();
  SIZE PictureSize();
  void ShowStrip(BOOL bInvalidate);
  void RecalcHitRect();
  int CaptionHeight();
  void RemakeCaption();

  int m_bCheckStyle = 0;
  std::string m_strCaption;
  // m_nWidth: the whole width (picture, a 5-pixel gap and the caption);
  // m_nHeight: the height of the caption and of the hit rectangle.
  int m_nChecked = 0;
  C_DXBitmap m_Bmp;
  C_DXTGA m_Tga;
  C_DXStaticText m_Caption;
  RECT m_rcStrip[2]{};
  RECT m_rcHit{};
  int m_bDisabled = 0;
};

class C_DXRadioGroup : public C_BaseWnd {
 public:
  C_DXRadioGroup();
  ~C_DXRadioGroup() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  // Item i goes to (x, y + 20 i).
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  BOOL MoveTo(int x, int y) { return MoveTo(x, y, TRUE); }

  void SetItemSize(int width, int height) {
    m_nItemWidth = width;
    m_nItemHeight = height;
  }
  int AddItem(const char* file);
  int AddItemWnd(C_DXCheckRadio* item);
  int GetCount() const { return (int)m_aItems.size(); }
  int GetSel() const { return m_nSel; }
  void SetSel(int index);
  void SetItemText(int index, const char* text);
  void SetItemFont(const char* face, int weight, int height, int width, int index);
  BOOL SetItemTextColor(int index, COLORREF colour);
  C_DXCheckRadio* GetItem(int index) const { return m_aItems.at((std::size_t)index); }

  static constexpr int kItemSpacing = 20;

 private:
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  void Notify(int index);

  int m_nItemWidth = 0, m_nItemHeight = 0;
  int m_nSel = -1;
  std::vector<C_DXCheckRadio*> m_aItems;
};
