// Seeds at the limits of the run-frame file checks (TGL and FLK share them), from a
// written image of two frames: the first's only run fills the bottom row (x 0, as
// wide as the picture, on its last row), the second has no runs, so that its run
// table (its count alone) ends just at the frame table. The seeds: the picture's
// sides one short of that run, the largest sides and one past them, the stated size
// one past the bytes, the frame count at the most the bytes after the header can
// hold and one more, the last run table's count one past its table, and that table
// starting a byte later.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fixtures/FrameFileWriter.h"

inline std::vector<std::vector<std::uint8_t>> RunFrameLimitSeeds(const fixtures::RunFileImage& image) {
  const auto put32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  const auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image.bytes[at] | image.bytes[at + 1] << 8 | image.bytes[at + 2] << 16 |
                                      image.bytes[at + 3] << 24);
  };
  const std::vector<std::uint8_t>& b = image.bytes;
  if (image.tableAt.size() != 2 || get32(8) != b.size() || image.tableAt[1] + 4 != image.frameTableAt ||
      get32(image.tableAt[1]) != 0)
    std::abort();  // the seeds must stand where meant
  const std::uint32_t width = get32(12), height = get32(16);
  std::vector<std::vector<std::uint8_t>> seeds = {b};
  seeds.push_back(put32(b, 12, width - 1));
  seeds.push_back(put32(b, 16, height - 1));
  for (std::uint32_t side : {0x7FFFu, 0x8000u}) seeds.push_back(put32(put32(b, 12, side), 16, side));
  seeds.push_back(put32(b, 8, static_cast<std::uint32_t>(b.size() + 1)));
  const auto most = static_cast<std::uint32_t>((b.size() - 56) / 4);
  seeds.push_back(put32(b, 20, most));
  seeds.push_back(put32(b, 20, most + 1));
  seeds.push_back(put32(b, image.tableAt[1], 1));
  seeds.push_back(put32(b, image.frameTableAt + 4, static_cast<std::uint32_t>(image.tableAt[1] + 1)));
  return seeds;
}
