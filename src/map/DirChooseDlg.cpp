#include "map/DirChooseDlg.h"

#include <cstdio>

#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/MapGeometry.h"
#include "map/ZRMap.h"

namespace {

constexpr const char* kArrowFile[4] = {"Data\\arrow\\AR-left.FLC", "Data\\arrow\\AR-right2.FLC",
                                       "Data\\arrow\\AR-left2.FLC", "Data\\arrow\\AR-right.FLC"};
constexpr POINT kWayOffset[4] = {{119, 16}, {-80, 16}, {40, -47}, {-6, -47}};
constexpr int kButtonWidth = 45, kButtonHeight = 25;
constexpr int kEdgeScroll = 8;

}  // namespace

CDXDirChooseDlg::CDXDirChooseDlg(int mask) : m_nMask(mask) {}

CDXDirChooseDlg::~CDXDirChooseDlg() = default;

POINT CDXDirChooseDlg::WayPosition(POINT anchor, int dir) {
  return POINT{anchor.x - kWayOffset[dir].x, anchor.y - kWayOffset[dir].y};
}

BOOL CDXDirChooseDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_ptAnchor = POINT{x, y};
  for (int dir = 0; dir < 4; ++dir) {
    if (!(m_nMask & (1 << dir))) continue;
    const POINT at = WayPosition(m_ptAnchor, dir);
    m_apButton[dir] = std::make_unique<C_DXButton>();
    m_apButton[dir]->CreateText(1 << dir, this, at.x, at.y, "", kButtonWidth, kButtonHeight, FALSE);
    auto arrow = std::make_unique<C_DXPlayer>();
    if (!arrow->Load(kArrowFile[dir], FALSE)) {
      char line[128];
      std::snprintf(line, sizeof line, "can not load file \"%s\"", kArrowFile[dir]);
      WriteRunLogLine(line);
      continue;
    }
    arrow->SetArea(&g_MapViewRect);
    arrow->Stop();
    arrow->Play();
    arrow->MoveTo(at.x, at.y, TRUE);
    m_apArrow[dir] = std::move(arrow);
  }
  if (g_pMap) g_pMap->m_bScrollEnabled = TRUE;
  return CUIDialog::Create(id, notify, x, y);
}

void CDXDirChooseDlg::PlaceWays() {
  for (int dir = 0; dir < 4; ++dir) {
    const POINT at = WayPosition(m_ptAnchor, dir);
    if (m_apArrow[dir]) m_apArrow[dir]->MoveTo(at.x, at.y, TRUE);
    if (m_apButton[dir]) m_apButton[dir]->MoveTo(at.x, at.y, TRUE);
  }
}

void CDXDirChooseDlg::MoveBy(int dx, int dy) {
  m_ptAnchor.x += dx;
  m_ptAnchor.y += dy;
  PlaceWays();
}

void CDXDirChooseDlg::Update(int* pElapsedMs) {
  for (auto& arrow : m_apArrow)
    if (arrow) arrow->Update(pElapsedMs);
  for (auto& button : m_apButton)
    if (button) button->Update(pElapsedMs);
}

void CDXDirChooseDlg::ProcessMouse() {
  for (auto& button : m_apButton)
    if (button) button->ProcessMouse();
  CDXDialog::ProcessMouse();
}

int CDXDirChooseDlg::Draw() {
  for (auto& arrow : m_apArrow)
    if (arrow) arrow->Draw();
  return 0;
}

void CDXDirChooseDlg::OnMouseMove(UINT*, POINT* pPoint) {
  if (!g_pMap || !g_pMap->m_bScrollEnabled) return;
  int dx = 0, dy = 0;
  if (pPoint->x == 0) dx = -kEdgeScroll;
  if (pPoint->x >= g_rcScreen.right - 1) dx = kEdgeScroll;
  if (pPoint->y == 0) dy = -kEdgeScroll;
  if (pPoint->y >= g_rcScreen.bottom - 1) dy = kEdgeScroll;
  if (dx == 0 && dy == 0) return;
  POINT applied{0, 0};
  g_pMap->ScrollBy(&applied, dx, dy);
  if (applied.x != 0 || applied.y != 0) MoveBy(-applied.x, -applied.y);
}

void CDXDirChooseDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id != 1 && id != 2 && id != 4 && id != 8) return;
  if (g_pMap) {
    if (const CFloatSprite* piece = g_FSGroup.GetAt(0)) g_pMap->CenterOn(piece->ItemPos(), TRUE);
    g_pMap->m_bScrollEnabled = TRUE;
  }
  EndDialog(id);
}
