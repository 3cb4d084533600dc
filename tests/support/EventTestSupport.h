// The event-system tests' world: the scene world with the script keywords, the
// story's square and switch names, the game tables, a fresh player, a seeded
// generator, a fixed clock and a recorder in place of the command runner; and
// readable descriptions of compiled events.
#pragma once

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "support/SceneTestSupport.h"
#include "data/EventLog.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "fixtures/EventScripts.h"
#include "fixtures/GameTables.h"
#include "platform/Rand.h"
#include "support/CommandRecorder.h"

namespace eventtest {

// Destroys the global player and builds a new one in the same storage, so its address stays the
// same and every member goes back to what the constructor gives.
inline void FreshPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

// Fixture whose SetUp fills the program's globals and whose TearDown empties them again, so that
// no event, table or player state passes from one test to the next. A derived fixture with its own
// SetUp or TearDown has to call these.
class EventWorld : public SceneWorld {
 protected:
  // The base world is set up first and taken down last. The seed of 1 gives each test the same
  // random sequence, and the clock stands at 3 February 2004, 09:05:00, so logged times can be
  // compared as text.
  void SetUp() override {
    SceneWorld::SetUp();
    fixtures::SetEventKeywordTexts();
    g_aGridName = fixtures::StoryGridNames();
    g_aSwitchName = fixtures::StorySwitchNames();
    fixtures::FillTables(g_ZR5Data);
    FreshPlayer();
    plat::srand(1);
    m_pRecorder = std::make_unique<support::CommandRecorder>();
    CloseEventLog();
    plat::SetFixedTime(CTime(2004, 2, 3, 9, 5, 0).GetTime());
  }
  // The pools and tables are globals that outlive the fixture, so they are emptied here. The
  // recorder goes after the pools; its destructor puts the earlier hook back and clears the log of
  // pointers.
  void TearDown() override {
    g_AllEventPool.Clear();
    g_PassEventPool.Clear();
    g_ZR5Data.FreeAll();
    FreshPlayer();
    m_pRecorder.reset();
    g_bPassingGrid = 0;
    plat::SetFixedTime(0);
    SceneWorld::TearDown();
  }

  // The lines of "EventLog.txt" in the current folder.
  std::vector<std::string> EventLogLines() const { return m_Dir.LogLines("EventLog.txt"); }

