// The room and shop maps: a room file with sprites, a person and named areas loads
// and draws headless through a view that stays inside the room; its exits are
// chosen by the areas' numbers; sprites standing over a piece are shaded with their
// partners; damaged files leave an empty room and a run-log line.
#include "SquareMapSupport.h"
#include "engine/DirectDraw.h"
#include "fixtures/FrameFileWriter.h"

namespace {

using fixtures::ChipFileSpec;
using fixtures::MapAreaSpec;
using fixtures::RoomMapSpec;
using maptest::XY;

constexpr DWORD kNoPartner = 0xFFFFFFFF;

class RoomMap : public maptest::SquareMapWorld {
 protected:
  void SetUp() override {
    SquareMapWorld::SetUp();
    fixtures::WriteFloatIni(m_Dir.Path(), {{3, "Hall"}, {6, "TwoDoors"}},
                            {{"Hall", {{7, "Door", 0}, {0, "Zero", 0}, {2, "Secret", -1}}}});
    WriteMapFile("room.chp", fixtures::RoomChipFileBytes(Chips()));
    WritePicture("room.bmp", 1000, 700, RGB(60, 120, 60));
    WritePicture("tree.bmp", 40, 44, RGB(200, 30, 30));
    WritePicture("top.bmp", 40, 20, RGB(200, 200, 30));
    WritePicture("door.bmp", 20, 24, RGB(30, 30, 200));
    WritePicture("doorb.bmp", 20, 24, RGB(30, 200, 200));
    WriteAnimation("Data\\arrow\\hand_right1.FLC", 50, 50, RGB(250, 250, 0));
  }
  // A tree whose top is its partner sprite (both shaded over a piece), and a door
  // with a second picture.
  static ChipFileSpec Chips(DWORD treePartner = 0x20001) {
    ChipFileSpec c;
    c.sprites = {
        {0x20000, "tree", 8, {20, 40}, {0, 36}, {40, 36}, treePartner, 0, {{"tree.bmp", 0, 0, 0, 0}}},
        {0x20001, "treetop", 8, {20, 20}, {0, 18}, {40, 18}, kNoPartner, 0, {{"top.bmp", 0, 0, 0, 0}}},
        {0x20002, "door", 0x10, {10, 20}, {0, 20}, {20, 20}, kNoPartner, 0, {{"door.bmp", 0, 0, 0, 0}}},
    };
    return c;
  }
  // A room of 1000 × 700 with three sprites, a person on cell (3, 4) and four areas:
  // two numbered 7 (the later is the exit), one numbered 150 and one the mouse ignores.
  static RoomMapSpec Room() {
    RoomMapSpec r;
    r.chipFile = "room.chp";
    r.picture = "room.bmp";
    r.cols = 16;
    r.rows = 45;
    r.width = 1000;
    r.height = 700;
    r.walkNumber = 3;
    r.playerFacing = 1;
    r.exitSides = 1;
    r.items = {
        {1, 0x20000, {300, 300}, {280, 260}},
        {2, 0x20001, {300, 262}, {280, 240}},
        {3, 0x20002, {500, 200}, {490, 176}},
        {4, 5, {3, 4}, {0, 0}, {0, 0}, 3},
    };
    r.spriteFlags = {0, 0, 1};
    r.areas = {
        {7, 0, {100, 100, 200, 200}},
        {150, 0, {300, 500, 400, 600}},
        {7, 0, {800, 500, 900, 600}},
        {2, 0, {400, 400, 500, 500}},
    };
    return r;
  }
  template <class Map>
  int Load(Map& map, const RoomMapSpec& spec, const std::string& name = "room.srm") {
    WriteMapFile(name, fixtures::RoomMapFileBytes(spec));
    g_pRoomMap = &map;
    return map.Init(MapPath(name).c_str(), 0);
  }
};

TEST_F(RoomMap, ARoomAndAShopLoadAndDrawThroughTheirView) {
  for (int shop = 0; shop < 2; ++shop) {
    SCOPED_TRACE(shop);
    g_RunLogFile.Open((m_Dir.Path() + "/RunLog.txt").c_str(), TRUE);
    std::unique_ptr<CSelRoomMap> map = shop ? std::make_unique<CShopMap>() : std::make_unique<CSelRoomMap>();
    ASSERT_EQ(Load(*map, Room()), 1);
    // The room's own lines (the pieces log the pictures they miss).
    std::vector<std::string> log;
    for (const std::string& l : Log())
      if (l.rfind("ChipInfo", 0) == 0 || l.rfind("MapInfo", 0) == 0 || l.find("SetShow") != std::string::npos)
        log.push_back(l);
    EXPECT_EQ(log, (std::vector<std::string>{"ChipInfo: \"" + MapPath("room.chp") + "\" Ok!!", "tree SetShow(280,260)",
                                             "treetop SetShow(280,240)", "door SetShow(490,176)",
                                             "MapInfo: \"" + MapPath("room.srm") + "\" Ok!!"}));

    // The areas: an area numbered 150 is number 0; the later area numbered 7 is the
    // only exit; the area with a negative hit value is never found.
    ASSERT_EQ(map->m_apArea.size(), 4u);
    EXPECT_EQ(map->m_apArea[1]->m_nNumber, 0u);
    EXPECT_STREQ(map->m_apArea[1]->m_szName, "Zero");
    EXPECT_STREQ(map->m_apArea[2]->m_szName, "Door");
    EXPECT_EQ(map->m_nExit1, 2);
    EXPECT_EQ(map->m_nExit2, -1);
    EXPECT_EQ(map->m_apArea[3]->m_nHit, -1);
    EXPECT_EQ(map->AreaAt(POINT{450, 450}), -1);
    EXPECT_EQ(map->AreaAt(POINT{150, 150}), 0);

    // The person stands at the centre of its cell, which is blocked.
    ASSERT_EQ(map->m_apPiece.size(), 1u);
    EXPECT_EQ(XY(map->m_apPiece[0]->m_ptFoot), std::make_pair(3 * 68 - 32 + 32, 4 * 16 - 16 + 16));
    EXPECT_EQ(g_FSGroup.GetAt(static_cast<int>(map->m_apPiece[0]->m_nChip))->m_nDir, DIR8_DOWNRIGHT);
    EXPECT_FALSE(map->IsWalkable(3, 4));
    EXPECT_TRUE(map->IsWalkable(4, 4));
    EXPECT_FALSE(map->IsWalkable(-1, 4));
    EXPECT_FALSE(map->IsWalkable(16, 4));

    // The player enters at the exit; the view, centred on it, stays inside the room.
    map->PlacePlayer(POINT{850, 550});
    EXPECT_EQ(map->m_rcBuffer.left, 200);
    EXPECT_EQ(map->m_rcBuffer.right, 1000) << "the view's right edge stays at the room's width";
    EXPECT_EQ(map->m_rcBuffer.top, 100);
    EXPECT_EQ(map->m_rcBuffer.bottom, 700);
    EXPECT_EQ(g_FSGroup.GetAt(0)->m_nDir, DIR8_UPRIGHT) << "the header's facing 1";
    EXPECT_TRUE(map->IsInArea(POINT{650, 450}));
    EXPECT_FALSE(map->IsInArea(POINT{100, 100}));
    EXPECT_EQ(map->AreaAt(POINT{650, 450}), 2) << "the areas are found where the view shows them";

    DrawMap(*map);
    EXPECT_EQ(PixelAt(10, 10), fixtures::Rgb565(60, 120, 60)) << "the room at (210, 110)";
    EXPECT_EQ(PixelAt(80 + 20, 160 + 30), fixtures::Rgb565(200, 30, 30)) << "the tree";
    EXPECT_EQ(PixelAt(290 + 10, 76 + 12), fixtures::Rgb565(30, 30, 200)) << "the door";
    EXPECT_EQ(PixelAt(625 + 5, 425 + 5), fixtures::Rgb565(250, 250, 0)) << "the hand on the exit";
    // The door has a second picture: it is found under the point.
    EXPECT_EQ(map->SwitchSpriteAt(POINT{300, 88}), map->FindItemByChip(0x20002));
    EXPECT_EQ(map->SwitchSpriteAt(POINT{100, 190}), nullptr) << "the tree has none";

    // Scrolling stops at the room's edges.
    POINT moved;
    map->ScrollBy(&moved, -500, 50);
    EXPECT_EQ(XY(moved), std::make_pair(-200, 0));
    EXPECT_EQ(map->m_rcBuffer.left, 0);
    map.reset();
    g_FSGroup.GetAt(0)->m_pCurAnim = nullptr;
  }
}

TEST_F(RoomMap, PersonCellsAndFacingsOutsideTheirRangesAreHarmless) {
  RoomMapSpec r = Room();
  r.playerFacing = 9;
  r.items = {{4, 5, {500, -3}, {0, 0}, {0, 0}, 77}, {5, 6, {15, 44}, {0, 0}, {0, 0}, -2}};
  CSelRoomMap map;
  ASSERT_EQ(Load(map, r), 1);
  ASSERT_EQ(map.m_apPiece.size(), 2u);
  for (const auto& item : map.m_apPiece)
    EXPECT_EQ(g_FSGroup.GetAt(static_cast<int>(item->m_nChip))->m_nDir, DIR8_UPLEFT);
  EXPECT_FALSE(map.IsWalkable(15, 44)) << "the person on the last cell";
  for (int row = 0; row < 44; ++row)
    for (int column = 0; column < 16; ++column) ASSERT_TRUE(map.IsWalkable(column, row));
  map.PlacePlayer(POINT{400, 300});
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_nDir, DIR8_UPLEFT) << "a header facing above 3";
}

