#include "data/People.h"

#include <new>

#include "data/ArchiveTable.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "engine/RunLog.h"
#include "data/TextNormalize.h"
#include "platform/Files.h"

std::vector<CPeople> g_aPeople;
std::vector<CPeopleBmp> g_aPeopleBmp;

namespace {

constexpr const char* kPeopleFile = "Data\\event\\people.inf";
constexpr const char* kHeadFolder = "Data\\event\\data\\headflc";
constexpr const char* kBodyFolder = "Data\\event\\data\\bodybmp";

}  // namespace

void ReadPeopleRecord(CArchive& ar, CPeople& people) {
  ReadTrgObject(ar, people);
  ar >> people.m_strName >> people.m_strIntroduce >> people.m_strHeadFlc;
  const int n = ReadSignedCount(ar, 2);
  for (int i = 0; i < n; ++i) {
    CExpression e;
    ar >> e.m_strName >> e.m_strBodyBmp;
    people.m_aExpression.push_back(std::move(e));
  }
}

void ReadPeopleFile(CArchive& ar, std::vector<CPeople>& people) {
  int n = 0;
  ar >> n;
  // A count past the bytes left is not refused up front: the people before the
  // damage are read, and the first record the file cannot hold ends the reading.
  // Every record takes bytes, so the loop ends with the file whatever the count.
  for (int i = 0; i < n; ++i) {
    CPeople p;
    ReadPeopleRecord(ar, p);
    people.push_back(std::move(p));
  }
}

CPeopleBmp MakePeopleBmp(const CPeople& people) {
  CPeopleBmp bmp;
  bmp.m_strIntroduce = people.m_strIntroduce;
  bmp.m_strScriptName = people.m_strText;
  bmp.m_nId = people.m_nValue;
  if (!people.m_strHeadFlc.empty()) bmp.m_strHeadFlc = MakeDataPath(kHeadFolder, people.m_strHeadFlc);
  for (const CExpression& e : people.m_aExpression)
    if (!e.m_strName.empty())
      bmp.m_aExpressionBmp.push_back(CExpressionBmp{e.m_strName, MakeDataPath(kBodyFolder, e.m_strBodyBmp)});
  return bmp;
}

void LoadPeople() {
  g_aPeople.clear();
  g_aPeopleBmp.clear();
  const std::string path = MakePath("%s", kPeopleFile);
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) return;
  try {
    archive_table::ParseArchive(bytes, kPeopleFile, "LoadPeople", [](CArchive& ar) { ReadPeopleFile(ar, g_aPeople); });
  } catch (const std::bad_alloc&) {
    WriteRunLogLine(std::string("LoadPeople(") + kPeopleFile + ")::out of memory");
  }
  for (CPeople& p : g_aPeople) {
    for (CExpression& e : p.m_aExpression) NormalizeCodePage(e.m_strName);
    g_aPeopleBmp.push_back(MakePeopleBmp(p));
  }
}
