/*
 * Builds, moves and draws the background that the event mini-games share, and gives them helpers
 * for buttons, label, result and closing. CAccident scrolls through its own timer: Update feeds
 * it, and its ticks go through OnTimer to ScrollStep. A game derived from CEventGame has to pass
 * Update on to m_Stage itself, and to draw its own pictures, m_Label included, after DrawStage has
 * put the wallpaper down.
 */
#include "games/event/Accident.h"

#include "data/LanguageText.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "data/Switch.h"

namespace {

constexpr const char* kWallpaper = "UIData\\zoq\\bg.bmp";
constexpr const char* kTalkBox = "UIData\\zoq\\duihuakuang.tgl";
constexpr const char* kFrame = "uidata\\zoq\\guess\\kuang.tgl";
constexpr const char* kPush = "UIData\\zoq\\push.flc";
constexpr unsigned kAccidentScrollMs = 80;

// A COLORREF holds blue in its high colour byte, so this is red 0, green 127, blue 255.
constexpr COLORREF kLabelColour = 0x00FF7F00;

}  // namespace

CAccident::~CAccident() = default;

POINT CAccident::GridPlace(int tile) {
  // Column 0 starts one tile left of the edge, which leaves room to drift right. Tile 7 is column
  // 1, row 2 and lies at (0, 300).
  return POINT{-kPitch + kPitch * (tile / kRows), kPitch * (tile % kRows)};
}

BOOL CAccident::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_BaseWnd::Create(id, notify, x, y);
  for (int i = 0; i < kTiles; ++i) {
    const POINT at = GridPlace(i);
    m_aTile[i].Create(kWallpaper, at.x, at.y, FALSE);
  }
  m_Frame.Load(kFrame, FALSE);
  m_Frame.MoveTo(40, 38, FALSE);
  m_TalkBox.Load(kTalkBox, FALSE);
  m_TalkBox.MoveTo(40, 400, FALSE);
  m_ScrollTimer.Create(kScrollTimer, this, kAccidentScrollMs, TRUE);
  m_ScrollTimer.Resume();
  m_Push.Load(kPush, FALSE);
  m_Push.SetNotifyWnd(this);
  m_Push.SetPlayFlags(IMAGELIST_LOOP);
  m_Push.MoveTo(695, 513, FALSE);
  m_Push.Play();
  // The animation already loops while hidden, so a game only has to call ShowPush.
  m_Push.Show(FALSE);
  return 1;
}

void CAccident::Update(int* pElapsedMs) {
  C_BaseWnd::Update(pElapsedMs);
  m_ScrollTimer.Update(pElapsedMs);
  m_Push.Update(pElapsedMs);
}

int CAccident::Draw() {
  if (!m_bVisible) return 0;
  for (C_DXBitmap& tile : m_aTile) tile.Draw();
  m_Frame.Draw();
  m_TalkBox.Draw();
  m_Push.Draw();
  return 0;
}

void CAccident::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID == kScrollTimer) ScrollStep();
}

void CAccident::ScrollStep() {
  // After 149 steps tile 0 stands at (-1, -149). One more step would shift the grid by a full tile
  // of 150 pixels, which looks the same as the starting grid, so the reset takes that step's place
  // and no jump shows.
  if (m_aTile[0].GetX() == -1) {
    for (int i = 0; i < kTiles; ++i) {
      const POINT at = GridPlace(i);
      m_aTile[i].MoveTo(at.x, at.y, TRUE);
    }
    return;
  }
  for (C_DXBitmap& tile : m_aTile) tile.MoveTo(tile.GetX() + 1, tile.GetY() - 1, TRUE);
}

// ---------------------------------------------------------------------------

BOOL CEventGame::CreateStage(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  return m_Stage.Create(1, this, 0, 0);
}

void CEventGame::CreateButton(C_DXButton& button, int id, int x, int y, const char* picture) {
  button.CreateButton(id, this, x, y, picture, FALSE);
  button.SetColorKey(TRUE, 0, 0);
}

void CEventGame::CreateLabel(UINT text, int fontHeight) {
  m_Label.Create(LoadResString(text).c_str(), 600, 200, 0, 0, 0, nullptr);
  m_Label.MoveTo(100, 380, TRUE);
  m_Label.SetTextColor(kLabelColour);
  m_Label.SetFont("Arial", 700, fontHeight, 0);
}

void CEventGame::SetLabel(UINT text) { m_Label.SetText(LoadResString(text).c_str()); }

void CEventGame::SetResult(const char* name) { SetSwitchByName(name, 1); }

bool CEventGame::DrawStage() {
  if (!m_bVisible) return false;
  CDXDialog::Draw();
  m_Stage.Draw();
  return true;
}

void CEventGame::EndGame() {
  EndDialog(1);
  AddDirtyRect(nullptr);
}

POINT EventGameMousePoint() { return g_pInput ? g_pInput->GetCursorPos() : POINT{-1, -1}; }
