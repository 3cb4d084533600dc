// Every community drop list that scrolls, on the test world's pictures: the size
// of its bar and where its arrows stand once the dialog is built and its rows are
// in, and, on each list a player can page, the list as a player uses it: opened
// by its drop button, paged down and up again by its arrows without closing, a
// row chosen. A bar left unsized puts its down arrow above the list, outside it,
// and a click there closes the list; an arrow placed before the rows come (or
// before the box takes the list) goes back to the bar's foot with the next row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "community/ForgetPassWordDlg.h"
#include "community/LoginDlg.h"
#include "community/SelfInfoDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/DXListBox.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/OnlineDialogsArt.h"
#include "support/ResourceTexts.h"
#include "support/WidgetWorld.h"

namespace {

using DropSpot = std::pair<int, int>;

DropSpot DropAt(C_BaseWnd &w) { return {w.GetX(), w.GetY()}; }
DropSpot DropSize(C_BaseWnd &w) { return {w.GetSize().cx, w.GetSize().cy}; }
DropSpot DropMiddle(C_BaseWnd &w) {
  const SIZE size = w.GetSize();
  return {w.GetX() + size.cx / 2, w.GetY() + size.cy / 2};
}

// A place a dialog gives one of its parts, from the dialog's corner.
struct DropPlace {
  const char *what;
  std::function<C_BaseWnd &()> part;
  int x, y;
  int cx = -1, cy = -1; // the size, where the layout gives one
};

// One dialog built on the world's pictures, with the drop list under test.
struct BuiltDialog {
  std::unique_ptr<C_DXDialog> dialog;
  C_DXCommoBox *box = nullptr;
  DropSpot corner; // the dialog's background centred on the 800 x 600 screen, or the screen's corner
  std::vector<DropPlace> more; // the dialog's other scroll arrows
};

class CommunityDropLists : public widgettest::WidgetWorld {
protected:
  CommunityDropLists() {
    fixtures::WriteCommunityArt(folder.Path().string());
    fixtures::WriteOnlineDialogsArt(folder.Path().string());
    std::vector<std::pair<UINT, std::string>> texts = {
        {156, "Male"}, {157, "Female"}, {729, "everyone"}, {731, "Actions"},
        {732, "Chat"}, {733, "Mute"},   {734, "Unmute"},   {735, "Who is muted"},
        {736, "Not everyone"}};
    for (UINT s = 173; s <= 184; ++s)
      texts.emplace_back(s, "sign " + std::to_string(s - 172));
    support::SetResStrings(texts);
  }
  ~CommunityDropLists() override { support::ClearResStrings(); }

  void ClickOn(C_BaseWnd &w) {
    const DropSpot m = DropMiddle(w);
    Click(m.first, m.second);
  }

