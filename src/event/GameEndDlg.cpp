/*
 * Plays one heroine's ending as a chain of modal text dialogs joined by screen transitions. Load
 * has to run before Play, since it fills the scene lists that Play walks; with an empty list only
 * the introduction is shown. Play carries a capture of the screen from one dialog to the next, as
 * the picture the following transition starts from.
 */
#include "event/GameEndDlg.h"

#include <cstdio>
#include <memory>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/DibBmp.h"
#include "event/PlayTextDlg.h"
#include "event/SceneChange.h"
#include "event/SceneExchange.h"

namespace {

constexpr UINT kIntroText = 577;
constexpr int kChangeEffect = 3, kRevealEffect = 7, kEffectStepMs = 100;
constexpr int kBar = 70;

// The value of a key after a section, cut to `limit` bytes; false when the reader
// finds none.
bool Value(CIniFile& ini, const char* section, const char* key, int limit, std::string& out) {
  // One byte more than the limit, so that a terminator after a full-length value still fits.
  std::string buffer(static_cast<std::size_t>(limit) + 1, '\0');
  const int n = ini.GetString(section, key, buffer.data(), limit);
  if (n < 0) return false;
  out.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

// Heroines in the order a tie is settled, with their place in the scene lists.
struct Heroine {
  int param;
  int list;
};
constexpr Heroine kTieOrder[CGameEndDlg::kHeroines] = {
    {PARAM_AFFECTION_A, 0}, {PARAM_AFFECTION_D, 3}, {PARAM_AFFECTION_C, 2}, {PARAM_AFFECTION_B, 1}};

}  // namespace

CGameEndDlg::~CGameEndDlg() = default;

int CGameEndDlg::Load() {
  CIniFile ini;
  if (!ini.Load(MakeDataPath("data\\event", "girlend.ini").c_str())) return 1;
  for (int heroine = 0; heroine < kHeroines; ++heroine) {
    char section[32];
    std::snprintf(section, sizeof section, "[NPCEND%d]", heroine + 1);
    for (int k = 1;; ++k) {
      const std::string bmpKey = "BMP" + std::to_string(k), textKey = "DISCRIBE" + std::to_string(k);
      scene s;
      // Scenes are numbered from 1 without gaps: the first missing or empty picture ends the
      // heroine's list, so BMP4 is not read when BMP3 is absent. A missing description only leaves
      // the text empty.
      if (!Value(ini, section, bmpKey.c_str(), 259, s.m_strBmp) || s.m_strBmp.empty()) break;
      Value(ini, section, textKey.c_str(), 4095, s.m_strDescribe);
      m_aScene[heroine].push_back(std::move(s));
    }
  }
  return 1;
}

int CGameEndDlg::ChooseHeroine() {
  int best = kTieOrder[0].list, most = *g_MainNpc.GetParam(kTieOrder[0].param);
  for (const Heroine& h : kTieOrder) {
    const int affection = *g_MainNpc.GetParam(h.param);
    // Strictly greater, so the earlier entry keeps a tie: with A 10, D 30, C 30 and B 5, D
    // replaces A, C does not replace D, and the result is 3.
    if (affection > most) {
      most = affection;
      best = h.list;
    }
  }
  return best;
}

void CGameEndDlg::Play() {
  ShowMouseCursor(FALSE);
  std::unique_ptr<C_DibBmp> capture(CaptureScreen());

  {
    CPlayTextDlg intro;
    intro.Load(MakeDataName(kFolder, "black.bmp"), LoadResString(kIntroText), 1);
    intro.SetScroll(POINT{100, 100}, RECT{100, 100, 700, 600}, FALSE, FALSE);
    C_DXBitmap* background = intro.GetBackground();
    if (capture && background && background->GetBmp())
      RunSceneExchange(nullptr, capture.get(), background->GetBmp(), kChangeEffect, kEffectStepMs);
    intro.DoModal();
  }
  capture.reset(CaptureScreen());

  // Points into m_aScene, so that list must not change while the loop runs.
  const std::string* previous = nullptr;
  for (const scene& s : m_aScene[ChooseHeroine()]) {
    const std::string path = MakeDataName(kFolder, s.m_strBmp);
    CPlayTextDlg dlg;
    dlg.Load(path, s.m_strDescribe, 0);
    // The text starts at y 600 and is confined to the bottom bar, from 600 - 70 = 530 down to 600.
    dlg.SetScroll(POINT{0, 600}, RECT{0, 600 - kBar, 800, 600}, TRUE, TRUE);
    // Consecutive scenes that share a picture follow each other without a transition.
    if (!previous || *previous != s.m_strBmp) {
      // The scene's picture as the dialog shows it, between its bars.
      C_DXBitmap* background = dlg.GetBackground();
      if (background && background->GetBmp() && background->GetBmp()->GetSurface()) {
        RunSceneExchange(nullptr, capture.get(), background->GetBmp(), kChangeEffect, kEffectStepMs);
        capture.reset(CaptureScreen());
        // The squeeze shows only its source; the transition still asks for a target.
        RunSceneExchange(nullptr, capture.get(), capture.get(), kRevealEffect, kEffectStepMs);
      }
    }
    dlg.DoModal();
    capture.reset(CaptureScreen());
    previous = &s.m_strBmp;
  }
  capture.reset();
  ShowMouseCursor(TRUE);
}
