// The command runner, command by command, in the headless driver: what each command
// changes and shows, what replay mode leaves out, the ending and the pass change
// after a turn, and the person events.
#include <algorithm>

#include "StoryTestSupport.h"
#include "app/EndScreens.h"
#include "app/EventLaunchers.h"
#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/ZR5Data.h"
#include "engine/DXBGWavePlayer.h"
#include "games/event/PigSmile.h"
#include "map/Map.h"
#include "map/WalkGrid.h"
#include "platform/Files.h"

namespace {

using storytest::As;
using storytest::ItemCount;

// An LPARAM carries no type, so the command is first turned into a pointer to its
// GAMEMSG_PLAYERCOMMAND base and only then cast. The number passed on is then the address of the
// base part, wherever that lies in the command.
template <class T>
int RunnerExec(T& command) {
  return RunPlayerCommand(reinterpret_cast<LPARAM>(static_cast<GAMEMSG_PLAYERCOMMAND*>(&command)));
}

// Counts entries of m_aCard, one per card held, so two cards with the same index count as 2.
int CardCount(int index) {
  return static_cast<int>(std::count_if(g_MainNpc.m_aCard.begin(), g_MainNpc.m_aCard.end(),
                                        [&](const CCardCalcData& c) { return c.GetCardIndex() == index; }));
}

// The fixture of these tests: a story world with a hero who holds no cards, and a script that
// answers dialogs while a command runs. A test that needs more than that wraps or replaces
// m_Script, then looks at m_aShown, the message box log and the global game state.
class CommandRunner : public storytest::StoryWorld {
 protected:
  // The base set-up must run first, as the rest changes the world it makes. The logs are cleared
  // after the hero is prepared, so a test that compares a whole log sees just its own entries.
  void SetUp() override {
    StoryWorld::SetUp();
    WriteDialogFrames();
    g_MainNpc.Reset(0);
    SkipNewPlayerHelp();
    g_MainNpc.SetName("Hero");
    g_MainNpc.m_aCard.clear();
    g_MainNpc.m_aDeck.clear();
    ClearLogs();
    // Every dialog that comes up is noted and let go: talks at a key, choices at
    // their first row, pictures after their time.
    m_Script = [this](C_BaseWnd* top, int) {
      if (top == &g_TalkDialog) {
        // The script runs again while the same dialog stays on top, so a name is added only when
        // it differs from the last one. Two talks in a row therefore read as a single "talk".
        if (m_aShown.empty() || m_aShown.back() != "talk") m_aShown.push_back("talk");
        TapKey();
      } else if (top == &g_ChooseDialog) {
        if (m_aShown.empty() || m_aShown.back() != "choice") m_aShown.push_back("choice");
        // m_nPick is read at the moment of the click, so a test can set it just before it runs a
        // command.
        ClickChoice(m_nPick);
      } else if (As<CSceneExchange>(top) && (m_aShown.empty() || m_aShown.back() != "scene")) {
        m_aShown.push_back("scene");
      }
    };
  }
  std::vector<std::string> m_aShown;
  // The row to choose, counted from 0; the branch of the same number in m_apBranch is the one that
  // should run.
  int m_nPick = 0;
};

// Two groups of commands run with g_bEventReplay set. Talk, background, video and picture still
// present themselves; the other eleven must return 1 and leave no trace. Their fields hold values
// that would show if they ran, such as 4.0 for a variable that stands at 1.0.
TEST_F(CommandRunner, ReplayModePresentsButChangesNothing) {
  WriteBmp("Data/event/data/beijing/inn.bmp", 800, 600, RGB(9, 9, 9));
  WriteMessageBoxPictures();
  // A copy, because the next assignment overwrites m_Script; the new script calls this copy for
  // the dialogs it doesn't handle itself.
  auto script = m_Script;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (auto* box = As<CDXMessageBox>(top)) {
      // Age 0 is the box's first call, so a box that stays up longer is still noted once.
      if (age == 0) m_aShown.push_back("box");
      AnswerBox(*box, 1);  // no source disk for the video
    }
    script(top, age);
  };
  g_bEventReplay = 1;

