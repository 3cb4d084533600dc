// The board map file, the board's chip file, the room maps' chip file, the room map
// file and the walk map file: the first byte picks the reader, the rest is the file.
// A map file reads the default board's chip file from a scratch map folder, a room
// map file its room chip file "room.chp". Whatever loads is then used: every cell's
// terrain layer is drawn, every item placed and ordered against the others, the
// square maps' cells, areas and pieces asked.
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/IniFile.h"
#include "engine/OffScSurface.h"
#include "data/SceneData.h"
#include "fixtures/GameTables.h"
#include "fixtures/MapFiles.h"
#include "data/NpcData.h"
#include "map/FSGroup.h"
#include "map/RoomMap.h"
#include "map/WalkMap.h"
#include "map/ZRMap.h"
#include "platform/Files.h"

namespace {

// A scratch program folder with the default board's chip file and pictures.
class World {
 public:
  World() : m_dir(std::filesystem::temp_directory_path() / ("zr5fuzz_map_" + std::to_string(::getpid()))) {
    fixtures::WriteBoardFiles(m_dir.string(), fixtures::DefaultBoard());
    fixtures::WriteMapFolderFile(m_dir.string(), "room.chp", fixtures::RoomChipFileBytes(fixtures::DefaultBoard().chips));
    fixtures::WriteFloatIni(m_dir.string(), {{1, "Hall"}}, {{"Hall", {{2, "Door", 0}, {3, "Hidden", -1}}}});
    // The pieces of persons load the shadows once when they are there.
    for (int i = 0; i < 12; ++i)
      fixtures::WriteHostFile((m_dir / "Data" / "Shadow" / (std::to_string(i) + ".bmp")).string(),
                              fixtures::MapPictureBytes({"", 4, 2}));
    plat::SetProgramDir(m_dir.string());
    GetModulePath();
    for (int i = 0; i < 22; ++i) g_aGridName.push_back("type" + std::to_string(i));
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::filesystem::path m_dir;
};

void Use(CZRMap& map) {
  C_OffScSurface target;
  target.CreateSurface(64, 32);
  for (std::size_t i = 0; i < map.m_aCell.size() && i < 4096; ++i) {
    const MAPFILE_CELL& cell = map.m_aCell[i];
    if (CTerrainLayer* layer = map.GetTerrainLayer(static_cast<DWORD>(cell.nTerrain), cell.nVariant)) {
      const RECT part{0, 0, 64, 32};
      layer->DrawClipped(target.GetSurface(), POINT{0, 0}, &part);
    }
  }
  std::vector<ZRSprite*> items;
  for (auto* list : {&map.m_apBackItem, &map.m_apItem})
    for (auto& item : *list) items.push_back(item.get());
  for (std::size_t i = 0; i < items.size() && i < 64; ++i)
    for (std::size_t j = 0; j < items.size() && j < 64; ++j) {
      CSprite* a = items[i]->m_pOwner;
      CSprite* b = items[j]->m_pOwner;
      if (!a || !b) continue;
      (void)a->IsBehind(*items[i], *b, *items[j]);
      (void)a->OverlapsItem(*items[i], *b, *items[j]);
      (void)a->HitTestItem(POINT{100, 100}, &map, *items[i]);
    }
  for (auto& square : map.m_apGrid)
    if (square->m_pGrid) (void)square->m_pGrid->HitTest(POINT{0, 0}, POINT{square->m_nX, square->m_nY});
}

// Asks a square map what the square screens ask of it, at a few points.
void UseSquareMap(C_Map& map) {
  const POINT points[] = {{0, 0}, {100, 100}, {400, 300}, {799, 599}};
  for (POINT p : points) {
    POINT out;
    map.PointToCell(&out, p);
    (void)map.IsWalkable(out.x, out.y);
    (void)map.IsInArea(p);
    map.GetFreePosNear(&out, p, p);
  }
  POINT entry;
  map.GetEntryPos(&entry);
  map.SortItems(TRUE);
}

void Use(CSelRoomMap& room) {
  room.CenterOn(POINT{400, 300}, TRUE);
  UseSquareMap(room);
  for (std::size_t i = 0; i < room.m_apArea.size() && i < 64; ++i) {
    (void)room.AreaScreenPos(static_cast<int>(i));
    (void)room.AreaAt(room.AreaScreenPos(static_cast<int>(i)));
  }
  (void)room.ExitScreenPos(0);
  (void)room.ExitScreenPos(1);
  (void)room.SwitchSpriteAt(POINT{100, 100});
  POINT moved;
  room.ScrollBy(&moved, 300, 200);
}

void Use(CWalkMap& walk) {
  UseSquareMap(walk);
  for (std::size_t i = 0; i < walk.m_apArea.size() && i < 64; ++i)
    (void)walk.AreaAt(walk.AreaScreenPos(static_cast<int>(i)));
  (void)walk.PieceObjectAtMouse(POINT{100, 100});
}

// The pieces a square map made for its persons go with it.
void ForgetPersons() {
  g_FSGroup.GetAt(0)->BindItem(nullptr);
  g_FSGroup.RemoveNpcs();
  g_apNpcData.clear();
}

template <class Read>
void ReadArchive(const std::vector<std::uint8_t>& bytes, Read read) {
  CMemFile file(bytes);
  file.SetFileName("fuzz");
  CArchive ar(&file, CArchive::load);
  ar.m_strFileName = "fuzz";
  try {
    read(ar);
  } catch (const CException&) {
    // A damaged file is an archive or file error; what was read stays usable.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // One board map for the run, as the game keeps one and loads each pass's map into
  // it: a map made per input spent most of the run on its back buffer (about a
  // megabyte mapped, cleared and unmapped each time under the sanitizer).
  static CZRMap map;
  if (size == 0) return 0;
  const std::vector<std::uint8_t> file(data + 1, data + size);
  g_pMap = &map;
  try {
    switch (data[0] % 5) {
      case 0:
        ReadArchive(file, [&](CArchive& ar) { map.Serialize(ar); });
        break;
      case 1:
        ReadArchive(file, [&](CArchive& ar) { map.ReadChipFile(ar); });
        break;
      case 2: {
        CHIPFILE_HEADER header;
        ReadArchive(file, [&](CArchive& ar) { ReadRoomChipFile(ar, header, map.m_aSprite); });
        break;
      }
      case 3: {
        CSelRoomMap room;
        ReadArchive(file, [&](CArchive& ar) { room.Serialize(ar); });
        Use(room);
        break;
      }
      default: {
        CWalkMap walk;
        ReadArchive(file, [&](CArchive& ar) { walk.Serialize(ar); });
        Use(walk);
        break;
      }
    }
    ForgetPersons();
    Use(map);
  } catch (const std::bad_alloc&) {
    // Counts are checked against the bytes left, so only a huge input gets here.
  }
  // What the input loaded goes before the next one, as before another pass's map.
  map.FreeMap();
  g_pMap = nullptr;
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  auto add = [&](std::uint8_t kind, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), kind);
    seeds.push_back(std::move(bytes));
  };
  for (DWORD version : {0x10002u, 0x10005u, 0x10007u}) add(0, fixtures::MapFileBytes(fixtures::DefaultBoard(version).map));
  const fixtures::BoardFiles board = fixtures::DefaultBoard(0x10007, 0x10000);
  add(1, fixtures::ChipFileBytes(fixtures::DefaultBoard().chips));
  add(1, fixtures::ChipFileBytes(board.chips));
  add(2, fixtures::RoomChipFileBytes(board.chips));
  // The last chip of every table and the first id past it: in the cells' terrains, the
  // items' sprites, the squares' kinds and a terrain's base.
  fixtures::BoardFiles limits = fixtures::DefaultBoard();
  const fixtures::ChipFileSpec& chips = limits.chips;
  const DWORD lastTerrain = chips.terrains.back().id, lastSprite = chips.sprites.back().id;
  const DWORD lastKind = chips.gridKinds.back().id;
  for (std::size_t i = 0; i < limits.map.cells.size(); ++i)
    limits.map.cells[i] = MAPFILE_CELL{static_cast<LONG>(lastTerrain + i % 2), 0x100, 0};
  limits.map.backItems.push_back({11, lastSprite + 1, {70, 70}, {40, 20}, {1, 2}});
  limits.map.items.push_back({21, lastSprite, {150, 90}, {140, 70}, {3, 4}, true, 2, 3, 5});
  limits.map.squares[1].chipId = lastKind;
  limits.map.squares[2].chipId = lastKind + 1;
  add(0, fixtures::MapFileBytes(limits.map));
  limits.chips.terrains.front().baseId = lastTerrain;
  limits.chips.terrains.back().baseId = lastTerrain + 1;
  add(1, fixtures::ChipFileBytes(limits.chips));
  // A room with a tree, a door and a person on a small grid, and two named areas.
  fixtures::RoomMapSpec room;
  room.chipFile = "room.chp";
  room.cols = 4;
  room.rows = 6;
  room.width = 1000;
  room.height = 700;
  room.walkNumber = 1;
  room.items = {{1, 0x20000, {60, 60}, {40, 20}}, {2, 0x20001, {150, 90}, {140, 70}}, {3, 2, {1, 2}}};
  room.spriteFlags = {1, 0};
  room.areas = {{2, 0, {0, 0, 100, 100}}, {3, 0, {100, 100, 200, 200}}};
  for (DWORD version : {0x10000u, 0x10001u, 0x10002u}) {
    room.version = version;
    add(3, fixtures::RoomMapFileBytes(room));
  }
  // Its last sprite and the first past the room chip file's.
  room.items.push_back({4, lastSprite, {80, 80}, {40, 20}});
  room.items.push_back({5, lastSprite + 1, {90, 90}, {40, 20}});
  room.spriteFlags = {1, 0, 1, 0};
  add(3, fixtures::RoomMapFileBytes(room));
  // A walk map with a person and three areas, one with a walk point.
  fixtures::WalkMapSpec walk;
  walk.cols = 4;
  walk.rows = 6;
  walk.walkNumber = 1;
  walk.persons = {{2, 1, 2, 3}};
  walk.areas = {{2, 0, {0, 0, 100, 100}}, {3, 0, {100, 100, 200, 200}, {150, 150}}, {0, 0, {300, 0, 400, 50}}};
  for (DWORD version : {0x10000u, 0x10002u, 0x10004u}) {
    walk.version = version;
    add(4, fixtures::WalkMapFileBytes(walk));
  }
  return seeds;
}
