// The caption text reader, parser and picker over any file bytes: nothing may read
// past them or leak, and the picker gives min(n, 10) different captions.
#include <cstdlib>
#include <set>

#include "FuzzSeeds.h"
#include "fixtures/GameServerFiles.h"
#include "net/NetCaption.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const std::vector<std::vector<std::string>> captions = {{"a", "b", "c", "d", "e"}, {"f", "g\"\"h", "i", "j", "k"}};
  // As many captions as the picker gives and one more.
  std::vector<std::vector<std::string>> ten, eleven;
  for (int i = 0; i < 11; ++i) {
    const std::string n = std::to_string(i);
    (i < 10 ? ten : eleven).push_back({n, "b" + n, "c", "d", "e"});
  }
  eleven.insert(eleven.begin(), ten.begin(), ten.end());
  return {fixtures::CaptionBytes(ten, fixtures::CaptionEncoding::Ansi),
          fixtures::CaptionBytes(eleven, fixtures::CaptionEncoding::Utf16Le),
          fixtures::CaptionBytes(captions, fixtures::CaptionEncoding::Ansi),
          fixtures::CaptionBytes(captions, fixtures::CaptionEncoding::Utf16Le),
          fixtures::CaptionBytes(captions, fixtures::CaptionEncoding::Utf16Be, false)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_aCaption.clear();
  g_strCaptionText.clear();
  if (!LoadCaptionBytes(std::vector<std::uint8_t>(data, data + size))) return 0;
  ParseCaptions();
  if (g_aCaption.empty()) return 0;
  std::vector<CNetCaption> picked;
  PickCaptions(picked);
  std::set<LONG> numbers;
  for (const CNetCaption& c : picked) numbers.insert(c.m_nNumber);
  if (picked.size() != std::min<std::size_t>(g_aCaption.size(), 10) || numbers.size() != picked.size()) std::abort();
  return 0;
}
