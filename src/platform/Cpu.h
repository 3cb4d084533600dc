// What the processor offers, for the hot paths that pick a wider form at start.
#pragma once

namespace plat {

// True on x86 processors with AVX2 and FMA; safe to call during static initialisation.
bool CpuHasAvx2Fma();
// True on x86 processors with AVX2 (the 256-bit integer instructions); the same.
bool CpuHasAvx2();

}  // namespace plat
