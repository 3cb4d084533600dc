// What the board shows, in the headless driver: the names of squares and spirits
// under the held mouse and the screen mask that hides them, the fork chooser's
// scrolling at the screen's edge, and a whole drawn frame.
#include "BoardTestSupport.h"
#include "fixtures/FrameFileWriter.h"
#include "map/DirChooseDlg.h"

namespace {

using maptest::P;

class BoardView : public maptest::BoardWorld {
 protected:
  // The screen point of a square's centre.
  POINT ScreenOf(int square) {
    const ZRGrid& g = *Node(square)->pGrid;
    POINT at;
    m_pMap->MapToScreen(&at, POINT{g.m_nX, g.m_nY});
    return at;
  }
  void Hold(POINT at) {
    m_pDevices->Move(at.x, at.y);
    m_pDevices->Press();
    Frames(2);
  }
  void Release() {
    m_pDevices->Release();
    Frames(2);
  }
  std::vector<BYTE> m_aMask = std::vector<BYTE>(MASKFACE_SIZE, 0);
};

TEST_F(BoardView, TheHeldMouseNamesTheSquareOrTheSpiritOnIt) {
  UseMouse();
  LoadAndPlace();
  SetMaskFace(m_aMask.data(), m_aMask.size());
  const POINT b = ScreenOf(3);
  ASSERT_EQ(P(b), std::make_pair(417, 456));

  m_pDevices->Move(b.x, b.y);
  Frames(2);
  EXPECT_EQ(g_nTipSquareId, -1) << "only while the button is held";
  Hold(b);
  EXPECT_EQ(g_nTipSquareId, 3);
  EXPECT_EQ(g_FloatTip.GetText(), "type4") << "the name of its square type";
  EXPECT_TRUE(g_FloatTip.IsVisible());
  EXPECT_EQ(g_FloatTip.GetDrawnOrigin().y, b.y - 22 - 5) << "above the mouse";
  // Moved within the square the tip stays; released, it goes at once.
  m_pDevices->Move(b.x + 20, b.y);
  Frames(2);
  EXPECT_EQ(g_FloatTip.GetDrawnOrigin().x, b.x);
  Release();
  EXPECT_EQ(g_nTipSquareId, -1);
  EXPECT_FALSE(g_FloatTip.IsVisible());

  // A spirit standing on the square is named instead.
  m_pMap->AddSpirit(4)->SetOwner(3, m_pMap.get());
  Hold(b);
  EXPECT_EQ(g_FloatTip.GetText(), "spirit4");
  // Onto another square: the name follows; off every square it goes.
  m_pDevices->Move(ScreenOf(4).x, ScreenOf(4).y);
  Frames(2);
  EXPECT_EQ(g_nTipSquareId, 4);
  EXPECT_EQ(g_FloatTip.GetText(), "type0");
  m_pDevices->Move(700, 200);
  Frames(2);
  EXPECT_EQ(g_nTipSquareId, -1);
  Release();
}

TEST_F(BoardView, NoNameShowsWhereTheInterfaceCoversTheBoard) {
  UseMouse();
  LoadAndPlace();
  const POINT b = ScreenOf(3);
  struct Case {
    const char* what;
    POINT at;
    bool masked;
    std::size_t maskSize;
  };
  const Case cases[] = {
      {"no mask", b, false, 0},
      {"a mask of another size", b, false, MASKFACE_SIZE - 1},
      {"a covered pixel", b, true, MASKFACE_SIZE},
      {"above the map view", POINT{b.x, 110}, false, MASKFACE_SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(m_aMask.begin(), m_aMask.end(), 0);
    if (c.masked) m_aMask[static_cast<std::size_t>(c.at.y) * 100 + c.at.x / 8] = static_cast<BYTE>(1 << (c.at.x % 8));
    SetMaskFace(c.maskSize ? m_aMask.data() : nullptr, c.maskSize);
    Hold(c.at);
    EXPECT_EQ(g_nTipSquareId, -1);
    Release();
  }
  // The pixel beside the covered one is the board's.
  m_aMask[static_cast<std::size_t>(b.y) * 100 + b.x / 8] = static_cast<BYTE>(1 << (b.x % 8));
  SetMaskFace(m_aMask.data(), m_aMask.size());
  Hold(POINT{b.x + 1, b.y});
  EXPECT_EQ(g_nTipSquareId, 3);
  Release();
}

TEST_F(BoardView, TheForkChooserScrollsTheBoardAtTheScreensEdgeAndItsArrowsFollow) {
  maptest::WriteArrows(m_Dir.Path());
  LoadAndPlace();
  const POINT c = ScreenOf(4);
  CDXDirChooseDlg dlg((1 << DIR_UPRIGHT) | (1 << DIR_DOWNRIGHT));
  m_pMap->m_bScrollEnabled = FALSE;
  dlg.Create(0, nullptr, c.x, c.y);
  EXPECT_TRUE(m_pMap->m_bScrollEnabled);
  ASSERT_NE(dlg.GetArrow(DIR_UPRIGHT), nullptr);
  EXPECT_EQ(dlg.GetArrow(DIR_UPRIGHT)->GetX(), c.x + 80);
  EXPECT_EQ(dlg.GetArrow(DIR_DOWNRIGHT)->GetY(), c.y + 47);

  UINT flags = 0;
  POINT right{799, 300};
  dlg.OnMouseMove(&flags, &right);
  dlg.OnMouseMove(&flags, &right);
  EXPECT_EQ(P(ScreenOf(4)), std::make_pair(c.x - 16, c.y)) << "8 pixels a message";
  EXPECT_EQ(P(dlg.GetAnchor()), P(ScreenOf(4)));
  EXPECT_EQ(dlg.GetArrow(DIR_UPRIGHT)->GetX(), c.x - 16 + 80);
  EXPECT_TRUE(dlg.GetButton(DIR_UPRIGHT)->HitTest(c.x - 16 + 80 + 44, c.y - 16 + 24)) << "the button follows";
  EXPECT_FALSE(dlg.GetButton(DIR_UPRIGHT)->HitTest(c.x + 80 + 44, c.y - 16 + 24));
  POINT left{0, 599};
  dlg.OnMouseMove(&flags, &left);
  EXPECT_EQ(P(ScreenOf(4)), std::make_pair(c.x - 8, c.y - 8));
  EXPECT_EQ(P(dlg.GetAnchor()), P(ScreenOf(4)));
  // At the map's left edge nothing moves.
  dlg.OnMouseMove(&flags, &left);
  dlg.OnMouseMove(&flags, &left);
  POINT corner{0, 0};
  for (int i = 0; i < 10; ++i) dlg.OnMouseMove(&flags, &corner);
  EXPECT_EQ(m_pMap->m_rcBuffer.left + m_pMap->m_rcView.left, 0);
  EXPECT_EQ(P(dlg.GetAnchor()), P(ScreenOf(4)));
  // Without the free-scroll flag the edge does nothing.
  m_pMap->m_bScrollEnabled = FALSE;
  const POINT before = ScreenOf(4);
  dlg.OnMouseMove(&flags, &right);
  EXPECT_EQ(P(ScreenOf(4)), P(before));
}

// FNV-1a over every pixel of a frame, row by row.
std::uint64_t FrameHash(const plat::Surface& frame) {
  std::uint64_t h = 14695981039346656037ull;
  for (int y = 0; y < frame.Height(); ++y) {
    const std::uint16_t* row = frame.Row(y);
    for (int x = 0; x < frame.Width(); ++x) {
      h = (h ^ (row[x] & 0xFF)) * 1099511628211ull;
      h = (h ^ (row[x] >> 8)) * 1099511628211ull;
    }
  }
  return h;
}

TEST_F(BoardView, AFrameWithoutTextMatchesItsStoredPixels) {
  // The piece's board looks: red on the left, green on the right.
  fixtures::ArgbPicture look = fixtures::ArgbPicture::Filled(40, 60, 0xFFD02020);
  for (int y = 0; y < 60; ++y)
    for (int x = 20; x < 40; ++x) look.At(x, y) = 0xFF20D020;
  const fixtures::Bytes tgl = fixtures::Tgl(fixtures::TglFromPictures({look}));
  for (int i = 0; i < 4; ++i) {
    g_MainNpc.m_astrWorkPic1[i] = "look\\board" + std::to_string(i) + ".tgl";
    fixtures::WriteHostFile(m_Dir.Host("look/board" + std::to_string(i) + ".tgl"), tgl);
  }
  fixtures::WriteHostFile(m_Dir.Host("Data/Shadow/3.bmp"), fixtures::MapPictureBytes({"", 60, 10, RGB(0, 0, 0)}));
  const std::uint16_t white = fixtures::Rgb565(240, 240, 240);
  fixtures::WriteHostFile(m_Dir.Host("spirit/stand_x.flk"),
                          fixtures::Flk(fixtures::FlkFromPictures(24, 24, {std::vector<std::uint16_t>(576, white)}, 0xF81F)));
  g_ZR5Data.m_apSpirit[4]->m_astrAnim[SPIRIT_ANIM_STAND] = "spirit\\stand_x.flk";
  LoadAndPlace();
  m_pMap->AddSpirit(4)->SetOwner(3, m_pMap.get());
  m_pMap->SortDrawList();
  AddDirtyRect(nullptr);
  Frames(1);
  const auto frame = m_pDriver->CapturePrimary();
  auto at = [&](int x, int y) { return frame->Row(y)[x]; };

  // The piece faces down-right: its picture mirrored, 90 by 130 above its foot.
  POINT foot;
  m_pMap->MapToScreen(&foot, Piece().ItemPos());
  // (Frame files draw at 31 of 32 levels over what lies below.)
  auto red = [](std::uint16_t p) { return (p >> 11) << 3; };
  auto green = [](std::uint16_t p) { return ((p >> 5) & 0x3F) << 2; };
  const std::uint16_t left = at(foot.x - 90 + 5, foot.y - 130 + 30), right = at(foot.x - 90 + 35, foot.y - 130 + 30);
  EXPECT_GT(green(left), 0xC0);
  EXPECT_LT(red(left), 0x30);
  EXPECT_GT(red(right), 0xC0);
  EXPECT_LT(green(right), 0x30);
  // Its shadow, half over the grass, beside the picture.
  const std::uint16_t grass = fixtures::Rgb565(16, 96, 16);
  EXPECT_EQ(at(700, 200), grass);
  EXPECT_NE(at(foot.x - 90 + 50, foot.y - 130 + 5), grass);
  // Square B in its kind's colour, the spirit standing on it.
  const POINT b = ScreenOf(3);
  EXPECT_EQ(at(b.x - 50, b.y + 25), fixtures::Rgb565(40, 40, 200));
  EXPECT_EQ(at(b.x, b.y + 57 - 12 - 15 - 57 + 5), white);

  EXPECT_EQ(FrameHash(*frame), 0x54f68e1efcc03219ull) << std::hex << FrameHash(*frame);
}

}  // namespace
