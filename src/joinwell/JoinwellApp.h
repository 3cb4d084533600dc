// CJoinwellApp, the registration program's application object: one copy per game
// folder, the network terms, the two-page wizard, and at the end the running
// game's window brought to the front. The program runs on the engine in a window
// of its own, over a plain backdrop; its loop hands the window's events, the typed
// characters, the due timers and the posted messages (the window's key messages,
// the transport's MSG_NET to the basic-data page) to their receivers, then runs one
// frame of the dialogs. It keeps no log.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <string>

#include "platform/SingleInstance.h"
#include "platform/Sync.h"
#include "platform/WinTypes.h"

class CJoinwellDlg;
class C_DXBitmap;

class CJoinwellApp {
 public:
  struct Options {
    std::string gameDir;  // --game DIR (empty: ZR5_GAME_DIR, else the current folder)
    bool headless = false;
    long frames = -1;     // headless: frames to run before the window closes (-1: no end)
  };

  CJoinwellApp();
  ~CJoinwellApp();
  void SetOptions(Options options) { m_Options = std::move(options); }
  const Options& GetOptions() const { return m_Options; }

  // The whole program; its exit status (0, also for a second copy; 1 when the
  // game folder or the window cannot be had).
  int Run();

  // The open basic-data page while the wizard runs (for the tests).
  CJoinwellDlg* GetMainPage() const { return m_pMainPage; }
  bool IsSecondInstance() const { return m_bSecondInstance; }
  // Called before every frame (the tests' scripted player).
  void SetFrameHook(std::function<void()> hook) { m_FrameHook = std::move(hook); }
  // The name of the program's single-instance lock in a game folder.
  static std::string InstanceName(const std::string& programDir);

  // Keys by their VK codes.
  using KeySet = std::bitset<256>;
  // The keys held down now.
  static KeySet KeysDown();
  // A message box closed: the keys pressed while it showed and still held (the one
  // that closed it among them) are held back until they are released; their
  // repeats, their release and the characters typed meanwhile do not reach the page
  // behind the box (Enter would press its default button again).
  static void HoldBackKeysPressedSince(const KeySet& before);

 private:
  bool OpenWindow();
  void CloseWindow();
  void RunWizard();
  static void IdleFrame();
  void Frame();
  void DispatchPosted();
  // True when a posted key message is one of a key held back (dropped then).
  bool HoldsBack(const plat::QueuedMessage& msg);
  void ForgetReleasedKeys();

  Options m_Options;
  plat::SingleInstance m_Instance;
  // The window behind every page: the bottom screen, so that what a closed page or
  // box covered is painted again.
  std::unique_ptr<C_DXBitmap> m_pBackdrop;
  bool m_bSecondInstance = false;
  CJoinwellDlg* m_pMainPage = nullptr;
  long m_nFrames = 0;
  std::function<void()> m_FrameHook;
  KeySet m_HeldBack;
};

extern CJoinwellApp theJoinwellApp;
