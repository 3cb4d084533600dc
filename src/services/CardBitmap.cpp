/*
 * Builds a card's tip texts and draws the card as a picture with level digits, collection counts
 * or a question mark. Setting a card takes over a picture already read or loads it, chooses the
 * parts by the card's kind, then positions them together and raises the created flag last. The
 * widget keeps a pointer to the caller's card, so the card must outlive its use here.
 */
#include "services/CardBitmap.h"

#include <algorithm>
#include <bit>

#include "data/LanguageText.h"
#include "data/TableRecords.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "platform/Archive.h"

namespace {

// Texts of the card tip.
enum : UINT {
  kKindWord = 9,      // 9 + kind
  kStageWord = 13,    // 13 + stage
  kNameText = 56,     // the card's name
  kClassText = 57,    // stage word and kind word
  kLevelText = 59,
  kAttackText = 60,
  kDefenceText = 61,
  kToNextText = 62,   // experience still needed
  kCollectText = 745, // an incomplete collection card
  kNoChargeText = 792,
  kChargesText = 793, // the number of charges
  kNoLevelText = 898, // card 0's experience line
  kCard35Text = 1054,
  kCard47Text = 1055,
};
constexpr int kCollectionKind = 3;
constexpr int kSummonKind = 1;
constexpr int kNoLevelKind = 4;
constexpr int kCard35 = 35;
constexpr int kCard47 = 47;

std::string Format(UINT id, std::initializer_list<FormatArg> args) { return FormatResText(LoadResString(id), args); }

// Where the parts sit from the card's corner.
constexpr POINT kTensAt{25, 6};
constexpr POINT kOnesAt{27, 6};      // a single digit
constexpr POINT kOnesAfterTens{30, 6};
constexpr POINT kNeededAt{35, 76};
constexpr POINT kHeldAt{14, 76};
constexpr POINT kUnknownAt{27, 6};
constexpr SIZE kCountSize{17, 8};
constexpr SIZE kUnknownSize{8, 17};
constexpr COLORREF kUnknownColour = 255;  // red
constexpr int kTipBlendLevel = 15;

}  // namespace

// ---------------------------------------------------------------------------
// CCardData

CCardData& CCardData::operator=(const CCardData& other) {
  if (this != &other) CCardCalcData::SetCard(other.GetCardIndex(), other.GetExp());
  return *this;
}

int CCardData::Recalc() {
  CCardCalcData::Recalc();
  return GetCardIndex();
}

void CCardData::SetExperience(int exp) { CCardCalcData::SetCard(GetCardIndex(), exp); }

// Searches the table in order and skips empty slots; a card of another kind, or one without a
// match, gives -1.
int CCardData::FindNpcIndex() const {
  if (m_byKind != kSummonKind) return -1;
  const auto& npcs = g_ZR5Data.m_apNpcInfor;
  for (std::size_t i = 0; i < npcs.size(); ++i)
    if (npcs[i] && npcs[i]->m_nCardIndex == GetCardIndex()) return static_cast<int>(i);
  return -1;
}

