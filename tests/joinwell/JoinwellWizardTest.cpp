// The registration program run headless in this process against the community
// server's double: the terms, the basic-data page's rules and name check (taken,
// silent with retry, free), the personal-data page's values, checks and face
// selector, and the account creation; then the game's window is asked to the front.
// A new user's run types into the fields with keys and clicks through the window's
// own key messages and mouse, and closed pages and boxes leave nothing on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "engine/ProgramFolder.h"
#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXTextEditer.h"
#include "engine/DXStaticText.h"
#include "engine/DirectDraw.h"
#include "fixtures/GifWriter.h"
#include "fixtures/JoinwellFiles.h"
#include "joinwell/GifPicture.h"
#include "joinwell/JoinwellApp.h"
#include "joinwell/JoinwellDlg.h"
#include "joinwell/JoinwellMessageBox.h"
#include "joinwell/JoinwellTemplates.h"
#include "joinwell/JoinwellText.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"
#include "platform/SingleInstance.h"
#include "platform/System.h"
#include "support/LinkedWorld.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/TextTyping.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"
#include "support/net/ServerDoubles.h"

namespace {

using nettest::CommunityServerDouble;

// A condition that waits a little real time while it does not hold: the double
// answers on its own thread while the virtual clock runs ahead.
std::function<bool()> Real(std::function<bool()> f) {
  return [f] {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  };
}

// How many of the program's boxes shown so far had that string.
int TimesShown(UINT id) {
  const std::string text = JoinwellString(id);
  return static_cast<int>(std::count(JoinwellShownMessages().begin(), JoinwellShownMessages().end(), text));
}
bool Shown(UINT id) { return TimesShown(id) > 0; }

CJoinwellMessageBox* ShownBox() {
  auto* box = support::Top<CJoinwellMessageBox>();
  return box && box->m_bVisible ? box : nullptr;
}

// Every message box of the program is answered as soon as it shows, with the next
// of the answers, else with its default button.
void AnswerBoxes(support::ScriptedPlayer& p, std::deque<int>& answers) {
  p.Whenever([] { return ShownBox() != nullptr; }, [&answers] {
    CJoinwellMessageBox* box = ShownBox();
    int id = box->DefaultAnswer();
    if (!answers.empty()) {
      id = answers.front();
      answers.pop_front();
    }
    box->Press(id);
  });
}

std::string Field(const std::vector<BYTE>& b, std::size_t at) { return reinterpret_cast<const char*>(&b[at]); }
// The bytes of the last account-creation request the server double received.
std::vector<BYTE> LastCreateRequest(const CommunityServerDouble& server) {
  std::vector<BYTE> create;
  for (const nettest::ServerRequest& r : server.Received())
    if (r.Type() == QEM_ACCOUNT_CREATE) create = r.bytes;
  return create;
}

// The script run on to the account's making: the creation request the server
// double received last.
std::vector<BYTE> RunUntilTheAccountIsMade(CJoinwellApp& app, support::ScriptedPlayer& p,
                                           const CommunityServerDouble& server) {
  p.Then("the account is made", Real([] { return Shown(IDS_JW_CREATED); }));
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
  return LastCreateRequest(server);
}

std::unique_ptr<plat::Surface> ShownFrame() { return g_lpDD->GetPresenter()->Capture(); }

// The pixels of a rectangle that differ between two frames, leaving out a part.
int ChangedPixels(const plat::Surface& before, const plat::Surface& after, const RECT& rc, const RECT& leftOut = {}) {
  int changed = 0;
  for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, before.Height()); ++y)
    for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, before.Width()); ++x) {
      const POINT pt{x, y};
      if (!PtInRect(&leftOut, pt) && before.Row(y)[x] != after.Row(y)[x]) ++changed;
    }
  return changed;
}

POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// A point of a field: at its left edge, or just behind the character boundary at
// byte `pos` of its text as it is laid out now.
POINT InField(C_DXTextEditer* edit, int pos = 0) {
  const RECT rc = *edit->GetRect();
  POINT at{};
  if (pos > 0) edit->GetLabel().GetTextInfo().GetCharPos(pos, &at);
  return POINT{rc.left + edit->GetScroll().x + at.x + 1, (rc.top + rc.bottom) / 2};
}

// The ink of a rectangle of a surface (its pixels that differ from the paper's),
// cut to the smallest rectangle round it: rows of '#' and '.'.
std::vector<std::string> Ink(const plat::Surface& s, const RECT& rc, std::uint16_t paper) {
  RECT box{rc.right, rc.bottom, rc.left, rc.top};
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (s.Row(y)[x] != paper) box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
  std::vector<std::string> rows;
  for (int y = box.top; y < box.bottom; ++y) {
    std::string row;
    for (int x = box.left; x < box.right; ++x) row += s.Row(y)[x] != paper ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The ink of a text as the platform draws it in a font.
std::vector<std::string> InkOfText(HFONT font, const std::string& text, const plat::PixelFormat& format) {
  plat::Surface s(64, 64, format);
  HDC dc = plat::CreateSurfaceDC(s);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 0, 0, text.data(), static_cast<int>(text.size()));
  DeleteDC(dc);
  return Ink(s, s.Bounds(), 0);
}

// The bands of rows of a rectangle of a surface that hold ink (pixels other than
// its commonest colour, the paper), top to bottom: one a line of text where the
// lines stand apart with a clear row between them.
int InkBands(const plat::Surface& s, const RECT& rc) {
  std::map<std::uint16_t, int> counts;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) ++counts[s.Row(y)[x]];
  std::uint16_t paper = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) std::tie(paper, most) = std::make_pair(colour, n);
  int bands = 0;
  bool inBand = false;
  for (int y = rc.top; y < rc.bottom; ++y) {
    bool ink = false;
    for (int x = rc.left; x < rc.right; ++x) ink = ink || s.Row(y)[x] != paper;
    bands += ink && !inBand;
    inBand = ink;
  }
  return bands;
}

// Key message flags: a first press, a repeat (the key was down), a release.
constexpr LPARAM kPressed = 1, kRepeated = 0x40000001, kReleased = static_cast<LPARAM>(0xC0000001u);

// A key pressed or released as the desktop delivers it, at once: the device's record
// and the window's key message.
void DesktopKey(int scanCode, bool down, LPARAM flags) {
  if (auto* in = dynamic_cast<plat::HeadlessInput*>(plat::GetInputBackend())) in->Key(scanCode, down);
  plat::MainThreadQueue().Post(nullptr, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(plat::ScanCodeToVk(scanCode)),
                               flags);
}

// A condition that holds from the n-th frame it is asked on.
std::function<bool()> After(int frames) {
  return [left = frames]() mutable { return --left <= 0; };
}

// The program on a world folder, headless in this process, with the player's
// script run before each frame; a step that waits more frames than told fails.
void ScriptProgram(CJoinwellApp& app, support::ScriptedPlayer& p, const testutil::TempDir& world, int frames = 3000) {
  app.SetOptions({world.Path(), true, -1});
  p.SetPatience(frames, true);
  app.SetFrameHook([&p] { p.Run(); });
}

// The program headless in this process on a world folder of its own (or a link of
// the test world) against the community server's double, with a scripted player:
// the set-up of a run through the wizard.
struct WizardRun {
  explicit WizardRun(bool bTestWorld = false) {
    JoinwellShownMessages().clear();
    // A run before that ended with its name check unanswered left the connecting
    // flag, which every manager shares, set: this run's manager would send nothing.
    g_NetState.m_bConnecting = FALSE;
    if (bTestWorld) {
      support::LinkTestWorld(world.Path());
      // The world's server file is a link into the shared world: it is replaced, not written through.
      std::filesystem::remove(world / "server.dat");
    }
    EXPECT_TRUE(server.WriteServerDat(world / "server.dat"));
    ScriptProgram(app, p, world);
  }
  support::InProcessRun run;
  testutil::TempDir world;
  CommunityServerDouble server;
  CJoinwellApp app;
  support::ScriptedPlayer p;
};

