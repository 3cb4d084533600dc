/*
 * Turns desktop composition and commit events into queued window messages, and answers the context
 * queries from one shared, locked state. Feeding functions queue each message with its own
 * strings; PopImeMessage hands messages out in order and makes a composition message's strings
 * current. ImmGetCompositionStringA then reads those, and DefImeProcessing turns the result string
 * into characters, so both belong between popping that message and popping the next composition.
 */
#include "platform/Imm.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/CodePage.h"

namespace plat {
namespace {

// The strings a composition message carries; the context shows those of the
// message being handled, so queued messages never see later text.
struct Strings {
  std::string composition;
  // Counted in ANSI bytes, not characters.
  int cursor = 0;
  std::string result;
};

struct QueuedImeMessage {
  ImeMessage msg;
  Strings strings;
};

struct ImeState {
  std::mutex lock;
  std::deque<QueuedImeMessage> queue;
  Strings current;    // what the context answers now
  // Follows what has been queued, not what was popped: true from queuing the start message until
  // the end message is queued.
  bool composing = false;
  bool available = false;
  std::string description;
};

ImeState& ImeStateNow() {
  static ImeState s;
  return s;
}

// Bytes of the ANSI form of the first chars characters of a UTF-8 text.
int AnsiCursor(std::string_view utf8, int chars) {
  // With chars 2 and a one-byte character before a three-byte one, i goes 0, 1, 4; the ANSI length
  // of those 4 bytes is the cursor. A count past the end stops at the end.
  size_t i = 0;
  for (int n = 0; n < chars && i < utf8.size(); ++n) {
    ++i;
    while (i < utf8.size() && ((unsigned char)utf8[i] & 0xC0) == 0x80) ++i;
  }
  return (int)Utf8ToAnsi(utf8.substr(0, i)).size();
}

// The caller must hold s.lock: the mutex is not recursive, so it is not taken here.
void Push(ImeState& s, UINT message, WPARAM w, LPARAM l, Strings strings = {}) {
  s.queue.push_back(QueuedImeMessage{ImeMessage{message, w, l}, std::move(strings)});
}

// Reading bytes as unsigned keeps 0xD6 as 0xD6 in wParam; a signed char would extend its sign.
void PushChars(ImeState& s, std::string_view ansi) {
  for (unsigned char c : ansi) Push(s, WM_CHAR, c, 1);
}

}  // namespace

void ImeComposition(std::string_view utf8, int cursor) {
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  // Without this, an empty text outside a composition would queue a stray start and end.
  if (utf8.empty() && !s.composing) return;
  if (!s.composing) {
    s.composing = true;
    Push(s, WM_IME_STARTCOMPOSITION, 0, 0);
  }
  Strings st;
  st.composition = Utf8ToAnsi(utf8);
  st.cursor = AnsiCursor(utf8, std::max(cursor, 0));
  Push(s, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS, st);
  // The empty composition message goes first, so the context shows cleared strings before the end
  // arrives.
  if (utf8.empty()) {
    s.composing = false;
    Push(s, WM_IME_ENDCOMPOSITION, 0, 0);
  }
}

void ImeCommit(std::string_view utf8) {
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  std::string ansi = Utf8ToAnsi(utf8);
  if (!s.composing) {
    PushChars(s, ansi);
    return;
  }
  // The composition string stays empty, so popping this message clears the old text while
  // delivering the result. No characters are queued until DefImeProcessing handles it.
  Strings st;
  st.result = std::move(ansi);
  Push(s, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_RESULTSTR, st);
  s.composing = false;
  Push(s, WM_IME_ENDCOMPOSITION, 0, 0);
}

void ImeSetAvailable(bool available, std::string_view description) {
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  s.available = available;
  s.description = description;
}

bool PopImeMessage(ImeMessage& out) {
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  if (s.queue.empty()) return false;
  QueuedImeMessage q = std::move(s.queue.front());
  s.queue.pop_front();
  // Other messages leave the current strings alone, so they stay readable while the end message is
  // handled.
  if (q.msg.message == WM_IME_COMPOSITION) s.current = std::move(q.strings);
  out = q.msg;
  return true;
}

void DefImeProcessing(const ImeMessage& msg) {
  if (msg.message != WM_IME_COMPOSITION || !(msg.lParam & GCS_RESULTSTR)) return;
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  // The characters go before anything queued after the composition message.
  std::deque<QueuedImeMessage> later;
  // With an end message waiting and a two-byte result, the queue becomes character, character,
  // end.
  later.swap(s.queue);
  PushChars(s, s.current.result);
  for (auto& q : later) s.queue.push_back(std::move(q));
}

void ResetIme() {
  ImeState& s = ImeStateNow();
  std::lock_guard lock(s.lock);
  s.queue.clear();
  s.current = Strings{};
  s.composing = false;
  s.available = false;
  s.description.clear();
}

}  // namespace plat

