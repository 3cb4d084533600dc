// The talk dialog in the headless driver: the speakers on stage and their places,
// the names shown, the speech text with the player's name, and what ends a speech.
#include "StoryTestSupport.h"
#include "engine/ProgramFolder.h"
#include "engine/DataPath.h"

namespace {

using storytest::As;
using storytest::Pixel;
using storytest::kSpace;

class TalkDialog : public storytest::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    WriteDialogFrames();
    support::AddResStrings({{484, "calm"}, {716, "Me"}, {905, "Voice"}, {1028, "calm"}, {1029, "angry"}, {1030, "sad"}});
    // Three people with bodies in two expressions and heads; a fourth without pictures.
    for (const char* name : {"Ann", "Bob", "Cid"}) {
      const std::string n = name;
      WriteBmp("Data/event/data/bodybmp/" + n + ".bmp", 120, 300, RGB(200, 10, 10));
      WriteBmp("Data/event/data/bodybmp/" + n + "2.bmp", 100, 280, RGB(10, 200, 10));
      WriteBmp("Data/event/data/headflc/" + n + ".bmp", 60, 60, RGB(255, 0, 0));
      g_aPeopleBmp.push_back(MakePeopleBmp(fixtures::MakePeople(
          static_cast<int>(g_aPeopleBmp.size()) + 1, n, n + " in full", n + ".bmp",
          {{"calm", n + ".bmp"}, {"angry", n + "2.bmp"}}, n + " is a person")));
    }
    // Each speech is let go with a tap of the space bar.
    m_Script = [this](C_BaseWnd* top, int) {
      if (top == &g_TalkDialog) TapKey();
    };
  }
  CPeople_Talk Talk(const std::string& speaker, const std::string& text, const std::string& expression = "") {
    CPeople_Talk t;
    t.m_strSpeaker = speaker;
    t.m_strExpression = expression;
    t.m_strText = text;
    return t;
  }
  void Say(const std::string& speaker, const std::string& text = "Hello.", const std::string& expression = "") {
    const CPeople_Talk t = Talk(speaker, text, expression);
    m_pLastTop = nullptr;  // a new run of the same dialog
    EXPECT_EQ(g_TalkDialog.AddTalk(&t), 0);
  }
  std::vector<std::string> Stage() const {
    std::vector<std::string> names;
    for (const auto& e : g_TalkDialog.GetStage()) names.push_back(e->m_strSpeaker);
    return names;
  }
  static POINT BodyPos(const std::string& speaker) {
    const CTalkContent* e = g_TalkDialog.FindSpeaker(speaker);
    return e && e->m_pBody ? POINT{e->m_pBody->GetX(), e->m_pBody->GetY()} : POINT{-1, -1};
  }
};

bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST_F(TalkDialog, AThirdSpeakerTakesTheFirstOnesPlaceAndTheSameSpeakerStaysInHis) {
  Say("Ann");
  EXPECT_EQ(Stage(), (std::vector<std::string>{"Ann"}));
  EXPECT_TRUE(BodyPos("Ann") == (POINT{286, 0}));
  Say("Bob");
  EXPECT_EQ(Stage(), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(BodyPos("Bob") == (POINT{62, 0}));
  Say("Cid");
  EXPECT_EQ(Stage(), (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_TRUE(BodyPos("Cid") == (POINT{286, 0}));
  EXPECT_TRUE(BodyPos("Bob") == (POINT{62, 0}));
  EXPECT_EQ(g_TalkDialog.GetCurrent()->m_strSpeaker, "Cid");
  const CTalkContent& cid = *g_TalkDialog.GetCurrent();
  ASSERT_TRUE(cid.m_pHead);
  EXPECT_EQ(cid.m_pHead->GetX(), 42);
  EXPECT_EQ(cid.m_pHead->GetY(), 487);

  // Bob again, angry: the new entry replaces his in place; one body of Bob.
  Say("Bob", "Now!", "angry");
  EXPECT_EQ(Stage(), (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_EQ(std::string(g_TalkDialog.FindSpeaker("Bob")->m_pBody->GetFileName()).find("Bob2.bmp") != std::string::npos, true);
  EXPECT_TRUE(BodyPos("Bob") == (POINT{62, 0}));

  g_TalkDialog.ClearContents();
  EXPECT_TRUE(Stage().empty());
  EXPECT_EQ(g_TalkDialog.GetCurrent(), nullptr);
}

TEST_F(TalkDialog, TheNameShownIsTheSpeakersThePlayersOrNone) {
  const struct {
    const char* speaker;
    const char* shown;
  } cases[] = {{"Ann", "Ann"}, {"Me", "Hero"}, {"Voice", ""}, {"Stranger", "Stranger"}};
  for (const auto& c : cases) {
    Say(c.speaker);
    EXPECT_EQ(g_TalkDialog.GetNameLabel().GetTextInfo().GetText(), c.shown) << c.speaker;
    EXPECT_EQ(g_TalkDialog.GetNameLabel().GetX(), 43);
    EXPECT_EQ(g_TalkDialog.GetNameLabel().GetY(), 565);
  }
  // A speaker without a row in the people has neither head nor body, and is on stage.
  EXPECT_FALSE(g_TalkDialog.GetCurrent()->m_pHead);
  EXPECT_FALSE(g_TalkDialog.GetCurrent()->m_pBody);
  // With the texts missing, an empty speaker stands for nobody in particular.
  support::ClearResStrings();
  Say("");
  EXPECT_EQ(g_TalkDialog.GetNameLabel().GetTextInfo().GetText(), "");
}

TEST_F(TalkDialog, TheSpeechShowsThePlayersNameForEachPlaceholder) {
  g_MainNpc.SetName("X%M1");
  Say("Ann", "%M1, and %M1 again.");
  EXPECT_EQ(g_TalkDialog.GetRichText().GetText(), "X%M1, and X%M1 again.") << "replaced once, left to right";
  // A plain text is black; the window colour is the key of the text picture.
  EXPECT_EQ(g_TalkDialog.GetRichText().FormatAt(0).color, RGB(0, 0, 0));
  EXPECT_FALSE(g_TalkDialog.GetRichText().FormatAt(0).autoColor);
  C_DXBitmap* text = g_TalkDialog.GetTextBitmap();
  ASSERT_TRUE(text && text->IsColorKey());
  EXPECT_EQ(text->GetX(), 144);
  EXPECT_EQ(text->GetY(), 493);

  // A text with "rtf" anywhere goes in as rich text.
  Say("Ann", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 Hot %M1}");
  EXPECT_EQ(g_TalkDialog.GetRichText().GetText(), "Hot X%M1");
  EXPECT_EQ(g_TalkDialog.GetRichText().FormatAt(0).color, RGB(255, 0, 0));
  Say("Ann", "The smartfellow is quiet.");
  EXPECT_EQ(g_TalkDialog.GetRichText().GetText(), "The smartfellow is quiet.");
  EXPECT_TRUE(g_TalkDialog.GetRichText().FormatAt(0).autoColor) << "streamed as rich text";
}

TEST_F(TalkDialog, DrawsTheBackgroundBodiesFrameHeadAndLetters) {
  WriteBmp("Data/event/data/beijing/room.bmp", 800, 600, RGB(0, 0, 128));
  ASSERT_TRUE(LoadEventBackground(MakeDataPath(kEventBackgroundFolder, "room.bmp")));
  // Bodies take their key from their corner: Ann's body, of one colour, shows nothing.
  int frames = 0;
  std::uint16_t background = 0, head = 0, headCorner = 0;
  bool letters = false;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &g_TalkDialog) return;
    if (age == 3) {
      const auto screen = m_pDriver->CapturePrimary();
      background = screen->Row(100)[700];
      head = screen->Row(487 + 30)[42 + 30];
      headCorner = screen->Row(487)[42];
      // Black letters in the text picture's rectangle, over whatever lies below.
      for (int y = 493; y < 493 + 30 && !letters; ++y)
        for (int x = 144; x < 144 + 200 && !letters; ++x) letters = screen->Row(y)[x] == Pixel(RGB(0, 0, 0));
    }
    frames = age;
    if (age >= 3) TapKey();
  };
  Say("Ann", "Words");
  EXPECT_EQ(background, Pixel(RGB(0, 0, 128)));
  EXPECT_NE(head, 0) << "the frame lies under the head";
  EXPECT_NE(headCorner, Pixel(RGB(255, 0, 0))) << "the head is keyed on pure red";
  EXPECT_TRUE(letters);
  EXPECT_GE(frames, 2);
}

// The name under the head shows in the speech's green, not in black over
// whatever lies below the frame.
TEST_F(TalkDialog, TheSpeakersNameShowsInTheSpeechGreen) {
  int green = 0, black = 0;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &g_TalkDialog) return;
    if (age == 3) {
      const auto screen = m_pDriver->CapturePrimary();
      const RECT r = *g_TalkDialog.GetNameLabel().GetRect();
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          green += screen->Row(y)[x] == Pixel(RGB(146, 232, 89));
          black += screen->Row(y)[x] == Pixel(RGB(0, 0, 0));
        }
    }
    if (age >= 3) TapKey();
  };
  Say("Stranger");
  EXPECT_GT(green, 0);
  EXPECT_EQ(black, 0);
}

