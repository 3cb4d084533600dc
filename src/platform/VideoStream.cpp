/*
 * Plays a video file through libav: frames go into a 16-bit surface and sound goes into a mixer
 * stream. Open builds the stream and Init picks the tracks; after that each Update decodes one
 * picture, reads sound slightly ahead of it, converts the picture and, while running, sleeps until
 * it is due. Packets come from one file in mixed order, so video packets met while looking for
 * sound wait in a queue. Times handed out count from the video track's start. Without libav in the
 * build, Open returns null.
 */
#include "platform/VideoStream.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Sound.h"

#ifdef ZR5_HAVE_LIBAV

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/LibAv.h"

namespace plat {

namespace {

// Reading ahead for sound stops once this many video packets wait, so a long stretch without sound
// does not pull the file into memory.
constexpr int kMaxQueuedPackets = 256;

// The decoding libraries' functions: loaded before any stream is made.
const LibAvFunctions& Av() { return *LoadLibAv(); }

// Converts from a track's own time base: 50 ticks of 1/25 second become 2 * kStreamTimeSecond.
StreamTime ToStreamTime(std::int64_t ts, AVRational tb) {
  return Av().av_rescale_q(ts, tb, AVRational{1, (int)kStreamTimeSecond});
}

// One sample of any of the usual sample formats as 16 bits.
std::int16_t SampleAt(const AVFrame* f, int ch, int i) {
  // Planar formats keep each channel in its own plane; packed ones interleave them. In packed
  // stereo, sample 3 of channel 1 is at index 3 * 2 + 1 = 7.
  const bool planar = Av().av_sample_fmt_is_planar((AVSampleFormat)f->format);
  const int channels = f->ch_layout.nb_channels;
  const int plane = planar ? ch : 0;
  const int index = planar ? i : i * channels + ch;
  const std::uint8_t* d = f->extended_data[plane];
  switch (Av().av_get_packed_sample_fmt((AVSampleFormat)f->format)) {
    // Unsigned 8-bit sound is silent at 128, which becomes 0; 0 becomes -32768 and 255 becomes
    // 32512.
    case AV_SAMPLE_FMT_U8: return (std::int16_t)((d[index] - 128) << 8);
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const std::int16_t*>(d)[index];
    case AV_SAMPLE_FMT_S32: return (std::int16_t)(reinterpret_cast<const std::int32_t*>(d)[index] >> 16);
    case AV_SAMPLE_FMT_FLT: {
      const float v = reinterpret_cast<const float*>(d)[index];
      // A full-scale 1.0 gives 32768, one more than 16 bits can hold, so it is clamped to 32767.
      return (std::int16_t)std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    }
    case AV_SAMPLE_FMT_DBL: {
      const double v = reinterpret_cast<const double*>(d)[index];
      return (std::int16_t)std::clamp(v * 32768.0, -32768.0, 32767.0);
    }
    default: return 0;
  }
}

class LibavVideoStream : public VideoStream {
 public:
  ~LibavVideoStream() override {
    // The libav free calls accept null pointers, so this also cleans up after an Init that stopped
    // halfway.
    for (AVPacket* p : m_videoPackets) Av().av_packet_free(&p);
    Av().sws_freeContext(m_sws);
    Av().av_frame_free(&m_frame);
    Av().av_frame_free(&m_audioFrame);
    Av().av_packet_free(&m_packet);
    Av().avcodec_free_context(&m_video);
    Av().avcodec_free_context(&m_audio);
    Av().avformat_close_input(&m_format);
  }

