// The game server's frame reader fed any bytes in pieces of any sizes: every frame
// it hands on is as long as its length field says (at least 7), and the pieces
// never change what comes out.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "net/FrameReader.h"
#include "support/net/NetDoubles.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using nettest::Concat;
  using nettest::Frame;
  using nettest::Inner;
  return {Concat({{1}, Frame(1, 0x1234, {}), Frame(0, 0, Inner(3, 5)), Frame(0, 0, Inner(0x60, 200))}),
          Concat({{0}, Frame(2, 7, {}), Frame(0, 0, Inner(0x61, 1))}),
          Concat({{9}, Frame(0, 0, Inner(0x62, 40)), {6, 0, 0, 0, 0, 0}}),
          // The longest frame (its length 32767), and one whose length is one more (read
          // as negative).
          Concat({{5}, Frame(0, 0, Inner(0x62, 32767 - 7 - 4)), Frame(0, 0, Inner(3, 5))}),
          Concat({{5}, SizeFieldPast(Frame(0, 0, Inner(0x62, 32767 - 7 - 4)), 0), Frame(0, 0, Inner(3, 5))})};
}

namespace {

using Out = std::vector<std::vector<BYTE>>;

bool Read(const std::uint8_t* data, std::size_t size, std::uint8_t pieceSeed, Out& out) {
  CFrameReader reader;
  std::uint32_t state = pieceSeed * 2654435761u + 1;
  bool ok = true;
  for (std::size_t at = 0; at < size && ok;) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = pieceSeed == 0 ? size : std::min<std::size_t>(size - at, 1 + (state >> 16) % 40);
    ok = reader.Feed(data + at, n, out);
    at += n;
  }
  for (const auto& f : out)
    if (f.size() < 7 || f.size() != gameframe::Length(f.data())) std::abort();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Out whole, pieces;
  const bool okWhole = Read(data + 1, size - 1, 0, whole);
  const bool okPieces = Read(data + 1, size - 1, data[0], pieces);
  if (okWhole != okPieces || whole != pieces) std::abort();
  return 0;
}
