// A story event from its file to its end, in the headless driver with virtual time
// and scripted input: the event file is loaded and compiled into the common pool,
// fired, and every command it runs shows or changes what the player would see;
// then the turn ends, and the event is replayed as the notebook replays it.
#include "StoryTestSupport.h"
#include "engine/DataPath.h"
#include "fixtures/EventGameWorld.h"
#include "fixtures/SceneFiles.h"
#include "games/event/Fishing.h"

namespace {

using fixtures::Keyword;
using fixtures::KeywordFunction;
using fixtures::WithValues;
using storytest::As;
using storytest::Pixel;

constexpr COLORREF kInn = RGB(0, 120, 200);

CTrigPartEvent Part(int id, int parent, const std::string& name, const std::string& group) {
  CTrigPartEvent part = fixtures::MakeTrgPart(id, parent, name, 1);
  part.m_strGroup = group;
  return part;
}

// "Story": at the inn, three people speak, a picture, a fishing game, a video that
// is not there and a pass change; then the player stays (a switch) or leaves.
CTrigEvent StoryEvent() {
  CTrigPartEvent root = Part(0, -1, "Story", "story");
  root.m_bRepeat = 1;
  root.m_strBackground = "inn.bmp";
  root.AddTest(KeywordFunction(281, {}, "", {}, "0"));
  root.AddAction(WithValues(KeywordFunction(286, {"calm"}, "Ann", {}, "Welcome, %M1."), 1, -1));
  root.AddAction(WithValues(KeywordFunction(286, {"calm"}, "Bob", {}, "Hello."), 2, -1));
  root.AddAction(WithValues(KeywordFunction(286, {"calm"}, "Cid", {}, "%M1, sit down."), 3, -1));
  root.AddAction(KeywordFunction(412, {}, "", {}, "map.bmp"));
  root.AddAction(KeywordFunction(293, {}, "", {}, "diaoyu"));
  root.AddAction(KeywordFunction(292, {}, "", {}, "missing.avi"));
  root.AddAction(KeywordFunction(291, {}, "", {}, "Pass2"));
  CTrigPartEvent stay = Part(1, 0, "stay", "Stay");
  stay.AddAction(KeywordFunction(287, {"004 met the cook"}, "", {"ON"}));
  CTrigPartEvent leave = Part(2, 0, "leave", "Leave");
  leave.AddAction(KeywordFunction(287, {"001 start"}, "", {"ON"}));
  return fixtures::MakeTrgEvent({root, stay, leave});
}

class StoryEndToEnd : public storytest::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    WriteDialogFrames();
    // One "Data" folder for the script and the pictures: on a case-sensitive disk a
    // second "data" folder would be another folder.
    fixtures::WriteHostFile(m_Dir.Host("Data/event/script/ALL/story.trg"), fixtures::TrgBytes({StoryEvent()}));
    WriteBmp("Data/event/data/beijing/inn.bmp", 800, 600, kInn);
    WriteBmp("Data/event/data/2D/map.bmp", 300, 200, RGB(250, 250, 0));
    for (const char* name : {"Ann", "Bob", "Cid"}) {
      const std::string n = name;
      WriteBmp("Data/event/data/bodybmp/" + n + ".bmp", 120, 300, RGB(200, 10, 10));
      g_aPeopleBmp.push_back(MakePeopleBmp(fixtures::MakePeople(static_cast<int>(g_aPeopleBmp.size()) + 1, n, n, "",
                                                                {{"calm", n + ".bmp"}})));
    }
    support::AddResStrings({{484, "calm"}, {1025, "Insert the disk"}, {3, "No video %s"}});
    WriteMessageBoxPictures();
    ASSERT_TRUE(g_AllEventPool.LoadEventFromOneDir("ALL"));
    // The fishing game's own pictures (its stage goes without).
    std::vector<fixtures::ArtFile> fishing;
    for (const fixtures::ArtFile& a : fixtures::EventGameArt())
      if (std::string(a.path).find("fishing") != std::string::npos) fishing.push_back(a);
    fixtures::WriteArt(m_Dir.Path(), fishing);
    // What the player sees, as it comes: the scene change with its first and last
    // frames, each speech with its stage, the choice, the picture and how long it
    // stayed, the box that asks for the source disk. Speeches go on at a key, the
    // first choice is clicked, the box is cancelled.
    m_Script = [this](C_BaseWnd* top, int age) {
      if (auto* scene = As<CSceneExchange>(top)) {
        (void)scene;
        if (m_Seen.empty() || m_Seen.back() != "scene") {
          m_Seen.push_back("scene");
          m_nSceneFrames = 0;
        }
        ++m_nSceneFrames;
        m_wLastScenePixel = BackPixel(400, 100);
      } else if (top == &g_TalkDialog) {
        if (m_nKeyPhase % 4 == 0) {
          m_Seen.push_back("talk " + g_TalkDialog.GetCurrent()->m_strSpeaker);
          m_aSpeech.push_back(g_TalkDialog.GetRichText().GetText());
          m_wTalkBackground = ScreenPixel(700, 100);
        }
        TapKey();
      } else if (top == &g_ChooseDialog) {
        if (m_nClickPhase % 3 == 0) m_Seen.push_back("choice");
        ClickChoice(0);
      } else if (As<CPlayBmpDlg>(top)) {
        if (m_Seen.empty() || m_Seen.back() != "picture") {
          m_Seen.push_back("picture");
          m_dwPictureStart = GetTickCount();
        }
        m_dwPictureTime = GetTickCount() - m_dwPictureStart;
      } else if (auto* box = As<CDXMessageBox>(top)) {
        if (age == 0) m_Seen.push_back("box: " + box->GetText().GetText());
        AnswerBox(*box, 1);
      } else if (auto* game = As<CFishing>(top)) {
        if (age == 0) m_Seen.push_back(std::string("fishing, the board ") + (m_Board.IsVisible() ? "shown" : "hidden"));
        Fish(*game, age);
      }
    };
  }

  // The bait that catches the big fish in the day's weather, then a click that
  // ends the game.
  void Fish(CFishing& game, int age) {
    static const int kBigFishBait[4] = {0, 2, 1, 4};
    const C_DXButton& bait = game.m_aBait[kBigFishBait[game.m_nWeather] - 1];
    if (age == 1) m_pDevices->Move(bait.GetX() + 5, bait.GetY() + 5);
    if (age == 3) m_pDevices->Press();
    if (age == 5) m_pDevices->Release();
    if (age == 40) m_pDevices->Click(400, 30);
  }

  std::vector<std::string> m_Seen;
  std::vector<std::string> m_aSpeech;
  int m_nSceneFrames = 0;
  std::uint16_t m_wLastScenePixel = 0;
  std::uint16_t m_wTalkBackground = 0;
  DWORD m_dwPictureStart = 0;
  DWORD m_dwPictureTime = 0;
};

