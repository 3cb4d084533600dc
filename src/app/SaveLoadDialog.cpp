/*
 * Shows a grid of nine save slots and lets the player pick one to save into or to load. Create
 * builds the pieces, each activation reads the headers again and drops the selection, and the
 * mouse handlers set m_nSelected through SlotAt and SelectSlot. The OK button and a double click
 * both lead to Confirm, where the two dialogs part: saving writes the slot here, while loading
 * only ends with 1 and leaves the slot in m_nSelected. m_bHasSave, taken from the header's
 * version, decides which texts are drawn, what can be loaded and when to ask before saving.
 */
#include "app/SaveLoadDialog.h"

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

namespace {

constexpr int kDialogX = 171, kDialogY = 181;
constexpr int kPanelLevel = 20;
constexpr const char* kFolder = "uidata\\pvd\\systerm_ui\\";

// The place of a piece of slot i: a column step of 141 and a row step of 68.
POINT SlotPos(int slot, int x, int y) { return POINT{x + slot % 3 * 141, y + slot / 3 * 68}; }

struct TextBox {
  int x, y, width, height, fontHeight;
};
// The five texts of a slot, relative to the first slot.
constexpr TextBox kTextBox[CSlotDialog::SlotItem::TEXTS] = {
    {196, 245, 74, 16, 13},   // name
    {271, 245, 58, 16, 13},   // work
    {195, 261, 54, 14, 12},   // place
    {251, 261, 78, 14, 12},   // turn
    {197, 277, 132, 15, 12},  // time
};

std::string Path(const char* rel) { return std::string(kFolder) + rel; }

void CreateKeyedButton(C_DXButton& button, int id, C_BaseWnd* notify, int x, int y, const std::string& picture) {
  button.CreateButton(id, notify, x, y, picture.c_str(), FALSE);
  button.SetColorKey(TRUE, 0, 0);
}


}  // namespace

std::string CSlotDialog::FormatSaveTime(const CSaveHeader& h) {
  const UINT text = h.m_nMinute >= 10 ? 64 : 588;
  return FormatResText(LoadResString(text), {h.m_nYear, h.m_nMonth, h.m_nDay, h.m_nHour, h.m_nMinute});
}

BOOL CSlotDialog::Create(int id, C_BaseWnd* notify, int, int) {
  CDXDialog::Create(id, notify, kDialogX, kDialogY);
  if (LoadBackground(Path("save\\ditu.bmp"))) m_pBackground->SetColorKey(0, 0, TRUE);
  m_Panel.CreateEmpty(448, 296, 178, 189, RGB(0, 0, 0));
  m_Title.CreateKeyed(TitlePicture(), 337, 204);
  CreateKeyedButton(m_OK, ID_OK, this, 332, 439, Path("hotkey\\icon-queding.bmp"));
  CreateKeyedButton(m_Back, ID_BACK, this, 441, 439, Path("hotkey\\icon-fanhui.bmp"));

  // These texts only fill the labels at creation: RefreshSlots replaces them for slots with a
  // save, and Draw leaves out the others.
  const std::string placeholders[SlotItem::TEXTS] = {
      "Name", "WorkName", "PlaceName", FormatResText(LoadResString(63), {18}),
      FormatResText(LoadResString(64), {2001, 12, 8, 14, 15})};
  for (int i = 0; i < kSlots; ++i) {
    SlotItem& item = m_aSlot[i];
    for (int t = 0; t < SlotItem::TEXTS; ++t) {
      const TextBox& box = kTextBox[t];
      // Slot 5 is column 2, row 1, so its name at 196, 245 goes to 196 + 282 = 478, 245 + 68 =
      // 313.
      const POINT at = SlotPos(i, box.x, box.y);
      C_DXStaticText& text = item.m_aText[t];
      text.Create(placeholders[t].c_str(), box.width, box.height, at.x, at.y, 0, nullptr);
      text.SetTransparent(TRUE);
      text.SetTextColor(kTextColour);
      text.SetAlign(5);
      text.SetFont(g_szFontName, 400, box.fontHeight, 0);
    }
    const POINT frame = SlotPos(i, 195, 241);
    item.m_Frame.CreateKeyed(Path("save\\kuang1.bmp"), frame.x, frame.y);
    item.m_SelectedFrame.CreateKeyed(Path("save\\kuang2.bmp"), frame.x, frame.y);
    // The click area is 136 by 52 inside steps of 141 by 68, so a click in the gaps hits no slot.
    m_arcSlot[i] = RECT{frame.x, frame.y, frame.x + 136, frame.y + 52};
  }
  m_bCreated = 1;
  return 1;
}

void CSlotDialog::RefreshSlots() {
  for (int i = 0; i < kSlots; ++i) {
    CSaveHeader& h = m_aHeader[i];
    // Cleared first, so a read that fails cannot leave the version and texts of the save read
    // before.
    h = CSaveHeader();
    g_docGame.ReadSaveHeader(i, &h);
    SlotItem& item = m_aSlot[i];
    // A slot that cannot be read (missing or damaged) has version 0: an empty frame
    // that cannot be chosen for loading and is saved into without a question.
    item.m_bHasSave = h.m_nVersion != 0;
    if (item.m_bHasSave) {
      const std::string texts[SlotItem::TEXTS] = {h.m_strName, h.m_strTitle, h.m_strPassName,
                                                  FormatResText(LoadResString(63), {h.m_nWeek}), FormatSaveTime(h)};
      for (int t = 0; t < SlotItem::TEXTS; ++t) item.m_aText[t].SetText(texts[t].c_str());
    }
    // The load dialog shows only the texts of slots that can be chosen.
    if (!EmptySlotsChosen())
      for (C_DXStaticText& text : item.m_aText) text.Show(item.m_bHasSave);
  }
}

