/*
 * Turns a surface's 16-bit pixels into a BMP file: SaveShownScreen captures the presenter's frame
 * and passes it, with a path under PictureFolder, to SaveSurfaceBmp.
 */
#include "support/ScreenShot.h"

#include <cstdlib>
#include <vector>

#include "engine/DirectDraw.h"
#include "fixtures/BmpWriter.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "support/TempDir.h"

namespace support {

std::filesystem::path PictureFolder() {
  std::filesystem::path folder;
  if (const char* named = std::getenv("ZR5_TEST_PICTURES"); named != nullptr && *named != '\0') {
    folder = named;
  } else {
    // Being static, the folder is made only if this branch is reached, stays the same for later
    // calls and lasts until the program's statics are destroyed.
    static const testutil::TempDir own;
    folder = own.Path();
  }
  std::error_code ec;
  // A failure here is not reported: the path is returned all the same, and a caller learns of it
  // from its own write.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

bool SaveSurfaceBmp(const plat::Surface& surface, const std::string& path) {
  if (!surface.Valid()) return false;
  std::vector<COLORREF> colours;
  colours.reserve(static_cast<std::size_t>(surface.Width()) * surface.Height());
  for (int y = 0; y < surface.Height(); ++y) {
    const std::uint16_t* row = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      BYTE r = 0, g = 0, b = 0;
      surface.Format().ToRgb(row[x], r, g, b);
      colours.push_back(RGB(r, g, b));
    }
  }
  return plat::WriteFileAtomic(path, fixtures::BmpDirect(surface.Width(), surface.Height(), 24, colours, true));
}

bool SaveShownScreen(const std::string& name) {
  if (g_lpDD == nullptr || g_lpDD->GetPresenter() == nullptr) return false;
  const std::unique_ptr<plat::Surface> shown = g_lpDD->GetPresenter()->Capture();
  return shown && SaveSurfaceBmp(*shown, (PictureFolder() / (name + ".bmp")).string());
}

}  // namespace support
