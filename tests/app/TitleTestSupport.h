// The title screen's test world: the screens' world with the shell's loading
// pictures, a pass table of one pass on a small board, the game tables counted as loaded, a main
// board stand-in made on demand, and titles made as start-up makes them (the
// bottom screen). Every fade that runs is recorded as {panel, direction}.
#pragma once

#include <memory>

#include "support/ScreenWorld.h"
#include "app/FirstUI.h"
#include "services/BeginData.h"
#include "app/BoardPopups.h"
#include "services/HelpShow.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/TransformTransparence.h"
#include "data/GameData.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/SceneData.h"
#include "fixtures/AviWriter.h"
#include "fixtures/MapFiles.h"
#include "platform/Files.h"
#include "platform/Surface.h"

namespace titletest {

class TitleWorld : public screentest::ScreenWorld {
 protected:
  TitleWorld() {
    m_bGameDataLoaded = g_bGameDataLoaded;
    g_bGameDataLoaded = 1;
    m_aPass = g_aPass;
    // The pass's board: a small map with a start square, for the game that starts,
    // in the world's folder as the program folder (where the map folder lies).
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    const fixtures::BoardFiles board = fixtures::DefaultBoard();
    fixtures::WriteBoardFiles(folder.Path().string(), board);
    CPass pass;
    pass.m_strPass = "Harbour";
    pass.m_strMapFile = board.mapName;
    g_aPass = {pass};
    m_Script = [this](C_BaseWnd* top, int age) {
      // A fade starts with no time elapsed (two such frames at most, the first of
      // a run taking no time); fades one after the other may share an address.
      if (auto* fade = screentest::As<CTransform_Transparence>(top)) {
        if (fade->m_nElapsed == 0 && !(top == m_pLastFade && m_nLastFadeElapsed == 0)) RecordFade(*fade);
        m_pLastFade = top;
        m_nLastFadeElapsed = fade->m_nElapsed;
      } else {
        m_pLastFade = nullptr;
      }
      // Boxes (a missing video's request for the source disk among them) are
      // answered in cycles of 8 frames.
      if (screentest::As<CDXMessageBox>(top))
        AnswerBox(top, m_nBoxFrames++ % 8, m_nBoxAnswer);
      else
        m_nBoxFrames = 0;
      // The stage information and the help viewer, which the board shows after a
      // game started or loaded, close with a right click.
      if (screentest::As<CDialogActInfor>(top) || screentest::As<CDXHelpShow>(top)) ClickStep(age, 400, 300, 1);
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
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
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
  // Two 16-bit pixels alike but for one step of rounding per channel.
  static bool Alike(std::uint16_t a, std::uint16_t b) {
    const auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
    return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
  }
  static std::uint16_t PixelOfArgb(std::uint32_t argb) {
    return PixelOf(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  }

  C_First_UI* m_pTitle = nullptr;
  std::vector<std::pair<int, int>> m_aFades;
  std::function<void(C_BaseWnd* top, int age)> m_Observe;
  int m_nBoxAnswer = 7;  // Cancel, or OK for a box without buttons
  int m_nBoxFrames = 0;
  C_BaseWnd* m_pLastFade = nullptr;
  int m_nLastFadeElapsed = 0;
  int m_bGameDataLoaded = 0;
  std::vector<CPass> m_aPass;
  std::string m_strSavedProgramDir = plat::ProgramDir();
};

}  // namespace titletest
