#include "audio/player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "audio/al/al.h"

namespace audio {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

constexpr uint32_t kSource = 7;
constexpr size_t kPiece = Player::kPieceSize;

// Polls, generously, for a condition no fake call announces.
template <typename Pred>
bool eventually(Pred pred) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// A simulated OpenAL source and its buffer queue, with OpenAL Soft's rules:
// a stopped source counts every queued buffer as played, playing restarts
// at the head of the queue, and playing an empty queue stops at once. The
// test plays buffers out; both of the player's threads call in.
class fakeAL final : public ALCalls {
 public:
  std::vector<uint32_t> GenBuffers(int n) override {
    std::vector<uint32_t> names;
    for (int i = 0; i < n; ++i) names.push_back(static_cast<uint32_t>(i + 1));
    return names;
  }
  uint32_t GenSource() override { return kSource; }
  void DeleteBuffers(std::span<const uint32_t> buffers) override {
    std::lock_guard lock(mu_);
    for (uint32_t b : buffers) log_.push_back("delete buffer " + std::to_string(b));
  }
  void DeleteSource(uint32_t source) override {
    std::lock_guard lock(mu_);
    log_.push_back("delete source " + std::to_string(source));
  }

  int32_t GetSourcei(uint32_t, int32_t param) override {
    std::unique_lock lock(mu_);
    if (param == al::kSourceState && std::this_thread::get_id() != testThread_) {
      ++workerPolls_;
      ++atGate_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !gateClosed_; });
      --atGate_;
    }
    if (lost_) return 0;
    switch (param) {
      case al::kSourceState:
        return state_;
      case al::kBuffersProcessed:
        return static_cast<int32_t>(processedLocked());
      case al::kBuffersQueued:
        return static_cast<int32_t>(queue_.size());
    }
    return 0;
  }
  void SourcePlay(uint32_t) override {
    change([this] {
      ++plays_;
      if (state_ == al::kPaused) {
        state_ = al::kPlaying;
        return;
      }
      played_ = 0;
      state_ = queue_.empty() ? al::kStopped : al::kPlaying;
    });
  }
  void SourceStop(uint32_t) override {
    change([this] {
      if (state_ == al::kPlaying || state_ == al::kPaused) state_ = al::kStopped;
    });
  }
  void Source3f(uint32_t, int32_t param, float x, float y, float z) override {
    std::lock_guard lock(mu_);
    const auto r = [](float v) { return std::round(v * 1000) / 1000 + 0.0f; };  // no "-0.000"
    log_.push_back(
        util::Sprintf("%s %.3f %.3f %.3f", param == al::kPosition ? "position" : "direction", r(x), r(y), r(z)));
  }
  void SourceQueueBuffers(uint32_t, std::span<const uint32_t> buffers) override {
    change([&] { queue_.insert(queue_.end(), buffers.begin(), buffers.end()); });
  }
  void SourceUnqueueBuffers(uint32_t, int n) override {
    change([&] {
      if (static_cast<size_t>(n) > processedLocked()) {
        ++errors_;
        return;
      }
      queue_.erase(queue_.begin(), queue_.begin() + n);
      if (state_ != al::kStopped) played_ -= static_cast<size_t>(n);
    });
  }
  void BufferData(uint32_t buffer, int32_t format, const void* data, int32_t size, int32_t freq) override {
    change([&] {
      const bool queued = std::find(queue_.begin(), queue_.end(), buffer) != queue_.end();
      if (queued || format != format_ || freq != freq_) {
        ++errors_;
        return;
      }
      const auto* p = static_cast<const uint8_t*>(data);
      data_[buffer].assign(p, p + size);
    });
  }

  // The worker's pause between polls: noted with the worker's polls so far,
  // and held until the test lets it go on.
  void pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mu_);
    pauses_.push_back({duration, workerPolls_});
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [&] { return released_ >= pauses_.size(); });
  }

  // Test side.
  struct pauseSeen {
    std::chrono::milliseconds duration;
    int polls;  // the worker's polls before it
  };
  // Waits until the worker has paused n times.
  bool waitPauses(size_t n) {
    return waitFor([&] { return pauses_.size() >= n; });
  }
  // Lets the worker go on from its pauses so far.
  void releasePauses() {
    change([this] { released_ = pauses_.size(); });
  }
  std::vector<pauseSeen> pauses() {
    std::lock_guard lock(mu_);
    return pauses_;
  }
  int workerPolls() {
    std::lock_guard lock(mu_);
    return workerPolls_;
  }
  void expect(int32_t format, int32_t freq) {
    format_ = format;
    freq_ = freq;
  }
  // Waits, generously, until `pred` holds under the lock.
  template <typename Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, 10s, [&] { return pred(); });
  }
  // Plays out the next `n` queued buffers at once; the source stops when it
  // runs out.
  void playOut(size_t n = 1) {
    change([&] {
      for (size_t i = 0; i < n && state_ == al::kPlaying && played_ < queue_.size(); ++i) {
        const Bytes& d = data_[queue_[played_]];
        heard_.insert(heard_.end(), d.begin(), d.end());
        if (++played_ == queue_.size()) state_ = al::kStopped;
      }
    });
  }
  // Plays out everything the player feeds until the source stops with the
  // player's worker done, never letting the source run dry before.
  void playToEnd(Player& player, size_t fileBytes) {
    for (;;) {
      ASSERT_TRUE(waitFor([&] {
        return (state_ == al::kPlaying &&
                (unplayedLocked() == 2 || heard_.size() + queuedBytesLocked() >= fileBytes)) ||
               state_ == al::kStopped;
      }));
      if (state() == al::kStopped) break;
      playOut();
    }
    ASSERT_TRUE(eventually([&] { return player.EndPosted(); }));
  }
  void waitUnplayed(size_t n) {
    ASSERT_TRUE(waitFor([&] { return state_ == al::kPlaying && unplayedLocked() == n; }));
  }
  void closeGate() {
    std::unique_lock lock(mu_);
    gateClosed_ = true;
    changed_.wait(lock, [this] { return atGate_ > 0; });
  }
  void openGate() {
    change([this] { gateClosed_ = false; });
  }
  void setPaused() {
    change([this] { state_ = al::kPaused; });
  }
  void setLost() {
    change([this] { lost_ = true; });
  }
  Bytes takeHeard() {
    std::lock_guard lock(mu_);
    return std::exchange(heard_, {});
  }
  int32_t state() {
    std::lock_guard lock(mu_);
    return state_;
  }
  size_t queued() {
    std::lock_guard lock(mu_);
    return queue_.size();
  }
  int plays() {
    std::lock_guard lock(mu_);
    return plays_;
  }
  int errors() {
    std::lock_guard lock(mu_);
    return errors_;
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mu_);
    return log_;
  }

 private:
  template <typename F>
  void change(F f) {
    {
      std::lock_guard lock(mu_);
      f();
    }
    changed_.notify_all();
  }
  size_t processedLocked() const { return state_ == al::kStopped ? queue_.size() : played_; }
  size_t unplayedLocked() const { return queue_.size() - processedLocked(); }
  size_t queuedBytesLocked() {
    size_t n = 0;
    for (size_t i = played_; state_ != al::kStopped && i < queue_.size(); ++i) n += data_[queue_[i]].size();
    return n;
  }

  const std::thread::id testThread_ = std::this_thread::get_id();
  std::mutex mu_;
  std::condition_variable changed_;
  int32_t state_ = al::kInitial;
  std::deque<uint32_t> queue_;
  size_t played_ = 0;  // buffers at the head of the queue already played
  std::map<uint32_t, Bytes> data_;
  Bytes heard_;
  int32_t format_ = al::kFormatMono16;
  int32_t freq_ = 8000;
  bool gateClosed_ = false;
  int atGate_ = 0;
  bool lost_ = false;
  int workerPolls_ = 0;  // source state queries from the worker
  std::vector<pauseSeen> pauses_;
  size_t released_ = 0;
  int plays_ = 0;
  int errors_ = 0;
  std::vector<std::string> log_;
};

