/*
 * Opens and closes hover tips and lays out the card tip. The mouse handler flips a shown flag as
 * the pointer crosses the hot rectangle, and Draw paints nothing while that flag is off. A card
 * tip works on its own copy of the card: SetCardData takes the copy, FillTexts turns it into
 * lines, and MoveTo places background and lines from the hot rectangle. New card data therefore
 * needs FillTexts and then MoveTo again.
 */
#include "services/CardTips.h"

#include "services/BeginData.h"
#include "data/LanguageText.h"
#include "engine/RunLog.h"
#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "data/StoryServices.h"

namespace {

// Width and height of each card line, and where it sits from the tip's corner.
struct LineLayout {
  int width, height, x, y;
};
// Rows follow the order of the texts from GetTipTexts. The last one is 26 high, twice the others,
// which leaves room for wrapped text.
constexpr LineLayout kCardLines[C_Card_Tips::kLines] = {
    {57, 13, 7, 4},   {87, 13, 60, 4},  {69, 13, 120, 4}, {48, 13, 7, 18},
    {71, 13, 55, 18}, {61, 13, 127, 18}, {180, 13, 7, 32}, {180, 26, 7, 46},
};
constexpr COLORREF kLineColour = 0xFFFFFF;
constexpr COLORREF kMarkedColour = 0x00DEFF;
// Where a card's tip opens when there is no room above the card.
constexpr int kBelowCardTop = 89;
// The last line of a card that is away on the first exploration task.
constexpr UINT kCardAwayText = 715;

}  // namespace

C_Base_Tips::C_Base_Tips() = default;

C_Base_Tips::~C_Base_Tips() {
  ClearLines();
  m_pBackground.reset();
}

void C_Base_Tips::ClearLines() { m_aLines.clear(); }

void C_Base_Tips::SetBackground(const std::string&, int, int&, bool, POINT&) {}

void C_Base_Tips::InvalidateTip() {
  if (m_pBackground) {
    m_pBackground->Invalidate();
    return;
  }
  for (auto& line : m_aLines) line->Invalidate();
}

// Acts on a change of side, not on each move, so the sound plays once per entry. PtInRect leaves
// out the right and bottom edges: a hot rectangle from 10 to 60 reacts at 59 but not at 60.
void C_Base_Tips::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnMouseMove(pFlags, pPoint);
  const bool inside = PtInRect(&m_rcHot, *pPoint);
  if (inside && !m_bShown) {
    if (g_pSoundJydkp) g_pSoundJydkp->Play(FALSE, FALSE);
    m_bShown = 1;
    InvalidateTip();
  } else if (!inside && m_bShown) {
    m_bShown = 0;
    InvalidateTip();
  }
}

int C_Base_Tips::Draw() {
  if (!m_bVisible || !m_bShown) return 0;
  if (m_pBackground) {
    if (m_bBlend) {
      // Blending needs the back buffer; without it the background is skipped and the lines are
      // still drawn.
      if (g_lpDD && g_lpDD->GetBackBuffer()) m_pBackground->DrawAlpha(g_lpDD->GetBackDesc(), m_nBlendLevel);
    } else {
      m_pBackground->Draw();
    }
  }
  for (auto& line : m_aLines) line->Draw();
  return 0;
}

// ---------------------------------------------------------------------------

C_Card_Tips::C_Card_Tips() : m_rcArea(g_rcScreen) {}

void C_Card_Tips::SetBackground(const std::string& file, int, int& blendLevel, bool colorKey, POINT& keyPixel) {
  if (!m_pBackground) m_pBackground = std::make_unique<C_DXBitmap>();
  m_pBackground->Create(file.c_str(), 0, 0, FALSE);
  // The key colour comes from a pixel of the picture, so the file has to be loaded first.
  if (colorKey) m_pBackground->SetColorKey(keyPixel.x, keyPixel.y, TRUE);
  m_bBlend = 1;
  m_nBlendLevel = blendLevel;
}

void C_Card_Tips::SetOwner(int x, int y, int flag) {
  m_nAnchorX = x;
  m_nAnchorY = y;
  m_bFollow = flag;
}

void C_Card_Tips::SetCardData(const CCardCalcData* card) {
  if (card) m_Card = *card;
}

void C_Card_Tips::SetTipRect(RECT rc) {
  if (!IsRectEmpty(&rc)) m_rcArea = rc;
}

void C_Card_Tips::FillTexts() {
  ClearLines();
  for (int i = 0; i < kLines; ++i) m_aLines.push_back(std::make_unique<C_DXStaticText>());
  if (m_aLines.size() > static_cast<std::size_t>(kLines)) {
    ClearLines();
    WriteRunLogLine("set tips data errer!");
    return;
  }
  for (int i = 0; i < kLines; ++i) {
    C_DXStaticText& line = *m_aLines[static_cast<std::size_t>(i)];
    // Lines are created at 0, 0 and stay there until MoveTo places them.
    line.Create("Test", kCardLines[i].width, kCardLines[i].height, 0, 0, 0, nullptr);
    if (i == kLines - 1) line.SetLineSpace(1);
  }
  for (auto& line : m_aLines) {
    line->SetAlign(0);
    line->SetTextColor(kLineColour);
    line->SetFont("Arial", 400, 12, 0);
    line->SetSegmentColor(kMarkedColour, -1, 0, 1);
  }

  CCardData card;
  card.SetCard(m_Card.GetCardIndex(), m_Card.GetExp());
  card.SetExtra(m_Card.GetExtra());
  // Fresh strings, because GetTipTexts does not write texts[2].
  std::string texts[kLines];
  card.GetTipTexts(texts);
  for (int i = 0; i < kLines; ++i) m_aLines[static_cast<std::size_t>(i)]->SetText(texts[i].c_str());

  // Compares the first event only, and runs after the loop above, which would otherwise overwrite
  // this text.
  if (!g_apEventContent.empty() && g_apEventContent.front()->m_nCardIndex == m_Card.GetCardIndex())
    m_aLines[kLines - 1]->SetText(LoadResString(kCardAwayText).c_str());
}

BOOL C_Card_Tips::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_nAnchorX = m_rcHot.left;
  m_nAnchorY = m_rcHot.top;
  if (m_pBackground && m_pBackground->m_bCreated) {
    const SIZE size = m_pBackground->GetSize();
    const int w = size.cx, h = size.cy;
    // Opens above the card, or below it when that would cross the top. With a hot corner at (300,
    // 50), a 198 x 76 background and an area from 0: tx = 300 - 66 = 234, ty = 50 - 76 = -26, so
    // ty becomes 50 + 89 = 139.
    int tx = m_nAnchorX - w / 3;
    int ty = m_nAnchorY - h;
    if (ty < m_rcArea.top) ty = m_nAnchorY + kBelowCardTop;
    if (tx + w > m_rcArea.right) tx = m_rcArea.right - w;
    if (ty + h > m_rcArea.bottom) ty = m_rcArea.bottom - h;
    if (tx < m_rcArea.left) tx = m_rcArea.left;
    m_pBackground->MoveTo(tx, ty, bRedraw);
    // The anchor now means the tip's corner; without a background the lines hang from the hot
    // rectangle's corner instead.
    m_nAnchorX = tx;
    m_nAnchorY = ty;
  }
  if (m_aLines.size() == static_cast<std::size_t>(kLines)) {
    for (int i = 0; i < kLines; ++i)
      m_aLines[static_cast<std::size_t>(i)]->MoveTo(m_nAnchorX + kCardLines[i].x, m_nAnchorY + kCardLines[i].y, bRedraw);
  }
  return 1;
}
