/*
 * Builds outgoing frames and cuts the incoming stream back into whole ones, with 16-bit fields
 * stored low byte first. Feed gathers bytes in m_buffer until a frame is complete; a bad length
 * stops the reader until Reset.
 */
#include "net/FrameReader.h"

#include <cstring>

namespace gameframe {

namespace {
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void WriteWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
}  // namespace

WORD Length(const BYTE* frame) { return ReadWord(frame); }
WORD Kind(const BYTE* frame) { return ReadWord(frame + 2); }
WORD Value(const BYTE* frame) { return ReadWord(frame + 4); }
void SetKind(BYTE* frame, WORD kind) { WriteWord(frame + 2, kind); }
void SetValue(BYTE* frame, WORD value) { WriteWord(frame + 4, value); }

// A 4-byte message makes an 11-byte frame. Messages may have at most 32760 bytes, or the reader
// takes the length for negative.
std::vector<BYTE> Wrap(const BYTE* inner, int innerSize) {
  std::vector<BYTE> frame(static_cast<std::size_t>(innerSize + kOverhead), 0);
  WriteWord(frame.data(), static_cast<WORD>(innerSize + kOverhead));
  SetKind(frame.data(), KIND_MESSAGE);
  if (innerSize > 0) std::memcpy(frame.data() + kHeader, inner, static_cast<std::size_t>(innerSize));
  return frame;
}

}  // namespace gameframe

bool CFrameReader::Feed(const BYTE* data, std::size_t len, std::vector<std::vector<BYTE>>& out) {
  if (m_bBad) return false;
  if (len > 0) m_buffer.insert(m_buffer.end(), data, data + len);
  std::size_t at = 0;
  while (m_buffer.size() - at >= 2) {
    const auto length = static_cast<SHORT>(gameframe::Length(m_buffer.data() + at));
    // A length of 0 would never move at forward. Frames cut before the bad one stay in out.
    if (length < gameframe::kOverhead) {
      m_bBad = true;
      m_buffer.clear();
      return false;
    }
    // With frames of 7 and 9 bytes and 12 bytes here, the first is cut and 5 bytes wait for the
    // next call.
    if (m_buffer.size() - at < static_cast<std::size_t>(length)) break;
    out.emplace_back(m_buffer.begin() + static_cast<std::ptrdiff_t>(at),
                     m_buffer.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
  }
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void CFrameReader::Reset() {
  m_buffer.clear();
  m_bBad = false;
}
