// The scroll bar of a community dialog's drop list (a name, a star sign, a chat
// room's choice): made with its two arrow pictures at the size the dialog gives it,
// and handed to the list, which stands it at its right edge. Where the dialog shows
// an arrow somewhere other than the bar's own places for it (its top and its foot),
// the arrow keeps that place, measured from the bar, through every later layout of
// the list: a row added, or the box opening the list above or below itself.
#pragma once

#include <optional>

#include "engine/DXScrollBar.h"

class C_DXListBox;

struct DropListBar {
  int id;
  POINT at;
  SIZE size;  // a width of 0 takes the arrows' width
  const char* up;
  const char* down;
  std::optional<POINT> upAt, downAt;  // on the screen, once the box has taken the list
};

// A bar whose arrows stand at fixed offsets from it.
class CDropListScrollBar : public C_DXScrollBar {
 public:
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  // The arrows to these places on the screen, kept from now on as offsets from the bar.
  void PinArrows(std::optional<POINT> up, std::optional<POINT> down);

 private:
  std::optional<POINT> m_UpOffset, m_DownOffset;
};

// Call once the box holds the list, so that the arrows' places are where it shows them.
CDropListScrollBar* AttachDropListBar(C_DXListBox& list, const DropListBar& bar);
