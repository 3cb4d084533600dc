/*
 * Reads each control type's own settings from the layout archive into its record. Every Serialize
 * first lets CUICtrlData take the common part, returns unless the archive is loading, then reads
 * its fields in file order. The stream does not name its fields, so values without a member are
 * skipped by count, and an added, dropped or reordered read shifts all that follow. Indices of
 * other controls become links once the record's own reads are done.
 */
#include "ui/UICtrlTypes.h"

#include "ui/UIArchiveRead.h"

using namespace uis;

namespace {

// "新細明體" in the ANSI code page of the layout editor.
constexpr const char* kDefaultFace = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";

// Least bytes one element of the lists below takes in the file.
constexpr std::uint64_t kMinListItem = 4 * 4 + 1;
// Column, row, a text of at least one byte and a control index, as the cell loop reads them: 13
// bytes.
constexpr std::uint64_t kMinCell = 4 + 4 + 1 + 4;
constexpr std::uint64_t kMinColumn = 4;
// Even an empty caption takes one byte.
constexpr std::uint64_t kMinCaption = 1;

COLORREF ReadColor(CArchive& ar) { return static_cast<COLORREF>(ReadInt(ar)); }

}  // namespace

void CUIButtonData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_strCaption = ReadText(ar);
  m_Font.strFace = ReadText(ar);
  SkipInts(ar, 1);
  ReadColorKey(ar, m_ColorKey);
  m_Font.nWeight = ReadInt(ar);
  m_Font.nHeight = ReadInt(ar);
  m_Font.nWidth = ReadInt(ar);
  SkipInts(ar, 1);
  m_crCaption = ReadColor(ar);
  m_crCaptionHover = ReadColor(ar);
  SkipInts(ar, 1);
}

CUIStaticTextData::CUIStaticTextData() : CUICtrlData(UICTRL_STATICTEXT) {
  m_Font.nWeight = 700;
  m_Font.nHeight = 15;
}

void CUIStaticTextData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_strText = ReadText(ar);
  m_nBoxWidth = ReadInt(ar);
  m_nBoxHeight = ReadInt(ar);
  m_Font.nHeight = ReadInt(ar);
  m_Font.nWeight = ReadInt(ar);
  m_Font.nWidth = ReadInt(ar);
  m_crText = ReadColor(ar);
  m_Font.strFace = ReadText(ar);
  m_nAlign = ReadInt(ar);
  m_crBack = ReadColor(ar);
  m_bTransparent = ReadInt(ar);
  m_nCharSpace = ReadInt(ar);
  m_nLineSpace = ReadInt(ar);
  m_bShadow = ReadInt(ar);
}

void CUITGAData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_strFile = ReadText(ar);
  m_nFrameDelay = ReadInt(ar);
}

void CUIBitmapData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  ReadColorKey(ar, m_ColorKey);
  m_bAlpha = ReadInt(ar);
  m_nAlpha = ReadInt(ar);
}

void CUIScrollBarData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  // A "5.7" file fills the fields up to the second skip, "5.8" on reads two more, and for "5.6"
  // the constructor values stay, such as m_bVertical = 1.
  const bool withLength = VersionAtLeast("5.8");
  // Versions between "5.7" and "5.8" (and below "5.7") carry no scroll-bar fields.
  if (!withLength && !VersionIs("5.7")) return;
  m_strUpArrow = ReadText(ar);
  m_strDownArrow = ReadText(ar);
  m_strThumb1 = ReadText(ar);
  m_strThumb2 = ReadText(ar);
  m_strThumb3 = ReadText(ar);
  m_bVertical = ReadInt(ar);
  m_bUpArrowKey = ReadInt(ar);
  m_bDownArrowKey = ReadInt(ar);
  SkipInts(ar, 1);
  m_bThumbKey = ReadInt(ar);
  SkipInts(ar, 2);
  // A "5.7" record ends here; reading on would take bytes of whatever follows it.
  if (!withLength) return;
  m_bSinglePiece = ReadInt(ar);
  m_nBarLength = ReadInt(ar);
}

void CUIListBoxData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_nRows = ReadInt(ar);
  SkipTexts(ar, 1);
  m_nScrollBar = ReadInt(ar);
  const DWORD items = ReadCount(ar, kMinListItem);
  for (DWORD i = 0; i < items; ++i) {
    // Four ints stand before each item's text; only the text is kept.
    SkipInts(ar, 4);
    m_astrItem.push_back(ReadText(ar));
  }
  m_nMarginX = ReadInt(ar);
  m_nMarginY = ReadInt(ar);
  if (VersionAtLeast("6.1")) {
    ReadFont(ar, m_Font, false);
    m_crText = ReadColor(ar);
    SkipInts(ar, 1);
  }
  // Outside the version test, because files before "6.1" have a scroll bar index too.
  m_pScrollBar = ResolveRef(m_nScrollBar, kListBoxScrollBar);
}

