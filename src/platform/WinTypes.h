// Windows-sized types, message numbers and the RECT/POINT/SIZE/COLORREF helpers
// that the game's code is written against.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using CHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;  // pointer-sized: messages carry pointers
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using HWND = void*;

// The packing helpers below shift and mask by fixed widths, so a platform with other sizes has to
// stop here, at build time.
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4 &&
              sizeof(int) == 4);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The cast makes this negative (-2147467259); the sign is what SUCCEEDED and FAILED test.
#define E_FAIL ((HRESULT)0x80004005)
// S_FALSE is 1 and so counts as success; code that must tell it from S_OK has to compare the value
// itself.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// right and bottom are one past the last pixel inside. The brace initialisers in the helpers rely
// on this member order.
struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201, the reverse of the usual 0xRRGGBB
// notation. The top byte stays 0.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return (COLORREF)r | ((COLORREF)g << 8) | ((COLORREF)b << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return (BYTE)(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return (BYTE)((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return (BYTE)((c >> 16) & 0xFF); }

// Bits above the low 32 are ignored by this and HIWORD. The result is unsigned, so a packed
// coordinate of -1 reads as 65535 until it is cast to SHORT.
constexpr WORD LOWORD(std::uintptr_t v) { return (WORD)(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return (WORD)((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return (BYTE)(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return (BYTE)((v >> 8) & 0xFF); }
// hi is widened before the shift; as a promoted int, 0x8000 << 16 would run into the sign bit.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return (DWORD)lo | ((DWORD)hi << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return (WPARAM)MAKELONG(lo, hi); }
// Passing through the unsigned DWORD leaves the upper half of a 64-bit value zero: MAKELPARAM(0,
// 0x8000) is 0x80000000, not a negative number.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return (LPARAM)MAKELONG(lo, hi); }
// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return (WORD)(lo | (hi << 8)); }

// Rectangle helpers with the window system's rules: a rectangle is empty when
// right <= left or bottom <= top; an empty result is set to all zeros.
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rc);
BOOL EqualRect(const RECT* a, const RECT* b);
// FALSE has two causes here and in UnionRect: an empty result, with dst zeroed, or a null
// argument, with dst left untouched.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL PtInRect(const RECT* rc, POINT pt);
inline RECT MakeRect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
// Negative for a rectangle whose right lies left of its left edge. The subtraction is a plain
// signed one, so the extent must fit in 32 bits.
inline LONG RectWidth(const RECT& rc) { return rc.right - rc.left; }
inline LONG RectHeight(const RECT& rc) { return rc.bottom - rc.top; }

// Window message numbers the game uses.
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_IME_STARTCOMPOSITION = 0x010D,
  WM_IME_ENDCOMPOSITION = 0x010E,
  WM_IME_COMPOSITION = 0x010F,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MOUSEWHEEL = 0x020A,
  WM_IME_SETCONTEXT = 0x0281,
  WM_IME_NOTIFY = 0x0282,
  WM_IME_CHAR = 0x0286,
  // Windows leaves the numbers from here on to a program's own messages.
  WM_USER = 0x0400,
};

// Message box styles and answers.
enum : UINT {
  // The low bits choose the button set and an icon is added with OR: MB_YESNO | MB_ICONQUESTION is
  // 0x24.
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