// The terms accepted as soon as they show.
void AcceptTerms(support::ScriptedPlayer& p) {
  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr; },
         [] { support::Top<CJoinwellDialog>()->Press(IDOK); });
}

// A valid account with that name on the basic-data page, and Next.
void AskForName(CJoinwellDlg* page, const std::string& name) {
  page->SetFieldText(IDC_JW_NAME, name);
  page->SetFieldText(IDC_JW_PASSWORD, "abc1");
  page->SetFieldText(IDC_JW_CONFIRM, "abc1");
  page->SetFieldText(IDC_JW_QUESTION, "q");
  page->SetFieldText(IDC_JW_ANSWER, "12345678");
  page->Press(IDC_JW_NEXT);
}

TEST(JoinwellWizard, RefusingTheTermsEndsTheProgramAndBringsTheGameToTheFront) {
  support::InProcessRun run;
  testutil::TempDir world;
  plat::SingleInstance game;
  ASSERT_TRUE(EnterProgramFolder(world.Path()));
  ASSERT_EQ(game.Acquire(InstanceName(plat::ProgramDir())), plat::SingleInstance::Result::First);
  CJoinwellApp app;
  app.SetOptions({world.Path(), true, -1});
  support::ScriptedPlayer p;
  bool refused = false;
  app.SetFrameHook([&p] { p.Run(); });
  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr; }, [&] {
    support::Top<CJoinwellDialog>()->Press(IDCANCEL);
    refused = true;
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(app.GetMainPage(), nullptr);
  EXPECT_EQ(game.RequestsAnswered(), 1);
}

