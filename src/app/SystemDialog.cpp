/*
 * Builds a modal menu from fixed picture positions and turns its button commands into an end code
 * for whoever runs it. Create lays out the pictures, ProcessMouse feeds the buttons, and their ids
 * come back through OnCommand, which opens a sub-dialog, ends the run or steps a volume. The two
 * lamp levels mirror the volume settings in g_docGame: the constructor reads them from there, and
 * StepLevel changes level and setting together. Draw then lights lamps from the levels alone.
 */
#include "app/SystemDialog.h"

#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"
#include "screens/activity/HelpDialog.h"

namespace {

constexpr int kSystemPanelLevel = 20;
constexpr const char* kStartFolder = "uidata\\pvd\\systerm_ui\\gamestart\\";
constexpr const char* kVolumeSound = "sound\\icon04.wav";

struct ButtonDef {
  int id;
  const char* picture;
  int x, y;
};
constexpr ButtonDef kButtonDefs[CSystemDialog::kButtons] = {
    {CSystemDialog::ID_SAVE, "icon-cunchu.bmp", 338, 256},
    {CSystemDialog::ID_NEWGAME, "icon-kaishi.bmp", 338, 217},
    {CSystemDialog::ID_LOAD, "icon-zai.bmp", 338, 296},
    {CSystemDialog::ID_HOTKEY, "icon-rejian.bmp", 338, 336},
    {CSystemDialog::ID_HELP, "help.bmp", 338, 376},
    {CSystemDialog::ID_EXIT, "icon-tuichu.bmp", 338, 417},
    {CSystemDialog::ID_BACK, "icon-fanhui-R.bmp", 587, 206},
    {CSystemDialog::ID_MUSIC_UP, "icon-jia.bmp", 382, 466},
    {CSystemDialog::ID_MUSIC_DOWN, "icon-jian.bmp", 241, 466},
    {CSystemDialog::ID_SOUND_UP, "icon-jia.bmp", 598, 466},
    {CSystemDialog::ID_SOUND_DOWN, "icon-jian.bmp", 457, 466},
};
constexpr int kMusicLampX = 259, kSoundLampX = 475, kLampStep = 18, kLampY = 468;

std::string StartPath(const char* name) { return std::string(kStartFolder) + name; }

// Relies on the four volume ids being consecutive, 36 to 39; ID_HELP at 40 must stay outside the
// range.
bool IsVolumeButton(int id) { return id >= CSystemDialog::ID_MUSIC_UP && id <= CSystemDialog::ID_SOUND_DOWN; }

}  // namespace

// Level -1 gives 0, level 0 gives 70 and level 6 gives 100, so the lowest lamp already stands for
// 70.
int CSystemDialog::VolumeOfLevel(int level) { return level < 0 ? 0 : 70 + 5 * level; }

// Division rounds down: a stored 83 becomes level 2 and stays 83 until a step is made, and a step
// up then stores 85.
int CSystemDialog::LevelOfVolume(int& volume) {
  if (volume < 70) {
    volume = 0;
    return -1;
  }
  if (volume > 100) volume = 100;
  return (volume - 70) / 5;
}

CSystemDialog::CSystemDialog() {
  m_nMusicLevel = LevelOfVolume(g_docGame.m_nMusicVolume);
  m_nSoundLevel = LevelOfVolume(g_docGame.m_nSoundVolume);
}

// The flag m_bCreated is set last, because Draw shows nothing until it is set.
BOOL CSystemDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXDialog::Create(id, notify, x, y);
  if (LoadBackground(StartPath("ditu.bmp"))) m_pBackground->SetColorKey(0, 0, TRUE);
  MoveTo(171, 181, TRUE);
  m_Panel.CreateEmpty(448, 296, 178, 189, RGB(0, 0, 0));
  // The text is a placeholder; ConfirmAndEnd sets the real one before each run.
  m_Confirm.CreateBox(0, this, 0, 0, "Temp", CDXMessageBox::TYPE_OKCANCEL);
  for (int i = 0; i < kButtons; ++i) {
    const ButtonDef& d = kButtonDefs[i];
    C_DXButton& b = m_aButton[i];
    b.CreateButton(d.id, this, d.x, d.y, StartPath(d.picture).c_str(), FALSE);
    b.SetColorKey(TRUE, 0, 0);
    if (IsVolumeButton(d.id)) b.SetSelfSound(kVolumeSound, kVolumeSound);
  }
  m_MusicLabel.Create(StartPath("yinyue.bmp").c_str(), 187, 459, FALSE);
  m_SoundLabel.Create(StartPath("yinxiao.bmp").c_str(), 403, 459, FALSE);
  for (int i = 0; i < kLamps; ++i) {
    m_aMusicLamp[i].Create(StartPath("deng.bmp").c_str(), kMusicLampX + kLampStep * i, kLampY, FALSE);
    m_aSoundLamp[i].Create(StartPath("deng.bmp").c_str(), kSoundLampX + kLampStep * i, kLampY, FALSE);
    m_aMusicLamp[i].SetColorKey(0, 0, TRUE);
    m_aSoundLamp[i].SetColorKey(0, 0, TRUE);
  }
  m_bCreated = 1;
  return 1;
}

