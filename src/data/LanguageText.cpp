/*
 * Keeps one open resource library behind a lock and answers look-ups for texts, dialogs, icons and
 * the screen mask from it. Each look-up first takes its own shared reference, so a library
 * replaced or freed meanwhile lives until that look-up ends, and the reading runs outside the
 * lock.
 */
#include "data/LanguageText.h"

#include <memory>
#include <mutex>
#include <unordered_set>

#include "engine/RunLog.h"
#include "platform/CodePage.h"

namespace {

constexpr WORD kMaskFaceId = 1002;

std::mutex g_libraryLock;
std::shared_ptr<const plat::ResourceLibrary> g_pLibrary;
std::unordered_set<UINT> g_setReportedTexts;  // missing texts logged, under the lock

// Whether the missing text `id` is yet to be logged; from now on it counts as logged.
bool FirstReportOf(UINT id) {
  std::lock_guard<std::mutex> hold(g_libraryLock);
  return g_setReportedTexts.insert(id).second;
}

std::shared_ptr<const plat::ResourceLibrary> Library() {
  std::lock_guard<std::mutex> hold(g_libraryLock);
  return g_pLibrary;
}

bool TextOf(const plat::ResourceLibrary& lib, UINT id, std::string& out) {
  std::u16string text;
  if (!lib.LoadString(id, text)) return false;
  out = plat::Utf16ToAnsi(text);
  return true;
}

}  // namespace

bool LoadLanguageLibrary(std::string& message, const std::string& path, plat::ResourceLoadStatus* status) {
  plat::ResourceLoadStatus result = plat::ResourceLoadStatus::Ok;
  // Opened before the lock is taken, so look-ups in other threads go on with the old library
  // meanwhile. A failed open still replaces that one, with null.
  std::shared_ptr<const plat::ResourceLibrary> lib = plat::ResourceLibrary::Open(path, &result);
  if (status) *status = result;
  message = lib ? std::string() : kLanguageLoadError;
  std::lock_guard<std::mutex> hold(g_libraryLock);
  g_pLibrary = std::move(lib);
  g_setReportedTexts.clear();  // a new library: its own lacks are news
  return g_pLibrary != nullptr;
}

void FreeLanguageLibrary() {
  std::lock_guard<std::mutex> hold(g_libraryLock);
  g_pLibrary.reset();
}

bool IsLanguageLibraryLoaded() { return Library() != nullptr; }

std::string LoadResString(UINT id) {
  const auto lib = Library();
  std::string text;
  // With no library loaded the chain stops at once, so nothing is logged and the number does not
  // count as reported.
  if (lib && !TextOf(*lib, id, text) && FirstReportOf(id))
    WriteRunLogLine("Can't find string <" + std::to_string(id) + ">!");
  return text;
}

bool TryLoadResString(UINT id, std::string& out) {
  const auto lib = Library();
  out.clear();
  return lib && TextOf(*lib, id, out);
}

bool LoadResDialog(UINT id, plat::DialogTemplate& out) {
  const auto lib = Library();
  std::span<const std::uint8_t> data;
  // The range check precedes the cast, which would turn 65537 into 1 and find the wrong dialog.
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
  // The local reference ends here: the pointer relies on g_pLibrary still holding this library,
  // and loading another one can end it too.
  return data.data();
}