TEST(JoinwellWizard, TermsRulesNameCheckProfileAndCreation) {
  support::InProcessRun run;
  JoinwellShownMessages().clear();
  testutil::TempDir world;
  CommunityServerDouble server({nettest::MakeAccount(1, "taken", "pass1")});
  ASSERT_TRUE(server.WriteServerDat(world / "server.dat"));
  world.Write("joinwell/star.txt", "s0\r\ns1\r\ns2\r\n");
  std::string faces;
  // One line short of the 20 faces: face 19 lies beyond the list.
  for (int i = 0; i < 19; ++i) faces += "f" + std::to_string(i) + ".gif\r\n";
  world.Write("joinwell/face.txt", faces);
  const std::vector<COLORREF> palette = {RGB(255, 0, 0), RGB(0, 0, 255)};
  world.Write("joinwell/face/f0.gif", fixtures::WriteGif(4, 4, palette, {fixtures::SolidGifFrame(0, 0, 4, 4, 0, 10),
                                                                         fixtures::SolidGifFrame(0, 0, 4, 4, 1, 10)}));
  world.Write("joinwell/face/f18.gif", fixtures::WriteGif(4, 4, palette, {fixtures::SolidGifFrame(0, 0, 4, 4, 0, 10),
                                                                          fixtures::SolidGifFrame(0, 0, 4, 4, 1, 10),
                                                                          fixtures::SolidGifFrame(0, 0, 4, 4, 0, 10)}));
  // The game, running in the same folder: it should come to the front at the end.
  plat::SingleInstance game;
  ASSERT_TRUE(EnterProgramFolder(world.Path()));
  ASSERT_EQ(game.Acquire(InstanceName(plat::ProgramDir())), plat::SingleInstance::Result::First);

  CJoinwellApp app;
  app.SetOptions({world.Path(), true, -1});
  support::ScriptedPlayer p;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  p.SetPatience(3000, true);
  app.SetFrameHook([&p] { p.Run(); });
  CJoinwellDlg* page = nullptr;
  CPersonalDataDlg* personal = nullptr;
  DWORD sentAt = 0, pressedAt = 0;
  std::unique_ptr<plat::Surface> beforeBox;
  RECT boxRect{};

  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr; },
         [] { support::Top<CJoinwellDialog>()->Press(IDOK); });
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr; }, [&] {
    EXPECT_FALSE(page->IsItemEnabled(IDC_JW_BACK));
    const auto next = [&](const char* name, const char* password, const char* confirm, const char* question,
                          const char* answer) {
      page->SetFieldText(IDC_JW_NAME, name);
      page->SetFieldText(IDC_JW_PASSWORD, password);
      page->SetFieldText(IDC_JW_CONFIRM, confirm);
      page->SetFieldText(IDC_JW_QUESTION, question);
      page->SetFieldText(IDC_JW_ANSWER, answer);
      JoinwellShownMessages().clear();
      page->Press(IDC_JW_NEXT);
    };
    next("a", "abc1", "abc1", "q", "12345678");
    EXPECT_TRUE(Shown(IDS_JW_NAME_BAD));
    next("a_b", "abc1", "abc1", "q", "12345678");
    EXPECT_TRUE(Shown(IDS_JW_NAME_BAD));
    next("ab", "abc", "abc", "q", "12345678");
    EXPECT_TRUE(Shown(IDS_JW_PASSWORD_BAD));
    next("ab", "abc1", "ABC1", "q", "12345678");
    EXPECT_TRUE(Shown(IDS_JW_CONFIRM_DIFFERS));
    next("ab", "abc1", "abc1", "", "12345678");
    EXPECT_TRUE(Shown(IDS_JW_QUESTION_EMPTY));
    next("ab", "abc1", "abc1", "q", "1234567");
    EXPECT_TRUE(Shown(IDS_JW_ANSWER_SHORT));
    EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CHECKNAME), 0u) << "nothing sent for refused input";
    page->SetFieldText(IDC_JW_NAME, "taken");
    page->SetFieldText(IDC_JW_ANSWER, "12345678");
  });
  // The page as it is drawn with the values sent, then the upload box over it (the
  // answer held back until the box is seen).
  p.Then("the values shown", [] { return true; }, [&] {
    server.SetMode(CommunityServerDouble::Mode::Late);
    beforeBox = ShownFrame();
    page->Press(IDC_JW_NEXT);
    EXPECT_FALSE(page->IsItemEnabled(IDC_JW_NEXT));
    ASSERT_NE(page->m_pUploadDlg, nullptr);
    boxRect = *page->m_pUploadDlg->GetRect();
    // The box lies whole in the window.
    EXPECT_GE(boxRect.left, 0);
    EXPECT_LE(boxRect.bottom, 600);
  });
  p.Then("the upload box is drawn", [&] { return ChangedPixels(*beforeBox, *ShownFrame(), boxRect) > 0; }, [&] {
    server.SetMode(CommunityServerDouble::Mode::Answer);
    server.ReleaseLate();
  });
  p.Then("the name is taken", Real([] { return Shown(IDS_JW_NAME_TAKEN); }), [&] {
    EXPECT_EQ(ChangedPixels(*beforeBox, *ShownFrame(), boxRect), 0) << "what the closed upload box covered is painted again";
    EXPECT_TRUE(page->IsItemEnabled(IDC_JW_NEXT));
    const std::vector<nettest::ServerRequest> got = server.Received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().bytes.size(), 42u);
    EXPECT_EQ(Field(got.back().bytes, 30), "taken");
    // A 9-byte 0x103 from the server, one byte short of its result: ignored.
    QEMMSG_Result free;
    free.result = static_cast<WORD>(QEM_NAME_FREE);
    const std::vector<BYTE> whole = free.Write();
    auto* record = new NET_PACKET;
    record->pMsg = new BYTE[9];
    std::copy(whole.begin(), whole.begin() + 9, record->pMsg);
    record->pMsg[2] = 9;
    record->addr = server.Address();
    record->nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
    JoinwellShownMessages().clear();
    page->OnNetMessage(NET_CHANNEL_UDP, reinterpret_cast<LPARAM>(record));
    EXPECT_EQ(support::Top<CPersonalDataDlg>(), nullptr);
    EXPECT_TRUE(JoinwellShownMessages().empty());
    server.SetMode(CommunityServerDouble::Mode::Silent);
    page->SetFieldText(IDC_JW_NAME, "fresh");
    JoinwellShownMessages().clear();
    answers.push_back(IDRETRY);
    sentAt = GetTickCount();
    page->Press(IDC_JW_NEXT);
  });
  p.Then("the server answers late", Real([&] { return server.CountOf(QEM_ACCOUNT_CHECKNAME) >= 2 && GetTickCount() - sentAt >= 9000; }),
         [&] { server.SetMode(CommunityServerDouble::Mode::Answer); });
  p.Then("the personal-data page after a retry", Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr; }), [&] {
    EXPECT_TRUE(Shown(IDS_JW_NO_SERVER));
    EXPECT_GE(GetTickCount() - sentAt, 10000u);
    EXPECT_GE(server.CountOf(QEM_ACCOUNT_CHECKNAME), 3u) << "Retry sent the name again";
    EXPECT_EQ(personal->FieldText(IDC_JW_AGE), "16");
    EXPECT_EQ(personal->FieldText(IDC_JW_EMAIL), "@");
    EXPECT_EQ(personal->FieldText(IDC_JW_INTRO), "Hello!");
    EXPECT_EQ(personal->FieldText(IDC_JW_ICQ), "0");
    EXPECT_EQ(personal->FieldText(IDC_JW_OICQ), "0");
    EXPECT_EQ(personal->FieldText(IDC_JW_SHOWN_NAME), "fresh");
    EXPECT_EQ(personal->GetComboBox(IDC_JW_GENDER)->GetCurSel(), 0);
    EXPECT_EQ(personal->GetComboBox(IDC_JW_STAR)->GetCurSel(), -1) << "index 4 of three lines";
    EXPECT_TRUE(personal->GetFace()->IsAnimating());
    const std::pair<const char*, UINT> refusals[] = {{"0", IDS_JW_AGE_BAD}, {"100", IDS_JW_AGE_BAD}};
    for (const auto& [age, message] : refusals) {
      personal->SetFieldText(IDC_JW_AGE, age);
      JoinwellShownMessages().clear();
      personal->Press(IDC_JW_FINISH);
      EXPECT_TRUE(Shown(message)) << age;
    }
    personal->SetFieldText(IDC_JW_AGE, "16");
    personal->SetFieldText(IDC_JW_ICQ, "4294967295");
    JoinwellShownMessages().clear();
    personal->Press(IDC_JW_FINISH);
    EXPECT_TRUE(Shown(IDS_JW_ICQ_BAD));
    personal->SetFieldText(IDC_JW_ICQ, "0");
    EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CREATE), 0u);
    // Holding the up arrow on face 0: the cursor goes onto it first.
    const RECT up = personal->ArrowRect(0);
    p.Move(POINT{up.left + 5, up.top + 5});
  });
  p.Then("the cursor on the up arrow", [] { return true; }, [&] {
    const RECT up = personal->ArrowRect(0);
    POINT in{up.left + 5, up.top + 5};
    UINT flags = 0;
    personal->OnLButtonDown(&flags, &in);
    pressedAt = GetTickCount();
  });
  p.Then("face 19", [&] { return personal->GetFaceIndex() == 19; }, [&] {
    EXPECT_GE(GetTickCount() - pressedAt, 300u);
    EXPECT_TRUE(personal->GetFace()->Frames().empty()) << "beyond the list: nothing shown";
    EXPECT_FALSE(personal->GetFace()->IsAnimating());
  });
  p.Then("face 18", [&] { return personal->GetFaceIndex() == 18; }, [&] {
    EXPECT_GE(GetTickCount() - pressedAt, 600u);
    EXPECT_EQ(personal->GetFace()->Frames().size(), 3u);
  });
  p.Then("face 17", [&] { return personal->GetFaceIndex() == 17; }, [&] {
    EXPECT_GE(GetTickCount() - pressedAt, 900u);
    POINT out{0, 0};
    UINT flags = 0;
    p.Move(out);
    personal->OnMouseMove(&flags, &out);
    personal->OnLButtonUp(&flags, &out);
    EXPECT_EQ(personal->GetFaceIndex(), 17) << "released outside: no step";
    EXPECT_EQ(personal->GetFace()->Frames().size(), 3u) << "a face file that cannot be read keeps the face shown";
    // Three steps down from 17: 18, 19, and then round to 0.
    POINT down = Centre(personal->ArrowRect(1));
    for (int i = 0; i < 3; ++i) {
      personal->OnLButtonDown(&flags, &down);
      personal->OnLButtonUp(&flags, &down);
    }
    EXPECT_EQ(personal->GetFaceIndex(), 0);
    personal->SetFieldText(IDC_JW_EMAIL, "me@x");
    JoinwellShownMessages().clear();
    personal->Press(IDC_JW_FINISH);
    EXPECT_FALSE(personal->IsItemEnabled(IDC_JW_FINISH));
  });
  p.Then("the account is made", Real([] { return Shown(IDS_JW_CREATED); }));
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");

  const std::vector<BYTE> create = LastCreateRequest(server);
  ASSERT_EQ(create.size(), 252u);
  EXPECT_EQ(Field(create, 30), "fresh");
  EXPECT_EQ(Field(create, 41), "abc1");
  EXPECT_EQ(Field(create, 52), "q");
  EXPECT_EQ(Field(create, 72), "12345678");
  EXPECT_EQ(create[92], 16);
  EXPECT_EQ(create[93], 0);
  EXPECT_EQ(create[94], 0);
  EXPECT_EQ(create[95], 255) << "no star sign chosen";
  EXPECT_EQ(create[104], 12);
  EXPECT_EQ(Field(create, 117), "me@x");
  EXPECT_EQ(Field(create, 149), "Hello!");
  for (std::size_t i = 149 + 6; i < 252; ++i) ASSERT_EQ(create[i], 0) << i;
  EXPECT_EQ(game.RequestsAnswered(), 1) << "the game was asked to the front";
}

