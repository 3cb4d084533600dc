// Pictures of what the program shows, kept for a person to look at: the frame on
// the display saved as a 24-bit BMP under the test run's home folder
// ("$HOME/screens/<name>.bmp"; ctest points HOME at build/test/test-home).
//
//   support::SaveShownScreen("online-trade");
#pragma once

#include <string>

#include "platform/Surface.h"

namespace support {

// The surface as a 24-bit BMP file at the path, written to a temporary file and
// renamed into place; whether it was written.
bool SaveSurfaceBmp(const plat::Surface& surface, const std::string& path);
// The frame on the display (the headless presenter's last shown frame) as
// "$HOME/screens/<name>.bmp"; false without a display or a home folder.
bool SaveShownScreen(const std::string& name);

}  // namespace support
