// Standing in for the card library CGatherRoom of the character screens, which a
// later subsystem brings: its constructor reads the card lists, Create(id, notify
// window, x, y) builds the screen, DoModal runs it and answers its end code (0
// from its return button), and destroying it frees the lists. The stand-in
// records "construct", "create <id>", "run" and "destroy" and ends its run at
// once with the scripted code; the character screens replace this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CGatherRoom : public CDXDialog {
 public:
  CGatherRoom();
  ~CGatherRoom() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int DoModal() override;
};

// Stand-in record of the calls, and the code the next runs end with (0).
std::vector<std::string>& GatherRoomLog();
void SetGatherRoomResult(int code);
