// The other player of a whole online fight, on top of a player double: as guest it
// plays its side of the game's battle from the 0x40B it gets (ends its opening,
// acknowledges each batch once, and escapes whenever its fighter may act, unless
// its moves are left to the test); as host it replays a pinned stream of host
// records as 0x40B, one batch after each of the game's acknowledgements, then sends
// the end (0x402).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "battle/engine/FightCommand.h"
#include "data/NetFightData.h"
#include "support/net/PlayerPeerDouble.h"

namespace nettest {

class FightPeerDouble {
 public:
  using ReceivedFn = std::function<std::vector<std::vector<BYTE>>()>;
  using SendFn = std::function<void(std::vector<BYTE>)>;
  // Over UDP: the player double's datagrams, sent to the game at `game`.
  FightPeerDouble(PlayerPeerDouble& peer, const SOCKADDR_IN& game);
  // Over any carrier: every message that came so far, in order; a send.
  FightPeerDouble(ReceivedFn received, SendFn send) : m_Received(std::move(received)), m_Send(std::move(send)) {}

  // Guest: answers every host record that came since the last call.
  void PlayGuest();
  // Guest: whether it escapes whenever its fighter may act (else it only answers,
  // and its moves are the test's, by Command).
  void SetEscapes(bool escapes) { m_bEscapes = escapes; }
  // Guest: one command of fighter 1 (0x40A).
  void Command(int type, int value);
  // Host: the stream to replay (records for fighter 1, batches whole).
  void SetHostStream(std::vector<FightBytes> stream) { m_aStream = std::move(stream), m_nSent = m_nNeeded = m_nAcks = 0; }
  // Host: sends the first record, and the next after each acknowledgement (an
  // ActionDone or EndWait 0x40A) that came since the last call. True when all went.
  bool StepHost();

  // The command records the game sent in 0x40A (guest data) and 0x40B (host data).
  std::vector<FightBytes> GameCommands(SHORT type) const;
  // Every record in the game's 0x40B, batches opened.
  std::vector<FightBytes> HostRecords() const;
  std::size_t Sent() const { return m_nSent; }

 private:
  ReceivedFn m_Received;
  SendFn m_Send;
  std::size_t m_nSeen = 0;  // datagrams looked at
  bool m_bEscapes = true;
  std::vector<FightBytes> m_aStream;
  std::size_t m_nSent = 0;
  std::size_t m_nAcks = 0;
  std::size_t m_nNeeded = 0;  // answers the records sent so far wait for
};

// A battle the double hosts on its own engine before replaying it: the battle
// world's fixture player against the guest's record, both screens scripted. The
// stream for fighter 1 (batches whole), the guest's result and its record after
// the battle; the stream is empty when the record does not read or no end came.
struct PinnedHostBattle {
  std::vector<FightBytes> stream;
  int guestResult = 0;
  NetFightData after;
};
PinnedHostBattle PinHostBattle(const NET_PLAYERRECORD& guest);
// The host's end (0x402) with the guest's result and record.
std::vector<BYTE> FightEndMessage(int result, const NetFightData& record);

// The messages of a direct link's byte stream (each as long as its size field; a
// partial last one is left out).
std::vector<std::vector<BYTE>> SplitLinkMessages(const std::vector<BYTE>& stream);
// The records of one message or batch, batches opened.
std::vector<FightBytes> OpenFightRecords(const FightBytes& record);

}  // namespace nettest
