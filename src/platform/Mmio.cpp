#include "platform/Mmio.h"

#include <cstring>
#include <vector>

#include "platform/Files.h"

struct MmioFile {
  std::vector<std::uint8_t> owned;  // a file's bytes; empty for a memory file
  const std::uint8_t* data = nullptr;
  std::int64_t size = 0;
  std::int64_t pos = 0;
};

HMMIO mmioOpen(const char* szFilename, LPMMIOINFO info, DWORD dwOpenFlags) {
  if (dwOpenFlags & (MMIO_WRITE | MMIO_READWRITE)) {
    if (info) info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  auto file = new MmioFile;
  if (info && info->fccIOProc == FOURCC_MEM) {
    if (info->cchBuffer < 0 || (info->cchBuffer > 0 && !info->pchBuffer)) {
      delete file;
      info->wErrorRet = MMIOERR_CANNOTOPEN;
      return nullptr;
    }
    file->data = reinterpret_cast<const std::uint8_t*>(info->pchBuffer);
    file->size = info->cchBuffer;
    return file;
  }
  if (!szFilename || !plat::ReadWholeFile(szFilename, file->owned) || file->owned.size() > 0x7FFFFFFF) {
    delete file;
    if (info) info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  file->data = file->owned.data();
  file->size = static_cast<std::int64_t>(file->owned.size());
  return file;
}

MMRESULT mmioClose(HMMIO hmmio, UINT) {
  delete hmmio;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO hmmio, char* pch, LONG cch) {
  if (!hmmio || cch < 0 || (cch > 0 && !pch)) return -1;
  const std::int64_t left = hmmio->pos < hmmio->size ? hmmio->size - hmmio->pos : 0;
  const std::int64_t n = cch < left ? cch : left;
  if (n > 0) std::memcpy(pch, hmmio->data + hmmio->pos, static_cast<std::size_t>(n));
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
  const std::int64_t to = base + lOffset;
  if (to < 0 || to > 0x7FFFFFFF) return -1;
  hmmio->pos = to;
  return static_cast<LONG>(to);
}