  CPeople_Talk talk;
  talk.m_strSpeaker = "Ann";
  talk.m_strText = "Hi";
  CChange_BackGround background;
  background.m_strFile = "inn.bmp";
  CPlay_Avi video;
  video.m_strFile = "missing.avi";
  CPlay_Bmp picture;
  picture.m_strFile = "missing.bmp";
  CChange_Switch sw;
  sw.m_nIndex = 5;
  sw.m_nValue = 1;
  CChange_Variable variable;
  variable.m_nIndex = 3;
  variable.m_fValue = 4.0f;
  CGet_Tool tool;
  tool.m_byIndex = 1;
  tool.m_byCount = 1;
  CGet_Card card;
  card.m_byIndex = 7;
  card.m_byCount = 1;
  CChange_ParamaterWhole params;
  params.m_apChange.push_back(new CChange_Paramater("", PARAM_CHARM, 5));
  CRecord_Event record;
  record.m_strContent = "a note";
  CGameEvent event;
  // With a branch in slot 0, a choice that did run would have something to go on with.
  event.m_apBranch[0] = std::make_unique<CGameEvent>();
  CMake_Choice choice;
  choice.m_astrChoice = {"yes"};
  choice.m_pEvent = &event;
  CFight_Boss boss;
  boss.m_nBoss = 2;
  CGoTo_Grid move;
  move.m_nGridType = 3;
  CGoTo_Pass pass;
  pass.m_strPass = "Elsewhere";
  CPop_Interface game;
  game.m_strName = "diaoyu";

  // Taken before the commands run, since the check afterwards is that charm hasn't moved, not that
  // it has a certain value.
  const int charm = g_MainNpc.GetCharm();
  // These still play.
  EXPECT_EQ(RunnerExec(talk), 1);
  EXPECT_EQ(RunnerExec(background), 1);
  RunnerExec(video);
  RunnerExec(picture);
  // The three names come in the order the commands ran. The missing picture adds none: it is
  // reported through the platform's message box, which the next check counts.
  EXPECT_EQ(m_aShown, (std::vector<std::string>{"talk", "scene", "box"})) << "the box asks for the source disk";
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u) << "the missing picture";
  ASSERT_TRUE(g_pEventBackground);

  // These do nothing.
  m_aShown.clear();
  // Emptied along with m_aShown, so that the checks below speak for the second group alone.
  plat::ClearMessageBoxLog();
  // The 1 returned here means the command counts as done, even though replay mode skipped its
  // effect.
  for (GAMEMSG_PLAYERCOMMAND* c : std::initializer_list<GAMEMSG_PLAYERCOMMAND*>{
           &sw, &variable, &tool, &card, &params, &record, &choice, &boss, &move, &pass, &game})
    EXPECT_EQ(RunPlayerCommand(reinterpret_cast<LPARAM>(c)), 1);
  EXPECT_EQ(g_Switch[5], 0);
  EXPECT_EQ(g_fVariable[3], 1.0f);
  EXPECT_EQ(ItemCount(1), 0);
  EXPECT_EQ(CardCount(7), 0);
  EXPECT_TRUE(ShownToolEffects().empty());
  EXPECT_EQ(g_MainNpc.GetCharm(), charm);
  EXPECT_TRUE(g_MainNpc.m_astrJournal.empty());
  EXPECT_TRUE(m_aShown.empty()) << "no choice";
  EXPECT_TRUE(m_Board.m_aFought.empty());
  // A move that ran with no board map would report "can't find the grid.", so an empty log shows
  // that it was skipped.
  EXPECT_TRUE(plat::MessageBoxLog().empty()) << "no move";
  EXPECT_TRUE(g_strPendingPass.empty());
}

// Follows one command through its four outcomes: a named picture comes with a scene change, an
// empty name removes the picture at once, an empty name in replay mode brings a black picture with
// a change, and a picture that can't be loaded gives 0.
TEST_F(CommandRunner, ABackgroundChangesWithItsEffectAndAnEmptyOneRemovesIt) {
  WriteBmp("Data/event/data/beijing/inn.bmp", 800, 600, RGB(0, 200, 0));
  CChange_BackGround inn;
  inn.m_strFile = "inn.bmp";
  int sceneFrames = 0;
  bool boardHidden = false;
  std::uint16_t lastShown = 0;
  m_Script = [&](C_BaseWnd* top, int) {
    if (!As<CSceneExchange>(top)) return;
    // The three values are rewritten on each frame of the change, so after the command they
    // describe its last frame, apart from the count, which grows.
    ++sceneFrames;
    boardHidden = !m_Board.IsVisible();
    lastShown = BackPixel(400, 300);
  };
  m_pDriver->RunFrame();
  EXPECT_EQ(RunnerExec(inn), 1);
  EXPECT_GT(sceneFrames, 4) << "the change took steps";
  EXPECT_TRUE(boardHidden);
  EXPECT_TRUE(m_Board.IsVisible());
  ASSERT_TRUE(g_pEventBackground);
  // Only the file name is looked for, as the recorded string may hold a folder in front of it.
  EXPECT_EQ(g_docGame.m_astrBackground.back().find("inn.bmp") != std::string::npos, true);
  // The back buffer is read as 16-bit pixels, so the colour is converted to the same form before
  // the two are compared.
  EXPECT_EQ(storytest::Pixel(RGB(0, 200, 0)), lastShown) << "the last frame of the change";

  // An empty name: the background goes, with no change.
  CChange_BackGround none;
  sceneFrames = 0;
  EXPECT_EQ(RunnerExec(none), 1);
  EXPECT_EQ(g_pEventBackground, nullptr);
  EXPECT_EQ(sceneFrames, 0);

  // Replaying: a black picture, the closing window or the bricks, ten times faster.
  g_bEventReplay = 1;
  // The same command that showed no scene a moment ago now shows one. sceneFrames was just checked
  // to be 0, so it needs no reset before it is counted again.
  EXPECT_EQ(RunnerExec(none), 1);
  ASSERT_TRUE(g_pEventBackground);
  EXPECT_EQ(g_pEventBackground->GetSize().cx, 800);
  EXPECT_GT(sceneFrames, 4);
  g_bEventReplay = 0;

  // A picture that is not there: 0, nothing shown.
  CChange_BackGround missing;
  missing.m_strFile = "none.bmp";
  sceneFrames = 0;
  EXPECT_EQ(RunnerExec(missing), 0);
  EXPECT_EQ(sceneFrames, 0);
  CChange_BackGround outside;
  outside.m_strFile = "..\\..\\secret.bmp";
  EXPECT_EQ(RunnerExec(outside), 0);
}