// A new user's run through the real key and mouse path: keys reach the focused
// field as the window's key messages, a click puts the caret where it lands, the
// focus from the keyboard puts it behind a filled-in field's text, Enter and Tab
// move between the fields, and the closed terms leave nothing behind on the window.
TEST(JoinwellWizard, FieldsTakeTheUsersKeysAndClicks) {
  support::InProcessRun run;
  JoinwellShownMessages().clear();
  testutil::TempDir world;
  CommunityServerDouble server;
  ASSERT_TRUE(server.WriteServerDat(world / "server.dat"));
  world.Write("joinwell/face.txt", "f0.gif\r\n");
  world.Write("joinwell/face/f0.gif", fixtures::WriteGif(4, 4, {RGB(255, 0, 0)}, {fixtures::SolidGifFrame(0, 0, 4, 4, 0)}));
  CJoinwellApp app;
  app.SetOptions({world.Path(), true, -1});
  support::ScriptedPlayer p;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  p.SetPatience(3000, true);
  app.SetFrameHook([&p] { p.Run(); });
  CJoinwellDlg* page = nullptr;
  CPersonalDataDlg* personal = nullptr;
  std::unique_ptr<plat::Surface> blank;
  RECT termsRect{};
  const auto focused = [](CJoinwellDialog* dlg, int id) { return g_pFocusWnd == dlg->GetEdit(id); };

  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr; }, [&] {
    blank = ShownFrame();
    termsRect = *support::Top<CJoinwellDialog>()->GetRect();
    p.TypeKey(DIK_RETURN);  // accepts
  });
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr && p.TopAge() > 2; }, [&] {
    EXPECT_EQ(ChangedPixels(*blank, *ShownFrame(), termsRect, *page->GetRect()), 0)
        << "what the closed terms covered is painted again";
    EXPECT_TRUE(focused(page, IDC_JW_NAME));
    p.Type("frsh");
  });
  p.Then("a name typed", [&] { return page->FieldText(IDC_JW_NAME) == "frsh"; }, [&] {
    // A click behind the "fr" puts the caret there.
    p.Click(InField(page->GetEdit(IDC_JW_NAME), 2));
    p.Type("e");
    p.TypeKey(DIK_RETURN);
    p.Type("abc1");
    p.TypeKey(DIK_TAB);
    p.Type("abc1");
    p.TypeKey(DIK_TAB);
    p.Type("q");
    p.TypeKey(DIK_RETURN);
    p.Type("12345678");
  });
  p.Then("the account typed", [&] { return page->FieldText(IDC_JW_ANSWER) == "12345678"; }, [&] {
    EXPECT_EQ(page->FieldText(IDC_JW_NAME), "fresh");
    EXPECT_EQ(page->FieldText(IDC_JW_PASSWORD), "abc1");
    EXPECT_EQ(page->FieldText(IDC_JW_CONFIRM), "abc1");
    EXPECT_EQ(page->FieldText(IDC_JW_QUESTION), "q");
    p.Click(Centre(*page->GetItem(IDC_JW_NEXT)->GetRect()));
  });
  p.Then("the personal-data page",
         Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr && p.TopAge() > 2; }), [&] {
    EXPECT_TRUE(focused(personal, IDC_JW_AGE));
    // The age: the caret behind "16", taken back and typed anew.
    p.TypeKey(DIK_BACK);
    p.TypeKey(DIK_BACK);
    p.Type("25");
    // Tab passes the star-sign list on the way to the ICQ number, behind its "0".
    p.TypeKey(DIK_TAB);
    p.TypeKey(DIK_TAB);
    p.Type("12345");
    p.TypeKey(DIK_TAB);
    p.TypeKey(DIK_TAB);
    // The e-mail: a click before its "@", End, Backspace, the address.
    p.Click(InField(personal->GetEdit(IDC_JW_EMAIL)));
    p.TypeKey(DIK_END);
    p.TypeKey(DIK_BACK);
    p.Type("me@example.org");
  });
  p.Then("the personal data typed", [&] { return personal->FieldText(IDC_JW_EMAIL).size() >= 14; }, [&] {
    EXPECT_EQ(personal->FieldText(IDC_JW_AGE), "25");
    EXPECT_EQ(personal->FieldText(IDC_JW_ICQ), "012345");
    EXPECT_EQ(personal->FieldText(IDC_JW_EMAIL), "me@example.org");
    p.Click(Centre(*personal->GetItem(IDC_JW_FINISH)->GetRect()));
  });
  const std::vector<BYTE> create = RunUntilTheAccountIsMade(app, p, server);
  ASSERT_EQ(create.size(), 252u);
  EXPECT_EQ(Field(create, 30), "fresh");
  EXPECT_EQ(Field(create, 41), "abc1");
  EXPECT_EQ(Field(create, 52), "q");
  EXPECT_EQ(Field(create, 72), "12345678");
  EXPECT_EQ(create[92], 25);
  EXPECT_EQ((std::vector<BYTE>{create[96], create[97], create[98], create[99]}), (std::vector<BYTE>{0x39, 0x30, 0, 0}))
      << "ICQ 12345";
  EXPECT_EQ(Field(create, 117), "me@example.org");
}

// The sex list of the personal-data page as a new user meets it: clicked open it
// lies over the rows below it, its entries read on their own ground; the arrows
// move its highlight and Enter chooses, without finishing the page; Escape closes
// it without ending the wizard; a click on an entry over the user-name row chooses
// the entry, not the row; and the account is made with the sex chosen.
TEST(JoinwellWizard, TheSexListOpensAboveTheRowsAndTakesTheKeys) {
  WizardRun w;
  CJoinwellApp& app = w.app;
  support::ScriptedPlayer& p = w.p;
  CommunityServerDouble& server = w.server;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  CPersonalDataDlg* personal = nullptr;
  C_DXCommoBox* sex = nullptr;
  const auto open = [&] { p.Click(Centre(*sex->GetButton()->GetRect())); };
  const auto row = [&](int n) { return Centre(*sex->GetList()->GetRow(n)->GetRect()); };
  const auto shows = [&](C_DXStaticText& label) { return support::FindLabelText(label).has_value(); };

  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return app.GetMainPage() != nullptr; },
         [&] { AskForName(app.GetMainPage(), "fresh"); });
  p.Then("the personal-data page",
         Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr && p.TopAge() > 2; }), [&] {
    sex = personal->GetComboBox(IDC_JW_GENDER);
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->GetCurSel(), 0);
    open();
  });
  p.Then("the list open", [&] { return sex->IsDropped() && p.TopAge() > 2; }, [&] {
    C_DXListBox* list = sex->GetList();
    ASSERT_EQ(sex->GetCount(), 2);
    EXPECT_EQ(std::string(list->GetRow(0)->GetText()), JoinwellBig5("男"));
    EXPECT_EQ(std::string(list->GetRow(1)->GetText()), JoinwellBig5("女"));
    for (int n = 0; n < 2; ++n) {
      EXPECT_TRUE(shows(*list->GetRow(n))) << "entry " << n << " shows whole";
      EXPECT_GE(support::TextContrast(*list->GetRow(n)), 4.5) << "entry " << n;
    }
    RECT under{};
    ASSERT_TRUE(IntersectRect(&under, list->GetRow(1)->GetRect(), personal->GetEdit(IDC_JW_SHOWN_NAME)->GetRect()))
        << "the second entry lies over the user-name row";
    p.TypeKey(DIK_DOWN);
  });
  p.Then("the highlight on the second entry", [&] { return sex->GetList()->GetCurSel() == 1; }, [&] {
    EXPECT_TRUE(sex->IsDropped()) << "an arrow only moves the highlight";
    EXPECT_EQ(sex->GetCurSel(), 0);
    p.TypeKey(DIK_RETURN);
  });
  p.Then("the entry chosen", [&] { return !sex->IsDropped(); }, [&] {
    EXPECT_EQ(sex->GetCurSel(), 1);
    EXPECT_TRUE(personal->IsItemEnabled(IDC_JW_FINISH)) << "Enter on the open list does not finish the page";
    EXPECT_EQ(support::Top<CPersonalDataDlg>(), personal);
  });
  p.Then("the choice shown in the box", [&] { return p.TopAge() > 2 && shows(sex->GetEdit().GetLabel()); }, [&] {
    EXPECT_EQ(sex->GetEdit().GetText(), JoinwellBig5("女"));
    open();
  });
  p.Then("the list open again", [&] { return sex->IsDropped(); }, [&] {
    p.TypeKey(DIK_UP);
    p.TypeKey(DIK_ESCAPE);
  });
  p.Then("the list closed by Escape", [&] { return !sex->IsDropped(); }, [&] {
    EXPECT_EQ(sex->GetCurSel(), 1) << "Escape chooses nothing";
    EXPECT_EQ(support::Top<CPersonalDataDlg>(), personal) << "nor ends the wizard";
    open();
  });
  p.Then("the list open a third time", [&] { return sex->IsDropped(); }, [&] { p.Click(row(1)); });
  p.Then("the entry clicked", [&] { return !sex->IsDropped(); }, [&] {
    EXPECT_EQ(sex->GetCurSel(), 1);
    EXPECT_NE(g_pFocusWnd, personal->GetEdit(IDC_JW_SHOWN_NAME)) << "the row under the entry took no click";
    EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CREATE), 0u);
    p.Click(Centre(*personal->GetItem(IDC_JW_FINISH)->GetRect()));
  });
  const std::vector<BYTE> create = RunUntilTheAccountIsMade(app, p, server);
  ASSERT_EQ(create.size(), 252u);
  EXPECT_EQ(create[93], 1) << "the sex chosen on the list";
}

