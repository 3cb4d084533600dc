// The run game's level map ".mip": the whole input is the file. What loads is asked
// for its cells and placed objects as the game asks, and written back.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "fixtures/RunGameFiles.h"
#include "games/run/MinGameMap.h"

namespace {

void Use(CMinGameMap& map) {
  const int points[][2] = {{0, 0}, {63, 63}, {64, 0}, {12450, 480}, {-1, 5}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& p : points) {
    (void)map.CellAt(p[0], p[1], TRUE);
    (void)map.CellAt(p[0], p[1], FALSE);
  }
  int n = 0;
  for (const auto& o : map.m_Objects) {
    if (++n > 64) break;
    (void)map.FindObject(o->nID, o->x, o->y);
    (void)map.CellAt(o->x, o->y, TRUE);
  }
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  map.Serialize(ar);
  ar.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file(std::vector<std::uint8_t>(data, data + size));
  file.SetFileName("fuzz");
  CMinGameMap map;
  try {
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = "fuzz";
    map.Serialize(ar);
  } catch (const CException&) {
    // A damaged file fails the load; the game then does not start.
    map.Clear();
  }
  Use(map);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::RunMapSpec small = fixtures::RunMap(3, 2);
  small.objects = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  // A map of one cell, which the points asked end at (63, 63) and pass (64, 0); the
  // object count at the objects the file holds and one past them.
  fixtures::RunMapSpec one = fixtures::RunMap(1, 1);
  one.objects = {{1, 63, 63, 0}, {5, 64, 0, 0}};
  fixtures::RunMapSpec past = one;
  past.objectCount = 3;
  return {fixtures::RunMapBytes(fixtures::DefaultRunLevel().map), fixtures::RunMapBytes(small),
          fixtures::RunMapBytes(one), fixtures::RunMapBytes(past)};
}
