// The game's entry point: reads the program's own options and runs the
// application object. Headless (ZR5_HEADLESS=1 or --headless) it runs a number of
// frames (--frames N, 60 by default) and leaves. The game folder is named with
// --game DIR (or ZR5_GAME_DIR), else it is the current folder; a second start on
// the same folder brings the running game's window to the front and ends. The
// game's own switches are "-w" (a window), "-f" (full screen, the default) and "-d"
// (the developer's test battle), also written with "/" and in any case; only the
// first of them counts, the others are ignored. An option it does not know, or a bad value, prints the usage line and
// ends the program with status 2. --online (or ZR5_ONLINE=1) turns the online
// community on after start-up; it is off by default.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/BasicApp.h"
#include "platform/Decimal.h"
#include "platform/Desktop.h"
#include "platform/Presenter.h"

namespace {

constexpr const char* kUsage = "usage: zr5 [-w | -f] [-d] [--game DIR] [--headless] [--frames N] [--online]\n";

// A frame count: digits only, at most INT_MAX.
std::optional<long> ParseFrames(const char* text) {
  const plat::Decimal n = plat::ReadDecimal(text, 0, INT_MAX);
  if (text[0] < '0' || text[0] > '9' || n.end != std::strlen(text) || !n.inRange) return std::nullopt;
  return n.value;
}

// The game's switches: "/x" or "-x" with x one of w, f and d, in any case.
bool IsGameSwitch(const std::string& a) {
  return CBasicApp::IsSwitch(a, 'w') || CBasicApp::IsSwitch(a, 'f') || CBasicApp::IsSwitch(a, 'd');
}

// Nothing for an option that is not known or lacks a good value.
std::optional<CBasicApp::Options> ParseOptions(int argc, char** argv) {
  CBasicApp::Options o;
  o.headless = plat::HeadlessRequested();
  const char* online = std::getenv("ZR5_ONLINE");
  o.online = online != nullptr && std::strcmp(online, "1") == 0;
  long frames = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (IsGameSwitch(a)) {
      o.args.push_back(a);
    } else if (a == "--game" && i + 1 < argc) {
      o.gameDir = argv[++i];
    } else if (a == "--online") {
      o.online = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      const std::optional<long> n = ParseFrames(argv[++i]);
      if (!n) return std::nullopt;
      frames = *n;
      o.headless = true;
    } else {
      return std::nullopt;
    }
  }
  if (o.headless) o.frames = frames;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<CBasicApp::Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  plat::ForceHeadless(options->headless);
  theApp.SetOptions(std::move(*options));
  const int status = theApp.Run();
  plat::EndVideo();  // the window is gone with the application's display
  return status;
}
