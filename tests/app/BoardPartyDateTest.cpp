// The party-game hall on its date: a whole turn of the board on the fixture world,
// with the party world written beside it, in the headless driver with the sound
// devices on. The hall stands between the scene changes, plays its own music, and
// the board's music plays again after it.
#include "BoardTestSupport.h"

#include <filesystem>

#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "event/SceneExchange.h"
#include "fixtures/GameTables.h"
#include "fixtures/PartyWorld.h"
#include "fixtures/WavWriter.h"
#include "games/party/FNGameMainDialog.h"
#include "platform/Presenter.h"

namespace {

// The first pass's music, at a rate of its own so that it is told from the hall's.
constexpr int kDateBoardMusicRate = 11025;

// The rate of the piece the music player plays now; 0 when none plays.
DWORD DateMusicRate() {
  C_DXSoundBuffer* b = g_BGWavePlayer.GetBuffer(g_BGWavePlayer.GetCurrent());
  plat::SoundBuffer* sound = b ? b->GetBuffer() : nullptr;
  DWORD status = 0;
  if (!sound || FAILED(sound->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return 0;
  return sound->Format().nSamplesPerSec;
}

class BoardPartyDate : public boardtest::BoardWorld {
 protected:
  void WriteWorld() override {
    BoardWorld::WriteWorld();
    fixtures::WritePartyWorld(m_Dir.Path());
    support::AddResStrings(fixtures::PartyTexts());
    fixtures::WriteHostFile(
        fixtures::HostPath(m_Dir.Path(), "sound\\music\\pass1.mp3"),
        fixtures::WavPcm16(1, kDateBoardMusicRate, fixtures::SineSamples(1, kDateBoardMusicRate, 5000, 440.0, 2000)));
  }
  void SetUp() override {
    // The hall reads its files from the current folder, as the program run from its
    // own folder does.
    m_OldCurrent = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir.Path());
    BoardWorld::SetUp();
    plat::ForceHeadless(true);
    ASSERT_EQ(g_DXSound.Create(nullptr), DS_OK);
    ASSERT_TRUE(g_BGWavePlayer.Init(&g_DXSound, 0));
  }
  void TearDown() override {
    BoardWorld::TearDown();
    g_BGWavePlayer.Shutdown();
    g_DXSound.Release();
    plat::ForceHeadless(false);
    std::filesystem::current_path(m_OldCurrent);
  }
  std::filesystem::path m_OldCurrent;
};

// Pass 0, work 0, a seeded die bringing turn 9: the board hides, captures itself and
// runs the opening change, opens the hall at (80, 60) reporting to it, runs the
// closing change when the hall ends and shows itself again. The opening change ends
// by showing the board, which the board does not undo: it stays shown, covered, under
// the hall.
TEST_F(BoardPartyDate, TurnNineOpensTheHallBetweenTheSceneChangesWithItsMusic) {
  CMainProc& board = NewGame();
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  ASSERT_EQ(g_MainNpc.m_nPassType, 0);
  ASSERT_EQ(g_MainNpc.GetIndex(), 0);
  for (int i = 0; i < 40 && DateMusicRate() != kDateBoardMusicRate; ++i) Frames(1);
  ASSERT_EQ(DateMusicRate(), static_cast<DWORD>(kDateBoardMusicRate)) << "the pass's music";
  g_MainNpc.m_nBout = 8;

  std::vector<std::string> seen;  // the screens on top, each run once
  POINT origin{-1, -1};
  C_BaseWnd* notify = nullptr;
  bool boardShownUnderHall = true;
  int sceneWidth = 0;
  DWORD hallMusic = 0;
  int hallFrames = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    SeeTop();
    m_pCardClicks->Step();
    m_pActivities->Step();
    m_pBattles->Step();
    C_BaseWnd* top = GetTopDialog();
    auto* hall = dynamic_cast<CFNGameMainDialog*>(top);
    const char* kind = hall ? "hall" : dynamic_cast<CSceneExchange*>(top) ? "scene change" : nullptr;
    if (kind && (seen.empty() || seen.back() != kind)) seen.push_back(kind);
    if (!hall) return;
    if (hallFrames++ == 0) {
      origin = hall->GetOrigin();
      notify = hall->GetNotifyWnd();
      boardShownUnderHall = board.IsVisible();
      sceneWidth = hall->GetScene().GetFrameWidth();
    } else if (hallFrames == 3) {
      hallMusic = DateMusicRate();
      hall->EndDialog(0);
    }
  });
  plat::srand(7);
  PlayTurn();
  EXPECT_EQ(g_MainNpc.m_nBout, 9);

  EXPECT_EQ(seen, (std::vector<std::string>{"scene change", "hall", "scene change"}));
  EXPECT_EQ(origin.x, 80);
  EXPECT_EQ(origin.y, 60);
  EXPECT_EQ(notify, &board);
  EXPECT_EQ(sceneWidth, fixtures::kPartySceneWidth) << "the hall found the party world";
  EXPECT_TRUE(boardShownUnderHall) << "the board stays shown under the hall";
  EXPECT_EQ(hallMusic, static_cast<DWORD>(fixtures::kPartyMusicRate)) << "the hall's music";
  EXPECT_TRUE(board.IsVisible());
  // The hall's music fades out and the board's comes back.
  for (int i = 0; i < 60 && DateMusicRate() != kDateBoardMusicRate; ++i) Frames(1);
  EXPECT_EQ(DateMusicRate(), static_cast<DWORD>(kDateBoardMusicRate));
}

// Every stop on the first pass spends one draw, whether the hall opens or not; a
// stop on another pass spends none.
TEST_F(BoardPartyDate, AFirstPassStopSpendsOneDrawAndOthersNone) {
  CMainProc& board = NewGame();
  struct Case {
    int passType;
    int draws;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}}) {
    g_MainNpc.m_nPassType = c.passType;
    g_MainNpc.m_nBout = 5;  // no date of the hall
    plat::srand(11);
    std::vector<int> expected;
    for (int i = 0; i < 2; ++i) expected.push_back(plat::rand());
    plat::srand(11);
    board.CheckPartyDate();
    EXPECT_EQ(plat::rand(), expected[c.draws]) << "pass type " << c.passType;
  }
}

}  // namespace
