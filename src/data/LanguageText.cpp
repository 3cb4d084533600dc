#include "data/LanguageText.h"

#include <memory>
#include <mutex>

#include "engine/RunLog.h"

namespace {

constexpr WORD kMaskFaceId = 1002;

std::mutex g_libraryLock;
std::shared_ptr<const plat::ResourceLibrary> g_pLibrary;

std::shared_ptr<const plat::ResourceLibrary> Library() {
  std::lock_guard<std::mutex> hold(g_libraryLock);
  return g_pLibrary;
}

}  // namespace

bool LoadLanguageLibrary(std::string& message, const std::string& path, plat::ResourceLoadStatus* status) {
  plat::ResourceLoadStatus result = plat::ResourceLoadStatus::Ok;
  std::shared_ptr<const plat::ResourceLibrary> lib = plat::ResourceLibrary::Open(path, &result);
  if (status) *status = result;
  message = lib ? std::string() : kLanguageLoadError;
  std::lock_guard<std::mutex> hold(g_libraryLock);
  g_pLibrary = std::move(lib);
  return g_pLibrary != nullptr;
}

void FreeLanguageLibrary() {
  std::lock_guard<std::mutex> hold(g_libraryLock);
  g_pLibrary.reset();
}

bool IsLanguageLibraryLoaded() { return Library() != nullptr; }

std::string LoadResString(UINT id) {
  const auto lib = Library();
  return lib ? lib->LoadStringA(id) : std::string();
}

bool LoadResDialog(UINT id, plat::DialogTemplate& out) {
  const auto lib = Library();
  std::span<const std::uint8_t> data;
  if (!lib || id > 0xFFFF || !lib->LoadData(plat::RT_DIALOG, static_cast<WORD>(id), data)) {
    out = plat::DialogTemplate{};
    return false;
  }
  return plat::ParseDialogTemplate(data, out);
}

bool LoadResIcon(UINT id, int size, plat::IconImage& out) {
  const auto lib = Library();
  out = plat::IconImage{};
  return lib && id <= 0xFFFF && plat::LoadIconImage(*lib, static_cast<WORD>(id), size, out);
}

const BYTE* LoadMaskFace() {
  const auto lib = Library();
  const plat::ResourceLibrary::Entry* entry = lib ? lib->Find(plat::RT_RCDATA, kMaskFaceId) : nullptr;
  if (entry == nullptr) {
    WriteRunLogLine("Can't find resource <MaskFace>!");
    return nullptr;
  }
  // The board reads the whole mask: a shorter one is as unusable as one outside the file.
  std::span<const std::uint8_t> data;
  if (!lib->Load(entry, data) || data.size() < kMaskFaceSize) {
    WriteRunLogLine("Can't load resource <MaskFace>!");
    return nullptr;
  }
  return data.data();
}
