// The multimedia file functions the sound code reads through: a file opened by name
// (read through a buffer as it is consumed, so a long music file is never held
// whole) or a block of memory the caller owns, with byte reads, seeks, RIFF chunk
// descend and ascend, and direct access to the read buffer (mmioGetInfo,
// mmioAdvance, mmioSetInfo). Positions are 32-bit byte offsets as the game expects.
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
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

enum : DWORD {
  MMIO_READ = 0x00000000,
  MMIO_WRITE = 0x00000001,
  MMIO_READWRITE = 0x00000002,
  MMIO_ALLOCBUF = 0x00010000,
};
// mmioDescend search flags.
enum : UINT { MMIO_FINDCHUNK = 0x0010, MMIO_FINDRIFF = 0x0020, MMIO_FINDLIST = 0x0040 };
enum : UINT {
  MMSYSERR_NOERROR = 0,
  MMIOERR_CANNOTOPEN = 259,
  MMIOERR_CANNOTREAD = 261,
  MMIOERR_CANNOTSEEK = 263,
  MMIOERR_CHUNKNOTFOUND = 265,
};

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

// The fields the game uses. To open a memory file it sets fccIOProc = FOURCC_MEM,
// pchBuffer and cchBuffer, with a null file name; wErrorRet reports why an open
// failed. mmioGetInfo fills the buffer fields: the bytes from pchNext up to
// pchEndRead are the file's next bytes, lBufOffset the file offset of pchBuffer.
struct MMIOINFO {
  DWORD dwFlags = 0;
  FOURCC fccIOProc = 0;
  LONG cchBuffer = 0;
  char* pchBuffer = nullptr;
  char* pchNext = nullptr;
  char* pchEndRead = nullptr;
  char* pchEndWrite = nullptr;
  LONG lBufOffset = 0;
  LONG lDiskOffset = 0;
  UINT wErrorRet = 0;
};
using LPMMIOINFO = MMIOINFO*;

// A RIFF chunk: its id, the size of its data, the form or list type of a "RIFF" or
// "LIST" chunk, and the file offset of its data (just after the size field).
struct MMCKINFO {
  FOURCC ckid = 0;
  DWORD cksize = 0;
  FOURCC fccType = 0;
  DWORD dwDataOffset = 0;
  DWORD dwFlags = 0;
};
using LPMMCKINFO = MMCKINFO*;

// Opens a file for reading (game path, found without regard to case) or, with a
// FOURCC_MEM info block, the caller's memory. Null on failure. Writing is not offered.
HMMIO mmioOpen(const char* szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags);
MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
// Reads up to cch bytes at the current position; the count read, 0 at the end, -1 on error.
LONG mmioRead(HMMIO hmmio, char* pch, LONG cch);
// Moves the position (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or -1 when it
// would fall before the start. A position past the end is allowed; reads there give 0.
LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);

// Reads the chunk header at the current position into lpck and leaves the position
// at the chunk's data (after the form type of a "RIFF" or "LIST" chunk). With
// MMIO_FINDCHUNK (lpck->ckid), MMIO_FINDRIFF or MMIO_FINDLIST (lpck->fccType) the
// chunks that do not match are skipped; with a parent the search stays inside the
// parent's data. MMIOERR_CHUNKNOTFOUND when the file or the parent ends first.
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, const MMCKINFO* lpckParent, UINT wFlags);
// Moves to the end of the chunk, past the pad byte of an odd-sized chunk.
MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags);

// Direct access to the read buffer: GetInfo describes it at the current position;
// Advance (MMIO_READ) takes pchNext as the position consumed so far and refills the
// buffer from there (at the end of the file pchNext == pchEndRead afterwards);
// SetInfo makes pchNext the current position. A pchNext outside the buffer is an
// error (MMIOERR_CANNOTREAD) and moves nothing.
MMRESULT mmioGetInfo(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags);
MMRESULT mmioAdvance(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags);
MMRESULT mmioSetInfo(HMMIO hmmio, const MMIOINFO* lpmmioinfo, UINT wFlags);
