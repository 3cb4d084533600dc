// The title screen's test world: the screens' world with the shell's loading
// pictures, a pass table of one pass, the game tables counted as loaded, a main
// board stand-in made on demand, and titles made as start-up makes them (the
// bottom screen). Every fade that runs is recorded as {panel, direction}.
#pragma once

#include <memory>

#include "ScreenTestSupport.h"
#include "app/FirstUI.h"
#include "app/ShellServices.h"
#include "app/TransformTransparence.h"
#include "data/GameData.h"
#include "data/MainNpcData.h"
#include "event/SceneData.h"
#include "fixtures/AviWriter.h"
#include "fixtures/ShellWorld.h"
#include "platform/Surface.h"

namespace titletest {

class TitleWorld : public screentest::ScreenWorld {
 protected:
  TitleWorld() {
    fixtures::WriteShellWorld(folder.Path().string(), {.languageDll = false});
    m_bGameDataLoaded = g_bGameDataLoaded;
    g_bGameDataLoaded = 1;
    m_aPass = g_aPass;
    CPass pass;
    pass.m_strPass = "Harbour";
    g_aPass = {pass};
    m_Script = [this](C_BaseWnd* top, int age) {
      if (auto* fade = screentest::As<CTransform_Transparence>(top); fade && age == 0) RecordFade(*fade);
      if (m_Observe) m_Observe(top, age);
    };
  }
  ~TitleWorld() override {
    m_Script = nullptr;
    DeleteTitle();
    delete g_pMainProc;
    g_pMainProc = nullptr;
    g_aPass = m_aPass;
    g_bGameDataLoaded = m_bGameDataLoaded;
  }

  // A new title as the bottom screen (the one before it goes).
  C_First_UI& Make() {
    DeleteTitle();
    m_pTitle = new C_First_UI;
    EXPECT_EQ(m_pTitle->Create(0, nullptr, 0, 0), 1);
    g_DialogList.m_List.clear();
    g_DialogList.Push(m_pTitle, FALSE);
    return *m_pTitle;
  }
  // Whether the title is still on the screen stack (the switch to the board
  // deletes it).
  bool TitleListed() const {
    for (C_BaseWnd* w : g_DialogList.m_List)
      if (w == m_pTitle) return true;
    return false;
  }
  void DeleteTitle() {
    if (m_pTitle && TitleListed()) {
      g_DialogList.Remove(m_pTitle);
      delete m_pTitle;
    }
    m_pTitle = nullptr;
  }

  void RecordFade(const CTransform_Transparence& fade) {
    for (int p = 0; p < C_First_UI::PANELS; ++p)
      if (m_pTitle && fade.m_pBitmap == &m_pTitle->m_aSnapshot[p]) m_aFades.push_back({p, fade.m_nDirection});
  }

  // A short video of one colour under "avi".
  void WriteVideo(const std::string& name, COLORREF colour) {
    fixtures::AviLayout l;
    l.frames = {fixtures::SolidFrame(l.width, l.height, colour), fixtures::SolidFrame(l.width, l.height, colour)};
    folder.Write("avi/" + name, fixtures::WriteAvi(l));
  }
  static std::uint16_t PixelOf(COLORREF c) { return plat::PixelFormat::Rgb565().FromColor(c); }
  static std::uint16_t PixelOfArgb(std::uint32_t argb) {
    return PixelOf(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  }

  C_First_UI* m_pTitle = nullptr;
  std::vector<std::pair<int, int>> m_aFades;
  std::function<void(C_BaseWnd* top, int age)> m_Observe;
  int m_bGameDataLoaded = 0;
  std::vector<CPass> m_aPass;
};

}  // namespace titletest
