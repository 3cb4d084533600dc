// The texts of the language resource library, by string id. Until the application
// shell reads the library itself, this stand-in answers from a table that start-up
// or a test fills; an id that is not in the table gives an empty text. The shell
// replaces this file pair with its reader.
#pragma once

#include <string>

#include "platform/WinTypes.h"

std::string LoadResString(UINT id);

void SetResString(UINT id, const std::string& text);
void ClearResStrings();
