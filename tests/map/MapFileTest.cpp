// The board map file and its chip file: every version the editor wrote loads with
// its exact run-log lines and records, the old layouts are read as they were
// written, and damaged files fail as archive errors without reading past their end.
#include <gtest/gtest.h>

#include "support/MapTestSupport.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/GameTables.h"

namespace {

using fixtures::BoardFiles;
using fixtures::DefaultBoard;
using maptest::kOldVersionLine;

// Writes a board as a map file and a chip file, reads it back through ReadMapFile, and checks the
// records, the pointers between them and the run log. The fixture structs describe a board; a test
// changes fields in them, has WriteBoard turn them into files, and compares the loaded map with
// what it wrote. Damaged files come from patching or cutting the finished bytes. WriteBoard has to
// run before a read, because the map file names a chip file that is opened during the load. Three
// outcomes are kept apart: a file that cannot be opened throws CFileException, one that ends too
// early throws CArchiveException, and a wrong chip header is only logged.
class MapFile : public maptest::MapWorld {
 protected:
  // Writes the board and reads its map file into m_Map, which is the board map.
  void Load(const BoardFiles& board) {
    WriteBoard(board);
    // Set before the read, so g_pMap already points at this map while the records load.
    g_pMap = &m_Map;
    m_Map.ReadMapFile(MapPath(board.mapName).c_str());
  }
  // The order follows the load: the chip file is finished first, then squares and items add one
  // kOldVersionLine for each old-layout case they meet, then the map reports its own success.
  std::vector<std::string> ExpectedLog(const BoardFiles& board, int oldLines) const {
    std::vector<std::string> lines = maptest::ChipOkLines(MapPath(board.chipName));
    lines.insert(lines.end(), static_cast<std::size_t>(oldLines), kOldVersionLine);
    for (const std::string& l : maptest::MapOkLines(MapPath(board.mapName))) lines.push_back(l);
    return lines;
  }
  CZRMap m_Map;
};

TEST_F(MapFile, EveryVersionLoadsWithItsRecordsAndLogLines) {
  struct Case {
    DWORD version;
    // With four squares and one item, 0x10001 gives 4 * 2 + 1 = 9: two lines a square and one for
    // the door. The back item adds none. From 0x10003 the extra word is gone and items have links,
    // which leaves the four squares without a link.
    int oldLines;  // per old record: a square's extra word, a square or item without a link
    bool squareLinks, itemLinks, linkValue, sizeRecomputed;
  };
  const Case cases[] = {
      {0x10001, 4 * 2 + 1, false, false, false, true}, {0x10002, 4 * 2 + 1, false, false, false, true},
      {0x10003, 4, false, true, false, false},         {0x10004, 4, false, true, false, false},
      {0x10005, 0, true, true, false, false},          {0x10006, 0, true, true, false, false},
      {0x10007, 0, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    BoardFiles board = DefaultBoard(c.version);
    board.map.width = 500;  // not the consistent size: kept unless the version recomputes it
    board.map.height = 300;
    // Log() is compared as a whole, so each version needs a log of its own; lines left from the
    // round before would break the match.
    g_RunLogFile.Open((m_Dir.Path() + "/RunLog.txt").c_str(), TRUE);
    CZRMap map;
    WriteBoard(board);
    map.ReadMapFile(MapPath(board.mapName).c_str());

    EXPECT_EQ(Log(), ExpectedLog(board, c.oldLines));
    EXPECT_EQ(map.m_strMapFile, MapPath(board.mapName));
    EXPECT_EQ(map.m_Header.dwVersion, c.version);
    // Recomputed, the width is 4 * 68 - 32 = 240 and the height 6 * 16 - 16 = 80, whatever was
    // written. Otherwise the 500 comes back as 532, 32 more, while the height stays 300.
    EXPECT_EQ(map.m_Header.nWidth, c.sizeRecomputed ? 4 * 68 - 32 : 532);
    EXPECT_EQ(map.m_Header.nHeight, c.sizeRecomputed ? 6 * 16 - 16 : 300);
    ASSERT_EQ(map.m_apGrid.size(), 4u);
    const ZRGrid& linked = *map.m_apGrid[2];
    EXPECT_EQ(linked.m_nId, 3);
    EXPECT_EQ(linked.m_nX, 214);
    EXPECT_EQ(linked.m_nY, 162);
    // An ASSERT, because the block below dereferences the link; a mismatch has to end the test
    // here.
    ASSERT_EQ(linked.m_pLink != nullptr, c.squareLinks);
    if (c.squareLinks) {
      EXPECT_EQ(linked.m_pLink->m_nKind, 2);
      EXPECT_EQ(linked.m_pLink->m_nTarget, 1);
    }
    ASSERT_EQ(map.m_apBackItem.size(), 1u);
    EXPECT_EQ(map.m_apBackItem[0]->m_pLink, nullptr);
    ASSERT_EQ(map.m_apItem.size(), 1u);
    const ZRSprite& door = *map.m_apItem[0];
    ASSERT_EQ(door.m_pLink != nullptr, c.itemLinks);
    if (c.itemLinks) {
      EXPECT_EQ(door.m_pLink->m_nKind, 2);
      EXPECT_EQ(door.m_pLink->m_nTarget, 3);
      EXPECT_EQ(door.m_pLink->m_nValue, c.linkValue ? 5 : 0);
    }
    // These two values come after all the records, so they read correctly only if each earlier
    // record took exactly the bytes its version has.
    EXPECT_EQ(map.m_anExtra, (std::vector<int>{7, 9}));
  }
}

TEST_F(MapFile, TheDefaultBoardHoldsItsCellsSquaresAndItemsBoundToTheirChips) {
  const BoardFiles board = DefaultBoard();
  Load(board);

  EXPECT_EQ(m_Map.m_Header.dwCols, 4u);
  EXPECT_EQ(m_Map.m_Header.dwRows, 6u);
  ASSERT_EQ(m_Map.m_aCell.size(), 24u);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(m_Map.m_aCell[i].nTerrain, board.map.cells[i].nTerrain) << i;
  // Cells are stored row by row and GetCell takes the column first: (1, 1) is 1 * 4 + 1 = 5 and
  // (3, 5) is 5 * 4 + 3 = 23. Column 4 must give null and not run on into index 4, the first cell
  // of the next row.
  EXPECT_EQ(m_Map.GetCell(1, 1)->nVariant, board.map.cells[5].nVariant);
  EXPECT_EQ(m_Map.GetCell(3, 5), &m_Map.m_aCell[23]);
  EXPECT_EQ(m_Map.GetCell(4, 0), nullptr);

  // Squares take their kind's picture, placed on the screen from their centre.
  const ZRGrid& start = *m_Map.m_apGrid[0];
  EXPECT_EQ(start.m_pGrid, m_Map.m_aGrid[0].get());
  EXPECT_EQ(start.m_bmp.GetBmp(), &m_Map.m_aGrid[0]->m_bmpPicture);
  // Half the picture is taken off the centre (55 of its 110 pixels in width), then 3 and 116 are
  // added, the same shift the items get below: 48 and 188.
  EXPECT_EQ(start.m_bmp.GetX(), 100 - 55 + 3);
  EXPECT_EQ(start.m_bmp.GetY(), 100 - 28 + 116);

  // Items get one bitmap per layer of their sprite: the main layer at the picture
  // position, the shadow layer offset from it.
  const ZRSprite& tree = *m_Map.m_apBackItem[0];
  EXPECT_EQ(tree.m_pOwner, m_Map.m_aSprite[0].get());
  EXPECT_EQ(tree.m_ptFoot.x, 60);
  EXPECT_EQ(tree.m_ptThird.y, 2);
  ASSERT_EQ(tree.m_apLayerBmp.size(), 2u);
  EXPECT_EQ(tree.m_apLayerBmp[0]->GetX(), 40 + 3);
  EXPECT_EQ(tree.m_apLayerBmp[0]->GetY(), 20 + 116);
  EXPECT_EQ(tree.m_apLayerBmp[1]->GetX(), 40 + 3 + 5);
  EXPECT_EQ(tree.m_apLayerBmp[1]->GetY(), 20 + 116 + 30);
  // The layer's bitmap refers to the picture owned by the sprite, not to a copy, so the sprite
  // table must outlive the items.
  EXPECT_EQ(tree.m_apLayerBmp[0]->GetBmp(), m_Map.m_aSprite[0]->m_apLayer[0]->m_pBmp.get());
  EXPECT_EQ(m_Map.m_apItem[0]->m_pOwner, m_Map.m_aSprite[1].get());
}

TEST_F(MapFile, ChipRecordsOfEveryChipVersion) {
  for (DWORD version : {0x10000u, 0x10001u, 0x10002u}) {
    SCOPED_TRACE(version);
    CZRMap map;
    BoardFiles board = DefaultBoard(0x10007, version);
    // A fifth kind whose type has no name. It is written with 9 and 9 as its walk rules, and both
    // must come back as 0: the rules are replaced even where the stored name is kept.
    board.chips.gridKinds.push_back({0x30004, "stored name", 0, "plain.bmp", 30, 9, 9});
    WriteBoard(board);
    map.ReadMapFile(MapPath(board.mapName).c_str());
    // The chip version is kept in a global, not in the map, so it tells of the chip file read
    // last.
    EXPECT_EQ(g_nChipVersion, version);

    // Terrains: the layers counted per group, the base resolved to its terrain.
    ASSERT_EQ(map.m_aTerrain.size(), 2u);
    CTerrain& grass = *map.m_aTerrain[0];
    EXPECT_STREQ(grass.m_szName, "grass");
    EXPECT_EQ(grass.m_anGroupCount[0], 2);
    EXPECT_EQ(grass.m_anGroupCount[1], 1);
    EXPECT_EQ(grass.m_pBaseTerrain, nullptr);
    EXPECT_EQ(map.m_aTerrain[1]->m_pBaseTerrain, &grass);
    // The second argument holds the group in its high byte and the layer within the group in its
    // low byte. Group 1 starts after the two layers of group 0, so 0x100 is index 2 + 0 = 2.
    EXPECT_EQ(map.GetTerrainLayer(0x10000, 0x100), grass.m_apLayer[2].get());
    EXPECT_EQ(grass.m_apLayer[2]->m_pTerrain, &grass);
    EXPECT_EQ(grass.m_apLayer[2]->m_bmpPicture.GetWidth(), 8);
    EXPECT_EQ(map.m_aTerrain[1]->m_apLayer[0]->m_nUnder, 1);

    // Sprites: the version words, the main layer and the offsets of the others.
    ASSERT_EQ(map.m_aSprite.size(), 2u);
    const CSprite& tree = *map.m_aSprite[0];
    // Chip version 0x10000 has no such word in its sprite records; the member then reads as all
    // ones.
    EXPECT_EQ(tree.m_nReserved, version >= 0x10001 ? 11u : 0xFFFFFFFFu);
    EXPECT_EQ(tree.m_nFlags, 8u);
    EXPECT_EQ(tree.m_ptLeft.y, 36);
    EXPECT_EQ(tree.m_nMainLayer, 0);
    EXPECT_EQ(tree.m_nMainWidth, 40);
    EXPECT_EQ(tree.m_nMainHeight, 44);
    EXPECT_EQ(tree.m_apLayer[1]->m_ptOffset.x, 5);
    EXPECT_EQ(tree.m_apLayer[1]->m_ptOffset.y, 30);
    EXPECT_EQ(tree.m_bLoaded, 1);

    // Square kinds: the name and walk rules of the type replace the stored ones;
    // a type without a name keeps the stored name.
    ASSERT_EQ(map.m_aGrid.size(), 5u);
    const CGrid& event = *map.m_aGrid[2];
    EXPECT_STREQ(event.m_szName, "type4");
    EXPECT_EQ(event.m_nType, 4u);
    EXPECT_EQ(event.m_nGridFlags, 3);
    EXPECT_EQ(event.m_bmpPicture.GetWidth(), 110);
    EXPECT_EQ(event.m_bLoaded, 1);
    EXPECT_STREQ(map.m_aGrid[4]->m_szName, "stored name");
    EXPECT_EQ(map.m_aGrid[4]->m_nGridFlags, 0);
    EXPECT_EQ(map.m_aGrid[4]->m_nGridValue2, 0);
  }
}

// With the flag set the file goes straight on after the cells, without even a count of zero. A
// reader that still took a count would use up bytes of what follows, so the back item's id and the
// two extra values show that the position is right.
TEST_F(MapFile, TheNoSquaresFlagLeavesOutTheSquareCount) {
  for (DWORD version : {0x10002u, 0x10007u}) {
    BoardFiles board = DefaultBoard(version);
    board.map.noSquares = 1;
    CZRMap map;
    WriteBoard(board);
    map.ReadMapFile(MapPath(board.mapName).c_str());
    EXPECT_TRUE(map.m_apGrid.empty());
    ASSERT_EQ(map.m_apBackItem.size(), 1u);
    EXPECT_EQ(map.m_apBackItem[0]->m_nId, 10);
    EXPECT_EQ(map.m_anExtra.size(), 2u);
  }
}

// The reader must work out the picture's length from its header, since the items start right
// behind it. Rows are padded to four bytes and low depths carry a palette: five pixels of 24 bits
// are 15 bytes, stored as 16. An error of one byte would spoil the item's id.
TEST_F(MapFile, EmbeddedPicturesOfEveryDepthAreSkipped) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    BoardFiles board = DefaultBoard(0x10005);
    board.map.bitmap = {5, 3, bits};
    CZRMap map;
    WriteBoard(board);
    map.ReadMapFile(MapPath(board.mapName).c_str());
    ASSERT_EQ(map.m_apItem.size(), 1u);
    EXPECT_EQ(map.m_apItem[0]->m_nId, 20);
  }
}

