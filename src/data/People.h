// The people who speak in story events, from "Data\event\people.inf", and the table
// of their picture paths that the talk dialog and the people look-ups use.
#pragma once

#include <string>
#include <vector>

#include "data/TrigPart.h"

// One expression: its name (in the code page) and its body picture file.
struct CExpression {
  std::string m_strName;
  std::string m_strBodyBmp;  // under "Data\event\data\bodybmp"
};

// One person. The trigger-object head holds the parameters (kept, unused), the
// script name (m_strText) that talk commands give, and the id (m_nValue).
class CPeople : public CTrigObject {
 public:
  std::string m_strName;         // the display name
  std::string m_strIntroduce;    // the description
  std::string m_strHeadFlc;      // head animation, under "Data\event\data\headflc"; may be empty
  std::vector<CExpression> m_aExpression;
};

struct CExpressionBmp {
  std::string m_strName;
  std::string m_strBodyBmp;  // full path
};

// A person's pictures as full paths, in the order of the people.
class CPeopleBmp {
 public:
  virtual ~CPeopleBmp() = default;
  std::string m_strIntroduce;
  std::string m_strScriptName;
  int m_nId = -1;
  std::string m_strHeadFlc;  // full path; empty without a head file
  std::vector<CExpressionBmp> m_aExpressionBmp;
};

extern std::vector<CPeople> g_aPeople;
extern std::vector<CPeopleBmp> g_aPeopleBmp;

// Reads one person record (expression names as stored).
void ReadPeopleRecord(CArchive& ar, CPeople& people);
// Appends the people of a people file; each person is appended once read whole, so
// the people before a damaged record (or before the end of a file whose count
// promises more) stay. The counts inside a record are checked against the bytes left.
void ReadPeopleFile(CArchive& ar, std::vector<CPeople>& people);

// Empties both tables, reads "Data\event\people.inf" (expression names converted to
// the code page) and builds the picture table. A missing file leaves them empty; a
// damaged one keeps the people read before the damage and logs the error.
void LoadPeople();
// The picture paths of one person. A head or body file name that would leave its
// folder gives an empty path.
CPeopleBmp MakePeopleBmp(const CPeople& people);
