// The resource library "Language.dll" beside the program: every text the player
// reads comes from its string table by number, and start-up takes the window's
// caption and icon, the screen mask and the dialog templates from it. The file is
// read as a resource file (platform/ResourceLibrary.h), never loaded as code.
// Look-ups may come from any thread; they see the library loaded last.
#pragma once

#include <cstddef>
#include <string>

#include "platform/DialogTemplate.h"
#include "platform/ResourceIcon.h"
#include "platform/ResourceLibrary.h"
#include "platform/WinTypes.h"

// What start-up shows and logs when the library cannot be used.
inline constexpr const char* kLanguageLoadError = "Can't load Language.dll!";

// Reads the library (by default "Language.dll" in the current folder, which is the
// program folder) and makes it the one every look-up uses. When it is missing or
// damaged: false, `message` holds the start-up's text, `status` (when given) the
// reason, and no library is in use.
bool LoadLanguageLibrary(std::string& message, const std::string& path = "Language.dll",
                         plat::ResourceLoadStatus* status = nullptr);
// No library afterwards: look-ups give empty texts.
void FreeLanguageLibrary();
bool IsLanguageLibraryLoaded();

// Text number `id` in the ANSI code page in use; empty when the library has none.
// A text a loaded library lacks is a fault of the library: its first look-up since
// the library was loaded writes the run-log line "Can't find string <id>!".
std::string LoadResString(UINT id);
// The same without the line, for a caller that asks whether a text is there (a
// list read up to its first missing text): false when the library has none.
bool TryLoadResString(UINT id, std::string& out);
// Dialog template `id`; false when there is none or it is damaged.
bool LoadResDialog(UINT id, plat::DialogTemplate& out);
// The image of icon group `id` that suits `size` pixels best.
bool LoadResIcon(UINT id, int size, plat::IconImage& out);

// The screen mask, raw data "#1002": 600 rows of 100 bytes, one bit per screen
// pixel. Null when it cannot be had, after the run-log line that says why ("Can't
// find resource <MaskFace>!", or "Can't load resource <MaskFace>!" for data outside
// the file or shorter than the mask). It stays valid until the library is freed.
inline constexpr std::size_t kMaskFaceSize = 60000;
const BYTE* LoadMaskFace();
