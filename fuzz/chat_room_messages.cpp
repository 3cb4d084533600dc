// Room messages into an open chat room: the first input byte picks the message
// type (written into the header with the size field set to the length, as the
// transport guarantees); the rest is the message from its third byte on. Every
// message is read through the checked readers: nothing may read past it or leak.
#include <cstring>
#include <iterator>

#include "FuzzSeeds.h"
#include "community/ChatRoom.h"

namespace {

const SHORT kRoomFuzzTypes[] = {0x601, 0x602, 0x603, 0x604, 0x605, 0x606, 0x609, 0x60C};

std::vector<std::uint8_t> RoomSeed(int at, const std::vector<BYTE>& msg) {
  std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(at)};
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
  return {RoomSeed(0, enter.Write()), RoomSeed(3, text.Write()), RoomSeed(4, invite.Write()), RoomSeed(7, sw.Write())};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  static CChatRoom* room = [] {
    auto* r = new CChatRoom;  // kept for the process
    r->Init(nullptr, 0, 0);
    return r;
  }();
  if (size < 1) return 0;
  const std::size_t len = size + 1;
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize) || len > 32767) return 0;
  const SHORT type = kRoomFuzzTypes[data[0] % std::size(kRoomFuzzTypes)];
  std::vector<BYTE> msg(len);
  msg[0] = static_cast<BYTE>(type);
  msg[1] = static_cast<BYTE>(static_cast<WORD>(type) >> 8);
  std::memcpy(msg.data() + 2, data + 1, size - 1);
  msg[2] = static_cast<BYTE>(len);
  msg[3] = static_cast<BYTE>(len >> 8);
  room->OnRoomMessage(msg.data(), msg.size());
  // Keep the room small: a switch empties the members.
  if (room->Members().GetItemCount() > 64) room->OnRoomSwitched(1, 0);
  return 0;
}
