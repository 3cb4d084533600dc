/*
 * Lets the player click one of four quadrants and ends the dialog with the person id tied to it.
 * The constructor settles which quadrants are available, from affection and the girl list or else
 * from the fallback allowance, which it may use up. Create only loads the pictures. Mouse moves
 * keep the hover and frame flags that Draw turns into portraits and a highlight, while a click
 * finds its quadrant by position and does not look at those flags.
 */
#include "screens/activity/SwitchScene.h"

#include <algorithm>
#include <string>

#include "data/MainNpcData.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "data/Switch.h"
#include "screens/activity/Heroines.h"

namespace {

constexpr const char* kSwitchSceneFolder = "uidata\\pvd\\SwitchScene_UI\\";

struct Quadrant {
  RECT area;
  int person;
  const char* sw;
  const char* portrait[2];  // available, not available
  POINT at;
};
// The row number is the quadrant number that also indexes the class's arrays and appears in
// kTestOrder, so the rows cannot be reordered alone. Neighbouring areas share the edges x = 400
// and y = 300; as Holds leaves out right and bottom edges, the point (400, 300) lies in row 3
// only.
constexpr Quadrant kQuadrant[CSwitchScene::kQuadrants] = {
    {{80, 60, 400, 300}, HEROINE_D, "D109", {"zr_xiaolin.bmp", "zr_xiaolin2.bmp"}, {224, 103}},
    {{400, 60, 720, 300}, HEROINE_B, "MB501x", {"zr_xiaowu.bmp", "zr_xiaowu2.bmp"}, {260, 143}},
    {{80, 300, 400, 540}, HEROINE_C, "C111", {"zr_xiaoya.bmp", "zr_xiaoya2.bmp"}, {266, 402}},
    {{400, 300, 720, 540}, HEROINE_A, "A108", {"zr_fenglin.bmp", "zr_fenglin2.bmp"}, {344, 395}},
};
// The order in which the quadrants are tested and their shades drawn.
constexpr int kTestOrder[CSwitchScene::kQuadrants] = {3, 0, 2, 1};

int g_nAllowance = 1;

bool Qualifies(int person) {
  return HeroineAffection(person) >= CSwitchScene::kQualifyingAffection && !g_MainNpc.IsInGirlList(person);
}

// Whether the point lies in the area: left and top edges inside, right and bottom not.
bool Holds(const RECT& area, POINT pt) {
  return pt.x >= area.left && pt.x < area.right && pt.y >= area.top && pt.y < area.bottom;
}

std::string SwitchScenePath(const char* file) { return std::string(kSwitchSceneFolder) + file; }

}  // namespace

int& SwitchSceneAllowance() { return g_nAllowance; }

int NoHeroineQualifies() {
  for (int person : {HEROINE_A, HEROINE_D, HEROINE_C, HEROINE_B})
    if (Qualifies(person)) return 0;
  return 1;
}

int CanSwitchScene() { return !NoHeroineQualifies() || g_nAllowance > 0 ? 1 : 0; }

CSwitchScene::CSwitchScene() {
  for (int q = 0; q < kQuadrants; ++q) {
    m_rcArea[q] = kQuadrant[q].area;
    m_aBlack[q].CreateEmpty(320, 240, m_rcArea[q].left, m_rcArea[q].top, 0);
    m_abAvailable[q] = Qualifies(kQuadrant[q].person) ? 1 : 0;
  }
  // With one qualifier, or with the allowance gone, the flags stand as tested and nothing is
  // spent.
  if (std::count(std::begin(m_abAvailable), std::end(m_abAvailable), 1) > 0 || g_nAllowance <= 0) return;
  // None qualifies: the fallback makes the most liked available, and is used up.
  int highest = 0;
  for (const Quadrant& q : kQuadrant) highest = std::max(highest, HeroineAffection(q.person));
  // Ties all become available: affections 120, 90, 120 and 40 open quadrants 0 and 2. The girl
  // list is not consulted here, so a person already in it can be opened too.
  for (int q = 0; q < kQuadrants; ++q) m_abAvailable[q] = HeroineAffection(kQuadrant[q].person) == highest ? 1 : 0;
  --g_nAllowance;
}

