/*
 * Builds the demo's scene once from the built-in store, then plays the timeline on it one frame at
 * a time. Demo::New runs build, which makes the root and scene nodes, runs the build steps in a
 * fixed order and stops at the first error. It then subscribes to window size, key and exit
 * events, opens the music and records the start time. Each Frame turns the injected clock into
 * seconds since that start, lets runScene change the current scene's objects, renders through the
 * postprocessor and advances the timeline. Main wraps start-up, reports any failure and shuts down
 * an application it already made.
 */
#include "demo.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "audio/player.h"
#include "demo_data.h"
#include "geometry/disk.h"
#include "geometry/plane.h"
#include "gui/manager.h"
#include "image/rgba.h"
#include "shaders.h"
#include "texture/decoding.h"
#include "util/logger/logger.h"
#include "window/window.h"

namespace demo {

namespace {

const math32::Color kWhite{1, 1, 1};
constexpr math32::Color4 kOpaqueBlack{0, 0, 0, 1};
constexpr math32::Color4 kOpaqueWhite{1, 1, 1, 1};
constexpr float kEdgeTurn = 1.0471976f;  // 60 degrees: the triangle's edges against the X axis
constexpr float kPi = 3.1415927f;
constexpr window::Key kEscape = 256;
// Cap on the eggs scene 12 drops; once reached, dropEggs only moves the existing ones.
constexpr int kMaxEggs = 100;

// Made on the first call and kept for the process's life.
logger::Logger& Log() {
  static logger::Logger* const l = logger::Logger::New("DEMO", &logger::Root());
  return *l;
}

// The built-in track through the streaming player, played once.
class Track final : public Music {
 public:
  static util::Result<std::shared_ptr<Music>> Open(const embed::Store& store) {
    auto player = audio::Player::NewPlayer("data/music/orvalis.ogg", &store);
    if (!player.ok()) return player.error();
    (*player)->SetLooping(false);
    // The constructor is private, so the shared pointer is built from new rather than make_shared.
    return std::shared_ptr<Music>(new Track(std::move(*player)));
  }
  util::Status Play() override { return player_->Play(); }
  void Stop() override { player_->Stop(); }

 private:
  explicit Track(std::shared_ptr<audio::Player> player) : player_(std::move(player)) {}
  std::shared_ptr<audio::Player> player_;
};

// Moves a successful result into `out`, or hands back its error.
template <typename T, typename U>
util::Status Take(util::Result<T> r, U& out) {
  // On failure `out` is left as it was.
  if (!r.ok()) return r.error();
  out = std::move(r.value());
  return {};
}

std::shared_ptr<const image::RGBA> ImageOf(const std::shared_ptr<text::Canvas>& canvas) {
  // Aliasing pointer: it shares ownership of the canvas while pointing at its RGBA member, so the
  // image keeps its canvas alive.
  return {canvas, &canvas->RGBA};
}

std::shared_ptr<text::Canvas> BlackCanvas(int width, int height) {
  return std::make_shared<text::Canvas>(text::NewCanvas(width, height, kOpaqueBlack));
}

template <typename M>
std::shared_ptr<M> Transparent(std::shared_ptr<M> m) {
  // Returns the same pointer, so a material can be made and marked in one expression.
  m->SetTransparent(true);
  m->SetOpacity(1);
  return m;
}

// A plane showing the background through the letters of a canvas, at first opaque black.
TextPlane NewTextPlane(int canvasHeight, float planeWidth, const std::shared_ptr<texture::Texture2D>& background,
                       material::Side side = material::Side::Front) {
  TextPlane p;
  p.canvas = BlackCanvas(256, canvasHeight);
  p.texture = texture::NewTexture2DFromRGBA(ImageOf(p.canvas));
  auto mat = Transparent(NewScrollMaterial(kWhite));
  mat->SetSide(side);
  mat->AddTexture(background);
  // The background goes in before the canvas's texture, so each plane's material holds them in
  // that order.
  mat->AddTexture(p.texture);
  p.mesh = graphic::NewMesh(geometry::NewPlane(planeWidth, 1), mat);
  return p;
}

// The three edges of a triangle centred on the origin, apex up.
constexpr float kTurns[3] = {kEdgeTurn, -kEdgeTurn, 0};

// The edge midpoints x1, y1, x2, y2, x3, y3 of that triangle when they lie `v` from its centre.
std::array<float, 6> EdgeMidpoints(float v) { return {-0.8660254f * v, 0.5f * v, 0.8660254f * v, 0.5f * v, 0, -v}; }

}  // namespace

Demo::Demo(Private, app::Application& app, Options options)
    : app_(app),
      options_(std::move(options)),
      rng_(options_.seed ? *options_.seed : std::random_device{}()),
      timeline_(options_.timeline, 0) {}

// Drops every subscription keyed on this, so no handler that captures `this` runs after the demo
// is gone.
Demo::~Demo() { app_.UnsubscribeAllID(this); }

util::Result<std::unique_ptr<Demo>> Demo::New(app::Application& app, const embed::Store& store, Options options) {
  auto d = std::make_unique<Demo>(Private{}, app, std::move(options));
  // A failed build discards the half-built demo and hands back only the error.
  if (auto s = d->build(store); !s.ok()) return s.error();
  return d;
}

util::Status Demo::build(const embed::Store& store) {
  // A negative index from First or Last means that scene is absent, and Frame could never start or
  // end properly.
  if (timeline_.First() < 0 || timeline_.Last() < 0) return util::Errorf("the timeline lacks its first or last scene");
  root_ = core::NewNode();
  scene_ = core::NewNode();
  root_->Add(scene_);
  gui::Manager().Set(root_);
  // Steps run in this order and stop at the first failure; each adds its objects to scene_ as it
  // goes.
  for (auto step : {&Demo::buildShaders, &Demo::buildSkybox, &Demo::buildTriangle, &Demo::buildPlanet,
                    &Demo::buildBars, &Demo::buildTexts}) {
    if (auto s = (this->*step)(store); !s.ok()) return s;
  }
  // Only makes objects in memory and has no built-in file to read, so it cannot fail.
  buildRest();
  app_.SubscribeID(window::OnWindowSize, this, [this](const std::string&, const std::any&) { onWindowSize(); });
  // Called once now so the viewport and the final pass size match the window before the first
  // frame.
  onWindowSize();
  // A press ends the run even when it is released within one long frame.
  app_.SubscribeID(window::OnKeyDown, this, [this](const std::string&, const std::any& ev) { onKeyDown(ev); });
  // An injected player replaces the built-in track; Track::Open runs only when none is given.
  player_ = options_.music;
  if (!player_) {
    if (auto s = Take(Track::Open(store), player_); !s.ok()) return s;
  }
  // The worker must be gone before the audio device closes.
  app_.SubscribeID(app::OnExit, this, [this](const std::string&, const std::any&) { player_->Stop(); });
  // buildRest makes the ambient light at 0; scene 1 turns it off again and scene 2 fades it back
  // up.
  ambient_->SetIntensity(1);
  start_ = options_.now();  // the timeline's first scene starts now, at 0 s
  // The sprites' tiles step on the demo's clock, not on the machine's.
  animator_->Restart(start_);
  return {};
}

util::Status Demo::buildShaders(const embed::Store& store) {
  auto src = ReadShaderSources(store);
  if (!src.ok()) return src.error();
  auto& r = app_.Renderer();
  // The postprocessor renders off screen at the options' target size, for example 192 by 108 in
  // the fast run.
  post_ = r.CreatePostprocessor(options_.targetWidth, options_.targetHeight, src->ppVertex, src->ppFragment);
  RegisterShaders(r, *src);
  return {};
}

util::Status Demo::buildSkybox(const embed::Store& store) {
  auto sky = graphic::NewEmbedSkybox(store, "data/skybox/dark-s_", "jpg", "px", "nx", "py", "ny", "pz", "nz");
  if (auto s = Take(std::move(sky), skybox_); !s.ok()) return s;
  // Each face is lit by ambient light alone.
  for (const auto& unit : skybox_->Materials()) unit.IMaterial().GetMaterial().SetUseLights(material::UseLightAmbient);
  skybox_->SetVisible(false);
  scene_->Add(skybox_);
  return {};
}

// The triangle, and the electric sprites on its edges.
util::Status Demo::buildTriangle(const embed::Store& store) {
  nimbraMat_ = NewNimbraMaterial(kWhite);
  nimbraMat_->SetSide(material::Side::Double);
  // A disk of three segments is the triangle; at scale 0.01 it starts tiny and scene 3 grows it.
  triangle_ = graphic::NewMesh(geometry::NewDisk(1.5, 3), nimbraMat_);
  triangle_->SetRotationZ(1.5708f);
  triangle_->SetScale(0.01f, 0.01f, 0.01f);
  triangle_->SetVisible(false);
  scene_->Add(triangle_);
  std::shared_ptr<texture::Texture2D> sheet;
  if (auto s = Take(texture::NewTexture2DFromEmbedImage("data/anim/elec.png", store), sheet); !s.ok()) return s;
  animator_ = texture::NewAnimator(sheet, 15, 25);
  // 33,333,000 ns per tile is about 30 tiles a second.
  animator_->SetDispTime(std::chrono::nanoseconds(33'333'000));
  spriteMat_ = Transparent(material::NewStandard(kWhite));
  spriteMat_->AddTexture(sheet);
  // Edge midpoints sit at half the corner radius: 1.5 × 0.01 × 0.5 = 0.0075 from the centre.
  // growTriangle keeps that formula with its own scale.
  midpoints_ = EdgeMidpoints(1.5f * 0.01f * 0.5f);  // the triangle at its start size
  for (size_t i = 0; i < edges_.size(); ++i) {
    edges_[i] = graphic::NewSprite(2.45f, 0.15f, spriteMat_);
    edges_[i]->SetPosition(midpoints_[2 * i], midpoints_[2 * i + 1], 0.1f);
    // The third edge is the horizontal bottom one and needs no turn.
    if (kTurns[i] != 0) edges_[i]->SetRotationZ(kTurns[i]);
    edges_[i]->SetScale(0.01f, 0.01f, 0.01f);
  }
  for (const auto& e : edges_) scene_->Add(e);
  return {};
}

util::Status Demo::buildPlanet(const embed::Store& store) {
  std::shared_ptr<texture::Texture2D> tex;
  if (auto s = Take(texture::NewTexture2DFromEmbedImage("data/images/planet.png", store), tex); !s.ok()) return s;
  auto planetMat = Transparent(material::NewStandard(kWhite));
  planetMat->AddTexture(tex);
  planet_ = graphic::NewMesh(geometry::NewPlane(10, 20), planetMat);
  planet_->SetPosition(0, -20, -1.5f);
  scene_->Add(planet_);

  // `tex` is reused; the planet's material already holds the first texture.
  if (auto s = Take(texture::NewTexture2DFromEmbedImage("data/images/rocks.png", store), tex); !s.ok()) return s;
  rocksMat_ = Transparent(NewHeartBeatMaterial(kWhite));
  rocksMat_->AddTexture(tex);
  rocksMat_->fHue = 0.3f;
  rocksMat_->fSpeed = 8;
  rocksMat_->fSize = 2;
  rocksMat_->fCenter = {0, -1};
  rocks_ = graphic::NewMesh(geometry::NewPlane(8, 2), rocksMat_);
  // Far below view until setRocksY places it 5.8 under the planet in scene 7.
  rocks_->SetPosition(0, -50, 0.75f);
  scene_->Add(rocks_);
  return {};
}

util::Status Demo::buildBars(const embed::Store& store) {
  std::shared_ptr<texture::Texture2D> tex;
  if (auto s = Take(texture::NewTexture2DFromEmbedImage("data/images/bloom.png", store), tex); !s.ok()) return s;
  bloomMat_ = Transparent(NewBloomMaterial(kWhite));
  bloomMat_->AddTexture(tex);
  const auto bar = geometry::NewPlane(2.45f, 0.1f);
  // The full-size corner radius is 1.5, so its midpoints lie 0.75 from the centre; 0.725 puts the
  // bars a little inside.
  const auto at = EdgeMidpoints(0.725f);  // just inside the edges of the full-size triangle
  for (size_t i = 0; i < bars_.size(); ++i) {
    // All three bars share one geometry and one material, so scene 4's opacity fades them
    // together.
    bars_[i] = graphic::NewMesh(bar, bloomMat_);
    bars_[i]->SetPosition(at[2 * i], at[2 * i + 1], 0.1f);
    if (kTurns[i] != 0) bars_[i]->SetRotationZ(kTurns[i]);
    bars_[i]->SetVisible(false);
  }
  for (const auto& b : bars_) scene_->Add(b);
  return {};
}

util::Status Demo::buildTexts(const embed::Store& store) {
  if (auto s = Take(text::NewEmbedFont("data/font/font.ttf", store), font_); !s.ok()) return s;
  font_->SetPointSize(50);
  font_->SetFgColor(kOpaqueWhite);
  font_->SetBgColor(kOpaqueBlack);
  // background_ only watches this texture; it lives as long as any plane's material holds it.
  std::shared_ptr<texture::Texture2D> background;  // one owner per text plane
  if (auto s = Take(texture::NewTexture2DFromEmbedImage("data/images/scrolltexbg.png", store), background); !s.ok())
    return s;
  background_ = background;
  scroller_ = NewTextPlane(64, 3.9f, background);
  scroller_.canvas->DrawText(0, 20, std::string(32, ' '), *font_);  // builds the 50-point face
  intro_ = NewTextPlane(128, 2, background);
  // Double-sided so the credits still show when the plane is seen from behind.
  credits_ = NewTextPlane(64, 2, background, material::Side::Double);
  scroller_.mesh->SetPosition(-0.35f, 0.1f, -0.1f);
  scroller_.mesh->SetRotation(0.4f, 0.75f, 0);
  scroller_.mesh->SetVisible(false);
  credits_.mesh->SetVisible(false);
  // Only the intro plane stays visible from the start.
  for (const auto* p : {&scroller_, &intro_, &credits_}) scene_->Add(p->mesh);
  return {};
}

void Demo::buildRest() {
  warpMat_ = Transparent(NewWarpMaterial(kWhite));
  warp_ = graphic::NewMesh(geometry::NewPlane(16, 9), warpMat_);
  warp_->SetPosition(0, 0, -1.5f);
  // Stays hidden until scene 15.
  warp_->SetVisible(false);
  scene_->Add(warp_);
  ambient_ = light::NewAmbient(kWhite, 0);
  scene_->Add(ambient_);
  point_ = light::NewPoint(kWhite, 0);
  point_->SetPosition(2, 2, 10);
  scene_->Add(point_);
  // About 16:9, the default target's 1920 by 1080.
  camera_ = camera::New(1.777777f);
  camera_->SetPosition(0, 0, 3);
  scene_->Add(camera_);
}

void Demo::onWindowSize() {
  // These sizes become the final pass size in Frame.
  std::tie(width_, height_) = app_.GetSize();
  app_.Gls().Viewport(0, 0, width_, height_);
}

void Demo::onKeyDown(const std::any& ev) {
  // The pointer form of any_cast gives null for any other payload type, so such events are
  // ignored.
  const auto* key = std::any_cast<window::KeyEvent*>(&ev);
  if (key != nullptr && *key != nullptr && (*key)->Key == kEscape) app_.Exit();
}

void Demo::Run() {
  // The renderer's frame time is ignored; every time comes from options_.now, so an injected clock
  // drives the whole run.
  app_.Run([this](renderer::Renderer&, std::chrono::nanoseconds) { Frame(options_.now()); });
}

void Demo::Frame(Clock::time_point now) {
  // Seconds since build; the material times, the scene times and Advance all use this one value.
  const auto v = static_cast<float>(std::chrono::duration<double>(now - start_).count());
  nimbraMat_->fTime = v;
  bloomMat_->fTime = v;
  // Taken before Advance, so a scene change found at the end of this frame shows only from the
  // next frame.
  const TimelineEntry& entry = timeline_.Current();
  nimbraMat_->fScene = static_cast<float>(entry.scene);
  const float w = v - timeline_.SceneStart();
  nimbraMat_->fSceneTime = w;
  // An unknown scene still renders this one frame before the exit takes effect.
  if (entry.scene < kFirstScene || entry.scene > kLastScene) {
    std::printf("I don't know this scene! (%lld)\n", static_cast<long long>(entry.scene));
    app_.Exit();
  } else {
    // Progress is scene time over duration: 1.5 s into a 3 s scene gives 0.5.
    runScene(entry.scene, now, w, w / entry.duration);
  }
  animator_->Update(now);
  post_->Render(width_, height_, *scene_, *camera_, v);
  timeline_.Advance(v);
  // Polling also catches a press whose event was handled elsewhere.
  if (app_.KeyState().Pressed(kEscape)) app_.Exit();
}

void Demo::runScene(Scene s, Clock::time_point now, float sceneTime, float progress) {
  switch (s) {
    case 0:
      fadeText(kIntroLines, 512, intro_, progress);
      break;
    case 1:
      intro_.mesh->SetVisible(false);
      // Scene 1 repeats these settings on every one of its frames; each call sets the same state.
      font_->SetPointSize(32);
      font_->SetScaleXY(1, 3);
      ambient_->SetIntensity(0);
      point_->SetIntensity(0);
      skybox_->SetVisible(true);
      triangle_->SetVisible(true);
      break;
    case 2:
      // On the first frame of scene 2; the lights then fade up with progress, the point light to
      // 5.
      if (!musicStarted_) startMusic();
      ambient_->SetIntensity(progress);
      point_->SetIntensity(5 * progress);
      break;
    case 3:
      growTriangle(progress);
      break;
    case 4:
      spriteMat_->SetOpacity(std::max(0.0f, 1 - progress));
      bloomMat_->SetOpacity(progress);
      for (const auto& b : bars_) b->SetVisible(true);
      break;
    case 5:
      for (const auto& e : edges_) e->SetVisible(false);
      break;
    case 7:
      // The planet rises from -15 to 5; halfway through the scene it sits at -5.
      setRocksY(20 * progress - 15);
      break;
    case 10:
      scrollGreetings(progress);
      break;
    case 11:
      scroller_.mesh->SetVisible(false);
      font_->SetScaleXY(1, 1);
      // The first egg then waits a full random delay from the start of the scenes that drop them.
      eggTimer_ = now;
      break;
    case 12:
      dropEggs(now, sceneTime);
      break;
    case 13:
      // The rocks' time carries on from scene 12, so their heartbeat runs without a jump.
      rocksMat_->fTime = timeline_.DurationOf(12) + sceneTime;
      break;
    case 14:
      rocksMat_->fTime = (timeline_.DurationOf(13) + timeline_.DurationOf(12)) + sceneTime;
      // Moves the planet back down, from 5 to -15.
      setRocksY(5 - 20 * progress);
      break;
    case 15:
      warp_->SetVisible(true);
      break;
    case 16:
      warpMat_->fTime = sceneTime;
      break;
    case 17:
      credits_.mesh->SetVisible(true);
      // Warp time carries on across scenes 16, 17 and 18, the same way as the rocks'.
      warpMat_->fTime = timeline_.DurationOf(16) + sceneTime;
      fadeText(kCreditLines, 400, credits_, progress);
      break;
    case 18:
      credits_.mesh->SetVisible(false);
      // The lights fade to 0 and the warp fades out over the scene.
      ambient_->SetIntensity(std::max(0.0f, 1 - progress));
      point_->SetIntensity(std::max(0.0f, 5 - 5 * progress));
      warpMat_->fTime = (timeline_.DurationOf(16) + timeline_.DurationOf(17)) + sceneTime;
      warpMat_->fFade = std::max(0.0f, 1 - progress);
      break;
    case 19:
      std::printf("Only Nimbra Remains\n");
      app_.Exit();
      break;
    default:  // 6, 8, 9: the triangle's shader changes the picture by itself
      break;
  }
}

// Without sound the demo plays on silently; no retry every frame.
void Demo::startMusic() {
  // The flag is set even on failure, so a missing device is reported once and the demo plays on
  // silently.
  if (auto s = player_->Play(); !s.ok()) Log().Error("playing the music: %s", s.error().message.c_str());
  musicStarted_ = true;
}

// The triangle at size x, with the electric sprites on its edges.
void Demo::growTriangle(float x) {
  // Half the corner radius at scale x: x = 1 gives 0.75, the bars' ring.
  const float v = 1.5f * x * 0.5f;
  midpoints_ = EdgeMidpoints(v);
  triangle_->SetScale(x, x, x);
  for (size_t i = 0; i < edges_.size(); ++i) {
    // Only the bottom edge is lifted, by 0.05 at full size.
    const float lift = i == 2 ? 0.05f * x : 0;
    edges_[i]->SetPosition(midpoints_[2 * i], midpoints_[2 * i + 1] + lift, 0.1f);
    edges_[i]->SetScale(x, x, x);
  }
}

void Demo::setRocksY(float planetY) {
  planet_->SetPositionY(planetY);
  // The rocks stay 5.8 below the planet wherever it moves.
  rocks_->SetPositionY(planetY - 5.8f);
}

void Demo::fadeText(const std::array<TextLine, 4>& lines, int width, TextPlane& plane, float x) {
  // FadeAt picks which of the four lines shows and its grey level for this progress.
  const LineFade fade = FadeAt(x);
  const TextLine& line = lines[fade.line];
  const float g = fade.grey / 255.0f;
  font_->SetFgColor({g, g, g, 1});
  // A new canvas each frame, so the last line's pixels never remain behind the new one.
  plane.canvas = BlackCanvas(width, 64);
  plane.canvas->DrawText(0, 0, line.text, *font_);
  plane.mesh->SetPosition(line.x, line.y, 0);
  plane.texture->SetFromRGBA(ImageOf(plane.canvas));
}

void Demo::scrollGreetings(float x) {
  scroller_.mesh->SetVisible(true);
  const std::string& text = GreetingsText();
  // ScrollAt gives the first character shown and the pixel offset it is drawn at.
  const ScrollWindow win = ScrollAt(x, text.size());
  font_->SetFgColor(kOpaqueWhite);
  scroller_.canvas = BlackCanvas(256, 64);
  // The view's substr clamps the count, so near the end of the text fewer characters are drawn.
  scroller_.canvas->DrawText(win.offset, 20, std::string_view(text).substr(win.start, kScrollWindow), *font_);
  scroller_.texture->SetFromRGBA(ImageOf(scroller_.canvas));
}

void Demo::dropEggs(Clock::time_point now, float w) {
  // A new wait of 50 to 99 ms is drawn every frame.
  const auto wait = std::chrono::milliseconds(50 + std::uniform_int_distribution<int>(0, 49)(rng_));
  if (eggs_.size() < kMaxEggs && now - eggTimer_ >= wait) {
    eggs_.push_back(createNewEgg());
    scene_->Add(eggs_.back().mesh);
    eggTimer_ = now;
  }
  for (size_t i = 0; i < eggs_.size(); ++i) {
    Egg& egg = eggs_[i];
    egg.material->fTime = w;
    // Falls per frame, not per second: 0.01 plus a tenth of |spin|, so at most 0.015 with spin
    // within ±0.05.
    const float y = egg.mesh->Position().Y - 0.01f - static_cast<float>(std::fabs(double{egg.spin}) / 10);
    egg.mesh->SetPositionY(y);
    if (y <= -3.5f) {
      // An egg below -3.5 is only hidden; it stays in eggs_ and still counts toward the cap.
      egg.mesh->SetVisible(false);
      // The rocks' heartbeat starts once the first egg has dropped behind them.
      if (i == 0) rocksMat_->fTime = w;
    }
    egg.mesh->SetRotationZ((egg.mesh->Rotation().Z + 0.05f) + egg.spin);
  }
}

// The top 24 bits of the 32-bit output times 2^-24 give a float in [0, 1) with no rounding up to
// 1.
float Demo::randomFloat() { return static_cast<float>(rng_() >> 8) * 0x1p-24f; }

Egg Demo::createNewEgg() {
  const float ra = randomFloat();
  const float rb = randomFloat();
  // Each egg gets its own material and texture, so each one's heartbeat time is set on its own.
  auto white = std::make_shared<image::RGBA>(64, 64);
  white->Fill(image::Pixel{255, 255, 255, 255});
  auto mat = NewHeartBeatMaterial(kWhite);
  mat->AddTexture(texture::NewTexture2DFromRGBA(white));
  mat->SetOpacity(1);
  mat->SetTransparent(false);
  mat->fCenter = {0, 0};
  mat->fHue = 1.0f;  // a white glow
  // rb sets both the speed (63 to 65) and the x position (-1 to 1), so faster eggs start further
  // right.
  mat->fSpeed = 64 + (2 * rb - 1);
  mat->fSize = 0.05f;
  auto mesh = graphic::NewMesh(geometry::NewDisk(0.05, 3), mat);
  mesh->SetVisible(true);
  mesh->SetPosition(2 * rb - 1, -0.05f, -0.5f);
  // A starting angle anywhere from -π to π.
  mesh->SetRotationZ(kPi * (2 * ra - 1));
  return {mesh, mat, randRot(0.05f)};
}

namespace {

// `started` is set once the application is made.
util::Result<std::unique_ptr<Demo>> StartUp(const Options& options, app::Application*& started) {
  // The built-in images decode on worker threads while the window, the GL
  // state, the audio device and the scene's first parts are made.
  const texture::ImagePrefetch images(data::Store(), {"data/anim", "data/images", "data/skybox"});
  app::Application& a = app::App(1920, 1080, "Orvalis");
  // Set as soon as the application exists, so Main can shut it down when building the demo fails
  // later.
  started = &a;
  std::printf(".:: Orvalis ::.\n");
  std::printf("by KESTRAVO\n");
  // Shown at start even when standard output is a pipe.
  std::fflush(stdout);
  a.SetFullScreen(true);
  return Demo::New(a, data::Store(), options);
}

}  // namespace

int Main(const Options& options) {
  app::Application* started = nullptr;
  // Starts as the out-of-memory error, so a caught bad_alloc leaves exactly that error to report.
  util::Result<std::unique_ptr<Demo>> d = util::Errorf("out of memory");
  // A machine short of memory fails the start like any other want of it.
  try {
    d = StartUp(options, started);
  } catch (const std::bad_alloc&) {
  }
  if (!d.ok()) {
    std::printf("%s\n", d.error().message.c_str());
    // The window and the audio device go as at the end of a run.
    if (started != nullptr) started->Shutdown();
    return 1;
  }
  d.value()->Run();
  // Returns 0 however the run ends: the last scene, Escape or the window closing.
  return 0;
}

}  // namespace demo