TEST_F(MapFile, AnItemWithoutALinkReadsNoLinkFields) {
  BoardFiles board = DefaultBoard(0x10007);
  // Item 21 has no link and stands before one that has. If link fields were read for it, item 22
  // would start at the wrong byte and its values below would not match.
  board.map.items.push_back({21, 0x20000, {1, 1}, {2, 2}, {3, 3}});
  board.map.items.push_back({22, 0x20001, {1, 1}, {2, 2}, {3, 3}, true, 1, 21, -4});
  Load(board);
  ASSERT_EQ(m_Map.m_apItem.size(), 3u);
  EXPECT_EQ(m_Map.m_apItem[1]->m_pLink, nullptr);
  ASSERT_NE(m_Map.m_apItem[2]->m_pLink, nullptr);
  EXPECT_EQ(m_Map.m_apItem[2]->m_pLink->m_nKind, 1);
  EXPECT_EQ(m_Map.m_apItem[2]->m_pLink->m_nTarget, 21);
  EXPECT_EQ(m_Map.m_apItem[2]->m_pLink->m_nValue, -4);
}

TEST_F(MapFile, ASquareLinkKindIsSixteenBitsAndSignExtended) {
  BoardFiles board = DefaultBoard(0x10007);
  // The kind -2 is stored as 0xFFFE and would read as 65534 without sign extension. The target
  // 0x12345 does not fit in 16 bits, so it shows that the target is read at full width.
  board.map.squares[1] = {2, 0x30001, 157, 131, true, -2, 0x12345};
  Load(board);
  ASSERT_NE(m_Map.m_apGrid[1]->m_pLink, nullptr);
  EXPECT_EQ(m_Map.m_apGrid[1]->m_pLink->m_nKind, -2);
  EXPECT_EQ(m_Map.m_apGrid[1]->m_pLink->m_nTarget, 0x12345);
}