// A world without star signs leaves the star-sign list empty: its drop button
// opens nothing, so Enter is the page's and finishes it, and the account is made
// with no star sign chosen (255), not with an entry the list does not hold.
TEST(JoinwellWizard, AnEmptyListNeitherOpensNorChooses) {
  WizardRun w;
  support::ScriptedPlayer& p = w.p;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  CPersonalDataDlg* personal = nullptr;
  C_DXCommoBox* stars = nullptr;
  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return w.app.GetMainPage() != nullptr; },
         [&] { AskForName(w.app.GetMainPage(), "fresh"); });
  p.Then("the personal-data page",
         Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr && p.TopAge() > 2; }), [&] {
    stars = personal->GetComboBox(IDC_JW_STAR);
    ASSERT_NE(stars, nullptr);
    ASSERT_EQ(stars->GetCount(), 0);
    p.Click(Centre(*stars->GetButton()->GetRect()));
  });
  p.Then("the drop button pressed", [&] { return stars->GetButton()->IsPressed(); });
  p.Then("and let go", [&] { return !stars->GetButton()->IsPressed(); }, [&] {
    EXPECT_FALSE(stars->IsDropped()) << "an empty list does not open";
    p.TypeKey(DIK_RETURN);
  });
  const std::vector<BYTE> create = RunUntilTheAccountIsMade(w.app, p, w.server);
  ASSERT_EQ(create.size(), 252u);
  EXPECT_EQ(create[95], 255) << "no star sign chosen";
}

TEST(JoinwellWizard, EscapeInAFieldEndsTheWizard) {
  support::InProcessRun run;
  testutil::TempDir world;
  CommunityServerDouble server;
  ASSERT_TRUE(server.WriteServerDat(world / "server.dat"));
  CJoinwellApp app;
  app.SetOptions({world.Path(), true, -1});
  support::ScriptedPlayer p;
  p.SetPatience(100, false);
  app.SetFrameHook([&p] { p.Run(); });
  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr; },
         [] { support::Top<CJoinwellDialog>()->Press(IDOK); });
  p.Then("the basic-data page", [&] { return app.GetMainPage() != nullptr; }, [&] {
    EXPECT_EQ(g_pFocusWnd, app.GetMainPage()->GetEdit(IDC_JW_NAME));
    p.Type("ab");
    p.TypeKey(DIK_ESCAPE);
  });
  // Escape ends the program before this wait runs out.
  p.Then("the wizard ended", [] { return false; });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
  EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CHECKNAME), 0u);
}

// A key typed on a page (with Shift or not) and the control that has the focus
// after it.
struct PageKey {
  int key;
  bool shift;
  int focus;
};

// Types the keys one after another on the page, each once the focus stands where
// the one before should have put it (a key that moved it twice, or not at all,
// leaves the player waiting in vain).
void TypePageKeys(support::ScriptedPlayer& p, const std::string& page, CJoinwellDialog** dlg,
                  const std::vector<PageKey>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const PageKey k = keys[i];
    const std::string what = page + " key " + std::to_string(i);
    p.Then(what, [] { return true; }, [&p, k] {
      if (k.shift) p.Hold(DIK_LSHIFT, true);
      p.TypeKey(k.key);
      if (k.shift) p.Hold(DIK_LSHIFT, false);
    });
    p.Then(what + ": the focus on " + std::to_string(k.focus), [dlg, k] { return g_pFocusWnd == (*dlg)->GetItem(k.focus); });
  }
}

