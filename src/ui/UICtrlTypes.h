// The eleven control records of the layout file, one per control type, each the
// common part followed by the type's own settings. Fields a file of an older
// version does not carry keep the values the constructors give them. References
// to other controls keep the index as read and a link to the record it names
// (none when the index names none); with a link, the index is the referred
// control's position in its dialog's (or page's) list of controls.
#pragma once

#include <string>
#include <vector>

#include "ui/UICtrlData.h"

// Type 0: a picture button with an optional caption.
class CUIButtonData : public CUICtrlData {
 public:
  CUIButtonData() : CUICtrlData(UICTRL_BUTTON) {}
  void Serialize(CArchive& ar) override;

  std::string m_strCaption;
  UIFont m_Font;  // the caption's face, weight, height and width
  UIColorKey m_ColorKey;
  COLORREF m_crCaption = 0;
  COLORREF m_crCaptionHover = 0;  // under the mouse
};

// Type 1: a static text.
class CUIStaticTextData : public CUICtrlData {
 public:
  CUIStaticTextData();
  void Serialize(CArchive& ar) override;

  std::string m_strText;
  int m_nBoxWidth = 0;
  int m_nBoxHeight = 0;
  UIFont m_Font;
  COLORREF m_crText = 0xFFFFFF;
  int m_nAlign = 0;
  COLORREF m_crBack = 0xFFFFFF;
  int m_bTransparent = 1;
  int m_nCharSpace = 0;
  int m_nLineSpace = 0;
  int m_bShadow = 0;
};

// Type 2: an animation from a frame file.
class CUITGAData : public CUICtrlData {
 public:
  CUITGAData() : CUICtrlData(UICTRL_TGA) {}
  void Serialize(CArchive& ar) override;

  std::string m_strFile;  // relative to the picture folder
  int m_nFrameDelay = 0;  // milliseconds
};

// Type 3: a bitmap (the picture is the common part's).
class CUIBitmapData : public CUICtrlData {
 public:
  CUIBitmapData() : CUICtrlData(UICTRL_BITMAP) {}
  void Serialize(CArchive& ar) override;

  UIColorKey m_ColorKey;
  int m_bAlpha = 0;
  int m_nAlpha = 0;
};

// Type 4: a scroll bar. Only files of version "5.7" exactly and of "5.8" on carry
// its settings; "5.8" on adds the single-piece thumb and the bar length.
class CUIScrollBarData : public CUICtrlData {
 public:
  CUIScrollBarData() : CUICtrlData(UICTRL_SCROLLBAR) {}
  void Serialize(CArchive& ar) override;

  std::string m_strUpArrow;
  std::string m_strDownArrow;
  std::string m_strThumb1;  // first piece
  std::string m_strThumb2;  // middle piece, or the whole thumb
  std::string m_strThumb3;  // last piece
  int m_bVertical = 1;
  int m_bUpArrowKey = 0;
  int m_bDownArrowKey = 0;
  int m_bThumbKey = 0;
  int m_bSinglePiece = 0;
  int m_nBarLength = 0;
};

// Type 5: a text list box with its items and an optional scroll bar.
class CUIListBoxData : public CUICtrlData {
 public:
  CUIListBoxData() : CUICtrlData(UICTRL_LISTBOX) {}
  void Serialize(CArchive& ar) override;

  int m_nRows = 0;  // visible rows
  int m_nScrollBar = -1;
  CUICtrlData* m_pScrollBar = nullptr;
  std::vector<std::string> m_astrItem;
  int m_nMarginX = 0;
  int m_nMarginY = 0;
  UIFont m_Font;  // "6.1" on; no width
  COLORREF m_crText = 0;
};

// One cell control of a list control.
struct UIListCell {
  int nCol = 0;
  int nRow = 0;
  std::string strText;  // not used by the game
  int nCtrl = -1;
  CUICtrlData* pCtrl = nullptr;
};

// Type 6: a list control whose cells hold other controls of the dialog.
class CUIListCtrlData : public CUICtrlData {
 public:
  CUIListCtrlData() : CUICtrlData(UICTRL_LISTCTRL) {}
  void Serialize(CArchive& ar) override;

  // Column (x) and row (y) of cell control index; (-1, -1) outside the cells.
  POINT GetCellPos(int index) const;
  // The cell's text (empty outside the cells).
  std::string GetCellText(int index) const;

  int m_nCols = 0;  // as the file has it; a negative count has no column widths
  int m_nRows = 0;
  int m_nScrollBar = -1;
  CUICtrlData* m_pScrollBar = nullptr;
  int m_nScrollOffset = 0;
  std::vector<UIListCell> m_aCell;
  std::vector<int> m_anColWidth;
  int m_nGap = 0;
};

// Type 7: a combo box with an optional drop list and drop button.
class CUICommoBoxData : public CUICtrlData {
 public:
  CUICommoBoxData() : CUICtrlData(UICTRL_COMMOBOX) {}
  void Serialize(CArchive& ar) override;

  int m_nDropList = -1;
  CUICtrlData* m_pDropList = nullptr;
  int m_nDropButton = -1;
  CUICtrlData* m_pDropButton = nullptr;
  UIFont m_Font;  // "6.1" on; no width
  COLORREF m_crText = 0;
};

// Type 8: a text editor.
class CUITextEditerData : public CUICtrlData {
 public:
  CUITextEditerData() : CUICtrlData(UICTRL_TEXTEDITER) {}
  void Serialize(CArchive& ar) override;

  int m_bSingleLine = 0;
  int m_bReadOnly = 0;
  int m_bNumberOnly = 0;
  UIFont m_Font;
  COLORREF m_crText = 0;
};

// Type 9: a check box, or a radio button when the check style is off.
class CUICheckRadioData : public CUICtrlData {
 public:
  CUICheckRadioData();
  void Serialize(CArchive& ar) override;

  int m_nCheck = 0;  // initial state
  std::string m_strCaption;
  std::string m_strImage;  // ".bmp" or a frame file
  UIFont m_Font;           // no width
  COLORREF m_crCaption = 0xFFFFFF;
  int m_bCheckStyle = 1;  // non-zero: a click toggles; 0: a click only turns it on
};

// Type 10: a group of radio items.
class CUIRadioGroupData : public CUICtrlData {
 public:
  CUIRadioGroupData();
  void Serialize(CArchive& ar) override;

  UIFont m_Font;
  COLORREF m_crText = 0xFFFFFF;
  std::string m_strItemPicture;
  int m_nSel = 0;  // initially selected item
  std::vector<std::string> m_astrCaption;
};
