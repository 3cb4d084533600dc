/*
 * Follows the window's input method messages and keeps a copy of their state for the game's own
 * text entry. OnWindowMessage sorts the messages to handlers, which fetch strings and modes from
 * the window's input context, store them and then run the matching callback where there is one, so
 * a callback sees the new values. A return of 1 marks a message as handled here; 0 lets it go on
 * to the default processing.
 */
#include "engine/IME.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

CIME* g_cime = nullptr;

namespace {

// Deletes the instance at exit.
struct OwnedInstance {
  // Set only when Instance made the object, so a g_cime assigned elsewhere is not deleted.
  bool owns = false;
  ~OwnedInstance() {
    if (owns) {
      delete g_cime;
      g_cime = nullptr;
    }
  }
} g_cimeOwner;

constexpr UINT kMaxString = 260;

// One string of the input context, at most kMaxString bytes.
std::string ReadString(HIMC context, DWORD index) {
  char buffer[kMaxString];
  LONG n = ImmGetCompositionStringA(context, index, buffer, sizeof buffer);
  // The returned length, not a terminator, ends the string; a negative value is an error and gives
  // an empty string, as 0 does.
  return n > 0 ? std::string(buffer, (size_t)std::min<LONG>(n, (LONG)sizeof buffer)) : std::string();
}

}  // namespace

template <>
CIME* wqbase_pattern::SimpleSingleton<CIME>::Instance() {
  if (!g_cime) {
    g_cime = new CIME;
    g_cimeOwner.owns = true;
  }
  return g_cime;
}

CIME::CIME() = default;
CIME::~CIME() = default;

void CIME::Call(CallbackKind kind) {
  if (m_aCallbacks[kind]) m_aCallbacks[kind]();
}

BOOL CIME::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A passive instance takes no message and leaves its state as it was.
  if (m_nPassive) return 0;
  switch (message) {
    case WM_INPUTLANGCHANGE:
      OnInputLangChange(hwnd);
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, wParam);
    case WM_IME_STARTCOMPOSITION:
      m_bComposing = 1;
      return 1;
    case WM_IME_ENDCOMPOSITION:
      m_bComposing = 0;
      return 1;
    case WM_IME_COMPOSITION:
      return OnComposition(hwnd, wParam, lParam);
    case WM_IME_NOTIFY:
      return OnNotify(hwnd, wParam, lParam);
    default:  // the language change request and the context setting included
      return 0;
  }
}

void CIME::ReadConversionStatus(HIMC context) {
  DWORD conversion = 0, sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  m_bFullShape = (conversion & IME_CMODE_FULLSHAPE) ? 1 : 0;
  m_bSymbol = (conversion & IME_CMODE_SYMBOL) ? 1 : 0;
}

void CIME::OnInputLangChange(HWND hwnd) {
  HKL layout = GetKeyboardLayout(0);
  if (ImmIsIME(layout)) {
    char name[kMaxString] = {};
    UINT n = ImmGetDescriptionA(layout, name, sizeof name);
    m_strIMEName.assign(name, std::min<UINT>(n, sizeof name - 1));
    HIMC context = ImmGetContext(hwnd);
    ReadConversionStatus(context);
    ImmReleaseContext(hwnd, context);
    m_bIMEActive = 1;
  } else {
    m_strIMEName = "en";
    m_bIMEActive = 0;
  }
  Call(CB_LANGUAGE);
}

BOOL CIME::OnKeyDown(HWND hwnd, WPARAM key) {
  // With nothing being composed, Return cancels whatever the input method still holds; the result
  // is 0 either way, so the key itself goes on.
  if (key == VK_RETURN && m_strComposition.empty() && !m_nPassive) {
    HIMC context = ImmGetContext(hwnd);
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(hwnd, context);
  }
  return 0;
}

