#include "platform/LibAv.h"

#ifdef ZR5_HAVE_LIBAV

#include <dlfcn.h>

namespace plat {

namespace {

// The libraries' file names carry the major version the build was made against, so
// that a program never meets an interface other than the one it was compiled for.
struct Libraries {
  void* avformat = dlopen(ZR5_LIBAVFORMAT_SONAME, RTLD_NOW | RTLD_LOCAL);
  void* avcodec = dlopen(ZR5_LIBAVCODEC_SONAME, RTLD_NOW | RTLD_LOCAL);
  void* avutil = dlopen(ZR5_LIBAVUTIL_SONAME, RTLD_NOW | RTLD_LOCAL);
  void* swscale = dlopen(ZR5_LIBSWSCALE_SONAME, RTLD_NOW | RTLD_LOCAL);
};

const LibAvFunctions* Load() {
  // The libraries stay open for the rest of the run.
  static const Libraries libs;
  static LibAvFunctions f;
  bool complete = true;
#define ZR5_LIBAV_RESOLVE(lib, name)                                              \
  if (libs.lib) f.name = reinterpret_cast<decltype(f.name)>(dlsym(libs.lib, #name)); \
  complete = complete && f.name != nullptr;
  ZR5_LIBAV_FUNCTIONS(ZR5_LIBAV_RESOLVE)
#undef ZR5_LIBAV_RESOLVE
  return complete ? &f : nullptr;
}

}  // namespace

const LibAvFunctions* LoadLibAv() {
  static const LibAvFunctions* const functions = Load();
  return functions;
}

}  // namespace plat

#endif