TEST_F(MapFile, ChipNamesLongerThanTheirFieldAreReadToTheEndOfTheLine) {
  BoardFiles board = DefaultBoard();
  const std::string longName(70, 'n');
  board.chips.terrains[0].name = longName;
  board.chips.sprites[1].name = "door with a name far longer than its field";
  board.chips.crlfNames = true;
  Load(board);
  // 31 characters and the terminating zero are kept. The rest of the line must still be consumed,
  // or the next field would begin inside the name; the table sizes checked below depend on that.
  EXPECT_EQ(std::string(m_Map.m_aTerrain[0]->m_szName), longName.substr(0, 31));
  EXPECT_STREQ(m_Map.m_aTerrain[1]->m_szName, "road");  // the carriage return is dropped
  EXPECT_STREQ(m_Map.m_aSprite[1]->m_szName, "door with a name far longer tha");
  EXPECT_EQ(m_Map.m_aGrid.size(), 4u);
  EXPECT_EQ(m_Map.m_apGrid.size(), 4u);
}

TEST_F(MapFile, ABadChipHeaderStopsTheMapAfterItsCells) {
  for (int field : {0, 1, 2}) {
    BoardFiles board = DefaultBoard();
    // Each round shifts one of the three bases by one, so each is shown to be checked by itself.
    DWORD* bases[] = {&board.chips.terrainBase, &board.chips.spriteBase, &board.chips.gridBase};
    *bases[field] += 1;
    g_RunLogFile.Open((m_Dir.Path() + "/RunLog.txt").c_str(), TRUE);
    CZRMap map;
    WriteBoard(board);
    map.ReadMapFile(MapPath(board.mapName).c_str());
    // A bad header does not throw: ReadMapFile logs both messages and returns, so a caller learns
    // of it only from the log and the empty lists.
    EXPECT_EQ(Log(), (std::vector<std::string>{"ChipInfo: \"" + MapPath(board.chipName) + "\" is bad!!", "",
                                               "MapInfo: chip file has some error!!", ""}));
    EXPECT_EQ(map.m_Header.dwCols, 4u);
    ASSERT_EQ(map.m_aCell.size(), 24u);  // allocated, left empty
    EXPECT_EQ(map.m_aCell[0].nTerrain, 0);
    EXPECT_TRUE(map.m_apGrid.empty());
    EXPECT_TRUE(map.m_apItem.empty());
  }
  // Any version is accepted when the three bases are right.
  BoardFiles board = DefaultBoard(0x10007, 0x7FFF1234);
  // Sprite records change with the chip version, so a file with an odd version holds none here,
  // nor any items that would refer to them. What is left to pass is the header check.
  board.chips.sprites.clear();
  board.map.backItems.clear();
  board.map.items.clear();
  CZRMap map;
  WriteBoard(board);
  map.ReadMapFile(MapPath(board.mapName).c_str());
  EXPECT_EQ(map.m_apGrid.size(), 4u);
}

