// The chat room fed room messages directly (no modal run): members, lines and
// their colours, the 301-line cap, whisper and ignore list, the room switch and
// the member rows' queued invitations; and the "ColorSet" file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "services/GameMessageBox.h"
#include "community/ChatRoom.h"
#include "community/InviteDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/DialogList.h"
#include "platform/Files.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QEMMSG_SENDER Sender(DWORD id, const char* name) {
  QEMMSG_SENDER s;
  s.userId = id;
  std::snprintf(s.name, sizeof(s.name), "%s", name);
  return s;
}

class ChatRoomWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(m_Dir.Path());
    support::SetResStrings({{706, "%s came to %s"},
                            {707, "%s left"},
                            {709, "{/d%s/d} to %s:"},
                            {710, "{/d%s/d} whispers to %s:"},
                            {729, "everyone"},
                            {736, "not everyone"},
                            {737, "%s already"},
                            {738, "%s not ignored"},
                            {739, "ignoring %s"},
                            {740, "ignored:"},
                            {741, "%s again"},
                            {742, "no room %s"}});
    ShownMessages().clear();
  }
  void TearDown() override {
    support::ClearResStrings();
    m_pCwd.reset();
  }
  // Without a connection manager the own name is empty: a member without a name is this player.
  void Enter(CChatRoom& room, LONG key, LONG roomIndex, DWORD id, const char* name) {
    QEMMSG_ROOM_Enter m;
    m.memberKey = key;
    m.room = roomIndex;
    m.sender = Sender(id, name);
    const std::vector<BYTE> bytes = m.Write();
    room.OnRoomMessage(bytes.data(), bytes.size());
  }
  void Text(CChatRoom& room, LONG from, LONG to, BYTE flag, const char* text) {
    QEMMSG_ROOM_Text m;
    m.senderKey = from;
    m.target = to;
    m.flag = flag;
    m.text = text;
    const std::vector<BYTE> bytes = m.Write();
    room.OnRoomMessage(bytes.data(), bytes.size());
  }
  void Invite(CChatRoom& room, DWORD id, const char* name, bool trade) {
    QEMMSG_ROOM_Invite m;
    m.type = trade ? QEM_ROOM_TRADEINVITE : QEM_ROOM_FIGHTINVITE;
    m.addr = plat::MakeSockAddr(0x0100007F, 9999);
    m.sender = Sender(id, name);
    const std::vector<BYTE> bytes = m.Write();
    room.OnRoomMessage(bytes.data(), bytes.size());
  }
  static std::string LastLine(CChatRoom& room) {
    auto* line = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(room.Lines().GetItemCount() - 1));
    return line ? line->GetText() : "";
  }

  testutil::TempDir m_Dir;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
};

TEST_F(ChatRoomWindow, MembersEnterTalkWhisperAndLeaveWithNoticesOnlyForOthers) {
  CChatRoom room;
  ASSERT_EQ(room.Init(nullptr, 0, 0), 1);
  Enter(room, 4, 1, 1, "");  // the own entry: no notice, the room chosen
  EXPECT_EQ(room.Lines().GetItemCount(), 0);
  EXPECT_EQ(room.GetCurrentRoom(), 1);
  EXPECT_EQ(room.Rooms().GetCurSel(), 1);
  EXPECT_EQ(room.GetOwnKey(), 4);
  Enter(room, 7, 1, 2, "bob");
  EXPECT_EQ(LastLine(room), "bob came to ChatRoom-2");
  EXPECT_EQ(room.Targets().GetCount(), 3);

  Text(room, 7, -1, 0, "hi");
  EXPECT_EQ(LastLine(room), "{/dbob/d} to everyone:  hi");
  Text(room, 4, 7, 1, "psst");
  EXPECT_EQ(LastLine(room), "{/d/d} whispers to bob:  psst");
  auto* own = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(room.Lines().GetItemCount() - 1));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->m_crText, room.OwnTextColor());

  QEMMSG_ROOM_Leave gone;
  gone.memberKey = 7;
  const std::vector<BYTE> bytes = gone.Write();
  room.OnRoomMessage(bytes.data(), bytes.size());
  EXPECT_EQ(LastLine(room), "bob left");
  EXPECT_EQ(room.Members().GetItemCount(), 1);
  EXPECT_EQ(room.Targets().GetCount(), 2);
}

