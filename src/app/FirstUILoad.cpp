// The title screen's load panel: the nine save slots read once, when the title is
// made, their selection and hover colours, and loading the chosen slot into the
// main board.
#include "app/FirstUI.h"

#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "services/BeginData.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/DialogList.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "platform/Files.h"

namespace {

// The slots form a grid of three columns, with n % 3 as the column and n / 3 as the row. Slot 5 is
// therefore shifted by 2 * 109 = 218 pixels across and 53 down. The texts, hit rectangles and
// highlight all use these two steps and must move together.
constexpr int kColumn = 109, kRow = 53;

void SetProgress(int percent) {
  if (g_pPlayWnd) g_pPlayWnd->SetLoadingProgress(percent);
}

}  // namespace

// The wording and order of the parts come from the text resources; only the line break before the
// time is fixed here. Minutes below 10 use string 587 instead of 119, so 9:05 and 9:15 go through
// different templates.
std::string C_First_UI::FormatSlotDate(const CSaveHeader& h) {
  const std::string year = FormatResText(LoadResString(121), {h.m_nYear});
  const std::string day = FormatResText(LoadResString(120), {h.m_nMonth, h.m_nDay});
  const std::string time = FormatResText(LoadResString(h.m_nMinute >= 10 ? 119 : 587), {h.m_nHour, h.m_nMinute});
  return year + day + "\n" + time;
}

void C_First_UI::CreateLoadPanel() {
  CreateTga(m_LoadFrame, 183, 196, "uidata\\pvd\\_begin_ui\\load\\ditu.tgl");
  CreateTga(m_SlotHighlight, 0, 0, "uidata\\pvd\\_begin_ui\\load\\sekuai.tgl");
  m_SlotHighlight.Show(FALSE);
  MakeButton(m_LoadButton, 0, 257, 421, "uidata\\pvd\\_begin_ui\\load\\button-loading.tgl", FALSE,
             &C_First_UI::LoadSelectedSlot);
  MakeButton(m_LoadBack, 0, 439, 421, "uidata\\pvd\\_begin_ui\\load\\button-fanhui.tgl", FALSE,
             &C_First_UI::CloseLoadPanel);
  m_LoadScroll.SetNotifyWnd(this);
  AddControl(&m_LoadFrame);
  AddControl(&m_SlotHighlight);
  AddControl(&m_LoadButton);
  AddControl(&m_LoadBack);
}

// Runs only for used slots, so the texts of an empty row are never created. They start in
// kSlotColour, which LoadSlotMouseMove later compares against to tell whether a row is lit.
void C_First_UI::CreateSlotTexts(CSlotRow& row) {
  struct Box {
    C_DXStaticText* text;
    int width, height;
  };
  const Box boxes[3] = {{&row.m_JobTitle, 48, 11}, {&row.m_PassName, 48, 11}, {&row.m_Date, 96, 23}};
  for (const Box& b : boxes) {
    b.text->Create("", b.width, b.height, 0, 0, 0, nullptr);
    b.text->SetTransparent(TRUE);
    b.text->SetTextColor(kSlotColour);
    b.text->SetAlign(5);
    b.text->SetFont("Arial", 400, 12, 0);
    AddControl(b.text);
  }
}

void C_First_UI::InitLoadSlots() {
  m_nSelSlot = -1;
  // One existing save file is enough reason to load the game tables now, hence the break. With no
  // saves the load waits until a game is started, where InitGameData is called again and returns
  // at once if it has already run.
  for (int n = 0; n < kSlots; ++n)
    if (plat::FileExists(CGameDoc::GetSlotPath(n))) {
      InitGameData();
      break;
    }
  for (int n = 0; n < kSlots; ++n) {
    // The header goes back to its defaults before the read, so nothing from an earlier read of
    // this slot can linger in it.
    m_aSaveHeader[n] = CSaveHeader();
    g_docGame.ReadSaveHeader(n, &m_aSaveHeader[n]);
    CSlotRow& row = m_aSlotRow[n];
    // A missing or damaged slot reads as version 0: no texts, clicks ignored.
    row.m_bUsed = m_aSaveHeader[n].m_nVersion != 0;
    if (row.m_bUsed) CreateSlotTexts(row);
  }
  LayoutLoadSlots();
}

