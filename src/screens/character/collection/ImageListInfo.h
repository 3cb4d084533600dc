// CImageListInfo: a row of a picture list box that carries a whole page of windows
// (pictures, stretched pictures, texts, card pictures), each at its own screen
// position wherever the list places the row. It owns them, draws the loaded ones
// in the order they were added and ignores the mouse. CListBmpInfo: the list box
// that shows such rows side by side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/DXListBoxEx.h"
#include "ui/LBItemEx.h"

class CCardCalcData;

class CImageListInfo : public CLBITEMEX {
 public:
  class base_date {
   public:
    class baseinfo {
     public:
      virtual ~baseinfo() = default;
      std::unique_ptr<C_BaseWnd> m_pWnd;
      int m_nX = 0, m_nY = 0;
    };
    virtual ~base_date() = default;
    std::vector<std::unique_ptr<baseinfo>> m_apInfo;
  };

  CImageListInfo();
  ~CImageListInfo() override;

  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ProcessMouse() override {}
  int Draw() override;
  void OnKeyDown(UINT*, UINT*, UINT*) override {}
  void OnLButtonDblClk(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM*, LPARAM*) override {}
  void OnTimer(UINT*) override {}

  virtual void AddStretchBitmap(SIZE size, const std::string& file, int x, int y, bool bKey, int keyX, int keyY,
                                bool bKeepAspect);
  virtual void AddBitmapObject(C_DXBitmap* picture, int x, int y, bool bKey, int keyX, int keyY);
  virtual void AddBitmap(const std::string& file, int x, int y, bool bKey, int keyX, int keyY);
  virtual void AddText(const std::string& text, SIZE size, int x, int y);
  virtual void AddCard(int cardIndex, int exp, int x, int y);
  virtual void AddCardData(CCardCalcData* card, int x, int y);
  virtual void AddWindow(C_BaseWnd* window, int x, int y);

  // The last window added (null for none), for the caller to style.
  C_BaseWnd* LastWindow() const;
  std::vector<std::unique_ptr<base_date>> m_apGroup;

 private:
  void Record(C_BaseWnd* window, int x, int y);
  std::vector<std::unique_ptr<CCardCalcData>> m_apCard;  // the cards AddCard made
};

class CListBmpInfo : public CDXListBoxEx {
 public:
  CListBmpInfo() = default;
  ~CListBmpInfo() override;
  void LayoutItems() override;

  BYTE m_bHorizontal = 1;
};