// Distinct 16-bit mono samples, so any misplaced piece shows.
Bytes samples(size_t bytes) {
  Bytes b(bytes);
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>((i / 2 * 7 + i % 2 * 131) % 251);
  return b;
}

Bytes wave(const Bytes& data) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0};
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(8000);
  put32(16000);
  b.insert(b.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
  put32(static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

struct playerFixture {
  explicit playerFixture(size_t bytes) : data(samples(bytes)), file(wave(data)), store({{"music.wav", file}}) {
    auto p = Player::NewPlayer("music.wav", &store, al);
    EXPECT_TRUE(p.ok());
    player = std::move(*p);
  }
  // A player whose worker pauses through the fake source.
  struct pausing {};
  playerFixture(size_t bytes, pausing) : data(samples(bytes)), file(wave(data)), store({{"music.wav", file}}) {
    auto af = NewAudioFile("music.wav", &store);
    EXPECT_TRUE(af.ok());
    player = std::make_shared<Player>(std::move(*af), al, [this](std::chrono::milliseconds d) { al.pause(d); });
  }

  fakeAL al;
  Bytes data;
  Bytes file;
  embed::Store store;
  std::shared_ptr<Player> player;
};

TEST(Player, PlaysTheFileToItsEnd) {
  for (size_t bytes : {size_t{0}, kPiece / 3, kPiece, 2 * kPiece, 5 * kPiece + kPiece / 2}) {
    SCOPED_TRACE(bytes);
    playerFixture f(bytes);
    ASSERT_TRUE(f.player->Play().ok());
    f.al.playToEnd(*f.player, bytes);
    EXPECT_EQ(f.al.takeHeard(), f.data);
    EXPECT_EQ(f.al.queued(), 0u) << "the worker unqueues what was played";
    EXPECT_EQ(f.player->State(), al::kStopped);
    // Once more, from the first sample.
    ASSERT_TRUE(f.player->Play().ok());
    f.al.playToEnd(*f.player, bytes);
    EXPECT_EQ(f.al.takeHeard(), f.data);
    f.player->Stop();
    EXPECT_FALSE(f.player->EndPosted()) << "Stop takes the worker's message";
    EXPECT_EQ(f.al.errors(), 0);
  }
}

TEST(Player, StopsDuringPlayback) {
  playerFixture f(10 * kPiece);
  f.player->Stop();  // before any Play: nothing to wait for
  EXPECT_EQ(f.al.plays(), 0);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.playOut();
  f.al.waitUnplayed(2);
  f.player->Stop();
  EXPECT_EQ(f.al.state(), al::kStopped);
  EXPECT_EQ(f.al.queued(), 0u);
  const auto calls = f.al.log().size();
  const int plays = f.al.plays();
  f.player->Stop();
  EXPECT_EQ(f.al.plays(), plays);
  EXPECT_EQ(f.al.log().size(), calls);
  EXPECT_EQ(f.al.errors(), 0);
}

TEST(Player, PlayWhilePlayingStartsOver) {
  playerFixture f(4 * kPiece);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.playOut();
  f.al.waitUnplayed(2);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.takeHeard();
  f.al.playToEnd(*f.player, f.data.size());
  EXPECT_EQ(f.al.takeHeard(), f.data);
  EXPECT_EQ(f.al.errors(), 0);
}

TEST(Player, LoopsWithoutEnd) {
  playerFixture f(kPiece + kPiece / 2);
  f.player->SetLooping(true);
  ASSERT_TRUE(f.player->Play().ok());
  for (int i = 0; i < 6; ++i) {
    f.al.waitUnplayed(2);
    f.al.playOut();
  }
  f.player->Stop();
  const Bytes heard = f.al.takeHeard();
  ASSERT_EQ(heard.size(), 6 * kPiece);
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], f.data[i % f.data.size()]) << i;
}