TEST_F(MapFile, AMissingFileOrARefusedChipNameIsAFileError) {
  CZRMap map;
  EXPECT_THROW(map.ReadMapFile(MapPath("none.map").c_str()), CFileException);

  BoardFiles board = DefaultBoard();
  board.map.chipFile = "missing.chp";
  WriteBoard(board);
  EXPECT_THROW(map.ReadMapFile(MapPath(board.mapName).c_str()), CFileException);

  // A chip file name that would leave the map folder opens nothing.
  board.map.chipFile = "..\\board.chp";
  WriteBoard(board);
  // The file does exist at the place the name leads to, so the exception comes from refusing the
  // name and not from a missing file.
  fixtures::WriteHostFile(m_Dir.Path() + "/board.chp", fixtures::ChipFileBytes(board.chips));
  EXPECT_THROW(map.ReadMapFile(MapPath(board.mapName).c_str()), CFileException);
  EXPECT_EQ(Log().back(), "Refused the file name ..\\board.chp under mapData");
  EXPECT_TRUE(map.m_apGrid.empty());
}

TEST_F(MapFile, ChipIndexesOutsideTheirTablesGiveNoPicture) {
  BoardFiles board = DefaultBoard();
  // A chip number is its table's base plus an index. With four kinds from 0x30000, 0x30004 is one
  // past the end and 0x2FFFF one before the start; the sprite numbers below try the same two edges
  // and then values far outside.
  board.map.squares.push_back({5, 0x30004, 10, 10});
  board.map.squares.push_back({6, 0x2FFFF, 10, 10});
  board.map.backItems.push_back({11, 0x20002, {0, 0}, {0, 0}, {0, 0}});
  board.map.backItems.push_back({12, 0x1FFFF, {0, 0}, {0, 0}, {0, 0}});
  board.map.items.push_back({13, 0x40000, {0, 0}, {0, 0}, {0, 0}});
  board.map.items.push_back({14, 0, {0, 0}, {0, 0}, {0, 0}});
  Load(board);

  // A record with a bad number stays in its list and only lacks its picture, so code that walks
  // these lists has to allow for null pointers.
  ASSERT_EQ(m_Map.m_apGrid.size(), 6u);
  for (std::size_t i : {4u, 5u}) {
    EXPECT_EQ(m_Map.m_apGrid[i]->m_pGrid, nullptr);
    EXPECT_EQ(m_Map.m_apGrid[i]->m_bmp.GetBmp(), nullptr);
  }
  for (const auto* list : {&m_Map.m_apBackItem, &m_Map.m_apItem}) {
    ASSERT_EQ(list->size(), 3u);
    for (std::size_t i : {1u, 2u}) {
      EXPECT_EQ((*list)[i]->m_pOwner, nullptr);
      EXPECT_TRUE((*list)[i]->m_apLayerBmp.empty());
    }
  }
  EXPECT_EQ(m_Map.GetGridItem(0x30004), nullptr);
  EXPECT_EQ(m_Map.GetTerrain(0x10002), nullptr);
  EXPECT_EQ(m_Map.GetTerrain(0x0FFFF), nullptr);
  // Only the final index is checked, not the group's own count: group 0 has two layers, so 0x002
  // lands on group 1's first layer. With three layers in all, 0x003 is past the end.
  EXPECT_EQ(m_Map.GetTerrainLayer(0x10000, 0x002), m_Map.m_aTerrain[0]->m_apLayer[2].get());  // past its group
  EXPECT_EQ(m_Map.GetTerrainLayer(0x10000, 0x003), nullptr);
  EXPECT_EQ(m_Map.GetTerrainLayer(0x10000, 0xD00), nullptr);
  EXPECT_EQ(m_Map.GetTerrainLayer(0x10000, -1), nullptr);
  EXPECT_EQ(m_Map.GetSprite(0x20001), m_Map.m_aSprite[1].get());
  EXPECT_EQ(m_Map.GetSprite(0x30000), nullptr);
}