// A person's chip is its number plus one: the chips at the ends of 32 bits wrap as on
// the game's machine, and the room loads with its sprites and other persons.
TEST_F(RoomMap, PersonChipsAtTheEndsOf32BitsWrap) {
  RoomMapSpec r = Room();
  r.items.push_back({5, 0x80000000u, {6, 7}, {0, 0}, {0, 0}, 3});
  r.items.push_back({6, 0xFFFFFFFFu, {8, 9}, {0, 0}, {0, 0}, 3});
  CSelRoomMap map;
  ASSERT_EQ(Load(map, r), 1);
  EXPECT_EQ(map.m_apItem.size(), 3u) << "the sprites";
  ASSERT_FALSE(map.m_apPiece.empty());
  EXPECT_FALSE(map.IsWalkable(3, 4)) << "the first person on its cell";
  // The persons the pieces stand for, as their records keep a person's number (in
  // 16 bits): chip 5 is person 4, 0x80000000 person 0x7FFFFFFF (-1) and 0xFFFFFFFF
  // person 0xFFFFFFFE (-2).
  std::vector<int> persons;
  for (const auto& item : map.m_apPiece) {
    const CFloatSprite* piece = g_FSGroup.GetAt(static_cast<int>(item->m_nChip));
    ASSERT_NE(piece, nullptr);
    persons.push_back(piece->m_nNpcIndex);
  }
  EXPECT_EQ(persons, (std::vector<int>{4, -1, -2}));
}