namespace {
// The one input context and the one input-method layout.
char g_context;
// Only the addresses of these objects serve, as handles that compare unequal; their contents are
// never read.
char g_imeLayout;
char g_plainLayout;
}  // namespace

HKL GetKeyboardLayout(DWORD) {
  plat::ImeState& s = plat::ImeStateNow();
  std::lock_guard lock(s.lock);
  return s.available ? (HKL)&g_imeLayout : (HKL)&g_plainLayout;
}

BOOL ImmIsIME(HKL layout) { return layout == (HKL)&g_imeLayout; }

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  // Only one layout is known here; the next one after the input method is plain.
  HKL old = GetKeyboardLayout(0);
  // The old layout was read first, and its lock released, since ImeSetAvailable takes the same
  // lock.
  if (layout == HKL_NEXT) plat::ImeSetAvailable(false, "");
  return old;
}

UINT ImmGetDescriptionA(HKL layout, char* buffer, UINT size) {
  if (!ImmIsIME(layout)) return 0;
  plat::ImeState& s = plat::ImeStateNow();
  std::lock_guard lock(s.lock);
  if (!buffer || size == 0) return (UINT)s.description.size();
  // One byte is kept for the terminator: size 8 copies at most 7. Size 0 has already returned, so
  // the subtraction cannot wrap.
  UINT n = std::min<UINT>((UINT)s.description.size(), size - 1);
  std::memcpy(buffer, s.description.data(), n);
  buffer[n] = 0;
  return n;
}

HIMC ImmGetContext(HWND) { return &g_context; }
BOOL ImmReleaseContext(HWND, HIMC context) { return context == &g_context; }

BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence) {
  if (context != &g_context) return FALSE;
  if (conversion) *conversion = 0;  // half shape, no symbol mode: the desktop does not say
  if (sentence) *sentence = 0;
  return TRUE;
}

LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD size) {
  if (context != &g_context) return 0;
  plat::ImeState& s = plat::ImeStateNow();
  std::lock_guard lock(s.lock);
  const std::string* str = nullptr;
  switch (index) {
    case GCS_COMPSTR: str = &s.current.composition; break;
    case GCS_RESULTSTR: str = &s.current.result; break;
    case GCS_CURSORPOS: return s.current.cursor;
    case GCS_COMPREADSTR: return 0;  // the desktop gives no reading string
    default: return 0;
  }
  if (!buffer || size == 0) return (LONG)str->size();
  // No terminator is written, so the caller must go by the returned count.
  DWORD n = std::min<DWORD>((DWORD)str->size(), size);
  std::memcpy(buffer, str->data(), n);
  return (LONG)n;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value) {
  if (context != &g_context || action != NI_COMPOSITIONSTR || index != CPS_CANCEL) return FALSE;
  plat::ImeState& s = plat::ImeStateNow();
  std::lock_guard lock(s.lock);
  s.current.composition.clear();
  s.current.cursor = 0;
  // The end is queued only for an open composition, behind whatever already waits.
  if (s.composing) {
    s.composing = false;
    plat::Push(s, WM_IME_ENDCOMPOSITION, 0, 0);
  }
  return TRUE;
}

DWORD ImmGetCandidateListA(HIMC, DWORD, CANDIDATELIST*, DWORD) { return 0; }
BOOL ImmSimulateHotKey(HWND, DWORD) { return FALSE; }