void CSystemDialog::ProcessMouse() {
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    EndDialog(-1);
    return;
  }
  CDXDialog::ProcessMouse();
  for (C_DXButton& b : m_aButton) {
    // A button's command can end the dialog, so the flag is tested before each button and the
    // remaining ones get no input after that.
    if (m_bEndModal) return;
    b.ProcessMouse();
  }
}

void CSystemDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  EndDialog(-1);
}

// The panel is blended first so that the background, buttons and lamps lie over it. A row at level
// 2 lights three lamps, and one at -1 lights none.
int CSystemDialog::Draw() {
  if (!m_bCreated || !m_bVisible) return 0;
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_Panel.DrawAlpha(g_lpDD->GetBackDesc(), kSystemPanelLevel);
  CDXDialog::Draw();
  for (C_DXButton& b : m_aButton) b.Draw();
  m_MusicLabel.Draw();
  m_SoundLabel.Draw();
  for (int i = 0; i <= m_nMusicLevel && i < kLamps; ++i) m_aMusicLamp[i].Draw();
  for (int i = 0; i <= m_nSoundLevel && i < kLamps; ++i) m_aSoundLamp[i].Draw();
  return 0;
}

void CSystemDialog::ConfirmAndEnd(UINT text, int code) {
  m_Confirm.SetText(LoadResString(text));
  if (m_Confirm.DoModal() == CDXMessageBox::ID_OK) EndDialog(code);
}

// The dialog is visible again before the caller looks at the code, so a cancelled sub-dialog
// simply returns to the menu.
int CSystemDialog::RunHidden(C_DXDialog& screen) {
  Show(FALSE);
  screen.Create(0, this, 0, 0);
  const int code = screen.DoModal();
  Show(TRUE);
  return code;
}

// A step past either end returns false and leaves level and volume untouched. Stepping down from
// level 0 takes the volume from 70 straight to 0.
bool CSystemDialog::StepLevel(int& level, int& volume, int delta) {
  const int next = level + delta;
  if (next < -1 || next > kMaxLevel) return false;
  level = next;
  volume = VolumeOfLevel(level);
  return true;
}

void CSystemDialog::ApplyMusicVolume() { g_BGWavePlayer.SetVolume(g_docGame.m_nMusicVolume); }

// The buttons' two sounds are shared static pointers and may be null. They are handed the address
// of the setting, not its value.
void CSystemDialog::ApplySoundVolume() {
  if (C_DXButton::m_pHoverSound) C_DXButton::m_pHoverSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  if (C_DXButton::m_pClickSound) C_DXButton::m_pClickSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
}

void CSystemDialog::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  bool changed = false;
  switch (id) {
    case ID_EXIT:
      ConfirmAndEnd(66, ID_EXIT);
      return;
    case ID_NEWGAME:
      ConfirmAndEnd(67, ID_NEWGAME);
      return;
    case ID_SAVE:
      if (RunHidden(m_Save) == CSlotDialog::ID_OK) EndDialog(ID_SAVE);
      return;
    case ID_LOAD:
      if (RunHidden(m_Load) == 1) {
        // The slot is stored before the run ends, since the caller needs it together with ID_LOAD.
        m_nLoadSlot = m_Load.m_nSelected;
        EndDialog(ID_LOAD);
      }
      return;
    case ID_HOTKEY:
      RunHidden(m_HotKey);
      return;
    case ID_HELP: {
      CHelpDialog help;
      RunHidden(help);
      return;
    }
    case ID_BACK:
      EndDialog(ID_BACK);
      return;
    case ID_MUSIC_UP:
    case ID_MUSIC_DOWN:
      changed = StepLevel(m_nMusicLevel, g_docGame.m_nMusicVolume, id == ID_MUSIC_UP ? 1 : -1);
      if (changed) ApplyMusicVolume();
      break;
    case ID_SOUND_UP:
    case ID_SOUND_DOWN:
      changed = StepLevel(m_nSoundLevel, g_docGame.m_nSoundVolume, id == ID_SOUND_UP ? 1 : -1);
      if (changed) ApplySoundVolume();
      break;
    default:
      return;
  }
  // Only the volume cases get this far; a press at the end of a row neither saves nor redraws.
  if (!changed) return;
  g_docGame.SaveSettings();
  AddDirtyRect(nullptr);
}
