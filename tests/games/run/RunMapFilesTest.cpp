// The run game's level files: the element resource in both forms and the level map,
// read and written field by field, their look-ups, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/RunLog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/RunGameFiles.h"
#include "games/run/MapRes.h"
#include "games/run/MinGameMap.h"
#include "support/TempDir.h"

namespace {

using fixtures::Bytes;
using fixtures::RunElementKind;
using fixtures::RunElementSpec;

// Fields without a parameter here, such as layer, slope and moveValue, keep the spec's defaults; a
// test that needs them sets them on the returned element.
RunElementSpec Elem(RunElementKind kind, int id, const std::string& name, DWORD key = 0x00FF00FF, Bytes picture = {}) {
  RunElementSpec e;
  e.kind = kind;
  e.id = id;
  e.name = name;
  e.key = key;
  e.picture = std::move(picture);
  return e;
}

// A file that cannot be opened gives empty bytes rather than an error, so comparing it with
// non-empty expected bytes fails the test.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The parent folder is made first because an ofstream does not create folders. The stream is a
// temporary, so the file is flushed and closed before the function returns and can be loaded at
// once.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The fixture level's resource with picture bytes for the embedded form: a BMP, a
// GIF and a JPEG signature on three elements, none on the others.
fixtures::RunResSpec EmbeddedRes() {
  // The fixed index 6 needs at least seven elements in the default level, and more than seven for
  // the last picture to land on an element of its own.
  fixtures::RunResSpec res = fixtures::DefaultRunLevel().res;
  res.elements[0].picture = {'B', 'M', 1, 2, 3};
  res.elements[6].picture = {'G', 'I', 'F', '8', '9', 'a'};
  res.elements.back().picture = {0xFF, 0xD8, 0xFF, 0xE0};
  return res;
}

// gtest builds a new fixture object for each test, so each one has its own folder and run log. As
// a member, m_Dir exists before SetUp opens the log in it and is destroyed only after TearDown has
// run.
class RunMapFiles : public ::testing::Test {
 protected:
  void SetUp() override { g_RunLogFile.Open((m_Dir / "RunLog.txt").c_str(), TRUE); }
  void TearDown() override { g_RunLogFile.Open("", FALSE); }
  // Writes the file and returns its full path, so the call can stand inside a Load. Writing a name
  // again replaces the old content, which lets the loops below reuse one name for every case.
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteBytes(m_Dir / name, bytes);
    return m_Dir / name;
  }
  std::string RunLog() { return m_Dir.Read("RunLog.txt"); }
  testutil::TempDir m_Dir;
};

// Both forms of the resource and the map read and write back the same bytes.
TEST_F(RunMapFiles, BothFormsRoundTripByteForByte) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "embedded");
    const Bytes bytes = fixtures::RunResBytes(EmbeddedRes(), named);
    CMapRes res;
    ASSERT_EQ(res.Load(Put("map.res", bytes).c_str(), named), 1);
    ASSERT_EQ(res.Save((m_Dir / "again.res").c_str(), named), 1);
    EXPECT_EQ(ReadBytes(m_Dir / "again.res"), bytes);
  }
  fixtures::RunMapSpec spec = fixtures::DefaultRunLevel().map;
  // The fields get values that stand out, and the extra object a negative last one, so a field
  // that is dropped, swapped or loses its sign changes the bytes written back.
  spec.number = 3;
  spec.kept = 0x12345678;
  spec.objects.push_back({fixtures::kRunGold, 7, 9, -5});
  const Bytes map = fixtures::RunMapBytes(spec);
  CMinGameMap level;
  ASSERT_EQ(level.Load(Put("s1.mip", map).c_str()), 1);
  ASSERT_EQ(level.Save((m_Dir / "again.mip").c_str()), 1);
  EXPECT_EQ(ReadBytes(m_Dir / "again.mip"), map);
}

