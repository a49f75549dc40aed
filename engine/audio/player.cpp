/*
 * Streams a sound file through OpenAL. libraryCalls forwards each call to the al wrapper, and
 * messageSlot hands one message between threads. Play loads up to two pieces into the two buffers,
 * queues them, starts the source and launches run on a worker thread. run polls the source,
 * unqueues played buffers and refills them in turn, restarting the source when it has run dry.
 * Stop sets stopRequested_, stops the source and waits for the worker's "end" before joining, so
 * while the worker runs it alone touches the file, nextBuf_ and dataLeft_.
 */
#include "audio/player.h"

#include <algorithm>
#include <chrono>

#include "audio/al/al.h"
#include "audio/oggvorbis/ogg.h"

namespace audio {
namespace {

constexpr auto kPollSleep = std::chrono::milliseconds(20);

void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

class libraryCalls final : public ALCalls {
 public:
  std::vector<uint32_t> GenBuffers(int n) override { return al::GenBuffers(n); }
  uint32_t GenSource() override { return al::GenSource(); }
  void DeleteBuffers(std::span<const uint32_t> buffers) override { al::DeleteBuffers(buffers); }
  void DeleteSource(uint32_t source) override { al::DeleteSource(source); }
  int32_t GetSourcei(uint32_t source, int32_t param) override { return al::GetSourcei(source, param); }
  void SourcePlay(uint32_t source) override { al::SourcePlay(source); }
  void SourceStop(uint32_t source) override { al::SourceStop(source); }
  void Source3f(uint32_t source, int32_t param, float x, float y, float z) override {
    al::Source3f(source, param, x, y, z);
  }
  void SourceQueueBuffers(uint32_t source, std::span<const uint32_t> buffers) override {
    al::SourceQueueBuffers(source, buffers);
  }
  void SourceUnqueueBuffers(uint32_t source, int n) override { al::SourceUnqueueBuffers(source, n); }
  void BufferData(uint32_t buffer, int32_t format, const void* data, int32_t size, int32_t freq) override {
    al::BufferData(buffer, format, data, size, freq);
  }
};

}  // namespace

ALCalls& LibraryCalls() {
  // A function-local static: one instance, built on the first call.
  static libraryCalls calls;
  return calls;
}

// A new post replaces a message not yet taken; the notify comes after the lock is released.
void messageSlot::Post(std::string message) {
  {
    std::lock_guard lock(mu_);
    message_ = std::move(message);
  }
  posted_.notify_all();
}

std::string messageSlot::Take() {
  std::unique_lock lock(mu_);
  // The predicate covers spurious wakeups and a message posted before Take began waiting.
  posted_.wait(lock, [this] { return message_.has_value(); });
  std::string message = std::move(*message_);
  // The slot is emptied, so Full, and with it EndPosted, stays false until the next Post.
  message_.reset();
  return message;
}

bool messageSlot::Full() const {
  std::lock_guard lock(mu_);
  return message_.has_value();
}

util::Result<std::shared_ptr<Player>> Player::NewPlayer(const std::string& name, const embed::Store* store,
                                                        ALCalls& calls) {
  auto af = NewAudioFile(name, store);
  if (!af.ok()) return af.error();
  return std::make_shared<Player>(std::move(*af), calls);
}

Player::Player(std::unique_ptr<AudioFile> af, ALCalls& calls, Pause pause)
    : al_(calls), pause_(pause ? std::move(pause) : sleepFor), af_(std::move(af)), pdata_(kPieceSize) {
  const std::vector<uint32_t> names = al_.GenBuffers(static_cast<int>(buffers_.size()));
  // At most two names are copied; if fewer come back, the rest stay 0.
  std::copy_n(names.begin(), std::min(names.size(), buffers_.size()), buffers_.begin());
  source_ = al_.GenSource();
}

Player::~Player() {
  Stop();
  // The source lets go of its buffers first; with no context both are no-ops.
  al_.DeleteSource(source_);
  al_.DeleteBuffers(buffers_);
}

int32_t Player::State() { return al_.GetSourcei(source_, al::kSourceState); }

void Player::Render(gls::GLS&) {
  math32::Vector3 position;
  math32::Vector3 direction;
  WorldPosition(position);
  WorldDirection(direction);
  al_.Source3f(source_, al::kPosition, position.X, position.Y, position.Z);
  al_.Source3f(source_, al::kDirection, direction.X, direction.Y, direction.Z);
}

util::Status Player::loadBuffer(uint32_t buffer) {
  // Read fills pdata_ and returns a byte count, and only that many bytes go to the buffer.
  auto n = af_->Read(pdata_);
  if (!n.ok()) return n.error();
  const AudioInfo& info = af_->Info();
  al_.BufferData(buffer, static_cast<int32_t>(info.Format), pdata_.data(), static_cast<int32_t>(*n),
                 static_cast<int32_t>(info.SampleRate));
  return {};
}

util::Status Player::fillBuffer(uint32_t buffer) {
  if (auto s = loadBuffer(buffer); !s.ok()) return s;
  al_.SourceQueueBuffers(source_, std::span(&buffer, 1));
  return {};
}

util::Status Player::Play() {
  // Resuming needs both a paused source and a live worker; otherwise playback restarts from sample
  // 0.
  if (State() == al::kPaused && worker_.joinable()) {
    al_.SourcePlay(source_);
    return {};
  }
  // The worker is stopped before the seek so that it no longer reads the file.
  Stop();
  if (auto s = af_->Seek(0); !s.ok()) return s;
  // Both pieces are loaded before either is queued, so a failure leaves
  // nothing on the source.
  size_t loaded = 0;
  dataLeft_ = true;
  for (; loaded < buffers_.size(); ++loaded) {
    auto s = loadBuffer(buffers_[loaded]);
    if (s.ok()) continue;
    // Any error other than end of file returns with nothing queued. End of file on the first piece
    // leaves loaded at 0; the worker then finds the source stopped and empty with no data left,
    // and ends.
    if (!oggvorbis::IsEOF(s.error())) return s;
    dataLeft_ = false;  // shorter than two pieces: what is loaded plays
    break;
  }
  if (loaded > 0) al_.SourceQueueBuffers(source_, std::span(buffers_).first(loaded));
  // Buffer 0 was queued first, so it plays out first and is refilled first.
  nextBuf_ = 0;
  al_.SourcePlay(source_);
  worker_ = std::thread(&Player::run, this);
  return {};
}

void Player::Stop() {
  if (!worker_.joinable()) return;
  // Release pairs with the acquire loads in run.
  stopRequested_.store(true, std::memory_order_release);
  al_.SourceStop(source_);
  // Blocks until the worker posts "end", and leaves the slot empty for the next Play.
  gchan_.Take();
  worker_.join();
  // Relaxed is enough here, since no worker runs after the join.
  stopRequested_.store(false, std::memory_order_relaxed);
}

// Refills up to `count` buffers in turn; the first failure ends the refill
// and leaves that buffer out of the queue. Returns how many were queued.
int Player::refill(int count) {
  int filled = 0;
  for (; filled < count; ++filled) {
    // nextBuf_ moves on only after a success, so a buffer that failed is the one tried next time.
    dataLeft_ = fillBuffer(buffers_[static_cast<size_t>(nextBuf_)]).ok();
    if (!dataLeft_) break;
    nextBuf_ = (nextBuf_ + 1) % 2;
  }
  return filled;
}

void Player::unqueue(int32_t processed) {
  if (processed > 0) al_.SourceUnqueueBuffers(source_, processed);
}

void Player::run() {
  while (!stopRequested_.load(std::memory_order_acquire)) {
    const int32_t state = al_.GetSourcei(source_, al::kSourceState);
    const int32_t processed = al_.GetSourcei(source_, al::kBuffersProcessed);
    const int32_t queued = al_.GetSourcei(source_, al::kBuffersQueued);
    if (state == al::kStopped) {
      if (queued > 0) {
        unqueue(processed);
        continue;
      }
      // Stopped with the file not done: the source ran dry, so feed it and
      // play on.
      if (!dataLeft_ || refill(static_cast<int>(buffers_.size())) == 0) break;
      al_.SourcePlay(source_);
      continue;
    }
    // No buffer has played out yet, so the worker pauses before polling again.
    if (processed <= 0) {
      pause_(kPollSleep);
      continue;
    }
    unqueue(processed);
    // As many buffers are refilled as were freed: one processed means one unqueued and buffer
    // nextBuf_ refilled.
    refill(processed);
  }
  // After a requested stop, the played buffers are taken off the source so the next Play queues
  // fresh ones.
  if (stopRequested_.load(std::memory_order_acquire)) {
    al_.SourceStop(source_);
    unqueue(al_.GetSourcei(source_, al::kBuffersProcessed));
  }
  // Posted on every exit, so Stop's Take returns; a worker that ends on its own makes EndPosted
  // true.
  gchan_.Post("end");
}

}  // namespace audio
