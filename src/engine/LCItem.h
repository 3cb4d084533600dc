// CLCItem: one cell of the list control: its row and column in the grid and its
// content. A content (CLCItem::C_Contain) holds the cell's window, a picture, a
// button or a text label, and records enough of it to make it again: the list
// control deletes the windows of cells far from view and re-creates them when
// they come near.
#pragma once

#include <string>

#include "engine/BaseWnd.h"

class CLCItem {
 public:
  class C_Contain {
   public:
    explicit C_Contain(int type) : m_nType(type) {}
    virtual ~C_Contain() { Release(); }
    C_Contain(const C_Contain&) = delete;
    C_Contain& operator=(const C_Contain&) = delete;

    // Makes the window again from the record; nothing (0) while one exists.
    virtual BOOL Create() { return 1; }
    // Deletes the window when owned, then forgets it.
    virtual void Release();
    virtual C_BaseWnd* GetWnd() { return m_pWnd; }
    // Records the window's place and size and takes it; 0 for none.
    virtual BOOL Attach(C_BaseWnd* wnd, BOOL bOwned);

    int GetType() const { return m_nType; }

   protected:
    // The common record and the window, for a kind's Attach.
    BOOL Take(C_BaseWnd* wnd, BOOL bOwned);
    // After a kind made its window: placed, numbered and owned as recorded.
    void Adopt(C_BaseWnd* wnd);

    int m_nType;
    C_BaseWnd* m_pWnd = nullptr;
    C_BaseWnd* m_pNotifyWnd = nullptr;
    int m_nID = 0;
    int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
    int m_nValue = 0;  // kind-specific: the text label's alignment
    int m_bOwned = 1;
  };

  // A picture (C_DXBitmap).
  class C_BmpContain : public C_Contain {
   public:
    C_BmpContain() : C_Contain(WNDTYPE_BITMAP) {}
    BOOL Create() override;
    BOOL Attach(C_BaseWnd* wnd, BOOL bOwned) override;

   private:
    std::string m_strFile;
    int m_bColorKey = 0;
  };

  // A text label (C_DXStaticText).
  class C_TxtContain : public C_Contain {
   public:
    C_TxtContain() : C_Contain(WNDTYPE_STATICTEXT) {}
    BOOL Create() override;
    BOOL Attach(C_BaseWnd* wnd, BOOL bOwned) override;
    // Records a label's settings without taking it (a button's caption).
    void Record(C_BaseWnd* wnd);
    // Gives a label the recorded settings (the text is set by its maker).
    void Apply(C_BaseWnd* wnd) const;
    const std::string& GetText() const { return m_strText; }

   private:
    std::string m_strText;
    std::string m_strFace;
    int m_nWeight = 0, m_nFontHeight = 0, m_nFontWidth = 0;
    int m_nCharSpace = 0, m_nLineSpace = 0;
    int m_bSingleLine = 0;
    int m_bTransparent = 1;
    COLORREF m_crText = 0, m_crBack = 0, m_crSegment = 0;
  };

  // A button (C_DXButton) with its picture or caption.
  class C_BtnContain : public C_Contain {
   public:
    C_BtnContain() : C_Contain(WNDTYPE_BUTTON) {}
    BOOL Create() override;
    BOOL Attach(C_BaseWnd* wnd, BOOL bOwned) override;

   private:
    std::string m_strFile;
    int m_bCheckStyle = 0;
    int m_bColorKey = 0;
    COLORREF m_crCaption[8]{};
    C_TxtContain m_Caption;  // not owning: only its record is used
    int m_bHasCaption = 0;
  };

  CLCItem(int row, int column, C_Contain* contain) : m_nRow(row), m_nColumn(column), m_pContain(contain) {}
  virtual ~CLCItem() { delete m_pContain; }
  CLCItem(const CLCItem&) = delete;
  CLCItem& operator=(const CLCItem&) = delete;

  // The content for a window of type 1, 2 or 5; none for any other.
  static C_Contain* MakeContain(int type);

  int m_nRow;
  int m_nColumn;
  C_Contain* m_pContain;
};