// What the resource holds after a load: each element's class and members in file
// order, the groups in their order whatever order the elements were listed in.
TEST_F(RunMapFiles, TheResourceReadsEachGroupsMembers) {
  fixtures::RunResSpec spec;
  // A negative id shows that the sign survives the load.
  spec.id = -9;
  spec.name = "name";
  RunElementSpec mover = Elem(RunElementKind::MovingObject, 40, "m", 0x123456);
  mover.layer = 3;
  mover.moveValue = 77;
  RunElementSpec tile = Elem(RunElementKind::Tile, 10, "t", 0x00FF00FF, {'B', 'M'});
  tile.slope = 1;
  tile.unused1 = 11;
  tile.leftDepth = 12;
  tile.unused2 = 13;
  tile.rightDepth = 14;
  RunElementSpec object = Elem(RunElementKind::Object, 20, "o", 0x10);
  object.layer = 4;
  RunElementSpec back = Elem(RunElementKind::Background, 30, "b", 0x20);
  // Listed as mover, tile, object, background, but expected back as 10, 20, 30, 40: the file holds
  // the groups as tiles, objects, backgrounds and moving objects.
  spec.elements = {mover, tile, object, back};
  CMapRes res;
  ASSERT_EQ(res.Load(Put("r.res", fixtures::RunResBytes(spec, false)).c_str(), FALSE), 1);
  EXPECT_EQ(res.m_nID, -9);
  EXPECT_EQ(res.m_strName, "name");
  std::vector<int> ids;
  for (const auto& e : res.m_Elements) ids.push_back(e->m_nID);
  EXPECT_EQ(ids, (std::vector<int>{10, 20, 30, 40}));
  const CMapTile* t = res.FindTile(10);
  ASSERT_NE(t, nullptr);
  // The five values all differ, so two members read in the wrong order would show.
  EXPECT_EQ((std::vector<int>{t->m_nSlope, t->m_nUnused1, t->m_nLeftDepth, t->m_nUnused2, t->m_nRightDepth}),
            (std::vector<int>{1, 11, 12, 13, 14}));
  EXPECT_EQ(t->m_abyPicture, (Bytes{'B', 'M'}));
  EXPECT_EQ(t->m_crKey, 0x00FF00FFu);
  ASSERT_NE(res.FindObject(20), nullptr);
  EXPECT_EQ(res.FindObject(20)->m_nLayer, 4);
  // Find returns the base element, so the cast is what proves that the loader built the right
  // class.
  const auto* m = dynamic_cast<CMapMovObj*>(res.Find(40));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_nLayer, 3);
  EXPECT_EQ(m->m_nMoveValue, 77);
  EXPECT_EQ(m->m_crKey, 0x123456u);
  EXPECT_NE(dynamic_cast<CMapBackground*>(res.Find(30)), nullptr);
}

