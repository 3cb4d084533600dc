#include "platform/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <cstdlib>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

// The code pages we know. Trail bytes are given as two ranges; they only decide how
// many bytes a bad character swallows, the tables themselves are iconv's.
struct PageInfo {
  UINT codePage;
  const char* iconvName;
  bool doubleByte;
  BYTE trailLo1, trailHi1, trailLo2, trailHi2;
};

constexpr PageInfo kPages[] = {
    {936, "CP936", true, 0x40, 0x7E, 0x80, 0xFE},
    {950, "CP950", true, 0x40, 0x7E, 0xA1, 0xFE},
    {1252, "CP1252", false, 0, 0, 0, 0},
};

std::atomic<UINT> g_acp{936};

const PageInfo* FindPage(UINT codePage) {
  if (codePage == CP_ACP) codePage = g_acp.load();
  for (const PageInfo& page : kPages)
    if (page.codePage == codePage) return &page;
  return nullptr;
}

bool IsLead(const PageInfo& page, BYTE b) { return page.doubleByte && b >= 0x81 && b <= 0xFE; }

bool IsTrail(const PageInfo& page, BYTE b) {
  return (b >= page.trailLo1 && b <= page.trailHi1) || (b >= page.trailLo2 && b <= page.trailHi2);
}

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kUtf8 = "UTF-8";

// iconv descriptors carry state and may not be shared between threads: each thread
// keeps its own, opened on first use and closed when the thread ends. The names are
// the constants above, so they are told apart by address.
class DescriptorCache {
 public:
  DescriptorCache() = default;
  DescriptorCache(const DescriptorCache&) = delete;
  DescriptorCache& operator=(const DescriptorCache&) = delete;
  ~DescriptorCache() {
    for (const Entry& e : m_open) iconv_close(e.cd);
  }
  // The descriptor reset to its initial state, or (iconv_t)-1 when iconv has no
  // such conversion.
  iconv_t Get(const char* to, const char* from) {
    for (const Entry& e : m_open)
      if (e.to == to && e.from == from) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    iconv_t cd = iconv_open(to, from);
    if (cd != kNoDescriptor) {
      m_open.push_back(Entry{to, from, cd});
      KeepLoaded(to, from);
    }
    return cd;
  }
  static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
 private:
  struct Entry {
    const char* to;
    const char* from;
    iconv_t cd;
  };
  // One descriptor of each conversion stays open for the life of the process, so
  // that the conversion modules iconv loads stay loaded when a thread's own
  // descriptors close (a module unloaded at a thread's or the process's end
  // crashed the leak checker of the sanitizer runtime while it scanned it).
  static void KeepLoaded(const char* to, const char* from) {
    static std::mutex s_mutex;
    static auto* s_kept = new std::vector<Entry>;
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const Entry& e : *s_kept)
      if (e.to == to && e.from == from) return;
    iconv_t cd = iconv_open(to, from);
    if (cd != kNoDescriptor) s_kept->push_back(Entry{to, from, cd});
  }

  std::vector<Entry> m_open;
};

thread_local DescriptorCache t_descriptors;

// How many input bytes the character at the front of `rest` takes, when iconv
// refused it. Never more than rest.size(), never 0.
using BadLength = std::size_t (*)(const PageInfo* page, std::string_view rest);

std::size_t AnsiBadLength(const PageInfo* page, std::string_view rest) {
  if (rest.size() >= 2 && IsLead(*page, BYTE(rest[0])) && IsTrail(*page, BYTE(rest[1]))) return 2;
  return 1;
}

std::size_t Utf16BadLength(const PageInfo*, std::string_view rest) {
  if (rest.size() < 2 * sizeof(char16_t)) return rest.size();
  char16_t units[2];
  std::memcpy(units, rest.data(), sizeof units);
  bool pair = units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
  return pair ? 2 * sizeof(char16_t) : sizeof(char16_t);
}

// A well-formed sequence (a character the page lacks) is taken whole; an ill-formed
// one as far as it is a valid beginning, so that each fault gives one '?'.
std::size_t Utf8BadLength(const PageInfo*, std::string_view rest) {
  BYTE c = BYTE(rest[0]);
  std::size_t need = 0;
  BYTE lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c == 0xE0) need = 2, lo = 0xA0;
  else if (c == 0xED) need = 2, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) need = 2;
  else if (c == 0xF0) need = 3, lo = 0x90;
  else if (c == 0xF4) need = 3, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3) need = 3;
  std::size_t len = 1;
  for (; len <= need && len < rest.size(); ++len) {
    BYTE b = BYTE(rest[len]);
    if (b < (len == 1 ? lo : 0x80) || b > (len == 1 ? hi : 0xBF)) break;
  }
  return len;
}

