// Standing in for the talk dialog, which the story presentation brings: the board
// empties it around the events it fires. The stand-in records "ClearContents" in
// the story stand-ins' log (StoryDialogLog); the talk dialog replaces this file pair.
#pragma once

class CTalkDialog {
 public:
  void ClearContents();
};

extern CTalkDialog g_TalkDialog;
