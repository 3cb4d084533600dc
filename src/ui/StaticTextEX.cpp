/*
 * Cuts a label's text into page strings and hands them one at a time to the base label. SetTextEx
 * with bReset paginates and shows page 0; ShowPage and RevealNext call it again without bReset,
 * which only swaps the displayed text and leaves the pages alone. The mouse handlers move m_nPage
 * and restart the reveal count, while m_bMorePages tells whether a left click can go further.
 */
#include "ui/StaticTextEX.h"

#include <algorithm>
#include <cstring>

#include "platform/KeyCodes.h"

namespace {

constexpr UINT kRevealKeys[] = {DIK_RETURN, DIK_SPACE, DIK_NUMPADENTER};

}  // namespace

CStaticTextEX::CStaticTextEX() = default;

CStaticTextEX::~CStaticTextEX() { delete m_pOwnedWnd; }

void CStaticTextEX::ClearPages() {
  m_aPages.clear();
  m_aPageStarts.clear();
  m_bMorePages = 0;
}

BOOL CStaticTextEX::Create(const char* text, int width, int height, int x, int y, int id, C_BaseWnd* notify) {
  ClearPages();
  m_nPageWidth = width;
  m_nPageHeight = height;
  m_nPage = 0;
  m_strWhole = text ? text : "";
  m_nTextLength = static_cast<int>(m_strWhole.size());
  C_DXStaticText::Create(text, width, height, x, y, id, notify);
  if (m_strWhole.empty()) return 0;
  delete m_pOwnedWnd;
  m_pOwnedWnd = nullptr;
  m_Push.Load(kPushAnimation, FALSE);
  m_Push.MoveTo(kPushX, kPushY, FALSE);
  m_Push.SetPlayFlags(IMAGELIST_LOOP);
  m_Push.Play();
  // Hidden first, because Paginate shows it only when the text takes more than one page.
  m_Push.Show(FALSE);
  Paginate();
  return 1;
}

// Pages of as many whole lines as fit the page height. Each page keeps the
// newline that ends its last line and the colour tags of its lines.
void CStaticTextEX::Paginate() {
  C_TextInfor& info = m_TextInfo;
  info.Layout();
  const int n = info.GetLineCount();
  const int lh = info.GetLineHeight();
  ClearPages();
  if (lh <= 0 || m_nPageHeight >= n * lh) {
    m_aPages.push_back(info.GetSourceText());
    m_aPageStarts.push_back(0);
  } else {
    int lines = 0;  // whole lines that fit a page; 0 when not even one does
    while ((lines + 1) * lh <= m_nPageHeight) ++lines;
    m_strWhole = info.GetSourceText();
    const int length = static_cast<int>(info.GetText().size());
    if (!m_strWhole.empty()) {
      m_aPages.push_back(info.GetMarkedText(0, lines));
      m_aPageStarts.push_back(0);
      // Where the pages so far end; a page whose last line does not exist takes the rest.
      int end = lines < n ? info.GetLineStart(lines) : length;
      // When not even one line fits, lines is 0 and g does not advance; the loop still ends, since
      // that page takes all the remaining lines and end becomes length.
      for (int g = lines; end < length && g < n; g += lines) {
        const bool whole = lines > 0 && g + lines - 1 < n;
        m_aPages.push_back(info.GetMarkedText(g, whole ? lines : n - g));
        m_aPageStarts.push_back(info.GetLineStart(g));
        m_bMorePages = 1;
        end = whole && g + lines < n ? info.GetLineStart(g + lines) : length;
      }
    }
  }
  const bool several = m_aPages.size() > 1;
  if (several != (m_Push.IsVisible() != 0)) m_Push.Show(several ? TRUE : FALSE);
}

void CStaticTextEX::SetTextEx(const char* text, BOOL bReset) {
  C_DXStaticText::SetText(text);
  if (!bReset) return;
  m_nPage = 0;
  m_nShown = 0;
  m_bReset = 1;
  m_bPageComplete = 0;
  m_nSpare = 0;
  ClearPages();
  Paginate();
  if (!m_aPages.empty()) ShowPage();
}

void CStaticTextEX::ShowPage() {
  m_strPage = m_aPages[static_cast<std::size_t>(m_nPage)];
  SetTextEx(m_strPage.c_str(), FALSE);
}

void CStaticTextEX::RevealNext() {
  ++m_nShown;
  const int length = static_cast<int>(m_strPage.size());
  std::string text = m_strPage;
  // From a count of 0, the page "abc" is shown as "a", "ab" and "abc", and the third call marks it
  // complete.
  if (m_nShown < length) {
    text.resize(static_cast<std::size_t>(m_nShown));
  } else if (!m_bPageComplete) {
    m_bPageComplete = 1;
    m_bJustCompleted = 1;
  }
  if (!m_bJustCompleted) SetShowChars(0, length);
  SetTextEx(text.c_str(), FALSE);
}

BOOL CStaticTextEX::InBox(const POINT& p) const {
  // PtInRect leaves out the right and bottom edges, so a click exactly on them is ignored.
  const RECT box{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
  return PtInRect(&box, p);
}

void CStaticTextEX::OnLButtonUp(UINT*, POINT* pPoint) {
  if (!InBox(*pPoint) || !m_bMorePages || m_aPages.empty()) return;
  m_nShown = m_bPageComplete = m_nSpare = 0;
  m_nPage = std::clamp(m_nPage + 1, 0, GetPageCount() - 1);
  // Of 3 pages, the click that reaches page 2 clears the flag, so further left clicks do nothing
  // until a right click sets it again.
  m_bMorePages = m_nPage < GetPageCount() - 1;
  m_Push.Invalidate();
  ShowPage();
}

void CStaticTextEX::OnRButtonUp(UINT*, POINT* pPoint) {
  if (m_nPage <= 0 || !InBox(*pPoint)) return;
  --m_nPage;
  m_nShown = m_bPageComplete = m_nSpare = 0;
  m_bMorePages = 1;
  ShowPage();
}

void CStaticTextEX::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (std::find(std::begin(kRevealKeys), std::end(kRevealKeys), *pKey) == std::end(kRevealKeys)) return;
  // The page is not marked complete here; the next RevealNext counts past the length and does
  // that.
  m_nShown = static_cast<int>(m_strPage.size());
  SetShowChars(0, m_nShown);
}

void CStaticTextEX::Update(int* pElapsedMs) {
  C_DXStaticText::Update(pElapsedMs);
  if (m_Push.IsVisible()) m_Push.Update(pElapsedMs);
}

int CStaticTextEX::Draw() {
  C_DXStaticText::Draw();
  if (m_Push.IsVisible()) m_Push.Draw();
  return 0;
}
