// The scene tables of the story, read once per run from the data files beside the
// program: the passes and hidden passes, the square-type names, the walk table, the
// switch names, the people (see People.h), the hearsay kinds' names and the event
// backgrounds. They stay in memory, read-only, until the program ends.
#pragma once

#include <string>
#include <vector>

// One pass: a chapter of the board game.
struct CPass {
  std::string m_strPass;        // the name events, saves and the board find it by
  std::string m_strMapFile;     // board map, under "mapData"
  std::string m_strSoundFile;   // music, under "sound\music"
  std::string m_strFightMusic;  // battle music, under "sound\music"
  std::string m_strEventFile;   // the folder of its event files
  int m_nPassType = 0;          // section number in "map.ini", the "ID" in "hide.ini"
  std::vector<std::string> m_astrFightBG;  // battle background scene names
};

// One entry of the walk table: the square map and music of a square type in a pass.
struct CGridFile {
  std::string m_strPass;
  std::string m_strGridName;
  std::string m_strMapName;
  std::string m_strSoundName;
};

// The folder of the event backgrounds.
inline constexpr const char* kEventBackgroundFolder = "Data\\event\\data\\beijing";

// One event background: a picture under "Data\event\data\beijing" and its description.
struct CBackground {
  std::string m_strBmp;
  std::string m_strIntruction;
};

extern CPass g_CurPass;                       // the pass being entered (set by the board)
extern std::vector<CPass> g_aPass;            // "map.ini", in section order
extern std::vector<CPass> g_aHidePass;        // "hide.ini", in section order
extern std::vector<std::string> g_aGridName;  // square type n's name
extern std::vector<CGridFile> g_aWalkInfo;
extern std::vector<std::string> g_aSwitchName;  // switch n's name ("switch.ini" line n)
extern std::vector<CBackground> g_aBackground;

// The pass named name (exact text), looked up in the hidden passes first and then in
// the passes, or the other way round; null when it is in neither.
const CPass* FindPassByName(const std::string& name, bool hiddenFirst = true);
// The number of the pass named name (hidden passes first); -1 when it is in neither.
int FindPassNumber(const std::string& name);
// A pass name as the player sees it: without its trailing "4" characters.
std::string PassDisplayName(std::string name);

// Reads the scene data files in order (passes, square names, walk table, switch
// names, people, hearsay kinds, backgrounds), each table replacing what it held.
// A file that cannot be read leaves its table empty; the square names and the walk
// table say so in the run log. Returns 1 in every case.
int LoadZr5Information();
// Each step of LoadZr5Information alone, in its order (the people are People.h's
// LoadPeople): the pass tables, the square names, the walk table, the switch names,
// the hearsay kinds' names and the backgrounds.
void LoadPassTables();
void LoadGridNames();
void LoadWalkTable();
void LoadSwitchNames();
void LoadHearsayKinds();
void LoadBackgrounds();

// The decimal number at the start of a text, as the C library reads one: blanks
// skipped, an optional sign, then digits; 0 when there are none. Saturates at the
// ends of the int range.
int LeadingNumber(const std::string& text);