// t needs room up to index 7. Past the first test t[2] is not written, and a collection card also
// leaves t[3] to t[6] as the caller passed them.
void CCardData::GetTipTexts(std::string* t) const {
  if (m_byKind == kCollectionKind && m_nLevel == 0) {
    for (int i = 0; i < kTipLines - 1; ++i) t[i].clear();
    t[7] = Format(kCollectText, {});
    return;
  }
  t[0] = Format(kNameText, {GetName()});
  int stage = m_nStage;
  const std::string kindWord = LoadResString(kKindWord + m_byKind);
  const std::string stageWord =
      (m_byKind == 0 || m_byKind == kCollectionKind) ? std::string() : LoadResString(kStageWord + std::clamp(stage, 0, 2));
  if (m_byKind != kCollectionKind) {
    t[3] = Format(kLevelText, {static_cast<long long>(m_nLevel) + 1});
    t[4] = Format(kAttackText, {static_cast<long long>(m_nAttack)});
    t[5] = Format(kDefenceText, {static_cast<long long>(m_nDefence)});
    t[6] = GetCardIndex() == 0 ? Format(kNoLevelText, {}) : Format(kToNextText, {static_cast<long long>(m_nExpToNext)});
  }
  t[1] = Format(kClassText, {stageWord + kindWord});
  if (stage >= 3) stage = 0;

  std::string effect;
  const int index = GetCardIndex();
  if (index >= 0 && static_cast<std::size_t>(index) < g_ZR5Data.m_apCardInfor.size()) {
    const CCardInfor& rec = *g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(index)];
    effect = rec.m_astrText[m_byKind == kSummonKind ? 0 : std::max(stage, 0)][0];
  }
  t[7] = "<" + effect + ">";
  if (t[7] == "<>") t[7].clear();

  if (index == kCard35) t[7] += "\n" + Format(kCard35Text, {});
  if (index == kCard47) {
    // Each of the four low bits is one charge: an extra value of 0xB has three bits set and shows
    // 3; higher bits are masked off.
    const int n = std::popcount(static_cast<unsigned>(GetExtra()) & 0xFu);
    const std::string text = n > 0 ? Format(kChargesText, {static_cast<long long>(n)}) : Format(kNoChargeText, {});
    t[7] = t[7].empty() ? text : t[7] + "\n" + text;
    t[7] += "\n" + Format(kCard47Text, {});
  }
}

// Only the index and the experience are stored, and they are read in the order written; Recalc
// then rebuilds the derived values.
int CCardData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nCardIndex << m_dwExp;
    return 1;
  }
  SHORT index = 0;
  DWORD exp = 0;
  ar >> index >> exp;
  // The index is checked before a member changes, so a bad one throws and leaves the card as it
  // was.
  if (index < 0 || static_cast<std::size_t>(index) >= g_ZR5Data.m_apCardInfor.size())
    throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  m_nCardIndex = index;
  m_dwExp = exp;
  Recalc();
  return 1;
}

// ---------------------------------------------------------------------------
// CCardBitmap

CCardBitmap::CCardBitmap() { m_nType = 8; }

// The parts are members and go with the widget; the card is the caller's.
CCardBitmap::~CCardBitmap() = default;

BOOL CCardBitmap::Create(int id, C_BaseWnd* notify, int x, int y) {
  for (C_DXBitmap& digit : m_bmpLevel) {
    digit.SetColorKey(0, 0, TRUE);
    digit.Create(kLevelDigits, x, y, FALSE);
  }
  return C_BaseWnd::Create(id, notify, x, y);
}

SIZE CCardBitmap::GetSize() {
  if (!IsShown()) return SIZE{0, 0};
  return SIZE{m_nWidth, m_nHeight};
}

// Picks the strip cells for the level plus one: level 11 is shown as 12, so cell 1 goes to the
// tens and cell 2 to the ones. Two cells can show at most 99.
void CCardBitmap::LayoutLevel() {
  const int stripWidth = m_bmpLevel[0].m_nWidth;
  const int cell = stripWidth / 10;
  const int height = m_bmpLevel[0].m_nHeight;
  const int shown = m_nLevel + 1;
  const int tens = shown / 10, ones = shown % 10;
  // Multiplying before dividing keeps the cell starts right when the strip's width is not a
  // multiple of ten: at 79 pixels digit 9 starts at 71, not at 9 * 7 = 63.
  auto cellRect = [&](int d) { return RECT{stripWidth * d / 10, 0, stripWidth * d / 10 + cell, height}; };
  if (tens == 0) {
    m_bmpLevel[0].Show(FALSE);
  } else {
    const RECT src = cellRect(tens);
    m_bmpLevel[0].SetSrcRect(&src, TRUE, TRUE);
    m_bmpLevel[0].Show(TRUE);
  }
  const RECT src = cellRect(ones);
  m_bmpLevel[1].SetSrcRect(&src, TRUE, TRUE);
}

