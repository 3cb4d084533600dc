/*
 * Runs modal pictures over the board: a map with the player's place, a stage picture, a level-up
 * animation and a timed notice. Create or Setup loads the pictures and places them by the size of
 * g_rcScreen; DoModal then loops, with Update moving things on and Draw painting them, until a
 * key, a mouse release, a timer or an animation's end report calls EndDialog. What is shown
 * follows globals such as g_MainNpc and g_pMap, read while the dialog is being made, so these must
 * be up to date before Create.
 */
#include "app/BoardPopups.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "services/BeginData.h"
#include "app/MainProc.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "event/SceneChange.h"
#include "map/ZRMap.h"
#include "platform/KeyCodes.h"

namespace {

int PopupScreenWidth() { return g_rcScreen.right - g_rcScreen.left; }
int PopupScreenHeight() { return g_rcScreen.bottom - g_rcScreen.top; }

// The corner that centres a w by h picture on the screen.
POINT Centred(int w, int h) { return POINT{(PopupScreenWidth() - w) / 2, (PopupScreenHeight() - h) / 2}; }

// Compares DirectInput scan codes, not virtual-key codes; the two sets number the keys
// differently.
bool IsCloseKey(UINT key) {
  return key == DIK_ESCAPE || key == DIK_RETURN || key == DIK_SPACE || key == DIK_NUMPADENTER;
}

// Loads the file on each call, so the buffer need not hold it beforehand. A null buffer means no
// sound and no error.
void PlayShared(C_DXSoundBuffer* sound, const char* file) {
  if (!sound) return;
  sound->LoadSound(file, 0);
  sound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound->Play(FALSE, FALSE);
}

}  // namespace

// ---------------------------------------------------------------------------
// CMapDialog

POINT CMapDialog::ArrowPlace(POINT player, SIZE thumbnail, int arrowWidth, int pass) {
  struct Shift {
    // dy is subtracted from the height, so a larger dy puts the arrow higher.
    int dx, dy;
  };
  Shift s{4, 13};
  switch (pass) {
    case 0: s = {5, 13}; break;
    case 1: s = {-2, 15}; break;
    case 2: s = {3, 13}; break;
    case 3: s = {0, 13}; break;
    case 4: s = {14, 13}; break;
    case 22: case 23: case 24: case 25: s = {8, 13}; break;
    default: break;
  }
  // Scales from thumbnail to screen, multiplying before the integer division to keep precision.
  // With an 800 by 600 screen, a 200 by 150 thumbnail, the player at (50, 75), an arrow 10 wide
  // and pass 0: x = 800 * 80 / 200 + 5 = 325 and y = 600 * 75 / 150 - 13 = 287. Neither side of
  // the thumbnail may be 0.
  return POINT{PopupScreenWidth() * (player.x + 3 * arrowWidth) / thumbnail.cx + s.dx,
               PopupScreenHeight() * player.y / thumbnail.cy - s.dy};
}

BOOL CMapDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  MoveTo(0, 0, FALSE);
  SetSize(PopupScreenWidth(), PopupScreenHeight());
  // Drops the picture of an earlier Create, which would otherwise still be drawn when there is no
  // map now.
  m_pPicture.reset();
  SIZE thumbSize{0, 0};
  POINT player{0, 0};
  if (C_DibBmp* thumb = g_pMap ? g_pMap->BuildThumbnail() : nullptr) {
    // The thumbnail stays the map's own, so its size, the player's point and the stretched copy
    // are all taken before FreeThumbnail below.
    thumbSize = SIZE{thumb->GetWidth(), thumb->GetHeight()};
    player = g_pMap->m_ptThumbPlayer;
    auto picture = std::make_unique<C_DibBmp>();
    // If the surface can't be made, m_pPicture stays null and Draw leaves it out, but the arrow is
    // still placed, since thumbSize is already set.
    if (picture->CreateSurface(PopupScreenWidth(), PopupScreenHeight())) {
      thumb->SetSrcRect(nullptr);
      thumb->StretchTo(0, 0, PopupScreenWidth(), PopupScreenHeight(), picture->GetSurface(), FALSE);
      m_pPicture = std::move(picture);
    }
    g_pMap->FreeThumbnail();
  }

  m_flicArrow.SetNotifyWnd(this);
  m_flicArrow.Load(kArrow, FALSE);
  m_flicArrow.SetPlayFlags(IMAGELIST_LOOP);
  m_flicArrow.Stop();
  m_flicArrow.Play();
  // Without a thumbnail there is no place for the arrow (nor a picture under it).
  if (thumbSize.cx > 0 && thumbSize.cy > 0) {
    const POINT at = ArrowPlace(player, thumbSize, m_flicArrow.GetFrameWidth(), g_MainNpc.m_nPassType);
    m_flicArrow.MoveTo(at.x, at.y, FALSE);
  } else {
    m_flicArrow.Show(FALSE);
  }
  return CUIDialog::Create(id, notify, x, y);
}

