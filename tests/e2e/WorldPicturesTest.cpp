// The test world's pictures as a newcomer sees them: each button a player must
// press, each square kind, each panel title and the maze's walls carry drawn content
// (a caption, or the walls), not one flat colour; every battle field covers the
// screen; each way of the board's fork chooser points the way it goes; every
// animation is there in the form the game looks for first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/FlicData.h"
#include "engine/RunFrames.h"
#include "data/ZR5Data.h"
#include "fixtures/DigitFaces.h"
#include "fixtures/GameTables.h"
#include "fixtures/SquaresWorld.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "support/ScreenReader.h"
#include "support/WorldRun.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A path under the folder, its parts found without regard to case (as the game
// finds them); empty when a part is missing.
fs::path FindFolded(const fs::path& root, const std::string& rel) {
  fs::path at = root;
  for (const fs::path& part : fs::path(rel)) {
    fs::path found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(at, ec))
      if (Lower(e.path().filename().string()) == Lower(part.string())) found = e.path();
    if (found.empty()) return {};
    at = found;
  }
  return at;
}

// The most pixels in one state (a band of stateHeight rows; the whole picture for
// 0) that differ from that state's commonest colour: the ink of what is drawn on it.
int LeastDrawnInAState(const plat::Surface& picture, int stateHeight) {
  const int band = stateHeight > 0 ? stateHeight : picture.Height();
  int least = picture.Width() * band;
  for (int top = 0; top + band <= picture.Height(); top += band) {
    std::map<std::uint16_t, int> counts;
    // Row 0 and column 0 may carry the colour key: left out.
    for (int y = top + 1; y < top + band; ++y)
      for (int x = 1; x < picture.Width(); ++x) ++counts[picture.Row(y)[x]];
    int commonest = 0, all = 0;
    for (const auto& [colour, n] : counts) {
      commonest = std::max(commonest, n);
      all += n;
    }
    least = std::min(least, all - commonest);
  }
  return least;
}

// A BMP of the world read as the game reads it; null when it cannot be.
std::unique_ptr<plat::Surface> ReadPicture(const fs::path& file) {
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(file.string(), bytes)) return nullptr;
  plat::DibInfo info;
  const std::uint8_t *header = nullptr, *bits = nullptr;
  std::size_t headerSize = 0, bitsSize = 0;
  if (plat::ParseBmpFile(bytes.data(), bytes.size(), info, header, headerSize, bits, bitsSize) != plat::BmpStatus::Ok)
    return nullptr;
  auto picture = std::make_unique<plat::Surface>(info.width, info.height);
  if (plat::DecodeDibRows(info, bits, bitsSize, *picture) != plat::BmpStatus::Ok) return nullptr;
  return picture;
}

class WorldPictures : public support::WorldRun {};

