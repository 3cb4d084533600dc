/*
 * Finds entries of the scene and game tables by linear search and loads people's pictures. The
 * index look-ups return the position FindFirst gives, or its -1; the people look-ups turn a miss
 * into null, which FirstExpression, HeadBitmap and BodyBitmap accept, so one missing link simply
 * gives no picture. Nothing is cached here: a picture is loaded anew at each request and belongs
 * to the caller.
 */
#include "data/SceneLookup.h"

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/ZR5Data.h"
#include "engine/DXBitmap.h"
#include "data/Hearsay.h"
#include "data/People.h"
#include "data/SceneData.h"

namespace {

constexpr UINT kDefaultExpression = 484;

// The position of the first element for which match holds, -1 when none.
template <class Container, class Match>
int FindFirst(const Container& items, Match match) {
  int i = 0;
  for (const auto& item : items) {
    if (match(item)) return i;
    ++i;
  }
  return -1;
}

// The pointer leads into g_aPeopleBmp and is good only until that table changes.
const CPeopleBmp* PeopleByName(const std::string& name) {
  const int i = FindFirst(g_aPeopleBmp, [&](const CPeopleBmp& p) { return p.m_strScriptName == name; });
  return i < 0 ? nullptr : &g_aPeopleBmp[static_cast<std::size_t>(i)];
}

const CPeopleBmp* PeopleById(int id) {
  const int i = FindFirst(g_aPeopleBmp, [&](const CPeopleBmp& p) { return p.m_nId == id; });
  return i < 0 ? nullptr : &g_aPeopleBmp[static_cast<std::size_t>(i)];
}

const CExpressionBmp* FirstExpression(const CPeopleBmp* people, const std::string& expression) {
  if (!people) return nullptr;
  const int i = FindFirst(people->m_aExpressionBmp, [&](const CExpressionBmp& e) { return e.m_strName == expression; });
  return i < 0 ? nullptr : &people->m_aExpressionBmp[static_cast<std::size_t>(i)];
}

// Writes into the caller's text, so the caller learns which expression was used.
void DefaultExpression(std::string& expression) {
  if (expression.empty()) expression = LoadResString(kDefaultExpression);
}

// A new picture loaded from a file; null when the file gives none.
std::unique_ptr<C_DXBitmap> LoadBitmap(const std::string& path) {
  if (path.empty()) return nullptr;
  auto bmp = std::make_unique<C_DXBitmap>();
  if (!bmp->Create(path.c_str(), 0, 0, TRUE)) return nullptr;
  return bmp;
}

std::unique_ptr<C_DXBitmap> HeadBitmap(const CPeopleBmp* people) {
  return people ? LoadBitmap(people->m_strHeadFlc) : nullptr;
}

std::unique_ptr<C_DXBitmap> BodyBitmap(const CPeopleBmp* people, const std::string& expression) {
  const CExpressionBmp* e = FirstExpression(people, expression);
  return e ? LoadBitmap(e->m_strBodyBmp) : nullptr;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) text.pop_back();
  return text;
}

}  // namespace

int FindNpcByName(const std::string& name) {
  return FindFirst(g_ZR5Data.m_apNpcInfor, [&](const auto& npc) { return npc->m_astrName[0] == name; });
}

int FindUnitByName(const std::string& name) {
  return FindFirst(g_ZR5Data.m_apUint, [&](const auto& unit) { return unit->m_strName == name; });
}

int FindCardByName(const std::string& name) {
  return FindFirst(g_ZR5Data.m_apCardInfor, [&](const auto& card) { return card->m_astrName[0] == name; });
}

// LoadWalkTable stores both names after NormalizeCodePage, so the texts given here must be in that
// form too.
int FindWalkInfo(const std::string& pass, const std::string& square) {
  return FindFirst(g_aWalkInfo,
                   [&](const CGridFile& w) { return w.m_strPass == pass && w.m_strGridName == square; });
}

int FindSquareTypeIndex(const std::string& name) {
  return FindFirst(g_aGridName, [&](const std::string& n) { return n == name; });
}

// LoadHearsayKinds leaves kinds without a section unnamed, so an empty name finds the first of
// these, if there is one.
int FindHearsayKind(const std::string& name) {
  return FindFirst(g_aHearsayKind, [&](const CHearsay& kind) { return kind.m_strName == name; });
}

// Only the table's side is trimmed; a path given with trailing blanks equals no entry.
int FindBackground(const std::string& path) {
  return FindFirst(g_aBackground, [&](const CBackground& b) {
    const std::string full = MakeDataPath(kEventBackgroundFolder, b.m_strBmp);
    // An entry without a full path is passed over, or it would match an empty path.
    return !full.empty() && TrimRight(full) == path;
  });
}

std::unique_ptr<C_DXBitmap> GetPeopleHeadBitmap(const std::string& name) { return HeadBitmap(PeopleByName(name)); }

std::unique_ptr<C_DXBitmap> GetPeopleHeadBitmapById(int id) { return HeadBitmap(PeopleById(id)); }

std::unique_ptr<C_DXBitmap> GetPeopleBodyBitmap(const std::string& name, std::string& expression) {
  // Has to come before the search, which uses the replaced text as its key.
  DefaultExpression(expression);
  return BodyBitmap(PeopleByName(name), expression);
}

std::unique_ptr<C_DXBitmap> GetPeopleBodyBitmapById(int id, std::string& expression) {
  DefaultExpression(expression);
  return BodyBitmap(PeopleById(id), expression);
}

// Unlike the look-up by id, this one does not replace an empty expression, and picture and
// description keep their old values when nothing is found.
std::string GetExpressionPicture(const std::string& name, const std::string& expression, std::string* picture,
                                 std::string* description) {
  if (name.empty()) return {};
  const CPeopleBmp* people = PeopleByName(name);
  const CExpressionBmp* e = FirstExpression(people, expression);
  if (!e || e->m_strBodyBmp.empty()) return {};
  if (picture) *picture = e->m_strBodyBmp;
  if (description) *description = people->m_strIntroduce;
  return e->m_strBodyBmp;
}

std::string GetExpressionPictureById(int id, std::string& expression) {
  DefaultExpression(expression);
  const CPeopleBmp* people = PeopleById(id);
  if (!people) return {};
  std::string result;
  // There is no early exit, so the last match wins: with two entries of the same name holding
  // a.bmp and b.bmp this gives b.bmp, while the look-up by name gives a.bmp.
  for (const CExpressionBmp& e : people->m_aExpressionBmp)
    if (e.m_strName == expression) result = e.m_strBodyBmp;
  return result;
}

std::string GetPeopleName(int id) {
  const int i = FindFirst(g_aPeople, [&](const CPeople& p) { return p.m_nValue == id; });
  return i < 0 ? std::string() : g_aPeople[static_cast<std::size_t>(i)].m_strName;
}

// The two numbers do not run in step, so pass - 22 would not do: 23 gives 2 and 25 gives 1.
int GirlIndexOfType(int pass) {
  static const struct {
    int pass;
    int girl;
  } kGirls[] = {{22, 0}, {23, 2}, {24, 3}, {25, 1}};
  for (const auto& g : kGirls)
    if (g.pass == pass) return g.girl;
  return -1;
}
