// The three question banks, class-library archives loaded once with the game tables:
// bank A, knowledge questions with four answers (exam, quiz); bank B, situation
// questions whose answers change five player values (spirit screen); bank C,
// personality tests whose answer marks pick a result range (fortune telling).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Archive.h"

template <class T>
using CQuesArray = std::vector<std::unique_ptr<T>>;

// The five raise/lower pairs of bank B and C: reputation, intelligence, charm,
// stamina, money; the screens apply the raise when it is not 0, else the lower.
struct CQuesValues {
  int m_anValue[10] = {};
  void Serialize(CArchive& ar);
};

class CQuesAData : public CObject {
 public:
  CQuesAData();  // one of the four answers, drawn at random, is marked right
  void Serialize(CArchive& ar) override;

  struct Answer {
    std::string m_strText;
    int m_bRight = 0;
  };
  int m_nId = 0;
  std::string m_strQuestion;
  Answer m_aAnswer[4];
};

class CQuesBDataAnsw : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  int m_nId = -1;
  std::string m_strText1;
  std::string m_strText2;  // shown when the answer is chosen
  CQuesValues m_Values;
};

class CQuesBData : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  int m_nId = -1;
  std::string m_strText1;
  std::string m_strText2;
  CQuesArray<CQuesBDataAnsw> m_aAnswer;
};

class CQuesCDataQuesAnsw : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  int m_nId = -1;
  int m_nMark = 0;
  std::string m_strText;
};

class CQuesCDataQues : public CObject {
 public:
  void Serialize(CArchive& ar) override;  // the answers' count and ids included

  CQuesArray<CQuesCDataQuesAnsw> m_aAnswer;
  int m_nId = 0;
  std::string m_strQuestion;
};

class CQuesCDataMarkRange : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  int m_nId = -1;
  int m_nLow = 0;
  int m_nHigh = 0;
  CQuesValues m_Values;
  std::string m_strResult;
};

class CQuesCData : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  int m_nId = -1;
  std::string m_strTitle;
  CQuesArray<CQuesCDataMarkRange> m_aRange;
  CQuesArray<CQuesCDataQues> m_aQuestion;
};

extern CQuesArray<CQuesAData> g_apQuesAData;
extern CQuesArray<CQuesBData> g_apQuesBData;
extern CQuesArray<CQuesCData> g_apQuesCData;

extern const char* const g_szQuesAFile;  // "uidata\pvd\question_data\questiona.que"
extern const char* const g_szQuesBFile;
extern const char* const g_szQuesCFile;

// Read a bank into its array: false when the file cannot be opened or its data is
// damaged (a run-log line names the file and the cause); the array then stays as it
// was. A count of 0 also leaves it as it was.
bool LoadQuesAData();
bool LoadQuesBData();
bool LoadQuesCData();
// Write a bank to "questiona.que", "QuestionB.que" or "QuestionC.que" in the current
// folder, renumbering the ids from 1 at every level.
bool SaveQuesAData();
bool SaveQuesBData();
bool SaveQuesCData();

// The same on bytes in memory; name is the file named in run-log lines.
bool ReadQuesAData(std::span<const std::uint8_t> bytes, const std::string& name);
bool ReadQuesBData(std::span<const std::uint8_t> bytes, const std::string& name);
bool ReadQuesCData(std::span<const std::uint8_t> bytes, const std::string& name);
std::vector<std::uint8_t> WriteQuesAData();
std::vector<std::uint8_t> WriteQuesBData();
std::vector<std::uint8_t> WriteQuesCData();
