// The notebook's goods and wealth pages and its rumour categories.
#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DirtyRect.h"
#include "data/Hearsay.h"
#include "data/SceneLookup.h"
#include "screens/character/notebook/PlayerInformation.h"

namespace {

constexpr const char* kGoodsBackFile = "uidata\\pvd\\playinfo\\goods\\ditu-1.bmp";
constexpr const char* kWealthBackFile = "uidata\\pvd\\playinfo\\wealth\\ditu-1.bmp";
// Category c takes its rumour kind's name from text 381 + c, so category 2 reads text 383.
constexpr UINT kEmptyCategoryText = 380, kFirstCategoryKind = 381;
// Shared by the text's shown range and the test in DrawAffection for whether an entry's row is in
// view, so the two stay in step.
constexpr int kNoteVisibleLines = 15;
// Heroine slots: the character record and the parameter code of the affection.
struct NotebookHeroine {
  std::size_t record;
  int param;
};
// The order here does not set the slot on the page; MatchHeroine uses the place of the name in the
// rumour list.
constexpr NotebookHeroine kNotebookHeroines[4] = {{21, 5}, {24, 8}, {22, 7}, {23, 6}};

// Gives null for an id outside the item table, which the fill methods take as a broken or empty
// entry.
const CUnitInfor* NotebookItem(int id) {
  return id >= 0 && static_cast<std::size_t>(id) < g_ZR5Data.m_apUint.size()
             ? g_ZR5Data.m_apUint[static_cast<std::size_t>(id)].get()
             : nullptr;
}

// An empty result means the item has no picture, and callers then skip creating the bitmap.
std::string NotebookItemPicture(const CUnitInfor& item) {
  return item.m_astrExtra[0].empty() ? std::string() : MakeDataName("", item.m_astrExtra[0]);
}

std::string NotebookNumber(int n) {
  char text[24];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

// Every "\n\n" made one "\n".
std::string SingleBreaks(std::string s) {
  // The search resumes at the same place after an erase, so longer runs shrink fully: three breaks
  // become two, then one.
  for (std::size_t at = s.find("\n\n"); at != std::string::npos; at = s.find("\n\n", at)) s.erase(at, 1);
  return s;
}

// The kind is found by its name from the text table, not by the category number. Null means that
// no kind has that name.
CHearsay* CategoryKind(int c) {
  const int kind = FindHearsayKind(LoadResString(kFirstCategoryKind + static_cast<UINT>(c)));
  return kind >= 0 && kind < HEARSAY_KINDS ? &g_aHearsayKind[kind] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Goods and wealth

bool CPlayer_Information::RestoreBackground(C_DXBitmap& back, const char* file) {
  // Empty marks are painted into the background bitmap itself, so a clean copy from the file has
  // to cover the old ones before a refill. True means there is a surface to draw on, even when the
  // file could not be loaded.
  if (!back.GetSurface()) return false;
  C_DXBitmap clean;
  if (clean.Create(file, 0, 0, FALSE)) clean.DrawTo(back.GetSurface(), 0, 0);
  back.SetColorKey(0, 0, TRUE);
  return true;
}

void CPlayer_Information::DrawEmptyMark(C_DXBitmap& back, int x, int y) { m_tgaEmpty.DrawTo(back.GetSurface(), x, y); }

void CPlayer_Information::FillGoodsCells() {
  // Restoring comes before the cells, since doing it later would wipe the marks they draw.
  const bool restored = RestoreBackground(m_bmpGoodsBack, kGoodsBackFile);
  for (int i = 0; i < 9; ++i) FillGoodsCell(i, restored);
  AddDirtyRect(nullptr);
}

void CPlayer_Information::FillGoodsCell(int i, bool restored) {
  // The count is read again for each cell, because an earlier cell may have shortened the bag. The
  // clamp keeps e inside the entry array.
  CUnitBag& bag = m_pPlayer->m_aBag[CRoleCalcData::BAG_KIND3];
  const int count = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  const int c = i % 3, r = i / 3;
  const int x0 = 142 + 151 * c, y0 = 229 + 91 * r;
  // Scrolling goes by rows of three: with first row 2, cell 4 shows entry 10. That cell is in
  // column 1 and row 1, so x0 is 293 and y0 is 320.
  const int e = 3 * m_nGoodsFirstRow + i;
  if (e >= 0 && e < count) {
    m_bmpGoodsItem[i].Show(TRUE);
    const CUnitEntry& entry = bag.m_aEntry[e];
    if (const CUnitInfor* item = NotebookItem(entry.m_nId)) {
      const std::string picture = NotebookItemPicture(*item);
      // Same place as MoveTo gives the picture, so a refill while the window stands still does not
      // shift it.
      if (!picture.empty()) m_bmpGoodsItem[i].Create(picture.c_str(), m_nPosX + 138 + 151 * c, y0, FALSE);
      m_txtGoodsCount[i].SetText(NotebookNumber(entry.m_nCount).c_str());
      m_txtGoodsName[i].SetText(item->m_strName.c_str());
      m_txtGoodsCount[i].Show(TRUE);
      m_txtGoodsName[i].Show(TRUE);
    } else if (e == count - 1) {
      // A broken last entry is dropped from the bag; one inside the bag stays.
      bag.m_nCount = count - 1;
    }
    return;
  }
  // The mark's position is inside the background bitmap, not on the screen: cell 0 draws at 136,
  // 90.
  if (restored) DrawEmptyMark(m_bmpGoodsBack, x0 - 6, y0 - 139);
  m_bmpGoodsItem[i].Show(FALSE);
  m_txtGoodsName[i].Show(FALSE);
  m_txtGoodsCount[i].Show(FALSE);
}

void CPlayer_Information::FillWealthRows() {
  const bool restored = RestoreBackground(m_bmpWealthBack, kWealthBackFile);
  for (int i = 0; i < 4; ++i) FillWealthRow(i, restored);
  AddDirtyRect(nullptr);
}

// Works like FillGoodsCell but scrolls by single entries: with first entry 3, row 2 shows entry 5
// at y 355. An entry whose item is unknown is treated as empty.
void CPlayer_Information::FillWealthRow(int i, bool restored) {
  CUnitBag& bag = m_pPlayer->m_aBag[CRoleCalcData::BAG_KIND1];
  const int count = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  const int top = 215 + 70 * i;
  const int e = m_nWealthFirst + i;
  const CUnitInfor* item = e >= 0 && e < count ? NotebookItem(bag.m_aEntry[e].m_nId) : nullptr;
  if (item) {
    const std::string picture = NotebookItemPicture(*item);
    // 76 is MoveTo's offset of 72 plus 4, the x at which the window comes to rest.
    if (!picture.empty()) m_bmpWealthItem[i].Create(picture.c_str(), 76, top, FALSE);
    m_txtWealthCount[i].SetText(NotebookNumber(bag.m_aEntry[e].m_nCount).c_str());
    m_txtWealthInfo[i].SetText(item->m_strText1.c_str());
    for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_bmpWealthItem[i]), static_cast<C_BaseWnd*>(&m_txtWealthCount[i]),
                         static_cast<C_BaseWnd*>(&m_txtWealthInfo[i])})
      w->Show(TRUE);
    return;
  }
  if (restored) DrawEmptyMark(m_bmpWealthBack, 70, top - 139);
  m_bmpWealthItem[i].Show(FALSE);
  m_txtWealthCount[i].Show(FALSE);
  m_txtWealthInfo[i].Show(FALSE);
}

