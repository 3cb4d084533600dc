/*
 * Lets the player open one of three boxes, with the chance drawn at the click. While m_nState is
 * 1, Update has Hover track the box under the mouse and switch the cursor, and m_bHand then
 * decides whether a click counts as a pick. Pick moves to state 10, the next Update announces the
 * outcome and goes to 20, and a further click ends the game. The spirit runs independently of
 * these states: FollowMouse sets its column and the timer its height.
 */
#include "games/event/Treasure.h"

#include <string>

#include "services/BeginData.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "platform/Rand.h"

namespace {

const std::string kTreasureFolder = "UIData\\zoq\\treasure\\";
constexpr const char* kHandCursor = "Data\\mouse\\mouse002_48.flk";
constexpr const char* kNormalCursor = "Data\\mouse\\mouse001_48.flk";
constexpr POINT kCursorHotSpot{6, 7};
constexpr POINT kBoxAt[3] = {{140, 180}, {330, 180}, {520, 180}};
constexpr int kBobStep = 5;
constexpr int kBobSteps = 5;

enum : UINT { TREASURE_TEXT_OPENING = 804, TEXT_EMPTY = 805, TEXT_FOUND = 806 };

std::string TreasurePath(const char* name) { return kTreasureFolder + name; }

}  // namespace

// Does nothing when the normal cursor is already in place.
CTreasure::~CTreasure() { HandCursor(FALSE); }

BOOL CTreasure::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  for (int i = 0; i < 3; ++i) {
    m_aBox[i].Load(TreasurePath("normal.tgl").c_str(), FALSE);
    m_aBox[i].MoveTo(kBoxAt[i].x, kBoxAt[i].y, FALSE);
  }
  m_Spirit.Load(TreasurePath("spirit.tgl").c_str(), FALSE);
  m_Spirit.MoveTo(100, 60, FALSE);
  m_Spirit.Play();
  // The same animation loaded mirrored. Both copies play all the time and FollowMouse shows one of
  // them, so turning round needs no reload.
  m_MirrorSpirit.Load(TreasurePath("spirit.tgl").c_str(), TRUE);
  m_MirrorSpirit.MoveTo(100, 60, FALSE);
  m_MirrorSpirit.Play();
  m_MirrorSpirit.Show(FALSE);
  CreateLabel(TREASURE_TEXT_OPENING, 24);
  m_Label.SetLineSpace(10);
  m_BobTimer.Create(TIMER_BOB, this, 60, TRUE);
  m_BoxSound.Init(0, &g_DXSound, this);
  m_BoxSound.SetVolume(g_docGame.m_nSoundVolume);
  m_BoxSound.LoadSound("sound\\xiangzi01.wav", 0);
  m_nState = 1;
  return 1;
}

void CTreasure::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_Spirit.Update(pElapsedMs);
  m_MirrorSpirit.Update(pElapsedMs);
  m_BobTimer.Update(pElapsedMs);
  FollowMouse();
  switch (m_nState) {
    case 1: Hover(); break;
    case 10:
      if (m_bFound) {
        SetLabel(TEXT_FOUND);
        SetResult("choubaowu01");
      } else {
        SetLabel(TEXT_EMPTY);
      }
      m_nState = 20;
      break;
    case 20: ShowPush(TRUE); break;
    default: break;
  }
}

// The spirit looks towards the mouse and stands above it.
void CTreasure::FollowMouse() {
  const int mx = EventGameMousePoint().x;
  // Compared before the move below, as afterwards the two positions are equal. When the mouse
  // stands still, the spirit keeps the side it last faced.
  if (m_Spirit.GetX() > mx) {
    m_MirrorSpirit.Show(TRUE);
    m_Spirit.Show(FALSE);
  } else if (m_Spirit.GetX() < mx) {
    m_Spirit.Show(TRUE);
    m_MirrorSpirit.Show(FALSE);
  }
  m_Spirit.MoveTo(mx, m_Spirit.GetY(), TRUE);
  // BobStep changes the height of m_Spirit alone; the mirrored copy takes it over here.
  m_MirrorSpirit.MoveTo(m_Spirit.GetX(), m_Spirit.GetY(), TRUE);
}

void CTreasure::Hover() {
  const POINT pt = EventGameMousePoint();
  bool over = false;
  for (int i = 0; i < 3; ++i) {
    RECT bounds;
    m_aBox[i].GetBounds(&bounds);
    if (!PtInRect(&bounds, pt)) continue;
    // m_nBox keeps the last box after the mouse has left it, so it does not tell whether the mouse
    // is over a box; m_bHand does.
    m_nBox = i + 1;
    over = true;
  }
  HandCursor(over);
}

void CTreasure::Pick() {
  // The draw does not depend on the box chosen: one result in three wins, and the picked box then
  // shows the matching picture.
  const bool found = plat::rand() % 3 == 0;
  if (found) m_bFound = 1;
  if (m_nBox >= 1 && m_nBox <= 3)
    m_aBox[m_nBox - 1].Load(TreasurePath(found ? "item.tgl" : "null.tgl").c_str(), FALSE);
  // Clears m_bHand, and Hover no longer runs once state 1 is left, so a second box cannot be
  // opened.
  HandCursor(FALSE);
  m_nState = 10;
  m_BoxSound.Play(FALSE, FALSE);
}

void CTreasure::BobStep() {
  // Five ticks move the spirit 5 pixels each, and the sixth only turns it round. From a height of
  // 60 it goes down to 85 and back, at 60 ms a tick.
  if (m_nBob < kBobSteps) {
    m_Spirit.MoveTo(m_Spirit.GetX(), m_Spirit.GetY() + (m_nBobDir == 0 ? kBobStep : -kBobStep), TRUE);
    ++m_nBob;
    return;
  }
  m_nBob = 0;
  m_nBobDir = m_nBobDir == 0 ? 1 : 0;
}

void CTreasure::HandCursor(BOOL bOn) {
  // Hover calls this on every update, so an unchanged state must return before the cursor is
  // loaded again. Comparing with 0 lets any nonzero BOOL count as on.
  if ((bOn != 0) == (m_bHand != 0)) return;
  g_MouseCursor.Load(bOn ? kHandCursor : kNormalCursor, FALSE);
  if (bOn) g_MouseCursor.SetPlayFlags(IMAGELIST_LOOP);
  g_MouseCursor.Play();
  if (g_pInput) {
    g_pInput->SetMouseShape(&g_MouseCursor, &kCursorHotSpot);
    // Draws the new shape at once, with no time passed for its animation.
    int elapsed = 0;
    g_pInput->DrawMouseShape(&elapsed);
  }
  m_bHand = bOn ? 1 : 0;
}

int CTreasure::Draw() {
  if (!DrawStage()) return 0;
  m_Spirit.Draw();
  m_MirrorSpirit.Draw();
  for (C_DXTGA& box : m_aBox) box.Draw();
  m_Label.Draw();
  return 0;
}

void CTreasure::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  // This test has to come before Pick, which sets state 10; the other way round, the click that
  // opens a box would also end the game.
  if (m_nState >= 10) EndGame();
  if (m_bHand) Pick();
}

void CTreasure::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID == TIMER_BOB) BobStep();
}
