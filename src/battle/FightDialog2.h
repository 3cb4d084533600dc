// The card-battle screen. Until it is built this stands in with what the
// developer test battle of start-up and the main board ask of it: it creates as
// an empty screen (or fails when told to), takes a background and an opponent,
// runs modally ending at once with a scripted code, and keeps a log of the calls.
// The battle screens replace this file pair.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/DXDialog.h"

class CNpcData;

class CDXFightDialog2 : public C_DXDialog {
 public:
  explicit CDXFightDialog2(int unused);
  ~CDXFightDialog2() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Stand-in: records "DoModal" and ends with the scripted code (4 unless set).
  int DoModal() override;
  void InitCommandBar(int unused);
  void SetBackground(const std::string& name);
  void SetupFight(CNpcData* opponent);
  void ApplySoundVolume();

  CNpcData* GetOpponent() const { return m_pOpponent; }

  // What a battle leaves for the level-up box: the player's level before and after
  // it, and the five gains.
  BYTE m_byLevelBefore = 0;
  BYTE m_byLevelAfter = 0;
  BYTE m_abyGain[5] = {};

  struct Outcome {
    BYTE levelBefore = 0;
    BYTE levelAfter = 0;
    BYTE gains[5] = {};
  };
  // Stand-in: what the next modal runs leave (no level gained unless set).
  static void SetScriptedOutcome(const Outcome& outcome);

  // Stand-in: whether the next creations succeed (TRUE unless told otherwise).
  static void SetCreateResult(BOOL ok);
  // Stand-in: the code the next modal runs end with.
  static void SetModalResult(int code);

 private:
  CNpcData* m_pOpponent = nullptr;
};

// Stand-in record of the calls, in order: "Create <id>", "SetBackground <name>",
// "SetupFight", "InitCommandBar", "ApplySoundVolume", "DoModal", "delete". The
// background loader's thread creates the board's battle screen, so the record is
// kept under a lock and read as a copy.
std::vector<std::string> FightDialogLog();
void ClearFightDialogLog();
