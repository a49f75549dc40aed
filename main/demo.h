// The demo itself: the scene built once from the built-in files, and the
// per-frame logic that plays the timeline on it.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "camera/camera.h"
#include "core/node.h"
#include "embed/store.h"
#include "graphic/mesh.h"
#include "graphic/skybox.h"
#include "graphic/sprite.h"
#include "light/ambient.h"
#include "light/point.h"
#include "material/standard.h"
#include "materials.h"
#include "renderer/postprocessor.h"
#include "text/font.h"
#include "texts.h"
#include "texture/animator.h"
#include "texture/texture2d.h"
#include "timeline.h"
#include "util/result.h"

namespace demo {

using Clock = std::chrono::steady_clock;

// What the demo asks of its music; started once, stopped at the end.
class Music {
 public:
  virtual ~Music() = default;
  virtual util::Status Play() = 0;
  // Waits until nothing plays any more.
  virtual void Stop() = 0;
};

struct Options {
  // Read once per frame; the demo's sense of time, the eggs' and the animator's.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  // The off-screen target; the final pass follows the window's size.
  int targetWidth = 1920;
  int targetHeight = 1080;
  // The eggs' random generator starts from this; from a random seed when empty.
  std::optional<uint32_t> seed;
  // When empty, the built-in track through the streaming player.
  std::shared_ptr<Music> music;
  // The scenes played, which must hold scenes 0 and 19; not copied, so it
  // outlives the demo. A scene it lacks adds no time to the rocks' and the
  // warp's times, which run on across scenes.
  std::span<const TimelineEntry> timeline = kTimeline;
};

// A text plane whose texture shows a canvas that is redrawn while it is visible.
struct TextPlane {
  std::shared_ptr<text::Canvas> canvas;
  std::shared_ptr<texture::Texture2D> texture;
  std::shared_ptr<graphic::Mesh> mesh;
};

struct Egg {
  std::shared_ptr<graphic::Mesh> mesh;
  std::shared_ptr<HeartBeatMaterial> material;
  float spin;  // added to the Z rotation every frame
};

class Demo {
  struct Private {};

 public:
  // Builds the whole scene; any missing or broken built-in file is an error.
  static util::Result<std::unique_ptr<Demo>> New(app::Application& app, const embed::Store& store, Options options);

  // Plays the timeline until the last scene, Escape or the window's closing.
  void Run();
  // One frame at `now`.
  void Frame(Clock::time_point now);
  // The node everything is drawn from.
  const core::Node& SceneNode() const { return *scene_; }

  Demo(Private, app::Application& app, Options options);
  // Unsubscribes from the window.
  ~Demo();
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

 private:
  friend struct DemoPeer;  // tests read the state the timeline animates

  util::Status build(const embed::Store& store);
  util::Status buildShaders(const embed::Store& store);
  util::Status buildSkybox(const embed::Store& store);
  util::Status buildTriangle(const embed::Store& store);
  util::Status buildPlanet(const embed::Store& store);
  util::Status buildBars(const embed::Store& store);
  util::Status buildTexts(const embed::Store& store);
  void buildRest();
  void onWindowSize();
  void onKeyDown(const std::any& ev);
  void startMusic();

  // `sceneTime`: seconds since the scene began; `progress`: that over its duration.
  void runScene(Scene s, Clock::time_point now, float sceneTime, float progress);
  void growTriangle(float x);
  void fadeText(const std::array<TextLine, 4>& lines, int width, TextPlane& plane, float x);
  void scrollGreetings(float x);
  void dropEggs(Clock::time_point now, float w);
  Egg createNewEgg();
  float randomFloat();
  float randRot(float x) { return (2 * randomFloat() - 1) * x; }
  void setRocksY(float planetY);

  app::Application& app_;
  Options options_;
  std::mt19937 rng_;

  std::shared_ptr<core::Node> root_;
  std::shared_ptr<core::Node> scene_;
  std::unique_ptr<renderer::Postprocessor> post_;

  std::shared_ptr<graphic::Skybox> skybox_;
  std::shared_ptr<NimbraMaterial> nimbraMat_;
  std::shared_ptr<graphic::Mesh> triangle_;
  std::shared_ptr<material::Standard> spriteMat_;
  std::unique_ptr<texture::Animator> animator_;
  std::array<std::shared_ptr<graphic::Sprite>, 3> edges_;
  std::shared_ptr<graphic::Mesh> planet_;
  std::shared_ptr<HeartBeatMaterial> rocksMat_;
  std::shared_ptr<graphic::Mesh> rocks_;
  std::shared_ptr<BloomMaterial> bloomMat_;
  std::array<std::shared_ptr<graphic::Mesh>, 3> bars_;
  std::optional<text::Font> font_;
  std::weak_ptr<texture::Texture2D> background_;  // owned by the three text planes
  TextPlane scroller_;
  TextPlane intro_;
  TextPlane credits_;
  std::shared_ptr<WarpMaterial> warpMat_;
  std::shared_ptr<graphic::Mesh> warp_;
  std::shared_ptr<light::Ambient> ambient_;
  std::shared_ptr<light::Point> point_;
  std::shared_ptr<camera::Camera> camera_;
  std::shared_ptr<Music> player_;

  Clock::time_point start_;
  Timeline timeline_;
  bool musicStarted_ = false;
  std::array<float, 6> midpoints_{};  // the triangle's edge midpoints x1, y1, x2, y2, x3, y3
  int width_ = 1920;
  int height_ = 1080;

  std::vector<Egg> eggs_;
  Clock::time_point eggTimer_;
};

// The program: the application, its window full screen, the demo built and
// played. Returns the process's exit code.
int Main(const Options& options);

}  // namespace demo