TEST_F(WorldPictures, WhatAPlayerMustReadIsDrawnOnThePictures) {
  const struct {
    const char* path;
    int stateHeight;  // a button's state; 0: the whole picture
  } pictures[] = {
      // The board: the die, the bag, a count chosen, the squares' kinds.
      {"data/main/board/die.bmp", 60},
      {"data/main/board/item.bmp", 40},
      {"data/main/specialpoint/icon-3.bmp", 20},
      {"mapdata/r0.bmp", 0},
      {"mapdata/r5.bmp", 0},
      // The battle's buttons, the title of its card upgrades.
      {"data/trw/fight/icon-chupai.bmp", 30},
      {"data/trw/fight/icon-taopao.bmp", 30},
      {"data/trw/cardupgrade/wenzi.bmp", 0},
      // The bag, training, the forging and upgrade screens, the notebook.
      {"uidata/pvd/blood/ditu-1.bmp", 0},
      {"uidata/pvd/blood/icon-buxie.bmp", 26},
      {"uidata/pvd/train_grid/icon-mingwang.bmp", 20},
      {"uidata/pvd/train_grid/spendmoney/icon-kaishi.bmp", 24},
      {"uidata/pvd/train_grid/spendmoney/icon-fanhui.bmp", 24},
      // The clerk's boards, the attribute exchange.
      {"uidata/pvd/risk_ui/icon-jieshourenwu.bmp", 24},
      {"uidata/pvd/risk_ui/icon-quxiao2.bmp", 24},
      {"uidata/pvd/risk_ui/l-icon.bmp", 40},
      {"uidata/pvd/convertproperty_ui/icon-zhuanhuan.bmp", 20},
      {"uidata/pvd/make_new_card/icon-dazao.bmp", 30},
      {"uidata/pvd/game_grid/icon-shenji.bmp", 30},
      {"uidata/pvd/game_grid/dikuangtu.bmp", 0},
      {"uidata/pvd/playinfo/playinfo/icon-ziilao.bmp", 20},
      // The save dialog's title and its slots' frames, the stage picture of a new
      // game, the rooms.
      {"uidata/pvd/systerm_ui/save/cunchu-1.bmp", 0},
      {"uidata/pvd/systerm_ui/save/kuang1.bmp", 0},
      {"uidata/pvd/systerm_ui/save/kuang2.bmp", 0},
      {"data/bitmap/trw/guanka/s001b.bmp", 0},
      {"mapdata/square.bmp", 0},
      {"mapdata/home.bmp", 0},
      // The coin and sea games' intros: how to play.
      {"data/event/sgame/g1/jiejinbi.bmp", 0},
      {"data/event/sgame/g2/water-shot.bmp", 0},
      // The run game's first page, the job tree, the maze's walls.
      {"data/event/sgame/sonic/start.bmp", 0},
      {"uidata/pvd/_secondlist_gird/bg.bmp", 0},
      // The job list's close button, and its job page: the backdrop that names its
      // parts, the buttons that page through the jobs, take one and close the page.
      {"uidata/pvd/_list_grid/icon-tuichu.bmp", 25},
      {"uidata/pvd/_secondlist_gird/detail/bg.bmp", 0},
      {"uidata/pvd/change_list/icon-l.bmp", 25},
      {"uidata/pvd/change_list/icon-r.bmp", 25},
      {"uidata/pvd/_secondlist_gird/detail/icon-zhuanzhi.bmp", 25},
      {"uidata/pvd/change_list/icon-guanbi.bmp", 25},
      {"data/event/sgame/game_love/di biao2.bmp", 0},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.path);
    const fs::path file = FindFolded(s_pWorld->Path(), p.path);
    ASSERT_FALSE(file.empty()) << "in the world";
    const std::unique_ptr<plat::Surface> picture = ReadPicture(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(LeastDrawnInAState(*picture, p.stateHeight), 12) << "drawn content in every state";
  }
}

// Pictures that the game draws under others' words say nothing themselves (inside
// their border one colour): the save and load dialogs draw a slot's frame under
// every slot and a save's texts over it, so that a frame's words would make a saved
// slot read as empty; the timed games' intro draws its game's field under the help
// on its own picture, so that help on the field would stand under the intro's.
TEST_F(WorldPictures, PicturesUnderOthersWordsCarryNone) {
  for (const char* path :
       {"uidata/pvd/systerm_ui/save/kuang1.bmp", "uidata/pvd/systerm_ui/save/kuang2.bmp",
        "data/event/sgame/g1/background.bmp", "data/event/sgame/g1/background1.bmp",
        "data/event/sgame/g1/background2.bmp", "data/event/sgame/g1/background3.bmp"}) {
    SCOPED_TRACE(path);
    const fs::path file = FindFolded(s_pWorld->Path(), path);
    ASSERT_FALSE(file.empty());
    const std::unique_ptr<plat::Surface> picture = ReadPicture(file);
    ASSERT_NE(picture, nullptr);
    std::set<std::uint16_t> inside;
    for (int y = 4; y < picture->Height() - 4; ++y)
      for (int x = 4; x < picture->Width() - 4; ++x) inside.insert(picture->Row(y)[x]);
    EXPECT_EQ(inside.size(), 1u);
  }
}