// The row clicked picks the branch of the same number. Whether that branch exists, is empty or
// can't be picked at all, the command returns 1 and the board is visible again afterwards.
TEST_F(CommandRunner, AChoiceRunsTheChosenBranchAndAlwaysGivesTheWindowsBack) {
  CChange_Switch first, second;
  first.m_nIndex = 1;
  first.m_nValue = 1;
  second.m_nIndex = 2;
  second.m_nValue = 1;
  CGameEvent event;
  event.m_apBranch[0] = std::make_unique<CGameEvent>();
  // The action stores just the address of the command, so first and second have to live as long as
  // the event that refers to them.
  event.m_apBranch[0]->m_aAction.emplace_back(RunPlayerCommand, reinterpret_cast<LPARAM>(&first));
  // Slot 1 left empty by the script; slot 2 holds the third text's branch.
  event.m_apBranch[2] = std::make_unique<CGameEvent>();
  event.m_apBranch[2]->m_aAction.emplace_back(RunPlayerCommand, reinterpret_cast<LPARAM>(&second));
  CMake_Choice choice;
  choice.m_astrChoice = {"first", "second", "third"};
  choice.m_pEvent = &event;
  WriteBmp("bg.bmp", 800, 600, RGB(1, 2, 3));
  LoadEventBackground("bg.bmp");

  bool hiddenMeanwhile = false;
  auto script = m_Script;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top == &g_ChooseDialog) hiddenMeanwhile = !m_Board.IsVisible();
    script(top, age);
  };
  // Row 2 leads to m_apBranch[2], whose only action sets switch 2. Switch 1 staying 0 shows that
  // branch 0 was left alone.
  m_nPick = 2;
  EXPECT_EQ(RunnerExec(choice), 1);
  EXPECT_EQ(g_Switch[2], 1);
  EXPECT_EQ(g_Switch[1], 0);
  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_TRUE(m_Board.IsVisible());

  // Row 1 must not slide to a neighbouring branch: switch 1, which branch 0 would set, is still 0
  // afterwards.
  m_nPick = 1;  // the empty slot: nothing runs
  EXPECT_EQ(RunnerExec(choice), 1);
  EXPECT_EQ(g_Switch[1], 0);
  EXPECT_TRUE(m_Board.IsVisible());

  // A choice of no texts picks -1: no branch, the windows come back.
  CMake_Choice empty;
  empty.m_pEvent = &event;
  EXPECT_EQ(RunnerExec(empty), 1);
  EXPECT_TRUE(m_Board.IsVisible());

  // This command shows no choice to click. Switch 1 has been 0 up to here, so its change to 1
  // comes from branch 0 being run.
  CActive_CHOICE active;
  active.m_pEvent = &event;
  EXPECT_EQ(RunnerExec(active), 1);
  EXPECT_EQ(g_Switch[1], 1) << "branch 0 at once";
}

