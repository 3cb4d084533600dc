// The video decoding libraries, opened when the first video is: most runs of the
// program (and every test process) show none, and loading these libraries and the
// many they pull in costs every start far more than the program's own set-up.
// Internal to the platform layer; only built where the libraries' headers are.
#pragma once

#ifdef ZR5_HAVE_LIBAV

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace plat {

// Each function the video stream calls: X(library, name).
#define ZR5_LIBAV_FUNCTIONS(X)                                                                              \
  X(avformat, avformat_open_input) X(avformat, avformat_find_stream_info) X(avformat, avformat_close_input) \
  X(avformat, av_find_best_stream) X(avformat, av_seek_frame) X(avformat, av_read_frame)                    \
  X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_free_context)      \
  X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_open2) X(avcodec, avcodec_flush_buffers)     \
  X(avcodec, avcodec_send_packet) X(avcodec, avcodec_receive_frame) X(avcodec, av_packet_alloc)             \
  X(avcodec, av_packet_free) X(avcodec, av_packet_clone) X(avcodec, av_packet_unref)                        \
  X(avcodec, av_packet_get_side_data) X(avcodec, av_packet_new_side_data) X(avutil, av_frame_alloc)         \
  X(avutil, av_frame_free) X(avutil, av_frame_unref) X(avutil, av_rescale) X(avutil, av_rescale_q)          \
  X(avutil, av_sample_fmt_is_planar) X(avutil, av_get_packed_sample_fmt) X(avutil, av_log_set_level)        \
  X(swscale, sws_getCachedContext) X(swscale, sws_scale) X(swscale, sws_freeContext)

struct LibAvFunctions {
#define ZR5_LIBAV_POINTER(lib, name) decltype(&::name) name = nullptr;
  ZR5_LIBAV_FUNCTIONS(ZR5_LIBAV_POINTER)
#undef ZR5_LIBAV_POINTER
};

// The functions, the libraries opened on the first call (from any thread); null when
// a library or a function is missing, and then on every later call too.
const LibAvFunctions* LoadLibAv();

}  // namespace plat

#endif