TEST_F(TalkDialog, AnyKeyReleaseOrClickEndsTheSpeechButAHeldKeyDoesNot) {
  const struct {
    const char* what;
    std::function<void(support::InputDriver&, int)> input;
  } cases[] = {
      {"a left click", [](auto& d, int age) { if (age == 1) d.Press(); if (age == 2) d.Release(); }},
      {"a right click", [](auto& d, int age) { if (age == 1) d.Press(1); if (age == 2) d.Release(1); }},
      {"Escape released", [](auto& d, int age) { if (age == 1) d.PressKey(1); if (age == 2) d.ReleaseKey(1); }},
      {"a letter released", [](auto& d, int age) { if (age == 1) d.PressKey(30); if (age == 2) d.ReleaseKey(30); }},
  };
  for (const auto& c : cases) {
    int frames = 0;
    m_Script = [&](C_BaseWnd* top, int age) {
      if (top != &g_TalkDialog) return;
      frames = age;
      c.input(*m_pDevices, age);
    };
    Say("Ann");
    EXPECT_LE(frames, 3) << c.what;
    m_pDriver->RunFrames(2);
  }
  // A key held down: the speech waits until it is let go.
  int frames = 0;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &g_TalkDialog) return;
    frames = age;
    if (age == 1) m_pDevices->PressKey(kSpace);
    if (age == 40) m_pDevices->ReleaseKey(kSpace);
  };
  Say("Ann");
  EXPECT_GE(frames, 40);
}

TEST_F(TalkDialog, ASpeakerWithABodyIsRecordedInTheCollectionOnce) {
  g_docGame.m_aNpcIcon.clear();
  const std::string savedExeDir = g_strExeDir;
  g_strExeDir = std::string(g_szExeDir) + "\\";
  Say("Bob", "Hi", "angry");
  Say("Bob");
  Say("Stranger");
  ASSERT_EQ(g_docGame.m_aNpcIcon.size(), 1u);
  // The name, the picture of the first of the three expressions he has, relative
  // to the program folder, and his description.
  EXPECT_EQ(g_docGame.m_aNpcIcon[0].m_strIcon, "Bob");
  EXPECT_EQ(g_docGame.m_aNpcIcon[0].m_strName.find(g_strExeDir), std::string::npos);
  EXPECT_NE(g_docGame.m_aNpcIcon[0].m_strName.find("Bob.bmp"), std::string::npos);
  EXPECT_EQ(g_docGame.m_aNpcIcon[0].m_strText, "Bob is a person");
  g_docGame.m_aNpcIcon.clear();
  g_strExeDir = savedExeDir;
}

TEST_F(TalkDialog, RichTextBecomesPlainTextAndTextsSplitIntoPages) {
  std::string rich = "{\\rtf1 one\\par two}";
  EXPECT_EQ(g_TalkDialog.RtfToText(rich), "one\r\ntwo");
  EXPECT_EQ(rich, "one\r\ntwo");
  std::string plain = "no rich text here";
  EXPECT_EQ(g_TalkDialog.RtfToText(plain), "no rich text here");
  // The page label is never made: each page holds what fits in nothing, one character.
  g_TalkDialog.SplitPages("ab\xC4\xE3");
  EXPECT_EQ(g_TalkDialog.GetPages(), (std::vector<std::string>{"a", "b", "\xC4\xE3"}));
  g_TalkDialog.SplitPages("");
  EXPECT_EQ(g_TalkDialog.GetPages(), (std::vector<std::string>{""}));
}

TEST(MovingText, RevealsACharacterPerIntervalAndDoubleByteCharactersWhole) {
  CMovingText t;
  t.SetText("a\xC4\xE3" "b", 10, 50);
  EXPECT_EQ(t.Update(40), 1);
  EXPECT_EQ(t.GetPos(), 0);
  EXPECT_EQ(t.Update(10), 1);
  EXPECT_EQ(t.GetShownText(), "a");
  t.SetFast(true);
  EXPECT_EQ(t.Update(10), 1);
  EXPECT_EQ(t.GetShownText(), "a\xC4\xE3");
  t.ShowAll();
  EXPECT_EQ(t.Update(100), 0);
  EXPECT_EQ(t.GetShownText(), "a\xC4\xE3" "b");
}

}  // namespace