// ---------------------------------------------------------------------------
// Categories

void CPlayer_Information::SelectCategory(int c) {
  // The disabled state marks the chosen category and keeps it from being clicked again, so the
  // former choice is enabled first. A number out of range leaves none chosen.
  for (C_DXButton& b : m_btnCategory)
    if (b.GetState() == C_DXButton::STATE_DISABLED) b.SetState(C_DXButton::STATE_NORMAL);
  if (c >= 0 && c < kCategories) m_btnCategory[c].SetState(C_DXButton::STATE_DISABLED);
}

// Asking for the list under an empty name gives the entry names. Each entry starts folded, and
// BuildCategoryText then measures the real line counts.
void CPlayer_Information::InitCategory(int c) {
  if (c < 0 || c >= kCategories) return;
  if (CHearsay* kind = CategoryKind(c)) {
    const std::vector<std::string>* names = kind->GetList("");
    if (names && !names->empty()) {
      m_aExpanded[c].assign(names->size(), false);
      m_aEntryLines[c].assign(names->size(), 0);
    }
  }
  BuildCategoryText(c);
}

// Measures with the note control itself, so the width and font are those of the display. It
// overwrites the control's text, and ShowCategoryText must set the wanted text again afterwards.
int CPlayer_Information::MeasureLines(const std::string& text) {
  m_txtNote.SetText(text.c_str());
  return m_txtNote.GetTextInfo().GetLineCount();
}

