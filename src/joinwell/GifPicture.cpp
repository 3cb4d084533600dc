/*
 * Turns the bytes of a GIF or BMP into a still picture or a list of animation frames and plays
 * them on a surface. LoadData clears the old picture, bounds the decoding cost, splits a GIF into
 * single-frame GIFs, decodes each to 32-bit pixels and makes the surface last. Show then draws the
 * still picture or starts the animation, and Update advances it by elapsed time: dispose of the
 * frame, step, save, render. Drawing goes to the canvas first, where transparent pixels leave
 * earlier frames standing; Publish copies the touched rectangle to the 16-bit surface, replacing
 * the key colour.
 */
#include "joinwell/GifPicture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/RunLog.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "platform/Surface.h"

namespace {

// The dialog's colours: the surface starts in the menu colour and shows the
// button-face colour where a frame is disposed of or the key colour stands.
constexpr COLORREF kGifMenuColour = RGB(212, 208, 200);
constexpr COLORREF kGifFaceColour = RGB(212, 208, 200);
// The top byte marks a pixel that a frame paints. A pixel value of 0 is transparent, which keeps
// it apart from opaque black, 0xFF000000.
constexpr std::uint32_t kGifOpaque = 0xFF000000u;
// The 6-byte signature and the 7-byte logical screen descriptor; a global colour table, if there
// is one, starts right behind them.
constexpr std::size_t kGifHeaderBytes = 13;
constexpr int kGifMaxCodeBits = 12;

enum class GifBlock { None, Application, Comment, GraphicControl, PlainText, Image, Trailer };

// GIF numbers are little-endian: the bytes 2C 01 give 300. There is no bounds check here, so the
// caller must know that both bytes exist.
WORD GifWord(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

bool IsGifSignature(const BYTE* data, std::size_t size) {
  return size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
         (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

// Bit 7 says that a table is present and the low three bits give its size as 2^(n+1) entries of 3
// bytes: 0x80 gives 6 bytes, 0x87 gives 768, 0x07 gives 0.
std::size_t ColourTableBytes(BYTE packed) { return (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u; }

// The blocks of a GIF as the scan sees them; every length stays inside the data.
class GifScan {
 public:
  GifScan(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  // None stands for the end of the data as well as for an unknown byte, so callers stop at either
  // without a separate test.
  GifBlock Kind(std::size_t pos) const {
    if (pos >= m_size) return GifBlock::None;
    switch (m_data[pos]) {
      case 0x2C: return GifBlock::Image;
      case 0x3B: return GifBlock::Trailer;
      case 0x21: break;
      default: return GifBlock::None;
    }
    if (pos + 1 >= m_size) return GifBlock::None;
    switch (m_data[pos + 1]) {
      case 0xFF: return GifBlock::Application;
      case 0xFE: return GifBlock::Comment;
      case 0xF9: return GifBlock::GraphicControl;
      case 0x01: return GifBlock::PlainText;
      default: return GifBlock::None;
    }
  }

  // The length of the whole block at pos; 0 when it has none or would end behind the data.
  std::size_t Length(std::size_t pos) const {
    std::size_t fixed = 0;
    switch (Kind(pos)) {
      // The fixed part runs up to the first sub-block: two introducer bytes, the size byte and 11
      // bytes of identifier. The size byte itself is not consulted; the plain-text block is
      // counted the same way with 12 bytes.
      case GifBlock::Application: fixed = 14; break;
      case GifBlock::Comment: fixed = 2; break;
      // This block has one fixed layout of 8 bytes including its terminator, so no chain is
      // walked. Success guarantees that the flags, delay and transparent index at offsets 3 to 6
      // can be read.
      case GifBlock::GraphicControl: return pos + 8 <= m_size ? 8 : 0;
      case GifBlock::PlainText: fixed = 15; break;
      case GifBlock::Image:
        if (pos + 9 >= m_size) return 0;
        // Ten bytes of descriptor, the local colour table and the byte with the minimum code size.
        // The test above makes sure that the packed byte at offset 9 can be read first.
        fixed = 11 + ColourTableBytes(m_data[pos + 9]);
        break;
      case GifBlock::Trailer: return 1;
      case GifBlock::None: return 0;
    }
    // Even an empty chain has a length of 1 for its terminator, so 0 from SubBlocks can only mean
    // failure. The start may lie behind the data; SubBlocks checks that itself.
    const std::size_t chain = SubBlocks(pos + fixed);
    return chain ? fixed + chain : 0;
  }

  // One frame from pos: where its bytes begin and end, and its graphic control
  // extension (npos when none). False when there is no further frame.
  bool NextFrame(std::size_t& pos, std::size_t& begin, std::size_t& control, std::size_t& image) const {
    // Application and comment blocks ahead of a frame are passed over and belong to no frame;
    // those between the graphic control and the image stay inside it. A plain-text block also ends
    // a frame, with image left at npos. On success pos stands behind the frame, ready for the next
    // call.
    control = image = npos;
    GifBlock kind = Kind(pos);
    while (kind == GifBlock::Application || kind == GifBlock::Comment) {
      if (!Skip(pos)) return false;
      kind = Kind(pos);
    }
    if (kind == GifBlock::Trailer || kind == GifBlock::None) return false;
    begin = pos;
    if (kind == GifBlock::GraphicControl) {
      control = pos;
      if (!Skip(pos)) return false;
      for (;;) {
        kind = Kind(pos);
        if (kind == GifBlock::Trailer || kind == GifBlock::None) return false;
        if (kind == GifBlock::Image || kind == GifBlock::PlainText) break;
        if (!Skip(pos)) return false;
      }
    }
    if (kind == GifBlock::Image) image = pos;
    return Skip(pos);
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  // Adds up the chain including each length byte and the terminator: 02 xx xx 00 gives 3 + 1 = 4.
  // Each turn moves on by at least one byte, so damaged data cannot keep the loop running.
  std::size_t SubBlocks(std::size_t pos) const {
    std::size_t len = 0;
    for (;;) {
      if (pos >= m_size) return 0;
      const std::size_t n = m_data[pos];
      len += n + 1;
      pos += n + 1;
      if (n == 0) return pos <= m_size ? len : 0;
    }
  }
  // Leaves pos untouched on failure; on success it moves by at least one byte, which is what lets
  // the loops in NextFrame end.
  bool Skip(std::size_t& pos) const {
    const std::size_t len = Length(pos);
    if (len == 0) return false;
    pos += len;
    return true;
  }

  const BYTE* m_data;
  std::size_t m_size;
};

// The LZW code stream of an image, read bit by bit over its sub-blocks.
class GifCodeReader {
 public:
  // pos must point at the length byte of the first sub-block, that is, just behind the minimum
  // code size.
  GifCodeReader(const BYTE* data, std::size_t size, std::size_t pos) : m_data(data), m_size(size), m_pos(pos) {}
  // -1 at the end of the data.
  int Read(int bits) {
    while (m_nBits < bits) {
      // A code may straddle two sub-blocks: the bits collected so far stay in m_acc while the next
      // length byte is fetched. A zero length is the terminator and is not consumed.
      if (m_left == 0) {
        if (m_pos >= m_size || m_data[m_pos] == 0) return -1;
        m_left = m_data[m_pos++];
      }
      if (m_pos >= m_size) return -1;
      // Codes are packed from the lowest bit up, so a new byte goes above the bits still waiting.
      // At most 11 bits wait when a 12-bit code is read, so 19 bits are the most held and 32
      // suffice.
      m_acc |= static_cast<std::uint32_t>(m_data[m_pos++]) << m_nBits;
      m_nBits += 8;
      --m_left;
    }
    const int code = static_cast<int>(m_acc & ((1u << bits) - 1));
    m_acc >>= bits;
    m_nBits -= bits;
    return code;
  }

 private:
  const BYTE* m_data;
  std::size_t m_size, m_pos;
  // Bytes of the current sub-block not yet read; 0 makes Read fetch the next length byte.
  std::size_t m_left = 0;
  std::uint32_t m_acc = 0;
  int m_nBits = 0;
};

// Decodes the first `count` indices of an image, handing each to `put` in stream
// order; a code that cannot be ends the image with what was decoded.
template <class Put>
void DecodeLzw(GifCodeReader& reader, int minBits, std::size_t count, Put put) {
  // With minBits 8 the codes 0 to 255 are single indices, 256 clears the table, 257 ends the image
  // and new strings start at 258 with 9-bit codes.
  const int clear = 1 << minBits, end = clear + 1;
  // A string is stored as the code of its beginning (prefix) plus its last index (suffix). Both
  // tables have room for every 12-bit code, so a code that was read can index them without a
  // further check.
  std::vector<WORD> prefix(1 << kGifMaxCodeBits);
  std::vector<BYTE> suffix(1 << kGifMaxCodeBits);
  std::vector<BYTE> stack;
  stack.reserve(1 << kGifMaxCodeBits);
  for (int i = 0; i < clear; ++i) suffix[i] = static_cast<BYTE>(i);
  int bits = minBits + 1, next = clear + 2, prev = -1;
  BYTE first = 0;
  std::size_t done = 0;
  while (done < count) {
    int code = reader.Read(bits);
    if (code < 0 || code == end) return;
    // The tables need no wiping: resetting next is enough, because a code above next is refused
    // until its entry has been written again. A prev of -1 says that the next code has no
    // predecessor.
    if (code == clear) {
      bits = minBits + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    // The first code after a clear must be a single index, since no strings exist yet. It adds no
    // entry, as an entry needs two codes.
    if (prev < 0) {
      if (code > clear) return;
      first = static_cast<BYTE>(code);
      put(first);
      ++done;
      prev = code;
      continue;
    }
    if (code > next || (code == next && next >= (1 << kGifMaxCodeBits))) return;
    const int in = code;
    stack.clear();
    // The code may name the very entry that this step is about to create. Its string is the
    // previous one followed by that string's own first index. With minBits 8, the codes 256, 65,
    // 258 put 65 and then 65 65, and entry 258 becomes prefix 65, suffix 65.
    if (code == next) {
      stack.push_back(first);
      code = prev;
    }
    // Walks the string from its last index to its first, hence the stack that is emptied in
    // reverse. A prefix is smaller than the code it belongs to, so the walk ends at a single
    // index.
    while (code > clear) {
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    first = suffix[code];
    stack.push_back(first);
    // A string may reach past the last wanted pixel; the test of done cuts it there, so put is
    // called at most count times.
    for (auto it = stack.rbegin(); it != stack.rend() && done < count; ++it, ++done) put(*it);
    if (next < (1 << kGifMaxCodeBits)) {
      prefix[next] = static_cast<WORD>(prev);
      suffix[next] = first;
      ++next;
      // The code width grows as soon as next no longer fits: at 512 it goes from 9 to 10 bits. At
      // 12 bits it stays, and once the table is full no entries are added until a clear code.
      if (next == (1 << bits) && bits < kGifMaxCodeBits) ++bits;
    }
    prev = in;
  }
}

// The row of the n-th decoded row of an interlaced image.
int InterlacedRow(int n, int height) {
  // Each pass takes its rows from a start with a fixed step. For height 10 the order is 0 8, 4, 2
  // 6, 1 3 5 7 9, so n = 4 gives 6 (passes of 2, 1, 2 and 5 rows). An n of height or more gives
  // -1, which the caller's row test rejects.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return -1;
}

COLORREF ToColour(std::uint32_t argb) { return argb & 0x00FFFFFFu; }

// What a GIF would take split and decoded, in 32-bit pixels: its surface, and for
// each frame its pixels and its copy (head, the frame's blocks and a trailer).
// Counting stops once past the limit, so a file of countless frames costs no more.
std::int64_t GifDecodedCost(const BYTE* data, std::size_t size, std::size_t head, std::int64_t limit) {
  const GifScan scan(data, size);
  // Widened to 64 bits before multiplying, as two 16-bit sides can give more than 32 signed bits
  // hold. The caller has checked that the header and head lie inside the data.
  std::int64_t cost = std::int64_t{GifWord(data + 6)} * GifWord(data + 8);
  std::size_t pos = head, begin = 0, control = 0, image = 0;
  while (cost <= limit && scan.NextFrame(pos, begin, control, image)) {
    if (image != GifScan::npos) cost += std::int64_t{GifWord(data + image + 5)} * GifWord(data + image + 7);
    // The copy's bytes, plus 1 for the trailer, rounded up to whole 4-byte pixels: head 781 with
    // 100 bytes of blocks counts as (882 + 3) / 4 = 221.
    cost += static_cast<std::int64_t>((head + (pos - begin) + 1 + 3) / 4);
  }
  return cost;
}

bool RefuseLargePicture() {
  WriteRunLogLine("Face picture: more than " + std::to_string(CGifPicture::kMaxPixels * 4 >> 20) +
                  " MiB once decoded, refused");
  return false;
}

}  // namespace

CGifPicture::CGifPicture() = default;
CGifPicture::~CGifPicture() { Clear(); }

// ---------------------------------------------------------------------------
// Splitting and decoding

std::vector<CGifPicture::ExtractedFrame> CGifPicture::SplitGif(const BYTE* data, std::size_t size) {
  std::vector<ExtractedFrame> frames;
  if (!IsGifSignature(data, size) || size < kGifHeaderBytes) return frames;
  const std::size_t head = kGifHeaderBytes + ColourTableBytes(data[10]);
  if (head > size) return frames;
  const GifScan scan(data, size);
  std::size_t pos = head, begin = 0, control = 0, image = 0;
  while (scan.NextFrame(pos, begin, control, image)) {
    ExtractedFrame f;
    if (control != GifScan::npos) {
      f.record.delay = GifWord(data + control + 4);
      f.record.disposal = (data[control + 3] >> 2) & 7;
    } else {
      // No graphic control: this value makes WaitOf return 4294967286 ms, while disposal 0 leaves
      // the frame standing.
      f.record.delay = 0xFFFFFFFFu;
      f.record.disposal = 0;
    }
    // A plain-text frame has no image descriptor, so its rectangle is not set here; DecodeGifImage
    // later refuses it because it meets the trailer before an image.
    if (image != GifScan::npos) {
      f.record.left = GifWord(data + image + 1);
      f.record.top = GifWord(data + image + 3);
      f.record.width = GifWord(data + image + 5);
      f.record.height = GifWord(data + image + 7);
    }
    f.gif.reserve(head + (pos - begin) + 1);
    f.gif.assign(data, data + head);
    // Together with the copied header and global table this makes a complete GIF of one frame,
    // which DecodeGifImage can read without knowing its neighbours.
    f.gif.insert(f.gif.end(), data + begin, data + pos);
    f.gif.push_back(0x3B);
    frames.push_back(std::move(f));
  }
  return frames;
}

bool CGifPicture::DecodeGifImage(const BYTE* data, std::size_t size, Frame& out) {
  if (size < kGifHeaderBytes || std::memcmp(data, "GIF", 3) != 0) return false;
  const std::size_t globalBytes = ColourTableBytes(data[10]);
  if (kGifHeaderBytes + globalBytes > size) return false;
  const BYTE* global = data + kGifHeaderBytes;
  const GifScan scan(data, size);
  std::size_t pos = kGifHeaderBytes + globalBytes;
  // -1 matches no index, since indices are bytes. A later graphic control ahead of the image
  // replaces the value, and one without the transparency flag sets it back to -1.
  int transparent = -1;
  for (;;) {
    const GifBlock kind = scan.Kind(pos);
    if (kind == GifBlock::Image) break;
    if (kind == GifBlock::None || kind == GifBlock::Trailer) return false;
    if (kind == GifBlock::GraphicControl && pos + 8 <= size)
      transparent = (data[pos + 3] & 1) ? data[pos + 6] : -1;
    const std::size_t len = scan.Length(pos);
    if (len == 0) return false;
    pos += len;
  }
  if (pos + 11 > size) return false;
  const int width = GifWord(data + pos + 5), height = GifWord(data + pos + 7);
  const BYTE packed = data[pos + 9];
  if (width == 0 || height == 0 || std::int64_t{width} * height > kMaxPixels) return false;
  const std::size_t localBytes = ColourTableBytes(packed);
  const BYTE* table = global;
  std::size_t tableBytes = globalBytes;
  if (localBytes) {
    // The table must be followed by at least the code-size byte that is read next, hence >= and
    // not >.
    if (pos + 10 + localBytes >= size) return false;
    table = data + pos + 10;
    tableBytes = localBytes;
  }
  const std::size_t codeAt = pos + 10 + localBytes;
  const int minBits = data[codeAt];
  // Codes start one bit wider than minBits, so 11 is the largest value that keeps them within the
  // 12-bit tables of DecodeLzw.
  if (minBits < 1 || minBits >= kGifMaxCodeBits) return false;
  // Only the part of the image on the logical screen is kept, and the code stream is
  // read only as far as the last pixel of that part: a frame may claim far more than
  // the screen shows, and what it costs follows what shows.
  out.left = GifWord(data + pos + 1);
  out.top = GifWord(data + pos + 3);
  const int screenWidth = GifWord(data + 6), screenHeight = GifWord(data + 8);
  // On a screen 100 wide, a frame of width 50 at left 90 shows 10 columns; at left 120 the
  // difference is negative and clamps to 0.
  const int shownWidth = std::clamp(screenWidth - out.left, 0, width);
  const int shownHeight = std::clamp(screenHeight - out.top, 0, height);
  out.width = shownWidth;
  out.height = shownHeight;
  // Everything starts transparent, so pixels that a broken code stream does not deliver leave the
  // canvas as it was.
  out.pixels.assign(static_cast<std::size_t>(shownWidth) * static_cast<std::size_t>(shownHeight), 0);
  // A frame wholly off the screen still counts as decoded: it draws nothing but keeps its place
  // and delay in the animation.
  if (out.pixels.empty()) return true;
  const bool interlaced = (packed & 0x40) != 0;
  const auto rowOf = [&](int n) { return interlaced ? InterlacedRow(n, height) : n; };
  // The decoded row that holds the last row on the screen.
  int lastRow = shownHeight - 1;
  // Interlaced rows arrive out of order, so the last visible one has to be searched for. With
  // height 10 and 4 rows shown, rows 0, 2 and 1 come before row 3, which is decoded row 6.
  if (interlaced)
    for (int n = 0; n < height; ++n)
      if (rowOf(n) < shownHeight) lastRow = n;
  // Full rows before the last one count with their whole width, as hidden columns are in the
  // stream too. For lastRow 6, width 50 and 10 columns shown this is 6 * 50 + 10 = 310.
  const std::size_t count = static_cast<std::size_t>(lastRow) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(shownWidth);
  int column = 0, n = 0, row = rowOf(0);
  GifCodeReader reader(data, size, codeAt + 1);
  DecodeLzw(reader, minBits, count, [&](BYTE idx) {
    if (row >= 0 && row < shownHeight && column < shownWidth && idx != transparent) {
      std::uint32_t c = kGifOpaque;
      // An index outside the colour table becomes opaque black instead of reading past the table:
      // with 6 table bytes, index 1 ends at byte 5 and is taken, index 2 is not.
      if (std::size_t{idx} * 3 + 2 < tableBytes) {
        const BYTE* rgb = table + std::size_t{idx} * 3;
        c |= RGB(rgb[0], rgb[1], rgb[2]);
      }
      out.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(shownWidth) + column] = c;
    }
    // The column runs over the frame's full width, not the shown width; otherwise the rows would
    // slip against the stream.
    if (++column == width) {
      column = 0;
      row = rowOf(++n);
    }
  });
  return true;
}

// ---------------------------------------------------------------------------
// Loading

BOOL CGifPicture::LoadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A path that cannot be read returns before LoadData clears anything, so the picture shown until
  // then stays.
  if (path.empty() || !plat::ReadWholeFile(path, bytes)) return FALSE;
  return LoadData(bytes.data(), bytes.size());
}

BOOL CGifPicture::LoadData(const BYTE* data, std::size_t size) {
  // From here on the old picture is gone even when loading fails. m_bSurfaceReady is set again at
  // the very end by MakeSurface, so Show refuses after a failed load.
  Clear();
  if (data == nullptr) return FALSE;
  if (!IsGifSignature(data, size) || size < kGifHeaderBytes) {
    if (!LoadStill(data, size)) return FALSE;
    return MakeSurface(m_nPicWidth, m_nPicHeight);
  }
  m_bGif = true;
  m_nPicWidth = GifWord(data + 6);
  m_nPicHeight = GifWord(data + 8);
  // Every frame is decoded whole: what they would take together is bounded first.
  const std::size_t head = kGifHeaderBytes + ColourTableBytes(data[10]);
  // If the header or global table is cut short the cost is not taken; SplitGif then returns no
  // frames and the load fails below.
  if (head <= size && GifDecodedCost(data, size, head, kMaxPixels) > kMaxPixels) return RefuseLargePicture();
  std::vector<ExtractedFrame> parts = SplitGif(data, size);
  if (parts.empty()) return FALSE;
  // A single frame is shown as a still picture, placed on its logical screen, and needs no timing.
  if (parts.size() == 1) {
    if (!LoadStill(data, size)) return FALSE;
  } else {
    for (ExtractedFrame& part : parts) {
      // The record brings delay and disposal, which DecodeGifImage does not touch; it sets the
      // position, size and pixels, cut to the screen.
      Frame f = part.record;
      if (!DecodeGifImage(part.gif.data(), part.gif.size(), f)) continue;  // a refused frame is dropped
      m_aFrames.push_back(std::move(f));
    }
    if (m_aFrames.empty()) return FALSE;
  }
  return MakeSurface(m_nPicWidth, m_nPicHeight);
}

// A still picture: the first image of a GIF on its logical screen, or a BMP.
bool CGifPicture::LoadStill(const BYTE* data, std::size_t size) {
  Frame& s = m_Still;
  s = Frame{};
  if (size >= kGifHeaderBytes && std::memcmp(data, "GIF", 3) == 0) {
    const int w = GifWord(data + 6), h = GifWord(data + 8);
    if (w == 0 || h == 0 || std::int64_t{w} * h > kMaxPixels) return false;
    Frame image;
    if (!DecodeGifImage(data, size, image)) return false;
    s.width = w;
    s.height = h;
    // Pixels the image does not cover stay transparent, so the surface's starting colour shows
    // there.
    s.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < image.height && image.top + y < h; ++y)
      for (int x = 0; x < image.width && image.left + x < w; ++x)
        s.pixels[static_cast<std::size_t>(image.top + y) * w + image.left + x] =
            image.pixels[static_cast<std::size_t>(y) * image.width + x];
  } else {
    plat::DibInfo info;
    const std::uint8_t *header = nullptr, *bits = nullptr;
    std::size_t headerSize = 0, bitsSize = 0;
    if (plat::ParseBmpFile(data, size, info, header, headerSize, bits, bitsSize) != plat::BmpStatus::Ok) return false;
    if (info.width <= 0 || info.height <= 0) return false;
    // Checked before the surface for the rows is made, so an oversized header costs no memory.
    if (std::int64_t{info.width} * info.height > kMaxPixels) return RefuseLargePicture();
    plat::Surface rows(info.width, info.height);
    if (!rows.Valid() || plat::DecodeDibRows(info, bits, bitsSize, rows) != plat::BmpStatus::Ok) return false;
    s.width = info.width;
    s.height = info.height;
    s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        BYTE r, g, b;
        // The rows hold 16-bit pixels, so the colours come back already rounded to that format.
        // Each pixel is then marked opaque, as no transparency is taken from a BMP.
        rows.Format().ToRgb(rows.Row(y)[x], r, g, b);
        s.pixels[static_cast<std::size_t>(y) * s.width + x] = kGifOpaque | RGB(r, g, b);
      }
  }
  m_nPicWidth = s.width;
  m_nPicHeight = s.height;
  m_bHasStill = true;
  return true;
}

bool CGifPicture::MakeSurface(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!CreateEmpty(width, height, m_nX, m_nY, kGifMenuColour)) return false;
  // The canvas starts in the same colour as the surface, so both agree before anything is
  // published.
  m_aCanvas.assign(static_cast<std::size_t>(width) * height, kGifMenuColour);
  m_crBack = kGifFaceColour;
  m_bSurfaceReady = true;
  C_DXBitmap::Show(TRUE);
  return true;
}

// ---------------------------------------------------------------------------
// Showing

BOOL CGifPicture::Show() {
  if (!m_bSurfaceReady) return FALSE;
  if (m_bGif && m_aFrames.size() > 1) {
    // Calling Show again while the animation runs does not restart it. An animation returns FALSE
    // even when it has started; TRUE means that a still picture was drawn.
    if (!m_bAnimating) {
      m_bAnimating = true;
      m_nFrame = 0;
      StartFrame();
    }
    return FALSE;
  }
  if (!m_bHasStill) return FALSE;
  RenderFrame(m_Still);
  return TRUE;
}

// The canvas is left alone, so the frame last drawn stays visible; a later Show begins again at
// frame 0.
void CGifPicture::StopAnimation() {
  m_bAnimating = false;
  m_aSaved.clear();
  SetRectEmpty(&m_rcSaved);
}

void CGifPicture::Clear() {
  StopAnimation();
  m_aFrames.clear();
  m_Still = Frame{};
  m_bHasStill = false;
  m_aCanvas.clear();
  if (m_bSurfaceReady) CreateEmpty(1, 1, m_nX, m_nY, kGifFaceColour);  // drops the old surface
  C_DXBitmap::Show(FALSE);
  m_bSurfaceReady = false;
  m_bGif = false;
  m_nPicWidth = m_nPicHeight = 0;
  m_nFrame = 0;
  m_nWaitLeft = 0;
  m_crBack = RGB(255, 255, 255);
}

// The top byte is dropped because canvas colours have none and the comparison in ShownPixel is
// exact. Nothing is republished here: pixels already on the surface change when their rectangle is
// next published.
void CGifPicture::SetKeyColour(COLORREF colour) {
  m_crKey = colour & 0x00FFFFFFu;
  m_bKey = true;
}

// A delay of 5 hundredths or more is waited in full, a shorter one 100 ms; the
// product is taken in 32 bits, so a frame without a delay waits about 50 days.
std::uint64_t CGifPicture::WaitOf(const Frame& f) {
  // A delay of 5 gives 50 ms while 4 gives 100 ms. With the delays SplitGif stores, no wait is
  // shorter than 50 ms, which Update relies on to finish its loop.
  return f.delay >= 5 ? static_cast<std::uint32_t>(f.delay * 10u) : 100u;
}

void CGifPicture::StartFrame() {
  const Frame& f = m_aFrames[static_cast<std::size_t>(m_nFrame)];
  // Must come before rendering, or the saved pixels would already contain the frame they are meant
  // to remove.
  if (f.disposal == 3) SaveUnder(f);
  RenderFrame(f);
  m_nWaitLeft = WaitOf(f);
}

// What a frame of disposal 3 will cover is kept until it goes: only the part on the
// screen, as a frame may reach far past the screen and nothing is drawn there.
void CGifPicture::SaveUnder(const Frame& f) {
  m_rcSaved = RECT{f.left, f.top, std::min(f.left + f.width, m_nPicWidth), std::min(f.top + f.height, m_nPicHeight)};
  if (IsRectEmpty(&m_rcSaved)) {
    SetRectEmpty(&m_rcSaved);
    m_aSaved.clear();
    return;
  }
  const int w = m_rcSaved.right - m_rcSaved.left, h = m_rcSaved.bottom - m_rcSaved.top;
  m_aSaved.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(&m_aCanvas[static_cast<std::size_t>(m_rcSaved.top + y) * m_nPicWidth + m_rcSaved.left], w,
                &m_aSaved[static_cast<std::size_t>(y) * w]);
}

void CGifPicture::Update(int* pElapsedMs) {
  C_DXBitmap::Update(pElapsedMs);
  if (!m_bAnimating || pElapsedMs == nullptr || *pElapsedMs <= 0) return;
  std::uint64_t elapsed = static_cast<std::uint64_t>(*pElapsedMs);
  // One call may pass several frames. With waits of 100 ms each and 250 ms elapsed, two frames go
  // by, 50 ms remain and the third has 50 ms left to wait.
  while (m_bAnimating && elapsed >= m_nWaitLeft) {
    elapsed -= m_nWaitLeft;
    DisposeFrame(m_aFrames[static_cast<std::size_t>(m_nFrame)]);
    // After the last frame the whole canvas is filled with the background colour, so a new round
    // does not start on the remains of the old one.
    if (++m_nFrame >= static_cast<int>(m_aFrames.size())) {
      m_nFrame = 0;
      FillCanvas(RECT{0, 0, m_nPicWidth, m_nPicHeight}, m_crBack);
    }
    StartFrame();
  }
  // The loop leaves elapsed below the remaining wait, so this unsigned subtraction does not wrap.
  m_nWaitLeft -= elapsed;
}

void CGifPicture::RenderFrame(const Frame& f) {
  for (int y = 0; y < f.height; ++y) {
    const int cy = f.top + y;
    if (cy >= m_nPicHeight) break;
    for (int x = 0; x < f.width; ++x) {
      const int cx = f.left + x;
      if (cx >= m_nPicWidth) break;
      const std::uint32_t p = f.pixels[static_cast<std::size_t>(y) * f.width + x];
      // Transparent pixels are skipped, which is how a frame that holds only changes builds on the
      // earlier ones.
      if (p & kGifOpaque) m_aCanvas[static_cast<std::size_t>(cy) * m_nPicWidth + cx] = ToColour(p);
    }
  }
  Publish(RECT{f.left, f.top, f.left + f.width, f.top + f.height});
}

void CGifPicture::DisposeFrame(const Frame& f) {
  if (f.disposal == 2) {
    // Disposal 2 fills the frame's whole rectangle, including pixels the frame left transparent.
    // Disposals other than 2 and 3 leave the canvas as it is.
    FillCanvas(RECT{f.left, f.top, f.left + f.width, f.top + f.height}, m_crBack);
  } else if (f.disposal == 3 && !IsRectEmpty(&m_rcSaved)) {
    const int w = m_rcSaved.right - m_rcSaved.left, h = m_rcSaved.bottom - m_rcSaved.top;
    for (int y = 0; y < h; ++y)
      std::copy_n(&m_aSaved[static_cast<std::size_t>(y) * w], w,
                  &m_aCanvas[static_cast<std::size_t>(m_rcSaved.top + y) * m_nPicWidth + m_rcSaved.left]);
    Publish(m_rcSaved);
  }
  m_aSaved.clear();
  SetRectEmpty(&m_rcSaved);
}

void CGifPicture::FillCanvas(const RECT& rc, std::uint32_t colour) {
  for (int y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, m_nPicHeight); ++y)
    for (int x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, m_nPicWidth); ++x)
      m_aCanvas[static_cast<std::size_t>(y) * m_nPicWidth + x] = colour;
  Publish(rc);
}

COLORREF CGifPicture::ShownPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nPicWidth || y >= m_nPicHeight || m_aCanvas.empty()) return m_crBack;
  const COLORREF c = m_aCanvas[static_cast<std::size_t>(y) * m_nPicWidth + x];
  // The replacement happens on the way out; the canvas keeps the key colour itself, so what
  // SaveUnder keeps and DisposeFrame restores is unaltered.
  return m_bKey && c == m_crKey ? m_crBack : c;
}

// The canvas's rectangle into the control's surface, the key colour replaced.
void CGifPicture::Publish(const RECT& rc) {
  plat::Surface* surface = GetSurface();
  if (surface == nullptr) return;
  // Clipped to the picture and to the surface, whose sizes need not agree; callers may therefore
  // pass a rectangle that reaches past either.
  const int top = std::max<LONG>(rc.top, 0), bottom = std::min<LONG>(rc.bottom, std::min(m_nPicHeight, surface->Height()));
  const int left = std::max<LONG>(rc.left, 0), right = std::min<LONG>(rc.right, std::min(m_nPicWidth, surface->Width()));
  for (int y = top; y < bottom; ++y) {
    std::uint16_t* row = surface->Row(y);
    for (int x = left; x < right; ++x) row[x] = surface->Format().FromColor(ShownPixel(x, y));
  }
  Invalidate();
}
