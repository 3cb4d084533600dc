/*
 * Lets a single list row carry a whole screen page of windows placed at fixed screen positions.
 * Each Add method creates or accepts a window and passes it to Record, which takes ownership and
 * notes the position; MoveTo and Draw then walk those records. The list box at the end places its
 * rows side by side instead of below each other.
 */
#include "screens/character/collection/ImageListInfo.h"

#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXStretchBitmap.h"
#include "engine/DirtyRect.h"

// Record and LastWindow use m_apGroup.back(), so one group must exist from the start.
CImageListInfo::CImageListInfo() { m_apGroup.push_back(std::make_unique<base_date>()); }

CImageListInfo::~CImageListInfo() = default;

// Takes ownership of the window, which must therefore come from new and have no other owner. The
// position is stored because MoveTo applies it again later.
void CImageListInfo::Record(C_BaseWnd* window, int x, int y) {
  window->MoveTo(x, y, TRUE);
  auto info = std::make_unique<base_date::baseinfo>();
  info->m_pWnd.reset(window);
  info->m_nX = x;
  info->m_nY = y;
  m_apGroup.back()->m_apInfo.push_back(std::move(info));
}

C_BaseWnd* CImageListInfo::LastWindow() const {
  const auto& infos = m_apGroup.back()->m_apInfo;
  return infos.empty() ? nullptr : infos.back()->m_pWnd.get();
}

void CImageListInfo::AddStretchBitmap(SIZE size, const std::string& file, int x, int y, bool bKey, int keyX,
                                      int keyY, bool bKeepAspect) {
  // Nothing is added for an empty box or, below, for a picture without a size, so LastWindow still
  // returns the window added before.
  if (size.cx == 0 || size.cy == 0) return;
  if (bKeepAspect) {
    C_DXBitmap probe;
    probe.LoadFile(file.c_str(), FALSE);
    const SIZE natural = probe.GetSize();
    const int w = natural.cx, h = natural.cy;
    if (w == 0 || h == 0) return;
    const float s = static_cast<float>(size.cy) / static_cast<float>(h);
    // This is the height the picture gets at full box width. For a box of 168 by 193, a 336 by 168
    // picture gives 84 and moves down by 54. An 84 by 168 picture gives 336, which is too tall, so
    // it becomes 96 by 193 and moves right by 36.
    const int fitted = static_cast<int>(static_cast<float>(size.cx) / static_cast<float>(w) * static_cast<float>(h));
    int width = size.cx, height = fitted;
    if (fitted > size.cy) {
      height = size.cy;
      width = static_cast<int>(static_cast<float>(w) * s);
      x += (size.cx - width) / 2;
    }
    y += (size.cy - height) / 2;
    size = SIZE{width, height};
  }
  auto* picture = new C_DXStretchBitmap();
  picture->SetStretchSize(size);
  picture->Create(file.c_str(), x, y, FALSE);
  Record(picture, x, y);
  if (bKey) picture->SetColorKey(keyX, keyY, TRUE);
}

// The row owns the picture from here on; a null pointer is ignored.
void CImageListInfo::AddBitmapObject(C_DXBitmap* picture, int x, int y, bool bKey, int keyX, int keyY) {
  if (!picture) return;
  Record(picture, x, y);
  if (bKey) picture->SetColorKey(keyX, keyY, TRUE);
}

void CImageListInfo::AddBitmap(const std::string& file, int x, int y, bool bKey, int keyX, int keyY) {
  auto* picture = new C_DXBitmap();
  // Without a file name a blank 10 by 10 picture takes the place, so LastWindow still returns a
  // window for this call.
  if (file.empty())
    picture->CreateEmpty(10, 10, x, y, 0);
  else
    picture->Create(file.c_str(), x, y, FALSE);
  AddBitmapObject(picture, x, y, bKey, keyX, keyY);
}

void CImageListInfo::AddText(const std::string& text, SIZE size, int x, int y) {
  auto* label = new C_DXStaticText();
  label->Create(text.c_str(), size.cx, size.cy, x, y, 0, nullptr);
  Record(label, x, y);
}

void CImageListInfo::AddCard(int cardIndex, int exp, int x, int y) {
  auto card = std::make_unique<CCardCalcData>();
  card->SetCard(cardIndex, exp);
  auto* picture = new CCardBitmap();
  picture->Create(0, this, x, y);
  // The picture receives a plain pointer, so the row keeps the card data in m_apCard. Moving the
  // smart pointer does not change the address.
  picture->SetCard(card.get(), 0);
  m_apCard.push_back(std::move(card));
  Record(picture, x, y);
}

// Unlike AddCard, this leaves the ownership of the card data with the caller.
void CImageListInfo::AddCardData(CCardCalcData* card, int x, int y) {
  if (!card) return;
  auto* picture = new CCardBitmap();
  picture->Create(0, this, x, y);
  picture->SetCard(card, 0);
  Record(picture, x, y);
}

void CImageListInfo::AddWindow(C_BaseWnd* window, int x, int y) {
  if (!window) return;
  Record(window, x, y);
}

// The target moves only the row itself. The windows are put back at their recorded positions,
// which keeps the page still wherever the list lays out the row.
BOOL CImageListInfo::MoveTo(int x, int y, BOOL bRedraw) {
  for (const auto& group : m_apGroup)
    for (const auto& info : group->m_apInfo) info->m_pWnd->MoveTo(info->m_nX, info->m_nY, bRedraw);
  return C_BaseWnd::MoveTo(x, y, bRedraw);
}

int CImageListInfo::Draw() {
  C_BaseWnd::Draw();
  for (const auto& group : m_apGroup)
    for (const auto& info : group->m_apInfo)
      if (info->m_pWnd->m_bCreated) info->m_pWnd->Draw();
  return 0;
}

CListBmpInfo::~CListBmpInfo() = default;

void CListBmpInfo::LayoutItems() {
  if (!m_bHorizontal) {
    CDXListBoxEx::LayoutItems();
    return;
  }
  // In a horizontal list the row height serves as the column step: with first row 2, row 4 lands
  // two steps to the right. Rows outside the visible range are not moved.
  for (int i = m_nFirstVisible; i < m_nFirstVisible + m_nRowsShown && i < GetCount(); ++i) {
    CLBITEMEX* row = m_aRows[static_cast<std::size_t>(i)];
    row->MoveTo(m_nX + m_nHMargin + (i - m_nFirstVisible) * m_nRowHeight, m_nY + m_nVMargin, TRUE);
    row->SetSelected(i == m_nCurSel);
  }
  AddDirtyRect(&g_rcScreen);
}