TEST_F(MapFile, CountsAndSizesPastTheEndOfTheFileAreArchiveErrors) {
  using fixtures::Bytes;
  using fixtures::PutU32;
  const BoardFiles board = DefaultBoard(0x10005);
  const Bytes good = fixtures::MapFileBytes(board.map);
  // Where the fields lie in the default board's map file.
  const std::size_t cells = 104, squares = cells + 24 * 12;
  // A square is four words and a link flag, 20 bytes; a link adds a 16-bit kind and a 32-bit
  // target, making 26. The offsets hold only for this board at version 0x10005, so a change to the
  // default board means working them out again.
  const std::size_t linkless = 4 * 4 + 4, linked = linkless + 2 + 4;  // square 3 has a link
  const std::size_t bitmap = squares + 4 + 3 * linkless + linked;
  const Bytes bmp = fixtures::EmbeddedBitmapBytes(board.map.bitmap);
  const std::size_t backItems = bitmap + bmp.size();
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Offset 14 skips the bitmap's file header; width, height and bit count then follow in the info
  // header. The value 0xFFFF0001 covers two fields: one plane and a bit count of 0xFFFF. The last
  // case is a small count, 3 where one item exists, so the end is met while reading records and
  // not through an absurd size. Its offset skips the first count and one back item of 32 bytes.
  const Case cases[] = {
      {"columns", 76, 0x10000},
      {"rows", 80, 0xFFFFFFFF},
      {"square count", squares, 0x0FFFFFFF},
      {"bitmap height", bitmap + 14 + 8, 0x7FFFFFFF},
      {"bitmap width", bitmap + 14 + 4, 0x7FFFFFFF},
      {"bitmap negative width", bitmap + 14 + 4, 0xFFFFFFF0},
      {"bitmap bit count", bitmap + 14 + 12, 0xFFFF0001},
      {"first item count", backItems, 0x7FFFFFFF},
      {"second item count", backItems + 4 + 32, 3},
  };
  // This also writes the chip file that the damaged maps name; without it they would fail with a
  // file error instead of an archive error.
  WriteBoard(board);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    PutU32(bytes, c.at, c.value);
    WriteMapFile("bad.map", bytes);
    CZRMap map;
    EXPECT_THROW(map.ReadMapFile(MapPath("bad.map").c_str()), CArchiveException);
  }
  // The cuts fall in the header, inside the first cell, inside the first square, behind the
  // bitmap's 54 header bytes, and one byte before the end.
  for (std::size_t cut : {std::size_t{50}, cells + 7, squares + 9, bitmap + 60, good.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteMapFile("short.map", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    CZRMap map;
    EXPECT_THROW(map.ReadMapFile(MapPath("short.map").c_str()), CArchiveException);
  }
}

TEST_F(MapFile, ChipTableCountsPastTheEndOfTheFileAreArchiveErrors) {
  BoardFiles board = DefaultBoard();
  WriteBoard(board);
  const fixtures::Bytes good = fixtures::ChipFileBytes(board.chips);
  // The terrain count, the first terrain's layer count, the sprite count.
  const std::size_t terrainCount = 288, firstLayers = terrainCount + 4 + 4 + 6 + 4 + 4 + 4;
  // The 6 in the second offset is the name "grass" with its line end, so renaming that terrain
  // moves the layer count. The map file stays intact here: the error arises in the chip file and
  // must pass through ReadMapFile.
  for (std::size_t at : {terrainCount, firstLayers}) {
    fixtures::Bytes bytes = good;
    fixtures::PutU32(bytes, at, 0x7FFFFFFF);
    WriteMapFile(board.chipName, bytes);
    CZRMap map;
    EXPECT_THROW(map.ReadMapFile(MapPath(board.mapName).c_str()), CArchiveException);
  }
  WriteMapFile(board.chipName, fixtures::Bytes(good.begin(), good.end() - 3));
  CZRMap map;
  EXPECT_THROW(map.ReadMapFile(MapPath(board.mapName).c_str()), CArchiveException);
}

TEST_F(MapFile, ReadingAgainReplacesTheSquaresAndItems) {
  BoardFiles board = DefaultBoard();
  Load(board);
  board.map.squares.resize(2);
  board.map.backItems.clear();
  WriteBoard(board);
  // The same object reads a smaller board. If the lists were added to, there would be six squares
  // and still one back item. The remaining item must point into the sprite table of this second
  // read.
  m_Map.ReadMapFile(MapPath(board.mapName).c_str());
  EXPECT_EQ(m_Map.m_apGrid.size(), 2u);
  EXPECT_TRUE(m_Map.m_apBackItem.empty());
  EXPECT_EQ(m_Map.m_apItem[0]->m_pOwner, m_Map.m_aSprite[1].get());
}

TEST_F(MapFile, RoomChipFilesHoldOnlySprites) {
  BoardFiles board = DefaultBoard(0x10007, 0x10001);
  WriteBoard(board);
  WriteMapFile("room.chp", fixtures::RoomChipFileBytes(board.chips));
  CHIPFILE_HEADER header;
  std::vector<std::unique_ptr<CSprite>> sprites;
  ASSERT_TRUE(ReadRoomChipFile(MapPath("room.chp").c_str(), header, sprites));
  // The end is one past the last sprite: base 0x20000 plus two sprites.
  EXPECT_EQ(header.dwSpriteEnd, 0x20002u);
  EXPECT_EQ(g_nChipVersion, 0x10001u);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->m_nReserved, 11u);
  EXPECT_EQ(sprites[1]->m_apLayer[0]->m_pBmp->GetWidth(), 20);
  EXPECT_EQ(Log(), maptest::ChipOkLines(MapPath("room.chp")));

  board.chips.spriteBase = 0x20001;
  WriteMapFile("bad.chp", fixtures::RoomChipFileBytes(board.chips));
  // As with a map's chip file, a wrong base is reported by the return value and the log, while a
  // file that is not there throws.
  EXPECT_FALSE(ReadRoomChipFile(MapPath("bad.chp").c_str(), header, sprites));
  // The log was not reopened, so entries 0 and 1 are still the lines of the good file.
  EXPECT_EQ(Log().at(2), "ChipInfo: \"" + MapPath("bad.chp") + "\" is bad!!");
  EXPECT_THROW(ReadRoomChipFile(MapPath("none.chp").c_str(), header, sprites), CFileException);
}

}  // namespace