// Converts `in` with iconv; each character iconv refuses becomes `replacement`.
// False when iconv has no such conversion.
bool Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
             const PageInfo* page, BadLength badLength, std::string& out) {
  iconv_t cd = t_descriptors.Get(to, from);
  if (cd == DescriptorCache::kNoDescriptor) return false;
  char buffer[1024];
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    int error = errno;
    out.append(buffer, outPtr - buffer);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ: a character it cannot convert; EINVAL: one cut off at the end.
    std::size_t skip = error == EINVAL ? inLeft : badLength(page, std::string_view(inPtr, inLeft));
    out.append(replacement);
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

std::string_view Bytes(std::u16string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

std::u16string ToU16(const std::string& bytes) {
  std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  return text;
}

constexpr std::string_view kAnsiQuestion = "?";
constexpr char16_t kWideQuestion[] = u"?";

}  // namespace

bool SetACP(UINT codePage) {
  if (codePage == CP_ACP || !FindPage(codePage)) return false;
  g_acp.store(codePage);
  return true;
}

bool SetACPFromEnvironment() {
  const char* v = std::getenv("ZR5_CODEPAGE");
  if (v == nullptr || *v == '\0') return true;
  return SetACP(static_cast<UINT>(std::strtoul(v, nullptr, 10)));
}

std::u16string AnsiToUtf16(std::string_view ansi, UINT codePage) {
  const PageInfo* page = FindPage(codePage);
  std::string bytes;
  if (!page || !Convert(kUtf16, page->iconvName, ansi, Bytes(kWideQuestion), page, AnsiBadLength, bytes))
    return {};
  return ToU16(bytes);
}

std::string Utf16ToAnsi(std::u16string_view text, UINT codePage) {
  const PageInfo* page = FindPage(codePage);
  std::string out;
  if (!page || !Convert(page->iconvName, kUtf16, Bytes(text), kAnsiQuestion, page, Utf16BadLength, out))
    return {};
  return out;
}

std::string AnsiToUtf8(std::string_view ansi, UINT codePage) {
  const PageInfo* page = FindPage(codePage);
  std::string out;
  if (!page || !Convert(kUtf8, page->iconvName, ansi, kAnsiQuestion, page, AnsiBadLength, out)) return {};
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, UINT codePage) {
  const PageInfo* page = FindPage(codePage);
  std::string out;
  if (!page || !Convert(page->iconvName, kUtf8, utf8, kAnsiQuestion, page, Utf8BadLength, out)) return {};
  return out;
}

namespace {

// Per code page, which characters are known to come back from UTF-16 unchanged and
// which are known to change: for every lead byte with the byte after it (index
// lead * 256 + next), and for every single byte from 0x80 up (index 65536 + byte).
// As bits, so that the set of a page's common characters stays in the nearest cache.
// Threads that race over a bit work out the same answer.
class RoundTripMemo {
 public:
  static constexpr std::size_t kSingle = 65536;

  bool Unchanged(std::size_t index, std::string_view character, UINT codePage) {
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    if (m_unchanged[index >> 6].load(std::memory_order_relaxed) & bit) return true;
    if (m_changed[index >> 6].load(std::memory_order_relaxed) & bit) return false;
    return Learn(index, character, codePage);
  }

 private:
  // The first time a character is met: converts it there and back, and notes the answer.
  [[gnu::noinline]] bool Learn(std::size_t index, std::string_view character, UINT codePage) {
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    const bool same = Utf16ToAnsi(AnsiToUtf16(character, codePage), codePage) == character;
    std::atomic<std::uint64_t>* words = same ? m_unchanged : m_changed;
    words[index >> 6].fetch_or(bit, std::memory_order_relaxed);
    return same;
  }

  static constexpr std::size_t kWords = (kSingle + 256) / 64;
  std::atomic<std::uint64_t> m_unchanged[kWords];
  std::atomic<std::uint64_t> m_changed[kWords];
};
RoundTripMemo g_roundTrip[std::size(kPages)];

// Steps over the text as the conversion reads it (a lead byte takes the byte after
// it) while each character is known to come back unchanged. ASCII always does.
bool AllUnchanged(std::string_view text, const PageInfo& page, RoundTripMemo& memo) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    // Runs of ASCII eight bytes at a time, then straight to the first byte that is not.
    if (i + 8 <= n) {
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + i, 8);
      const std::uint64_t high = eight & 0x8080808080808080ull;
      if (high == 0) {
        i += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little)
        i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
    }
    const BYTE b = BYTE(text[i]);
    if (b < 0x80) {
      ++i;
    } else if (IsLead(page, b) && i + 1 < n) {
      if (!memo.Unchanged(std::size_t{b} << 8 | BYTE(text[i + 1]), {text.data() + i, 2}, page.codePage)) return false;
      i += 2;
    } else {
      if (!memo.Unchanged(RoundTripMemo::kSingle + b, {text.data() + i, 1}, page.codePage)) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

void RoundTripAnsi(std::string& text) {
  if (text.empty()) return;
  const PageInfo* page = FindPage(CP_ACP);
  if (!page) return;
  if (AllUnchanged(text, *page, g_roundTrip[page - kPages])) return;
  text = Utf16ToAnsi(AnsiToUtf16(text, page->codePage), page->codePage);
}

std::u16string AnsiToUtf16(std::string_view ansi) { return AnsiToUtf16(ansi, CP_ACP); }
std::string Utf16ToAnsi(std::u16string_view text) { return Utf16ToAnsi(text, CP_ACP); }
std::string AnsiToUtf8(std::string_view ansi) { return AnsiToUtf8(ansi, CP_ACP); }
std::string Utf8ToAnsi(std::string_view utf8) { return Utf8ToAnsi(utf8, CP_ACP); }

}  // namespace plat

UINT GetACP() { return plat::g_acp.load(); }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
  const plat::PageInfo* page = plat::FindPage(codePage);
  return page && plat::IsLead(*page, b) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(plat::CP_ACP, b); }

char* CharNextA(const char* p) {
  if (*p == '\0') return const_cast<char*>(p);
  if (IsDBCSLeadByte(BYTE(p[0])) && p[1] != '\0') return const_cast<char*>(p + 2);
  return const_cast<char*>(p + 1);
}

char* CharPrevA(const char* start, const char* p) {
  const char* q = start;
  while (q < p && *q != '\0') {
    const char* next = CharNextA(q);
    if (next >= p) break;
    q = next;
  }
  return const_cast<char*>(q);
}