// A room whose sizes reach the ends of 32 bits: the view is kept inside it and
// scrolled without an overflow (the moves wrap as they did on the game's machine).
TEST_F(RoomMap, ViewsOfRoomsAtTheEndsOf32BitsScrollWithoutOverflow) {
  RoomMapSpec r = Room();
  r.width = -2147482848;
  r.height = 2147483600;
  CSelRoomMap map;
  ASSERT_EQ(Load(map, r), 1);
  map.CenterOn(POINT{400, 300}, TRUE);
  POINT moved{};
  map.ScrollBy(&moved, 2147483047, -2147483647);
  map.ScrollBy(&moved, -2147483647, 2147483047);
  EXPECT_LE(map.m_rcBuffer.left, map.m_rcBuffer.right);
}

// The ground under the room's picture is black where the picture does not reach,
// and where it is keyed out (its top-left pixel's colour, in a room whose header
// asks so); a frame draws only its dirty part of the screen.
TEST_F(RoomMap, TheGroundUnderTheRoomsPictureIsBlack) {
  WritePicture("small.bmp", 300, 200, RGB(60, 120, 60));
  const std::uint16_t before = fixtures::Rgb565(90, 90, 200);
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed);
    RoomMapSpec r = Room();
    r.picture = "small.bmp";
    r.width = 800;
    r.height = 600;
    if (keyed) r.exitSides |= 0x10;
    CSelRoomMap map;
    ASSERT_EQ(Load(map, r), 1);
    g_lpDD->FillBackBuf(nullptr, before);
    DrawMap(map);
    EXPECT_EQ(PixelAt(700, 100), 0) << "beyond the picture";
    EXPECT_EQ(PixelAt(100, 150), fixtures::Rgb565(60, 120, 60)) << "the picture";
    EXPECT_EQ(PixelAt(0, 0), keyed ? 0 : fixtures::Rgb565(255, 0, 255)) << "the picture's key colour";

    g_lpDD->FillBackBuf(nullptr, before);
    g_rcDirty = RECT{600, 0, 800, 300};
    map.Draw();
    EXPECT_EQ(PixelAt(700, 100), 0) << "in the dirty part";
    EXPECT_EQ(PixelAt(700, 400), before) << "outside it";
    EXPECT_EQ(PixelAt(100, 150), before) << "outside it";
  }
}

