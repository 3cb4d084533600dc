// Texts of the resource library for tests. Each change writes a "Language.dll"
// with the fixture writer into a folder of this test process and loads it as the
// library in use, so every look-up goes through the real reader. Texts are given
// as the game reads them: in the ANSI code page in use.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

namespace support {

void SetResString(UINT id, const std::string& text);
// Adds these texts (or changes them), keeping the others; one write for all.
void AddResStrings(const std::vector<std::pair<UINT, std::string>>& texts);
// Replaces every text by these.
void SetResStrings(const std::vector<std::pair<UINT, std::string>>& texts);
// No library afterwards: every look-up gives an empty text.
void ClearResStrings();

}  // namespace support