std::array<LONG, 4> Corners(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

// The widths of the rows of black pixels in a rectangle of the frame, top to bottom.
std::vector<int> BlackRows(const plat::Surface& s, const RECT& rc) {
  std::vector<int> rows;
  for (int y = rc.top; y < rc.bottom; ++y) {
    int n = 0;
    for (int x = rc.left; x < rc.right; ++x) n += s.Row(y)[x] == 0;
    if (n > 0) rows.push_back(n);
  }
  return rows;
}

// The pages' places on the program's window and their keys. Tab and Shift+Tab go
// round each page's tab order, its buttons and lists among its fields (the
// basic-data page's disabled Back passed over); Enter in the answer field moves on
// to Next, and a second Enter presses it. The upload box stands at its own place
// over the page, which keeps the keys meanwhile; the personal-data page's face
// arrows are drawn as scroll arrows. Enter presses Finish, but not once Finish is
// disabled (the server found the name taken while the account was made). The program has
// written no log, and a second start was brought nothing forward while the terms
// showed, the basic-data page once it stood.
TEST(JoinwellPages, PlacesAndKeys) {
  WizardRun w;
  CJoinwellApp& app = w.app;
  support::ScriptedPlayer& p = w.p;
  CommunityServerDouble& server = w.server;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  CJoinwellDlg* page = nullptr;
  CPersonalDataDlg* personal = nullptr;
  CJoinwellDialog* basicDlg = nullptr;
  CJoinwellDialog* personalDlg = nullptr;
  const auto secondStartRaises = [] {
    return plat::SingleInstance::AskRunningToRaise(CJoinwellApp::InstanceName(plat::ProgramDir()));
  };

  p.Then("the terms", [] { return support::Top<CJoinwellDialog>() != nullptr && support::Top<CJoinwellDlg>() == nullptr; },
         [&] {
           EXPECT_FALSE(secondStartRaises()) << "no window to bring forward while the terms show";
           support::Top<CJoinwellDialog>()->Press(IDOK);
         });
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr && p.TopAge() > 2; }, [&] {
    basicDlg = page;
    EXPECT_TRUE(secondStartRaises());
    ASSERT_EQ(g_pFocusWnd, page->GetEdit(IDC_JW_NAME));
    page->SetFieldText(IDC_JW_NAME, "fresh");
    page->SetFieldText(IDC_JW_PASSWORD, "abc1");
    page->SetFieldText(IDC_JW_CONFIRM, "abc1");
    page->SetFieldText(IDC_JW_QUESTION, "q");
    page->SetFieldText(IDC_JW_ANSWER, "12345678");
    server.SetMode(CommunityServerDouble::Mode::Late);
  });
  TypePageKeys(p, "basic", &basicDlg,
               {{DIK_TAB, false, IDC_JW_PASSWORD}, {DIK_TAB, false, IDC_JW_CONFIRM}, {DIK_TAB, false, IDC_JW_QUESTION},
                {DIK_TAB, false, IDC_JW_ANSWER}, {DIK_TAB, false, IDC_JW_NEXT}, {DIK_TAB, false, IDCANCEL},
                {DIK_TAB, false, IDC_JW_NAME}, {DIK_TAB, true, IDCANCEL}, {DIK_TAB, true, IDC_JW_NEXT},
                {DIK_TAB, true, IDC_JW_ANSWER}, {DIK_RETURN, false, IDC_JW_NEXT}});
  p.Then("Enter on Next", [] { return true; }, [&] {
    EXPECT_EQ(page->m_pUploadDlg, nullptr);
    p.TypeKey(DIK_RETURN);
  });
  p.Then("the upload box", [&] { return page->m_pUploadDlg != nullptr && p.TopAge() > 2; }, [&] {
    EXPECT_EQ(Corners(*page->m_pUploadDlg->GetRect()), (std::array<LONG, 4>{87, 162, 351, 217}))
        << "at (50, 100) in dialog units";
    EXPECT_FALSE(page->IsItemEnabled(IDC_JW_NEXT));
  });
  // The page keeps the keys under the box: the disabled Next is passed over.
  TypePageKeys(p, "basic under the box", &basicDlg, {{DIK_TAB, false, IDCANCEL}, {DIK_TAB, true, IDC_JW_ANSWER}});
  p.Then("the box still stands", [] { return true; }, [&] {
    EXPECT_NE(page->m_pUploadDlg, nullptr);
    server.SetMode(CommunityServerDouble::Mode::Answer);
    server.ReleaseLate();
  });
  p.Then("the personal-data page",
         Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr && p.TopAge() > 2; }), [&] {
    personalDlg = personal;
    const std::unique_ptr<plat::Surface> frame = ShownFrame();
    EXPECT_EQ(BlackRows(*frame, personal->ArrowRect(0)), (std::vector<int>{1, 3, 5})) << "an up arrow";
    EXPECT_EQ(BlackRows(*frame, personal->ArrowRect(1)), (std::vector<int>{5, 3, 1})) << "a down arrow";
  });
  TypePageKeys(p, "personal", &personalDlg,
               {{DIK_TAB, false, IDC_JW_STAR}, {DIK_TAB, false, IDC_JW_ICQ}, {DIK_TAB, false, IDC_JW_OICQ},
                {DIK_TAB, false, IDC_JW_EMAIL}, {DIK_TAB, false, IDC_JW_INTRO}, {DIK_TAB, false, IDC_JW_FINISH},
                {DIK_TAB, false, IDCANCEL}, {DIK_TAB, false, IDC_JW_BACK}, {DIK_TAB, false, IDC_JW_SHOWN_NAME},
                {DIK_TAB, false, IDC_JW_GENDER}, {DIK_TAB, false, IDC_JW_AGE}, {DIK_TAB, true, IDC_JW_GENDER},
                {DIK_TAB, false, IDC_JW_AGE}});
  p.Then("Enter presses Finish", [] { return true; }, [&] {
    server.SetMode(CommunityServerDouble::Mode::Refuse);
    JoinwellShownMessages().clear();
    p.TypeKey(DIK_RETURN);
  });
  p.Then("the name taken at the making",
         Real([&] { return Shown(IDS_JW_NAME_TAKEN) && ShownBox() == nullptr && g_pFocusWnd == personal->GetItem(IDC_JW_AGE); }),
         [&] {
           EXPECT_EQ(page->m_pUploadDlg, nullptr);
           EXPECT_FALSE(personal->IsItemEnabled(IDC_JW_FINISH));
           // Tab after Enter: once it has moved the focus, Enter has been handled.
           p.TypeKey(DIK_RETURN);
           p.TypeKey(DIK_TAB);
         });
  p.Then("Enter on the disabled Finish", [&] { return g_pFocusWnd == personal->GetItem(IDC_JW_STAR); }, [&] {
    EXPECT_EQ(page->m_pUploadDlg, nullptr) << "the account was not sent again";
    EXPECT_EQ(TimesShown(IDS_JW_NAME_TAKEN), 1);
    personal->Press(IDCANCEL);
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
  EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CREATE), 1u);
  EXPECT_FALSE(std::filesystem::exists(w.world / "RunLog.txt")) << "the program keeps no log";
}

// While the name is checked or the account made, the upload box stands over the
// page without taking its keys or its mouse: Escape on the basic-data page, and a
// click on the personal-data page's Cancel, end the wizard at once.
TEST(JoinwellPages, APendingAnswerDoesNotKeepThePageFromBeingCancelled) {
  for (const bool onPersonalPage : {false, true}) {
    SCOPED_TRACE(onPersonalPage ? "personal-data page, Cancel clicked" : "basic-data page, Escape");
    WizardRun w;
    support::ScriptedPlayer& p = w.p;
    CJoinwellDlg* page = nullptr;
    CPersonalDataDlg* personal = nullptr;
    AcceptTerms(p);
    p.Then("the basic-data page", [&] { return (page = w.app.GetMainPage()) != nullptr; }, [&] {
      if (!onPersonalPage) w.server.SetMode(CommunityServerDouble::Mode::Silent);
      AskForName(page, "fresh");
    });
    if (onPersonalPage)
      p.Then("the personal-data page", Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr; }),
             [&] {
               w.server.SetMode(CommunityServerDouble::Mode::Silent);
               personal->Press(IDC_JW_FINISH);
             });
    p.Then("the upload box", [&] { return page->m_pUploadDlg != nullptr && p.TopAge() > 2; }, [&] {
      if (onPersonalPage)
        p.Click(Centre(*personal->GetItem(IDCANCEL)->GetRect()));
      else
        p.TypeKey(DIK_ESCAPE);
    });
    // The wizard ends before this wait runs out.
    p.Then("the wizard ended", [] { return false; });
    EXPECT_EQ(w.app.Run(), 0);
    EXPECT_EQ(p.WaitedInVain(), "");
  }
}

