#include "community/PeerText.h"

#include <algorithm>
#include <cstring>

#include "community/ChatRoom.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "net/NetManager.h"
#include "net/NetTally.h"
#include "platform/CodePage.h"

namespace {

// Where a text message keeps its 16-bit length and its text, and the longest text
// the input that makes it takes.
struct PeerTextField {
  std::size_t lengthAt;
  std::size_t textAt;
  std::size_t most;
  std::size_t fixedPart;  // the message's size without its text
};

bool PeerTextFieldOf(WPARAM channel, SHORT type, PeerTextField& field) {
  switch (type) {
    case QEM_ROOM_TEXT:
      if (channel != NET_CHANNEL_ROOM) return false;
      field = {16, QEMMSG_ROOM_Text::kTextAt, CChatRoom::kEditorBytes, QEMMSG_ROOM_Text::kMinSize};
      return true;
    case QEM_CHATMSG:
      if (channel != NET_CHANNEL_UDP) return false;
      field = {58, QEMCHATMSG::kTextAt, CSendMsgDlg::kMostBytes, QEMCHATMSG::kMinSize};
      return true;
    case QEM_CHAT_SESSIONTEXT:
      if (channel == NET_CHANNEL_ROOM) return false;
      field = {8, QEMMSG_CHAT_SessionText::kTextAt, CTradeDlg::kChatBytes, QEMMSG_CHAT_SessionText::kMinSize};
      return true;
    default: return false;
  }
}

}  // namespace

std::size_t FitPeerTextBytes(const char* text, std::size_t length, std::size_t most) {
  std::size_t fit = 0;
  while (fit < length) {
    const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[fit])) && fit + 1 < length ? 2 : 1;
    if (fit + step > most) break;
    fit += step;
  }
  return fit;
}

bool CutPeerText(WPARAM channel, BYTE* msg) {
  if (msg == nullptr) return false;
  const std::size_t size = NetMsgLength(msg);
  PeerTextField field;
  if (size < QEMMSG_HEADER::kSize || !PeerTextFieldOf(channel, NetMsgType(msg), field) ||
      size < field.lengthAt + 2 || size < field.textAt)
    return false;
  const std::size_t length = static_cast<std::size_t>(msg[field.lengthAt] | msg[field.lengthAt + 1] << 8);
  if (length <= field.most || field.textAt + length > size) return false;
  const char* text = reinterpret_cast<const char*>(msg + field.textAt);
  const void* end = std::memchr(text, 0, length);
  const std::size_t textLength = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : length;
  const std::size_t shown = FitPeerTextBytes(text, textLength, field.most);
  msg[field.lengthAt] = static_cast<BYTE>(shown & 0xFF);
  msg[field.lengthAt + 1] = static_cast<BYTE>(shown >> 8);
  msg[field.textAt + shown] = 0;
  return true;
}

BYTE* ShrinkPeerText(WPARAM channel, BYTE* msg) {
  PeerTextField field{};
  if (!CutPeerText(channel, msg) || !PeerTextFieldOf(channel, NetMsgType(msg), field)) return msg;
  const std::size_t shown = static_cast<std::size_t>(msg[field.lengthAt] | msg[field.lengthAt + 1] << 8);
  const std::size_t size = std::min(NetMsgLength(msg), field.fixedPart + shown);
  BYTE* copy = new BYTE[size];
  std::memcpy(copy, msg, size);
  copy[2] = static_cast<BYTE>(size & 0xFF);
  copy[3] = static_cast<BYTE>(size >> 8);
  MoveNetTally(msg, copy);
  FreeNetMessage(msg);
  return copy;
}
