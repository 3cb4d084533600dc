#include "event/EventVideo.h"

#include <algorithm>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/TextFormat.h"
#include "engine/AMVideo.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "event/SceneChange.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "ui/DXMessageBox.h"

namespace {

constexpr UINT kSourceDiskText = 1025;  // asks for the source disk
constexpr const char* kRetryPicture = "UIData\\trw\\icon-chongshi.tgl";
constexpr const char* kCancelPicture = "uidata\\pvd\\modulate_card\\dialog_ui\\icon-quxiao.tgl";
constexpr UINT kCancelledLogText = 3;   // run-log line with the path
constexpr int kIgnoreInputMs = 200;     // keys and clicks this early do not stop a video
constexpr int kFirstStepMs = 10;

// The file on the source disk: its folder, "avi\" and the name.
std::string SourceDiskPath(const std::string& name) {
  std::string folder = g_docGame.m_strSrcDisk;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "avi\\" + name;
}

// Waits for the source disk until the file is there (its path) or the player gives
// up (empty, with a run-log line). A box that cannot be made counts as given up.
std::string FindOnSourceDisk(const std::string& name) {
  const BOOL cursorShown = g_pInput ? g_pInput->IsMouseShown() : FALSE;
  const std::string path = SourceDiskPath(name);
  CDXMessageBox box;
  box.SetButtonImages(kRetryPicture, kCancelPicture);
  const BOOL boxMade = box.CreateBox(0, nullptr, 0, 0, LoadResString(kSourceDiskText), CDXMessageBox::TYPE_OKCANCEL);
  bool found = false;
  for (;;) {
    ShowMouseCursor(TRUE);
    if (plat::FileExists(path)) {
      found = true;
      break;
    }
    if (!boxMade || box.DoModal() != CDXMessageBox::ID_OK) break;
  }
  ShowMouseCursor(cursorShown);
  if (found) return path;
  WriteRunLogLine(FormatResText(LoadResString(kCancelledLogText), {path}));
  return {};
}

void FillScreenBlack() {
  plat::Presenter* screen = g_lpDD ? g_lpDD->m_lpddsPrimary : nullptr;
  if (!screen) return;
  plat::Surface black(g_rcScreen.right, g_rcScreen.bottom, screen->Format());
  plat::Fill(black, nullptr, 0);
  screen->Present(black, g_rcScreen, black.Bounds());
}

bool StopAsked() {
  return g_pInput && (g_pInput->GetPressedKey() != 0 || g_pInput->IsLButtonDownEvent());
}

std::int64_t RunVideo(const std::string& path, int mode, int x, int y, std::int64_t start) {
  C_AMVideo video;
  if (g_lpDD) video.SetDirectDraw(g_lpDD, g_lpDD->m_lpddsPrimary, g_lpDD->GetBackBuffer());
  video.Open(path.c_str(), mode, TRUE);
  video.SetPosition(x, y);
  video.Seek(start);
  video.Play();
  SetInputPolling(TRUE);
  FillScreenBlack();
  // The step is the time each pass took; at least a millisecond, so that a video
  // that stopped at once still reaches the end of the first 200 ms.
  int elapsed = 0, step = kFirstStepMs;
  for (;;) {
    if (elapsed < kIgnoreInputMs) elapsed += step;
    if (g_pInput) g_pInput->Poll();
    const DWORD before = GetTickCount();
    video.Update(&step);
    step = std::max(1, static_cast<int>(GetTickCount() - before));
    if (g_lpDD) video.DrawTo(g_lpDD->m_lpddsPrimary);
    if (elapsed >= kIgnoreInputMs && (!video.IsPlaying() || StopAsked())) break;
  }
  const std::int64_t reached = video.GetPosition();
  video.Close();
  if (g_pInput) g_pInput->Poll();  // the key that stopped it goes no further
  return reached;
}

}  // namespace

std::int64_t PlayAvi(const std::string& name, int mode, int x, int y, DWORD startLow, LONG startHigh) {
  std::string path = MakeDataPath("avi", name);
  if (path.empty()) return 0;
  if (!plat::FileExists(path)) path = FindOnSourceDisk(name);
  if (path.empty()) return 0;
  const std::int64_t start = (static_cast<std::int64_t>(startHigh) << 32) | startLow;
  return RunVideo(path, mode, x, y, start);
}

void RestoreScreenAfterShow() {
  plat::Presenter* screen = g_lpDD ? g_lpDD->m_lpddsPrimary : nullptr;
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (screen && back) {
    const std::unique_ptr<plat::Surface> shown = screen->Capture();
    if (shown) plat::Blit(*back, 0, 0, *shown, g_rcScreen);
  }
  g_BGWavePlayer.Resume();
}