int CMapDialog::DoModal() {
  BeginSceneExchange();
  if (g_pMainProc) g_pMainProc->Show(FALSE);
  C_DXDialog::DoModal();
  // Undoes the Show(FALSE) above; an early return added between the two would leave the board
  // hidden.
  if (g_pMainProc) g_pMainProc->Show(TRUE);
  return 0;
}

void CMapDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_flicArrow.Update(pElapsedMs);
}

int CMapDialog::Draw() {
  CDXDialog::Draw();
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (m_pPicture && back && !IsRectEmpty(&g_rcDirty)) {
    // The picture is as large as the screen and starts at (0, 0), so one rectangle serves as
    // source and target: a dirty area at (100, 50) is copied from (100, 50). The source rectangle
    // is cleared again afterwards.
    RECT part = g_rcDirty;
    m_pPicture->SetSrcRect(&part);
    m_pPicture->DrawClipped(part.left, part.top, back, &g_rcScreen, FALSE);
    m_pPicture->SetSrcRect(nullptr);
  }
  m_flicArrow.Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// CDialogActInfor

const char* CDialogActInfor::PictureOf(int pass) {
  // The file can't be worked out from the number: pass 4 takes s006b, and 23 and 24 take the _3
  // and _2 files in that order.
  switch (pass) {
    case 0: return "s001b.bmp";
    case 1: return "s002b.bmp";
    case 2: return "s003b.bmp";
    case 3: return "s004b.bmp";
    case 4: return "s006b.bmp";
    case 22: return "s005_1b.bmp";
    case 23: return "s005_3b.bmp";
    case 24: return "s005_2b.bmp";
    case 25: return "s005_4b.bmp";
    default: return "";
  }
}

BOOL CDialogActInfor::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  const std::string name = PictureOf(g_MainNpc.m_nPassType);
  if (!name.empty() && m_bmpStage.Create((std::string(kFolder) + name).c_str(), 0, 0, FALSE))
    m_bmpStage.SetColorKey(0, 0, TRUE);
  // The dialog fills the screen from (0, 0), so the picture's centred place needs no further
  // offset.
  SetSize(PopupScreenWidth(), PopupScreenHeight());
  const SIZE size = m_bmpStage.GetSize();
  const POINT at = Centred(size.cx, size.cy);
  m_bmpStage.MoveTo(at.x, at.y, FALSE);
  MoveTo(0, 0, FALSE);
  return 1;
}

// The board beneath is drawn again every frame.
void CDialogActInfor::Update(int*) { AddDirtyRect(nullptr); }

int CDialogActInfor::Draw() {
  CDXDialog::Draw();
  if (m_bVisible) m_bmpStage.Draw();
  return 0;
}

void CDialogActInfor::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (IsCloseKey(*pKey)) EndDialog(1);
}

// ---------------------------------------------------------------------------
// CLVUPDialog

namespace {

// Indexed by m_nKind, so the rows must keep the order of KIND_LEVEL, KIND_STAGE and KIND_JOB.
struct LevelUpFiles {
  const char* caption;
  const char* main;
  const char* sound;
};
constexpr LevelUpFiles kLevelUpFiles[3] = {
    {"UIData\\trw\\lvup1.tgl", "UIData\\trw\\lvup.tgl", "sound\\fight\\lvup.wav"},
    {"UIData\\trw\\shengji1.tgl", "UIData\\trw\\shengji.tgl", "sound\\fight\\shengji.wav"},
    {"UIData\\trw\\zhuanzhi1.tgl", "UIData\\trw\\zhuanzhi.tgl", "sound\\fight\\zhuanzhi.wav"},
};
// Given to the animations in Setup; WindowProc finds them again in the low word of wParam to tell
// who is reporting.
constexpr int kMainId = 0, kJobId = 1;
constexpr int kCaptionDelay = 70;

}  // namespace

