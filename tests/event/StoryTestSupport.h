// The story tests' world: the event world with the real command runner, in the
// headless driver with virtual time and scripted mouse and keyboard, a test board
// on the screen stack that is also the event window, the talk and choice dialogs
// set up, and writers of the pictures and animations the story shows. A script
// sees the top screen before every frame, modal runs included.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EventTestSupport.h"
#include "app/EndScreens.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "services/GameMessageBox.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "event/ChooseDialog.h"
#include "event/CommandRunner.h"
#include "event/PictureDialogs.h"
#include "event/SceneExchange.h"
#include "data/StoryServices.h"
#include "event/TalkDialog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "ui/DXMessageBox.h"
#include "services/WorkSkillEffect.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"

namespace storytest {

// How many of the item the player holds, over all bags.
inline int ItemCount(int id) {
  int n = 0;
  for (const CUnitBag& bag : g_MainNpc.m_aBag)
    for (int i = 0; i < std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES); ++i)
      if (bag.m_aEntry[i].m_nId == id) n += bag.m_aEntry[i].m_nCount;
  return n;
}


constexpr int kSpace = 57;

// The main board as far as the story needs one: it fills the screen with its
// colour and keeps the notifications that reach it, the status refreshes, the
// fights it is asked for (ending with a scripted code) and the new games.
class TestBoard : public CMainProc {
 public:
  void UpdateStatus() override { ++m_nStatusUpdates; }
  int Fight(int index) override {
    m_aFought.push_back(index);
    return m_nFightResult;
  }
  void NewGame(int bContinue) override { m_aNewGame.push_back(bContinue); }
  int Draw() override {
    if (!m_bVisible || IsRectEmpty(&g_rcDirty)) return 0;
    g_lpDD->FillBackBuf(&g_rcDirty, plat::PixelFormat::Rgb565().FromColor(m_crColour));
    return 0;
  }
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    m_aMessage.push_back(*pMsg);
    return TRUE;
  }
  COLORREF m_crColour = RGB(0, 0, 255);
  std::vector<UINT> m_aMessage;
  int m_nStatusUpdates = 0;
  int m_nFightResult = 2;
  std::vector<int> m_aFought;
  std::vector<int> m_aNewGame;
};

inline std::uint16_t Pixel(COLORREF c) { return plat::PixelFormat::Rgb565().FromColor(c); }

