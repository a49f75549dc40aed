// orvalis_musicgen: composes the demo's music and writes it as Ogg Vorbis.
#include "program.h"

int main(int argc, char** argv) { return musicgen::Main(argc, argv, musicgen::renderTrack); }
