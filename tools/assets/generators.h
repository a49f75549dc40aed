// The generators; each writes its file (or, for the skybox, its folder of
// faces) in the data tree.
#pragma once

#include <string>

#include "common.h"

namespace assetgen {

void makeSkybox(const std::string& dir);        // skybox/dark-s_*.jpg
void makeSpriteSheet(const std::string& path);  // anim/elec.png
void makeBloom(const std::string& path);        // images/bloom.png
void makePlanet(const std::string& path);       // images/planet.png
void makeRocks(const std::string& path);        // images/rocks.png
void makeScrollBackground(const std::string& path);  // images/scrolltexbg.png

}  // namespace assetgen