// The board draws its squares in the ring's order, each over the ones before, at
// (centre x - 55, centre y - 28): no square's picture covers the name drawn on
// another's.
TEST_F(WorldPictures, NoSquareOfTheRingCoversAnothersName) {
  const fixtures::BoardFiles ring = fixtures::TestWorldRing();
  struct Placed {
    RECT rect;
    const plat::Surface* picture;
  };
  std::map<DWORD, std::unique_ptr<plat::Surface>> pictures;
  std::vector<Placed> placed;
  for (const fixtures::MapSquareSpec& square : ring.map.squares) {
    std::unique_ptr<plat::Surface>& picture = pictures[square.chipId];
    if (!picture) {
      const std::string name = ring.pictures.at(square.chipId - 0x30000).name;
      picture = ReadPicture(FindFolded(s_pWorld->Path(), "mapData/" + name));
      ASSERT_NE(picture, nullptr) << name;
    }
    placed.push_back({RECT{square.x - 55, square.y - 28, square.x - 55 + picture->Width(),
                           square.y - 28 + picture->Height()},
                      picture.get()});
  }
  const auto pixel = [](const Placed& p, int x, int y) { return p.picture->Row(y - p.rect.top)[x - p.rect.left]; };
  const auto inside = [](const Placed& p, int x, int y) {
    return x >= p.rect.left && x < p.rect.right && y >= p.rect.top && y < p.rect.bottom;
  };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& under = placed[i];
    const plat::PixelFormat& format = under.picture->Format();
    int covered = 0;
    for (int y = under.rect.top; y < under.rect.bottom; ++y)
      for (int x = under.rect.left; x < under.rect.right; ++x) {
        const std::uint16_t ink = pixel(under, x, y);
        if (ink != format.FromColor(RGB(0, 0, 0)) && ink != format.FromColor(RGB(255, 255, 255))) continue;
        for (std::size_t j = i + 1; j < placed.size(); ++j)
          if (inside(placed[j], x, y) && pixel(placed[j], x, y) != placed[j].picture->Row(0)[0]) ++covered;
      }
    EXPECT_EQ(covered, 0) << "square " << ring.map.squares[i].id;
  }
}

// Every digit picture the game loads shows its digits: each cell, as the game cuts
// the picture, reads as its digit (the frame files' digits are drawn the same way).
TEST_F(WorldPictures, EveryDigitPictureShowsItsDigits) {
  int pictures = 0;
  for (const fixtures::WorldDigitPicture& p : fixtures::WorldDigitPictures()) {
    std::string path = p.path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (Lower(path).ends_with(".tgl")) continue;
    SCOPED_TRACE(path);
    const std::unique_ptr<plat::Surface> picture = ReadPicture(FindFolded(s_pWorld->Path(), path));
    ASSERT_NE(picture, nullptr);
    for (const auto& [cell, digit] : fixtures::DigitCells(p, picture->Width(), picture->Height()))
      EXPECT_EQ(support::ShownNumber(*picture, cell), digit) << "cell " << cell.left << ", " << cell.top;
    ++pictures;
  }
  EXPECT_GT(pictures, 50);
}

// A battle's scene covers the board behind it and names the field.
TEST_F(WorldPictures, EveryBattleFieldCoversTheScreen) {
  const fs::path scenes = FindFolded(s_pWorld->Path(), "data/trw/fight/bg");
  ASSERT_FALSE(scenes.empty());
  int count = 0;
  for (const auto& folder : fs::directory_iterator(scenes)) {
    SCOPED_TRACE(folder.path().filename().string());
    const fs::path file = FindFolded(folder.path(), "beijing.bmp");
    ASSERT_FALSE(file.empty());
    const std::unique_ptr<plat::Surface> picture = ReadPicture(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 800);
    EXPECT_EQ(picture->Height(), 600);
    EXPECT_GE(LeastDrawnInAState(*picture, 0), 12) << "the field's name";
    ++count;
  }
  EXPECT_EQ(count, 14);
}

