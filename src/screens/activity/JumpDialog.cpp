/*
 * Lets the player pick a destination square on a half-size picture of the board map, then confirm
 * or cancel the flight. Create draws the success chance and gets the picture from g_pMap;
 * scrolling moves m_rcView over it, and clicks and mouse moves go through ThumbPoint and NodeAt to
 * a map node. Fly and Cancel leave the outcome in m_pChosenNode and g_pFlyTarget before ending the
 * dialog. The picture is freed through the map, and the shared mouse cursor is put back on the way
 * out.
 */
#include "screens/activity/JumpDialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "map/FSGroup.h"
#include "map/MapItem.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"

QUARTERTREE* g_pFlyTarget = nullptr;

namespace {

constexpr const char* kJumpFolder = "uidata\\pvd\\fly_grid\\";
constexpr const char* kFlyCursor = "Data\\mouse\\fly.tgl";
constexpr int kFlyCursorDelay = 150;
constexpr POINT kFlyHotSpot{7, 8}, kNormalHotSpot{6, 7};
constexpr COLORREF kChanceColour = 0xB2EDE1, kNameColour = 0x88C4B8;
constexpr POINT kChosenGridAt{676, 207};

std::string JumpPath(const char* name) { return std::string(kJumpFolder) + name; }

}  // namespace

CJumpDialog::CJumpDialog() = default;

CJumpDialog::~CJumpDialog() {
  // A run cut short by the end of the program skips OnEndModal.
  FreeThumbnail();
  // The input object was given the address of m_tgaFlyCursor, so the cursor must change back
  // before that member is destroyed.
  SetNormalCursor();
}