  bool Init(const char* gamePath, SoundDevice* sound) {
    const std::string path = ResolvePath(gamePath);
    if (!FileExists(gamePath) || Av().avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (Av().avformat_find_stream_info(m_format, nullptr) < 0) return false;
    m_videoIndex = Av().av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoIndex < 0 || !OpenDecoder(m_videoIndex, &m_video)) return false;
    const AVStream* vs = m_format->streams[m_videoIndex];
    m_width = m_video->width;
    m_height = m_video->height;
    if (m_width <= 0 || m_height <= 0 || m_width > Surface::kMaxSide || m_height > Surface::kMaxSide) return false;
    // The average rate is preferred, with r_frame_rate as the fallback. A rate of 30000/1001 gives
    // a frame time of 1001/30000 second; with no usable rate the frame time stays 0.
    const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) m_frameTime = Av().av_rescale(kStreamTimeSecond, rate.den, rate.num);
    if (m_format->duration > 0)
      m_duration = ToStreamTime(m_format->duration, AVRational{1, AV_TIME_BASE});
    else if (vs->duration > 0)
      m_duration = ToStreamTime(vs->duration, vs->time_base);
    // Files may start at a time other than zero. This offset is subtracted from frame times and
    // added back to seek targets.
    m_start = vs->start_time == AV_NOPTS_VALUE ? 0 : ToStreamTime(vs->start_time, vs->time_base);
    ReadPalette(vs->codecpar);
    m_audioIndex = Av().av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
    if (m_audioIndex >= 0 && sound && OpenDecoder(m_audioIndex, &m_audio)) {
      // At most two channels are passed on; DecodeAudio takes the first two of a track that has
      // more.
      const int channels = std::min(m_audio->ch_layout.nb_channels, 2);
      m_sound = sound->CreateStream(channels, m_audio->sample_rate);
    }
    // Without a sound stream the track is treated as absent, so ReadPacket drops its packets and
    // DecodeAudio never meets a null m_sound.
    if (!m_sound) m_audioIndex = -1;
    m_packet = Av().av_packet_alloc();
    m_frame = Av().av_frame_alloc();
    m_audioFrame = Av().av_frame_alloc();
    return m_packet && m_frame && m_audioFrame;
  }

  StreamTime Duration() const override { return m_duration; }
  StreamTime FrameTime() const override { return m_frameTime; }
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  StreamTime Position() const override { return m_position; }