BOOL CSwitchScene::Create(int id, C_BaseWnd* notify, int x, int y) {
  LoadBackground("uidata\\pvd\\dig_resource_grid\\XX1.bmp");
  m_Panel.Create(SwitchScenePath("ditu.bmp").c_str(), m_ptOrigin.x, m_ptOrigin.y, FALSE);
  m_Frame.Create(SwitchScenePath("kuang.bmp").c_str(), 0, 0, FALSE);
  m_Frame.SetColorKey(m_ptOrigin.x + 100, m_ptOrigin.y + 100, TRUE);
  m_bFrameShown = 0;
  for (int q = 0; q < kQuadrants; ++q)
    for (int v = 0; v < 2; ++v) {
      C_DXBitmap& portrait = m_aPortrait[q][v];
      portrait.Create(SwitchScenePath(kQuadrant[q].portrait[v]).c_str(), kQuadrant[q].at.x, kQuadrant[q].at.y, FALSE);
      portrait.SetColorKey(0, 0, TRUE);
    }
  std::fill(std::begin(m_abHover), std::end(m_abHover), 0);
  return CUIDialog::Create(id, notify, x, y);
}

void CSwitchScene::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }
void CSwitchScene::ProcessMouse() { CDXDialog::ProcessMouse(); }

int CSwitchScene::Draw() {
  CDXDialog::Draw();
  m_Panel.Draw();
  const bool back = g_lpDD && g_lpDD->GetBackBuffer();
  // The shades go over the panel before the frame and the portraits, so neither is darkened.
  // Shades and frame blend into the back buffer and are left out while there is none.
  for (int q : kTestOrder)
    if (!m_abAvailable[q] && back) m_aBlack[q].DrawAlpha(g_lpDD->GetBackDesc(), 20);
  if (m_bFrameShown && back) m_Frame.DrawAlpha(g_lpDD->GetBackDesc(), 15);
  for (int q = 0; q < kQuadrants; ++q)
    if (m_abHover[q]) m_aPortrait[q][m_abAvailable[q] ? 0 : 1].Draw();
  return 0;
}

int CSwitchScene::QuadrantAt(POINT pt) {
  for (int q : kTestOrder)
    if (Holds(kQuadrant[q].area, pt)) return q;
  return -1;
}

void CSwitchScene::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!pPoint) return;
  const int hovered = QuadrantAt(*pPoint);
  if (hovered >= 0) {
    // The frame follows available quadrants only; over an unavailable one it stays as it was, and
    // it goes once the pointer is outside all four.
    if (m_abAvailable[hovered]) {
      if (!m_bFrameShown) m_Frame.Invalidate();
      m_bFrameShown = 1;
      m_Frame.MoveTo(m_rcArea[hovered].left, m_rcArea[hovered].top, TRUE);
    }
    if (!m_abHover[hovered]) AddDirtyRect(&m_rcArea[hovered]);
    m_abHover[hovered] = 1;
  } else if (m_bFrameShown) {
    m_bFrameShown = 0;
    m_Frame.Invalidate();
  }
  // This also runs with hovered at -1, which clears each flag still set; a quadrant is marked
  // dirty only when its flag changes.
  for (int q = 0; q < kQuadrants; ++q) {
    if (q == hovered || !m_abHover[q]) continue;
    m_abHover[q] = 0;
    AddDirtyRect(&m_rcArea[q]);
  }
}

void CSwitchScene::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (!pPoint) return;
  const int q = QuadrantAt(*pPoint);
  if (q < 0 || !m_abAvailable[q]) return;
  SetSwitchByName(kQuadrant[q].sw, 1);
  EndDialog(kQuadrant[q].person);
}

void CSwitchScene::SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }
