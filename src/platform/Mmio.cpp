/*
 * Each handle is a 64-bit position over one of two sources: a stdio file seen through a window of
 * buffered bytes, or the caller's memory, treated as a window that covers everything from offset
 * 0. Reads, seeks and chunk walking change only the position, and the window is reloaded when a
 * read or mmioAdvance needs other bytes. mmioDescend and mmioAscend are built on mmioRead and that
 * position, so they work alike for both sources. The direct-access calls turn the position into
 * pointers in the window and back.
 */
#include "platform/Mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Files.h"

namespace {

// The largest 32-bit signed offset: positions are kept at or below it so they can be returned as
// LONG.
constexpr std::int64_t kMaxPos = 0x7FFFFFFF;
constexpr std::size_t kBufferBytes = 8192;  // the buffer MMIO_ALLOCBUF gives

}  // namespace

struct MmioFile {
  std::FILE* file = nullptr;     // none for a memory file
  std::uint8_t* mem = nullptr;   // the caller's memory
  std::int64_t size = 0;         // bytes in the file when opened, or in the memory
  std::int64_t pos = 0;
  std::vector<std::uint8_t> buf; // a file's read buffer
  std::int64_t bufStart = 0;     // file offset of the buffer's first byte
  std::int64_t bufLen = 0;       // bytes of the file the buffer holds

  ~MmioFile() {
    if (file) std::fclose(file);
  }

  // These three let the direct-access functions handle both sources alike: memory acts as a buffer
  // that starts at offset 0 and is always full.
  std::uint8_t* Base() { return file ? buf.data() : mem; }
  std::int64_t BaseLen() const { return file ? bufLen : size; }
  std::int64_t BaseStart() const { return file ? bufStart : 0; }

  // Loads the buffer with the bytes from `at` on.
  void Fill(std::int64_t at) {
    // The window is moved and emptied first, so a failed seek or a position at the end leaves no
    // old bytes filed under the new offset.
    bufStart = at;
    bufLen = 0;
    if (at >= size || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) return;
    bufLen = static_cast<std::int64_t>(std::fread(buf.data(), 1, buf.size(), file));
  }

  // Serves buffered bytes first, then either reads directly or refills. With bytes 0 to 8191
  // buffered, a read of 10000 from 8000 copies 192, and the remaining 9808 go straight to the
  // caller. A failure midway returns the count so far.
  LONG ReadFile(char* out, LONG want) {
    LONG done = 0;
    while (done < want && pos < size) {
      if (pos >= bufStart && pos < bufStart + bufLen) {
        const std::int64_t n = std::min<std::int64_t>(want - done, bufStart + bufLen - pos);
        std::memcpy(out + done, buf.data() + (pos - bufStart), static_cast<std::size_t>(n));
        done += static_cast<LONG>(n);
        pos += n;
      } else if (want - done >= static_cast<LONG>(buf.size())) {
        // A large read goes straight to the caller.
        if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) break;
        const std::size_t n = std::fread(out + done, 1, static_cast<std::size_t>(want - done), file);
        if (n == 0) break;
        done += static_cast<LONG>(n);
        pos += static_cast<std::int64_t>(n);
      } else {
        Fill(pos);
        // Nothing could be loaded although the position is before the end; without this stop the
        // loop would never finish.
        if (bufLen == 0) break;
      }
    }
    return done;
  }

  // The offset of p inside the buffer, or -1 when it lies outside.
  std::int64_t OffsetOf(const char* p) {
    const auto b = reinterpret_cast<std::uintptr_t>(Base());
    const auto q = reinterpret_cast<std::uintptr_t>(p);
    // An offset equal to the length is accepted, because a caller that has consumed everything
    // hands back pchEndRead.
    if (!p || q < b || q - b > static_cast<std::uintptr_t>(BaseLen())) return -1;
    return static_cast<std::int64_t>(q - b);
  }
};