TEST_F(CommandRunner, SwitchesVariablesAndTheHeroinesThatBecomeKnown) {
  g_aSwitchName = {"zero", "lovestart02"};
  CChange_Switch love;
  love.m_strName = "lovestart02";
  love.m_nIndex = 1;
  love.m_nValue = 1;
  // The list may already hold people, so the checks count from its size at this point.
  const std::size_t known = g_MainNpc.m_aPeople.size();
  RunnerExec(love);
  RunnerExec(love);
  EXPECT_EQ(g_Switch[1], 1);
  // Two runs with the value 1 add one entry each. Setting the switch back to 0 further down adds
  // none and takes none away.
  ASSERT_EQ(g_MainNpc.m_aPeople.size(), known + 2) << "each time, no check for doubles";
  EXPECT_EQ(g_MainNpc.m_aPeople.back(), 23);
  love.m_nValue = 0;
  RunnerExec(love);
  EXPECT_EQ(g_Switch[1], 0);
  EXPECT_EQ(g_MainNpc.m_aPeople.size(), known + 2);

  CChange_Switch nowhere;
  // The switches are numbered 0 to 999, so 1000 is the first number past the end. It has to be
  // refused before anything is written.
  nowhere.m_nIndex = 1000;
  nowhere.m_nValue = 1;
  RunnerExec(nowhere);
  const std::string overflow = "CHANGE_SWITCH is invalidate, and overflower the max subscript of g_Switch";
  EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{overflow}));
  // The refusal goes to the log file as well as to a message box.
  EXPECT_NE(m_Dir.Log().find(overflow), std::string::npos);

  plat::ClearMessageBoxLog();
  // The accepted range is index 0 to 99 with a value above 0. Both ends of the index and both
  // kinds of bad value, zero and negative, have a row.
  const struct {
    int index;
    float value;
    bool taken;
  } variables[] = {{0, 2.5f, true}, {99, 0.5f, true}, {100, 1.0f, false}, {-1, 1.0f, false}, {4, 0.0f, false}, {5, -2.0f, false}};
  for (const auto& v : variables) {
    // All variables go back to 1 before each row, so any cell that differs afterwards was written
    // by this row's command. The accepted rows use values other than 1 for the same reason.
    std::fill(std::begin(g_fVariable), std::end(g_fVariable), 1.0f);
    CChange_Variable command;
    command.m_nIndex = v.index;
    command.m_fValue = v.value;
    RunnerExec(command);
    const bool changed = std::any_of(std::begin(g_fVariable), std::end(g_fVariable), [](float f) { return f != 1.0f; });
    EXPECT_EQ(changed, v.taken) << v.index << " " << v.value;
  }
  // One box for each of the four refused rows.
  EXPECT_EQ(plat::MessageBoxLog().size(), 4u);
  EXPECT_EQ(plat::MessageBoxLog()[0], "Unable find variable.\n");
}

// With the rate at 2, an amount of 5 adds 10 per run and two runs give 20. Had the first run
// stored its 10 in the event, the second would add 20 and the total would be 30.
TEST_F(CommandRunner, AffectionIsScaledOnACopySoARepeatedEventGivesTheSame) {
  g_MainNpc.m_fAffectionRate = 2.0f;
  CChange_ParamaterWhole params;
  params.m_apChange.push_back(new CChange_Paramater("", PARAM_AFFECTION_A, 5));
  params.m_apChange.push_back(new CChange_Paramater("", PARAM_CHARM, 7));
  const int charm = g_MainNpc.GetCharm();
  RunnerExec(params);
  RunnerExec(params);
  EXPECT_EQ(g_MainNpc.m_anAffection[0], 20);
  EXPECT_EQ(g_MainNpc.GetCharm(), charm + 14) << "other parameters are not scaled";
  EXPECT_EQ(params.m_apChange[0]->m_nValue, 5) << "the event keeps its own amount";
  EXPECT_TRUE(WorkSkillEffectCalls().empty());

  // The affection work skill: its pop-up once, and 2 % more.
  g_MainNpc.m_fAffectionRate = 1.0f;
  // Work skill 35 is used below, so the table must reach 36 entries, numbered from 0.
  while (g_ZR5Data.m_apWorkSkill.size() < 36)
    g_ZR5Data.m_apWorkSkill.push_back(fixtures::MakeWorkSkill(static_cast<int>(g_ZR5Data.m_apWorkSkill.size())));
  // The resize leaves new slots as empty pointers; the loop after it gives each of them data
  // before slot 35 is used.
  g_MainNpc.m_aWorkSkillData.resize(36);
  for (auto& skill : g_MainNpc.m_aWorkSkillData)
    if (!skill) skill = std::make_unique<CWorkSkillData>();
  g_MainNpc.m_aWorkSkillData[35]->m_bOwned = 1;
  g_MainNpc.m_aWorkSkillData[35]->m_byLevel = 1;
  // An amount of 100 makes the 2 % visible in whole numbers: 100 becomes 102, while 2 % of 5 would
  // be just 0.1.
  params.m_apChange[0]->m_nValue = 100;
  m_Script = [this](C_BaseWnd* top, int) {
    if (dynamic_cast<C_Common_WorkSkill_UI_1*>(top)) TapKey();  // a key closes the pop-up
  };
  RunnerExec(params);
  m_Script = nullptr;
  // The 20 is left from the two runs above, and the skill turns the 100 into 102.
  EXPECT_EQ(g_MainNpc.m_anAffection[0], 20 + 102);
  ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
  EXPECT_EQ(WorkSkillEffectCalls()[0].skill, 35);
  EXPECT_EQ(WorkSkillEffectCalls()[0].work, g_MainNpc.GetIndex());
}