// Look-ups: the first in file order wins; a tile or object look-up takes only that
// exact class; a moving object is found only by Find and is written in its own group.
TEST_F(RunMapFiles, LookUpsTakeTheFirstOfItsExactClass) {
  CMapRes empty;
  ASSERT_EQ(empty.Load(Put("empty.res", fixtures::RunResBytes({}, true)).c_str(), TRUE), 1);
  EXPECT_TRUE(empty.m_Elements.empty());
  EXPECT_EQ(empty.Find(0), nullptr);
  EXPECT_EQ(empty.FindTile(fixtures::kRunGroundTile), nullptr);

  fixtures::RunResSpec spec;
  // Three elements share id 5. The mover is listed first, but the tile group comes first in the
  // file, so the tile is the one a look-up meets.
  spec.elements = {Elem(RunElementKind::MovingObject, 5, "mover"), Elem(RunElementKind::Object, 5, "object"),
                   Elem(RunElementKind::Tile, 5, "tile"), Elem(RunElementKind::Object, 6, "second"),
                   Elem(RunElementKind::MovingObject, 7, "only mover")};
  CMapRes res;
  ASSERT_EQ(res.Load(Put("dup.res", fixtures::RunResBytes(spec, false)).c_str(), FALSE), 1);
  struct Case {
    int id;
    const char* find;
    const char* tile;
    const char* object;
  };
  // A look-up by class takes the first element with the id and then checks its class; it does not
  // search on. For id 5 that element is the tile, so FindObject gives null although an object with
  // id 5 exists.
  const Case cases[] = {{5, "tile", "tile", nullptr}, {6, "second", nullptr, "second"},
                        {7, "only mover", nullptr, nullptr}, {8, nullptr, nullptr, nullptr}};
  // Null becomes a readable name, so a failed comparison prints element names instead of pointers.
  const auto name = [](const CMapElement* e) { return e ? e->m_strName : std::string("<none>"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(name(res.Find(c.id)), c.find ? c.find : "<none>");
    EXPECT_EQ(name(res.FindTile(c.id)), c.tile ? c.tile : "<none>");
    EXPECT_EQ(name(res.FindObject(c.id)), c.object ? c.object : "<none>");
  }

  // Made in code in any order, saved by group.
  CMapRes made;
  // The elements are handed over with AddElement and the test never deletes them.
  auto* mover = new CMapMovObj;
  mover->m_nID = 1;
  mover->m_strName = "m";
  auto* tile = new CMapTile;
  tile->m_nID = 2;
  tile->m_strName = "t";
  made.AddElement(mover);
  made.AddElement(tile);
  // The expected spec sets neither id nor name, so these two must equal the fixture's defaults. In
  // the same way the elements' own default colour key must equal the default of Elem.
  made.m_nID = 7;
  made.m_strName = "level";
  ASSERT_EQ(made.Save((m_Dir / "made.res").c_str(), FALSE), 1);
  fixtures::RunResSpec expected;
  expected.elements = {Elem(RunElementKind::MovingObject, 1, "m"), Elem(RunElementKind::Tile, 2, "t")};
  EXPECT_EQ(ReadBytes(m_Dir / "made.res"), fixtures::RunResBytes(expected, false));
}

// Cells by pixel or by column and row: outside the map there is none.
TEST_F(RunMapFiles, CellsByPixelAndByPlace) {
  // Three columns by two rows of 64-pixel cells, so the map covers 192 by 128 pixels.
  fixtures::RunMapSpec spec = fixtures::RunMap(3, 2);
  fixtures::RunCell(spec, 1, 0).tile = 11;
  // The last two values deliberately differ from the cell's real place (2, 1), to show that a load
  // keeps the stored bytes and does not work them out again.
  fixtures::RunCell(spec, 2, 1) = {22, 1, 2, 0xEE, 0xDD};  // place bytes come from the file
  CMinGameMap map;
  ASSERT_EQ(map.Load(Put("m.mip", fixtures::RunMapBytes(spec)).c_str()), 1);
  struct Case {
    int x, y;
    BOOL pixels;
    int tile;  // -1: none
  };
  // By pixel, 63 / 64 is column 0, 64 / 64 is column 1 and 192 / 64 is column 3, one past the
  // last. The negative cases matter because -1 / 64 is 0 in C++: without a check before the
  // division, pixel -1 would find the first column.
  const Case cases[] = {{-1, 0, 1, -1},  {0, -1, 1, -1},  {63, 63, 1, 0},  {64, 0, 1, 11}, {191, 127, 1, 22},
                        {192, 0, 1, -1}, {0, 128, 1, -1}, {1, 0, 0, 11},   {2, 1, 0, 22},  {3, 0, 0, -1},
                        {0, 2, 0, -1},   {-1, 0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.pixels ? " px" : ""));
    const MINMAPCELL* cell = map.CellAt(c.x, c.y, c.pixels);
    EXPECT_EQ(cell ? cell->nTileID : -1, c.tile);
    // IsInside must agree with CellAt. Tile 0 is a real value of a cell inside the map, so only -1
    // stands for no cell.
    EXPECT_EQ(map.IsInside(c.x, c.y, c.pixels) != 0, c.tile >= 0);
  }
  const MINMAPCELL* corner = map.CellAt(2, 1, FALSE);
  EXPECT_EQ(corner->byFlags, 1);
  EXPECT_EQ(corner->byPicRow, 2);
  EXPECT_EQ(corner->byCol, 0xEE);
  EXPECT_EQ(corner->byRow, 0xDD);
  EXPECT_EQ(map.CellAt(63, 63, TRUE)->byCol, 0);
  EXPECT_EQ(map.CellAt(64, 0, TRUE)->byCol, 1);

  // A new grid knows each cell's place and forgets the two reset values.
  map.m_nValue1 = map.m_nValue2 = 5;
  ASSERT_EQ(map.Allocate(300, 2), 1);
  EXPECT_TRUE(map.m_Objects.empty());
  EXPECT_EQ(map.m_nValue1 + map.m_nValue2, 0);
  // The place is kept in a byte, so column 299 is stored as 43. On maps wider than 256 columns
  // byCol alone does not identify the column, while the look-ups still take the full number.
  EXPECT_EQ(map.CellAt(299, 1, FALSE)->byCol, 299 & 0xFF);
  EXPECT_EQ(map.CellAt(299, 1, FALSE)->byRow, 1);
  EXPECT_EQ(map.SetCellTile(299, 1, 9, FALSE), 1);
  EXPECT_EQ(map.SetCellTile(300, 1, 9, FALSE), 0);
  // Pixel 299 * 64 = 19136 lies in column 299 and pixel 64 in row 1, so this reads the cell that
  // was just set by column and row.
  EXPECT_EQ(map.CellAt(299 * 64, 64, TRUE)->nTileID, 9);
}