HMMIO mmioOpen(const char* szFilename, LPMMIOINFO info, DWORD dwOpenFlags) {
  if (dwOpenFlags & (MMIO_WRITE | MMIO_READWRITE)) {
    if (info) info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  auto file = new MmioFile;
  // The file name is ignored here. Zero bytes with a null pointer is a valid empty file; the
  // memory is not copied, so it must outlive the handle.
  if (info && info->fccIOProc == FOURCC_MEM) {
    if (info->cchBuffer < 0 || (info->cchBuffer > 0 && !info->pchBuffer)) {
      delete file;
      info->wErrorRet = MMIOERR_CANNOTOPEN;
      return nullptr;
    }
    file->mem = reinterpret_cast<std::uint8_t*>(info->pchBuffer);
    file->size = info->cchBuffer;
    return file;
  }
  const std::int64_t size = szFilename ? plat::FileSize(szFilename) : -1;
  if (size >= 0 && size <= kMaxPos && plat::FileExists(szFilename))
    file->file = std::fopen(plat::ResolvePath(szFilename).c_str(), "rb");
  if (!file->file) {
    delete file;
    if (info) info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  file->size = size;
  // Full size from the start, since Fill reads buf.size() bytes and ReadFile uses that size to
  // choose a direct read. bufLen stays 0 until the first fill.
  file->buf.resize(kBufferBytes);
  return file;
}

MMRESULT mmioClose(HMMIO hmmio, UINT) {
  // Closes the stdio file through the destructor; a memory file's block stays with the caller. A
  // null handle is accepted.
  delete hmmio;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO hmmio, char* pch, LONG cch) {
  if (!hmmio || cch < 0 || (cch > 0 && !pch)) return -1;
  if (hmmio->file) return hmmio->ReadFile(pch, cch);
  // A seek may have put the position past the end, which must count as nothing left, not as a
  // negative length.
  const std::int64_t left = hmmio->pos < hmmio->size ? hmmio->size - hmmio->pos : 0;
  const std::int64_t n = cch < left ? cch : left;
  if (n > 0) std::memcpy(pch, hmmio->mem + hmmio->pos, static_cast<std::size_t>(n));
  hmmio->pos += n;
  return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
  if (!hmmio) return -1;
  std::int64_t base = 0;
  switch (iOrigin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = hmmio->pos; break;
    case SEEK_END: base = hmmio->size; break;
    default: return -1;
  }
  // Summed in 64 bits so that it cannot wrap before the range check; a refused seek leaves the
  // position as it was.
  const std::int64_t to = base + lOffset;
  if (to < 0 || to > kMaxPos) return -1;
  hmmio->pos = to;
  return static_cast<LONG>(to);
}

namespace {

bool ReadDword(HMMIO h, DWORD& out) {
  BYTE b[4];
  if (mmioRead(h, reinterpret_cast<char*>(b), 4) != 4) return false;
  out = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
  return true;
}

bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags) {
  // With several flags set the first one tested here decides; with none, the next chunk is
  // accepted whatever it is.
  if (flags & MMIO_FINDCHUNK) return found.ckid == wanted.ckid;
  if (flags & MMIO_FINDRIFF) return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
  if (flags & MMIO_FINDLIST) return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
  return true;
}

}  // namespace

MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, const MMCKINFO* lpckParent, UINT wFlags) {
  if (!hmmio || !lpck) return MMIOERR_CHUNKNOTFOUND;
  // Without a parent the limit is one past the highest position. On failure the position stays
  // where the search stopped, so a caller that wants to search again must seek back.
  const std::int64_t end =
      lpckParent ? (std::int64_t)lpckParent->dwDataOffset + lpckParent->cksize : (std::int64_t)kMaxPos + 1;
  for (;;) {
    const std::int64_t at = hmmio->pos;
    MMCKINFO ck;
    if (at + 8 > end || !ReadDword(hmmio, ck.ckid) || !ReadDword(hmmio, ck.cksize)) return MMIOERR_CHUNKNOTFOUND;
    const std::int64_t data = at + 8;
    const bool hasType = ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST;
    if (hasType && (data + 4 > end || !ReadDword(hmmio, ck.fccType))) return MMIOERR_CHUNKNOTFOUND;
    // For "RIFF" and "LIST" this is the offset of the type field, which cksize counts too, so
    // offset plus size still gives the chunk's end.
    ck.dwDataOffset = static_cast<DWORD>(data);
    if (Matches(ck, *lpck, wFlags)) {
      *lpck = ck;
      hmmio->pos = data + (hasType ? 4 : 0);
      return MMSYSERR_NOERROR;
    }
    // Chunks start on even offsets: 5 bytes of data at 20 put the next header at 26. The result is
    // always beyond the current header, so the loop moves forward.
    const std::int64_t next = data + ck.cksize + (ck.cksize & 1);
    if (next > kMaxPos) return MMIOERR_CHUNKNOTFOUND;
    hmmio->pos = next;
  }
}

MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT) {
  if (!hmmio || !lpck) return MMIOERR_CANNOTSEEK;
  const std::int64_t end = (std::int64_t)lpck->dwDataOffset + lpck->cksize + (lpck->cksize & 1);
  if (end > kMaxPos) return MMIOERR_CANNOTSEEK;
  hmmio->pos = end;
  return MMSYSERR_NOERROR;
}

namespace {

void DescribeBuffer(HMMIO h, MMIOINFO& info) {
  char* base = reinterpret_cast<char*>(h->Base());
  const std::int64_t len = h->BaseLen();
  // Clamped because a memory file's position may lie past its end; pchNext must stay within the
  // buffer.
  const std::int64_t at = std::min(std::max<std::int64_t>(h->pos - h->BaseStart(), 0), len);
  info.pchBuffer = base;
  info.cchBuffer = static_cast<LONG>(h->file ? (std::int64_t)h->buf.size() : h->size);
  info.pchNext = base + at;
  info.pchEndRead = base + len;
  info.pchEndWrite = base + len;
  info.lBufOffset = static_cast<LONG>(h->BaseStart());
  info.lDiskOffset = static_cast<LONG>(h->BaseStart() + len);
}

}  // namespace

MMRESULT mmioGetInfo(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT) {
  if (!hmmio || !lpmmioinfo) return MMIOERR_CANNOTREAD;
  // A file whose position lies outside its buffer starts an empty one there.
  if (hmmio->file && (hmmio->pos < hmmio->bufStart || hmmio->pos > hmmio->bufStart + hmmio->bufLen)) {
    // No bytes are loaded here: pchNext equals pchEndRead, and the caller gets data by calling
    // mmioAdvance.
    hmmio->bufStart = hmmio->pos;
    hmmio->bufLen = 0;
  }
  DescribeBuffer(hmmio, *lpmmioinfo);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT) {
  if (!hmmio || !lpmmioinfo) return MMIOERR_CANNOTREAD;
  const std::int64_t off = hmmio->OffsetOf(lpmmioinfo->pchNext);
  if (off < 0) return MMIOERR_CANNOTREAD;
  // Must come before Fill, which moves the buffer's start that this offset is measured from.
  hmmio->pos = hmmio->BaseStart() + off;
  if (hmmio->file) hmmio->Fill(hmmio->pos);
  DescribeBuffer(hmmio, *lpmmioinfo);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO hmmio, const MMIOINFO* lpmmioinfo, UINT) {
  if (!hmmio || !lpmmioinfo) return MMIOERR_CANNOTREAD;
  const std::int64_t off = hmmio->OffsetOf(lpmmioinfo->pchNext);
  if (off < 0) return MMIOERR_CANNOTREAD;
  hmmio->pos = hmmio->BaseStart() + off;
  return MMSYSERR_NOERROR;
}