TEST_F(CommandRunner, ItemsAndCardsAreGivenAndTakenWithTheirBoxes) {
  CGet_Tool give;
  give.m_byIndex = 1;
  give.m_byCount = 3;
  RunnerExec(give);
  EXPECT_EQ(ItemCount(1), 3);
  // The copy keeps item index 1; only the lose flag and the count change, so 3 given less 2 taken
  // leaves 1.
  CGet_Tool take = give;
  take.m_bLose = 1;
  take.m_byCount = 2;
  RunnerExec(take);
  EXPECT_EQ(ItemCount(1), 1);
  // One box per command, whatever its count. The two entries differ only in the last field, 1 for
  // given and 0 for taken.
  EXPECT_EQ(ShownToolEffects(), (std::vector<ShownToolEffect>{{1, 0, 1, 1}, {1, 0, 1, 0}}));

  ShownToolEffects().clear();
  CGet_Card cards;
  cards.m_byIndex = 7;
  cards.m_byCount = 2;
  cards.m_byStage = 1;
  cards.m_byLevel = 3;
  RunnerExec(cards);
  ASSERT_GE(CardCount(7), 1);
  EXPECT_TRUE(ShownToolEffects().empty()) << "no box for cards given";
  // Read while the card is still held, because the box shown on losing it carries this value
  // divided by 100.
  const int exp = std::find_if(g_MainNpc.m_aCard.begin(), g_MainNpc.m_aCard.end(),
                               [](const CCardCalcData& c) { return c.GetCardIndex() == 7; })
                      ->GetExp();
  CGet_Card lose;
  lose.m_bLose = 1;
  lose.m_byIndex = 7;
  // Five is more than the two that were given: the command takes what there is and stops at none.
  lose.m_byCount = 5;
  RunnerExec(lose);
  EXPECT_EQ(CardCount(7), 0);
  ASSERT_GE(ShownToolEffects().size(), 1u);
  EXPECT_EQ(ShownToolEffects()[0], (ShownToolEffect{7, exp / 100, 0, 0}));

  CGet_Card zero;
  RunnerExec(zero);
  EXPECT_EQ(plat::MessageBoxLog().back(), "GET_CARD is invalidate");
}

TEST_F(CommandRunner, RecordsGoToTheJournalAndTheHearsayAndALetterIsNumbered) {
  // Resource text 16 is the placeholder that stands for the hero's name in a letter.
  support::AddResStrings({{16, "<name>"}});
  g_aHearsayKind[1].m_strName = "Rumours";
  g_aHearsayKind[4].m_strName = "Letters";
  CRecord_Event journal;
  journal.m_strContent = "Day one";
  RunnerExec(journal);
  EXPECT_EQ(g_MainNpc.m_astrJournal, (std::vector<std::string>{"Day one"}));

  CRecord_Event rumour;
  rumour.m_nKind = 9;
  rumour.m_strKind = "Rumours";
  rumour.m_strContent = "Two\r\nlines";
  RunnerExec(rumour);
  // Without a subject the content itself becomes the subject, with its \r\n turned into \n. Under
  // a named subject, as in the next run, the text keeps its \r\n.
  EXPECT_EQ(g_aHearsayKind[1].m_mapSubject.count("Two\nlines"), 1u) << "a subject of its own, without texts";
  rumour.m_strSubject = "Cook";
  RunnerExec(rumour);
  EXPECT_EQ(*g_aHearsayKind[1].GetList("Cook"), (std::vector<std::string>{"Two\r\nlines"}));

  CRecord_Event letter;
  letter.m_nKind = 9;
  letter.m_strKind = "Letters";
  letter.m_strSubject = "From Ann";
  letter.m_strContent = "Dear <name>,";
  RunnerExec(letter);
  RunnerExec(letter);
  // The number is the letter's place in its subject's list, so the same letter sent twice becomes
  // 0001 and 0002. The list keeps the placeholder; m_strLetter has the name filled in and no
  // number.
  EXPECT_EQ(*g_aHearsayKind[4].GetList("From Ann"), (std::vector<std::string>{"0001. Dear <name>,", "0002. Dear <name>,"}));
  EXPECT_EQ(g_MainNpc.m_strLetter, "Dear Hero,");
  EXPECT_EQ(letter.m_strContent, "Dear <name>,") << "the event keeps its own text";

  CRecord_Event unknown;
  unknown.m_nKind = 9;
  unknown.m_strKind = "Gossip";
  unknown.m_strContent = "x";
  RunnerExec(unknown);
  EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{"Unable Record Event,it's type is Gossip \n"}));
}

