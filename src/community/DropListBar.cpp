/*
 * Makes a drop list's scroll bar and keeps pinned arrows at fixed offsets from it through every
 * move.
 */
#include "community/DropListBar.h"

#include "engine/DXButton.h"
#include "engine/DXListBox.h"

BOOL CDropListScrollBar::MoveTo(int x, int y, BOOL bInvalidate) {
  const BOOL moved = C_DXScrollBar::MoveTo(x, y, bInvalidate);
  // Follows the base move, so a pinned arrow ends at its own offset; one without an offset is left
  // alone.
  if (m_UpOffset) GetPrevButton()->MoveTo(x + m_UpOffset->x, y + m_UpOffset->y, TRUE);
  if (m_DownOffset) GetNextButton()->MoveTo(x + m_DownOffset->x, y + m_DownOffset->y, TRUE);
  return moved;
}

void CDropListScrollBar::PinArrows(std::optional<POINT> up, std::optional<POINT> down) {
  const auto offset = [this](std::optional<POINT> at) -> std::optional<POINT> {
    if (!at) return std::nullopt;
    // A bar at (196, 60) with an arrow at (196, 80) stores (0, 20).
    return POINT{at->x - GetX(), at->y - GetY()};
  };
  m_UpOffset = offset(up);
  m_DownOffset = offset(down);
  MoveTo(GetX(), GetY(), FALSE);
}

CDropListScrollBar* AttachDropListBar(C_DXListBox& list, const DropListBar& bar) {
  auto* made = new CDropListScrollBar;
  made->Create(bar.id, &list, bar.at.x, bar.at.y, FALSE);
  made->SetButtonImages(bar.up, bar.down);
  // Sized before the list takes it, so that the rows leave the bar its width.
  made->SetSize(bar.size.cx > 0 ? bar.size.cx : made->GetPrevButton()->GetSize().cx, bar.size.cy);
  list.SetScrollBar(made);
  // Comes after SetScrollBar, so the offsets are measured from where the list put the bar.
  made->PinArrows(bar.upAt, bar.downAt);
  return made;
}