CLVUPDialog::CLVUPDialog() = default;

CLVUPDialog::~CLVUPDialog() { m_Sound.Stop(FALSE); }

void CLVUPDialog::Setup(int kind, int job, int) {
  // Keeps the table index in range: -1 becomes 0, and 7 becomes 2, a job change.
  m_nKind = std::clamp(kind, 0, 2);
  m_nJob = job;
  const LevelUpFiles& files = kLevelUpFiles[m_nKind];
  m_tgaCaption.Load(files.caption, FALSE);
  m_tgaMain.Load(files.main, FALSE);
  m_Sound.Init(0, &g_DXSound, this);
  m_Sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  m_Sound.LoadSound(files.sound, 0);

  if (m_nKind == KIND_JOB) {
    const auto& types = g_ZR5Data.m_apWorkType;
    if (job >= 0 && static_cast<std::size_t>(job) < types.size()) {
      const std::string path = MakeDataName("", types[static_cast<std::size_t>(job)]->m_strAnimation);
      // Created only after a successful load; OnMainEnded reads m_bCreated to learn whether there
      // is a job animation to wait for.
      if (!path.empty() && m_flicJob.Load(path.c_str(), FALSE)) {
        m_flicJob.Create(kJobId, this, 0, 0);
        m_flicJob.SetPlayFlags(IMAGELIST_REPORT);
        m_flicJob.Stop();
        m_flicJob.Play();
        const POINT at = Centred(m_flicJob.GetFrameWidth(), m_flicJob.GetFrameHeight());
        m_flicJob.MoveTo(at.x, at.y, FALSE);
      }
    }
    m_flicJob.Show(FALSE);
    m_tgaCaption.Show(FALSE);
    m_bmpBackdrop.CreateEmpty(PopupScreenWidth(), PopupScreenHeight(), 0, 0, RGB(0, 0, 0));
    m_bmpBackdrop.SetShadow(TRUE);
    m_bmpBackdrop.Show(FALSE);
  }

  m_tgaMain.Create(kMainId, this, 0, 0);
  m_tgaMain.SetPlayFlags(IMAGELIST_REPORT);
  m_tgaMain.Stop();
  m_tgaMain.Play();
  m_tgaCaption.SetFrameDelay(kCaptionDelay);
  const bool shifted = m_nKind != KIND_JOB;
  POINT at = Centred(m_tgaCaption.GetFrameWidth(), m_tgaCaption.GetFrameHeight());
  if (shifted) at = POINT{at.x + 10, at.y + 50};
  m_tgaCaption.MoveTo(at.x, at.y, FALSE);
  at = Centred(m_tgaMain.GetFrameWidth(), m_tgaMain.GetFrameHeight());
  // On an 800 by 600 screen a 200 by 100 main frame is centred at (300, 250), then moved to (310,
  // 280), or to (300, 280) for a job change.
  at.y += 30;
  if (shifted) at.x += 10;
  m_tgaMain.MoveTo(at.x, at.y, FALSE);
  m_nRiseLeft = kRiseSteps;
  m_nRiseTime = 0;
}

int CLVUPDialog::DoModal() {
  m_Sound.Play(FALSE, FALSE);
  return C_DXDialog::DoModal();
}

void CLVUPDialog::OnMainEnded() {
  // A job change whose job animation did not load would wait for its end for ever.
  if (m_nKind != KIND_JOB || !m_flicJob.m_bCreated) {
    EndDialog(0);
    return;
  }
  // Setup has already started this animation and Update has advanced it while hidden, so it is
  // stopped and played again as it appears.
  m_flicJob.Stop();
  m_flicJob.Play();
  m_flicJob.Show(TRUE);
  // Also sets the caption rising, because Update moves it only while it is visible.
  m_tgaCaption.Show(TRUE);
  m_bmpBackdrop.Show(TRUE);
  m_tgaMain.Show(FALSE);
  AddDirtyRect(nullptr);
}

