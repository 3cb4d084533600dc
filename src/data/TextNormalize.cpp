/*
 * Passes the texts of event records through the ANSI code page in place, working down from a part
 * to its functions and their argument lists. Each level ends in the same single-text call. Order
 * matters in a function: the name is converted first, since the choice to convert the arguments
 * compares that converted name with the keywords.
 */
#include "data/TextNormalize.h"

#include "data/LanguageText.h"
#include "platform/CodePage.h"

namespace {

// The keywords whose arguments are normalised: attribute test, talk, switch test,
// parameter change.
constexpr UINT kNormalizedKeywords[] = {268, 286, 283, 294};

bool HasNormalizedArguments(const std::string& name) {
  for (UINT id : kNormalizedKeywords) {
    const std::string keyword = LoadResString(id);
    // Without the empty check, a keyword that loads as empty would match a nameless function.
    if (!keyword.empty() && name == keyword) return true;
  }
  return false;
}

}  // namespace

void NormalizeCodePage(std::string& text) { plat::RoundTripAnsi(text); }

void NormalizeCodePageStr(std::string& text) { NormalizeCodePage(text); }

void NormalizeTrigObject(CTrigObject& object) {
  for (std::string& param : object.m_astrParam) NormalizeCodePage(param);
  NormalizeCodePage(object.m_strText);
}

void NormalizeTrigFunction(CTrigFunction& function) {
  NormalizeCodePage(function.m_strName);
  if (!HasNormalizedArguments(function.m_strName)) return;
  NormalizeTrigObject(function.m_Arg1);
  NormalizeTrigObject(function.m_Arg2);
}

void NormalizeTrigPart(CTrigPartEvent& part) {
  NormalizeCodePage(part.m_strName);
  for (CTrigFunction& test : part.m_listTest) NormalizeTrigFunction(test);
  for (CTrigFunction& action : part.m_listAction) NormalizeTrigFunction(action);
  NormalizeTrigObject(part.m_Record);
}
