// A widget world for the character screens' popups: the headless display and
// input with the popups' art in the game folder, the game tables, and the shared
// sounds the popups play through.
#pragma once

#include <cstdlib>
#include <functional>

#include "support/WidgetWorld.h"
#include "services/BeginData.h"
#include "data/ZR5Data.h"
#include "engine/DXSound.h"
#include "fixtures/CharacterArt.h"
#include "fixtures/GameTables.h"

namespace screentest {

class PopupWorld : public widgettest::WidgetWorld {
 protected:
  PopupWorld() {
    fixtures::WriteCharacterArt(folder.Path().string(), 40);
    fixtures::GameTableSizes sizes;
    sizes.workSkills = 45;  // the skills with buttons and amounts go up to 43
    fixtures::FillTables(g_ZR5Data, sizes);
    g_pSoundJtyyxcs01 = &m_PropertySound;
    g_pSoundYzdjgw = &m_EffectSound;
  }
  ~PopupWorld() override {
    driver.SetBeforeFrame(nullptr);
    g_pSoundJtyyxcs01 = nullptr;
    g_pSoundYzdjgw = nullptr;
    g_ZR5Data.FreeAll();
  }

  // Runs `show` (which runs a popup modally) with `step` before each of its frames
  // (n counts them from 0); returns the result and how many frames it took.
  std::pair<int, int> Run(const std::function<int()>& show, const std::function<void(int n)>& step = nullptr) {
    const int start = driver.FramesRun();
    driver.SetBeforeFrame([&, start](int frame) {
      if (step) step(frame - start);
    });
    const int result = show();
    driver.SetBeforeFrame(nullptr);
    const int frames = driver.FramesRun() - start;
    devices.Release(0);
    for (int k : {0x39, 0x1C}) devices.ReleaseKey(k);
    Settle();
    return {result, frames};
  }
  std::uint16_t Colour(COLORREF c) { return driver.BackBuffer().Format().FromColor(c); }
  // Whether a 5-6-5 pixel shows about that colour (frame files come through a
  // conversion of their own).
  static bool Near(std::uint16_t px, COLORREF c) {
    const int r = (px >> 11) << 3, g = ((px >> 5) & 63) << 2, b = (px & 31) << 3;
    return std::abs(r - GetRValue(c)) < 24 && std::abs(g - GetGValue(c)) < 24 && std::abs(b - GetBValue(c)) < 24;
  }

  C_DXSoundBuffer m_PropertySound;
  C_DXSoundBuffer m_EffectSound;
};

}  // namespace screentest