// The test world's list files fill the personal-data page: its star-sign list
// holds the twelve signs, read in the program's code page, and each of the 20
// places of the face selector shows a face.
TEST(JoinwellWizard, TheTestWorldFillsTheStarSignsAndTheFaces) {
  WizardRun w(true);
  CJoinwellApp& app = w.app;
  support::ScriptedPlayer& p = w.p;
  CPersonalDataDlg* personal = nullptr;
  AcceptTerms(p);
  // The page's buttons read on the page, the disabled Back too.
  p.Then("the basic-data page", [&] { return app.GetMainPage() != nullptr && p.TopAge() >= 3; }, [&] {
    for (int id : {int{IDC_JW_BACK}, int{IDC_JW_NEXT}, int{IDCANCEL}}) {
      auto* button = dynamic_cast<C_DXButton*>(app.GetMainPage()->GetItem(id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_GE(support::TextContrast(button->GetCaption()), 4.5) << id;
    }
    // The page's notes run over several lines, each line apart from the next.
    const std::unique_ptr<plat::Surface> frame = ShownFrame();
    int notes = 0;
    for (int i = 0; i < app.GetMainPage()->GetChildCount(); ++i) {
      auto* label = dynamic_cast<C_DXStaticText*>(app.GetMainPage()->GetChild(i));
      if (!label || label->GetTextInfo().GetLineCount() < 2) continue;
      ++notes;
      EXPECT_EQ(InkBands(*frame, support::ShownRect(*label)), label->GetTextInfo().GetLineCount())
          << plat::AnsiToUtf8(label->GetText(), kJoinwellCodePage);
    }
    EXPECT_GT(notes, 0) << "notes of more than one line";
    AskForName(app.GetMainPage(), "fresh");
  });
  p.Then("the personal-data page", Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr; }), [&] {
    C_DXCommoBox* stars = personal->GetComboBox(IDC_JW_STAR);
    ASSERT_NE(stars, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < stars->GetCount(); ++i) shown.push_back(plat::AnsiToUtf8(stars->GetLBText(i), kJoinwellCodePage));
    EXPECT_EQ(shown, fixtures::JoinwellStarSigns());
    EXPECT_EQ(stars->GetCurSel(), 4) << "the stored sign, the fifth";
    for (int face = 0; face < kJwFaceCount; ++face) {
      personal->StepFace(face);
      EXPECT_FALSE(personal->GetFace()->Frames().empty()) << "face " << face;
    }
    personal->Press(IDCANCEL);
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
}

// The account the program makes keeps the profile it sent: logged in, the server
// hands back the age, sex, face, star sign (the test world's fifth, the Lion),
// numbers, e-mail and introduction of the page, and keeps the recovery question
// and answer of the basic-data page.
TEST(JoinwellWizard, TheAccountMadeKeepsTheProfileSent) {
  WizardRun w(true);
  CJoinwellApp& app = w.app;
  support::ScriptedPlayer& p = w.p;
  CommunityServerDouble& server = w.server;
  std::deque<int> answers;
  AnswerBoxes(p, answers);
  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return app.GetMainPage() != nullptr; },
         [&] { AskForName(app.GetMainPage(), "fresh"); });
  p.Then("the personal-data page", Real([&] { return support::Top<CPersonalDataDlg>() != nullptr; }), [&] {
    CPersonalDataDlg* personal = support::Top<CPersonalDataDlg>();
    EXPECT_EQ(personal->FieldText(IDC_JW_AGE), "16");
    EXPECT_EQ(personal->FieldText(IDC_JW_INTRO), "Hello!");
    EXPECT_EQ(personal->GetComboBox(IDC_JW_STAR)->GetCurSel(), 4);
    personal->GetComboBox(IDC_JW_GENDER)->SetCurSel(1);
    personal->StepFace(3);
    personal->SetFieldText(IDC_JW_ICQ, "12345");
    personal->SetFieldText(IDC_JW_EMAIL, "me@x");
    personal->Press(IDC_JW_FINISH);
  });
  EXPECT_EQ(RunUntilTheAccountIsMade(app, p, server).size(), 252u);

  nettest::UdpEndpoint player(nettest::kPlayerHost);
  QEMMSG_LOGIN_SelfLogin login;
  login.name = "fresh";
  login.password = "abc1";
  player.SendTo(server.Address(), login.Write());
  ASSERT_TRUE(player.WaitForCount(1));
  const std::vector<BYTE> answer = player.Received()[0].bytes;
  QEMMSG_LOGIN_SelfLoginResult got;
  ASSERT_TRUE(QEMMSG_LOGIN_SelfLoginResult::Read(answer.data(), answer.size(), got));
  ASSERT_EQ(got.result, QEM_LOGIN_OK);
  EXPECT_EQ(NetFieldText(got.profile.name), "fresh");
  EXPECT_EQ(got.profile.age, 16);
  EXPECT_EQ(got.profile.gender, 1);
  EXPECT_EQ(got.profile.face, 3);
  EXPECT_EQ(got.profile.attribute, 3);
  EXPECT_EQ(got.profile.starSign, 4) << "the Lion";
  EXPECT_EQ(got.profile.icq, 12345u);
  EXPECT_EQ(got.profile.oicq, 0u);
  EXPECT_EQ(NetFieldText(got.profile.email), "me@x");
  EXPECT_EQ(NetFieldText(got.profile.intro), "Hello!");
  const nettest::DoubleAccount kept = server.Account(got.profile.userId);
  EXPECT_EQ(kept.question, "q");
  EXPECT_EQ(kept.answer, "12345678");
}

// Each kind of box answers Enter and Space with its default button and Escape with
// Cancel (OK where it has none), as the game's boxes do. The key stays with the
// box: the field behind it gets no character and keeps the focus, and Escape does
// not end the wizard.
TEST(JoinwellMessageBoxes, EnterEscapeAndSpaceAnswerEachKindOfBox) {
  support::InProcessRun run;
  JoinwellShownMessages().clear();
  testutil::TempDir world;
  CJoinwellApp app;
  support::ScriptedPlayer p;
  ScriptProgram(app, p, world, 300);
  constexpr UINT kRetry = MB_RETRYCANCEL | MB_ICONERROR;
  struct Case {
    UINT type;
    int key;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, DIK_RETURN, IDOK},     {MB_OK, DIK_NUMPADENTER, IDOK}, {MB_OK, DIK_SPACE, IDOK},
      {MB_OK, DIK_ESCAPE, IDOK},     {kRetry, DIK_RETURN, IDRETRY},  {kRetry, DIK_SPACE, IDRETRY},
      {kRetry, DIK_ESCAPE, IDCANCEL},
  };
  std::vector<int> answers;
  CJoinwellDlg* page = nullptr;
  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr && p.TopAge() > 2; },
         [&] { p.Type("ab"); });
  for (std::size_t i = 0; i < std::size(cases); ++i)
    p.Then("box " + std::to_string(i), [&, i] { return answers.size() == i && support::Top<CJoinwellDlg>() == page; },
           [&, i] {
             p.TypeKey(cases[i].key);
             answers.push_back(JoinwellMessage("box " + std::to_string(i), cases[i].type));
           });
  p.Then("the keys handled", [&] { return answers.size() == std::size(cases) && p.TopAge() > 3; }, [&] {
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(answers[i], cases[i].answer) << "box " << i << " key " << cases[i].key;
    EXPECT_EQ(app.GetMainPage(), page) << "Escape stayed with its box";
    EXPECT_EQ(page->FieldText(IDC_JW_NAME), "ab");
    EXPECT_EQ(g_pFocusWnd, page->GetEdit(IDC_JW_NAME));
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
  EXPECT_EQ(JoinwellShownMessages().size(), std::size(cases));
}

// The page's own keys, Tab (the next field) and F1 (the about box), stay with a box
// while it shows. Keys pressed while it showed and still down when it closes are
// held back from the page: their repeats, and the characters typed meanwhile, do
// nothing there. Once released, by their key messages or by another way (the
// release of Return never comes as a message, as when the window lost the focus),
// keys and characters reach the page again.
TEST(JoinwellMessageBoxes, KeysHeldWhenABoxClosesReachThePageOnceReleased) {
  support::InProcessRun run;
  testutil::TempDir world;
  CJoinwellApp app;
  support::ScriptedPlayer p;
  ScriptProgram(app, p, world, 300);
  CJoinwellDlg* page = nullptr;
  bool answered = false;
  const auto focused = [&](int id) { return g_pFocusWnd == page->GetEdit(id); };
  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr && p.TopAge() > 2; },
         [&] { p.Type("ab"); });
  p.Then("a name typed", [&] { return page->FieldText(IDC_JW_NAME) == "ab"; }, [&] {
    ASSERT_TRUE(focused(IDC_JW_NAME));
    JoinwellMessage("box", MB_OK);
    answered = true;
  });
  p.Then("the box", [&] { return ShownBox() != nullptr && p.TopAge() > 1; },
         [] { DesktopKey(DIK_TAB, true, kPressed); });
  p.Then("Tab held", After(1), [] { DesktopKey(DIK_F1, true, kPressed); });
  p.Then("F1 held", After(3), [&] {
    EXPECT_NE(ShownBox(), nullptr);
    EXPECT_EQ(support::Top<CJoinwellMessageBox>(), ShownBox()) << "F1 opened nothing over the box";
    EXPECT_EQ(g_pFocusWnd, ShownBox()) << "Tab moved no focus";
    DesktopKey(DIK_RETURN, true, kPressed);
  });
  p.Then("the box closed, Tab, F1 and Return still held", [&] { return answered; }, [&] {
    for (int key : {int{DIK_TAB}, int{DIK_F1}, int{DIK_RETURN}}) DesktopKey(key, true, kRepeated);
    support::TypeText("\tx\r");
  });
  p.Then("their repeats", After(3), [&] {
    EXPECT_EQ(support::Top<CJoinwellDialog>(), page) << "F1 held back: no about box";
    EXPECT_TRUE(focused(IDC_JW_NAME)) << "Tab held back";
    EXPECT_EQ(page->FieldText(IDC_JW_NAME), "ab") << "nothing typed while they were held";
    DesktopKey(DIK_TAB, false, kReleased);
    DesktopKey(DIK_F1, false, kReleased);
    if (auto* in = dynamic_cast<plat::HeadlessInput*>(plat::GetInputBackend())) in->Key(DIK_RETURN, false);
  });
  p.Then("all released", After(2), [&] { p.Type("c"); });
  p.Then("a letter typed", After(2), [&] {
    EXPECT_EQ(page->FieldText(IDC_JW_NAME), "abc");
    p.TypeKey(DIK_TAB);
  });
  p.Then("Tab typed", After(3), [&] { EXPECT_TRUE(focused(IDC_JW_PASSWORD)); });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
}

