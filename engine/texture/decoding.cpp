/*
 * Decodes embedded images on the calling thread, or ahead of time through ImagePrefetch. A
 * prefetch lists the image files of some folders and sorts them by size into jobs guarded by one
 * mutex; worker threads then claim waiting jobs. Each live prefetch sits in a process-wide
 * registry, and DecodeEmbedImage asks every registered prefetch of the same store before decoding
 * directly. A job moves from waiting through decoding and done to taken.
 */
#include "texture/decoding.h"

#include <algorithm>
#include <utility>

#include "image/decode.h"
#include "platform/platform.h"

namespace texture {

namespace {

util::Result<image::RGBA> DecodeNow(std::string_view name, const embed::Store& store) {
  auto bytes = store.ReadFile(name);
  if (!bytes) return bytes.error();
  // The decoder's images are tightly packed RGBA rows from the top, as GL takes them.
  return image::Decode(*bytes, name);
}

// The prefetches alive, which DecodeEmbedImage asks first.
std::mutex& RegistryMutex() {
  static std::mutex mu;
  return mu;
}

std::vector<ImagePrefetch*>& Registry() {
  static std::vector<ImagePrefetch*> prefetches;
  return prefetches;
}

bool IsImageName(std::string_view name) {
  return name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg");
}

}  // namespace

util::Result<image::RGBA> DecodeEmbedImage(std::string_view name, const embed::Store& store) {
  {
    // Take runs under the registry lock, so a prefetch cannot leave the registry and be destroyed
    // mid-call. While a Take waits for a worker, other callers wait here too.
    std::lock_guard lock(RegistryMutex());
    for (ImagePrefetch* p : Registry()) {
      // Only a prefetch of this very store object counts; another store with the same names
      // decodes its own bytes.
      if (&p->Store() != &store) continue;
      if (auto r = p->Take(name)) return std::move(*r);
    }
  }
  return DecodeNow(name, store);
}

ImagePrefetch::ImagePrefetch(const embed::Store& store, std::initializer_list<std::string_view> folders,
                             unsigned workers)
    : store_(store) {
  std::vector<std::pair<size_t, std::string>> files;  // (bytes, name)
  for (std::string_view folder : folders) {
    for (const std::string& entry : store.ReadDir(folder)) {
      std::string name = std::string(folder) + "/" + entry;
      const auto bytes = store.ReadFile(name);
      if (bytes && IsImageName(name)) files.emplace_back(bytes->size(), std::move(name));
    }
  }
  // Largest first: the longest decodes start at once, the short ones fill in.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  jobs_.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) jobs_[i].name = std::move(files[i].second);

  if (workers == 0) workers = std::max(1u, platform::UsableCores() - 1);
  workers = std::min<unsigned>(workers, static_cast<unsigned>(jobs_.size()));
  {
    std::lock_guard lock(RegistryMutex());
    Registry().push_back(this);
  }
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ImagePrefetch::~ImagePrefetch() {
  {
    std::lock_guard lock(RegistryMutex());
    // Leaving the registry first, under its lock, means no DecodeEmbedImage can reach this object
    // once teardown begins.
    std::erase(Registry(), this);
  }
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  workers_.clear();  // joins
}

void ImagePrefetch::work() {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    const auto job = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.state == State::kWaiting; });
    if (job == jobs_.end()) return;
    job->state = State::kDecoding;
    // The decode runs unlocked so other workers and Take can go on; the kDecoding state keeps
    // anyone else from claiming this job.
    lock.unlock();
    auto result = DecodeNow(job->name, store_);
    lock.lock();
    job->result = std::move(result);
    job->state = State::kDone;
    done_.notify_all();
  }
}

std::optional<util::Result<image::RGBA>> ImagePrefetch::Take(std::string_view name) {
  std::unique_lock lock(mu_);
  const auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.name == name; });
  if (job == jobs_.end()) return std::nullopt;
  if (job->state == State::kWaiting) {  // no worker has come to it: decode it here
    job->state = State::kDecoding;
    lock.unlock();
    auto result = DecodeNow(job->name, store_);
    lock.lock();
    // Decoded here, the result goes straight to the caller, and kTaken wakes any other Take
    // waiting on this job to return nothing.
    job->state = State::kTaken;
    done_.notify_all();
    return result;
  }
  done_.wait(lock, [&] { return job->state == State::kDone || job->state == State::kTaken; });
  // Another caller took it first, so this caller gets nothing and DecodeEmbedImage decodes anew.
  if (job->state == State::kTaken) return std::nullopt;
  job->state = State::kTaken;
  return std::exchange(job->result, std::nullopt);
}

}  // namespace texture