// Needs the card and its picture in place, since the hot area is taken from the picture's size.
void CCardBitmap::BuildTip() {
  int level = kTipBlendLevel;
  POINT key{0, 0};
  m_Tip.SetBackground(kTipBackground, 1, level, true, key);
  m_Tip.SetCardData(m_pCard);
  m_Tip.FillTexts();
  const SIZE size = m_pbmpCard->GetSize();
  m_Tip.SetHotRect(RECT{m_nX, m_nY, m_nX + size.cx, m_nY + size.cy});
  m_Tip.MoveTo(m_nX, m_nY, TRUE);
}

// Touches no member of the widget, so it can run while the widget is in use. A failed load still
// returns a bitmap, which SetCard tells by its created flag.
std::unique_ptr<C_DXBitmap> CCardBitmap::ReadPicture(const std::string& file) {
  auto picture = std::make_unique<C_DXBitmap>();
  picture->Create(file.c_str(), 0, 0, FALSE);
  return picture;
}

BOOL CCardBitmap::SetCard(CCardCalcData* card, int bHideLevel) { return SetCard(card, bHideLevel, std::string(), nullptr); }

BOOL CCardBitmap::SetCard(CCardCalcData* card, int bHideLevel, const std::string& file,
                          std::unique_ptr<C_DXBitmap> picture) {
  m_pCard = card;
  if (card) {
    m_nPercent = card->GetPercent();
    m_nLevel = card->GetLevel();
  }
  m_bShowLevel = bHideLevel == 0;
  if (bHideLevel) {
    m_txtUnknown.Create("?", kUnknownSize.cx, kUnknownSize.cy, 0, 0, 0, nullptr);
    m_txtUnknown.SetTextColor(kUnknownColour);
    m_txtUnknown.SetFont("Arial", 700, 12, 0);
  }
  // A null card has replaced the pointer and the hide setting by now, but the previous picture and
  // level stay.
  if (!card) return IsShown();

  // The flag stays down while the parts are exchanged and is set again as the last step, so that
  // whoever sees it set finds picture, size and positions in place.
  m_bCreated = 0;
  const std::string pictureFile = card->GetPicture();
  // The card may have changed since its picture was read; the ready picture is taken only if it is
  // still the card's, otherwise the right file is loaded here.
  if (picture && pictureFile == file) {
    m_pbmpCard = std::move(picture);
    m_pbmpCard->MoveTo(m_nX, m_nY, FALSE);
  } else {
    m_pbmpCard->Create(pictureFile.c_str(), m_nX, m_nY, FALSE);
  }
  m_pbmpCard->SetColorKey(0, 0, TRUE);
  m_nKind = card->GetCardIndex() == 0 ? kNoLevelKind : card->GetKind();

  if (ShowsCounts()) {
    for (CBitmapNumber& count : m_numCount) {
      count.SetSize(kCountSize.cx, kCountSize.cy);
      count.LoadDigits(kLevelDigits);
    }
    m_numCount[0].SetNumber(card->GetRequiredCount());
    m_numCount[1].SetNumber(card->GetExp());
  }
  if (m_bTipEnabled) BuildTip();

  bool visible = false;
  if (ShowsDigits() || m_nKind == kNoLevelKind) {
    // A card with digits needs both its picture and the digit strip; the others need only the
    // picture.
    visible = m_pbmpCard->m_bCreated && m_bmpLevel[0].m_bCreated;
    for (C_DXBitmap& digit : m_bmpLevel) digit.Show(TRUE);
    LayoutLevel();
  } else {
    visible = m_pbmpCard->m_bCreated != 0;
    for (C_DXBitmap& digit : m_bmpLevel) digit.Show(FALSE);
  }
  if (visible) {
    const SIZE size = m_pbmpCard->GetSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
  }
  // Runs after the size and the digits are settled, because the window area and the place of the
  // ones digit depend on them.
  MoveTo(m_nX, m_nY, TRUE);
  m_bCreated = visible ? 1 : 0;
  return visible;
}

