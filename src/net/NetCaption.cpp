/*
 * Turns a caption file into numbered captions and hands out a random selection of them.
 * PickCaptions, finding the table empty, runs LoadTextFile to decode the file into
 * g_strCaptionText and then ParseCaptions to cut that text into g_aCaption; later calls draw from
 * the filled table. Both globals are changed without a lock, so the calls belong on one thread.
 */
#include "net/NetCaption.h"

#include <algorithm>
#include <cstdint>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Rand.h"

std::vector<CNetCaption> g_aCaption;
std::string g_strCaptionText;

namespace {

constexpr const char* kCaptionFile = ".\\netd\\editdata\\caption.txt";
constexpr int kCaptionFields = 5;
constexpr std::size_t kCaptionsPicked = 10;

// The text up to its first zero, as a string of the class library keeps it.
std::string UpToZero(std::string text) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

int LoadCaptionBytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2) return 0;
  // A two-byte mark at the front chooses the byte order: FF FE 41 00 and FE FF 00 41 both give
  // 0x0041. Without a mark the bytes are taken as ANSI text.
  const bool little = bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes[0] == 0xFE && bytes[1] == 0xFF;
  std::string text;
  if (little || big) {
    // Whole characters only: a last odd byte is left out.
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    if (wide.empty()) return 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const std::uint8_t a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
      wide[i] = static_cast<char16_t>(little ? (a | b << 8) : (b | a << 8));
    }
    text = UpToZero(plat::Utf16ToAnsi(wide));
  } else {
    text = UpToZero(std::string(bytes.begin(), bytes.end()));
  }
  if (text.empty()) return 0;
  // Failures return before this, so the text of the last good load stays.
  g_strCaptionText = std::move(text);
  return 1;
}

int LoadTextFile(const char* fileName) {
  g_aCaption.clear();
  std::vector<std::uint8_t> bytes;
  if (fileName == nullptr || !plat::ReadWholeFile(fileName, bytes)) return 0;
  return LoadCaptionBytes(bytes);
}

// Numbering starts again at 1 on each call and PickCaptions tells captions apart by number, so the
// table must be empty beforehand, as LoadTextFile leaves it.
void ParseCaptions() {
  const std::string& s = g_strCaptionText;
  if (s.size() < 2) return;
  bool inField = false;
  std::size_t start = 0;
  int fields = 0;
  CNetCaption caption;
  LONG number = 0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '"') continue;
    if (s[i + 1] == '"') {
      ++i;  // a pair of quotes stays in the field's text
      continue;
    }
    if (!inField) {
      inField = true;
      start = i + 1;
      continue;
    }
    inField = false;
    caption.m_astrText[fields++] = s.substr(start, i - start);
    if (fields == kCaptionFields) {
      caption.m_nNumber = ++number;
      g_aCaption.push_back(caption);
      fields = 0;
    }
  }
}

void PickCaptions(std::vector<CNetCaption>& out) {
  out.clear();
  if (g_aCaption.empty() && LoadTextFile(kCaptionFile)) ParseCaptions();
  const std::size_t n = g_aCaption.size();
  if (n == 0) return;
  for (std::size_t attempt = 0; attempt < kCaptionsPicked; ++attempt) {
    // With 3 captions in the table, three passes fill the list and the other seven do nothing;
    // without this test the loop below would never find an untaken one.
    if (out.size() >= n) continue;
    for (;;) {
      const CNetCaption& c = g_aCaption[static_cast<std::size_t>(plat::rand()) % n];
      const bool taken = std::any_of(out.begin(), out.end(), [&](const CNetCaption& o) { return o.m_nNumber == c.m_nNumber; });
      if (taken) continue;
      out.push_back(c);
      break;
    }
  }
}
