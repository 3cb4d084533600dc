// CShowGirlFriendDlg: the choice dialog restyled as a small box: a smaller frame,
// other colours and a smaller choice area, drawn over a dimmed panel. It is run
// like the choice dialog (Create, then Choose with the texts); nothing in the game
// runs it.
#pragma once

#include "engine/DXBitmap.h"
#include "event/ChooseDialog.h"

class CShowGirlFriendDlg : public CChooseDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int Draw() override;

  C_DXBitmap& GetDimmer() { return m_Dimmer; }
  const RECT& GetChoiceArea() const { return m_rcArea; }
  C_DXTGA& GetFrame() { return m_Frame; }

 private:
  C_DXBitmap m_Dimmer;
};