// Stores the affection under n, the entry's place in the list, because DrawAffection reads it by
// that place. The size test covers the highest record in the table, 24. If the parameter is
// missing, the slot keeps its value.
void CPlayer_Information::MatchHeroine(const std::string& name, int n) {
  if (name.empty() || n < 0 || n > 3 || g_ZR5Data.m_apNpcInfor.size() <= 25) return;
  for (const NotebookHeroine& h : kNotebookHeroines)
    if (name == g_ZR5Data.m_apNpcInfor[h.record]->m_astrName[0]) {
      if (const int* value = m_pPlayer->GetParam(h.param)) m_anAffection[n] = *value;
      return;
    }
}

// Joins a category's entries into one text and records how many lines each takes, which
// DrawAffection needs to find an entry's row. Category 0 has no text and selects its event map
// instead.
void CPlayer_Information::BuildCategoryText(int c) {
  if (c < 0 || c >= kCategories) return;
  if (c == 0) {
    SelectEventMap(m_nEventMap);
    return;
  }
  CHearsay* kind = CategoryKind(c);
  const std::vector<std::string> names = kind ? *kind->GetList("") : std::vector<std::string>();
  if (names.empty()) {
    m_strCategoryText[c] = LoadResString(kEmptyCategoryText);
  } else {
    // The entry arrays follow the names (a rumour heard since they were sized).
    m_aExpanded[c].resize(names.size(), false);
    m_aEntryLines[c].resize(names.size(), 0);
    std::string text;
    for (std::size_t n = 0; n < names.size(); ++n) {
      // Breaks inside a name are reduced so that the blank line added after a block is what parts
      // the entries.
      const std::string d = SingleBreaks(names[n]);
      char head[24] = "";
      // Categories from 3 on are numbered from 1, category 2 is indented by two spaces, and
      // category 1 gets no prefix.
      if (c >= 3) std::snprintf(head, sizeof head, "%d.", static_cast<int>(n) + 1);
      std::string block = (c == 2 ? "  " : std::string(head)) + d + "\n\n";
      if (c == 2) MatchHeroine(d, static_cast<int>(n));
      // The details are looked up under the name as stored, not under the cleaned d, because the
      // stored name is the key.
      if (c == 2 && m_aExpanded[2][n])
        if (const std::vector<std::string>* lines = kind->GetList(names[n]))
          for (std::size_t m = 0; m < lines->size(); ++m)
            block += "  " + NotebookNumber(static_cast<int>(m) + 1) + "." + (*lines)[m] + "\n\n";
      text += block;
      // One line is taken off so that the counts of the earlier entries add up to the line where
      // the next one starts.
      m_aEntryLines[c][n] = MeasureLines(block) - 1;
    }
    m_strCategoryText[c] = text;
  }
  const int lines = MeasureLines(m_strCategoryText[c]);
  // Up to 14 lines need no scrolling; 20 lines give a maximum of 7.
  m_anScrollMax[c] = lines > 14 ? lines - 13 : 0;
  if (c == 2) {
    // Folding an entry can make the text shorter than the current position allows, so the position
    // is cut back before the text is shown.
    m_anScrollPos[2] = std::min(m_anScrollPos[2], m_anScrollMax[2]);
    ShowCategoryText(2, m_anScrollPos[2]);
  }
}

