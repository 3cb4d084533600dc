// A scripted battle screen: it takes the place of the screen of every player side
// of a rules engine, ends its opening wait, acknowledges each batch, and while its
// side may attack tries each frame to play the first hand card that can (selecting
// it, which brings in the partners the engine chooses). It keeps every record it was sent and a
// trace of the actions, so that a test can run a whole battle and compare it.
#pragma once

#include <string>
#include <vector>

#include "battle/engine/FightManager.h"

namespace support {

// One action as the screen saw it: time used, acting side, action code and detail;
// the hit-point change of each side by the action; then shields, hit points and the
// result (side 0's view) of the AttackEnd that closed it.
struct FightTraceRow {
  int time = 0;
  int actor = 0;
  int action = 0;  // 0 for a record-less end (time up)
  int detail = 0;
  int change[2] = {};
  int critical = 0;
  int shield[2] = {};
  int hp[2] = {};
  int result = 0;
  bool operator==(const FightTraceRow&) const = default;
};
std::string ToString(const FightTraceRow& row);
void PrintTo(const FightTraceRow& row, std::ostream* os);

class FightScreenDriver {
 public:
  // Attaches to the engine's output and end callbacks (context: this driver).
  explicit FightScreenDriver(CFightManager& engine);

  // Answers from inside the output callback instead of after the engine's call.
  void SetAnswerInside(bool inside) { m_bAnswerInside = inside; }
  // Whether the screens play cards when their side may attack (else they wait).
  void SetPlays(bool plays) { m_bPlays = plays; }

  // Starts the engine and runs frames until the battle ends or maxFrames have run;
  // returns the frames run.
  int Run(int frameMs = 50, int maxFrames = 20000);
  void Step(int frameMs);
  // Sends one command of a side now.
  void Send(int side, const FightBytes& record);

  bool Ended() const { return m_bEnded; }
  int Result(int side) const { return m_anResult[side & 1]; }
  const std::vector<FightTraceRow>& Trace() const { return m_aTrace; }
  // Every record sent to a side, batches kept whole, in order.
  const std::vector<FightBytes>& Records(int side) const { return m_aRecords[side & 1]; }
  // The records of a type sent to a side, batches opened.
  std::vector<FightBytes> RecordsOfType(int side, int type) const;

 private:
  static void OnOutput(const BYTE* record, int size, void* context, CNPCBaseData* target);
  static void OnEnd(void* context, int result0, int result1);
  void Receive(int side, const FightBytes& record);
  void TraceBatch(const std::vector<FightBytes>& records);
  void PlayFirstCard(int side);
  void Answer();

  CFightManager& m_Engine;
  bool m_bAnswerInside = false;
  bool m_bPlays = true;
  bool m_bEnded = false;
  int m_anResult[2] = {};
  bool m_abMayAttack[2] = {};  // from its CanAttack to its next action
  std::vector<FightBytes> m_aRecords[2];
  std::vector<FightTraceRow> m_aTrace;
  std::vector<std::pair<int, FightBytes>> m_aAnswers;  // waiting to be sent
};

}  // namespace support