// The board's fork chooser shows each way it offers as its arrow animation alone:
// every frame of each is an arrow that points the way it goes (what it draws, not a
// block, weighs towards that way's corner), so that the player knows which way
// each goes.
TEST_F(WorldPictures, EachWayOfTheForkChooserPointsTheWayItGoes) {
  const struct {
    const char* path;  // the converted form, which the game reads first
    int dx, dy;        // -1 left or up, 1 right or down
  } ways[] = {{"data/arrow/ar-left.flk", -1, -1},
              {"data/arrow/ar-right2.flk", 1, -1},
              {"data/arrow/ar-left2.flk", -1, 1},
              {"data/arrow/ar-right.flk", 1, 1}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.path);
    const fs::path file = FindFolded(s_pWorld->Path(), way.path);
    ASSERT_FALSE(file.empty()) << "in the world";
    CFlicData arrow;
    ASSERT_TRUE(arrow.Load(file.string().c_str(), TRUE));
    const CRunFrames& frames = arrow.Frames();
    const int width = arrow.GetWidth(), height = arrow.GetHeight();
    ASSERT_GT(arrow.GetFrameCount(), 0);
    for (int f = 0; f < arrow.GetFrameCount(); ++f) {
      double sumX = 0, sumY = 0;
      int drawn = 0;
      for (const DWORD run : frames.Runs(f)) {
        const int n = frames.RunLength(run);
        drawn += n;
        sumX += n * (frames.RunX(run) + n / 2.0);
        sumY += n * (frames.RunY(run) + 0.5);
      }
      ASSERT_GT(drawn, 0) << "frame " << f;
      EXPECT_LT(drawn, width * height / 2) << "frame " << f << " is an arrow, not a block";
      EXPECT_GT((sumX / drawn - width / 2.0) * way.dx, 1.0) << "frame " << f << " points its way across";
      EXPECT_GT((sumY / drawn - height / 2.0) * way.dy, 0.5) << "frame " << f << " points its way up or down";
    }
  }
}

// Each work's piece on the board is its work type's: the looks of the work types
// differ, each from every other, standing, walking and jumping, so that
// a job taken shows on the board.
TEST_F(WorldPictures, EachWorkTypesPieceLooksItsOwn) {
  CZR5Data tables;
  fixtures::FillTables(tables);
  std::set<int> types;
  for (std::size_t type = 0; type < tables.m_apWorkType.size(); ++type) types.insert(static_cast<int>(type));
  ASSERT_GE(types.size(), 40u);
  for (std::size_t look = 0; look < 3; ++look) {
    std::map<std::vector<std::uint8_t>, int> seen;
    for (int type : types) {
      const std::unique_ptr<CWorkTypeInfor> names = fixtures::MakeWorkType(type);
      const std::string* const kinds[3] = {&names->m_astrDT[0], &names->m_astrYD[0], &names->m_astrTY[0]};
      std::string rel = *kinds[look];
      std::replace(rel.begin(), rel.end(), '\\', '/');
      std::vector<std::uint8_t> bytes;
      ASSERT_TRUE(plat::ReadWholeFile(FindFolded(s_pWorld->Path(), rel).string(), bytes)) << rel;
      const auto [other, isNew] = seen.emplace(bytes, type);
      EXPECT_TRUE(isNew) << "work type " << type << " looks as type " << other->second << " does: " << rel;
    }
  }
}

// The game looks for an animation named ".flc" first as the converted ".flk"
// beside it: the world holds that form of every one, so no run looks twice.
TEST_F(WorldPictures, EveryFlicIsAlsoInTheFormTheGameLooksForFirst) {
  std::vector<std::string> missing;
  for (const auto& e : fs::recursive_directory_iterator(s_pWorld->Path())) {
    if (!e.is_regular_file() || Lower(e.path().extension().string()) != ".flc") continue;
    fs::path flk = e.path();
    flk.replace_extension(".flk");
    if (FindFolded(e.path().parent_path(), flk.filename().string()).empty())
      missing.push_back(fs::relative(e.path(), s_pWorld->Path()).string());
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