TEST_F(CommandRunner, BossFightsMovesAndPassChanges) {
  CFight_Boss boss;
  boss.m_nBoss = 4;
  // The result the test board hands back for a fight, which the runner must store beside the boss
  // number.
  m_Board.m_nFightResult = 3;
  RunnerExec(boss);
  EXPECT_EQ(m_Board.m_aFought, (std::vector<int>{4}));
  EXPECT_EQ(g_MainNpc.m_nLastBoss, 4);
  EXPECT_EQ(g_MainNpc.m_nLastBossResult, 3);
  boss.m_nBoss = -1;
  RunnerExec(boss);
  EXPECT_EQ(plat::MessageBoxLog().back(), "FIGHT_BOSS is invalidate");

  CGoTo_Grid move;
  move.m_nGridType = -1;
  RunnerExec(move);
  EXPECT_EQ(plat::MessageBoxLog().back(), "GOTO_GRID is invalidate");
  // A running square screen is left first; without a board map no square is found.
  struct LeftScreen : CWalkGrid {
    // Records the code in place of really leaving, so the check can see that the screen was left
    // once, with 0, even though the search for a square then fails.
    void LeaveGrid(int code) override { codes.push_back(code); }
    std::vector<int> codes;
  } square;
  g_pCurGridDlg = &square;
  move.m_nGridType = 2;
  RunnerExec(move);
  EXPECT_EQ(square.codes, (std::vector<int>{0}));
  EXPECT_EQ(plat::MessageBoxLog().back(), "can't find the grid.");

  CGoTo_Pass pass;
  pass.m_strPass = "Cave";
  RunnerExec(pass);
  // The command only notes the name; the change itself is queued later by CheckGameEnd.
  EXPECT_EQ(g_strPendingPass, "Cave");
}

TEST_F(CommandRunner, InterfacesOpenTheirGamesAndScreensByName) {
  g_aSwitchName = {"quanji01", "quanji02", "suiji01", "suiji02", "suiji03", "suiji04", "B103w-go"};
  CPop_Interface game;

  // Two games cost 500, whatever their outcome: this one is left at once, and the
  // board shows again.
  g_MainNpc.SetMoney(1000);
  const auto script = m_Script;
  m_Script = [&](C_BaseWnd* top, int age) {
    // The game is closed as soon as it is on top. The 500 is gone all the same, from 1000 to 500.
    if (auto* pig = As<CPigSmile>(top)) pig->EndDialog(1);
    script(top, age);
  };
  game.m_strName = "xiaozhu";
  RunnerExec(game);
  m_Script = script;
  EXPECT_EQ(g_MainNpc.GetMoney(), 500);
  EXPECT_GE(m_Board.m_nStatusUpdates, 1);
  EXPECT_TRUE(m_Board.IsVisible());

  // These two names open nothing here; they set g_nGameEnd, the value CheckGameEnd acts on after
  // the turn.
  for (const auto& [name, end] : {std::pair<const char*, int>{"over", 1}, {"lunhui", 2}}) {
    game.m_strName = name;
    RunnerExec(game);
    EXPECT_EQ(g_nGameEnd, end);
  }
  g_nGameEnd = 0;

  // Without the board no screen opens; an unknown name does nothing.
  int framesShown = 0;
  // Counts each call of the script, so 0 at the end means that none of the three names brought up
  // a dialog that ran frames.
  m_Script = [&](C_BaseWnd*, int) { ++framesShown; };
  g_pMainProc = nullptr;
  game.m_strName = "caiquan";
  RunnerExec(game);
  game.m_strName = "C-homes";
  RunnerExec(game);
  game.m_strName = "Nowhere";
  RunnerExec(game);
  m_Script = script;
  EXPECT_EQ(framesShown, 0);
}

