// The commands of story events: one record per action of an event, carrying the
// action's arguments ready to run (indices looked up, numbers parsed). The compiler
// builds them into the one global list that owns them for the program's run; the
// command runner carries them out by their type code. The talk and parameter-change records are
// also built by other screens, which then own them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CGameEvent;

// The type codes of the commands (8 and 19 have no record; the runner skips them).
enum {
  PLAYERCMD_PLAY_MUSIC = 0,
  PLAYERCMD_CHANGE_BACKGROUND = 1,
  PLAYERCMD_PEOPLE_TALK = 2,
  PLAYERCMD_CHANGE_PARAMATER = 3,
  PLAYERCMD_CHANGE_PARAMATER_WHOLE = 4,
  PLAYERCMD_GET_TOOL = 5,
  PLAYERCMD_GET_CARD = 6,
  PLAYERCMD_GOTO_GRID = 7,
  PLAYERCMD_NONE8 = 8,
  PLAYERCMD_MAKE_CHOICE = 9,
  PLAYERCMD_ACTIVE_CHOICE = 10,
  PLAYERCMD_CHANGE_SWITCH = 11,
  PLAYERCMD_CHANGE_VARIABLE = 12,
  PLAYERCMD_RECORD_EVENT = 13,
  PLAYERCMD_START_TALK = 14,
  PLAYERCMD_FIGHT_BOSS = 15,
  PLAYERCMD_GOTO_PASS = 16,
  PLAYERCMD_PLAY_AVI = 17,
  PLAYERCMD_POP_INTERFACE = 18,
  PLAYERCMD_NONE19 = 19,
  PLAYERCMD_PLAY_BMP = 20,
};

class GAMEMSG_GENERIC {};

// The base of every command: its type code. Deleting through this base runs the
// command's own destructor.
class GAMEMSG_PLAYERCOMMAND : public GAMEMSG_GENERIC {
 public:
  explicit GAMEMSG_PLAYERCOMMAND(int type = PLAYERCMD_NONE8) : m_nType(type) {}
  GAMEMSG_PLAYERCOMMAND(const GAMEMSG_PLAYERCOMMAND&) = default;
  GAMEMSG_PLAYERCOMMAND& operator=(const GAMEMSG_PLAYERCOMMAND&) = default;
  virtual ~GAMEMSG_PLAYERCOMMAND() = default;
  int m_nType;
};

// Music, under "Sound\music".
class CPlay_Music : public GAMEMSG_PLAYERCOMMAND {
 public:
  CPlay_Music() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_PLAY_MUSIC) {}
  std::string m_strFile;
};

// The event background, under "Data\event\data\beijing"; empty removes it.
class CChange_BackGround : public GAMEMSG_PLAYERCOMMAND {
 public:
  CChange_BackGround() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_CHANGE_BACKGROUND) {}
  std::string m_strFile;
};

// One speech: the speaker's person id and name, the expression picture, the words.
class CPeople_Talk : public GAMEMSG_PLAYERCOMMAND {
 public:
  CPeople_Talk() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_PEOPLE_TALK) {}
  int m_nPeopleId = 0;
  std::string m_strSpeaker;
  std::string m_strExpression;
  std::string m_strText;
};

// One change of a player parameter (the player's parameter codes) by m_nValue. Its
// own m_nType, the parameter code, hides the base's type code, which is 3; the
// change runs only inside a CChange_ParamaterWhole.
class CChange_Paramater : public GAMEMSG_PLAYERCOMMAND {
 public:
  explicit CChange_Paramater(const std::string& name = std::string(), int type = 0, int value = 0)
      : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_CHANGE_PARAMATER), m_strName(name), m_nType(type), m_nValue(value) {}
  std::string m_strName;
  int m_nType;
  int m_nValue;
};

// Every parameter change of one event part, applied and shown together. It owns
// its changes.
class CChange_ParamaterWhole : public GAMEMSG_PLAYERCOMMAND {
 public:
  CChange_ParamaterWhole() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_CHANGE_PARAMATER_WHOLE) {}
  CChange_ParamaterWhole(const CChange_ParamaterWhole&) = delete;
  CChange_ParamaterWhole& operator=(const CChange_ParamaterWhole&) = delete;
  ~CChange_ParamaterWhole() override;
  std::vector<CChange_Paramater*> m_apChange;
};

// Gives (m_bLose 0) or takes (1) m_byCount items of item index m_byIndex.
class CGet_Tool : public GAMEMSG_PLAYERCOMMAND {
 public:
  CGet_Tool() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_GET_TOOL) {}
  BYTE m_bLose = 0;
  BYTE m_byIndex = 0;
  BYTE m_byCount = 0;
};

