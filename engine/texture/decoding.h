// Decoding the built-in images: on the caller's thread, or ahead of time on
// worker threads while the caller sets up other things. Decoding is CPU work
// that nothing else sees; the textures are still made, and uploaded, on the
// main thread.
#pragma once

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "embed/store.h"
#include "image/rgba.h"
#include "util/result.h"

namespace texture {

// The PNG or JPEG file `name` of the store, decoded; the store's or the
// decoder's error unchanged when it is missing or cannot be decoded. While
// an ImagePrefetch of the same store holds the name, its result is handed
// out instead of decoding again.
util::Result<image::RGBA> DecodeEmbedImage(std::string_view name, const embed::Store& store);

// Decodes every PNG and JPEG file directly inside the given folders of a
// store on worker threads, the largest files first, and hands each result
// to the first DecodeEmbedImage of its name (later ones decode anew). A
// request for a file no worker has started yet decodes it on the caller's
// thread rather than wait. Destruction stops the workers after the files
// they are decoding; results not asked for are dropped. The store must
// outlive the object.
class ImagePrefetch {
 public:
  // `workers` 0 means one fewer than the cores the process may use, at least one.
  ImagePrefetch(const embed::Store& store, std::initializer_list<std::string_view> folders, unsigned workers = 0);
  ~ImagePrefetch();
  ImagePrefetch(const ImagePrefetch&) = delete;
  ImagePrefetch& operator=(const ImagePrefetch&) = delete;

  // The result for `name` if this object still holds it, waiting while a
  // worker decodes it.
  std::optional<util::Result<image::RGBA>> Take(std::string_view name);
  const embed::Store& Store() const { return store_; }

 private:
  enum class State { kWaiting, kDecoding, kDone, kTaken };
  struct Job {
    std::string name;
    State state = State::kWaiting;
    std::optional<util::Result<image::RGBA>> result;
  };

  void work();

  const embed::Store& store_;
  std::mutex mu_;
  std::condition_variable done_;
  std::vector<Job> jobs_;  // largest file first; the vector never changes size
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the jobs go
};

}  // namespace texture
