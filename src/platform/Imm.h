// The input method, as the game's IME code asks for it: an input context with the
// composition, reading, cursor and result strings in the ANSI code page, the
// input-method messages of the main window, and the character messages that the
// result turns into. It is fed by the desktop's text events (composition and
// committed text) or by the headless driver. No candidate list is ever offered:
// the desktop does not hand one over, so the candidate paths stay idle.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

using HIMC = void*;
using HKL = void*;

enum : UINT { WM_INPUTLANGCHANGEREQUEST = 0x0050, WM_INPUTLANGCHANGE = 0x0051 };
enum : DWORD {
  GCS_COMPREADSTR = 0x0001,
  GCS_COMPSTR = 0x0008,
  GCS_CURSORPOS = 0x0080,
  GCS_RESULTSTR = 0x0800,
};
enum : DWORD {
  IMN_OPENCANDIDATE = 3,
  IMN_CLOSECANDIDATE = 4,
  IMN_CHANGECANDIDATE = 5,
  IMN_SETCONVERSIONMODE = 6,
};
enum : DWORD { NI_COMPOSITIONSTR = 0x15, CPS_CANCEL = 0x4 };
enum : DWORD { IME_CMODE_FULLSHAPE = 0x8, IME_CMODE_SYMBOL = 0x400 };
enum : UINT { VK_RETURN = 0x0D };
#define HKL_NEXT ((HKL)1)

struct CANDIDATELIST {
  DWORD dwSize;
  DWORD dwStyle;
  DWORD dwCount;
  DWORD dwSelection;
  DWORD dwPageStart;
  DWORD dwPageSize;
  DWORD dwOffset[1];
};

HKL GetKeyboardLayout(DWORD thread);
BOOL ImmIsIME(HKL layout);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
// The description of the input method in use; its length in bytes.
UINT ImmGetDescriptionA(HKL layout, char* buffer, UINT size);
HIMC ImmGetContext(HWND wnd);
BOOL ImmReleaseContext(HWND wnd, HIMC context);
BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence);
// The string of one GCS_ flag, in ANSI bytes: with a null buffer or size 0 its
// length; else the bytes copied (at most size). GCS_CURSORPOS returns the cursor.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD size);
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
// No candidate list is available: 0.
DWORD ImmGetCandidateListA(HIMC context, DWORD index, CANDIDATELIST* list, DWORD size);
BOOL ImmSimulateHotKey(HWND wnd, DWORD hotKey);

namespace plat {

// A message for the main window from the input method.
struct ImeMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Feeding the input method (desktop text events, or tests). Texts are UTF-8.
// The composition changed; cursor counts characters from its start. An empty
// composition ends one in progress.
void ImeComposition(std::string_view utf8, int cursor);
// Text was committed: inside a composition it becomes the result string;
// otherwise it is typed directly. Either way its ANSI bytes become characters.
void ImeCommit(std::string_view utf8);
// The desktop reports that an input method is in use.
void ImeSetAvailable(bool available, std::string_view description);

// The main window's next message from the input method, in order.
bool PopImeMessage(ImeMessage& out);
// The window system's default processing of an input-method message: the result
// string of a composition becomes one WM_CHAR per byte.
void DefImeProcessing(const ImeMessage& msg);
// Forgets every state and queued message (tests, shutdown).
void ResetIme();

}  // namespace plat