TEST_F(CommandRunner, TheHeroinesPassIsChosenByTheSwitchesAndEnteredAfterTheTurn) {
  g_aSwitchName = {"A103w-go", "B103w-go", "C104w-go", "D104x2-go"};
  CPass girlA, girlB;
  girlA.m_strPass = "Home of A";
  girlA.m_nPassType = 22;
  girlB.m_strPass = "Home of B";
  girlB.m_nPassType = 24;
  // Hidden passes exist for types 22 and 24 only; the third run needs type 25, which is missing on
  // purpose.
  g_aHidePass = {girlA, girlB};
  CPop_Interface jieyao;
  jieyao.m_strName = "jieyao";
  RunnerExec(jieyao);  // none of the switches: the first heroine
  EXPECT_EQ(g_MainNpc.m_aGirl.back(), 22);
  EXPECT_EQ(g_CurPass.m_strPass, "Home of A");
  EXPECT_EQ(g_strPendingPass, "Home of A");
  EXPECT_EQ(g_MainNpc.GetIndex(), 31);
  EXPECT_GE(m_Board.m_nStatusUpdates, 1);

  // The run before left the hero with work number 31, so that special work is ended before the
  // next run gives another.
  g_MainNpc.LeaveSpecialWork();
  SetSwitchByName("B103w-go", 1);
  RunnerExec(jieyao);
  EXPECT_EQ(g_MainNpc.m_aGirl.back(), 24);
  EXPECT_EQ(g_strPendingPass, "Home of B");
  EXPECT_EQ(g_MainNpc.GetIndex(), 32);

  g_MainNpc.LeaveSpecialWork();
  // B is switched off before D is switched on, so just one of the named switches is set when the
  // command chooses.
  SetSwitchByName("B103w-go", 0);
  SetSwitchByName("D104x2-go", 1);
  RunnerExec(jieyao);
  // The heroine is recorded even though her pass can't be found, which is reported in the next
  // check.
  EXPECT_EQ(g_MainNpc.m_aGirl.back(), 25);
  EXPECT_EQ(plat::MessageBoxLog().back(), "try to get pass not existing");
}

TEST_F(CommandRunner, AfterTheTurnAPendingPassIsQueuedForTheBoardAndNothingElseHappens) {
  CheckGameEnd();
  // Frames have to run before the board's list says anything, since a queued message reaches the
  // board only when a frame is run.
  m_pDriver->RunFrames(2);
  EXPECT_TRUE(m_Board.m_aMessage.empty()) << "nothing pending, no ending";
  g_strPendingPass = "Cave";
  CheckGameEnd();
  // CheckGameEnd puts the message in the buffer and returns; the board receives it in the frame
  // that follows.
  EXPECT_EQ(g_MessageBuffer.GetCount(), 1);
  m_pDriver->RunFrame();
  EXPECT_EQ(m_Board.m_aMessage, (std::vector<UINT>{MSG_BOARD_CHANGEPASS}));
}

TEST_F(CommandRunner, TheLoopEndingStartsANewGameWithOrWithoutAScreen) {
  g_nGameEnd = 2;
  m_Board.m_strMusic = "Sound\\music\\pass.wav";
  // The loop ending's screens as they come on top, with the board's visibility then.
  std::vector<std::string> screens;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (As<C_LoopGame_UI>(top) && age == 0) screens.push_back(m_Board.IsVisible() ? "loop shown" : "loop hidden");
    plat::AdvanceVirtualClock(190);  // its fades in fewer frames
  };
  CheckGameEnd();
  EXPECT_EQ(screens, (std::vector<std::string>{"loop hidden"})) << "the board hidden behind it";
  EXPECT_TRUE(m_Board.IsVisible());
  EXPECT_EQ(m_Board.m_aNewGame, (std::vector<int>{1}));

  // With no screens in the list the ending has nothing to show, yet a new game must still start,
  // hence the second 1 in m_aNewGame.
  g_DialogList.m_List.clear();
  CheckGameEnd();
  EXPECT_EQ(screens.size(), 1u) << "no screen to end on";
  EXPECT_EQ(m_Board.m_aNewGame, (std::vector<int>{1, 1}));
}

TEST_F(CommandRunner, TheEndingFadesToBlackSavesAndGoesBackToTheTitle) {
  g_nGameEnd = 1;
  g_MainNpc.m_aCard.clear();  // an empty roll
  int fadeFrames = 0;
  std::uint16_t lastFade = 0xFFFF;
  std::vector<std::string> screens;
  const C_BaseWnd* ending = nullptr;  // the ending seen last (other screens come and go above it)
  m_Script = [&](C_BaseWnd* top, int) {
    // Other screens can cover the ending and go again. Comparing with the last ending seen keeps
    // it from being noted a second time when it returns to the top.
    if (As<C_EndDlg>(top) && top != ending) {
      ending = top;
      screens.push_back(m_Board.IsVisible() ? "end shown" : "end hidden");
    }
    if (!As<CSceneExchange>(top)) {
      // The clock is pushed on only once the ending has come up. The cross-fade before it keeps
      // its own pace, which the count of more than 31 frames relies on.
      if (!screens.empty()) plat::AdvanceVirtualClock(190);  // the ending's fades in fewer frames
      return;
    }
    ++fadeFrames;
    lastFade = BackPixel(400, 300);
  };
  CheckGameEnd();
  EXPECT_GT(fadeFrames, 31) << "a cross-fade of 300 ms steps";
  EXPECT_EQ(lastFade, 0) << "to black";
  EXPECT_EQ(screens, (std::vector<std::string>{"end hidden"}));
  EXPECT_TRUE(plat::FileExists("save\\AutoSave.sav"));
  EXPECT_FALSE(m_Board.IsVisible());
  // The title replaces the board at the next frame; the board is kept.
  m_pDriver->RunFrame();
  ASSERT_EQ(g_DialogList.GetCount(), 1);
  C_BaseWnd* title = g_DialogList.GetBottom();
  EXPECT_NE(As<C_First_UI>(title), nullptr);
  // The title is taken out of the list before it is deleted, so that the list isn't left with a
  // pointer to a deleted window.
  g_DialogList.m_List.clear();
  delete title;
}