// The whisper target a player chose stays chosen while members come and go: the
// same member, found by name when the rows above it leave, until that member
// leaves (then everyone). A refresh leaves an open target list open.
TEST_F(ChatRoomWindow, AChosenTargetStaysTheSameMemberWhileOthersComeAndGo) {
  CChatRoom room;
  ASSERT_EQ(room.Init(nullptr, 0, 0), 1);
  g_DialogList.Push(&room, FALSE);
  Enter(room, 1, 0, 1, "");
  Enter(room, 2, 0, 2, "bob");
  Enter(room, 3, 0, 3, "mei");
  room.SelectTarget(2, "mei");
  ASSERT_STREQ(room.Targets().GetLBText(room.Targets().GetCurSel()), "mei");
  WPARAM drop = static_cast<WPARAM>(room.Targets().GetButton()->GetID());
  LPARAM none = 0;
  room.Targets().OnCommand(&drop, &none);
  ASSERT_TRUE(room.Targets().IsDropped());

  auto leave = [&](LONG key) {
    QEMMSG_ROOM_Leave gone;
    gone.memberKey = key;
    const std::vector<BYTE> bytes = gone.Write();
    room.OnRoomMessage(bytes.data(), bytes.size());
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* target;
  };
  const Step steps[] = {
      {"carl enters", [&] { Enter(room, 4, 0, 4, "carl"); }, "mei"},
      {"bob, listed above mei, leaves", [&] { leave(2); }, "mei"},
      {"carl leaves", [&] { leave(4); }, "mei"},
      {"mei leaves", [&] { leave(3); }, "everyone"},
  };
  for (const Step& step : steps) {
    step.act();
    const int t = room.Targets().GetCurSel();
    ASSERT_GE(t, 0) << step.what;
    EXPECT_STREQ(room.Targets().GetLBText(t), step.target) << step.what;
    EXPECT_STREQ(room.Targets().GetEdit().GetText().c_str(), step.target) << step.what << ": the field shows it";
    if (t > 0) EXPECT_EQ(room.Members().Row(t - 1)->GetName(), step.target) << step.what << ": the row it sends to";
    EXPECT_TRUE(room.Targets().IsDropped()) << step.what;
  }
  g_DialogList.Remove(&room);
}

TEST_F(ChatRoomWindow, TheListKeepsAtMost301LinesAndARoomOutsideTheThreeIsIgnored) {
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  for (int i = 0; i < 305; ++i) room.AddNotice("line " + std::to_string(i));
  EXPECT_EQ(room.Lines().GetItemCount(), CChatRoom::kMostLines);
  EXPECT_EQ(LastLine(room), "line 304");
  Enter(room, 9, 3, 3, "carl");
  Enter(room, 9, -1, 3, "carl");
  EXPECT_EQ(room.Members().GetItemCount(), 0);
  QEMMSG_ROOM_SwitchResult answer;
  answer.room = 5;
  const std::vector<BYTE> bytes = answer.Write();
  room.OnRoomMessage(bytes.data(), bytes.size());
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(ChatRoomWindow, IgnoredMembersVanishUntilRemovedAndTheListSurvivesASwitch) {
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  Enter(room, 1, 0, 1, "");
  Enter(room, 2, 0, 2, "bob");
  room.Targets().SetCurSel(0);
  room.OnAction(2);
  EXPECT_EQ(LastLine(room), "not everyone");
  room.SelectTarget(1, "bob");
  EXPECT_EQ(room.Targets().GetCurSel(), 2);
  room.OnAction(2);
  EXPECT_EQ(LastLine(room), "ignoring bob");
  room.OnAction(2);
  EXPECT_EQ(LastLine(room), "bob already");
  const int lines = room.Lines().GetItemCount();
  Text(room, 2, -1, 0, "spam");
  Invite(room, 2, "bob", false);
  EXPECT_EQ(room.Lines().GetItemCount(), lines);
  EXPECT_EQ(room.Members().Row(1)->GetInvitationCount(), 0);

  QEMMSG_ROOM_SwitchResult refused;
  refused.room = 2;
  std::vector<BYTE> bytes = refused.Write();
  room.OnRoomMessage(bytes.data(), bytes.size());
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "no room ChatRoom-3");
  EXPECT_EQ(room.Members().GetItemCount(), 2);

  QEMMSG_ROOM_SwitchResult switched;
  switched.room = 2;
  switched.result = 1;
  bytes = switched.Write();
  room.OnRoomMessage(bytes.data(), bytes.size());
  EXPECT_EQ(room.Members().GetItemCount(), 0);
  EXPECT_EQ(room.Targets().GetCount(), 1);
  ASSERT_EQ(room.IgnoreList().size(), 1u);
  Enter(room, 5, 2, 2, "bob");
  room.SelectTarget(0, "bob");
  room.OnAction(3);
  EXPECT_EQ(LastLine(room), "bob again");
  Text(room, 5, -1, 0, "back");
  EXPECT_EQ(LastLine(room), "{/dbob/d} to everyone:  back");
}