BOOL CJumpDialog::Create(int sure, C_BaseWnd* notify, int x, int y) {
  m_bSure = sure;
  LoadBackground(JumpPath("ditu.bmp"));
  struct ButtonDef {
    C_DXButton& button;
    int id;
    const char* picture;
    int x, y;
    bool keyed;
  };
  const ButtonDef buttons[] = {
      {m_btnFly, ID_FLY, "icon-queding.bmp", 671, 387, true},  {m_btnCancel, ID_CANCEL, "icon-tui.bmp", 671, 432, true},
      {m_btnLeft, ID_LEFT, "icon-left.bmp", 674, 108, false},  {m_btnRight, ID_RIGHT, "icon-r.bmp", 736, 108, true},
      {m_btnUp, ID_UP, "icon-up.bmp", 702, 80, false},         {m_btnDown, ID_DOWN, "icon-down.bmp", 702, 143, true},
  };
  for (const ButtonDef& d : buttons) {
    d.button.CreateButton(d.id, this, d.x, d.y, JumpPath(d.picture).c_str(), FALSE);
    if (d.keyed) d.button.SetColorKey(TRUE, 0, 0);
  }
  m_btnFly.Enable(FALSE);
  m_btnCancel.AddHotKey(DIK_ESCAPE);

  // Drawn once, so that the percentage shown is the one Fly tests: a 1 here gives kChance[1], 80.
  m_nDifficulty = plat::rand() % 3;
  char chance[32];
  std::snprintf(chance, sizeof chance, "%d%s", kChance[m_nDifficulty], "%");
  const SIZE size = m_txtChance.CalcTextSize(chance, 640, 600);
  m_txtChance.Create(chance, size.cx + 5, size.cy + 10, 690, 42, 0, this);
  m_txtChance.SetTextColor(kChanceColour);
  m_txtChance.SetAlign(0);
  m_txtName.Create("", 70, 30, 700, 288, 0, this);
  m_txtName.SetTextColor(kNameColour);

  if (g_pMap) m_pThumb = g_pMap->BuildThumbnail();
  if (m_pThumb) {
    // Remembered so that the picture is used and freed only while this map is still the current
    // one.
    m_pThumbMap = g_pMap;
    m_nThumbWidth = m_pThumb->GetWidth();
    m_nThumbHeight = m_pThumb->GetHeight();
    // The view centred a little below and right of the piece, then pulled back
    // inside the picture.
    const int px = g_pMap->m_ptThumbPlayer.x / 2, py = g_pMap->m_ptThumbPlayer.y / 2;
    const int w = m_rcView.right - m_rcView.left, h = m_rcView.bottom - m_rcView.top;
    // With the view 620 wide and the piece at 500, dx is 500 - 310 + 50 = 240 and the view spans
    // 240 to 860; a picture 800 wide then pulls it back by 60, to 180 to 800.
    const int dx = px - w / 2 + 50 > 0 ? px - w / 2 + 50 : 0;
    const int dy = py - h / 2 + 30 > 0 ? py - h / 2 + 50 : 0;
    OffsetRect(&m_rcView, dx, dy);
    if (m_rcView.right > m_nThumbWidth) OffsetRect(&m_rcView, m_nThumbWidth - m_rcView.right, 0);
    if (m_rcView.bottom > m_nThumbHeight) OffsetRect(&m_rcView, 0, m_nThumbHeight - m_rcView.bottom);
    // A picture smaller than the view shows from its corner.
    if (m_rcView.left < 0) OffsetRect(&m_rcView, -m_rcView.left, 0);
    if (m_rcView.top < 0) OffsetRect(&m_rcView, 0, -m_rcView.top);
  } else if (m_MessageBox.CreateBox(0, this, 0, 0, "Load Map faild!", CDXMessageBox::TYPE_ANYINPUT)) {
    // The screen still opens without a picture, but NodeAt then finds nothing, so no square can be
    // chosen.
    m_MessageBox.DoModal();
  }

  m_tgaFlyCursor.Create(0, this, 0, 0);
  m_tgaFlyCursor.Load(kFlyCursor, FALSE);
  m_tgaFlyCursor.SetFrameDelay(kFlyCursorDelay);
  m_tgaFlyCursor.Play();
  CUIDialog::Create(sure, notify, x, y);
  m_bCreated = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// The view

void CJumpDialog::ScrollView(int dx, int dy) {
  if (!m_pThumb) return;
  int mx = 0, my = 0;
  // The last step is shortened to stop at the margin: with left at 8 the view moves 3, to 5, and
  // from 5 or less it does not move left.
  if (dx < 0 && m_rcView.left > kMargin) mx = -std::min(kStep, m_rcView.left - kMargin);
  if (dx > 0 && m_rcView.right < m_nThumbWidth - kMargin) mx = std::min(kStep, m_nThumbWidth - kMargin - m_rcView.right);
  if (dy < 0 && m_rcView.top > kMargin) my = -std::min(kStep, m_rcView.top - kMargin);
  if (dy > 0 && m_rcView.bottom < m_nThumbHeight - kMargin)
    my = std::min(kStep, m_nThumbHeight - kMargin - m_rcView.bottom);
  if (!mx && !my) return;
  OffsetRect(&m_rcView, mx, my);
  AddDirtyRect(&m_rcDisplay);
}

// The picture is shown unscaled, so only the corners are exchanged: with the view's left at 180,
// screen x 132 is picture x 180 + 132 - 32 = 280.
POINT CJumpDialog::ThumbPoint(POINT screen) const {
  return POINT{m_rcView.left + screen.x - m_rcDisplay.left, m_rcView.top + screen.y - m_rcDisplay.top};
}

// Returns null off the display, without a picture, or once the current map is not the one the
// picture came from. A non-null result also guarantees that g_pMap is set, which OnLButtonUp
// relies on.
QUARTERTREE* CJumpDialog::NodeAt(POINT screen) const {
  if (!m_pThumb || !g_pMap || g_pMap != m_pThumbMap || !PtInRect(&m_rcDisplay, screen)) return nullptr;
  return g_pMap->NodeFromThumbPoint(ThumbPoint(screen));
}

// ---------------------------------------------------------------------------
// Frames and input

void CJumpDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_DXButton* b : {&m_btnFly, &m_btnCancel, &m_btnLeft, &m_btnRight, &m_btnUp, &m_btnDown}) b->Update(pElapsedMs);
  m_tgaFlyCursor.Update(pElapsedMs);
  const bool held = m_btnLeft.IsPressed() || m_btnRight.IsPressed() || m_btnUp.IsPressed() || m_btnDown.IsPressed();
  if (!held) {
    m_nHeldFrames = 0;
    return;
  }
  // Counts updates, not time, and starts again from 0 whenever no arrow button is held.
  if (++m_nHeldFrames < kHeldFrames) return;
  m_nHeldFrames = 0;
  ScrollView(m_btnLeft.IsPressed() ? -1 : m_btnRight.IsPressed() ? 1 : 0,
             m_btnUp.IsPressed() ? -1 : m_btnDown.IsPressed() ? 1 : 0);
}

void CJumpDialog::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : {&m_btnFly, &m_btnCancel, &m_btnLeft, &m_btnRight, &m_btnUp, &m_btnDown}) {
    // A button's command may have ended the dialog through Fly or Cancel; the remaining buttons
    // and keys must not act after that.
    if (m_bEndModal) return;
    b->ProcessMouse();
  }
  if (m_bEndModal || !g_pInput) return;
  // One direction a frame, in this order.
  if (g_pInput->IsKeyDown(DIK_LEFT))
    ScrollView(-1, 0);
  else if (g_pInput->IsKeyDown(DIK_RIGHT))
    ScrollView(1, 0);
  else if (g_pInput->IsKeyDown(DIK_UP))
    ScrollView(0, -1);
  else if (g_pInput->IsKeyDown(DIK_DOWN))
    ScrollView(0, 1);
}

void CJumpDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (PtInRect(&m_rcDisplay, *pPoint)) m_bPressed = 1;
}

