// ANSI code pages 936 (GBK) and 950 (Big5): the configurable ANSI code page, the
// double-byte character tests and steps, and conversions through iconv.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace plat {

void SetACP(UINT codePage);  // 936 (default), 950, or 1252 for a single-byte page

// Conversions with the current ANSI code page; characters that cannot be converted
// become '?'. Invalid input never reads past the given bytes.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// The same with an explicit code page.
std::u16string AnsiToUtf16(std::string_view ansi, UINT codePage);
std::string Utf16ToAnsi(std::u16string_view text, UINT codePage);

}  // namespace plat

UINT GetACP();
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);
// Next character: steps two bytes over a lead byte followed by a non-NUL byte; never
// past the terminating NUL.
char* CharNextA(const char* p);
// Previous character: scans from the start of the string, since a trail byte cannot
// be told from a lead byte by looking back.
char* CharPrevA(const char* start, const char* p);
