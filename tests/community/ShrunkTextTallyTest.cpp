// A player's text message kept smaller while it waits counts, in its link's tally
// and in the tally that one is within, the bytes it keeps: the bytes the shortening
// saved are given back, the rest until it is freed.
#include <gtest/gtest.h>

#include "community/PeerText.h"
#include "net/NetManager.h"
#include "net/NetTally.h"

namespace {

TEST(ShrunkTextTally, AShortenedTextCountsTheBytesItKeeps) {
  QEMMSG_ROOM_Text padded;
  padded.senderKey = 7;
  padded.target = -1;
  padded.text = "hello";
  std::vector<BYTE> paddedBytes = padded.Write();
  paddedBytes.resize(32000, 'p');  // a text padded far past its length
  paddedBytes[2] = static_cast<BYTE>(paddedBytes.size() & 0xFF);
  paddedBytes[3] = static_cast<BYTE>(paddedBytes.size() >> 8);
  QEMMSG_CHAT_SessionText cut;
  cut.text = std::string(20000, 'x');  // a text far past what the trade's input makes
  QEMMSG_ROOM_Text whole = padded;  // at its size: kept as it came
  struct Case {
    const char* what;
    WPARAM channel;
    std::vector<BYTE> message;
  };
  const Case cases[] = {{"a padded room line", NET_CHANNEL_ROOM, paddedBytes},
                        {"a trade line too long", NET_CHANNEL_OPENED, cut.Write()},
                        {"a room line at its size", NET_CHANNEL_ROOM, whole.Write()}};
  const std::shared_ptr<CNetTally> all = CNetTally::Make(64, nullptr, 1 << 20);
  const std::shared_ptr<CNetTally> link = CNetTally::Make(16, all, 64 * 1024);
  // Another record of the link, counted all along.
  const std::vector<BYTE> otherBytes = whole.Write();
  BYTE* other = CopyNetMessage(otherBytes.data());
  ASSERT_TRUE(link->Admit(other, otherBytes.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE* queued = CopyNetMessage(c.message.data());
    ASSERT_TRUE(link->Admit(queued, c.message.size()));
    BYTE* kept = ShrinkPeerText(c.channel, queued);
    const std::size_t keptBytes = NetMsgLength(kept);
    EXPECT_LE(keptBytes, c.message.size());
    for (const CNetTally* t : {link.get(), all.get()}) {
      EXPECT_EQ(t->Held(), 2u);
      EXPECT_EQ(t->HeldBytes(), otherBytes.size() + keptBytes);
    }
    FreeNetMessage(kept);
    for (const CNetTally* t : {link.get(), all.get()}) {
      EXPECT_EQ(t->Held(), 1u);
      EXPECT_EQ(t->HeldBytes(), otherBytes.size());
    }
  }
  FreeNetMessage(other);
  EXPECT_EQ(all->HeldBytes(), 0u);
}

}  // namespace
