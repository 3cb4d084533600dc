// CSystemDialog, the in-game system menu the main board opens with Escape: save,
// new game, load, hot keys, help, exit and back, and two rows of seven lamps for
// the music and sound-effect volumes with a softer and a louder button each. It
// owns the save and load dialogs, the hot-key dialog and a confirmation box, runs
// modally and ends with what the board must do next:
//   30 leave the game for the title (confirmed), 31 saved, 32 new game
//   (confirmed), 33 load the slot in m_nLoadSlot, 35 back, -1 Escape or right click.
// Every volume change is stored in the registry at once.
#pragma once

#include "app/SaveLoadDialog.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "screens/activity/HotKeyDialog.h"
#include "ui/DXMessageBox.h"
#include "ui/UIDialog.h"

class CSystemDialog : public CDXDialog {
 public:
  enum {
    ID_EXIT = 30, ID_SAVE = 31, ID_NEWGAME = 32, ID_LOAD = 33, ID_HOTKEY = 34, ID_BACK = 35,
    ID_MUSIC_UP = 36, ID_MUSIC_DOWN = 37, ID_SOUND_UP = 38, ID_SOUND_DOWN = 39, ID_HELP = 40,
  };
  static constexpr int kButtons = 11;
  static constexpr int kLamps = 7;  // per row: levels 0 to 6
  static constexpr int kMaxLevel = kLamps - 1;

  // Takes the lamp levels from the volume settings (which it may pull into range).
  CSystemDialog();

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // A level of -1 is volume 0, a level L of 0 to 6 volume 70 + 5 L.
  static int VolumeOfLevel(int level);
  // The level of a stored volume. A volume below 70 becomes 0 and one above 100
  // becomes 100 (the setting itself changes).
  static int LevelOfVolume(int& volume);

  C_DXBitmap m_Panel;  // the translucent black panel behind the dialog
  C_DXButton m_aButton[kButtons];
  C_DXBitmap m_MusicLabel;
  C_DXBitmap m_SoundLabel;
  C_DXBitmap m_aMusicLamp[kLamps];
  C_DXBitmap m_aSoundLamp[kLamps];
  CDXMessageBox m_Confirm;
  CHotKeyDialog m_HotKey;
  CLoadDialog m_Load;
  CSaveDialog m_Save;
  int m_nMusicLevel = -1;
  int m_nSoundLevel = -1;
  int m_nLoadSlot = -1;

 private:
  // Asks the confirmation box with a text; ends with `code` on OK.
  void ConfirmAndEnd(UINT text, int code);
  // Runs a screen with this dialog hidden; its end code.
  int RunHidden(C_DXDialog& screen);
  // One step of a volume row; true when the level changed.
  bool StepLevel(int& level, int& volume, int delta);
  void ApplyMusicVolume();
  void ApplySoundVolume();
};