TEST_F(StoryEndToEnd, AnEventRunsFromItsFileToItsEndAndReplaysWithoutChangingTheGame) {
  m_pDriver->RunFrame();
  ASSERT_EQ(g_AllEventPool.TriggerEvent(1), 1);

  EXPECT_EQ(m_Seen, (std::vector<std::string>{"scene", "talk Ann", "talk Bob", "talk Cid", "picture",
                                              "fishing, the board hidden", "box: Insert the disk", "choice"}));
  // The background came in through the steps of its change.
  EXPECT_GT(m_nSceneFrames, 4);
  EXPECT_EQ(m_wLastScenePixel, Pixel(kInn));
  EXPECT_EQ(m_wTalkBackground, Pixel(kInn)) << "behind the speeches";
  // Three speakers: the third stands in the first one's place.
  std::vector<std::string> stage;
  for (const auto& e : g_TalkDialog.GetStage()) stage.push_back(e->m_strSpeaker);
  EXPECT_EQ(stage, (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_EQ(g_TalkDialog.FindSpeaker("Cid")->m_pBody->GetX(), 286);
  EXPECT_EQ(m_aSpeech, (std::vector<std::string>{"Welcome, Hero.", "Hello.", "Hero, sit down."}));
  // The picture stayed its time.
  EXPECT_GE(m_dwPictureTime, 7990u);
  EXPECT_LE(m_dwPictureTime, 8020u);
  // The game reported its outcome.
  EXPECT_EQ(GetSwitchByName("diaoyu01"), 1);
  // The video was not there: the box asked for the disk, and the cancel was logged.
  EXPECT_NE(m_Dir.Log().find("No video avi\\missing.avi"), std::string::npos);
  // The choice ran the branch of the first text.
  EXPECT_EQ(GetSwitchByName("004 met the cook"), 1);
  EXPECT_EQ(GetSwitchByName("001 start"), 0);
  EXPECT_EQ(g_pEventBackground, nullptr) << "the branch names no background";
  EXPECT_TRUE(m_Board.IsVisible());

  // The turn ends: the pass change waits for the board's next frame.
  EXPECT_EQ(g_strPendingPass, "Pass2");
  CheckGameEnd();
  m_pDriver->RunFrame();
  EXPECT_EQ(m_Board.m_aMessage, (std::vector<UINT>{MSG_BOARD_CHANGEPASS}));

  // Replayed from the notebook: the speeches and the picture again, the background
  // with its faster change, but no choice, no game, no pass change, no switch.
  g_strPendingPass.clear();
  std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
  m_Seen.clear();
  g_bEventReplay = 1;
  ASSERT_EQ(g_AllEventPool.TriggerEvent(1), 1);
  g_bEventReplay = 0;
  // A video still plays, and still asks for the disk.
  EXPECT_EQ(m_Seen, (std::vector<std::string>{"scene", "talk Ann", "talk Bob", "talk Cid", "picture",
                                              "box: Insert the disk"}));
  EXPECT_TRUE(g_strPendingPass.empty());
  EXPECT_EQ(std::count(std::begin(g_Switch), std::end(g_Switch), 1), 0);
}

}  // namespace