BOOL CLVUPDialog::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg != MSG_IMAGELIST_EVENT) return C_DXDialog::WindowProc(pMsg, pW, pL);
  const DWORD report = static_cast<DWORD>(*pL);
  // Only a report with equal halves counts as an end: 0x000C000C goes on, 0x000C0005 is swallowed
  // here.
  if (LOWORD(report) != HIWORD(report)) return TRUE;
  switch (LOWORD(*pW)) {
    case kMainId:
      OnMainEnded();
      break;
    case kJobId:
      if (m_flicJob.m_bCreated) EndDialog(HIWORD(report));
      break;
    default:
      break;
  }
  return TRUE;
}

void CLVUPDialog::Update(int* pElapsedMs) {
  m_tgaMain.Update(pElapsedMs);
  m_flicJob.Update(pElapsedMs);
  if (!m_tgaCaption.IsVisible() || m_nRiseLeft <= 0) return;
  // One step at most per call, with the rest kept: two updates of 30 ms give 60, which is over 40,
  // so the caption moves 19 pixels and 20 ms carry over.
  m_nRiseTime += *pElapsedMs;
  if (m_nRiseTime <= kRiseStepMs) return;
  m_nRiseTime -= kRiseStepMs;
  // 19, 18, ... 0 pixels: 190 in all.
  const int rise = --m_nRiseLeft;
  m_tgaCaption.MoveTo(m_tgaCaption.GetX(), m_tgaCaption.GetY() - rise, TRUE);
}

int CLVUPDialog::Draw() {
  // The backdrop goes first, as it would otherwise cover the animations; the caption lies on top.
  m_bmpBackdrop.Draw();
  m_tgaMain.Draw();
  m_flicJob.Draw();
  m_tgaCaption.Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// CDXWorkUpgrade

const char* CDXWorkUpgrade::PictureOf(int work, int level) {
  static const char* const kStage0[] = {nullptr, "Zr08.bmp", "Zr07.bmp", "Zr01.bmp"};
  static const char* const kStage1[] = {nullptr, "Zr03.bmp", "Zr02.bmp", "Zr06.bmp"};
  static const char* const kStage2[] = {"Zr11.bmp", "Zr04.bmp", "Zr05.bmp", "Zr09.bmp", "Zr10.bmp"};
  // Generic because the tables differ in length. Work 2 has a picture at level 0, while works 0
  // and 1 start at level 1; level 4 exists only for work 2.
  const auto pick = [level](const auto& table) -> const char* {
    const int n = static_cast<int>(std::size(table));
    return level >= 0 && level < n ? table[level] : nullptr;
  };
  switch (work) {
    case 0: return pick(kStage0);
    case 1: return pick(kStage1);
    case 2: return pick(kStage2);
    default: return nullptr;
  }
}

BOOL CDXWorkUpgrade::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  const int work = g_MainNpc.GetIndex();
  const int level = g_MainNpc.GetWorkLevel(work);
  const char* picture = PictureOf(work, level);
  // Leaves before the timer is made, so a dialog run in spite of the 0 would not close by itself.
  if (!picture) return 0;
  LoadBackground(std::string(kFolder) + picture);
  m_Timer.Create(1, this, kShowMs, FALSE);
  const POINT at = Centred(m_nWidth, m_nHeight);
  MoveTo(at.x, at.y, FALSE);

  // The stage's work-skill bonus.
  const int bonus = work == 0 ? 0 : work == 1 ? 2 : level >= 1 ? 4 : -1;
  // Work 0 applies bonus 0, work 1 bonus 2 and work 2 bonus 4, the last only from level 1; at
  // level 0 the -1 skips the call. Each successful Create applies it anew.
  if (bonus >= 0 && g_pMainProc) MainProc()->ApplyWorkSkillBonus(bonus);
  return 1;
}

int CDXWorkUpgrade::DoModal() {
  PlayShared(g_pSoundYzdjgw, "sound\\shengnianji01.wav");
  return CDXDialog::DoModal();
}

// The notice also closes by itself when its time is up.
void CDXWorkUpgrade::Update(int* pElapsedMs) { m_Timer.Update(pElapsedMs); }

void CDXWorkUpgrade::OnTimer(UINT*) {
  m_Timer.Stop();
  EndDialog(0);
}
