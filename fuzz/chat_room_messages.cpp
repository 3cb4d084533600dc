// Room messages into an open chat room, and the messages of direct links while it
// is open: the first input byte picks the message type (written into the header
// with the size field set to the length, as the transport guarantees) and, for a
// link message, the accepted or the opened link; the rest is the message from its
// third byte on. Every message is read through the checked readers: nothing may
// read past it or leak.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "FuzzNetMessage.h"
#include "FuzzSeeds.h"
#include "community/ChatRoom.h"
#include "engine/DXDialog.h"

namespace {

const SHORT kRoomFuzzTypes[] = {0x601, 0x602, 0x603, 0x604, 0x605, 0x606, 0x609, 0x60C};
// Each twice in the input's choice: on the accepted link, then on the opened one.
const SHORT kRoomLinkFuzzTypes[] = {0x302, 0x402, 0x404, 0x405, 0x406, 0x408, 0x40A, 0x40B, 0x40C,
                                    0x40D, 0x501, 0x502, 0x503, 0x505, 0x506, 0x508, 0x509, 0x600};
constexpr std::size_t kRoomFuzzKinds = std::size(kRoomFuzzTypes) + 2 * std::size(kRoomLinkFuzzTypes);

int RoomLinkSeedAt(SHORT type, bool bOpened) {
  const auto at = std::find(std::begin(kRoomLinkFuzzTypes), std::end(kRoomLinkFuzzTypes), type) -
                  std::begin(kRoomLinkFuzzTypes);
  return static_cast<int>(std::size(kRoomFuzzTypes) + 2 * static_cast<std::size_t>(at) + (bOpened ? 1 : 0));
}

std::vector<std::uint8_t> RoomSeed(int at, const std::vector<BYTE>& msg) {
  std::vector<std::uint8_t> seed;
  seed.reserve(msg.size() - 1);
  seed.push_back(static_cast<std::uint8_t>(at));
  seed.insert(seed.end(), msg.begin() + 2, msg.end());
  return seed;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  QEMMSG_ROOM_Enter enter;
  enter.memberKey = 3;
  enter.sender.userId = 7;
  QEMMSG_ROOM_Text text;
  text.senderKey = 3;
  text.text = "hello";
  QEMMSG_ROOM_Invite invite;
  invite.addr = plat::MakeSockAddr(0x0100007F, 9999);
  invite.sender.userId = 7;
  QEMMSG_ROOM_SwitchResult sw;
  sw.room = 1;
  sw.result = 1;
  QEMGAMEMSG_Sender asked;
  asked.type = QEM_TRADE_REQUEST;
  asked.sender.userId = 7;
  QEMGAMEMSG_FIGHT_Request fight;
  fight.sender.userId = 7;
  QEMGAMEMSG_TRADE_Goods goods;
  goods.amount = 10;
  QEMMSG_HeaderOnly closed;
  closed.type = QEM_NET_LINKCLOSED;
  std::vector<std::vector<std::uint8_t>> seeds = {RoomSeed(0, enter.Write()),
                                                  RoomSeed(3, text.Write()),
                                                  RoomSeed(4, invite.Write()),
                                                  RoomSeed(7, sw.Write()),
                                                  RoomSeed(RoomLinkSeedAt(QEM_TRADE_REQUEST, false), asked.Write()),
                                                  RoomSeed(RoomLinkSeedAt(QEM_FIGHT_REQUEST, false), fight.Write()),
                                                  RoomSeed(RoomLinkSeedAt(QEM_TRADE_GOODS, true), goods.Write()),
                                                  RoomSeed(RoomLinkSeedAt(QEM_NET_LINKCLOSED, true), closed.Write())};
  // The last room and one past it, entered and switched to; a line whose text runs to
  // the message's end, its length saying so or one byte more.
  for (LONG room : {LONG{CChatRoom::kRooms - 1}, LONG{CChatRoom::kRooms}}) {
    enter.room = room;
    sw.room = room;
    seeds.push_back(RoomSeed(0, enter.Write()));
    seeds.push_back(RoomSeed(7, sw.Write()));
  }
  for (int past : {0, 1}) seeds.push_back(RoomSeed(3, TextToEnd(text.Write(), QEMMSG_ROOM_Text::kTextAt, 16, past)));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  // No frames run here: a dialog a message opens (an answer dialog) ends at once,
  // as on the way out of the program.
  g_bAppQuit = 1;
  static CChatRoom* room = [] {
    auto* r = new CChatRoom;  // kept for the process
    r->Init(nullptr, 0, 0);
    return r;
  }();
  if (size < 1) return 0;
  const std::size_t len = size + 1;
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize) || len > 32767) return 0;
  const std::size_t pick = data[0] % kRoomFuzzKinds;
  const bool bLink = pick >= std::size(kRoomFuzzTypes);
  const std::size_t linkPick = bLink ? pick - std::size(kRoomFuzzTypes) : 0;
  const SHORT type = bLink ? kRoomLinkFuzzTypes[linkPick / 2] : kRoomFuzzTypes[pick];
  std::vector<BYTE> msg(len);
  FillFuzzNetMessage(msg.data(), type, data, size);
  if (!bLink)
    room->OnRoomMessage(msg.data(), msg.size());
  else if (linkPick % 2 == 0)
    room->OnAcceptedLinkMessage(msg.data(), msg.size(), NetLinkId{5});
  else
    room->OnOpenedLinkMessage(msg.data(), msg.size());
  // Keep the room small: a switch empties the members.
  if (room->Members().GetItemCount() > 64) room->OnRoomSwitched(1, 0);
  return 0;
}