void CJumpDialog::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonUp(pFlags, pPoint);
  // Cleared before any test, so that a press never outlives its release; a choice needs both on
  // the map.
  const bool pressed = m_bPressed;
  m_bPressed = 0;
  if (!pressed || !PtInRect(&m_rcDisplay, *pPoint)) return;
  if (QUARTERTREE* node = NodeAt(*pPoint)) {
    m_pChosenNode = node;
    // A node without a grid can still be chosen; it just has no name or picture to show.
    m_pChosenGrid = node->pGrid ? g_pMap->GetGridItem(node->pGrid->m_nChipId) : nullptr;
    m_txtName.SetText(m_pChosenGrid ? m_pChosenGrid->m_szName : "");
    m_btnFly.Enable(TRUE);
    m_bChosen = 1;
  } else {
    m_txtName.SetText("");
    m_pChosenNode = nullptr;
    m_pChosenGrid = nullptr;
    m_bChosen = 0;
  }
  AddDirtyRect(nullptr);
}

void CJumpDialog::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (NodeAt(*pPoint))
    SetFlyCursor();
  else
    SetNormalCursor();
}

void CJumpDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  Cancel();
}

void CJumpDialog::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_FLY: Fly(); return;
    case ID_CANCEL: Cancel(); return;
    case ID_LEFT: ScrollView(-1, 0); return;
    case ID_RIGHT: ScrollView(1, 0); return;
    case ID_UP: ScrollView(0, -1); return;
    case ID_DOWN: ScrollView(0, 1); return;
    default: return;
  }
}

void CJumpDialog::Fly() {
  // The fly button stays enabled after a click that clears the choice, so the choice is checked
  // here.
  if (!m_bChosen || !m_pChosenNode) return;
  const int r = plat::rand() % 100;
  // r runs from 0 to 99, so a chance of 70 succeeds for the 70 values 0 to 69; m_bSure overrides
  // the draw.
  const bool success = m_bSure || r < kChance[m_nDifficulty];
  // Set before a failure replaces m_pChosenNode, so it keeps the square the player asked for.
  g_pFlyTarget = m_pChosenNode;
  if (!success) {
    // The piece stays: it "flies" to the square it stands on.
    const CFloatSprite* piece = g_FSGroup.GetAt(0);
    m_pChosenNode = piece ? piece->m_qtCurGrid : nullptr;
  }
  FreeThumbnail();
  // A failed flight returns 0 just as a cancel does; they differ in g_pFlyTarget, which Cancel
  // clears.
  EndDialog(success ? 1 : 0);
}

void CJumpDialog::Cancel() {
  m_pChosenNode = nullptr;
  g_pFlyTarget = nullptr;
  FreeThumbnail();
  EndDialog(0);
}

// Fly and Cancel may already have freed the picture; both calls here do nothing when there is
// nothing left to undo.
void CJumpDialog::OnEndModal() {
  SetNormalCursor();
  FreeThumbnail();
  CDXDialog::OnEndModal();
}

// Frees through the map only if it is still the one that built the picture; after a map change the
// pointers are just dropped.
void CJumpDialog::FreeThumbnail() {
  if (m_pThumb && g_pMap && g_pMap == m_pThumbMap) g_pMap->FreeThumbnail();
  m_pThumb = nullptr;
  m_pThumbMap = nullptr;
}

void CJumpDialog::SetFlyCursor() {
  // The flag limits SetMouseShape to real changes, since OnMouseMove asks for the cursor on every
  // move.
  if (m_bFlyCursor || !g_pInput) return;
  g_pInput->SetMouseShape(&m_tgaFlyCursor, &kFlyHotSpot);
  m_bFlyCursor = 1;
}

void CJumpDialog::SetNormalCursor() {
  if (!m_bFlyCursor) return;
  m_bFlyCursor = 0;
  if (g_pInput) g_pInput->SetMouseShape(&g_MouseCursor, &kNormalHotSpot);
}

// ---------------------------------------------------------------------------
// Drawing

int CJumpDialog::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  for (C_DXButton* b : {&m_btnFly, &m_btnCancel, &m_btnLeft, &m_btnRight, &m_btnUp, &m_btnDown}) b->Draw();
  m_txtChance.Draw();
  m_txtName.Draw();
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (!back) return 0;
  if (m_bChosen && m_pChosenGrid) m_pChosenGrid->Draw(back, kChosenGridAt);
  if (m_pThumb) {
    // Only the part of the view that lies on the picture.
    RECT part{};
    const RECT picture{0, 0, m_nThumbWidth, m_nThumbHeight};
    if (IntersectRect(&part, &m_rcView, &picture)) {
      m_pThumb->SetSrcRect(&part);
      // The target shifts by whatever the clip cut from the view's left and top, so the picture
      // keeps its place on the display.
      m_pThumb->Draw(m_rcDisplay.left + part.left - m_rcView.left, m_rcDisplay.top + part.top - m_rcView.top, back);
      // The clip is taken off again because the picture is the map's, not this dialog's.
      m_pThumb->SetSrcRect(nullptr);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The flight failure notice

CFlyFaildDlg::~CFlyFaildDlg() = default;

BOOL CFlyFaildDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  auto* picture = new C_DXBitmap;
  picture->LoadFile("uidata\\pvd\\comm_dialog\\NFp01.bmp", FALSE);
  MoveTo(260, 170, TRUE);
  SetBackground(picture);
  Show(TRUE);
  m_bCreated = 1;
  return 1;
}

void CFlyFaildDlg::OnLButtonUp(UINT*, POINT*) { EndDialog(0); }