TEST_F(RoomMap, ExitsFollowTheAreasNumbers) {
  struct Case {
    const char* what;
    BYTE walkNumber;
    std::vector<DWORD> numbers;
    int exit1, exit2;
  };
  const Case cases[] = {
      {"two exits: the first area and the last", 6, {5, 9, 1}, 0, 2},
      {"the later of two highest numbers", 3, {7, 2, 7, 3}, 2, -1},
      {"a number above 99 counts as 0", 3, {150, 0}, 1, -1},
      {"no areas, no exits", 3, {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomMapSpec r = Room();
    r.walkNumber = c.walkNumber;
    r.exitSides = 1 | 1 << 2;  // both hands on the right
    r.areas.clear();
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      const LONG x = static_cast<LONG>(i) * 100;
      r.areas.push_back({c.numbers[i], 0, {x, 0, x + 50, 50}});
    }
    CSelRoomMap map;
    ASSERT_EQ(Load(map, r), 1);
    EXPECT_EQ(map.m_nExit1, c.exit1);
    EXPECT_EQ(map.m_nExit2, c.exit2);
    EXPECT_EQ(map.m_pHand1 != nullptr, c.exit1 >= 0);
    EXPECT_EQ(map.m_pHand2 != nullptr, c.exit2 >= 0);
    if (c.exit1 < 0) {
      EXPECT_EQ(XY(map.ExitScreenPos(0)), std::make_pair(0, 0));
      EXPECT_FALSE(map.IsInArea(POINT{10, 10}));
    }
  }
}

TEST_F(RoomMap, SpritesOverAPieceAreShadedWithTheirPartner) {
  fixtures::WriteHostFile(m_Dir.Host("look/person.tgl"),
                          fixtures::Tgl(fixtures::TglFromPictures({fixtures::ArgbPicture::Filled(200, 200, 0xFF808080)})));
  struct Case {
    const char* what;
    DWORD partner;
    bool topShaded;
  };
  for (const Case& c : {Case{"the partner is shaded too", 0x20001, true},
                        Case{"a partner not in the room ends the step", 0x20009, false},
                        Case{"no partner", kNoPartner, false}}) {
    SCOPED_TRACE(c.what);
    WriteMapFile("room.chp", fixtures::RoomChipFileBytes(Chips(c.partner)));
    RoomMapSpec r = Room();
    r.items[1].at = POINT{620, 100};  // the top stands away from the person
    r.items[1].pic = POINT{600, 80};
    r.items[3].at = POINT{4, 17};      // the person stands behind the tree, which overlaps it
    CSelRoomMap map;
    ASSERT_EQ(Load(map, r), 1);
    ASSERT_EQ(map.m_apPiece.size(), 1u);
    CFloatSprite& person = *g_FSGroup.GetAt(static_cast<int>(map.m_apPiece[0]->m_nChip));
    ASSERT_TRUE(person.LookAnim(0, 0).Load("look\\person.tgl", FALSE));
    person.m_pCurAnim = &person.LookAnim(0, 0);
    map.CenterOn(POINT{400, 300}, TRUE);

    CSprite& tree = *map.GetSprite(0x20000);
    CSprite& top = *map.GetSprite(0x20001);
    EXPECT_TRUE(tree.HasShadedLayer());
    EXPECT_EQ(top.HasShadedLayer() != FALSE, c.topShaded);
    EXPECT_EQ(map.m_apDrawOrder.size(), 4u);
    person.m_pCurAnim = nullptr;
  }
}

TEST_F(RoomMap, DamagedFilesLeaveAnEmptyRoomAndALogLine) {
  const fixtures::Bytes good = fixtures::RoomMapFileBytes(Room());
  struct Case {
    const char* what;
    fixtures::Bytes bytes;
    std::string line;
  };
  const std::string bad = "MapInfo: \"" + MapPath("bad.srm") + "\" is bad!!";
  std::vector<Case> cases;
  cases.push_back({"cut in the cells", fixtures::Bytes(good.begin(), good.begin() + 160 + 100), bad});
  RoomMapSpec items = Room();
  items.itemCount = 0x10000000u;
  cases.push_back({"too many items", fixtures::RoomMapFileBytes(items), bad});
  RoomMapSpec areas = Room();
  areas.areaCount = 0xFFFFFFFFu;
  cases.push_back({"too many areas", fixtures::RoomMapFileBytes(areas), bad});
  cases.push_back({"cut in the areas", fixtures::Bytes(good.begin(), good.end() - 10), bad});
  fixtures::Bytes flags = good;
  // The flag count after the items: 160 header, cells, a word, the count, items.
  const std::size_t flagAt = 160 + 16 * 45 * 12 + 8 + 4 * 38;
  flags[flagAt + 3] = 0x40;
  cases.push_back({"too many sprite flags", flags, bad});
  fixtures::Bytes grid = good;
  grid[132 + 2] = 1;  // 65552 columns
  grid[136 + 2] = 1;
  cases.push_back({"a grid larger than the file", grid, bad});
  const std::string notFound = "MapInfo: \"" + MapPath("bad.srm") + "\" not found!!";
  RoomMapSpec chip = Room();
  chip.chipFile = "nochip.chp";
  cases.push_back({"no chip file", fixtures::RoomMapFileBytes(chip), notFound});
  // A chip file named outside the map folder is refused, even one that is there.
  chip.chipFile = "..\\mapData\\room.chp";
  cases.push_back({"a chip file outside the map folder", fixtures::RoomMapFileBytes(chip), notFound});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_RunLogFile.Open((m_Dir.Path() + "/RunLog.txt").c_str(), TRUE);
    WriteMapFile("bad.srm", c.bytes);
    CSelRoomMap map;
    g_pRoomMap = &map;
    EXPECT_EQ(map.Init(MapPath("bad.srm").c_str(), 0), 0);
    EXPECT_TRUE(Logged(c.line)) << ::testing::PrintToString(Log());
    // No grid is left to bound a free-cell search over cells never read.
    EXPECT_EQ(map.m_nCellCols, 0);
    EXPECT_EQ(map.m_nCellRows, 0);
    EXPECT_TRUE(map.m_pCells.empty());
    EXPECT_TRUE(map.m_apItem.empty());
    EXPECT_TRUE(map.m_apPiece.empty());
    EXPECT_TRUE(map.m_apArea.empty());
    EXPECT_EQ(map.m_nExit1, -1);
    EXPECT_FALSE(map.IsWalkable(0, 0));
    map.SortDrawList();
    DrawMap(map);
  }
}

}  // namespace
