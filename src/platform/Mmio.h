// The multimedia file functions the sound code reads through: a file opened by name
// (read whole into memory) or a block of memory the caller owns, with byte reads and
// seeks. Positions are 32-bit byte offsets as the game expects.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

using FOURCC = DWORD;
using MMRESULT = UINT;
struct MmioFile;
using HMMIO = MmioFile*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return (FOURCC)(BYTE)a | ((FOURCC)(BYTE)b << 8) | ((FOURCC)(BYTE)c << 16) | ((FOURCC)(BYTE)d << 24);
}
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

enum : DWORD {
  MMIO_READ = 0x00000000,
  MMIO_WRITE = 0x00000001,
  MMIO_READWRITE = 0x00000002,
  MMIO_ALLOCBUF = 0x00010000,
};
enum : UINT { MMSYSERR_NOERROR = 0, MMIOERR_CANNOTOPEN = 259, MMIOERR_CANNOTREAD = 261 };

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

// Only the fields the game sets: a memory file is opened with fccIOProc = FOURCC_MEM,
// pchBuffer and cchBuffer, and a null file name. wErrorRet reports why an open failed.
struct MMIOINFO {
  DWORD dwFlags = 0;
  FOURCC fccIOProc = 0;
  LONG cchBuffer = 0;
  char* pchBuffer = nullptr;
  UINT wErrorRet = 0;
};
using LPMMIOINFO = MMIOINFO*;

// Opens a file for reading (game path, found without regard to case) or, with a
// FOURCC_MEM info block, the caller's memory. Null on failure. Writing is not offered.
HMMIO mmioOpen(const char* szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags);
MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
// Reads up to cch bytes at the current position; the count read, 0 at the end, -1 on error.
LONG mmioRead(HMMIO hmmio, char* pch, LONG cch);
// Moves the position (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or -1 when it
// would fall before the start. A position past the end is allowed; reads there give 0.
LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);
