// CGameEndDlg: the ending of the heroine the player is closest to. An introduction
// text on a black screen, then her scenes from "data\event\girlend.ini", each a
// picture letterboxed between two bars with its description scrolling up through
// the bottom bar. It is a plain object that runs the story's picture dialogs:
//
//   CGameEndDlg ending;
//   ending.Load();
//   ending.Play();
#pragma once

#include <string>
#include <vector>

class CGameEndDlg {
 public:
  static constexpr const char* kFolder = "data\\EVENT\\data\\GirlEnd";
  static constexpr int kHeroines = 4;

  struct scene {
    std::string m_strBmp;       // under kFolder
    std::string m_strDescribe;
  };
  struct npcending {
    std::vector<scene> m_aScene[kHeroines];
  };

  virtual ~CGameEndDlg();

  // Appends the scenes of the file's sections [NPCEND1] to [NPCEND4] (heroines A,
  // B, C, D); a missing file leaves the lists as they were. 1.
  int Load();
  void Play();
  // The heroine whose scenes play: the highest affection, the first of A, D, C, B
  // on a tie; 0 A, 1 B, 2 C, 3 D.
  static int ChooseHeroine();

  npcending m_aEnding[kHeroines];  // not used
  std::vector<npcending> m_aEndingList;  // not used
  std::vector<scene> m_aScene[kHeroines];
};