void C_First_UI::LayoutLoadSlots() {
  PlaceSlotHighlight();
  for (int n = 0; n < kSlots; ++n) {
    CSlotRow& row = m_aSlotRow[n];
    C_DXStaticText* texts[3] = {&row.m_JobTitle, &row.m_PassName, &row.m_Date};
    // An unused row is only hidden. Its m_rcHit is not set here, so m_bUsed has to be tested
    // before the rectangle is.
    if (!row.m_bUsed) {
      for (C_DXStaticText* t : texts) {
        t->Show(FALSE);
        t->Invalidate();
      }
      continue;
    }
    // For slot 4, x = 109 and y = 53: the title goes to (407, 298), the pass name to (355, 298),
    // the date to (356, 316), and the hit rectangle runs from (356, 298) to (470, 332).
    const int x = n % 3 * kColumn, y = n / 3 * kRow;
    const CSaveHeader& h = m_aSaveHeader[n];
    row.m_JobTitle.SetText(h.m_strTitle.c_str());
    row.m_JobTitle.MoveTo(298 + x, 245 + y, TRUE);
    row.m_PassName.SetText(h.m_strPassName.c_str());
    row.m_PassName.MoveTo(246 + x, 245 + y, TRUE);
    row.m_Date.SetText(FormatSlotDate(h).c_str());
    row.m_Date.MoveTo(247 + x, 263 + y, TRUE);
    row.m_rcHit = RECT{247 + x, 245 + y, 361 + x, 279 + y};
    for (C_DXStaticText* t : texts) {
      t->Show(TRUE);
      t->Invalidate();
    }
  }
}

// Brings the highlight in line with m_nSelSlot, so it is called after each change of the
// selection. -1 means none and hides it; any other value outside the slots is first turned back
// into -1. The picture sits 3 pixels left of and above the row's hit rectangle.
void C_First_UI::PlaceSlotHighlight() {
  if (m_nSelSlot == -1) {
    if (m_SlotHighlight.IsVisible()) {
      m_SlotHighlight.Show(FALSE);
      m_SlotHighlight.Invalidate();
    }
    return;
  }
  if (m_nSelSlot < 0 || m_nSelSlot >= kSlots) {
    m_nSelSlot = -1;
    m_SlotHighlight.Show(FALSE);
    return;
  }
  m_SlotHighlight.MoveTo(244 + m_nSelSlot % 3 * kColumn, 242 + m_nSelSlot / 3 * kRow, TRUE);
  m_SlotHighlight.Show(TRUE);
}

// Accepts -1 and unused slots and does nothing for them, so LoadSlotClick can pass the old
// selection without checking whether there was one.
void C_First_UI::ColourSlotRow(int slot, COLORREF colour) {
  if (slot < 0 || slot >= kSlots || !m_aSlotRow[slot].m_bUsed) return;
  CSlotRow& row = m_aSlotRow[slot];
  for (C_DXStaticText* t : {&row.m_JobTitle, &row.m_PassName, &row.m_Date}) t->SetTextColor(colour);
}

// The pass name's visibility stands for the whole row's, so a hidden row cannot be hit although
// its rectangle is still set. The lowest matching slot wins where rectangles meet.
int C_First_UI::UsedSlotAt(POINT pt) const {
  for (int n = 0; n < kSlots; ++n) {
    const CSlotRow& row = m_aSlotRow[n];
    if (row.m_bUsed && row.m_PassName.IsVisible() && PtInRect(&row.m_rcHit, pt)) return n;
  }
  return -1;
}