// A record is identified by all three values together: (1, 2, 4) is accepted next to (1, 2, 3),
// and removing (1, 2, 5) finds nothing.
TEST_F(RunMapFiles, PlacedObjectsAreAddedOnceAndRemoved) {
  CMinGameMap map;
  EXPECT_EQ(map.AddObject(1, 2, 3), 1);
  EXPECT_EQ(map.AddObject(1, 2, 3), 0) << "the same record twice";
  EXPECT_EQ(map.AddObject(1, 2, 4), 1);
  MINMAPOBJ* first = map.FindObject(1, 2, 3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nReserved, 0);
  EXPECT_TRUE(map.HasObject(first));
  EXPECT_EQ(map.RemoveObject(1, 2, 5), 0);
  EXPECT_EQ(map.RemoveObject(1, 2, 3), 1);
  EXPECT_EQ(map.FindObject(1, 2, 3), nullptr);
  MINMAPOBJ* second = map.FindObject(1, 2, 4);
  EXPECT_EQ(map.DeleteObject(second), 1);
  // The map no longer holds this record, so deleting it again reports 0.
  EXPECT_EQ(map.DeleteObject(second), 0);
  EXPECT_TRUE(map.m_Objects.empty());
}

// A list of placed objects that ends early keeps the records read; the header, the
// cells and the counts that a file cannot hold fail the load with a run-log line.
TEST_F(RunMapFiles, DamagedMapsFailTheLoadButShortObjectListsKeepWhatWasRead) {
  fixtures::RunMapSpec spec = fixtures::RunMap(4, 3);
  spec.objects = {{1, 10, 20}, {2, 30, 40}, {3, 50, 60}};
  const Bytes whole = fixtures::RunMapBytes(spec);
  // Each record takes 16 bytes and the list ends the file, so this is the offset of the first
  // record. A file cut before it fails to load; one cut after it loads with fewer objects.
  const std::size_t objectsAt = whole.size() - 3 * 16;

  CMinGameMap map;
  // Twenty bytes are the whole third record and the last 4 of the second. Only the first is
  // complete, and the 12 bytes left of the second are not used.
  Bytes cut(whole.begin(), whole.end() - 20);  // the second record is cut, the third missing
  ASSERT_EQ(map.Load(Put("cut.mip", cut).c_str()), 1);
  ASSERT_EQ(map.m_Objects.size(), 1u);
  EXPECT_EQ(map.m_Objects.front()->nID, 1);
  // The stored count is only an upper limit: reading stops at the end of the file with the three
  // records present. Getting 3 and not 4 also shows that a load replaces the objects of the one
  // before.
  spec.objectCount = 0xFFFFFFFF;
  ASSERT_EQ(map.Load(Put("many.mip", fixtures::RunMapBytes(spec)).c_str()), 1);
  EXPECT_EQ(map.m_Objects.size(), 3u);

  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  // The last two lengths stop 5 and 1 bytes short of the object list: a single byte missing before
  // the records is enough to fail the load.
  for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{10}, objectsAt - 5, objectsAt - 1})
    cases.push_back({"ends early", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))});
  fixtures::RunMapSpec huge = fixtures::RunMap(0, 0);
  // The header claims cells that the file does not have. In 32 bits 0x10000 * 0x10000 wraps to 0
  // and 0xFFFFFFFF * 0xFFFFFFFF to 1, so the size check must not rely on a 32-bit product. 5 by 3
  // fails without any wrap.
  for (auto [w, h] : {std::pair<DWORD, DWORD>{0x10000, 0x10000}, {0xFFFFFFFF, 0xFFFFFFFF}, {5, 3}}) {
    huge.width = w;
    huge.height = h;
    cases.push_back({"a size the cells do not fill", fixtures::RunMapBytes(huge)});
  }
  // Here the product is 0, so no cell bytes are lacking and a check of the file size alone would
  // accept the header.
  for (auto [w, h] : {std::pair<DWORD, DWORD>{0, 0xFFFFFFFF}, {0xFFFFFFFF, 0}, {0, 1}, {1, 0}}) {
    huge.width = w;
    huge.height = h;
    cases.push_back({"rows or columns of no cells", fixtures::RunMapBytes(huge)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes.size()));
    ASSERT_EQ(map.Load(Put("bad.mip", c.bytes).c_str()), 0);
    // The map still holds the 12 cells of the last good load when the first case runs, so a failed
    // load must also drop the old grid.
    EXPECT_TRUE(map.m_aCell.empty());
    EXPECT_EQ(map.CellAt(0, 0, TRUE), nullptr);
    EXPECT_NE(RunLog().find("CMinGameMap::Load("), std::string::npos);
  }
  // A missing file changes nothing.
  ASSERT_EQ(map.Load(Put("good.mip", whole).c_str()), 1);
  EXPECT_EQ(map.Load((m_Dir / "missing.mip").c_str()), 0);
  // 4 by 3 cells from good.mip are still there. Unlike a damaged file, one that cannot be opened
  // leaves the loaded map alone.
  EXPECT_EQ(map.m_aCell.size(), 12u);
}