// DrawAffection runs for every category, not just the one with hearts, because it also wipes
// hearts left on the background.
void CPlayer_Information::ShowCategoryText(int c, int first) {
  if (c < 0 || c >= kCategories) return;
  DrawAffection(c, first);
  m_txtNote.SetText(m_strCategoryText[c].c_str());
  m_txtNote.SetShowLines(first, first + kNoteVisibleLines);
  m_txtNote.Invalidate();
}

// A full heart stands for 40 points, up to seven. The rest picks a partial heart: below 20 gives
// 1, below 30 gives 2, otherwise 3. So 110 gives two full hearts and piece 3, 0 gives piece 1
// alone, and 280 gives seven and no piece.
void CPlayer_Information::HeartPieces(int affection, int* full, int* piece) {
  *full = std::min(affection / 40, 7);
  const int rest = affection % 40;
  *piece = *full < 7 ? (rest < 20 ? 1 : rest < 30 ? 2 : 3) : 0;
}

// Hearts are painted into the note background, so the clean copy is laid over it first; without
// that, hearts from the last scroll position would remain. Categories other than 2 stop after this
// wipe.
void CPlayer_Information::DrawAffection(int c, int first) {
  LPDIRECTDRAWSURFACE7 back = m_bmpNoteBack.GetSurface();
  if (back && m_bmpNoteClean.GetSurface()) m_bmpNoteClean.DrawTo(back, 0, 0);
  const int by = m_bmpNoteBack.GetY();
  // The text area's top and bottom are screen values, so the bitmap's own y is taken off to get
  // positions inside the bitmap.
  const RECT clip{61, 242 - by, 513, 479 - by};
  if (c != 2) return;
  // A heart is cut to the page's text area: a row crossing its edge shows its part
  // inside.
  const auto drawHeart = [&](C_DXBitmap& heart, int x, int y) {
    if (back && heart.GetSurface()) heart.DrawClippedTo(back, x, y, clip);
  };
  // Text line on which entry n begins, counted from the top of the whole text.
  int line = 0;
  for (std::size_t n = 0; n < m_aEntryLines[2].size(); ++n) {
    // There are four pairs of buttons, so later entries get neither buttons nor hearts but still
    // count towards the line sum.
    if (n < 4) {
      C_DXButton& plus = m_btnExpand[2 * n];
      C_DXButton& minus = m_btnExpand[2 * n + 1];
      if (first <= line && line <= first + kNoteVisibleLines) {
        const int y = 18 * (line - first) + 250 - by;
        int full = 0, piece = 0;
        HeartPieces(m_anAffection[n], &full, &piece);
        C_DXBitmap& fullHeart = m_bmpHeart[3];
        for (int k = 0; k < full; ++k) drawHeart(fullHeart, 158 + k * fullHeart.m_nWidth, y);
        // The partial heart follows the full ones. Pieces 1 to 3 use bitmaps 0 to 2, and bitmap 3
        // is the full heart.
        if (piece > 0) drawHeart(m_bmpHeart[piece - 1], 158 + full * m_bmpHeart[piece - 1].m_nWidth, y);
        const bool expanded = m_aExpanded[2][n];
        plus.Show(!expanded);
        minus.Show(expanded);
        for (C_DXButton* b : {&plus, &minus}) {
          // Buttons are windows placed on the screen, so by is not taken off as it is for the
          // hearts.
          b->MoveTo(58, 252 + 18 * (line - first), TRUE);
          b->Invalidate();
        }
      } else {
        // Both buttons of an entry outside the view are hidden, so no stale button is left over
        // the text.
        for (C_DXButton* b : {&plus, &minus}) {
          b->Show(FALSE);
          b->Invalidate();
        }
      }
    }
    line += m_aEntryLines[2][n];
  }
  // The buttons have just been moved, shown or hidden, so a remembered hot button may no longer be
  // under the mouse.
  C_DXButton::m_pHotButton = nullptr;
}
