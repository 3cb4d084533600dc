// A video file decoded frame by frame into a 16-bit surface, its sound played
// through the sound device's mixer as it is decoded. Times are in units of 100
// nanoseconds, the unit the game's video times are given in.
//
// Decoding uses libavformat and libavcodec when the build has them; without them
// every file fails to open.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

namespace plat {

class SoundDevice;

using StreamTime = std::int64_t;  // 100 ns
constexpr StreamTime kStreamTimeSecond = 10000000;

class VideoStream {
 public:
  // Whether this build can decode video files at all.
  static bool Supported();
  // Opens a file (game path) with a video stream; its sound, when it has one and a
  // device is given, goes to that device. None when it cannot be opened.
  static std::unique_ptr<VideoStream> Open(const char* gamePath, SoundDevice* sound);

  virtual ~VideoStream() = default;
  virtual StreamTime Duration() const = 0;
  virtual StreamTime FrameTime() const = 0;  // 0 when the stream gives no frame rate
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The next frame delivered is the one shown at time t; its sound from then on.
  virtual bool Seek(StreamTime t) = 0;
  // Runs the stream: from now each frame is due at its time on the clock, counted
  // from the position it stands at; its sound plays.
  virtual void Run() = 0;
  virtual void Stop() = 0;  // keeps the position; the sound pauses
  virtual StreamTime Position() const = 0;  // of the last frame delivered, or where a seek went
  // Decodes the next frame into dst (the video's size, its pixel format); while
  // running, returns when the frame is due (Sleep). False at the end or on an error.
  virtual bool Update(Surface& dst) = 0;
};

}  // namespace plat
