// The fight record's two views: the numbers a record shows, and records of other
// players left out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "community/UserFightData.h"

namespace {

// Feeds the same fight records to the viewer window and to the tip, and compares each text they
// show with a table of expected strings. Records are built for a named player, set on both views,
// and read back through one flattening helper. A second record under another name must then change
// nothing.
ROOM_PROFILE FightRecordOf(const char* name, LONG cur, LONG max, LONG won, LONG notWon, SHORT level) {
  ROOM_PROFILE r;
  std::strncpy(r.sender.name, name, sizeof(r.sender.name) - 1);
  r.sender.attribute = 2;
  r.curHP = cur;
  r.maxHP = max;
  r.won = won;
  r.notWon = notWon;
  r.level = level;
  r.attack = 31;
  r.defence = 27;
  return r;
}

// A template because both views are read through the same calls. The order of the strings is the
// order of the expected lists below: level, score, hit points, bar width, then the rows.
template <class View>
std::vector<std::string> Shown(const View& v) {
  std::vector<std::string> out = {v.LevelText(), v.ScoreText(), v.HpText(), std::to_string(v.BarWidth())};
  for (int i = 0; i < CFightRecordView::kRows; ++i) out.push_back(v.RowText(i));
  return out;
}

}  // namespace

TEST(FightRecord, TheViewerAndTheTipShowScoreRateAndBarOfTheirPlayerOnly) {
  struct Case {
    const char* what;
    ROOM_PROFILE record;
    std::vector<std::string> viewer, tip;
  };
  // Bar widths scale with the hit points: 50 of 100 gives 41 of the viewer's full 82 and 85 of the
  // tip's 170. The rate is wins over all fights, 3 of 4 being 75.00%; without fights it reads
  // 100%, with no decimals.
  const std::vector<Case> cases = {
      {"3 wins, 1 loss, level value 10", FightRecordOf("rival", 50, 100, 3, 1, 10),
       {"10", "67", "50/100", "41", "31", "27", "3", "1", "4", "75.00%"},
       {"10", "67", "50/100", "85", "31", "27", "3", "1", "4", "75.00%"}},
      {"no fights", FightRecordOf("rival", 7, 7, 0, 0, 1),
       {"1", "1", "7/7", "82", "31", "27", "0", "0", "0", "100%"},
       {"1", "1", "7/7", "170", "31", "27", "0", "0", "0", "100%"}},
      {"a maximum of 0 hit points", FightRecordOf("rival", 5, 0, 1, 2, 3),
       {"3", "15", "5/0", "0", "31", "27", "1", "2", "3", "33.33%"},
       {"3", "15", "5/0", "0", "31", "27", "1", "2", "3", "33.33%"}},
      // Hit points above the maximum keep the bar within its picture.
      {"more hit points than the maximum", FightRecordOf("rival", 30, 15, 2, 0, 2),
       {"2", "9", "30/15", "82", "31", "27", "2", "0", "2", "100.00%"},
       {"2", "9", "30/15", "170", "31", "27", "2", "0", "2", "100.00%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserFightData viewer;
    ASSERT_EQ(viewer.Init(nullptr, "rival", 0, 300, 260), 1);
    CUserFightDataTip tip;
    ASSERT_EQ(tip.Init(nullptr, "rival", 0, 10, 10), 1);
    viewer.SetRecord(c.record);
    tip.SetRecord(c.record);
    EXPECT_EQ(Shown(viewer), c.viewer);
    EXPECT_EQ(Shown(tip), c.tip);
    // A record of another player leaves both views as they are.
    viewer.SetRecord(FightRecordOf("other", 1, 2, 9, 9, 50));
    // Level 50 and 9 wins occur in no case above, so a record wrongly accepted would show.
    tip.SetRecord(FightRecordOf("other", 1, 2, 9, 9, 50));
    EXPECT_EQ(Shown(viewer), c.viewer);
    EXPECT_EQ(Shown(tip), c.tip);
  }
}