class StoryWorld : public eventtest::EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    m_pRecorder.reset();  // the real runner
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    m_pInput->Create(TRUE, TRUE);
    m_pDriver->SetBeforeFrame([this](int) { Step(); });
    g_DialogList.Push(&m_Board, FALSE);
    g_pMainProc = &m_Board;
    g_pEventWnd = &m_Board;
    g_MainNpc.SetName("Hero");
    SkipNewPlayerHelp();
    g_docGame.m_strSrcDisk.clear();
    InitEventSystem();
    ClearLogs();
  }
  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    g_TalkDialog.ClearContents();
    g_TalkDialog.SetNotifyWnd(nullptr);
    g_ChooseDialog.SetNotifyWnd(nullptr);
    delete g_pEventBackground;
    g_pEventBackground = nullptr;
    delete g_pSceneBitmap;
    g_pSceneBitmap = nullptr;
    g_bEventReplay = 0;
    g_nGameEnd = 0;
    g_strPendingPass.clear();
    g_bApologyOffered = 0;
    g_pMainProc = nullptr;
    g_pEventWnd = nullptr;
    g_pCurGridDlg = nullptr;
    g_apNpcData.clear();
    g_AllEventPool.m_PhoneBook.m_apPhoneData.clear();
    ClearLogs();
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    m_pDriver.reset();
    EventWorld::TearDown();
  }
  static void ClearLogs() {
    ShownMessages().clear();
    SetMessageAnswer(6);
    ShownToolEffects().clear();
    WorkSkillEffectCalls().clear();
    SetWorkSkillEffectResults({});
    plat::ClearMessageBoxLog();
  }

  // The board the stories run on does not show a new player's help viewer (a new
  // game asks for it at the board's next input).
  static void SkipNewPlayerHelp() { g_MainNpc.m_bShowHelp = 0; }
  // Before every frame: how many frames the top screen has been on top, then the
  // test's script.
  void Step() {
    C_BaseWnd* top = g_DialogList.GetTop();
    m_nTopAge = top == m_pLastTop ? m_nTopAge + 1 : 0;
    m_pLastTop = top;
    if (m_Script) m_Script(top, m_nTopAge);
  }
  // Called each frame a talk is on top: a key pressed on one frame and released on
  // the next (the talk goes on at the release), then two quiet frames, so that a
  // talk that follows at once starts with the key up. (A dialog run again shows
  // no new top screen, so these go by the frames they are called in.)
  void TapKey(int key = kSpace) {
    const int phase = m_nKeyPhase++ % 4;
    if (phase == 0) m_pDevices->PressKey(key);
    if (phase == 1) m_pDevices->ReleaseKey(key);
  }
  // Called each frame a choice is on top: clicks the middle of choice k, then
  // waits two frames.
  void ClickChoice(int k) {
    if (m_nClickPhase++ % 3 != 0) return;
    const C_DXStaticText& label = *g_ChooseDialog.GetLabels()[static_cast<std::size_t>(k)];
    m_pDevices->Click(label.GetX() + label.m_nWidth / 2, label.GetY() + label.m_nHeight / 2);
  }

  // Pictures and animations under the scratch folder.
  void WriteBmp(const std::string& rel, int width, int height, COLORREF colour) const {
    fixtures::WriteHostFile(m_Dir.Host(rel),
                            fixtures::BmpDirect(width, height, 24, std::vector<COLORREF>(width * height, colour)));
  }
  // A frame file of `frames` frames of one colour.
  void WriteTgl(const std::string& rel, int width, int height, int frames) const {
    std::vector<fixtures::ArgbPicture> pictures(frames, fixtures::ArgbPicture::Filled(width, height, 0xFF20A040));
    fixtures::WriteHostFile(m_Dir.Host(rel), fixtures::Tgl(fixtures::TglFromPictures(pictures)));
  }
  void WriteFlk(const std::string& rel, int width, int height, int frames) const {
    std::vector<std::vector<std::uint16_t>> pictures(frames, std::vector<std::uint16_t>(width * height, 0x1234));
    fixtures::WriteHostFile(m_Dir.Host(rel), fixtures::Flk(fixtures::FlkFromPictures(width, height, pictures, 0)));
  }
  // The pictures of the game's message box, with the source-disk box's retry button.
  void WriteMessageBoxPictures() const {
    std::vector<COLORREF> pixels(300 * 150, RGB(40, 60, 200));
    pixels[0] = RGB(255, 0, 255);
    fixtures::WriteHostFile(m_Dir.Host("uidata/pvd/modulate_card/dialog_ui/ditu.bmp"),
                            fixtures::BmpDirect(300, 150, 24, pixels));
    WriteTgl("uidata/pvd/modulate_card/dialog_ui/icon-quxiao.tgl", 90, 60, 1);
    WriteTgl("UIData/trw/icon-chongshi.tgl", 90, 60, 1);
  }
  // Called each frame a message box is on top: moves onto its OK (0) or Cancel (1)
  // button, presses and releases the left button there, then waits a frame. A run
  // of the box takes kBoxPhases frames.
  static constexpr int kBoxPhases = 4;
  void AnswerBox(CDXMessageBox& box, int button) {
    const int phase = m_nBoxPhase++ % kBoxPhases;
    const C_BaseWnd* b = box.GetAddedControl(button);
    if (phase == 0) m_pDevices->Move(b->GetX() + b->m_nWidth / 2, b->GetY() + 5);
    if (phase == 1) m_pDevices->Press();
    if (phase == 2) m_pDevices->Release();
  }
  // The frame files the talk and choice dialogs load.
  void WriteDialogFrames() const {
    WriteTgl("UIData/pvd/comm_dialog/duihuakuang.tgl", 760, 130, 1);
    WriteFlk("UIData/zoq/push.flk", 20, 20, 2);
  }

  std::uint16_t BackPixel(int x, int y) { return m_pDriver->BackBuffer().Row(y)[x]; }
  std::uint16_t ScreenPixel(int x, int y) { return m_pDriver->CapturePrimary()->Row(y)[x]; }

  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  TestBoard m_Board;
  std::function<void(C_BaseWnd* top, int age)> m_Script;
  C_BaseWnd* m_pLastTop = nullptr;
  int m_nTopAge = 0;
  int m_nKeyPhase = 0;
  int m_nClickPhase = 0;
  int m_nBoxPhase = 0;
};

template <class T>
T* As(C_BaseWnd* w) {
  return dynamic_cast<T*>(w);
}

}  // namespace storytest