TEST(Player, RecoversFromAnUnderrun) {
  playerFixture f(6 * kPiece);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.playOut();
  f.al.waitUnplayed(2);
  // The worker stalls while the source plays both buffers and stops.
  f.al.closeGate();
  f.al.playOut(2);
  f.al.openGate();
  f.al.waitUnplayed(2);  // refilled and playing again
  f.al.playToEnd(*f.player, f.data.size());
  EXPECT_EQ(f.al.takeHeard(), f.data);
  EXPECT_EQ(f.al.plays(), 2);
  EXPECT_EQ(f.al.errors(), 0);
}

// The worker pauses 20 ms after each poll that finds no buffer played out,
// and at no other time: a worker that never pauses keeps a core busy, one
// that pauses with a buffer to refill lets the source run dry. Each step
// changes the source while the worker is paused, then lets it go on.
TEST(Player, PausesOnlyWhenNoBufferWasPlayedOut) {
  playerFixture f(5 * kPiece, playerFixture::pausing{});
  ASSERT_TRUE(f.player->Play().ok());
  ASSERT_TRUE(f.al.waitPauses(1));
  EXPECT_EQ(f.al.pauses()[0].polls, 1) << "Play queued two buffers, none is played yet";
  const struct {
    const char* change;
    std::function<void(fakeAL&)> apply;
    int polls;  // the worker's polls until its next pause, or until it ends
    bool ends;
  } steps[] = {
      {"none", [](fakeAL&) {}, 1, false},
      {"none again", [](fakeAL&) {}, 1, false},
      {"one buffer played out: refilled at once", [](fakeAL& al) { al.playOut(); }, 2, false},
      {"both played out, the source stopped: fed and played at once", [](fakeAL& al) { al.playOut(2); }, 3, false},
      {"paused", [](fakeAL& al) { al.setPaused(); }, 1, false},
      {"resumed and played to the end: the worker ends",
       [](fakeAL& al) {
         al.SourcePlay(kSource);
         al.playOut(2);
       },
       2, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    const size_t paused = f.al.pauses().size();
    const int polls = f.al.workerPolls();
    step.apply(f.al);
    f.al.releasePauses();
    if (step.ends) {
      ASSERT_TRUE(eventually([&] { return f.player->EndPosted(); }));
      EXPECT_EQ(f.al.pauses().size(), paused) << "no pause on the way out";
      EXPECT_EQ(f.al.workerPolls() - polls, step.polls);
    } else {
      ASSERT_TRUE(f.al.waitPauses(paused + 1));
      EXPECT_EQ(f.al.pauses()[paused].polls - polls, step.polls);
    }
  }
  for (const auto& p : f.al.pauses()) EXPECT_EQ(p.duration, 20ms);
  EXPECT_EQ(f.al.takeHeard(), f.data) << "the whole file, in order";
  f.player->Stop();
  EXPECT_EQ(f.al.errors(), 0);
}

TEST(Player, ResumesAPausedSource) {
  playerFixture f(3 * kPiece);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.playOut();
  f.al.setPaused();
  ASSERT_TRUE(f.player->Play().ok());
  EXPECT_EQ(f.al.state(), al::kPlaying);
  f.al.playToEnd(*f.player, f.data.size());
  EXPECT_EQ(f.al.takeHeard(), f.data) << "resumed where it was";
}

// A stream that fails once `limit` bytes have been read.
class failingStream final : public util::ReadSeeker {
 public:
  failingStream(Bytes bytes, size_t limit) : bytes_(std::move(bytes)), inner_(bytes_), limit_(limit) {}
  util::Result<size_t> Read(std::span<uint8_t> out) override {
    if (pos_ >= limit_) return util::Error{"read: input/output error"};
    auto n = inner_.Read(out.first(std::min(out.size(), limit_ - pos_)));
    if (n.ok()) pos_ += *n;
    return n;
  }
  util::Result<int64_t> Seek(int64_t offset, util::Whence whence) override {
    auto p = inner_.Seek(offset, whence);
    if (p.ok()) pos_ = static_cast<size_t>(*p);
    return p;
  }

 private:
  Bytes bytes_;
  util::MemoryReader inner_;
  size_t pos_ = 0;
  size_t limit_;
};

TEST(Player, FailedPlayQueuesNothing) {
  fakeAL al;
  auto af = openWave(std::make_unique<failingStream>(wave(samples(4 * kPiece)), 44 + kPiece + 100));
  ASSERT_TRUE(af.ok());
  Player player(std::move(*af), al);
  const auto s = player.Play();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "read: input/output error");
  EXPECT_EQ(al.queued(), 0u);
  EXPECT_EQ(al.plays(), 0);
  player.Stop();
}

TEST(Player, StopsWhenTheContextIsGone) {
  playerFixture f(4 * kPiece);
  ASSERT_TRUE(f.player->Play().ok());
  f.al.setLost();
  f.player->Stop();  // every query now answers 0; Stop must still return
  ASSERT_TRUE(f.player->Play().ok());
  f.player.reset();  // destroying a playing player waits for its worker
  const auto log = f.al.log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"delete source 7", "delete buffer 1", "delete buffer 2"}));
}

TEST(Player, RenderPlacesTheSource) {
  playerFixture f(kPiece);
  f.player->SetPosition(1, 2, 3);
  f.player->SetRotation(0, static_cast<float>(M_PI / 2), 0);
  f.player->UpdateMatrixWorld();
  alignas(std::max_align_t) unsigned char unused[1];  // Render does not touch the GL state
  f.player->Render(*reinterpret_cast<gls::GLS*>(unused));
  EXPECT_EQ(f.al.log(), (std::vector<std::string>{"position 1.000 2.000 3.000", "direction 1.000 0.000 0.000"}));
}

}  // namespace
}  // namespace audio