TEST_F(CommandRunner, PersonEventsFireFromThePassFirstWithThePersonBeingVisited) {
  // A person event that passes for one person and sets a switch.
  static int s_person = -1;
  // These lambdas become plain function pointers and so can't capture anything; that is why the
  // person seen is kept in a static variable.
  const EVENTFUNC visiting = [](LPARAM p) { return g_MainNpc.m_nCurNpc == static_cast<int>(p) ? 1 : 0; };
  const EVENTFUNC note = [](LPARAM p) {
    s_person = g_MainNpc.m_nCurNpc;
    g_Switch[p] = 1;
    return 1;
  };
  auto personEvent = [&](CEventPool& pool, int person, int switchIndex) {
    auto e = std::make_unique<CGameEvent>();
    e->m_nKind = 5;
    // Repeatable, so that person 4's event can fire by number and then once more by name.
    e->m_bRepeat = 1;
    e->m_aTest.emplace_back(visiting, person);
    e->m_aAction.emplace_back(note, switchIndex);
    pool.m_aEvent[5].push_back(std::move(e));
  };
  // Person 3 has an event in both pools, person 4 only in the common one. That shows both the
  // order of the search and the step on to the second pool.
  personEvent(g_PassEventPool, 3, 1);
  personEvent(g_AllEventPool, 3, 2);
  personEvent(g_AllEventPool, 4, 3);
  EXPECT_EQ(TriggerNpcEventById(3), 1);
  EXPECT_EQ(s_person, 3);
  EXPECT_EQ(g_Switch[1], 1);
  EXPECT_EQ(g_Switch[2], 0) << "the pass's event fired, the common one did not";
  // After a call by number nobody is being visited any more; a call by name, at the end, leaves
  // the person set.
  EXPECT_EQ(g_MainNpc.m_nCurNpc, -1);
  EXPECT_EQ(TriggerNpcEventById(4), 1);
  EXPECT_EQ(g_Switch[3], 1);
  EXPECT_EQ(TriggerNpcEventById(5), 0);

  // By name: the person stays the one being visited.
  const int named = FindNpcByName(g_ZR5Data.m_apNpcInfor[4]->m_astrName[0]);
  ASSERT_EQ(named, 4);
  EXPECT_EQ(TriggerNpcEvent(g_ZR5Data.m_apNpcInfor[4]->m_astrName[0]), 1);
  EXPECT_EQ(g_MainNpc.m_nCurNpc, 4);
}

TEST_F(CommandRunner, SetUpGivesEveryVariableOneAndCleanUpFreesTheEventData) {
  // Zeros first, so the ones found after InitEventSystem can't be left over from earlier.
  std::fill(std::begin(g_fVariable), std::end(g_fVariable), 0.0f);
  LoadEventBackground("");
  InitEventSystem();
  EXPECT_EQ(g_pEventBackground, nullptr);
  EXPECT_TRUE(std::all_of(std::begin(g_fVariable), std::end(g_fVariable), [](float f) { return f == 1.0f; }));

  // Each store gets something to hold before FreeEventData runs; otherwise the checks for empty
  // would pass without anything being freed.
  g_AllEventPool.m_aEvent[0].push_back(std::make_unique<CGameEvent>());
  g_aPlayerCommand.push_back(std::make_unique<CGoTo_Pass>());
  g_aPeopleBmp.emplace_back();
  LoadEventBackground("");
  // Handed over to FreeEventData, which must also reset the pointer; the test doesn't delete the
  // map itself.
  g_pRoomMap = new C_Map;
  FreeEventData();
  EXPECT_EQ(g_pEventBackground, nullptr);
  EXPECT_EQ(g_pRoomMap, nullptr);
  EXPECT_EQ(g_pWalkMap, nullptr);
  EXPECT_FALSE(g_AllEventPool.HasEvents());
  EXPECT_TRUE(g_aPlayerCommand.empty());
  EXPECT_TRUE(g_aPeopleBmp.empty());
}

}  // namespace