  // The backward flag lands on a point at or before the target, from which decoding can start. The
  // frames in between are decoded and dropped by NextVideoFrame, and the sound in between is
  // trimmed by DecodeAudio.
  bool Seek(StreamTime t) override {
    t = std::max<StreamTime>(t, 0);
    const std::int64_t target = Av().av_rescale(t + m_start, AV_TIME_BASE, kStreamTimeSecond);
    if (Av().av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Flushing discards frames from the old position and also ends the drained state, so that the
    // decoder accepts packets again after the end was reached.
    Av().avcodec_flush_buffers(m_video);
    if (m_audio) Av().avcodec_flush_buffers(m_audio);
    for (AVPacket* p : m_videoPackets) Av().av_packet_free(&p);
    m_videoPackets.clear();
    m_eof = false;
    m_videoDrained = false;
    m_skipUntil = m_audioSkipUntil = t;
    // Sound is now counted as filled up to the target, so FillAudioUntil reads on from there.
    m_audioEnd = t;
    if (m_sound) m_sound->Clear();
    m_position = t;
    m_paletteDue = m_hasPalette;
    // Must follow the change of m_position, which Rebase takes as the new starting point.
    Rebase();
    return true;
  }

  void Run() override {
    m_running = true;
    // Restarts the clock at the current position, so time spent stopped does not make the next
    // frames seem late.
    Rebase();
    if (m_sound) m_sound->Play();
  }

  void Stop() override {
    m_running = false;
    if (m_sound) m_sound->Stop();
  }

  bool Update(Surface& dst) override {
    StreamTime t = 0;
    if (!NextVideoFrame(t)) return false;
    // Keeps sound two frames ahead of the picture, which is 80 ms at 25 frames per second. With an
    // unknown frame time the lead is a fiftieth of a second.
    FillAudioUntil(t + 2 * std::max<StreamTime>(m_frameTime, kStreamTimeSecond / 100));
    if (!Convert(dst)) return false;
    m_position = t;
    if (m_running) {
      // The frame is due at its time counted from where the run started.
      const std::int64_t dueMs = (t - m_runFrom) / 10000;
      const std::int64_t waited = (std::int64_t)(DWORD)(GetTickCount() - m_runTick);
      if (dueMs > waited) Sleep((DWORD)std::min<std::int64_t>(dueMs - waited, 10000));
    }
    return true;
  }

 private:
  // The context is stored through ctx even when opening fails, and the destructor frees it.
  bool OpenDecoder(int index, AVCodecContext** ctx) {
    const AVCodecParameters* par = m_format->streams[index]->codecpar;
    const AVCodec* codec = Av().avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    *ctx = Av().avcodec_alloc_context3(codec);
    return *ctx && Av().avcodec_parameters_to_context(*ctx, par) >= 0 && Av().avcodec_open2(*ctx, codec, nullptr) >= 0;
  }

  // An image of few colours keeps its palette in the stream's format: after the
  // bitmap header, blue, green, red and a reserved byte per entry, at the end of
  // the format's extra bytes (the reader marks raw bottom-up images by adding
  // "BottomUp" there, which is not part of it). The file gives the palette to the
  // decoder with the first packet only; a seek throws that packet away, so it is
  // handed over again.
  void ReadPalette(const AVCodecParameters* par) {
    static constexpr char kBottomUp[] = "BottomUp";  // 9 bytes with its NUL
    const int bits = par->bits_per_coded_sample;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || bits <= 0 || bits > 8 || !par->extradata) return;
    int size = par->extradata_size;
    if (size >= (int)sizeof kBottomUp &&
        std::memcmp(par->extradata + size - sizeof kBottomUp, kBottomUp, sizeof kBottomUp) == 0)
      size -= (int)sizeof kBottomUp;
    // The palette takes four bytes per colour: 64 bytes at 4 bits and 1024 at 8 bits. When fewer
    // bytes exist, only the entries they cover are read and the others keep the opaque black set
    // below.
    const int bytes = std::min(4 << bits, size);
    const std::uint8_t* src = par->extradata + size - bytes;
    m_palette.fill(0xFF000000u);
    for (int i = 0; i < bytes / 4; ++i)
      m_palette[(std::size_t)i] = 0xFF000000u | (std::uint32_t)src[4 * i] | (std::uint32_t)src[4 * i + 1] << 8 |
                                  (std::uint32_t)src[4 * i + 2] << 16;
    m_hasPalette = bytes >= 4;
  }

  void SendVideoPacket(AVPacket* p) {
    // A palette the packet already carries takes precedence. The flag is cleared either way, so
    // only the first packet after a seek is given the stored one.
    if (m_paletteDue && !Av().av_packet_get_side_data(p, AV_PKT_DATA_PALETTE, nullptr)) {
      if (std::uint8_t* d = Av().av_packet_new_side_data(p, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE))
        std::memcpy(d, m_palette.data(), AVPALETTE_SIZE);
    }
    m_paletteDue = false;
    Av().avcodec_send_packet(m_video, p);
  }

  // Ties the current tick to the current position; Update measures each frame's due time from this
  // pair.
  void Rebase() {
    m_runTick = GetTickCount();
    m_runFrom = m_position;
  }

  // Reads one packet: video packets are kept for the video decoder, audio is
  // decoded into the sound stream at once. False at the end of the file.
  bool ReadPacket() {
    if (m_eof) return false;
    // A read error is treated like the end of the file, and m_eof then holds until the next Seek.
    if (Av().av_read_frame(m_format, m_packet) < 0) {
      m_eof = true;
      return false;
    }
    if (m_packet->stream_index == m_videoIndex && (int)m_videoPackets.size() < kMaxQueuedPackets) {
      // m_packet is reused for every read, so the queue holds a clone with its own reference to
      // the data.
      m_videoPackets.push_back(Av().av_packet_clone(m_packet));
    } else if (m_packet->stream_index == m_audioIndex) {
      DecodeAudio(m_packet);
    }
    Av().av_packet_unref(m_packet);
    return true;
  }

