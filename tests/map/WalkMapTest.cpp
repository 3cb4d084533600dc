// The walk map of the game square: a file with a person and seven named areas loads
// scaled from its picture to the screen, its areas hit-test and name themselves
// under the mouse, its exit is the highest-numbered area, its pieces step on the
// shared clock, and damaged files leave an empty map with a run-log line.
#include "SquareMapSupport.h"
#include "fixtures/FrameFileWriter.h"

namespace {

using fixtures::MapAreaSpec;
using fixtures::WalkMapSpec;
using maptest::XY;

class WalkMap : public maptest::SquareMapWorld {
 protected:
  void SetUp() override {
    SquareMapWorld::SetUp();
    fixtures::WriteFloatIni(m_Dir.Path(), {{5, "GameRoom"}, {7, "Other"}},
                            {{"GameRoom",
                              {{3, "Darts", 1},
                               {6, "Exit", 0},
                               {2, "An area name longer than twenty-four bytes", 0},
                               {0, "Dice", 0},
                               {1, "Ring", 0},
                               {4, "Hidden", -1}}}});
  }
  // A picture of 400 × 300 (half the screen each way), 12 × 40 cells, a person on
  // cell (2, 4) and seven areas in picture pixels; the exit (the later of the two
  // areas numbered 6) is on the right.
  static WalkMapSpec GameMap() {
    WalkMapSpec m;
    m.picture = "walk.bmp";
    m.cols = 12;
    m.rows = 40;
    m.width = 400;
    m.height = 300;
    m.walkNumber = 5;
    m.exitSide = 1;
    m.persons = {{3, 2, 4, 2}};
    m.areas = {
        {3, 99, {10, 10, 60, 40}},   {6, 0, {100, 10, 150, 40}},   {2, 0, {10, 100, 60, 140}},
        {6, 0, {200, 200, 260, 260}}, {0, 0, {300, 10, 350, 40}, {650, 90}}, {1, 0, {300, 100, 350, 140}},
        {4, 0, {100, 100, 150, 140}},
    };
    return m;
  }
  int Load(const WalkMapSpec& spec, const std::string& name = "game.zrr") {
    WriteMapFile(name, fixtures::WalkMapFileBytes(spec));
    g_pWalkMap = &m_Map;
    return m_Map.Init(MapPath(name).c_str(), 0);
  }
  CWalkMap m_Map;
};

TEST_F(WalkMap, APersonAndSevenAreasLoadScaledAndHitTest) {
  WritePicture("walk.bmp", 400, 300, RGB(40, 80, 160));
  WriteAnimation("Data\\arrow\\hand_right1.FLC", 50, 50, RGB(250, 250, 0));
  ASSERT_EQ(Load(GameMap()), 1);
  EXPECT_TRUE(Logged("MapInfo: \"" + MapPath("game.zrr") + "\" Ok!!"));

  // The picture's size replaces the header's; screen points scale to it.
  EXPECT_EQ(m_Map.m_Header.dwWidth, 400u);
  EXPECT_EQ(m_Map.m_Header.dwHeight, 300u);
  EXPECT_EQ(XY(m_Map.ScalePoint(POINT{400, 300})), std::make_pair(200, 150));

  // The areas: scaled to the screen, named and valued from the settings file.
  ASSERT_EQ(m_Map.m_apArea.size(), 7u);
  const ZRMapHitPosition& darts = *m_Map.m_apArea[0];
  EXPECT_STREQ(darts.m_szName, "Darts");
  EXPECT_EQ(darts.m_nHit, 1) << "the file's word is replaced";
  EXPECT_EQ(darts.m_rc.left, 20);
  EXPECT_EQ(darts.m_rc.bottom, 80);
  EXPECT_STREQ(m_Map.m_apArea[2]->m_szName, "An area name longer than");
  EXPECT_EQ(m_Map.m_apArea[6]->m_nHit, -1);
  EXPECT_EQ(m_Map.m_nExit1, 3) << "the later of the two areas numbered 6";

  struct Hit {
    POINT at;
    int area;
  };
  for (const Hit& h : {Hit{{50, 50}, 0}, Hit{{250, 50}, 1}, Hit{{460, 460}, 3}, Hit{{650, 30}, 4},
                       Hit{{250, 250}, 6}, Hit{{790, 590}, -1}, Hit{{120, 50}, -1}}) {
    SCOPED_TRACE(h.at.x);
    EXPECT_EQ(m_Map.AreaAt(h.at), h.area);
  }
  EXPECT_TRUE(m_Map.IsInArea(POINT{410, 410}));
  EXPECT_FALSE(m_Map.IsInArea(POINT{50, 50}));
  // The entry: the centre of the cell under the exit's centre (460, 460).
  POINT entry;
  m_Map.GetEntryPos(&entry);
  EXPECT_EQ(XY(entry), std::make_pair(442, 464));
  EXPECT_EQ(XY(m_Map.AreaScreenPos(3)), XY(entry));
  EXPECT_EQ(XY(m_Map.AreaScreenPos(4)), std::make_pair(650, 90)) << "its walk point";
  EXPECT_EQ(XY(m_Map.AreaScreenPos(0)), std::make_pair(70, 50)) << "its centre";

  // The person: its cell scaled like a point, standing at the cell's centre, which
  // is blocked; it faces down-left.
  ASSERT_EQ(m_Map.m_PieceList.size(), 1u);
  const ZRSprite& person = *m_Map.m_PieceList[0];
  ASSERT_NE(person.m_nChip, 0u);
  EXPECT_EQ(m_Map.GetPiece(person.m_nChip)->m_nDir, DIR8_DOWNLEFT);
  EXPECT_EQ(XY(person.m_ptFoot), std::make_pair(4 * 68 + 0, 8 * 16));
  EXPECT_FALSE(m_Map.IsWalkable(4, 8));
  EXPECT_TRUE(m_Map.IsWalkable(5, 8));
  for (POINT outside : {POINT{-1, 0}, POINT{0, -1}, POINT{12, 0}, POINT{0, 40}}) EXPECT_FALSE(m_Map.IsWalkable(outside.x, outside.y));

  // Drawn: the picture at the top-left, the arrow on the exit.
  DrawMap(m_Map);
  EXPECT_EQ(PixelAt(300, 250), fixtures::Rgb565(40, 80, 160));
  EXPECT_EQ(PixelAt(460, 460), fixtures::Rgb565(250, 250, 0));
  EXPECT_NE(PixelAt(600, 500), fixtures::Rgb565(250, 250, 0));
}

TEST_F(WalkMap, TheMouseNamesTheAreasAndSignsTheFirstSix) {
  WritePicture("walk.bmp", 400, 300, RGB(40, 80, 160));
  const std::uint32_t orange = 0xFFF08020;
  fixtures::WriteHostFile(m_Dir.Host("mapData/Room/New/game-03.tgl"),
                          fixtures::Tgl(fixtures::TglFromPictures({fixtures::ArgbPicture::Filled(10, 10, orange)})));
  ASSERT_EQ(Load(GameMap()), 1);
  UseMouse();

  MouseAt(POINT{50, 50});
  m_Map.ProcessMouse();
  EXPECT_EQ(m_Map.m_nHoverSign, 3);
  EXPECT_EQ(g_nTipSquareId, 3);
  EXPECT_EQ(g_FloatTip.GetText(), "Darts");
  EXPECT_TRUE(g_bHandCursor);
  DrawMap(m_Map);
  // (Frame files draw at 31 of 32 levels over what lies below.)
  const std::uint16_t sign = PixelAt(98 + 5, 207 + 5);
  EXPECT_GT((sign >> 11) << 3, 0xD0) << "sign 3 at its place, orange over blue";
  EXPECT_LT((sign & 0x1F) << 3, 0x40);

  MouseAt(POINT{250, 50});  // the area numbered 6: named, no sign
  m_Map.ProcessMouse();
  EXPECT_EQ(m_Map.m_nHoverSign, -1);
  EXPECT_EQ(g_FloatTip.GetText(), "Exit");
  EXPECT_TRUE(g_bHandCursor);

  MouseAt(POINT{780, 580});  // off every area
  m_Map.ProcessMouse();
  EXPECT_EQ(g_nTipSquareId, -1);
  EXPECT_FALSE(g_FloatTip.IsVisible());
  EXPECT_FALSE(g_bHandCursor);
}

TEST_F(WalkMap, PiecesStepOnTheSharedClock) {
  // 10 ms a frame from 0: the clock runs 10, 20, 30 (a step, down to 5), 15, 25 (a
  // step, stays 25), 35 (a step, down to 10), 20, 30 (a step, 5), ...
  const unsigned clock[] = {10, 20, 5, 15, 25, 10, 20, 5, 15, 25, 10};
  std::vector<int> steps;
  g_nWalkStepClock = 0;
  for (int frame = 1; frame <= 11; ++frame) {
    if (CWalkMap::TickStepClock(10)) steps.push_back(frame);
    EXPECT_EQ(g_nWalkStepClock, clock[frame - 1]) << frame;
  }
  EXPECT_EQ(steps, (std::vector<int>{3, 5, 6, 8, 10, 11}));
  // A long frame comes down to 1 to 25 in one go.
  g_nWalkStepClock = 0;
  EXPECT_TRUE(CWalkMap::TickStepClock(100));
  EXPECT_EQ(g_nWalkStepClock, 25u);
  EXPECT_TRUE(CWalkMap::TickStepClock(26));
  EXPECT_EQ(g_nWalkStepClock, 1u);
}

TEST_F(WalkMap, WithoutAreasThereIsNoArrowAndTheEntryIsTheScreensCentre) {
  WritePicture("walk.bmp", 400, 300, RGB(40, 80, 160));
  WriteAnimation("Data\\arrow\\hand_right1.FLC", 50, 50, RGB(250, 250, 0));
  WalkMapSpec m = GameMap();
  m.version = 0x10000;  // before areas; persons without a facing
  ASSERT_EQ(Load(m), 1);
  EXPECT_TRUE(m_Map.m_apArea.empty());
  EXPECT_EQ(m_Map.m_pExitArrow, nullptr);
  POINT entry;
  m_Map.GetEntryPos(&entry);
  EXPECT_EQ(XY(entry), std::make_pair(400, 300));
  EXPECT_FALSE(m_Map.IsInArea(POINT{400, 300}));
  EXPECT_EQ(XY(m_Map.AreaScreenPos(0)), std::make_pair(0, 0));
  EXPECT_EQ(m_Map.AreaAt(POINT{50, 50}), -1);
  ASSERT_EQ(m_Map.m_PieceList.size(), 1u);
  EXPECT_EQ(m_Map.GetPiece(m_Map.m_PieceList[0]->m_nChip)->m_nDir, DIR8_UPLEFT);
  EXPECT_TRUE(Logged(maptest::kOldVersionLine));
}

// A person's number is stored plus one: the numbers at the ends of 32 bits wrap as
// on the game's machine and the map loads with the others in their places.
TEST_F(WalkMap, PersonNumbersAtTheEndsOf32BitsWrap) {
  WritePicture("walk.bmp", 400, 300, RGB(40, 80, 160));
  WalkMapSpec m = GameMap();
  m.persons = {{0x80000000u, 5, 6, 2}, {0, 7, 8, 2}, {3, 2, 4, 2}};
  ASSERT_EQ(Load(m), 1);
  EXPECT_TRUE(Logged("MapInfo: \"" + MapPath("game.zrr") + "\" Ok!!"));
  ASSERT_FALSE(m_Map.m_PieceList.empty());
  EXPECT_EQ(XY(m_Map.m_PieceList.back()->m_ptFoot), std::make_pair(4 * 68 + 0, 8 * 16));
  EXPECT_FALSE(m_Map.IsWalkable(4, 8)) << "the last person on its cell, scaled";
  EXPECT_EQ(m_Map.m_apArea.size(), 7u);
  // The persons the pieces stand for, as their records keep a person's number (in
  // 16 bits): 0x80000000 is person 0x7FFFFFFF (-1), 0 person 0xFFFFFFFF (-1) and 3
  // person 2.
  std::vector<int> persons;
  for (const auto& item : m_Map.m_PieceList) {
    const CFloatSprite* piece = m_Map.GetPiece(item->m_nChip);
    ASSERT_NE(piece, nullptr);
    persons.push_back(piece->m_nNpcIndex);
  }
  EXPECT_EQ(persons, (std::vector<int>{-1, -1, 2}));
}

TEST_F(WalkMap, AMissingPictureScalesAsTheScreen) {
  WalkMapSpec m = GameMap();
  m.picture = "gone.bmp";
  ASSERT_EQ(Load(m), 1);
  EXPECT_TRUE(Logged("MapInfo: \"gone.bmp\" not found!!"));
  EXPECT_EQ(m_Map.m_Header.dwWidth, 800u);
  EXPECT_EQ(m_Map.m_Header.dwHeight, 600u);
  EXPECT_EQ(XY(m_Map.ScalePoint(POINT{400, 300})), std::make_pair(400, 300));
  ASSERT_EQ(m_Map.m_apArea.size(), 7u);
  EXPECT_EQ(m_Map.m_apArea[0]->m_rc.left, 10) << "the areas stay as the file gives them";
  EXPECT_FALSE(m_Map.IsWalkable(2, 4)) << "the person on its own cell";
}

TEST_F(WalkMap, APictureNamedOutsideTheMapFolderIsRefused) {
  WritePicture("walk.bmp", 400, 300, RGB(40, 80, 160));
  WalkMapSpec m = GameMap();
  m.picture = "..\\mapData\\walk.bmp";
  ASSERT_EQ(Load(m), 1);
  EXPECT_EQ(m_Map.m_Header.dwWidth, 800u) << "not loaded: the screen's size";
  EXPECT_TRUE(Logged("MapInfo: \"..\\mapData\\walk.bmp\" not found!!"));
}

TEST_F(WalkMap, DamagedFilesLeaveAnEmptyMapAndALogLine) {
  const fixtures::Bytes good = fixtures::WalkMapFileBytes(GameMap());
  struct Case {
    const char* what;
    fixtures::Bytes bytes;
    int result;
    const char* line;  // the run-log line, after "MapInfo: \"<path>\" "
  };
  std::vector<Case> cases;
  WalkMapSpec zero = GameMap();
  zero.cols = 0;
  cases.push_back({"no columns", fixtures::WalkMapFileBytes(zero), 1, "is bad!!"});
  cases.push_back({"cut in the cells", fixtures::Bytes(good.begin(), good.begin() + 284 + 100), 0, "is bad!!"});
  WalkMapSpec persons = GameMap();
  persons.personCount = 0x7FFFFFFF;
  cases.push_back({"too many persons", fixtures::WalkMapFileBytes(persons), 0, "is bad!!"});
  WalkMapSpec areas = GameMap();
  areas.areaCount = 0xFFFFFFFFu;
  cases.push_back({"too many areas", fixtures::WalkMapFileBytes(areas), 0, "is bad!!"});
  cases.push_back({"cut in the areas", fixtures::Bytes(good.begin(), good.end() - 10), 0, "is bad!!"});
  fixtures::Bytes hugeBytes = fixtures::WalkMapFileBytes(zero);
  hugeBytes[264] = 0;  // 65536 columns and rows over a few cells
  hugeBytes[266] = 1;
  hugeBytes[270] = 1;
  cases.push_back({"a grid larger than the file", hugeBytes, 0, "is bad!!"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_RunLogFile.Open((m_Dir.Path() + "/RunLog.txt").c_str(), TRUE);
    WriteMapFile("bad.zrr", c.bytes);
    CWalkMap map;
    g_pWalkMap = &map;
    EXPECT_EQ(map.Init(MapPath("bad.zrr").c_str(), 0), c.result);
    EXPECT_TRUE(Logged("MapInfo: \"" + MapPath("bad.zrr") + "\" " + c.line));
    EXPECT_TRUE(map.m_pCells.empty());
    EXPECT_TRUE(map.m_PieceList.empty());
    EXPECT_TRUE(map.m_apArea.empty());
    EXPECT_EQ(g_FSGroup.GetCount(), 1) << "no person's piece stays";
    EXPECT_FALSE(map.IsWalkable(0, 0));
    // No grid is left to bound a free-cell search over cells never read.
    EXPECT_EQ(map.m_nCellCols, 0);
    EXPECT_EQ(map.m_nCellRows, 0);
  }
  CWalkMap map;
  EXPECT_EQ(map.Init(MapPath("none.zrr").c_str(), 0), 0);
  EXPECT_TRUE(Logged("MapInfo: \"" + MapPath("none.zrr") + "\" not found!!"));
}

}  // namespace
