// The game's entry point. Until the application object exists it opens the
// display and runs the frame loop over the (empty) screen stack until the
// window closes; headless (ZR5_HEADLESS=1 or --headless) it runs a number of
// frames (--frames N, 60 by default) and leaves. An option it does not know, or
// a bad count, prints the usage line and ends the program with status 2.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/PlayWnd.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXDialog.h"
#include "engine/DXSound.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "engine/TextInfor.h"
#include "platform/CodePage.h"
#include "platform/Decimal.h"
#include "platform/Desktop.h"
#include "platform/Presenter.h"

namespace {

struct Options {
  bool fullScreen = false;
  bool headless = false;
  long frames = 60;
};

constexpr const char* kUsage = "usage: zr5 [-w | -f] [--headless] [--frames N]\n";

// A frame count: digits only, at most INT_MAX.
std::optional<long> ParseFrames(const char* text) {
  const plat::Decimal n = plat::ReadDecimal(text, 0, INT_MAX);
  if (text[0] < '0' || text[0] > '9' || n.end != std::strlen(text) || !n.inRange) return std::nullopt;
  return n.value;
}

// Nothing for an option that is not known or lacks a good value.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  o.headless = plat::HeadlessRequested();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-f" || a == "/f") {
      o.fullScreen = true;
    } else if (a == "-w" || a == "/w") {
      o.fullScreen = false;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      const std::optional<long> frames = ParseFrames(argv[++i]);
      if (!frames) return std::nullopt;
      o.frames = *frames;
      o.headless = true;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> parsed = ParseOptions(argc, argv);
  if (!parsed) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const Options& opt = *parsed;
  plat::ForceHeadless(opt.headless);
  if (!plat::SetACPFromEnvironment()) std::fprintf(stderr, "zr5: ZR5_CODEPAGE must be 936, 950 or 1252\n");
  SetPunctuationTables(GetACP() == 936 ? 0 : 1);
  g_rcScreen = RECT{0, 0, 800, 600};

  g_lpDD = new CDirectDraw();
  if (!g_lpDD->CreatePrimary(nullptr, 800, 600, 16, opt.fullScreen, TRUE)) {
    WriteRunLogLine("g_lpDD->CreatePrimary return false!");
    std::fprintf(stderr, "g_lpDD->CreatePrimary return false!\n");
    delete g_lpDD;
    g_lpDD = nullptr;
    return 1;
  }
  WriteRunLogLine(g_EnvironmentData.m_b565 ? "Video card is 565." : "Video card is 555.");
  if (!g_lpDD->m_lpddsPrimary) {
    // No window could be opened (or only one that nobody sees): nothing could ever
    // close the loop.
    std::fprintf(stderr, "zr5: the display could not be opened (ZR5_HEADLESS=1 runs without one)\n");
    delete g_lpDD;
    g_lpDD = nullptr;
    return 1;
  }

  plat::StartDevices(g_lpDD->GetPresenter(), opt.headless);
  g_pInput = new C_BaseInput();
  if (!g_pInput->Create(TRUE, TRUE)) WriteRunLogLine("g_pInput->Create return false!");
  // Without a sound device the game runs silent.
  g_DXSound.Create(g_hMainWnd);
  g_BGWavePlayer.Init(&g_DXSound, 0);

  CPlayWnd playWnd;
  playWnd.Create();
  playWnd.OnSetFocus();  // the window is shown with the focus
  for (long frame = 0; !g_bAppQuit && (!opt.headless || frame < opt.frames); ++frame) CPlayWnd::PumpMessages();

  g_DialogList.Clear();
  g_BGWavePlayer.Shutdown();
  g_DXSound.Release();
  delete g_pInput;
  g_pInput = nullptr;
  delete g_lpDD;
  g_lpDD = nullptr;
  return 0;
}