  void DecodeAudio(const AVPacket* p) {
    if (Av().avcodec_send_packet(m_audio, p) < 0) return;
    AVFrame* f = m_audioFrame;
    while (Av().avcodec_receive_frame(m_audio, f) >= 0) {
      const AVStream* as = m_format->streams[m_audioIndex];
      const int rate = m_audio->sample_rate;
      // A frame without a timestamp is taken to follow directly on the sound decoded so far.
      StreamTime at = m_audioEnd;
      if (f->best_effort_timestamp != AV_NOPTS_VALUE) at = ToStreamTime(f->best_effort_timestamp, as->time_base) - m_start;
      // A frame that starts before the seek target loses its leading samples: 10 ms early at 44100
      // Hz drops 441. A frame wholly before the target drops all n, and nothing is pushed.
      const int n = f->nb_samples;
      // Sound before a seek's target is dropped.
      const int skip =
          at < m_audioSkipUntil ? (int)std::min<std::int64_t>(n, Av().av_rescale(m_audioSkipUntil - at, rate, kStreamTimeSecond)) : 0;
      const int channels = m_sound->Channels();
      std::vector<std::int16_t> pcm((std::size_t)(n - skip) * channels);
      // If the frame has fewer channels than the sound stream, its last channel is repeated for
      // the others.
      for (int i = skip; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          pcm[(std::size_t)(i - skip) * channels + c] = SampleAt(f, std::min(c, f->ch_layout.nb_channels - 1), i);
      if (n > skip) m_sound->Push(pcm.data(), n - skip);
      // The end time counts the skipped samples too, because it is measured from the frame's own
      // start. It never moves backwards, even for frames that lie before a seek target.
      m_audioEnd = std::max(m_audioEnd, at + Av().av_rescale(n, kStreamTimeSecond, rate));
      Av().av_frame_unref(f);
    }
  }

  // Sound decoded ahead of the picture until `until`, so that the mixer has it
  // when the frame's time comes.
  void FillAudioUntil(StreamTime until) {
    // The queue limit is checked before each read, because ReadPacket would drop a video packet
    // that no longer fits.
    while (m_audioIndex >= 0 && m_audioEnd < until && (int)m_videoPackets.size() < kMaxQueuedPackets && ReadPacket()) {
    }
  }

  // Asks the decoder for a frame first and feeds it one packet whenever it wants more input. False
  // means the end of the video or a decoding error.
  bool NextVideoFrame(StreamTime& t) {
    for (;;) {
      const int got = Av().avcodec_receive_frame(m_video, m_frame);
      if (got >= 0) {
        const AVStream* vs = m_format->streams[m_videoIndex];
        // Without a timestamp, the frame is placed one frame time after the last delivered
        // position.
        t = m_frame->best_effort_timestamp == AV_NOPTS_VALUE
                ? m_position + m_frameTime
                : ToStreamTime(m_frame->best_effort_timestamp, vs->time_base) - m_start;
        // Half a frame of tolerance picks the frame nearest the target. With 40 ms frames and a
        // target of 100 ms, the frame at 40 is dropped (60 < 100) and the one at 80 is delivered
        // (100 is not below 100).
        if (t + m_frameTime / 2 < m_skipUntil) {
          Av().av_frame_unref(m_frame);
          continue;
        }
        m_skipUntil = 0;
        return true;
      }
      if (got != AVERROR(EAGAIN) || m_videoDrained) return false;
      // Sound packets met on the way are decoded immediately, so this loop can also advance
      // m_audioEnd.
      while (m_videoPackets.empty() && ReadPacket()) {
      }
      if (m_videoPackets.empty()) {
        Av().avcodec_send_packet(m_video, nullptr);  // the end: drain what the decoder holds
        m_videoDrained = true;
        continue;
      }
      AVPacket* p = m_videoPackets.front();
      m_videoPackets.pop_front();
      // The decoder has just asked for input, so it has room for this packet. The send result is
      // not checked; a damaged packet just yields no frame and the loop goes on.
      SendVideoPacket(p);
      Av().av_packet_free(&p);
    }
  }

  // Palette indexes become their colours, each channel cut to its top bits.
  void ConvertPalettised(Surface& dst) {
    const auto* pal = reinterpret_cast<const std::uint32_t*>(m_frame->data[1]);
    std::array<std::uint16_t, 256> pixel{};
    // The 256 colours are converted once per frame, which leaves a single table lookup per pixel.
    for (std::size_t i = 0; i < pixel.size(); ++i)
      pixel[i] = dst.Format().FromColor(RGB(pal[i] >> 16 & 0xFF, pal[i] >> 8 & 0xFF, pal[i] & 0xFF));
    // Limited to both the decoded frame and the surface size, in case the decoder's size changes
    // in mid-stream.
    const int w = std::min(m_frame->width, m_width), h = std::min(m_frame->height, m_height);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = m_frame->data[0] + (std::ptrdiff_t)y * m_frame->linesize[0];
      std::uint16_t* out = dst.Row(y);
      for (int x = 0; x < w; ++x) out[x] = pixel[src[x]];
    }
  }

