// Helpers of the player, document and save tests: game tables made by the fixtures,
// the language texts the messages are built from, a scratch folder as the current
// folder with its own registry store, and a field-by-field listing of the player.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/DataTestSupport.h"
#include "app/MainProc.h"
#include "services/GameMessageBox.h"
#include "support/ScreenResults.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DibBmp.h"
#include "data/StoryServices.h"
#include "fixtures/GameTables.h"
#include "fixtures/SceneFiles.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "screens/character/cards/MixCard.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/BoardPlayerView.h"
#include "support/ResourceTexts.h"
#include "event/CommandRunner.h"

namespace playertest {

// Prepares a repeatable world for player tests and turns its state into text that can be compared.
// PlayerWorld fills the game tables, points the program and registry at a scratch folder, rebuilds
// and resets the player, and clears the shared globals after the test. The event helpers write
// script files and set or read a pool's enabled flags in one fixed order. Fields lists the player
// together with global story state as name and value pairs, and ExpectSameFields compares two such
// lists, so a listing must be taken before the state it describes is changed.
inline void SetTexts() {
  // Messages are joined from these pieces, which is why the amounts and limits begin with a space:
  // "Money" with " +%d" gives "Money +10", and "Charm" with " at most" gives "Charm at most".
  const std::vector<std::pair<UINT, std::string>> texts = {
      {16, "Hero"},
      {24, " +%d"},
      {25, " -%d"},
      {26, "Fame"},
      {27, "Stamina"},
      {28, "Money"},
      {29, "Wits"},
      {30, "Charm"},
      {31, "Feng"},
      {32, "Wu"},
      {33, "Ya"},
      {34, "Ling"},
      {325, "Extra"},
      {130, " at least"},
      {326, " at most"},
      {128, "bag full"},
      {225, "already owned"},
      {745, "a collection card"},
      {902, "%s brings %s"},
      {903, "new card %s"},
      {1035, "%s brings a collection card"},
      {1045, "the eleventh card %s"},
      {368, "week %d: %s"},
      {221, "The game could not be saved or loaded."},
      {222, "See %s about %s."},
      {1036, "You got %s"},
      {1037, "tool0"},
      {1038, "tool1"},
      {274, "Special31"},
      {275, "Special32"},
      {276, "Special33"},
      {277, "Special34"},
      {589, "Grand master"},
      {383, "Tales"},
  };
  support::SetResStrings(texts);
}

// SetUp calls this after Reset, so anything the reset itself showed is not counted as the test's
// own output; TearDown calls it again for the next test.
inline void ClearScreenLogs() {
  ShownMessages().clear();
  CardScreenLog().clear();
  PropertyAnimationRuns().clear();
  plat::ClearMessageBoxLog();
  ResetScreenResults();
}

// Every test starts from tables of 36 works and 50 monsters, a fresh new game in
// g_MainNpc and empty story state, inside its own scratch folder and registry store.
class PlayerWorld : public ::testing::Test {
 protected:
  // The order matters: the tables, the folders, the event files and the texts are put in place
  // before Reset, which loads event folders, and the logs are cleared last.
  void SetUp() override {
    fixtures::GameTableSizes sizes;
    sizes.works = 36;
    sizes.npcs = 50;
    fixtures::FillTables(g_ZR5Data, sizes);
    plat::SetRegistryFile(m_Dir.Host("registry"));
    // The event folders, under the program folder: the common events and the
    // replay folders that a reset loads.
    plat::SetProgramDir(m_Dir.Path());
    // Nothing is taken from the call, so it is made for its effect; it follows SetProgramDir here
    // and in TearDown so that it works from the folder just set.
    GetModulePath();
    fixtures::WriteTrgFiles(m_Dir.Path(), fixtures::DefaultSceneFiles().eventFiles);
    SetTexts();
    // A player as the program starts with, whatever earlier tests did to it: the
    // end of a game's data takes the player's piece, which a fresh program has.
    if (g_FSGroup.m_apPiece.empty()) g_FSGroup.m_apPiece.push_back(std::make_unique<CFloatSprite>());
    // Destroying and rebuilding the global in its own storage starts the player from its
    // constructor again, and references bound earlier, such as the one in ParamChange, still refer
    // to it. The two lines belong together: the program's exit destroys the object once more.
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
    // Seeded before Reset so that random draws made from here on repeat from run to run.
    plat::srand(1);
    g_apNpcData.clear();
    g_MainNpc.Reset(0);
    ClearScreenLogs();
  }
  void TearDown() override {
    plat::SetAtomicWriteFault(-1);
    plat::SetFixedTime(0);
    // Tests may point these at objects of their own, such as the local Board in ParamChange, which
    // are gone by now.
    g_pMainProc = nullptr;
    g_pMap = nullptr;
    g_apNpcData.clear();
    g_apEventContent.clear();
    g_apWorkContent.clear();
    for (auto& k : g_aHearsayKind) {
      k.RemoveAll();
      k.m_strName.clear();
    }
    std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
    g_AllEventPool = CEventPool();
    g_PassEventPool = CEventPool();
    g_aPass.clear();
    g_aHidePass.clear();
    g_aBackground.clear();
    g_strPendingPass.clear();
    g_bPassEventsRestored = 0;
    g_ZR5Data.FreeAll();
    support::ClearResStrings();
    ClearScreenLogs();
    // Moves the program folder off the scratch folder while that still exists.
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  // Read while the fixture is constructed, before SetUp changes the folder, so TearDown can put it
  // back.
  std::string m_strSavedProgramDir = plat::ProgramDir();
  // The player's changes show as on the board.
  support::BoardPlayerViewScope m_PlayerView;
  datatest::ScratchDir m_Dir;
};

// Replaces the event files of a script folder with one, "events.trg": a one-part
// event of kind 0 for each {name, group}; events of one group become one group head
// and its alternatives.
inline void WriteEventFolder(const std::string& hostDir, const std::string& folder,
                             const std::vector<std::pair<std::string, std::string>>& events) {
  // Files already there, such as any that SetUp wrote, would otherwise be loaded along with the
  // new one. A pool that is already loaded is not touched.
  std::filesystem::remove_all(std::filesystem::path(hostDir) / "data/event/script" / folder);
  std::vector<CTrigEvent> trg;
  for (const auto& [name, group] : events) trg.push_back(fixtures::MakeOnePartEvent(name, group));
  fixtures::WriteTrgFile(hostDir, folder, "events.trg", fixtures::TrgBytes(trg));
}

// Sets the enabled flags of a pool's events, list by list, each entry and then its
// alternatives.
inline void SetPoolFlags(CEventPool& pool, const std::vector<int>& flags) {
  // One position runs through all lists and does not restart: an entry with two alternatives takes
  // flags 0 to 2 and the next entry takes flag 3. With too few flags the remaining events keep
  // theirs; extra flags are ignored.
  std::size_t next = 0;
  for (auto& list : pool.m_aEvent)
    for (auto& event : list) {
      if (next < flags.size()) event->m_bEnable = flags[next++];
      for (auto& alternative : event->m_apAlternative)
        if (next < flags.size()) alternative->m_bEnable = flags[next++];
    }
}

// The events of a pool with their enabled flags, in the order SetPoolFlags takes them.
inline std::vector<std::string> PoolFlags(const CEventPool& pool) {
  std::vector<std::string> flags;
  for (const auto& list : pool.m_aEvent)
    for (const auto& event : list) {
      // An enabled event n1 gives "n1=1"; the name keeps two pools apart even where their flags
      // agree.
      flags.push_back(event->m_strName + "=" + std::to_string(event->m_bEnable));
      for (const auto& alternative : event->m_apAlternative)
        flags.push_back(alternative->m_strName + "=" + std::to_string(alternative->m_bEnable));
    }
  return flags;
}

// Every field of the player, the opponents and the story state a save carries,
// named, so that two states compare field by field.
using FieldList = std::vector<std::pair<std::string, std::string>>;

class FieldWriter {
 public:
  template <class T>
  void Add(const std::string& name, const T& v) {
    std::ostringstream s;
    // Values compare as streamed text. Floating-point values print with six significant digits, so
    // 0.1234561 and 0.1234562 both become 0.123456 and count as equal; a byte-sized character type
    // would print as a character, not a number.
    s << v;
    m_Fields.emplace_back(name, s.str());
  }
  template <class T>
  void AddAll(const std::string& name, const T& values) {
    int i = 0;
    for (const auto& v : values) Add(name + "[" + std::to_string(i++) + "]", v);
    // The size is listed too: 4 and 7 under "deck" give deck[0]=4, deck[1]=7 and deck.size=2, and
    // an empty range still leaves one entry.
    Add(name + ".size", i);
  }
  FieldList m_Fields;
};

// The player is passed in, but the opponents, contents, hearsay, pools and switches come from
// globals, so the listing shows them as they are at the call. A value that is saved but not added
// here can differ without a comparison noticing.
inline FieldList Fields(CMainNpcData& p) {
  FieldWriter f;
  f.Add("name", p.m_strName);
  f.Add("index", p.m_nIndex);
  f.Add("level", p.m_nLevel);
  f.Add("exp", p.m_nExp);
  f.Add("curHP", p.m_nCurHP);
  f.Add("maxHP", p.m_nMaxHP);
  f.Add("maxMV", p.m_nMaxMV);
  f.Add("curMV", p.m_nCurMV);
  f.Add("valid", int(p.m_bValid));
  f.Add("attack", p.m_nAttack);
  f.Add("defence", p.m_nDefence);
  f.Add("reputation", p.m_nReputation);
  f.Add("intelligence", p.m_nIntelligence);
  f.Add("stamina", p.m_nStamina);
  f.Add("charm", p.m_nCharm);
  f.Add("money", p.m_nMoney);
  f.AddAll("fightSlot", p.m_anFightSlot);
  for (std::size_t i = 0; i < p.m_aCard.size(); ++i) {
    f.Add("card[" + std::to_string(i) + "].index", p.m_aCard[i].m_nCardIndex);
    f.Add("card[" + std::to_string(i) + "].exp", p.m_aCard[i].m_dwExp);
    f.Add("card[" + std::to_string(i) + "].level", p.m_aCard[i].GetLevel());
  }
  f.Add("card.size", p.m_aCard.size());
  f.AddAll("deck", p.m_aDeck);
  for (std::size_t i = 0; i < p.m_aWorkSkillData.size(); ++i) {
    const auto& s = *p.m_aWorkSkillData[i];
    f.Add("skill[" + std::to_string(i) + "]",
          std::to_string(s.m_bOwned) + "," + std::to_string(s.m_bActive) + "," + std::to_string(s.m_byLevel));
  }
  for (int b = 0; b < CRoleCalcData::BAG_COUNT; ++b) {
    const CUnitBag& bag = p.m_aBag[b];
    f.Add("bag" + std::to_string(b) + ".count", bag.m_nCount);
    // Only the first m_nCount entries are listed, so leftovers behind them do not matter. An entry
    // with id 3, count 2 and extra 0 reads "3x2/0".
    for (int i = 0; i < bag.m_nCount; ++i)
      f.Add("bag" + std::to_string(b) + "[" + std::to_string(i) + "]",
            std::to_string(bag.m_aEntry[i].m_nId) + "x" + std::to_string(bag.m_aEntry[i].m_nCount) + "/" +
                std::to_string(bag.m_aEntry[i].m_nExtra));
  }
  f.AddAll("girl", p.m_aGirl);
  f.AddAll("people", p.m_aPeople);
  f.Add("throwSteps", p.m_nThrowSteps);
  f.Add("spiritValue", p.m_nSpiritValue);
  f.Add("savedWork", p.m_nSavedWork);
  f.Add("title", p.m_strTitle);
  f.Add("workValue", p.m_nWorkValue);
  f.AddAll("stepFile", p.m_astrStepFile);
  f.AddAll("workPic3", p.m_astrWorkPic3);
  f.AddAll("workText", p.m_astrWorkText);
  f.Add("netWins", p.m_nNetWins);
  f.Add("netLosses", p.m_nNetLosses);
  f.Add("spiritVisits", p.m_nSpiritVisits);
  f.AddAll("exploreCount", p.m_anExploreCount);
  f.Add("week", p.m_nWeek);
  f.Add("curPassName", p.m_strCurPassName);
  f.Add("expRest", p.m_nExpRest);
  f.Add("extraParam", p.m_nExtraParam);
  f.AddAll("journal", p.m_astrJournal);
  f.AddAll("note", p.m_astrNote);
  f.AddAll("affection", p.m_anAffection);
  f.Add("curNpc", p.m_nCurNpc);
  f.Add("npcText", p.m_strNpcText);
  f.Add("curGridType", p.m_nCurGridType);
  f.Add("bout", p.m_nBout);
  f.Add("storedValue", p.m_nStoredValue);
  for (std::size_t i = 0; i < p.m_apWorkData.size(); ++i)
    f.Add("work[" + std::to_string(i) + "]",
          std::to_string(p.m_apWorkData[i]->m_byLevel) + "," + std::to_string(p.m_apWorkData[i]->m_bEnabled));
  f.Add("pieceState", p.m_nPieceState);
  f.Add("pieceSquare", p.m_nPieceSquare);
  for (std::size_t i = 0; i < p.m_aPriest.size(); ++i)
    f.Add("spirit[" + std::to_string(i) + "]", std::to_string(p.m_aPriest[i].m_nType) + "," +
                                                   std::to_string(p.m_aPriest[i].m_nTurns) + "," +
                                                   std::to_string(p.m_aPriest[i].m_bStarted));
  f.Add("attackMod", p.m_fAttackMod);
  f.Add("defenceMod", p.m_fDefenceMod);
  f.Add("affectionRate", p.m_fAffectionRate);
  f.Add("spiritsGained", p.m_wSpiritsGained);
  f.AddAll("savedValue", p.m_anSavedValue);
  f.AddAll("quesBPool", p.m_aQuesBPool);
  f.AddAll("quesCPool", p.m_aQuesCPool);
  f.AddAll("explorePool", p.m_aExplorePool);
  f.AddAll("workEventPool", p.m_aWorkEventPool);
  for (int r = 0; r < CMainNpcData::SHOP_ROWS; ++r) {
    f.Add("shopCount[" + std::to_string(r) + "]", p.m_anShopItemCount[r]);
    // Unlike the bags, a shop row is listed whole, including places past its count.
    f.AddAll("shopItem" + std::to_string(r), p.m_anShopItem[r]);
    f.AddAll("shopRate" + std::to_string(r), p.m_anShopRate[r]);
  }
  f.Add("savedName", p.m_strSavedName);
  f.Add("letter", p.m_strLetter);
  f.Add("thiefCount", p.m_nThiefCount);
  f.Add("homeValue", p.m_nHomeValue);
  f.AddAll("firstVisit", p.m_abFirstVisit);
  f.AddAll("startFlag", p.m_aStartFlag);
  f.Add("loopCount", p.m_nLoopCount);
  for (int l = 0; l < CMainNpcData::REPLAY_FOLDERS; ++l)
    for (std::size_t i = 0; i < p.m_aReplayEvent[l].size(); ++i)
      f.Add("replay" + std::to_string(l) + "[" + std::to_string(i) + "]",
            p.m_aReplayEvent[l][i].m_strName + "=" + std::to_string(p.m_aReplayEvent[l][i].m_nState));
  // What the record carries of the rest of the game.
  for (std::size_t i = 0; i < g_apNpcData.size(); ++i) {
    const CNpcData& n = *g_apNpcData[i];
    // Five values stand for an opponent; a difference in any other field of it is not seen.
    f.Add("npc[" + std::to_string(i) + "]", std::to_string(n.m_nIndex) + "," + std::to_string(n.m_nLevel) + "," +
                                                std::to_string(n.m_nCurHP) + "," + std::to_string(n.m_anSaved[0]) +
                                                "," + std::to_string(n.m_anSaved[3]));
  }
  f.Add("npc.size", g_apNpcData.size());
  // Fields() hands out pointers to the record's integers; the values are copied so that AddAll
  // lists numbers and not addresses.
  const auto values = [](auto& record) {
    std::vector<int> v;
    for (int* field : record.Fields()) v.push_back(*field);
    return v;
  };
  for (std::size_t i = 0; i < g_apEventContent.size(); ++i)
    f.AddAll("eventContent" + std::to_string(i), values(*g_apEventContent[i]));
  for (std::size_t i = 0; i < g_apWorkContent.size(); ++i)
    f.AddAll("workContent" + std::to_string(i), values(*g_apWorkContent[i]));
  for (int k = 0; k < HEARSAY_KINDS; ++k) {
    const CHearsay& kind = g_aHearsayKind[k];
    f.Add("hearsay" + std::to_string(k), kind.m_strName);
    for (const auto& [subject, texts] : kind.m_mapSubject) {
      // A missing list is marked, so it differs from an empty one, which gives an empty text; the
      // texts a and b give "a|b|".
      std::string all = texts ? "" : "(no list)";
      if (texts)
        for (const auto& t : *texts) all += t + "|";
      f.Add("hearsay" + std::to_string(k) + "[" + subject + "]", all);
    }
  }
  f.AddAll("allPool", PoolFlags(g_AllEventPool));
  f.AddAll("passPool", PoolFlags(g_PassEventPool));
  f.AddAll("switch", g_Switch);
  return f.m_Fields;
}

// Compares two listings field by field, naming the first fields that differ.
inline void ExpectSameFields(const FieldList& expected, const FieldList& actual) {
  std::size_t n = std::min(expected.size(), actual.size());
  int reported = 0;
  // Fields are matched by position, so one extra entry shifts all that follow; the limit of ten
  // keeps the output of such a case readable.
  for (std::size_t i = 0; i < n && reported < 10; ++i)
    if (expected[i] != actual[i]) {
      ADD_FAILURE() << "field " << expected[i].first << " = " << expected[i].second << ", now " << actual[i].first
                    << " = " << actual[i].second;
      ++reported;
    }
  // Catches entries past the end of the shorter listing, which the loop does not reach.
  EXPECT_EQ(expected.size(), actual.size());
}

inline std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& m : ShownMessages()) texts.push_back(m.text);
  return texts;
}

}  // namespace playertest
