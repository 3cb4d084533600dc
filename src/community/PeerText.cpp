#include "community/PeerText.h"

#include <cstring>

#include "community/ChatRoom.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "net/NetManager.h"
#include "net/NetTally.h"
#include "platform/CodePage.h"

namespace {

// Where a text message keeps its 16-bit length and its text, and what the input
// that makes it can make: at most `most` bytes, and at most `lines` lines (one for
// an input that takes no line break).
struct PeerTextField {
  std::size_t lengthAt;
  std::size_t textAt;
  std::size_t most;
  std::size_t fixedPart;  // the message's size without its text
  std::size_t lines;
};

bool PeerTextFieldOf(WPARAM channel, SHORT type, PeerTextField& field) {
  switch (type) {
    case QEM_ROOM_TEXT:
      if (channel != NET_CHANNEL_ROOM) return false;
      field = {16, QEMMSG_ROOM_Text::kTextAt, CChatRoom::kEditorBytes, QEMMSG_ROOM_Text::kMinSize, 1};
      return true;
    case QEM_CHATMSG:
      if (channel != NET_CHANNEL_UDP) return false;
      field = {58, QEMCHATMSG::kTextAt, CSendMsgDlg::kMostBytes, QEMCHATMSG::kMinSize, CSendMsgDlg::kMostLines};
      return true;
    case QEM_CHAT_SESSIONTEXT:
      if (channel == NET_CHANNEL_ROOM) return false;
      field = {8, QEMMSG_CHAT_SessionText::kTextAt, CTradeDlg::kChatBytes, QEMMSG_CHAT_SessionText::kMinSize, 1};
      return true;
    default: return false;
  }
}

std::size_t PeerTextLength(const BYTE* msg, const PeerTextField& field) {
  return static_cast<std::size_t>(msg[field.lengthAt] | msg[field.lengthAt + 1] << 8);
}

// The text field of a player's text message; false for any other message and for
// one too short to hold its text's place.
bool PeerTextOf(WPARAM channel, const BYTE* msg, PeerTextField& field) {
  if (msg == nullptr) return false;
  const std::size_t size = NetMsgLength(msg);
  return size >= QEMMSG_HEADER::kSize && PeerTextFieldOf(channel, NetMsgType(msg), field) &&
         size >= field.lengthAt + 2 && size >= field.textAt;
}

// Whether the byte is one no input makes: the editors take no control character
// but the multi-line editor's line break.
bool IsUntypedByte(BYTE c) { return c < 0x20 || c == 0x7F; }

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
  PeerTextField field;
  if (!PeerTextOf(channel, msg, field)) return false;
  const std::size_t size = NetMsgLength(msg);
  const std::size_t length = PeerTextLength(msg, field);
  if (field.textAt + length > size) return false;
  char* text = reinterpret_cast<char*>(msg + field.textAt);
  const void* end = std::memchr(text, 0, length);
  const std::size_t textLength = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : length;
  const std::size_t shown = FitPeerTextBytes(text, textLength, field.most);
  bool changed = false;
  // Line breaks beyond the input's last line, and every other control character,
  // show as spaces.
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    const BYTE c = static_cast<BYTE>(text[i]);
    if (!IsUntypedByte(c) || (c == '\n' && ++breaks < field.lines)) continue;
    text[i] = ' ';
    changed = true;
  }
  if (shown == length) return changed;
  msg[field.lengthAt] = static_cast<BYTE>(shown & 0xFF);
  msg[field.lengthAt + 1] = static_cast<BYTE>(shown >> 8);
  msg[field.textAt + shown] = 0;  // within the message: shown < length
  return true;
}

BYTE* ShrinkPeerText(WPARAM channel, BYTE* msg) {
  PeerTextField field{};
  CutPeerText(channel, msg);
  if (!PeerTextOf(channel, msg, field)) return msg;
  // A text longer than its message shows nothing: its reader refuses it whatever
  // follows its fixed part.
  const std::size_t length = PeerTextLength(msg, field);
  const std::size_t shown = field.textAt + length > NetMsgLength(msg) ? 0 : length;
  const std::size_t size = field.fixedPart + shown;
  if (NetMsgLength(msg) <= size) return msg;
  BYTE* copy = new BYTE[size];
  std::memcpy(copy, msg, size);
  copy[2] = static_cast<BYTE>(size & 0xFF);
  copy[3] = static_cast<BYTE>(size >> 8);
  MoveNetTally(msg, copy, size);
  FreeNetMessage(msg);
  return copy;
}
