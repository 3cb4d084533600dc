// The direct links' stream reader fed any bytes in pieces of any sizes: every
// message it hands on is whole (its size field equals its length, at least 8), and
// the pieces never change what comes out.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "net/NetLink.h"
#include "support/net/NetDoubles.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using nettest::Concat;
  using nettest::Message;
  // The first byte chooses the pieces.
  return {Concat({{3}, Message(0x604, 0, 10), Message(0x600), Message(0x605, 0, 300)}),
          Concat({{0}, Message(0x601, 0, 60)}),
          Concat({{255}, Message(0x60B), Message(0x60C, 0, 2)}),
          // The longest message (its size field 32767), and one whose size field is one
          // more (read as negative).
          Concat({{7}, Message(0x604, 0, 32767 - 8), Message(0x600)}),
          Concat({{7}, SizeFieldPast(Message(0x604, 0, 32767 - 8, 0x21), 2), Message(0x600)})};
}

namespace {

using Out = std::vector<std::vector<BYTE>>;

bool Read(const std::uint8_t* data, std::size_t size, std::uint8_t pieceSeed, Out& out) {
  CLinkReader reader;
  std::vector<NetMessagePtr> messages;
  std::uint32_t state = pieceSeed * 2654435761u + 1;
  bool ok = true;
  for (std::size_t at = 0; at < size && ok;) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = pieceSeed == 0 ? size : std::min<std::size_t>(size - at, 1 + (state >> 16) % 40);
    ok = reader.Feed(data + at, n, messages);
    at += n;
  }
  for (const NetMessagePtr& m : messages) {
    const SHORT len = NetMsgSize(m.get());
    if (len < 8) std::abort();
    out.emplace_back(m.get(), m.get() + len);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Out whole, pieces;
  const bool okWhole = Read(data + 1, size - 1, 0, whole);
  const bool okPieces = Read(data + 1, size - 1, data[0], pieces);
  if (okWhole != okPieces || whole != pieces) std::abort();
  std::size_t total = 0;
  for (const auto& m : whole) total += m.size();
  if (total > size - 1) std::abort();
  return 0;
}
