// The records of an event file, as the outside event editor writes them: an argument
// list, a test or action naming its keyword with two argument lists, and one part of
// an event with its identity, texts, tests and actions. Each record has its reader
// and its writer over the class library's archive, field by field in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Archive.h"

// An argument or parameter list: parameters, a text and a value. The people file
// reuses it as the head of its person record.
class CTrigObject {
 public:
  CTrigObject() = default;
  CTrigObject(const CTrigObject&) = default;
  CTrigObject& operator=(const CTrigObject&) = default;
  virtual ~CTrigObject() = default;

  // A copy of parameter i, or "ON" for an index outside the list.
  std::string GetParam(int i) const;
  // The text of parameter i, or null for an index outside the list.
  const char* GetParamPtr(int i) const;
  // 1 when a parameter equals text byte for byte, else 0.
  int HasParam(const std::string& text) const;
  // Every parameter, in order, without separator.
  std::string JoinParams() const;
  void AddParam(const std::string& text) { m_astrParam.push_back(text); }
  // 1 when i is a parameter's index (which then becomes text), else 0.
  int SetParam(int i, const std::string& text);
  void AppendParamsTo(std::vector<std::string>& out) const;
  const std::string& GetText() const { return m_strText; }
  void SetText(const std::string& text) { m_strText = text; }
  int GetValue() const { return m_nValue; }
  void SetValue(int value) { m_nValue = value; }

  std::vector<std::string> m_astrParam;
  std::string m_strText;
  int m_nValue = -1;
};

// One test or one action: its keyword and two argument lists.
class CTrigFunction {
 public:
  CTrigFunction() = default;
  CTrigFunction(const CTrigFunction&) = default;
  CTrigFunction& operator=(const CTrigFunction&) = default;
  virtual ~CTrigFunction() = default;

  const std::string& GetName() const { return m_strName; }
  // The argument's text, or its parameters joined when the text is empty.
  std::string GetArg1Text() const;
  std::string GetArg2Text() const;

  std::string m_strName;
  CTrigObject m_Arg1;
  CTrigObject m_Arg2;
};

// One part of an event. A copy takes every field but the second reserved value.
class CTrigPartEvent {
 public:
  CTrigPartEvent() = default;
  CTrigPartEvent(const CTrigPartEvent& other) { *this = other; }
  CTrigPartEvent& operator=(const CTrigPartEvent& other);
  virtual ~CTrigPartEvent() = default;

  void AddTest(const CTrigFunction& f) { m_listTest.push_back(f); }
  void AddAction(const CTrigFunction& f) { m_listAction.push_back(f); }
  void SetGroup(const std::string& group) { m_strGroup = group; }
  // Kind 0, id -1, repeat 0; empties the name, text 4, the spare and record texts
  // and both function lists.
  void Reset();
  bool SameId(const CTrigPartEvent& other) const { return m_nId == other.m_nId; }
  // 1 when a test lists the keyword text (string 48) among the parameters of one of
  // its two arguments.
  int HasKeywordTest() const;

  int m_nId = -1;
  int m_nParentId = -1;
  int m_bRepeat = 0;
  int m_nReserved1 = 0;  // the sixth integer of the file record; kept, used by nothing
  std::string m_strName;
  std::string m_strIntroduce;  // not in the file
  CTrigObject m_Param;
  std::string m_strGroup;
  std::vector<CTrigFunction> m_listTest;
  std::vector<CTrigFunction> m_listAction;
  std::string m_strBackground;
  std::string m_strMusic;
  std::string m_strText3;
  std::string m_strText4;
  std::string m_strRecordText;
  std::string m_strSpare;  // not in the file
  CTrigObject m_Record;
  int m_nKind = 0;
  int m_nReserved2 = 0;  // the second integer of the file record; read, never copied
};

// Readers of one record into an existing object: lists and parameters are appended
// to. Counts are checked against the bytes left (a damaged record throws the
// archive's end-of-file error); a count of 0 or less reads nothing.
void ReadTrgObject(CArchive& ar, CTrigObject& object);
void ReadTrgFunction(CArchive& ar, CTrigFunction& function);
void ReadTrgPart(CArchive& ar, CTrigPartEvent& part);

// The writers of the same records.
void WriteTrgObject(CArchive& ar, const CTrigObject& object);
void WriteTrgFunction(CArchive& ar, const CTrigFunction& function);
void WriteTrgPart(CArchive& ar, const CTrigPartEvent& part);

// A signed 32-bit count of the event and people files: 0 or less reads nothing (0);
// a count that the bytes left cannot hold at minBytes each throws the archive's
// end-of-file error.
int ReadSignedCount(CArchive& ar, std::uint64_t minBytes);

// The fewest bytes a part record can take (empty texts and lists), for count checks.
constexpr std::uint64_t kMinTrgPartBytes = 6 * 4 + 7 * 1 + 2 * (4 + 1 + 4) + 2 * 4;
