// The registration program's entry point. The game folder (with "server.dat" and
// the "joinwell\" folder of list files and faces) is named with --game DIR (or
// ZR5_GAME_DIR), else it is the current folder. Headless (ZR5_HEADLESS=1 or
// --headless) it runs on the headless devices; --frames N closes its window after
// N frames. An unknown option prints the usage line and ends with status 2.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "joinwell/JoinwellApp.h"
#include "platform/Decimal.h"
#include "platform/Desktop.h"
#include "platform/Presenter.h"

int main(int argc, char** argv) {
  CJoinwellApp::Options o;
  o.headless = plat::HeadlessRequested();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--game" && i + 1 < argc) {
      o.gameDir = argv[++i];
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      const char* text = argv[++i];
      const plat::Decimal n = plat::ReadDecimal(text, 0, INT_MAX);
      if (text[0] < '0' || text[0] > '9' || n.end != std::strlen(text) || !n.inRange) {
        std::fputs("usage: joinwell [--game DIR] [--headless] [--frames N]\n", stderr);
        return 2;
      }
      o.frames = n.value;
      o.headless = true;
    } else {
      std::fputs("usage: joinwell [--game DIR] [--headless] [--frames N]\n", stderr);
      return 2;
    }
  }
  theJoinwellApp.SetOptions(o);
  const int status = theJoinwellApp.Run();
  plat::EndVideo();  // the window closed with the wizard
  return status;
}
