// A streaming music player: one OpenAL source fed with two buffers that a
// worker thread of its own refills from a sound file, piece by piece. The
// player is also a scene node; rendered, it places the source at the node.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_file.h"
#include "core/node.h"
#include "embed/store.h"
#include "util/result.h"

namespace audio {

// The OpenAL calls a player makes, so that tests can stand in for the
// library. Both of the player's threads call them.
class ALCalls {
 public:
  virtual ~ALCalls() = default;
  virtual std::vector<uint32_t> GenBuffers(int n) = 0;
  virtual uint32_t GenSource() = 0;
  virtual void DeleteBuffers(std::span<const uint32_t> buffers) = 0;
  virtual void DeleteSource(uint32_t source) = 0;
  virtual int32_t GetSourcei(uint32_t source, int32_t param) = 0;
  virtual void SourcePlay(uint32_t source) = 0;
  virtual void SourceStop(uint32_t source) = 0;
  virtual void Source3f(uint32_t source, int32_t param, float x, float y, float z) = 0;
  virtual void SourceQueueBuffers(uint32_t source, std::span<const uint32_t> buffers) = 0;
  virtual void SourceUnqueueBuffers(uint32_t source, int n) = 0;
  virtual void BufferData(uint32_t buffer, int32_t format, const void* data, int32_t size, int32_t freq) = 0;
};

// The OpenAL library itself.
ALCalls& LibraryCalls();

// A queue holding at most one message.
class messageSlot {
 public:
  void Post(std::string message);
  std::string Take();
  bool Full() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable posted_;
  std::optional<std::string> message_;
};

class Player final : public core::Node {
 public:
  static constexpr size_t kPieceSize = 32768;
  // How the worker pauses after a poll that finds no buffer played out; the
  // real pause sleeps, a test's may count.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // The OpenAL device and a current context should exist first; without
  // them the player runs silently.
  static util::Result<std::shared_ptr<Player>> NewPlayer(const std::string& name, const embed::Store* store,
                                                         ALCalls& calls = LibraryCalls());
  Player(std::unique_ptr<AudioFile> af, ALCalls& calls, Pause pause = {});
  ~Player() override;

  void SetLooping(bool on) { af_->SetLooping(on); }
  // Plays from the first sample, or resumes a paused source.
  util::Status Play();
  // Stops playback and waits for the worker to finish.
  void Stop();
  // Places the source at the node's world position and direction.
  void Render(gls::GLS& gs) override;
  int32_t State();

  // The worker has posted its "end" and is finishing or finished.
  bool EndPosted() const { return gchan_.Full(); }

 private:
  void run();
  util::Status fillBuffer(uint32_t buffer);
  util::Status loadBuffer(uint32_t buffer);
  int refill(int count);
  void unqueue(int32_t processed);

  ALCalls& al_;
  Pause pause_;
  std::unique_ptr<AudioFile> af_;
  std::array<uint32_t, 2> buffers_{};
  uint32_t source_ = 0;
  // Owned by the worker while one runs, by Play otherwise.
  int nextBuf_ = 0;
  std::vector<uint8_t> pdata_;
  bool dataLeft_ = false;  // the last refill found data
  messageSlot gchan_;
  std::thread worker_;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace audio
