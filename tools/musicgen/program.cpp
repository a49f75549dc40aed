/*
 * Runs the generator from the command line and returns the process exit code. The arguments become
 * an output path and a seed. The output file is created before the render, so a refused target
 * fails without rendering. The rendered track is encoded into the file, the file is committed,
 * then any commit warning and a summary are printed. Usage problems return 2, other failures
 * return 1, and success returns 0.
 */
#include "program.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ogg_writer.h"
#include "output_file.h"

namespace musicgen {
namespace {

constexpr char kUsage[] =
    "usage: orvalis_musicgen <out.ogg> [seed]\n"
    "  out.ogg  the file to write\n"
    "  seed     a whole number from 0 to 18446744073709551615, in decimal, 0x hex\n"
    "           or 0 octal (default 1, the committed music)\n";

struct arguments {
    std::string out;
    uint64_t seed = 1;
};

// The whole text must be the number, with no sign or space around it.
std::optional<uint64_t> parseSeed(const char* text) {
    // strtoull would accept leading spaces, "+" and "-" (so "-1" would wrap to the largest value);
    // requiring a digit first rejects all three, as well as an empty string.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    // With base 0, "0x10" gives 16 and "010" gives 8, while "08" stops at the '8' and is rejected
    // by the end check.
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (errno == ERANGE || *end != '\0') return std::nullopt;
    return value;
}

// The arguments, or a message saying what is wrong with them ("" for a
// request of the usage).
struct parsed {
    std::optional<arguments> args;
    std::string problem;
};

parsed parse(int argc, char** argv) {
    // A help flag anywhere wins, even when the argument count is wrong.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return {std::nullopt, ""};
    }
    if (argc < 2 || argc > 3) return {std::nullopt, "expected an output file and at most a seed"};
    arguments args{argv[1]};
    if (args.out.empty()) return {std::nullopt, "the output file needs a name"};
    // A leading dash is read as an option, so a file with such a name must be given as "./-name".
    if (args.out.starts_with("-")) return {std::nullopt, "unknown option " + args.out};
    if (argc == 3) {
        const auto seed = parseSeed(argv[2]);
        if (!seed) {
            const std::string given = argv[2];
            return {std::nullopt,
                    "the seed must be a whole number from 0 to 18446744073709551615, not \"" + given + "\""};
        }
        args.seed = *seed;
    }
    return {args, ""};
}

}  // namespace

int Main(int argc, char** argv, Render render) {
    const parsed p = parse(argc, argv);
    if (!p.args) {
        if (!p.problem.empty()) std::fprintf(stderr, "orvalis_musicgen: %s\n", p.problem.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    const arguments& args = *p.args;
    std::string error;
    const auto out = ReplacingFile::Create(args.out, error);
    if (!out) {
        std::fprintf(stderr, "orvalis_musicgen: %s\n", error.c_str());
        return 1;
    }
    // Render fills this in. deepestGain becomes decibels in the summary, for example 0.5 gives
    // about -6.02 dB.
    RenderStats stats{};
    const Stereo track = render(args.seed, &stats);
    if (!writeOggVorbis(out->stream(), args.out, track, {}, error) || !out->Commit(error)) {
        std::fprintf(stderr, "orvalis_musicgen: %s\n", error.c_str());
        return 1;
    }
    if (!out->warning().empty()) std::fprintf(stderr, "orvalis_musicgen: %s\n", out->warning().c_str());
    // The summary is the last output, and a failure to write it may show
    // only as its stream is closed: either fails the run.
    if (std::printf("rendered %.1f s; limiter reduction at most %.2f dB\n", track.frames() / kRate,
                    20.0 * std::log10(stats.deepestGain)) < 0 ||
        std::fclose(stdout) != 0) {
        // errno comes from whichever of printf or fclose failed.
        std::fprintf(stderr, "orvalis_musicgen: write to the standard output failed: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace musicgen