TEST_F(ChatRoomWindow, InvitationsQueueOncePerKindHopAndExpireAfter30000Frames) {
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  Enter(room, 2, 0, 2, "bob");
  CChatRoomUserListBoxItem* row = room.Members().Row(0);
  ASSERT_NE(row, nullptr);
  const POINT home = row->GetHome();
  Invite(room, 2, "bob", false);
  Invite(room, 2, "bob", false);
  Invite(room, 2, "bob", true);
  ASSERT_EQ(row->GetInvitationCount(), 2);
  EXPECT_EQ(row->GetPending()[0].state, 2);
  EXPECT_EQ(row->GetPending()[1].state, 0);
  EXPECT_TRUE(row->IsHopping());
  EXPECT_EQ(row->PopInvitation(), 2);
  int ms = 0;
  for (int i = 0; i <= CChatRoomUserListBoxItem::kInvitationLifeFrames; ++i) row->Update(&ms);
  EXPECT_EQ(row->GetInvitationCount(), 1);
  row->Update(&ms);
  EXPECT_EQ(row->GetInvitationCount(), 0);
  EXPECT_FALSE(row->IsHopping());
  EXPECT_EQ(row->GetFace().GetX(), home.x);
  EXPECT_EQ(row->GetFace().GetY(), home.y);
}

// A member's details, open while the member's profile answer comes, show the
// profile and keep what their button does: a friend's still delete the friend,
// anybody else's add them.
TEST_F(ChatRoomWindow, AMembersDetailsKeepTheirButtonWhenTheProfileComes) {
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  Enter(room, 2, 0, 2, "bob");
  CChatRoomUserListBox& members = room.Members();
  CChatRoomUserListBoxItem* bob = members.Row(0);
  ASSERT_NE(bob, nullptr);
  for (const int bFriend : {1, 0}) {
    SCOPED_TRACE(bFriend ? "a friend" : "no friend");
    bob->SetFriend(bFriend);
    CUserInfoDlg details;
    details.Init(&members, 300, 150, nullptr);
    details.SetProfile(bob->GetProfile(), bob->IsFriend());
    members.m_pUserInfoDlg = &details;
    NET_USERINFO profile = bob->GetProfile();
    profile.age = 21;
    profile.marker[0] = 1;
    members.OnUserInfo(profile);
    members.m_pUserInfoDlg = nullptr;
    EXPECT_EQ(details.GetProfile().age, 21);
    EXPECT_EQ(details.IsAdd(), bFriend ? 0 : 1);
  }
}

