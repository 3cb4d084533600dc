// A member's room line (0x604) through the panel as the room link delivers it: the
// panel's queue cuts its text to what the room's editor makes (CutPeerText,
// ShrinkPeerText) and the open room shows it as one of its lines. The input is the
// message from its third byte on (the size field is set to its length, as the
// transport guarantees); its first byte, odd, names the member in the room as the
// sender, so that most lines reach the room's list. Nothing may read past the
// message, and the list keeps its bound of lines.
#include <algorithm>
#include <cstring>

#include "FuzzNetMessage.h"
#include "FuzzSeeds.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "engine/DXDialog.h"
#include "net/NetManager.h"

namespace {

constexpr LONG kMemberKey = 7;

void Deliver(CChatInterface& panel, BYTE* msg) {
  UINT message = MSG_NET;
  WPARAM channel = NET_CHANNEL_ROOM;
  LPARAM record = reinterpret_cast<LPARAM>(msg);
  panel.WindowProc(&message, &channel, &record);
  panel.PumpMessages();
}

// The panel with its room open and one member (key 7) in it, for the process.
CChatInterface& PanelWithRoom() {
  static CChatInterface* panel = [] {
    auto* p = new CChatInterface;
    auto* room = new CChatRoom;
    room->Init(nullptr, 0, 0);
    p->m_pChatRoom = room;
    QEMMSG_ROOM_Enter enter;
    enter.memberKey = kMemberKey;
    enter.sender.userId = 2;
    std::strcpy(enter.sender.name, "member");
    Deliver(*p, CopyNetMessage(enter.Write().data()));
    return p;
  }();
  return *panel;
}

std::vector<BYTE> LineMessage(const std::string& text, BYTE flag) {
  QEMMSG_ROOM_Text line;
  line.senderKey = kMemberKey;
  line.flag = flag;
  line.text = text;
  return line.Write();
}

std::vector<std::uint8_t> Seed(const std::vector<BYTE>& msg) {
  // The kind byte, then the message without its two-byte length.
  std::vector<std::uint8_t> seed(msg.size() > 2 ? msg.size() - 1 : 1, 0);
  seed[0] = 1;
  if (msg.size() > 2) std::copy(msg.begin() + 2, msg.end(), seed.begin() + 1);
  return seed;
}

std::vector<std::uint8_t> LineSeed(const std::string& text, BYTE flag) { return Seed(LineMessage(text, flag)); }

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds = {LineSeed("hello", 0), LineSeed("one\ntwo\r\n\tthree\x01\x7F", 0),
                                                  LineSeed(std::string(300, 'W'), 1),
                                                  LineSeed("\xC4\xE3\xBA\xC3\xC4", 0)};
  // Texts of the most bytes the room's editor makes and one more, and with a
  // double-byte character across that limit; a text running to the message's end,
  // its length saying so or one byte more; a message that ends where its text
  // starts and one a byte shorter.
  constexpr std::size_t most = CChatRoom::kEditorBytes;
  for (const std::string& text : {std::string(most, 'W'), std::string(most + 1, 'W'),
                                  std::string(most - 1, 'W') + "\xC4\xE3"})
    seeds.push_back(LineSeed(text, 0));
  for (int past : {0, 1}) seeds.push_back(Seed(TextToEnd(LineMessage("end", 0), QEMMSG_ROOM_Text::kTextAt, 16, past)));
  for (std::size_t size : {QEMMSG_ROOM_Text::kTextAt, QEMMSG_ROOM_Text::kTextAt - 1}) {
    std::vector<BYTE> cut = LineMessage("", 0);
    cut.resize(size);
    seeds.push_back(Seed(cut));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  g_bAppQuit = 1;  // no frames run here: a dialog a line opens ends at once
  CChatInterface& panel = PanelWithRoom();
  if (size < 1) return 0;
  const std::size_t len = size + 1;
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize) || len > 32767) return 0;
  BYTE* msg = new BYTE[len];
  FillFuzzNetMessage(msg, QEM_ROOM_TEXT, data, size);
  if ((data[0] & 1) && len >= 16) {
    for (int i = 0; i < 4; ++i) msg[12 + i] = static_cast<BYTE>(kMemberKey >> (8 * i));
  }
  Deliver(panel, msg);
  if (panel.m_pChatRoom->Lines().GetItemCount() > CChatRoom::kMostLines) std::abort();
  return 0;
}
