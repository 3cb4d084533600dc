// The outer frames of the game server's TCP stream: each frame is {16-bit length,
// 16-bit kind, 16-bit value, inner message, one spare byte}, its length counting all
// of it (inner size + 7), read as a signed value. The reader cuts the stream into
// frames whatever the pieces it arrives in.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/WinTypes.h"

namespace gameframe {

constexpr int kHeader = 6;      // length, kind, value
constexpr int kOverhead = 7;    // header and spare byte
constexpr int kInnerHeader = 4; // type, size
enum FrameKind : WORD { KIND_MESSAGE = 0, KIND_KEY = 1, KIND_CONNECTION = 2 };

WORD Length(const BYTE* frame);
WORD Kind(const BYTE* frame);
WORD Value(const BYTE* frame);
void SetKind(BYTE* frame, WORD kind);
void SetValue(BYTE* frame, WORD value);
// A kind-0 frame carrying the message, its spare byte zero.
std::vector<BYTE> Wrap(const BYTE* inner, int innerSize);

}  // namespace gameframe

class CFrameReader {
 public:
  // Takes the next bytes; each frame they complete is appended to out. False once a
  // frame length below 7 (negative included) has come: nothing after it is read.
  bool Feed(const BYTE* data, std::size_t len, std::vector<std::vector<BYTE>>& out);
  std::size_t Buffered() const { return m_buffer.size(); }
  void Reset();
 private:
  std::vector<BYTE> m_buffer;
  bool m_bBad = false;
};