// Direct-link messages with no exchange open: a cancel, like a closed link, drops
// the requests that came over its link, a fight record reaches only the answer dialog of its link, and messages
// too short for their kind change nothing.
TEST_F(ChatRoomWindow, LinkMessagesWithoutAnExchangeTouchOnlyTheRowsTheyName) {
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  Enter(room, 2, 0, 2, "bob");
  Enter(room, 3, 0, 3, "mei");
  CChatRoomUserListBox& members = room.Members();
  CChatRoomUserListBoxItem* bob = members.Row(0);
  CChatRoomUserListBoxItem* mei = members.Row(1);
  ASSERT_TRUE(bob && mei);
  bob->AddRequest(NetLinkId{5}, 1);
  bob->AddRequest(NetLinkId{5}, 0);
  mei->AddRequest(NetLinkId{6}, 1);
  const auto states = [](CChatRoomUserListBoxItem* row) {
    std::vector<int> out;
    for (const INVITE_MSG& e : row->GetPending()) out.push_back(e.state);
    return out;
  };
  const auto accepted = [&members](const std::vector<BYTE>& bytes, int link) {
    members.OnAcceptedLinkMessage(bytes.data(), bytes.size(), NetLinkId{link});
  };
  QEMGAMEMSG_Sender cancel;
  cancel.type = QEM_FIGHT_CANCELREQUEST;
  cancel.sender = Sender(2, "bob");
  std::vector<BYTE> bytes = cancel.Write();
  accepted(std::vector<BYTE>(bytes.begin(), bytes.begin() + 12), 5);  // too short for a sender block
  EXPECT_EQ(states(bob), (std::vector<int>{1, 3}));
  bytes[2] = 12;  // the size field says so too
  accepted(std::vector<BYTE>(bytes.begin(), bytes.begin() + 12), 5);
  EXPECT_EQ(states(bob), (std::vector<int>{1, 3}));
  // A cancel closes its link: everything that came over it goes, whatever kind the
  // cancel names; another link's request stays.
  bytes = cancel.Write();
  accepted(bytes, 5);
  EXPECT_TRUE(states(bob).empty());
  EXPECT_FALSE(bob->IsHopping());
  EXPECT_EQ(states(mei), (std::vector<int>{1}));

  QEMMSG_HeaderOnly closed;
  closed.type = QEM_NET_LINKCLOSED;
  accepted(closed.Write(), 5);
  EXPECT_EQ(states(mei), (std::vector<int>{1}));
  accepted(closed.Write(), 6);
  EXPECT_TRUE(states(mei).empty());
  // A trade and a fight request over two links: each keeps its own link, and each
  // link's close drops only what came over it.
  bob->AddRequest(NetLinkId{5}, 1);
  bob->AddRequest(NetLinkId{7}, 0);
  EXPECT_EQ(bob->GetLink(1), NetLinkId{5});
  EXPECT_EQ(bob->GetLink(0), NetLinkId{7});
  accepted(closed.Write(), 7);
  EXPECT_EQ(states(bob), (std::vector<int>{1}));
  accepted(closed.Write(), 5);
  EXPECT_TRUE(states(bob).empty());

  // A fight record over a link reaches only the answer dialog that asks over that
  // link: not the invitation dialog (it asks through the room), not another link's.
  CInviteDlg invitation;
  invitation.Init(&members, 300, 260, "", "bob invites", 0, 1);
  CInviteReturnDlg answer;
  answer.Init(&members, 300, 260, "", "bob accepted", 0);
  answer.SetPeerLink(NetLinkId{5}, "bob", 0);
  members.m_pInviteDlg = &invitation;
  members.m_pInviteReturnDlg = &answer;
  QEMGAMEMSG_FIGHT_Record record;
  record.profile.sender = Sender(2, "bob");
  record.profile.level = 12;
  bytes = record.Write();
  members.OnOpenedLinkMessage(bytes.data(), bytes.size());
  accepted(bytes, 6);
  EXPECT_FALSE(invitation.HasRecord());
  EXPECT_FALSE(answer.HasRecord());
  accepted(bytes, 5);
  members.m_pInviteDlg = nullptr;
  members.m_pInviteReturnDlg = nullptr;
  EXPECT_FALSE(invitation.HasRecord());
  ASSERT_TRUE(answer.HasRecord());
  EXPECT_EQ(answer.GetRecord().level, 12);
  EXPECT_TRUE(ShownMessages().empty());

  // A record the room passes on (0x609) reaches neither an answer dialog, which asks
  // over its link, nor an invitation dialog that has not asked through the room.
  CInviteDlg notAsking;
  notAsking.Init(&members, 300, 260, "", "bob invites", 0, 1);
  notAsking.SetInviter(SOCKADDR_IN{}, Sender(2, "bob"));
  CInviteReturnDlg overItsLink;
  overItsLink.Init(&members, 300, 260, "", "bob accepted", 0);
  overItsLink.SetPeerLink(NetLinkId{5}, "bob", 0);
  members.m_pInviteDlg = &notAsking;
  members.m_pInviteReturnDlg = &overItsLink;
  members.OnFightRecord(record.profile);
  members.m_pInviteDlg = nullptr;
  members.m_pInviteReturnDlg = nullptr;
  EXPECT_FALSE(notAsking.HasRecord());
  EXPECT_FALSE(overItsLink.HasRecord());
}

