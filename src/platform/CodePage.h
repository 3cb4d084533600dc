// ANSI code pages 936 (GBK) and 950 (Big5): the configurable ANSI code page, the
// double-byte character tests and steps, and conversions through iconv.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace plat {

constexpr UINT CP_ACP = 0;  // "the current ANSI code page" where a code page is asked for

// 936 (the default), 950, or 1252 for a single-byte page. Any other page is
// refused (false) and the current one kept. Affects every thread.
bool SetACP(UINT codePage);
// The machine's ANSI code page, as a program takes it at start: ZR5_CODEPAGE (936,
// 950 or 1252) when set and known, else the default. False when the setting is refused.
bool SetACPFromEnvironment();

// Conversions with the current ANSI code page. A character that cannot be converted
// becomes one '?'; so does a byte sequence that is not a character (a lead byte with
// a byte after it that cannot trail it stands alone). A double-byte character cut
// off at the end of the text becomes '?', and nothing past the given bytes is read.
// An unknown code page (explicit forms) gives an empty result.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// The same with an explicit code page (CP_ACP for the current one).
std::u16string AnsiToUtf16(std::string_view ansi, UINT codePage);
std::string Utf16ToAnsi(std::u16string_view text, UINT codePage);
std::string AnsiToUtf8(std::string_view ansi, UINT codePage);
std::string Utf8ToAnsi(std::string_view utf8, UINT codePage);

// The text taken to UTF-16 and back with the current ANSI code page, in place: what
// it becomes when only what the page can show is kept. The same as
// Utf16ToAnsi(AnsiToUtf16(text)), but a text whose every character is known to come
// back unchanged is left as it is without converting (each character is converted
// once per run and the answer remembered).
void RoundTripAnsi(std::string& text);

}  // namespace plat

UINT GetACP();
// Lead bytes: 0x81 to 0xFE in 936 and in 950; none in a single-byte page.
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);  // codePage 0: the current ANSI page
// Next character: steps two bytes over a lead byte followed by a non-NUL byte, one
// byte otherwise; at the terminating NUL it stays there.
char* CharNextA(const char* p);
// Previous character: scans from the start of the string, since a trail byte cannot
// be told from a lead byte by looking back. Returns start when p is at or before
// start; a scan that meets the terminating NUL before p stops there.
char* CharPrevA(const char* start, const char* p);