void CSlotDialog::OnActivate() {
  RefreshSlots();
  m_nSelected = -1;
  CDXDialog::OnActivate();
}

int CSlotDialog::Draw() {
  if (!m_bCreated || !m_bVisible) return 0;
  // Blended before the base draws, so the panel darkens what lies behind but not the dialog's own
  // pictures.
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_Panel.DrawAlpha(g_lpDD->GetBackDesc(), kPanelLevel);
  CDXDialog::Draw();
  m_Title.Draw();
  m_OK.Draw();
  m_Back.Draw();
  for (int i = 0; i < kSlots; ++i) {
    SlotItem& item = m_aSlot[i];
    (i == m_nSelected ? item.m_SelectedFrame : item.m_Frame).Draw();
    if (item.m_bHasSave)
      for (C_DXStaticText& text : item.m_aText) text.Draw();
  }
  return 0;
}

// In the load dialog an empty slot answers -1 like a point outside the grid, so a click cannot
// select a slot without a save.
int CSlotDialog::SlotAt(POINT pt) const {
  for (int i = 0; i < kSlots; ++i)
    if (PtInRect(&m_arcSlot[i], pt) && (EmptySlotsChosen() || m_aSlot[i].m_bHasSave)) return i;
  return -1;
}

void CSlotDialog::ColourSlot(int slot, COLORREF colour) {
  // SelectSlot passes -1 here when nothing was selected before.
  if (slot < 0 || slot >= kSlots) return;
  for (C_DXStaticText& text : m_aSlot[slot].m_aText) text.SetTextColor(colour);
  AddDirtyRect(&m_arcSlot[slot]);
}

void CSlotDialog::SelectSlot(int slot) {
  if (slot < 0 || slot == m_nSelected) return;
  ColourSlot(m_nSelected, kTextColour);
  m_nSelected = slot;
  ColourSlot(slot, kSelectedColour);
}

void CSlotDialog::ResetSelectionColour() { ColourSlot(m_nSelected, kTextColour); }

void CSlotDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  SelectSlot(SlotAt(*pPoint));
}

void CSlotDialog::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDblClk(pFlags, pPoint);
  const int slot = SlotAt(*pPoint);
  // Without this return a double click beside the slots would confirm the slot selected earlier.
  if (slot < 0) return;
  SelectSlot(slot);
  Confirm();
}

void CSlotDialog::ProcessButtons() {
  m_OK.ProcessMouse();
  m_Back.ProcessMouse();
}

// ---------------------------------------------------------------------------
// Save

void CSaveDialog::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (m_bEndModal) return;
  ProcessButtons();
  // Asked again because a button may have ended the dialog, and Escape must not replace its
  // result.
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(ID_BACK);
}

void CSaveDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  EndDialog(ID_BACK);
}

void CSaveDialog::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_OK:
      Confirm();
      break;
    case ID_BACK:
      ResetSelectionColour();
      EndDialog(ID_BACK);
      break;
    default:
      break;
  }
}

void CSaveDialog::Confirm() {
  const int slot = m_nSelected;
  if (slot < 0 || slot >= kSlots) return;
  if (g_pInput) g_pInput->Poll();  // the confirming click is used up
  // An empty slot skips the question; the answer 7 leaves without saving and keeps the dialog and
  // the selection.
  if (m_aSlot[slot].m_bHasSave && ShowMessage(LoadResString(65), 4) == 7) return;
  const bool saved = g_docGame.SaveGame(slot);
  // Read back whether or not the save worked, so the grid shows what the slot really holds before
  // the message appears.
  RefreshSlots();
  ColourSlot(slot, kTextColour);
  if (!saved) {
    // The player must know the game is not in the slot; he may pick another.
    ShowSaveError(CGameDoc::GetSlotPath(slot));
    // The colour is already back to normal, so the slot must not stay selected: SelectSlot would
    // ignore a further click on it.
    m_nSelected = -1;
    return;
  }
  ShowMessage(LoadResString(904), 7);
  EndDialog(ID_OK);
}

// ---------------------------------------------------------------------------
// Load

void CLoadDialog::ProcessMouse() {
  // Escape is tested ahead of the base and the buttons, so it wins over a click in the same pass.
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    EndDialog(0);
    return;
  }
  CDXDialog::ProcessMouse();
  if (!m_bEndModal) ProcessButtons();
}

void CLoadDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  EndDialog(0);
}

void CLoadDialog::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == ID_OK) {
    Confirm();
  } else if (id == ID_BACK) {
    ResetSelectionColour();
    EndDialog(ID_BACK);
  } else {
    EndDialog(id);
  }
}

void CLoadDialog::Confirm() {
  if (m_nSelected < 0 || m_nSelected >= kSlots) return;
  ColourSlot(m_nSelected, kTextColour);
  // m_nSelected stays set, as the caller needs it to load the slot.
  EndDialog(1);
}