  // Held by pointer so that the hook is taken in SetUp and given back in TearDown, not when the
  // fixture object is built and destroyed.
  std::unique_ptr<support::CommandRecorder> m_pRecorder;
};

// The backgrounds of the commands run so far: the first command of every event and
// branch, which names what ran when each event has a background of its own.
inline std::vector<std::string> BackgroundsRun() {
  // Reads through the logged pointers, so call it while the events that own the commands still
  // exist.
  std::vector<std::string> names;
  for (const GAMEMSG_PLAYERCOMMAND* c : RunCommandLog())
    if (c->m_nType == PLAYERCMD_CHANGE_BACKGROUND)
      names.push_back(static_cast<const CChange_BackGround*>(c)->m_strFile);
  return names;
}

// Reads a parameter that carries the address of a T. Nothing checks the type: the caller has to
// know it from the function stored beside the parameter.
template <class T>
const T& As(LPARAM param) {
  return *reinterpret_cast<const T*>(param);
}

// Lower-case hexadecimal without padding: 31 gives "0x1f".
inline std::string Hex(unsigned long long v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// Stream formatting drops trailing zeros, so 2.0 reads "2" and 0.5 reads "0.5", where
// std::to_string would give "2.000000".
inline std::string Float(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Entries are joined by ", ", and an empty list gives "Switches []". An entry for switch 3 with
// m_bAll set, value 1 and text "on" reads "all 3=1 on".
inline std::string SwitchesText(const CTestSwitch& list) {
  std::string s;
  for (const CSwitch& e : list) {
    if (!s.empty()) s += ", ";
    s += e.m_bAll ? "all " : "";
    // The entry points into g_Switch, so the pointer difference is the switch's index; a null
    // pointer has no index and reads "none".
    s += e.m_pnSwitch ? std::to_string(e.m_pnSwitch - g_Switch) : std::string("none");
    s += "=" + std::to_string(e.m_nValue) + " " + e.m_strValue;
  }
  return "Switches [" + s + "]";
}

// Kind 0 is an item and any other kind a card: kind 1, id 7, count 2, stage 1 reads "Own card 7x2
// stage 1".
inline std::string OwnText(const BelongTools& t) {
  return std::string(t.m_nKind == 0 ? "Own item " : "Own card ") + std::to_string(t.m_nId) + "x" +
         std::to_string(t.m_nCount) + " stage " + std::to_string(t.m_nStage);
}

// One test entry, as "<test> <parameter>".
inline std::string TestText(const COneParameterFunc& t) {
  // The parameter's meaning depends on the function, so the function pointer is compared first and
  // only then is the parameter cast. A new test function needs a branch here with its own
  // parameter type.
  const LPARAM p = t.m_nParam;
  if (t.m_pFunc == TestAttribute) {
    const auto& a = As<CTestAttribute>(p);
    return "Attribute " + std::to_string(a.m_nType) + " " + std::to_string(a.m_nValue1) + "/" +
           std::to_string(a.m_nValue2);
  }
  if (t.m_pFunc == SatifiedVariable)
    return "Variable " + std::to_string(As<CTestVariable>(p).m_nIndex) + ">=" + Float(As<CTestVariable>(p).m_fValue);
  if (t.m_pFunc == TestSwitches) return SwitchesText(As<CTestSwitch>(p));
  if (t.m_pFunc == ProfessionIs) return "Jobs " + Hex(As<ProfessionSet>(p));
  if (t.m_pFunc == TestOwnItem) return OwnText(As<BelongTools>(p));
  if (t.m_pFunc == TestChance) return "Chance " + std::to_string(As<EventRates>(p).m_nValue);
  // The cast to unsigned keeps a negative value at 32 bits: -1 reads 0xffffffff instead of being
  // widened to sixteen digits.
  if (t.m_pFunc == TestNotInPass) return "NotInPass " + Hex(static_cast<unsigned>(As<EventRates>(p).m_nValue));
  // For these tests the parameter is the number itself, not an address, so it is printed without
  // As.
  const struct {
    EVENTFUNC func;
    const char* name;
  } numbered[] = {{TestStopGrid, "StopGrid"}, {TestGrid, "Grid"},          {TestBout, "Bout"},
                  {TestNpc, "Npc"},           {FightBossWin, "BossWin"},    {FightBossLose, "BossLose"}};
  for (const auto& n : numbered)
    if (t.m_pFunc == n.func) return std::string(n.name) + " " + std::to_string(p);
  // A function not listed above reads "?", and its parameter is left alone because its type is
  // unknown.
  return "?";
}

// Keeps the order of the event's list, so a comparison also checks the order of the tests.
inline std::vector<std::string> Tests(const CGameEvent& e) {
  std::vector<std::string> texts;
  for (const COneParameterFunc& t : e.m_aTest) texts.push_back(TestText(t));
  return texts;
}

// Values from 0 up get a plus sign, while std::to_string already writes the minus: type 2 with 5
// and then type 3 with -4 gives "Parameters 2+5 3-4".
inline std::string ChangesText(const CChange_ParamaterWhole& whole) {
  std::string s = "Parameters";
  for (const CChange_Paramater* c : whole.m_apChange)
    s += " " + std::to_string(c->m_nType) + (c->m_nValue >= 0 ? "+" : "") + std::to_string(c->m_nValue);
  return s;
}

// One command, as "<command> <fields>".
inline std::string CommandText(const GAMEMSG_PLAYERCOMMAND& c) {
  // m_nType decides which class the command is cast to, without a run-time check, so each case
  // must name the class that carries that type.
  switch (c.m_nType) {
    case PLAYERCMD_PLAY_MUSIC: return "Music " + static_cast<const CPlay_Music&>(c).m_strFile;
    case PLAYERCMD_CHANGE_BACKGROUND: return "Background " + static_cast<const CChange_BackGround&>(c).m_strFile;
    case PLAYERCMD_PEOPLE_TALK: {
      const auto& t = static_cast<const CPeople_Talk&>(c);
      return "Talk " + std::to_string(t.m_nPeopleId) + " " + t.m_strSpeaker + "/" + t.m_strExpression + ": " +
             t.m_strText;
    }
    case PLAYERCMD_CHANGE_PARAMATER_WHOLE: return ChangesText(static_cast<const CChange_ParamaterWhole&>(c));
    case PLAYERCMD_GET_TOOL: {
      const auto& t = static_cast<const CGet_Tool&>(c);
      return std::string(t.m_bLose ? "Tool lose " : "Tool give ") + std::to_string(t.m_byIndex) + "x" +
             std::to_string(t.m_byCount);
    }
    case PLAYERCMD_GET_CARD: {
      const auto& t = static_cast<const CGet_Card&>(c);
      return std::string(t.m_bLose ? "Card lose " : "Card give ") + std::to_string(t.m_byIndex) + "x" +
             std::to_string(t.m_byCount) + " stage " + std::to_string(t.m_byStage) + " level " +
             std::to_string(t.m_byLevel);
    }
    case PLAYERCMD_GOTO_GRID: return "GoToGrid " + std::to_string(static_cast<const CGoTo_Grid&>(c).m_nGridType);
    // Each choice is added after a space without quotes, so a choice that itself has spaces cannot
    // be told from two choices.
    case PLAYERCMD_MAKE_CHOICE: {
      std::string s = "Choice";
      for (const auto& text : static_cast<const CMake_Choice&>(c).m_astrChoice) s += " " + text;
      return s;
    }
    case PLAYERCMD_ACTIVE_CHOICE: return "ActiveChoice";
    case PLAYERCMD_CHANGE_SWITCH: {
      const auto& t = static_cast<const CChange_Switch&>(c);
      return "Switch " + std::to_string(t.m_nIndex) + "=" + std::to_string(t.m_nValue) + " " + t.m_strName;
    }
    case PLAYERCMD_CHANGE_VARIABLE: {
      const auto& t = static_cast<const CChange_Variable&>(c);
      return "Variable " + std::to_string(t.m_nIndex) + "=" + Float(t.m_fValue);
    }
    case PLAYERCMD_RECORD_EVENT: {
      const auto& t = static_cast<const CRecord_Event&>(c);
      return "Record " + std::to_string(t.m_nKind) + " " + t.m_strKind + " " + t.m_strSubject + ": " + t.m_strContent;
    }
    case PLAYERCMD_START_TALK: return "StartTalk";
    case PLAYERCMD_FIGHT_BOSS: return "Boss " + std::to_string(static_cast<const CFight_Boss&>(c).m_nBoss);
    case PLAYERCMD_GOTO_PASS: return "Pass " + static_cast<const CGoTo_Pass&>(c).m_strPass;
    case PLAYERCMD_PLAY_AVI: return "Avi " + static_cast<const CPlay_Avi&>(c).m_strFile;
    case PLAYERCMD_POP_INTERFACE: return "Interface " + static_cast<const CPop_Interface&>(c).m_strName;
    case PLAYERCMD_PLAY_BMP: return "Bmp " + static_cast<const CPlay_Bmp&>(c).m_strFile;
    // An unlisted type keeps its number, as in "?99", so a failed comparison shows which command
    // came.
    default: return "?" + std::to_string(c.m_nType);
  }
}

// The event's actions; an entry that is not a command of the runner reads "?".
inline std::vector<std::string> Actions(const CGameEvent& e) {
  // The parameter is read as a command only when the action's function is RunPlayerCommand; for
  // another function it may point to something else.
  std::vector<std::string> texts;
  for (const COneParameterFunc& a : e.m_aAction)
    texts.push_back(a.m_pFunc == RunPlayerCommand ? CommandText(As<GAMEMSG_PLAYERCOMMAND>(a.m_nParam)) : "?");
  return texts;
}

// The pool's list entries as "<kind>: <name>" with their alternatives' names in brackets.
inline std::vector<std::string> Entries(const CEventPool& pool) {
  // Kinds come in rising order, and within a kind the pool's own order is kept. Only direct
  // alternatives are shown: an event "A" of kind 0 with alternatives "B" and "C" gives "0: A (B)
  // (C)".
  std::vector<std::string> entries;
  for (int kind = 0; kind < EVENT_KINDS; ++kind)
    for (const auto& e : pool.m_aEvent[kind]) {
      std::string s = std::to_string(kind) + ": " + e->m_strName;
      for (const auto& a : e->m_apAlternative) s += " (" + a->m_strName + ")";
      entries.push_back(s);
    }
  return entries;
}

}  // namespace eventtest