void C_First_UI::LoadSlotClick(POINT pt) {
  const int slot = UsedSlotAt(pt);
  if (slot < 0 || slot == m_nSelSlot) return;
  // The old row must lose its hot colour before m_nSelSlot is overwritten, as its number is kept
  // nowhere else.
  ColourSlotRow(m_nSelSlot, kSlotColour);
  m_nSelSlot = slot;
  ColourSlotRow(slot, kSlotHotColour);
  PlaceSlotHighlight();
}

// There is no separate hover flag: the colour of the date text tells whether the row is lit, and a
// row is recoloured only when that changes. The selected row is skipped, so it stays hot when the
// mouse leaves it.
void C_First_UI::LoadSlotMouseMove(POINT pt) {
  for (int n = 0; n < kSlots; ++n) {
    const CSlotRow& row = m_aSlotRow[n];
    if (!row.m_bUsed || !row.m_PassName.IsVisible() || n == m_nSelSlot) continue;
    COLORREF colour = 0;
    row.m_Date.GetColors(&colour, nullptr, nullptr);
    const bool inside = PtInRect(&row.m_rcHit, pt);
    if (inside && colour != kSlotHotColour)
      ColourSlotRow(n, kSlotHotColour);
    else if (!inside && colour == kSlotHotColour)
      ColourSlotRow(n, kSlotColour);
  }
}

void C_First_UI::LoadSlotDoubleClick(POINT pt) {
  const int slot = UsedSlotAt(pt);
  if (slot < 0) return;
  m_nSelSlot = slot;
  PlaceSlotHighlight();
  LoadSelectedSlot();
}

void C_First_UI::LoadSelectedSlot() {
  if (m_nSelSlot < 0 || m_nSelSlot >= kSlots || !m_aSlotRow[m_nSelSlot].m_bUsed) return;
  // The slot as it is now: a damaged one is refused at once, over the title.
  CSaveHeader header;
  g_docGame.ReadSaveHeader(m_nSelSlot, &header);
  if (header.m_bDamaged) {
    ShowLoadError(CGameDoc::GetSlotPath(m_nSelSlot));
    return;
  }
  if (header.m_nVersion == 0) return;  // gone since the title was made
  // The title is hidden while the board loads and shown again only when LoadSlotIntoBoard returns
  // false.
  Show(FALSE);
  m_editName.SetFocus(FALSE);
  if (!LoadSlotIntoBoard(m_nSelSlot, header.m_nPassType, true)) Show(TRUE);
}

// Returns false only when LoadGame refuses the slot. A map that cannot be opened still counts as
// true, because LeaveForBadMap has by then arranged the next screen and the caller must not show
// its own again.
bool C_First_UI::LoadSlotIntoBoard(int slot, int passType, bool clearPieceBusy) {
  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(passType, 0, 0);
  InitGameData();
  SetProgress(10);
  // The board object is made once and reused; a later load only runs Create on it again.
  if (g_pMainProc == nullptr) g_pMainProc = new CMainProc;
  g_pMainProc->Create(0, nullptr, 0, 0);
  if (g_FSGroup.GetCount() > 0) {
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->m_pSpirit = nullptr;
  }
  // A slot that cannot be loaded leaves everything as it was (its box said so): the
  // caller's screen stays.
  if (!g_docGame.LoadGame(slot)) {
    if (g_pPlayWnd) g_pPlayWnd->EndLoading();
    return false;
  }
  SetProgress(80);
  if (clearPieceBusy) g_bPieceBusy = 0;
  if (!MainProc()->ChangeAct(g_MainNpc.m_strCurPassName)) {
    MainProc()->LeaveForBadMap();  // a fresh title takes this one's place
    return true;
  }
  SetProgress(100);
  // The board goes on the screen stack only after the save is read and its map opened, so a failed
  // load never puts it there.
  g_DialogList.Push(g_pMainProc, TRUE);
  if (g_MainNpc.HasSpirit(0) && g_pMainProc) MainProc()->ReapplySpirit(0);
  return true;
}