BOOL CCardBitmap::MoveTo(int x, int y, BOOL bRedraw) {
  if (bRedraw) Invalidate();
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  m_pbmpCard->MoveTo(x, y, bRedraw);
  m_bmpLevel[0].MoveTo(x + kTensAt.x, y + kTensAt.y, bRedraw);
  // For a card at x 100 a lone digit stands at 127; with tens at 125 the ones move to 130.
  const POINT ones = m_bmpLevel[0].IsVisible() ? kOnesAfterTens : kOnesAt;
  m_bmpLevel[1].MoveTo(x + ones.x, y + ones.y, bRedraw);
  m_numCount[0].MoveTo(x + kNeededAt.x, y + kNeededAt.y, bRedraw);
  m_numCount[1].MoveTo(x + kHeldAt.x, y + kHeldAt.y, bRedraw);
  if (!m_bShowLevel) m_txtUnknown.MoveTo(x + kUnknownAt.x, y + kUnknownAt.y, bRedraw);
  if (m_bTipEnabled) {
    m_Tip.SetHotRect(RECT{x, y, x + m_nWidth, y + m_nHeight});
    m_Tip.MoveTo(x, y, bRedraw);
  }
  if (bRedraw) Invalidate();
  return m_bCreated.load(std::memory_order_acquire);
}

void CCardBitmap::ProcessMouse() {
  if (!IsShown()) return;
  C_BaseWnd::ProcessMouse();
  if (m_bTipEnabled) m_Tip.ProcessMouse();
}

int CCardBitmap::Draw() {
  if (!IsShown() || !m_bVisible) return 0;
  m_pbmpCard->Draw();
  if (ShowsCounts()) {
    for (CBitmapNumber& count : m_numCount) count.Draw();
  } else if (ShowsDigits()) {
    if (m_bShowLevel) {
      for (C_DXBitmap& digit : m_bmpLevel) digit.Draw();
    } else if (m_txtUnknown.m_bCreated) {
      m_txtUnknown.Draw();
    }
  }
  return 0;
}

// Unlike Draw, this ignores the widget's visible flag and leaves out the question mark for a
// hidden level.
int CCardBitmap::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (!IsShown()) return 0;
  m_pbmpCard->DrawToSurface(surface);
  if (ShowsCounts()) {
    for (CBitmapNumber& count : m_numCount) count.DrawToSurface(surface);
  } else if (ShowsDigits() && m_bShowLevel) {
    if (m_bmpLevel[0].IsVisible()) m_bmpLevel[0].DrawToSurface(surface);
    m_bmpLevel[1].DrawToSurface(surface);
  }
  return 1;
}

// The parts draw at their own positions, so the whole widget is moved to the target place, drawn
// and moved back.
int CCardBitmap::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!IsShown()) return 0;
  const int oldX = m_nX, oldY = m_nY;
  MoveTo(x, y, TRUE);
  DrawToSurface(surface);
  MoveTo(oldX, oldY, TRUE);
  return 1;
}

void CCardBitmap::DrawTip() {
  if (IsShown() && m_bVisible && m_bTipEnabled) m_Tip.Draw();
}

void CCardBitmap::EnableTip(BOOL bEnable) {
  // Without a card nothing changes, not even the flag, as there would be no texts to build.
  if (!m_pCard) return;
  m_bTipEnabled = bEnable;
  if (bEnable && !m_Tip.GetBackground()) BuildTip();
}

void CCardBitmap::SetTipPos(int x, int y, int flag) {
  // Ignored while the tip is off, so the tip must be enabled first; SetTipArea takes its area
  // either way.
  if (m_bTipEnabled) m_Tip.SetOwner(x, y, flag);
}

void CCardBitmap::SetTipArea(int left, int top, int right, int bottom) {
  m_Tip.SetTipRect(RECT{left, top, right, bottom});
}