// The friend list hosts trades over links too, and such a trade ends only with its
// link: the loss of the peer it last dealt with by UDP ends nothing over a link.
TEST_F(ChatRoomWindow, TheFriendListsTradeOverALinkOutlivesItsLastUdpPeersLoss) {
  CFriendListBox friends;
  const SOCKADDR_IN udpPeer = plat::MakeSockAddr(0x0100007F, 7000);
  friends.JoinFight(udpPeer);  // a friend's fight joined, which no battle screen could run here
  CTradeDlg trade;
  trade.SetPeerLink(NetLinkId{5}, "bob");
  friends.m_pTradeDlg = &trade;
  friends.m_bBusy = 1;
  friends.OnLinkBroken(udpPeer);
  friends.m_pTradeDlg = nullptr;
  EXPECT_FALSE(trade.HasLeft());
  EXPECT_TRUE(ShownMessages().empty());
}

// ---------------------------------------------------------------------------
// "ColorSet"

TEST_F(ChatRoomWindow, ColorSetReadsEachSettingOrItsDefault) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ChatColorSettings expected;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"whole", WriteColorSet({1, 2, 3, 4, 5}), {1, 2, 3, 4, 5}, true},
      {"short", std::vector<std::uint8_t>{3, 0, 0, 0, 4, 0, 0, 0, 5, 0}, {3, 4, 7, 6, 2}, false},
      {"out of the table", WriteColorSet({10, -1, 9, 0, 2}), {9, 1, 9, 0, 2}, false},
      {"empty", {}, kDefaultChatColors, false},
  };
  for (const Case& c : cases) {
    ChatColorSettings got{};
    EXPECT_EQ(ReadColorSet(c.bytes.data(), c.bytes.size(), got), c.whole) << c.what;
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(ChatRoomWindow, ColoursAreTheDefaultsAndStayTheSameWhenTheRoomIsOpenedAgain) {
  std::array<COLORREF, 5> applied{};
  {
    CChatRoom room;
    room.Init(nullptr, 0, 0);
    EXPECT_EQ(room.NoticeColor(), 0x000000u);
    EXPECT_EQ(room.OwnTextColor(), 0x0000FFu);
    EXPECT_EQ(room.OtherTextColor(), 0x000080u);
    EXPECT_EQ(room.OwnSegmentColor(), 0xFF00FFu);
    EXPECT_EQ(room.OtherSegmentColor(), 0x4080FFu);
    room.ApplyColors(3, 4, 5, 6, 8);
    applied = {room.NoticeColor(), room.OwnTextColor(), room.OtherTextColor(), room.OwnSegmentColor(),
               room.OtherSegmentColor()};
  }
  EXPECT_EQ(FileBytes(m_Dir.Path() + "/ColorSet"), WriteColorSet({3, 4, 5, 6, 8}));
  CChatRoom again;
  again.Init(nullptr, 0, 0);
  EXPECT_EQ(again.NoticeColor(), g_aChatColors[3]);
  EXPECT_EQ(again.OwnTextColor(), g_aChatColors[4]);
  EXPECT_EQ(again.OtherTextColor(), g_aChatColors[5]);
  EXPECT_EQ(again.OwnSegmentColor(), g_aChatColors[6]);
  EXPECT_EQ(again.OtherSegmentColor(), g_aChatColors[8]);
  const std::array<COLORREF, 5> reopened = {again.NoticeColor(), again.OwnTextColor(), again.OtherTextColor(),
                                            again.OwnSegmentColor(), again.OtherSegmentColor()};
  EXPECT_EQ(applied, reopened);
}

TEST_F(ChatRoomWindow, SavingKeepsTheBytesAfterTheSettings) {
  std::vector<std::uint8_t> longer = WriteColorSet({1, 1, 1, 1, 1});
  longer.insert(longer.end(), {0xAB, 0xCD});
  ASSERT_TRUE(plat::WriteFileAtomic("ColorSet", longer));
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  room.ApplyColors(9, 1, 7, 6, 2);
  std::vector<std::uint8_t> expected = WriteColorSet(kDefaultChatColors);
  expected.insert(expected.end(), {0xAB, 0xCD});
  EXPECT_EQ(FileBytes(m_Dir.Path() + "/ColorSet"), expected);
}

}  // namespace