// A refusal that a new user answers from the keyboard: the letters and Home typed
// while it shows stay with it, and Return, which closes it, is still held when it
// has closed: its repeats and its character do not press Finish again. Then the
// account is made: the upload box, closed when the answer comes, leaves nothing
// over the page while the success box shows; that box's first character is drawn
// as the glyph of the string's own character; Space closes it and ends the program.
TEST(JoinwellMessageBoxes, KeysDuringABoxStayWithItAndClosedBoxesLeaveNothing) {
  WizardRun w;
  CJoinwellApp& app = w.app;
  support::ScriptedPlayer& p = w.p;
  CommunityServerDouble& server = w.server;
  CJoinwellDlg* page = nullptr;
  CPersonalDataDlg* personal = nullptr;
  std::unique_ptr<plat::Surface> beforeUpload, withUpload;
  RECT uploadRect{};
  const auto returnKey = [](bool down, LPARAM flags) { DesktopKey(DIK_RETURN, down, flags); };

  AcceptTerms(p);
  p.Then("the basic-data page", [&] { return (page = app.GetMainPage()) != nullptr; },
         [&] { AskForName(page, "fresh"); });
  p.Then("the personal-data page",
         Real([&] { return (personal = support::Top<CPersonalDataDlg>()) != nullptr && p.TopAge() > 2; }), [&] {
    ASSERT_EQ(g_pFocusWnd, personal->GetEdit(IDC_JW_AGE));
    personal->SetFieldText(IDC_JW_AGE, "0");
    p.Click(Centre(*personal->GetItem(IDC_JW_FINISH)->GetRect()));
  });
  p.Then("the refusal", [] { return ShownBox() != nullptr; }, [&] {
    EXPECT_EQ(TimesShown(IDS_JW_AGE_BAD), 1);
    p.Type("xy");
    p.TypeKey(DIK_HOME);
  });
  p.Then("Return pressed", [] { return true; }, [&] { returnKey(true, 1); });
  p.Then("the refusal closed, Return still held", [&] { return ShownBox() == nullptr; }, [&] {
    EXPECT_EQ(support::Top<CPersonalDataDlg>(), personal);
    // The key repeats, with its character, then comes up.
    returnKey(true, static_cast<LPARAM>(0x40000001));
    support::TypeText("\r");
    returnKey(true, static_cast<LPARAM>(0x40000001));
  });
  p.Then("Return released", [] { return true; }, [&] { returnKey(false, static_cast<LPARAM>(0xC0000001u)); });
  p.Then("a few frames on", [&] { return p.TopAge() > 5; }, [&] {
    EXPECT_EQ(TimesShown(IDS_JW_AGE_BAD), 1) << "Return did not press Finish again";
    EXPECT_EQ(personal->FieldText(IDC_JW_AGE), "0") << "nothing typed during the box reached the field";
    EXPECT_TRUE(personal->IsItemEnabled(IDC_JW_FINISH));
    // The account, with the server's answer held back until the upload box is seen.
    personal->SetFieldText(IDC_JW_AGE, "16");
    server.SetMode(CommunityServerDouble::Mode::Late);
    beforeUpload = ShownFrame();
    personal->Press(IDC_JW_FINISH);
    ASSERT_NE(page->m_pUploadDlg, nullptr);
    uploadRect = *page->m_pUploadDlg->GetRect();
  });
  p.Then("the upload box is drawn", [&] { return ChangedPixels(*beforeUpload, *ShownFrame(), uploadRect) > 0; }, [&] {
    withUpload = ShownFrame();
    server.SetMode(CommunityServerDouble::Mode::Answer);
    server.ReleaseLate();
  });
  p.Then("the success box", Real([&] { return ShownBox() != nullptr && p.TopAge() > 2; }), [&] {
    CJoinwellMessageBox* box = ShownBox();
    const std::unique_ptr<plat::Surface> shot = ShownFrame();
    // Where the upload box stood over the page, beside the success box, none of its
    // pixels is left (the page beneath may have changed meanwhile: its caret blinks).
    RECT over{};
    ASSERT_TRUE(IntersectRect(&over, &uploadRect, personal->GetRect())) << "the upload box stood over the page";
    int left = 0;
    for (int y = uploadRect.top; y < uploadRect.bottom; ++y)
      for (int x = uploadRect.left; x < uploadRect.right; ++x) {
        const POINT pt{x, y};
        const auto drawn = withUpload->Row(y)[x];
        left += !PtInRect(box->GetRect(), pt) && drawn != beforeUpload->Row(y)[x] && shot->Row(y)[x] == drawn;
      }
    EXPECT_EQ(left, 0) << "the closed upload box is painted over";
    // The text is the string's, in code page 950, and its first character is drawn
    // as the platform draws that character in the box's font.
    C_DXStaticText* text = box->GetLabel(IDC_JW_BOX_TEXT);
    ASSERT_NE(text, nullptr);
    const std::string shown = text->GetText();
    EXPECT_EQ(shown, JoinwellString(IDS_JW_CREATED));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(plat::AnsiToUtf8(shown.substr(0, 2), kJoinwellCodePage), "賬");
    POINT first{}, second{};
    text->GetTextInfo().GetCharPos(0, &first);
    text->GetTextInfo().GetCharPos(2, &second);
    const RECT rc = *text->GetRect();
    const RECT cell{rc.left + first.x, rc.top, rc.left + second.x, rc.bottom};
    const std::uint16_t paper = shot->Row(box->GetRect()->top + 2)[box->GetRect()->left + 2];
    const std::vector<std::string> drawn = Ink(*shot, cell, paper);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, InkOfText(text->GetTextInfo().GetFont().GetFont(), shown.substr(0, 2), shot->Format()));
    p.TypeKey(DIK_SPACE);
  });
  // Space ends the program before this wait runs out.
  p.Then("the wizard ended", [] { return false; });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(p.WaitedInVain(), "");
  EXPECT_EQ(server.CountOf(QEM_ACCOUNT_CREATE), 1u);
}

}  // namespace
