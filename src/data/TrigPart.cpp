/*
 * Implements the lookups on parameter lists, the copying of parts, and the archive readers and
 * writers. The readers nest: a part reads its objects and function lists, a function reads its two
 * objects, and each list starts with a count that ReadSignedCount checks first. Each writer puts
 * out its fields in the order its reader takes them, so a change to one needs the same change in
 * the other and in the minimum sizes.
 */
#include "data/TrigPart.h"

#include "data/LanguageText.h"

namespace {

constexpr UINT kKeywordText = 48;
// An empty name takes 1 byte, and each empty argument a 4-byte count, a 1-byte text and a 4-byte
// value: 1 + 2 * 9 = 19 bytes.
constexpr std::uint64_t kMinFunctionBytes = 1 + 2 * (4 + 1 + 4);

bool IsIndex(int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

void ReadFunctions(CArchive& ar, std::vector<CTrigFunction>& list) {
  const int n = ReadSignedCount(ar, kMinFunctionBytes);
  for (int i = 0; i < n; ++i) {
    // A new object for each record, because ReadTrgObject appends to the parameters already there.
    CTrigFunction f;
    ReadTrgFunction(ar, f);
    list.push_back(std::move(f));
  }
}

void WriteFunctions(CArchive& ar, const std::vector<CTrigFunction>& list) {
  ar << static_cast<int>(list.size());
  for (const CTrigFunction& f : list) WriteTrgFunction(ar, f);
}

}  // namespace

// ---------------------------------------------------------------------------
// CTrigObject

std::string CTrigObject::GetParam(int i) const {
  return IsIndex(i, m_astrParam.size()) ? m_astrParam[static_cast<std::size_t>(i)] : std::string("ON");
}

const char* CTrigObject::GetParamPtr(int i) const {
  // The pointer belongs to the stored string and lasts only until that string or the list changes.
  return IsIndex(i, m_astrParam.size()) ? m_astrParam[static_cast<std::size_t>(i)].c_str() : nullptr;
}

int CTrigObject::HasParam(const std::string& text) const {
  for (const std::string& p : m_astrParam)
    if (p == text) return 1;
  return 0;
}

std::string CTrigObject::JoinParams() const {
  std::string all;
  for (const std::string& p : m_astrParam) all += p;
  return all;
}

int CTrigObject::SetParam(int i, const std::string& text) {
  if (!IsIndex(i, m_astrParam.size())) return 0;
  m_astrParam[static_cast<std::size_t>(i)] = text;
  return 1;
}

void CTrigObject::AppendParamsTo(std::vector<std::string>& out) const {
  out.insert(out.end(), m_astrParam.begin(), m_astrParam.end());
}

// ---------------------------------------------------------------------------
// CTrigFunction

std::string CTrigFunction::GetArg1Text() const {
  // A text hides the parameters: with "a" and "b" listed, an empty text gives "ab" and the text
  // "c" gives "c".
  return m_Arg1.m_strText.empty() ? m_Arg1.JoinParams() : m_Arg1.m_strText;
}

std::string CTrigFunction::GetArg2Text() const {
  return m_Arg2.m_strText.empty() ? m_Arg2.JoinParams() : m_Arg2.m_strText;
}

// ---------------------------------------------------------------------------
// CTrigPartEvent

CTrigPartEvent& CTrigPartEvent::operator=(const CTrigPartEvent& o) {
  // The copy constructor also comes through here, so a new field must be added below or copies
  // will lack it. m_nReserved2 is not assigned, so a newly constructed copy, such as a tree node's
  // part, holds 0 there.
  if (this == &o) return *this;
  m_nId = o.m_nId;
  m_nParentId = o.m_nParentId;
  m_bRepeat = o.m_bRepeat;
  m_nReserved1 = o.m_nReserved1;
  m_strName = o.m_strName;
  m_strIntroduce = o.m_strIntroduce;
  m_Param = o.m_Param;
  m_strGroup = o.m_strGroup;
  m_listTest = o.m_listTest;
  m_listAction = o.m_listAction;
  m_strBackground = o.m_strBackground;
  m_strMusic = o.m_strMusic;
  m_strText3 = o.m_strText3;
  m_strText4 = o.m_strText4;
  m_strRecordText = o.m_strRecordText;
  m_strSpare = o.m_strSpare;
  m_Record = o.m_Record;
  m_nKind = o.m_nKind;
  return *this;
}

// A reset part is not a fresh one: the parent id, m_Param, m_Record, group, background and music
// stay. Reading into it would append to the old parameters.
void CTrigPartEvent::Reset() {
  m_nKind = 0;
  m_nId = -1;
  m_bRepeat = 0;
  m_strName.clear();
  m_strText4.clear();
  m_strSpare.clear();
  m_strRecordText.clear();
  m_listTest.clear();
  m_listAction.clear();
}

int CTrigPartEvent::HasKeywordTest() const {
  const std::string keyword = LoadResString(kKeywordText);
  for (const CTrigFunction& test : m_listTest)
    if (test.m_Arg1.HasParam(keyword) || test.m_Arg2.HasParam(keyword)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Readers and writers

int ReadSignedCount(CArchive& ar, std::uint64_t minBytes) {
  int n = 0;
  ar >> n;
  if (n <= 0) return 0;
  // Dividing the bytes left avoids the overflow that n * minBytes could meet; minBytes must not be
  // 0. With 100 bytes left and 19 per function, 5 pass and 6 throw.
  if (static_cast<std::uint64_t>(n) > ar.BytesLeft() / minBytes)
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  return n;
}

void ReadTrgObject(CArchive& ar, CTrigObject& object) {
  // Even an empty string takes one byte, hence the minimum of 1.
  const int n = ReadSignedCount(ar, 1);
  for (int i = 0; i < n; ++i) object.m_astrParam.push_back(ar.ReadString());
  ar >> object.m_strText >> object.m_nValue;
}

void ReadTrgFunction(CArchive& ar, CTrigFunction& function) {
  ar >> function.m_strName;
  ReadTrgObject(ar, function.m_Arg1);
  ReadTrgObject(ar, function.m_Arg2);
}

void ReadTrgPart(CArchive& ar, CTrigPartEvent& part) {
  // These six integers, the seven texts, two objects and two list counts add up to
  // kMinTrgPartBytes: 24 + 7 + 18 + 8 = 57. A new field changes that sum.
  ar >> part.m_nKind >> part.m_nReserved2 >> part.m_nId >> part.m_nParentId >> part.m_bRepeat >> part.m_nReserved1;
  ar >> part.m_strName;
  ReadTrgObject(ar, part.m_Param);
  ar >> part.m_strGroup >> part.m_strBackground >> part.m_strMusic >> part.m_strText3 >> part.m_strText4 >>
      part.m_strRecordText;
  ReadTrgObject(ar, part.m_Record);
  ReadFunctions(ar, part.m_listTest);
  ReadFunctions(ar, part.m_listAction);
}

void WriteTrgObject(CArchive& ar, const CTrigObject& object) {
  // Cast to int because the reader expects a 32-bit signed count, whatever the width of size_t.
  ar << static_cast<int>(object.m_astrParam.size());
  for (const std::string& p : object.m_astrParam) ar << p;
  ar << object.m_strText << object.m_nValue;
}

void WriteTrgFunction(CArchive& ar, const CTrigFunction& function) {
  ar << function.m_strName;
  WriteTrgObject(ar, function.m_Arg1);
  WriteTrgObject(ar, function.m_Arg2);
}

void WriteTrgPart(CArchive& ar, const CTrigPartEvent& part) {
  ar << part.m_nKind << part.m_nReserved2 << part.m_nId << part.m_nParentId << part.m_bRepeat << part.m_nReserved1;
  ar << part.m_strName;
  WriteTrgObject(ar, part.m_Param);
  ar << part.m_strGroup << part.m_strBackground << part.m_strMusic << part.m_strText3 << part.m_strText4
     << part.m_strRecordText;
  WriteTrgObject(ar, part.m_Record);
  WriteFunctions(ar, part.m_listTest);
  WriteFunctions(ar, part.m_listAction);
}
