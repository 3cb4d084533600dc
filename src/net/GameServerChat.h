// The game server's chat record and its two forms: in the chat store files the text
// is in the ANSI code page (one byte per character), in message 0x301 in 16-bit
// characters. A record is its bytes:
//   0 sender id, 4 receiver id, 8 sender name (11), 19 receiver name (11),
//   30 time text (20, filled by the server), 50 16-bit text length without the
//   terminator, 52 the text and its terminator; length + 56 bytes in all (the wide
//   form 2 x length + 56).
// A chat store (user\<own id>\<partner id>.msj) is an 11-byte header with the
// partner's name and the ANSI records back to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace gschat {
enum : std::size_t {
  OFF_RECEIVER = 4, OFF_SENDER_NAME = 8, OFF_RECEIVER_NAME = 19, NAME_SIZE = 11, OFF_TIME = 30, TIME_SIZE = 20,
  OFF_LENGTH = 50, OFF_TEXT = 52, FIXED_SIZE = 56, STORE_HEADER = 11
};
DWORD Sender(const BYTE* record);
DWORD Receiver(const BYTE* record);
WORD Length(const BYTE* record);
}  // namespace gschat

// A new ANSI record with the fields filled (the receiver name only when given, the
// time text empty). A text longer than a record can say is cut.
std::vector<BYTE> MakeChatRecord(DWORD sender, DWORD receiver, const std::string& senderName,
                                 const std::string* receiverName, const std::string& text);
// The same record with its text in 16-bit characters (its length in those).
std::vector<BYTE> ChatRecordToWide(const std::vector<BYTE>& ansi);
// Back to the ANSI form; units that are no character become '?'. False when the
// bytes are shorter than the record's fixed part or its text.
bool ChatRecordToAnsi(const BYTE* wide, std::size_t size, std::vector<BYTE>& out);

// Walks the records of a chat store: each record is copied to `records` and its line
// "<%10s %s>  %s\n" (sender name, time text, text) appended to `text`, when given.
// False when the bytes hold no header or a record reaches past their end (the walk
// stops there; what came before it is kept).
bool ParseChatStore(const std::vector<std::uint8_t>& store, std::string* text,
                    std::vector<std::vector<BYTE>>* records);
