// CDXFightDlgBG: the scenery behind a card battle. One full-screen picture of a
// scene and the scene's looping FLK animations over it, chosen by the scene's name
// or, for an empty name, at random by the kind of pass the player is in. The
// battle screen owns one for the run, draws it before everything else and loads a
// scene before each battle; asking for the loaded scene again keeps it running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"

// The folder of every scene: each scene is a sub-folder named after it.
inline constexpr const char* g_strFightBGFolder = "data\\trw\\fight\\bg\\";

class CDXFightDlgBG : public C_BaseWnd {
 public:
  static constexpr int kScenes = 14;
  static constexpr int kNoScene = -2;
  enum : int { SCENE_HAIBIAN01 = 0, SCENE_JIEDAO01 = 2, SCENE_JIEDAO02 = 3, SCENE_SHAMO01 = 8, SCENE_SHAMO02 = 9,
               SCENE_SHANDONG = 12, SCENE_BOSS = 13 };

  CDXFightDlgBG();
  ~CDXFightDlgBG() override;

  void Update(int* pElapsedMs) override;
  int Draw() override;

  // Loads the scene of a name (empty: a random one for the player's pass). 1.
  int Load(const std::string& name);
  // The scene a name asks for: its index in the table (a name not in the table
  // writes a run-log line and gives scene 0), a random draw for an empty name.
  static int ChooseScene(const std::string& name);
  static const char* SceneName(int scene);

  int GetScene() const { return m_nScene; }
  const std::string& GetFolder() const { return m_strFolder; }
  C_DXBitmap& Background() { return m_bmpBackground; }
  int GetAnimationCount() const { return static_cast<int>(m_aAnimations.size()); }
  C_DXFlic& Animation(int i) { return *m_aAnimations[static_cast<std::size_t>(i)]; }

 private:
  std::string m_strFolder;
  C_DXBitmap m_bmpBackground;
  std::vector<std::unique_ptr<C_DXFlic>> m_aAnimations;
  int m_nScene = kNoScene;
};