BOOL CIME::OnComposition(HWND hwnd, WPARAM, LPARAM flags) {
  HIMC context = ImmGetContext(hwnd);
  if (!context) return 1;
  if (flags & GCS_COMPSTR) {
    m_strComposition = ReadString(context, GCS_COMPSTR);
    Call(CB_COMPOSITION);
  }
  if (flags & GCS_COMPREADSTR) {
    m_strReading = ReadString(context, GCS_COMPREADSTR);
    Call(CB_READING);
  }
  if (flags & GCS_CURSORPOS) {
    // With this index the call returns the position itself, in the low word, so no buffer is
    // passed.
    m_nCursor = LOWORD((DWORD)ImmGetCompositionStringA(context, GCS_CURSORPOS, nullptr, 0));
    Call(CB_CURSOR);
  }
  if (flags & GCS_RESULTSTR) m_strResult = ReadString(context, GCS_RESULTSTR);
  ImmReleaseContext(hwnd, context);
  // The result goes on to the default processing, which makes characters of it.
  return (flags & GCS_RESULTSTR) ? 0 : 1;
}

void CIME::ReadCandidates(HIMC context) {
  // Emptied first, so a list that cannot be read leaves no candidates from the last one.
  m_pCandidateMem.reset();
  m_aCandidates.clear();
  // The first call, without a buffer, only asks for the size needed.
  DWORD size = ImmGetCandidateListA(context, 0, nullptr, 0);
  if (size < sizeof(CANDIDATELIST)) return;
  m_pCandidateMem = std::make_unique<BYTE[]>(size);
  auto* list = reinterpret_cast<CANDIDATELIST*>(m_pCandidateMem.get());
  if (ImmGetCandidateListA(context, 0, list, size) == 0) return;
  if (list->dwCount <= list->dwSelection) return;
  // Offsets are checked against the list's own size before each string is read.
  const DWORD offsetsEnd = offsetof(CANDIDATELIST, dwOffset) + list->dwCount * sizeof(DWORD);
  // The sum is 32 bits wide and a huge count could wrap it, so the count is also held to size / 4.
  // For 9 candidates the offsets end at 24 + 36 = 60.
  if (list->dwCount > size / sizeof(DWORD) || offsetsEnd > size) return;
  // Starts at the selected entry: selection 3, 12 entries and a page size of 5 give entries 3 to
  // 7.
  for (DWORD i = list->dwSelection; i < list->dwCount && i - list->dwSelection < list->dwPageSize; ++i) {
    DWORD off = list->dwOffset[i];
    if (off >= size) break;
    const char* s = reinterpret_cast<const char*>(m_pCandidateMem.get()) + off;
    m_aCandidates.emplace_back(s, strnlen(s, size - off));
  }
}

BOOL CIME::OnNotify(HWND hwnd, WPARAM command, LPARAM) {
  switch (command) {
    case IMN_OPENCANDIDATE:
    case IMN_CHANGECANDIDATE: {
      HIMC context = ImmGetContext(hwnd);
      ReadCandidates(context);
      ImmReleaseContext(hwnd, context);
      Call(CB_CANDIDATES);
      break;
    }
    case IMN_CLOSECANDIDATE:
      // The callback still runs after the clearing, so the owner can take down a list it shows.
      m_pCandidateMem.reset();
      m_aCandidates.clear();
      Call(CB_CANDIDATES);
      break;
    case IMN_SETCONVERSIONMODE: {
      HIMC context = ImmGetContext(hwnd);
      ReadConversionStatus(context);
      ImmReleaseContext(hwnd, context);
      Call(CB_LANGUAGE);
      break;
    }
    default:
      break;
  }
  return 1;
}

void CIME::ToggleShape(HWND hwnd) { ImmSimulateHotKey(hwnd, 0x11); }
void CIME::ToggleSymbol(HWND hwnd) { ImmSimulateHotKey(hwnd, 0x12); }

int CIME::CloseIME() {
  // Each installed layout is tried once, so this ends even when all are input methods.
  for (int tries = 0; tries < 8 && ImmIsIME(GetKeyboardLayout(0)); ++tries) ActivateKeyboardLayout(HKL_NEXT, 0);
  m_bIMEActive = 0;
  return 0;
}

std::string CIME::GetCandidatesText() const {
  std::string s;
  int number = 1;
  for (const std::string& c : m_aCandidates) {
    // Labels go from 1 to 9, then 0 for the tenth; candidates a and b give "1.a 2.b " with a
    // closing space.
    s += (char)('0' + number % 10);
    s += '.';
    s += c;
    s += ' ';
    ++number;
  }
  return s;
}