TEST_F(RunMapFiles, DamagedResourcesFailTheLoad) {
  const Bytes whole = fixtures::RunResBytes(EmbeddedRes(), false);
  struct Case {
    const char* what;
    Bytes bytes;
    BOOL named;
  };
  std::vector<Case> cases;
  // Lengths 0, 7, 14 and so on, all shorter than the whole file. Because 7 is odd, the cuts fall
  // at every offset within a four-byte value.
  for (std::size_t n = 0; n < whole.size(); n += 7)
    cases.push_back({"ends early", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), FALSE});
  // Counts that the bytes left cannot hold, in each group.
  for (int group = 0; group < 4; ++group) {
    Bytes b = fixtures::RunResBytes({}, true);
    // A resource without elements ends in its four group counts of 4 bytes each, so the first is
    // 16 bytes before the end; group 2, for example, is patched at size - 8.
    fixtures::PutU32(b, b.size() - 16 + 4 * static_cast<std::size_t>(group), 0x7FFFFFFF);
    cases.push_back({"count", b, TRUE});
  }
  // A picture larger than the file.
  fixtures::RunResSpec one;
  one.elements = {Elem(RunElementKind::Background, 1, "x", 0, {'B', 'M'})};
  Bytes big = fixtures::RunResBytes(one, false);
  // Ten bytes back from the end is the picture's size: 4 for the size, 2 for the picture and 4 for
  // the empty last group's count. Added to a 32-bit offset of 16 or more, this size would wrap and
  // seem to fit.
  fixtures::PutU32(big, big.size() - 10, 0xFFFFFFF0);  // before the two bytes and the last count
  cases.push_back({"picture size", big, FALSE});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes.size()));
    CMapRes res;
    EXPECT_EQ(res.Load(Put("bad.res", c.bytes).c_str(), c.named), 0);
    // Elements read before the damage was met are dropped too, so a failed load never leaves half
    // a resource.
    EXPECT_TRUE(res.m_Elements.empty());
  }
  EXPECT_NE(RunLog().find("CMapRes::Load("), std::string::npos);
  CMapRes res;
  ASSERT_EQ(res.Load(Put("good.res", whole).c_str(), FALSE), 1);
  EXPECT_EQ(res.Load((m_Dir / "missing.res").c_str(), FALSE), 0);
  EXPECT_EQ(res.m_Elements.size(), EmbeddedRes().elements.size()) << "a missing file changes nothing";
}