void CUIListCtrlData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  SkipInts(ar, 1);
  m_nCols = ReadInt(ar);
  m_nRows = ReadInt(ar);
  SkipTexts(ar, 1);
  m_nScrollBar = ReadInt(ar);
  const DWORD cells = ReadCount(ar, kMinCell);
  // The scroll offset lies between the cell count and the cells, so it must be read before the
  // loop.
  m_nScrollOffset = ReadInt(ar);
  for (DWORD i = 0; i < cells; ++i) {
    UIListCell cell;
    cell.nCol = ReadInt(ar);
    cell.nRow = ReadInt(ar);
    cell.strText = ReadText(ar);
    cell.nCtrl = ReadInt(ar);
    m_aCell.push_back(std::move(cell));
  }
  // A negative column count has no widths.
  if (m_nCols > 0 && static_cast<std::uint64_t>(m_nCols) > ar.BytesLeft() / kMinColumn)
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  // The check above bounds this loop: with 22 bytes left, 22 / 4 = 5, so five columns pass and six
  // throw before a width is stored. Zero or fewer columns read nothing, and the gap follows
  // directly.
  for (int i = 0; i < m_nCols; ++i) m_anColWidth.push_back(ReadInt(ar));
  m_nGap = ReadInt(ar);
  m_pScrollBar = ResolveRef(m_nScrollBar, kListCtrlScrollBar);
  // Taken by reference so that the link lands in the stored cell, not in a copy.
  for (UIListCell& cell : m_aCell) cell.pCtrl = ResolveRef(cell.nCtrl, kListCtrlCell);
}

// The index counts cells in file order: with three cells, 0 to 2 are valid.
POINT CUIListCtrlData::GetCellPos(int index) const {
  if (index < 0 || index >= static_cast<int>(m_aCell.size())) return POINT{-1, -1};
  return POINT{m_aCell[index].nCol, m_aCell[index].nRow};
}

std::string CUIListCtrlData::GetCellText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_aCell.size())) return {};
  return m_aCell[index].strText;
}

void CUICommoBoxData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  SkipTexts(ar, 3);
  m_nDropList = ReadInt(ar);
  m_nDropButton = ReadInt(ar);
  if (VersionAtLeast("6.1")) {
    SkipInts(ar, 3);
    ReadFont(ar, m_Font, false);
    m_crText = ReadColor(ar);
  }
  m_pDropList = ResolveRef(m_nDropList, kDropList);
  m_pDropButton = ResolveRef(m_nDropButton, kDropButton);
}

void CUITextEditerData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_bSingleLine = ReadInt(ar);
  m_bReadOnly = ReadInt(ar);
  m_bNumberOnly = ReadInt(ar);
  BYTE unused = 0;
  // A single byte, which SkipInts cannot step over; without this read all later values would start
  // one byte early.
  ar >> unused;
  SkipInts(ar, 1);
  ReadFont(ar, m_Font, true);
  m_crText = ReadColor(ar);
}

CUICheckRadioData::CUICheckRadioData() : CUICtrlData(UICTRL_CHECKRADIO) {
  m_Font = UIFont{kDefaultFace, 700, 15, 0};
}

void CUICheckRadioData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  m_nCheck = ReadInt(ar);
  m_strCaption = ReadText(ar);
  m_strImage = ReadText(ar);
  ReadFont(ar, m_Font, false);
  SkipInts(ar, 1);
  m_crCaption = ReadColor(ar);
  SkipInts(ar, 1);
  SkipTexts(ar, 1);
  // These skips cannot be merged with the int before the text: the text's length varies, so the
  // ints behind it are found only by reading past it.
  SkipInts(ar, 4);
  m_bCheckStyle = ReadInt(ar);
}

CUIRadioGroupData::CUIRadioGroupData() : CUICtrlData(UICTRL_RADIOGROUP) {
  m_Font = UIFont{kDefaultFace, 700, 15, 0};
}

void CUIRadioGroupData::Serialize(CArchive& ar) {
  CUICtrlData::Serialize(ar);
  if (!ar.IsLoading()) return;
  // The face stands apart from the weight, height and width, with other fields between, so
  // ReadFont does not fit here.
  m_Font.strFace = ReadText(ar);
  m_crText = ReadColor(ar);
  SkipInts(ar, 1);
  SkipTexts(ar, 1);
  SkipInts(ar, 1);
  m_Font.nWeight = ReadInt(ar);
  m_Font.nHeight = ReadInt(ar);
  m_Font.nWidth = ReadInt(ar);
  SkipInts(ar, 1);
  m_strItemPicture = ReadText(ar);
  SkipInts(ar, 2);
  // Stored as read: the captions come later, so their number is not yet known.
  m_nSel = ReadInt(ar);
  const DWORD captions = ReadCount(ar, kMinCaption);
  for (DWORD i = 0; i < captions; ++i) m_astrCaption.push_back(ReadText(ar));
}