// Gives or takes m_byCount cards of card index m_byIndex; given cards get the stage
// (0 to 2) and level (0 to 98).
class CGet_Card : public GAMEMSG_PLAYERCOMMAND {
 public:
  CGet_Card() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_GET_CARD) {}
  BYTE m_bLose = 0;
  BYTE m_byIndex = 0;
  BYTE m_byCount = 0;
  BYTE m_byStage = 0;
  BYTE m_byLevel = 0;
};

// Moves the player's piece to a random square of a square type.
class CGoTo_Grid : public GAMEMSG_PLAYERCOMMAND {
 public:
  CGoTo_Grid() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_GOTO_GRID) {}
  int m_nGridType = 0;
};

// Lets the player choose one of the branches of m_pEvent (not owned), by their texts.
class CMake_Choice : public GAMEMSG_PLAYERCOMMAND {
 public:
  CMake_Choice() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_MAKE_CHOICE) {}
  std::vector<std::string> m_astrChoice;
  CGameEvent* m_pEvent = nullptr;
};

// Runs branch 0 of m_pEvent (not owned).
class CActive_CHOICE : public GAMEMSG_PLAYERCOMMAND {
 public:
  CActive_CHOICE() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_ACTIVE_CHOICE) {}
  CGameEvent* m_pEvent = nullptr;
};

// Sets a story switch to 1 or 0; m_nIndex is -1 when the name was not found.
class CChange_Switch : public GAMEMSG_PLAYERCOMMAND {
 public:
  CChange_Switch() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_CHANGE_SWITCH) {}
  int m_nIndex = -1;
  int m_nValue = 0;
  std::string m_strName;
};

// Sets a story variable.
class CChange_Variable : public GAMEMSG_PLAYERCOMMAND {
 public:
  CChange_Variable() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_CHANGE_VARIABLE) {}
  int m_nIndex = 0;
  float m_fValue = 0.0f;
};

// Records a text: kind 0 in the journal, kind 9 as hearsay of the kind named
// m_strKind under m_strSubject.
class CRecord_Event : public GAMEMSG_PLAYERCOMMAND {
 public:
  CRecord_Event() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_RECORD_EVENT) {}
  int m_nKind = 0;
  std::string m_strKind;
  std::string m_strSubject;
  std::string m_strContent;
};

// Starts a new talk: the talk dialog is cleared.
class CStart_Talk : public GAMEMSG_PLAYERCOMMAND {
 public:
  CStart_Talk() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_START_TALK) {}
  BYTE m_bClear = 1;
};

// Fights the opponent with index m_nBoss.
class CFight_Boss : public GAMEMSG_PLAYERCOMMAND {
 public:
  CFight_Boss() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_FIGHT_BOSS) {}
  int m_nBoss = 0;
};

// Changes to the named pass after the turn.
class CGoTo_Pass : public GAMEMSG_PLAYERCOMMAND {
 public:
  CGoTo_Pass() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_GOTO_PASS) {}
  std::string m_strPass;
};

// A video, under "avi".
class CPlay_Avi : public GAMEMSG_PLAYERCOMMAND {
 public:
  CPlay_Avi() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_PLAY_AVI) {}
  std::string m_strFile;
};

// Opens the interface (mini-game or special screen) of that name.
class CPop_Interface : public GAMEMSG_PLAYERCOMMAND {
 public:
  CPop_Interface() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_POP_INTERFACE) {}
  std::string m_strName;
};

// A picture, under "Data\event\data\2D".
class CPlay_Bmp : public GAMEMSG_PLAYERCOMMAND {
 public:
  CPlay_Bmp() : GAMEMSG_PLAYERCOMMAND(PLAYERCMD_PLAY_BMP) {}
  std::string m_strFile;
};

// Runs the command at the address (a GAMEMSG_PLAYERCOMMAND): the function of every
// command entry of a compiled event's actions. 1, or 0 when a background picture
// cannot be made. Defined by the story's command runner (event/CommandRunner.cpp),
// which shows what the commands ask for.
int RunPlayerCommand(LPARAM command);

// Every command the event compiler has built. Events only refer to their commands:
// deleting an event or clearing a pool leaves them here, so a command stays valid
// for as long as anything could run it, and each pass's load compiles its commands
// next to the earlier passes'. They are deleted only with the event data at exit.
extern std::vector<std::unique_ptr<GAMEMSG_PLAYERCOMMAND>> g_aPlayerCommand;