  // The surface must have exactly the video's size. The frame is released on every path, so it is
  // empty before the next receive.
  bool Convert(Surface& dst) {
    const bool ok = dst.Width() == m_width && dst.Height() == m_height;
    if (ok && m_frame->format == AV_PIX_FMT_PAL8 && m_frame->data[1]) {
      ConvertPalettised(dst);
      Av().av_frame_unref(m_frame);
      return true;
    }
    if (ok) {
      const AVPixelFormat out = dst.Format().b565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
      // The scaler is kept between frames and rebuilt only when the sizes or formats change. A
      // frame of another size is scaled to the size announced at opening, without smoothing.
      m_sws = Av().sws_getCachedContext(m_sws, m_frame->width, m_frame->height, (AVPixelFormat)m_frame->format, m_width,
                                   m_height, out, SWS_POINT, nullptr, nullptr, nullptr);
      if (m_sws) {
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(dst.Pixels()), nullptr, nullptr, nullptr};
        int pitches[4] = {dst.Pitch(), 0, 0, 0};
        Av().sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, pitches);
      }
    }
    Av().av_frame_unref(m_frame);
    return ok && m_sws;
  }

  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_video = nullptr;
  AVCodecContext* m_audio = nullptr;
  SwsContext* m_sws = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;       // the video frame being delivered
  AVFrame* m_audioFrame = nullptr;
  std::deque<AVPacket*> m_videoPackets;
  std::unique_ptr<SoundStream> m_sound;
  int m_videoIndex = -1, m_audioIndex = -1;
  int m_width = 0, m_height = 0;
  StreamTime m_frameTime = 0, m_duration = 0, m_start = 0;
  // m_position is the time of the last delivered frame or seek target, and m_audioEnd is where the
  // decoded sound ends. The two skip limits mark what to drop after a seek.
  StreamTime m_position = 0, m_skipUntil = 0, m_audioSkipUntil = 0, m_audioEnd = 0;
  StreamTime m_runFrom = 0;
  DWORD m_runTick = 0;
  bool m_running = false, m_eof = false, m_videoDrained = false;
  std::array<std::uint32_t, 256> m_palette{};  // 0xAARRGGBB, as the decoder takes it
  bool m_hasPalette = false, m_paletteDue = false;
};

}  // namespace

bool VideoStream::Supported() { return LoadLibAv() != nullptr; }

std::unique_ptr<VideoStream> VideoStream::Open(const char* gamePath, SoundDevice* sound) {
  if (!gamePath) return nullptr;
  if (!LoadLibAv()) return nullptr;
  // Keeps libav from writing its own messages to stderr.
  Av().av_log_set_level(AV_LOG_QUIET);
  auto stream = std::make_unique<LibavVideoStream>();
  // On failure the unique_ptr destroys the half-built stream, which releases whatever Init had
  // opened.
  if (!stream->Init(gamePath, sound)) return nullptr;
  return stream;
}

}  // namespace plat

#else  // no libav in this build

namespace plat {

bool VideoStream::Supported() { return false; }

std::unique_ptr<VideoStream> VideoStream::Open(const char*, SoundDevice*) { return nullptr; }

}  // namespace plat

#endif
