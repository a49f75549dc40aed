// Writes the demo's generated images into a data folder:
//   orvalis_assetgen <data dir> [skybox|elec|bloom|planet|rocks|scrolltexbg ...]
// With no names given, every image is made. The output depends only on the
// fixed seeds in the generators.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "generators.h"

int main(int argc, char** argv) {
    using namespace assetgen;
    namespace fs = std::filesystem;
    // Without a data folder the run stops with status 2 before any folder is made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data dir> [skybox|elec|bloom|planet|rocks|scrolltexbg ...]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Keyed by the names the command line uses; the lambdas capture root by reference, and root
    // outlives them. std::map keeps its keys sorted, so the default order is bloom, elec, planet,
    // rocks, scrolltexbg, skybox.
    const std::map<std::string, std::function<void()>> jobs = {
        {"skybox", [&] { makeSkybox((root / "skybox").string()); }},
        {"elec", [&] { makeSpriteSheet((root / "anim" / "elec.png").string()); }},
        {"bloom", [&] { makeBloom((root / "images" / "bloom.png").string()); }},
        {"planet", [&] { makePlanet((root / "images" / "planet.png").string()); }},
        {"rocks", [&] { makeRocks((root / "images" / "rocks.png").string()); }},
        {"scrolltexbg", [&] { makeScrollBackground((root / "images" / "scrolltexbg.png").string()); }},
    };
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty())
        for (const auto& [name, job] : jobs) names.push_back(name);
    try {
        // All three folders are made before any name is checked, and names are checked one at a
        // time, so an unknown name after valid ones exits with status 2 once the earlier images
        // are written.
        for (const char* sub : {"skybox", "anim", "images"}) fs::create_directories(root / sub);
        for (const std::string& name : names) {
            auto it = jobs.find(name);
            if (it == jobs.end()) {
                std::fprintf(stderr, "unknown asset: %s\n", name.c_str());
                return 2;
            }
            std::printf("making %s\n", name.c_str());
            // Flushed so the line shows before the long job starts, even when stdout is a pipe.
            std::fflush(stdout);
            it->second();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
