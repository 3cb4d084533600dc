// Pictures of what the program shows, kept for a person to look at, in the folder
// PictureFolder() names: the test suite's own folder of the run
// (build/test/test-home/pictures/<suite>, which ctest names in ZR5_TEST_PICTURES),
// or, for a test program started without it, a folder of the program's own under
// the system's temporary folder, removed when the program ends. Never the home
// folder: a run with a home that cannot be written, or none, keeps them as well.
//
//   support::SaveShownScreen("online-trade");
#pragma once

#include <filesystem>
#include <string>

#include "platform/Surface.h"

namespace support {

// The folder the pictures go to, made when missing.
std::filesystem::path PictureFolder();
// The surface as a 24-bit BMP file at the path, written to a temporary file and
// renamed into place; whether it was written.
bool SaveSurfaceBmp(const plat::Surface& surface, const std::string& path);
// The frame on the display (the headless presenter's last shown frame) as
// "<name>.bmp" in the picture folder; false without a display.
bool SaveShownScreen(const std::string& name);

}  // namespace support