  CChatInterface panel;
};

// The profiles: 280 x 330; the log-in dialog: 240 x 150; the recovery's first
// step: 230 x 135 (the world's backgrounds).
constexpr DropSpot kProfileCorner{(800 - 280) / 2, (600 - 330) / 2};
constexpr DropSpot kLoginCorner{(800 - 240) / 2, (600 - 150) / 2};
constexpr DropSpot kRecoveryCorner{(800 - 230) / 2, (600 - 135) / 2};

std::vector<DropPlace> FaceArrows(C_DXListBoxEx &faces) {
  C_DXScrollBar &bar = *faces.GetScrollBar();
  return {{"face list's up arrow", [&bar]() -> C_BaseWnd & { return *bar.GetPrevButton(); }, 103, 34},
          {"face list's down arrow", [&bar]() -> C_BaseWnd & { return *bar.GetNextButton(); }, 103, 52}};
}

void EnterRoom(CChatRoom &room, LONG key, const char *name) {
  QEMMSG_ROOM_Enter m;
  m.memberKey = key;
  m.room = 0;
  m.sender.userId = static_cast<DWORD>(key);
  std::snprintf(m.sender.name, sizeof(m.sender.name), "%s", name);
  const std::vector<BYTE> bytes = m.Write();
  room.OnRoomMessage(bytes.data(), bytes.size());
}

struct DropListCase {
  const char *what;
  std::function<BuiltDialog(CChatInterface &)> build;
  DropSpot barSize;
  DropSpot up, down; // from the corner
  bool paged;        // a player opens it and it holds more rows than it shows
  bool arial12 = false; // the dialog gives its rows "Arial" 400 12
};

const std::vector<DropListCase> &DropListCases() {
  static const std::vector<DropListCase> cases = {
      {"own profile's star sign",
       [](CChatInterface &panel) {
         auto dlg = std::make_unique<CSelfInfoDlg>();
         EXPECT_EQ(dlg->Init(&panel, 200, 200), 1);
         CSelfInfoDlg &own = *dlg;
         BuiltDialog b{nullptr, &own.StarSignBox(), kProfileCorner, FaceArrows(own.FaceList())};
         b.more.push_back({"star-sign list, opening below its box",
                           [&own]() -> C_BaseWnd & { return *own.StarSignBox().GetList(); }, 188, 98, 60, 44});
         b.dialog = std::move(dlg);
         return b;
       },
       {12, 26}, {247, 98}, {247, 127}, true},
      {"other player's star sign",
       [](CChatInterface &) {
         auto dlg = std::make_unique<CUserInfoDlg>();
         EXPECT_EQ(dlg->Init(nullptr, 0, 0, nullptr), 1);
         CUserInfoDlg &other = *dlg;
         return BuiltDialog{std::move(dlg), &other.StarSignBox(), kProfileCorner, FaceArrows(other.FaceList())};
       },
       {12, 26}, {231, 79}, {231, 94}, false},
      // As high as the list (the world's 80 x 32 rows picture), as wide as its
      // arrows, which stand at its top and its foot at the list's right edge.
      {"log-in dialog's names",
       [](CChatInterface &panel) {
         panel.m_astrAccounts = {"ann", "bob", "cid", "dee"};
         auto dlg = std::make_unique<CLoginDlg>();
         EXPECT_EQ(dlg->Init(&panel, 0, 0), 1);
         C_DXCommoBox *box = &dlg->GetNameBox();
         return BuiltDialog{std::move(dlg), box, kLoginCorner, {}};
       },
       {12, 32}, {121 + 80 - 12, 40}, {121 + 80 - 12, 40 + 32 - 12}, true},
      {"forgotten password's names",
       [](CChatInterface &) {
         auto dlg = std::make_unique<CForgetPassWordDlg1>();
         EXPECT_EQ(dlg->Init(nullptr, 300, 220), 1);
         for (const char *name : {"ann", "bob", "cid", "dee", "eve"}) dlg->AddAccount(name);
         C_DXCommoBox *box = &dlg->GetNameBox();
         return BuiltDialog{std::move(dlg), box, kRecoveryCorner, {}};
       },
       {18, 42}, {196, 61}, {196, 80}, true, true},
      // The chat room at the screen's corner. Its bars stand at their lists' right
      // edges (the world's lists are 90 wide); the room list's arrows at the bar's
      // top and foot, the other two down arrows where the room puts them, after
      // the rows have come in.
      {"chat room's rooms",
       [](CChatInterface &) {
         auto dlg = std::make_unique<CChatRoom>();
         EXPECT_EQ(dlg->Init(nullptr, 0, 0), 1);
         C_DXCommoBox *box = &dlg->Rooms();
         return BuiltDialog{std::move(dlg), box, {0, 0}, {}};
       },
       {12, 45}, {671 + 90 - 12, 24}, {671 + 90 - 12, 24 + 45 - 12}, false, true},
      {"chat room's actions",
       [](CChatInterface &) {
         auto dlg = std::make_unique<CChatRoom>();
         EXPECT_EQ(dlg->Init(nullptr, 0, 0), 1);
         C_DXCommoBox *box = &dlg->Actions();
         return BuiltDialog{std::move(dlg), box, {0, 0}, {}};
       },
       {12, 45}, {115 + 90 - 12, 497}, {190, 532}, true, true},
      {"chat room's targets, members come in",
       [](CChatInterface &) {
         auto dlg = std::make_unique<CChatRoom>();
         EXPECT_EQ(dlg->Init(nullptr, 0, 0), 1);
         LONG key = 1;
         for (const char *name : {"ann", "bob", "cid", "dee"}) EnterRoom(*dlg, key++, name);
         C_DXCommoBox *box = &dlg->Targets();
         return BuiltDialog{std::move(dlg), box, {0, 0}, {}};
       },
       {12, 45}, {38 + 90 - 12, 575 - 45}, {113, 563}, true, true},
  };
  return cases;
}

TEST_F(CommunityDropLists, EachBarIsSizedItsArrowsStandWhereTheDialogPutsThemAndTheyPageTheOpenList) {
  for (const DropListCase &c : DropListCases()) {
    SCOPED_TRACE(c.what);
    BuiltDialog built = c.build(panel);
    ASSERT_NE(built.box, nullptr);
    C_DXCommoBox &box = *built.box;
    C_DXListBox &list = *box.GetList();
    ASSERT_NE(list.GetScrollBar(), nullptr);
    C_DXScrollBar &bar = *list.GetScrollBar();
    const auto from = [&built](int x, int y) { return DropSpot(built.corner.first + x, built.corner.second + y); };
    EXPECT_EQ(DropSize(bar), c.barSize) << "the bar's size";
    EXPECT_EQ(list.GetRow(0)->GetSize().cx, list.GetSize().cx - c.barSize.first) << "the rows leave the bar its width";
    EXPECT_EQ(DropAt(*bar.GetPrevButton()), from(c.up.first, c.up.second)) << "the up arrow";
    EXPECT_EQ(DropAt(*bar.GetNextButton()), from(c.down.first, c.down.second)) << "the down arrow";
    if (c.arial12)
      for (int n = 0; n < list.GetRowCount(); ++n) {
        const LOGFONT &font = list.GetRow(n)->GetTextInfo().GetFont().GetLogFont();
        EXPECT_EQ(std::string(font.lfFaceName), "Arial") << "row " << n;
        EXPECT_EQ(font.lfWeight, 400) << "row " << n;
        EXPECT_EQ(std::abs(font.lfHeight), 12) << "row " << n;
      }
    for (const DropPlace &p : built.more) {
      C_BaseWnd &w = p.part();
      EXPECT_EQ(DropAt(w), from(p.x, p.y)) << p.what;
      if (p.cx >= 0) EXPECT_EQ(DropSize(w), DropSpot(p.cx, p.cy)) << p.what << ": size";
    }
    if (!c.paged) continue;

    ASSERT_GE(list.GetCount(), list.GetRowCount() + 2) << "rows enough to page twice";
    g_DialogList.Push(built.dialog.get(), FALSE);
    ClickOn(*box.GetButton());
    ASSERT_TRUE(box.IsDropped()) << "the drop button opens the list";
    ClickOn(*bar.GetNextButton());
    EXPECT_TRUE(box.IsDropped()) << "the down arrow keeps the list open";
    EXPECT_EQ(list.GetFirstVisible(), 1) << "the down arrow scrolls a row";
    ClickOn(*bar.GetNextButton());
    ClickOn(*bar.GetPrevButton());
    EXPECT_TRUE(box.IsDropped()) << "the up arrow keeps the list open";
    EXPECT_EQ(list.GetFirstVisible(), 1) << "the up arrow scrolls back a row";
    ClickOn(*list.GetRow(1));
    EXPECT_FALSE(box.IsDropped()) << "a chosen row closes the list";
    EXPECT_EQ(box.GetCurSel(), 2);
    const char *chosen = box.GetLBText(2);
    EXPECT_EQ(box.GetEdit().GetText(), chosen ? chosen : "(none)");
    g_DialogList.Remove(built.dialog.get());
  }
}

} // namespace
