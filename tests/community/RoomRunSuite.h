// What the suites that run the chat room with its direct links share: tester1's
// account at the community server double, and a game folder with the community's,
// the room's, the deals' and the board battle screen's art (a room battle opens
// that screen), with the game tables.
#pragma once

#include <string>

#include "CommunityScript.h"
#include "battle/widgets/FightCardDeclare.h"
#include "data/ZR5Data.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/CardArt.h"
#include "fixtures/ChatRoomArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/CommunityFiles.h"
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
