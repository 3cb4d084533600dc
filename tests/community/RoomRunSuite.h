// What the suites that run the chat room with its direct links share: tester1's
// account at the community server double, and a game folder with the community's,
// the room's, the deals' and the board battle screen's art (a room battle opens
// that screen), with the game tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CommunityScript.h"
#include "battle/widgets/FightCardDeclare.h"
#include "data/ZR5Data.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/CardArt.h"
#include "fixtures/ChatRoomArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/CommunityFiles.h"
#include "net/NetMessages.h"
#include "support/net/RoomMemberDouble.h"
#include "support/net/ServerDoubles.h"

// A fixture names itself as Suite and takes both with using-declarations (the test
// framework's own SetUpTestSuite would hide them otherwise).
template <class Suite>
class RoomRunSuite : public CommunitySuite<Suite> {
 public:
  static void SetUpTestSuite() {
    const typename CommunitySuite<Suite>::Art battleArt = [](const std::string& folder) {
      CZR5Data battleTables;
      fixtures::battle::FillBattleTables(battleTables);
      fixtures::WriteBattleArt(folder, battleTables);
      fixtures::WriteCardArt(folder, battleTables);
    };
    CommunitySuite<Suite>::OpenSuite(
        {nettest::MakeAccount(1, "tester1", "secret1", 3)},
        {fixtures::WriteCommunityArt, fixtures::WriteChatRoomArt, fixtures::WriteCommunityDealArt, battleArt}, true);
  }
  static void TearDownTestSuite() {
    CFight_Carddeclare::FreeSharedPlate();
    CommunitySuite<Suite>::CloseSuite();
  }
};

// The room server double a run opens, the members it lets in (bob and mei and
// others, each a client of its own) and the player's key in the room.
class RoomRunMembers {
 protected:
  nettest::RoomMemberDouble& Member(DWORD id, const std::string& name) {
    m_Members.push_back(
        std::make_unique<nettest::RoomMemberDouble>(nettest::kServerHost, m_pRoomServer->Port(), id, name, 2));
    EXPECT_TRUE(m_Members.back()->Connected());
    return *m_Members.back();
  }
  // A fight record for the player as the room passes it on, in the id and name of
  // the sender given, at the level.
  std::vector<BYTE> RoomFightRecord(const QEMMSG_SENDER& named, int level) const {
    QEMMSG_ROOM_FightRecord m;
    m.target = m_nOwnKey;
    m.profile = FightRecordOf(named, level);
    return m.Write();
  }

  std::unique_ptr<nettest::ChatRoomServerDouble> m_pRoomServer;
  std::vector<std::unique_ptr<nettest::RoomMemberDouble>> m_Members;
  nettest::RoomMemberDouble* m_pBob = nullptr;
  nettest::RoomMemberDouble* m_pMei = nullptr;
  LONG m_nOwnKey = 0;
};
