/*
 * Picks a battle scene and shows it as a still background picture with looping animations on top.
 * Load turns a scene name, or an empty name plus the current pass type, into a row of the scene
 * table, and builds the picture and animations from that row's folder. Update and Draw then work
 * on whatever the last Load left in place. The scene index is remembered, so loading the scene
 * already shown changes nothing.
 */
#include "battle/screen/FightDlgBG.h"

#include <cstdio>

#include "data/MainNpcData.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"

namespace {

// Each scene's animation files: a format of the scene folder and a running number
// from 1, how many, and where each stands.
struct SceneRow {
  const char* name;
  // Null only where count is 0, so the load loop never hands a null format to snprintf.
  const char* format;
  int count;
  // Screen positions by file number less one; a row can hold nine at most.
  POINT at[9];
};
// The row index is the scene number, so the order must match the SCENE_ constants that RandomScene
// returns.
constexpr SceneRow kSceneTable[CDXFightDlgBG::kScenes] = {
    {"haibian01", "%sh0%d.flk", 3, {{0, 0}, {451, 263}, {719, 360}}},
    {"haibian02", "%sh0%d.flk", 5, {{0, 15}, {528, 144}, {640, 48}, {558, 178}, {641, 197}}},
    {"jiedao01", "%sj0%d.flk", 5, {{0, 0}, {166, 131}, {592, 0}, {772, 209}, {592, 260}}},
    {"jiedao02", "%sj0%d.flk", 9,
     {{0, 18}, {0, 235}, {32, 302}, {282, 246}, {222, 57}, {438, 143}, {540, 100}, {608, 28}, {295, 150}}},
    {"milin01", "%sm01.flk", 1, {{260, 0}}},
    {"milin02", "%sm0%d.flk", 3, {{28, 92}, {240, 175}, {400, 110}}},
    {"pingyuan01", nullptr, 0, {}},
    {"pingyuan02", "%sp0%d.flk", 2, {{0, 27}, {529, 0}}},
    {"shamo01", "%ss0%d.flk", 5, {{0, 140}, {134, 313}, {0, 420}, {550, 190}, {635, 344}}},
    {"shamo02", "%ss0%d.flk", 4, {{0, 303}, {390, 304}, {490, 293}, {490, 445}}},
    {"shanding01", "%ss0%d.flk", 1, {{587, 0}}},
    {"shanding02", "%ss0%d.flk", 4, {{0, 405}, {210, 270}, {465, 236}, {620, 293}}},
    {"shandong", nullptr, 0, {}},
    {"boss", nullptr, 0, {}},
};

// The draw of any pass: never the street, desert, cave or boss scenes.
constexpr int kGeneralScenes[8] = {0, 1, 4, 5, 6, 7, 10, 11};

int GeneralDraw() { return kGeneralScenes[plat::rand() % 8]; }

// Some pass types favour their own scenes and otherwise fall through to a second, general draw.
// For pass 0, r = 7 gives 7 % 3 = 1, the scene after SCENE_JIEDAO01, while r = 8 gives 2 and goes
// to GeneralDraw.
int RandomScene(int pass) {
  const int r = plat::rand();
  switch (pass) {
    case 0:
    case 2:
      if (r % 3 != 2) return CDXFightDlgBG::SCENE_JIEDAO01 + r % 3;
      break;
    case 1:
    case 3:
    case 23:
      if (r % 2 == 0) return CDXFightDlgBG::SCENE_SHANDONG;
      break;
    case 22:
      if (r % 3 != 2) return CDXFightDlgBG::SCENE_SHAMO01 + r % 3;
      break;
    default:
      return kGeneralScenes[r % 8];
  }
  return GeneralDraw();
}

}  // namespace

CDXFightDlgBG::CDXFightDlgBG() = default;

CDXFightDlgBG::~CDXFightDlgBG() = default;

const char* CDXFightDlgBG::SceneName(int scene) {
  return scene >= 0 && scene < kScenes ? kSceneTable[scene].name : "";
}

// An unknown name is logged and replaced by the first beach scene, so the result is a usable table
// index.
int CDXFightDlgBG::ChooseScene(const std::string& name) {
  if (name.empty()) return RandomScene(g_MainNpc.m_nPassType);
  for (int i = 0; i < kScenes; ++i)
    if (name == kSceneTable[i].name) return i;
  char line[400];
  std::snprintf(line, sizeof line, "Fight bg File name(%s) error!", name.c_str());
  WriteRunLogLine(line);
  return SCENE_HAIBIAN01;
}

int CDXFightDlgBG::Load(const std::string& name) {
  const int scene = ChooseScene(name);
  // Returning here keeps the running animations from being reloaded and restarted.
  if (scene == m_nScene) {
    if (m_strFolder.empty()) {
      char line[600];
      std::snprintf(line, sizeof line, "error1:Fight bg file is %s,nWhichBG = %d,strTemp = %s", m_strFolder.c_str(),
                    scene, name.c_str());
      WriteRunLogLine(line);
    }
    return 1;
  }
  const SceneRow& row = kSceneTable[scene];
  m_strFolder = std::string(g_strFightBGFolder) + row.name + "\\";
  m_aAnimations.clear();
  m_bmpBackground.Create((m_strFolder + "beijing.bmp").c_str(), 0, 0, FALSE);
  m_bmpBackground.Show(TRUE);
  // A picture that fails to load is only logged; the animations still load and the result is still
  // 1.
  if (!m_bmpBackground.m_bCreated) {
    char line[400];
    std::snprintf(line, sizeof line, "Fight bg file is %s", m_strFolder.c_str());
    WriteRunLogLine(line);
  }
  for (int i = 0; i < row.count; ++i) {
    char file[300];
    // Files count from 1, so i = 0 gives "h01.flk" for a "%sh0%d.flk" row. A format without %d
    // ignores the extra number.
    std::snprintf(file, sizeof file, row.format, m_strFolder.c_str(), i + 1);
    auto anim = std::make_unique<C_DXFlic>();
    anim->Load(file, FALSE);
    anim->MoveTo(row.at[i].x, row.at[i].y, FALSE);
    m_aAnimations.push_back(std::move(anim));
  }
  m_nScene = scene;
  for (auto& anim : m_aAnimations) {
    anim->SetPlayFlags(IMAGELIST_LOOP);
    anim->Play();
  }
  return 1;
}

void CDXFightDlgBG::Update(int* pElapsedMs) {
  for (auto& anim : m_aAnimations) anim->Update(pElapsedMs);
}

int CDXFightDlgBG::Draw() {
  // The background goes first because it would cover the animations; later table entries are drawn
  // over earlier ones.
  m_bmpBackground.Draw();
  for (auto& anim : m_aAnimations) anim->Draw();
  return 0;
}
