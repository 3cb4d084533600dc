// The message a network target makes of its input: the type it picked, then the
// input from its second byte on as the message from its third byte on, with the size
// field set to the message's length, as the transport guarantees.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/WinTypes.h"

// The message's length for an input of `size` bytes.
inline std::size_t FuzzNetMessageLength(std::size_t size) { return size + 1; }

// Fills msg (FuzzNetMessageLength(size) bytes) from the input, size >= 1.
inline void FillFuzzNetMessage(BYTE* msg, SHORT type, const std::uint8_t* data, std::size_t size) {
  const std::size_t len = FuzzNetMessageLength(size);
  msg[0] = static_cast<BYTE>(type);
  msg[1] = static_cast<BYTE>(static_cast<WORD>(type) >> 8);
  std::memcpy(msg + 2, data + 1, size - 1);
  msg[2] = static_cast<BYTE>(len);
  msg[3] = static_cast<BYTE>(len >> 8);
}

// The message with its text running to its last byte, unterminated (zeros in the
// text's place made letters), and its length field (at lengthAt, when the text has
// one) saying `past` bytes more than there are.
inline std::vector<BYTE> TextToEnd(std::vector<BYTE> msg, std::size_t textAt, std::size_t lengthAt = 0, int past = 0) {
  std::replace(msg.begin() + static_cast<std::ptrdiff_t>(textAt), msg.end(), BYTE{0}, BYTE{'x'});
  if (lengthAt != 0) {
    const std::size_t length = msg.size() - textAt + static_cast<std::size_t>(past);
    msg[lengthAt] = static_cast<BYTE>(length);
    msg[lengthAt + 1] = static_cast<BYTE>(length >> 8);
  }
  return msg;
}
