// The screen mask: which pixels of the 800 by 600 screen the board's interface
// covers. The mouse shows no square name over them. The mask is the raw data 1002
// of the language resource library, 600 rows of 100 bytes, one bit per pixel
// (bit x mod 8 of byte y × 100 + x / 8, from the least significant bit).
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

constexpr std::size_t MASKFACE_SIZE = 60000;

// The mask the board reads, null when there is none. The application shell sets
// it at start-up from the resource library; data of any other size than
// MASKFACE_SIZE counts as missing. The bytes are not copied and must outlive
// their use.
extern const BYTE* g_pMaskFace;
void SetMaskFace(const BYTE* data, std::size_t size);

// Whether the interface covers the screen pixel; FALSE off the screen.
BOOL IsMaskFaceSet(int x, int y);
