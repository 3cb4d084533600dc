// The first load of the game tables: the editor tables, the question banks and the
// events, their texts normalised, and the background loader started on them.
#include "app/GameTables.h"

#include <string>

#include "data/GameData.h"
#include "services/BackgroundLoader.h"
#include "services/Board.h"
#include "data/EventTables.h"
#include "data/NpcData.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "data/EventPool.h"
#include "data/StoryServices.h"
#include "data/TextNormalize.h"

namespace {

// The array length is deduced from the argument, so text arrays of different sizes share this one
// function.
template <std::size_t N>
void Normalize(std::string (&texts)[N]) {
  for (auto& s : texts) NormalizeCodePageStr(s);
}

// Rewrites the texts in place, so it has to follow all five table loads in InitGameData; a table
// loaded later would keep its raw texts.
void NormalizeTables() {
  for (auto& r : g_ZR5Data.m_apWorkType) NormalizeCodePageStr(r->m_strName);
  for (auto& r : g_ZR5Data.m_apWork)
    for (std::string* s : {&r->m_strName, &r->m_strText1, &r->m_strText2, &r->m_strText3, &r->m_strText4})
      NormalizeCodePageStr(*s);
  for (auto& r : g_ZR5Data.m_apCardInfor) {
    Normalize(r->m_astrName);
    // m_astrText has two levels: each stage is itself an array of texts, handed to Normalize one
    // at a time.
    for (auto& stage : r->m_astrText) Normalize(stage);
  }
  for (auto& r : g_ZR5Data.m_apUint)
    for (std::string* s : {&r->m_strName, &r->m_strText1, &r->m_strText2}) NormalizeCodePageStr(*s);
  for (auto& r : g_ZR5Data.m_apSpirit)
    for (std::string* s : {&r->m_strName, &r->m_strText}) NormalizeCodePageStr(*s);
  for (auto& r : g_ZR5Data.m_apNpcInfor) {
    Normalize(r->m_astrName);
    Normalize(r->m_astrLine);
  }
}

// Works like NormalizeTables, for the three question banks and the two event lists. It descends
// through the nested questions, answers and result ranges, so a new text field in these records
// needs its own call here.
void NormalizeBanksAndEvents() {
  for (auto& q : g_apQuesAData) {
    NormalizeCodePage(q->m_strQuestion);
    for (auto& a : q->m_aAnswer) NormalizeCodePage(a.m_strText);
  }
  for (auto& q : g_apQuesBData) {
    for (std::string* s : {&q->m_strText1, &q->m_strText2}) NormalizeCodePage(*s);
    for (auto& a : q->m_aAnswer)
      for (std::string* s : {&a->m_strText1, &a->m_strText2}) NormalizeCodePage(*s);
  }
  for (auto& t : g_apQuesCData) {
    NormalizeCodePage(t->m_strTitle);
    for (auto& q : t->m_aQuestion) {
      NormalizeCodePage(q->m_strQuestion);
      for (auto& a : q->m_aAnswer) NormalizeCodePage(a->m_strText);
    }
    for (auto& r : t->m_aRange) NormalizeCodePage(r->m_strResult);
  }
  for (auto& e : g_apMonsterExplore)
    for (std::string* s : {&e->m_strName, &e->m_strText1, &e->m_strDescription}) NormalizeCodePage(*s);
  for (auto& e : g_apWorkEvent)
    for (std::string* s : {&e->m_strName, &e->m_strDescription, &e->m_strLetter}) NormalizeCodePage(*s);
}

void LogSize(const char* table, std::size_t size, const char* end = "") {
  WriteRunLogLine(std::string("g_ZR5Data.") + table + "'s size = " + std::to_string(size) + end);
}

}  // namespace

// Does its work once per run. The flag is set before the loading starts, so every call while it
// stays set returns 1 without touching the tables. That lets the title, the load path and the
// new-game path all call this freely.
int InitGameData() {
  if (g_bGameDataLoaded) return 1;
  g_bGameDataLoaded = 1;
  g_apWorkEvent.clear();

  // The order matters: the character fix-ups read the work types.
  g_ZR5Data.LoadWorkData("data\\EditerData\\Work.dat");
  g_ZR5Data.LoadCardData("data\\EditerData\\Card.dat");
  g_ZR5Data.LoadUintData("data\\EditerData\\DaoJu.dat");
  g_ZR5Data.LoadSpiritData("data\\EditerData\\Spirit.dat");
  g_ZR5Data.LoadNpcData("data\\EditerData\\NPC.dat");
  // Runs after the last editor table is in and before the background loader starts, so the texts
  // are no longer being rewritten when its thread begins.
  NormalizeTables();

  LoadQuesAData();
  LoadQuesBData();
  LoadQuesCData();
  LoadExploreEvents();
  LoadWorkEvents();
  NormalizeBanksAndEvents();

  LogSize("m_apWork", g_ZR5Data.m_apWork.size());
  LogSize("m_apCardInfor", g_ZR5Data.m_apCardInfor.size());
  LogSize("m_apUint", g_ZR5Data.m_apUint.size());
  LogSize("m_apWorkType", g_ZR5Data.m_apWorkType.size());
  LogSize("m_apSpirit", g_ZR5Data.m_apSpirit.size(), "\n");

  // The loader's thread may read the tables, so it starts only once they are all loaded and
  // normalised. Moving this up would let it see half-filled tables.
  g_BackgroundLoader.Start();

  WriteRunLogLine("InitEvent() start");
  // The event start-up comes last and is the only step whose failure is reported to the caller, as
  // 0. The success line in the run log is then missing.
  if (!InitEvent()) return 0;
  WriteRunLogLine("InitEvent() end and success");
  g_pEventWnd = nullptr;
  return 1;
}
