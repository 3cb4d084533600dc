// The chips: the square kinds' walk rules, sprite pictures and their second set,
// the depth order and overlap of map items, shaded layers, and the terrain layers
// drawn over their base terrain.
#include <gtest/gtest.h>

#include <climits>

#include "support/MapTestSupport.h"
#include "engine/OffScSurface.h"
#include "engine/PixelFormat.h"
#include "fixtures/BmpWriter.h"

namespace {

// The last two rows expect an all-zero rule. The type is an unsigned DWORD, so 0xFFFFFFFF is its
// largest value and the lookup has to cope with it as with any other type.
TEST(SquareKinds, WalkRulesOfTheSquareTypes) {
  struct Case {
    DWORD type;
    SHORT flags, value2;
  };
  const Case cases[] = {{0, 1, 0},  {4, 3, 0},  {5, 1, 1},  {7, 1, 3},  {10, 1, 0}, {11, 3, 0},
                        {14, 3, 0}, {15, 0, 4}, {19, 3, 0}, {21, 1, 0}, {22, 0, 0}, {0xFFFFFFFF, 0, 0}};
  for (const Case& c : cases) {
    const GRIDTYPE_RULE rule = GetGridTypeRule(c.type);
    EXPECT_EQ(rule.nFlags, c.flags) << c.type;
    EXPECT_EQ(rule.nValue2, c.value2) << c.type;
  }
}

// Items with only a foot point, for the depth test.
ZRSprite ItemAt(int x, int y, DWORD chip = 0x20000) {
  ZRSprite item;
  item.m_nChip = chip;
  item.m_ptFoot = POINT{x, y};
  return item;
}

// A sprite whose foot line runs from (0, 40) through the foot (20, 50) to (40, 40).
CSprite& Roof(CSprite& s) {
  // Only the differences between the three points matter to the tests: each end lies 20 pixels to
  // the side of the foot and 10 above it.
  s.m_ptFoot = POINT{20, 50};
  s.m_ptLeft = POINT{0, 40};
  s.m_ptRight = POINT{40, 40};
  return s;
}

TEST(DrawOrder, AnItemIsBehindAnotherWhenItStandsAboveItsFootLine) {
  CSprite a, s;
  Roof(s);
  struct Case {
    const char* what;
    POINT foot;
    bool behind;
  };
  // Item b of sprite s stands at (100, 100); its foot line reaches from x = 80 to
  // 120 and rises 10 pixels to each end.
  const Case cases[] = {
      {"same y", {100, 100}, false},
      {"lower", {90, 101}, false},
      {"left of the line's left end", {79, 99}, true},
      {"above the left half", {90, 94}, true},
      {"on the left half", {90, 95}, true},
      {"below the left half", {90, 96}, false},
      {"right of the line's right end", {121, 99}, true},
      {"above the right half", {110, 94}, true},
      {"on the right half", {110, 95}, true},
      {"below the right half", {110, 96}, false},
      {"straight above the foot", {100, 99}, true},
  };
  // At x = 90 the line is halfway along its left half, so its height is 100 - 10 * 10 / 20 = 95. A
  // foot at y = 95 still counts as behind and 96 does not. Beyond the ends, at x = 79 or 121, the
  // expected answer follows from y against the foot's 100 alone.
  const ZRSprite b = ItemAt(100, 100);
  for (const Case& c : cases) {
    const ZRSprite item = ItemAt(c.foot.x, c.foot.y);
    EXPECT_EQ(a.IsBehind(item, s, b), c.behind ? TRUE : FALSE) << c.what;
  }
}

TEST(DrawOrder, PositionsAtTheEndsOfTheRangeAreCompared) {
  // Any position a file can hold goes through the depth test's 32-bit arithmetic.
  CSprite a, s;
  Roof(s);
  // The left end is as far from the foot (20, 50) as a POINT allows, so even the width of the left
  // half, 20 - INT_MIN, does not fit in a signed 32-bit number.
  s.m_ptLeft = POINT{INT_MIN, INT_MAX};
  const int ends[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  // The answers are thrown away: these 343 calls only have to come back without a trap.
  for (int ax : ends)
    for (int bx : ends)
      for (int by : ends) (void)a.IsBehind(ItemAt(ax, INT_MIN), s, ItemAt(bx, by));
  // The item is lower by INT_MAX - INT_MIN, which wraps to -1 in 32 bits. A test on the sign of
  // that difference would call it behind.
  EXPECT_FALSE(a.IsBehind(ItemAt(5, INT_MAX), s, ItemAt(5, INT_MIN)));
  // The item is far to the right of the foot line and one pixel higher. The x difference, INT_MAX
  // - (INT_MIN + 5), would wrap to -6 and put it on the left half instead.
  EXPECT_TRUE(a.IsBehind(ItemAt(INT_MAX, 0), s, ItemAt(INT_MIN + 5, 1)));
}

// A moving piece answers the depth test itself.
class Piece : public CSprite {
 public:
  BOOL IsMovingPiece() const override { return TRUE; }
  // Compares the foot heights only and ignores the other sprite. The count shows whether the
  // question really reached the piece.
  BOOL IsBehind(const ZRSprite& a, CSprite&, const ZRSprite& b) override {
    ++m_nAsked;
    return a.m_ptFoot.y < b.m_ptFoot.y;
  }
  SIZE GetAnimSize() override { return SIZE{30, 40}; }
  int m_nAsked = 0;
};

TEST(DrawOrder, AgainstAMovingPieceTheAnswerIsThePiecesReversed) {
  CSprite tree;
  Piece piece;
  const ZRSprite treeItem = ItemAt(50, 50), pieceItem = ItemAt(50, 80, 0);
  // The piece lower on the map is not behind the tree: the tree is behind it.
  EXPECT_TRUE(tree.IsBehind(treeItem, piece, pieceItem));
  // The tree hands the question over with the items swapped: the piece is asked whether the item
  // at y = 50 is behind the one at y = 80, says yes, and the tree returns the opposite. In the
  // call before, 80 < 50 is false and becomes TRUE.
  EXPECT_FALSE(tree.IsBehind(pieceItem, piece, treeItem));
  EXPECT_EQ(piece.m_nAsked, 2);
}

TEST(DrawOrder, PicturesOverlapOnlyForSpritesOfTheOverlapTest) {
  CSprite tree, bush;
  tree.m_nMainWidth = bush.m_nMainWidth = 20;
  tree.m_nMainHeight = bush.m_nMainHeight = 20;
  Piece piece;
  // The overlap test works on picture rectangles, so the foot point stays at (0, 0) and only the
  // picture's corner is set.
  auto at = [](int x, int y, DWORD chip) {
    ZRSprite item = ItemAt(0, 0, chip);
    item.m_ptPic = POINT{x, y};
    return item;
  };
  struct Case {
    const char* what;
    DWORD treeFlags, bushFlags;
    ZRSprite a, b;
    bool overlap;
  };
  // Two 20 by 20 pictures at (0, 0) and (19, 19) share one pixel; at (20, 0) they only touch. In
  // the last row the piece's 30 by 40 animation reaches from (-25, -35) to (5, 5) and overlaps,
  // whereas a 20 by 20 picture there would end at (-5, -15).
  const Case cases[] = {
      {"both in the test", 8, 8, at(0, 0, 0x20000), at(19, 19, 0x20001), true},
      {"touching edges", 8, 8, at(0, 0, 0x20000), at(20, 0, 0x20001), false},
      {"this sprite not in the test", 0, 8, at(0, 0, 0x20000), at(5, 5, 0x20001), false},
      {"a spirit item", 8, 8, at(0, 0, 0x40000), at(5, 5, 0x20001), false},
      {"against a piece: its animation's size", 8, 8, at(0, 0, 0x20000), at(-25, -35, 0x00005), true},
  };
  for (const Case& c : cases) {
    tree.m_nFlags = c.treeFlags;
    bush.m_nFlags = c.bushFlags;
    // A chip number below 0x10000 marks the row whose second item belongs to the piece; the bush's
    // flags play no part in it.
    CSprite& other = c.b.m_nChip < 0x10000 ? static_cast<CSprite&>(piece) : bush;
    EXPECT_EQ(tree.OverlapsItem(c.a, other, c.b), c.overlap ? TRUE : FALSE) << c.what;
  }
  // The piece's own item: its animation against a sprite of the overlap test.
  bush.m_nFlags = 8;
  // (29, 39) is the last pixel of the 30 by 40 animation, and x = 30 in the next check is the
  // first column outside it.
  EXPECT_TRUE(piece.OverlapsItem(at(0, 0, 0), bush, at(29, 39, 0x20001)));
  EXPECT_FALSE(piece.OverlapsItem(at(0, 0, 0), bush, at(30, 0, 0x20001)));
  EXPECT_FALSE(piece.OverlapsItem(at(0, 0, 0), bush, at(5, 5, 0x40001)));
  bush.m_nFlags = 0;
  EXPECT_FALSE(piece.OverlapsItem(at(0, 0, 0), bush, at(5, 5, 0x20001)));
}

class Sprites : public maptest::MapWorld {};

TEST_F(Sprites, SecondPicturesReplaceTheLastFourCharactersOfTheName) {
  fixtures::BoardFiles board = fixtures::DefaultBoard();
  board.chips.sprites[1].layers.push_back({"ab", 0, 0, 0, 3});
  // The second picture's name is the first one without its last four characters plus "b.bmp". For
  // "ab" nothing is left in front, so the picture "b.bmp" itself must exist; its width of 6
  // identifies it below.
  board.pictures.push_back({"b.bmp", 6, 6});
  WriteBoard(board);
  CZRMap map;
  map.ReadMapFile(MapPath(board.mapName).c_str());
  CSprite& door = *map.m_aSprite[1];
  door.LoadAltPictures(true);
  EXPECT_EQ(std::string(door.m_apLayer[0]->m_pBmp->GetFileName()), MapPath("doorb.bmp"));
  EXPECT_EQ(door.m_apLayer[1]->m_pBmp->GetWidth(), 6);  // "ab" has no four characters to drop
  door.LoadAltPictures(false);
  EXPECT_EQ(std::string(door.m_apLayer[0]->m_pBmp->GetFileName()), MapPath("door.bmp"));

  // Without the flag the second set is not loaded.
  CSprite& tree = *map.m_aSprite[0];
  tree.LoadAltPictures(true);
  EXPECT_EQ(std::string(tree.m_apLayer[0]->m_pBmp->GetFileName()), MapPath("tree.bmp"));
}

TEST_F(Sprites, ShadingTurnsOnlyNormalLayersToShadows) {
  CSprite s;
  // Mode 0 stands at both ends of the list, so that a change to the first normal layer alone would
  // fail.
  for (DWORD mode : {0u, 1u, 2u, 3u, 0u}) {
    s.m_apLayer.push_back(std::make_unique<CSpriteLayer>());
    s.m_apLayer.back()->m_nMode = mode;
  }
  ZRSprite item;
  // Binding comes after the layers are added, because the item gets one bitmap entry for each
  // layer the sprite has.
  s.BindItem(&item);
  EXPECT_EQ(item.m_apLayerBmp.size(), 5u);
  EXPECT_FALSE(s.HasShadedLayer());
  s.SetLayersShaded(item, true);
  std::vector<DWORD> modes;
  for (auto& l : s.m_apLayer) modes.push_back(l->m_nMode);
  EXPECT_EQ(modes, (std::vector<DWORD>{4, 1, 2, 3, 4}));
  EXPECT_TRUE(s.HasShadedLayer());
  // Turning shading off takes mode 4 back to 0 and must leave modes 1, 2 and 3 as they were.
  s.SetLayersShaded(item, false);
  modes.clear();
  for (auto& l : s.m_apLayer) modes.push_back(l->m_nMode);
  EXPECT_EQ(modes, (std::vector<DWORD>{0, 1, 2, 3, 0}));
}

TEST_F(Sprites, ASpriteWithoutANormalLayerHasNoMainLayer) {
  fixtures::BoardFiles board = fixtures::DefaultBoard();
  // The last number of a layer is its mode. With modes 1 and 7 there is no layer of mode 0 to
  // become the main one, so the index stays -1 and the main width 0.
  board.chips.sprites[0].layers = {{"tree.bmp", 4, 5, 0, 1}, {"door.bmp", 0, 0, 0, 7}};
  WriteBoard(board);
  CZRMap map;
  map.ReadMapFile(MapPath(board.mapName).c_str());
  const CSprite& s = *map.m_aSprite[0];
  EXPECT_EQ(s.m_nMainLayer, -1);
  EXPECT_EQ(s.m_nMainWidth, 0);
  EXPECT_EQ(s.m_apLayer[0]->m_ptOffset.x, 4);
  EXPECT_EQ(s.m_apLayer[1]->m_pBmp->GetSurface(), nullptr);  // mode 7 loads no picture
}

TEST_F(Sprites, TheHitTestIsTheMainPictureInsideTheMapsBuffer) {
  CSprite s;
  s.m_nMainWidth = 40;
  s.m_nMainHeight = 30;
  ZRSprite item;
  item.m_ptPic = POINT{100, 50};
  CZRMap map;
  // The buffer ends at x = 120, in the middle of the picture, which covers x 100 to 139 and y 50
  // to 79. The view is left empty to show that it does not limit the hit test.
  map.m_rcBuffer = RECT{0, 0, 120, 600};
  map.m_rcView = RECT{0, 0, 0, 0};
  EXPECT_TRUE(s.HitTestItem(POINT{100, 50}, &map, item));
  EXPECT_TRUE(s.HitTestItem(POINT{119, 79}, &map, item));
  EXPECT_FALSE(s.HitTestItem(POINT{120, 60}, &map, item));  // past the buffer
  EXPECT_FALSE(s.HitTestItem(POINT{110, 80}, &map, item));
  EXPECT_FALSE(s.HitTestItem(POINT{110, 60}, nullptr, item));
}

class Terrains : public maptest::MapWorld {
 protected:
  // A picture of four by one pixels in one colour whose first two pixels are the
  // colour key.
  static fixtures::Bytes Strip(COLORREF colour) {
    return fixtures::BmpDirect(4, 1, 24, {RGB(255, 0, 255), RGB(255, 0, 255), colour, colour});
  }
  // Each call starts from a fresh blue row, so a pixel that nothing was drawn on reads back as
  // blue. The pixels are copied out before the surface goes away.
  std::vector<std::uint16_t> DrawRow(CTerrainLayer& layer) {
    C_OffScSurface target;
    target.CreateSurface(4, 1);
    plat::FillRow(target.GetSurface()->Row(0), 4, kBlue);
    layer.Draw(target.GetSurface(), POINT{0, 0});
    const std::uint16_t* row = target.GetSurface()->Row(0);
    return std::vector<std::uint16_t>(row, row + 4);
  }
  const std::uint16_t kBlue = 0x001F;
};

TEST_F(Terrains, ALayerIsDrawnOverItsBaseTerrainsFirstLayerOnlyWithItsUnderFlag) {
  // Each pixel has its own part: the first is the key in both pictures, the second only in the top
  // one, and the last two are covered by green whatever the base holds.
  WriteMapFile("base.bmp", fixtures::BmpDirect(4, 1, 24, {RGB(255, 0, 255), RGB(255, 0, 0), RGB(255, 0, 0), 0}));
  WriteMapFile("top.bmp", Strip(RGB(0, 255, 0)));
  CTerrain base, top;
  for (CTerrain* t : {&base, &top}) t->m_apLayer.push_back(std::make_unique<CTerrainLayer>());
  std::strcpy(base.m_apLayer[0]->m_szPicture, "base.bmp");
  std::strcpy(top.m_apLayer[0]->m_szPicture, "top.bmp");
  for (CTerrain* t : {&base, &top}) {
    // Draw gets only a surface and a point, so the layer needs this link to reach its terrain's
    // base.
    t->m_apLayer[0]->m_pTerrain = t;
    t->m_apLayer[0]->LoadPicture();
  }
  top.m_pBaseTerrain = &base;
  const std::uint16_t red = g_EnvironmentData.Format().FromColor(RGB(255, 0, 0));
  const std::uint16_t green = g_EnvironmentData.Format().FromColor(RGB(0, 255, 0));

  CTerrainLayer& layer = *top.m_apLayer[0];
  layer.m_nUnder = 0;
  EXPECT_EQ(DrawRow(layer), (std::vector<std::uint16_t>{kBlue, kBlue, green, green}));
  layer.m_nUnder = 1;
  EXPECT_EQ(DrawRow(layer), (std::vector<std::uint16_t>{kBlue, red, green, green}));

  // Terrains that stand on each other in a ring are each drawn once.
  base.m_pBaseTerrain = &top;
  base.m_apLayer[0]->m_nUnder = 1;
  EXPECT_EQ(DrawRow(layer), (std::vector<std::uint16_t>{kBlue, red, green, green}));
  // A terrain standing on itself has no other picture below it, so the second pixel is blue again
  // even with the under flag set.
  top.m_pBaseTerrain = &top;
  EXPECT_EQ(DrawRow(layer), (std::vector<std::uint16_t>{kBlue, kBlue, green, green}));
}

TEST_F(Terrains, AVariantFindsItsLayerAfterTheLowerGroups) {
  CTerrain t;
  for (DWORD variant : {0x000u, 0x001u, 0x002u, 0x100u, 0x101u, 0x102u, 0x200u}) {
    t.m_apLayer.push_back(std::make_unique<CTerrainLayer>());
    t.m_apLayer.back()->m_nVariant = variant;
    // The high byte of a variant is its group and the low byte its place there. The counts must
    // match the layers, which stand in group order: 0x0102 is found at 3 + 2 = 5 and 0x0200 at 3 +
    // 3 + 0 = 6.
    ++t.m_anGroupCount[variant / 256];
  }
  EXPECT_EQ(t.GetLayer(0x0102), t.m_apLayer[5].get());
  EXPECT_EQ(t.GetLayer(0x0200), t.m_apLayer[6].get());
  EXPECT_EQ(t.GetLayer(0x0001), t.m_apLayer[1].get());
  // Group 2 holds a single layer, so place 1 is past its end and must not run on into whatever
  // follows.
  EXPECT_EQ(t.GetLayer(0x0201), nullptr);
  EXPECT_EQ(t.GetLayer(0x0D00), nullptr);
}

}  // namespace
