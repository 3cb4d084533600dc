// A multimedia file over bytes in memory (which must outlive it), as readers that
// take an open handle are fed in fuzz targets and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Mmio.h"

namespace support {

inline HMMIO OpenMemoryFile(std::vector<std::uint8_t>& bytes) {
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(bytes.data());
  info.cchBuffer = static_cast<LONG>(bytes.size());
  return mmioOpen(nullptr, &info, MMIO_READ);
}

}  // namespace support