// Exported pictures are named by their first byte and stay inside their folder.
TEST_F(RunMapFiles, PicturesAreExportedByTheirKindInsideTheFolder) {
  std::filesystem::create_directories(m_Dir / "out");
  struct Case {
    std::string name;
    Bytes bytes;
    BOOL result;
    const char* file;  // written, or none
  };
  // The first byte picks the extension: B gives bmp, G gif and 0xFF jpg, and another byte is
  // refused. An empty picture counts as success but writes nothing. The last two have a valid
  // first byte, so it is their names that are refused; both would lead out of the folder into its
  // parent.
  const Case cases[] = {
      {"a", {'B', 'M', 9}, 1, "a.bmp"}, {"b", {'G', 'I'}, 1, "b.gif"},  {"c", {0xFF, 0xD8}, 1, "c.jpg"},
      {"d", {'X', 1}, 0, nullptr},      {"e", {}, 1, nullptr},          {"..\\escape", {'B', 'M'}, 0, nullptr},
      {"sub\\..\\..\\f", {'B'}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMapTile tile;
    tile.m_strName = c.name;
    tile.m_abyPicture = c.bytes;
    EXPECT_EQ(tile.ExportPicture(m_Dir / "out"), c.result);
    if (c.file) EXPECT_EQ(ReadBytes(m_Dir / (std::string("out/") + c.file)), c.bytes);
  }
  std::size_t files = 0;
  // The walk starts at the parent of the export folder, so a picture written one level too high
  // would be counted. The run log is left out because the fixture itself writes it.
  for (const auto& e : std::filesystem::recursive_directory_iterator(m_Dir.Path()))
    files += e.is_regular_file() && e.path().filename() != "RunLog.txt";
  EXPECT_EQ(files, 3u) << "the three pictures, nothing else";

  CMapTile loaded;
  EXPECT_EQ(loaded.LoadPictureFile((m_Dir / "out/a.bmp").c_str()), 1);
  EXPECT_EQ(loaded.m_abyPicture, (Bytes{'B', 'M', 9}));
  // A picture file that cannot be read clears the bytes held before, whereas a failed open leaves
  // a map or resource as it was.
  EXPECT_EQ(loaded.LoadPictureFile((m_Dir / "out/none.bmp").c_str()), 0);
  EXPECT_TRUE(loaded.m_abyPicture.empty());
}

}  // namespace
