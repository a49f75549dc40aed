/*
 * Gives tests two decoders to compare on the same packets. ReadPackets splits an Ogg file into its
 * first logical stream's packets, and DecodeWithLibvorbis and DecodeWithOurs each take the first
 * three as headers and the rest as audio, with one interleaved block per audio packet.
 * PlayWithVorbisfile decodes a whole file by path instead. MakeFixture builds FixtureMatrix's
 * files with sox and oggenc, and RunOn runs a program on one file.
 */
#include "audio/vorbis/testing/reference.h"

#include <ogg/ogg.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/vorbis/vorbis.h"

namespace vorbis::testing {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The whole file goes into the sync buffer in one step, so pageout finds every page without
// further reads. An empty or non-Ogg file yields no packets.
std::vector<Packet> ReadPackets(const std::vector<uint8_t>& file) {
  std::vector<Packet> packets;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
  std::copy(file.begin(), file.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  ogg_stream_state stream;
  bool started = false;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    // The first page's serial number picks the stream, and pages with any other serial number are
    // skipped below.
    if (!started) {
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      started = true;
    }
    if (ogg_page_serialno(&page) != stream.serialno) continue;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) == 1) {
      packets.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
  }
  if (started) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return packets;
}

namespace {

// Numbers packets from 0, so packet 0 carries the beginning-of-stream flag; granule positions are
// -1, as these packets come without pages.
ogg_packet asOggPacket(const Packet& p, int64_t number) {
  ogg_packet op{};
  op.packet = const_cast<unsigned char*>(p.data());
  op.bytes = static_cast<long>(p.size());
  op.b_o_s = number == 0;
  op.e_o_s = 0;
  op.granulepos = -1;
  op.packetno = number;
  return op;
}

}  // namespace

Decoded DecodeWithLibvorbis(const std::vector<Packet>& packets) {
  Decoded result;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  size_t next = 0;
  for (; next < 3 && next < packets.size(); ++next) {
    ogg_packet op = asOggPacket(packets[next], static_cast<int64_t>(next));
    if (vorbis_synthesis_headerin(&info, &comment, &op) != 0) {
      result.error = "libvorbis refused a header";
      vorbis_comment_clear(&comment);
      vorbis_info_clear(&info);
      return result;
    }
  }
  result.channels = info.channels;
  result.rate = static_cast<int>(info.rate);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_synthesis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  for (; next < packets.size(); ++next) {
    ogg_packet op = asOggPacket(packets[next], static_cast<int64_t>(next));
    Block samples;
    // A refused audio packet still pushes an empty block, so blocks[i] stays the i-th audio
    // packet, as in DecodeWithOurs.
    if (vorbis_synthesis(&block, &op) == 0) {
      vorbis_synthesis_blockin(&dsp, &block);
      float** pcm;
      int frames;
      // Drains every finished frame. libvorbis gives one array per channel, interleaved here so
      // frame j, channel c lands at j*channels + c: stereo frame 3's right sample goes to index 7.
      while ((frames = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
        for (int j = 0; j < frames; ++j) {
          for (int c = 0; c < info.channels; ++c) samples.push_back(pcm[c][j]);
        }
        vorbis_synthesis_read(&dsp, frames);
      }
    }
    result.blocks.push_back(std::move(samples));
  }
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return result;
}

Decoded DecodeWithOurs(const std::vector<Packet>& packets) {
  Decoded result;
  Decoder decoder;
  size_t next = 0;
  for (; next < 3 && next < packets.size(); ++next) {
    if (auto status = decoder.ReadHeader(packets[next]); !status.ok()) {
      result.error = status.error().message;
      return result;
    }
  }
  result.channels = decoder.Channels();
  result.rate = decoder.SampleRate();
  // out is sized once for the longest block and reused; DecodeInto returns its front, so each
  // block is copied out before the next call overwrites it.
  std::vector<float> out(decoder.BufferSize());
  for (; next < packets.size(); ++next) {
    auto samples = decoder.DecodeInto(packets[next], out);
    // Unlike the libvorbis path, the first audio error stops decoding, and the blocks decoded so
    // far are kept.
    if (!samples.ok()) {
      result.error = samples.error().message;
      return result;
    }
    result.blocks.emplace_back(samples->begin(), samples->end());
  }
  return result;
}

Played PlayWithVorbisfile(const std::string& path) {
  Played result;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    result.error = "vorbisfile cannot open " + path;
    return result;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  result.channels = info->channels;
  result.rate = static_cast<int>(info->rate);
  result.frames = ov_pcm_total(&vf, -1);
  float** pcm;
  int section;
  long n;
  // Reads at most 4096 frames per call until the end (0) or an error (negative); an error is
  // recorded alongside the samples read before it.
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    for (long j = 0; j < n; ++j) {
      for (int c = 0; c < result.channels; ++c) result.samples.push_back(pcm[c][j]);
    }
  }
  if (n < 0) result.error = "vorbisfile read error " + std::to_string(n);
  ov_clear(&vf);
  return result;
}

ProgramRun RunOn(const std::string& program, const std::string& file) {
  const std::string out = file + ".out", err = file + ".err";
  // Stdout and stderr go to files next to the input, so both can be read back after the program
  // ends.
  const int status = std::system((program + " '" + file + "' >'" + out + "' 2>'" + err + "'").c_str());
  const auto errBytes = ReadFile(err);
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), {errBytes.begin(), errBytes.end()}};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

namespace {

// Removed with everything in it when the process ends.
struct scratch {
  // The process id in the name keeps concurrent test processes apart.
  scratch() : path(std::filesystem::temp_directory_path() / ("vorbis-fixtures-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

const std::string& ScratchDir() {
  // Function-local statics: the directory is made on the first call and removed with its contents
  // when statics are destroyed at exit.
  static const scratch dir;
  static const std::string name = dir.path.string();
  return name;
}

std::string MakeFixture(const Fixture& f, const std::string& dir) {
  const std::string base = dir + "/" + f.name;
  const std::string ogg = base + ".ogg";
  // An existing file is reused as it is, even if the fixture's arguments have changed since.
  if (std::filesystem::exists(ogg)) return ogg;
  // For tones_qm1 in D, sox writes a 44100 Hz stereo 16-bit D/tones_qm1.wav, and only if that
  // succeeds oggenc encodes it at -q -1 to D/tones_qm1.ogg with serial number 1.
  const std::string command = "sox -R -n -r " + std::to_string(f.rate) + " -c " + std::to_string(f.channels) +
                              " -b 16 " + base + ".wav " + f.soxArgs + " 2>/dev/null && oggenc -Q " + f.oggencArgs +
                              " -s 1 -o " + ogg + " " + base + ".wav 2>/dev/null";
  // A failure of either command returns empty and leaves any WAV file in place.
  if (std::system(command.c_str()) != 0) return "";
  std::filesystem::remove(base + ".wav");
  return ogg;
}

const std::vector<Fixture>& FixtureMatrix() {
  static const std::vector<Fixture> matrix = {
      {"tones_qm1", "synth 1.5 sine 220 sine 331 vol 0.5", 44100, 2, "-q -1"},
      {"noise_q3", "synth 1.5 pinknoise vol 0.6", 44100, 2, "-q 3"},
      {"noise_q6_48k", "synth 1.5 pinknoise sine 1000 vol 0.6", 48000, 2, "-q 6"},
      {"noise_q10", "synth 1.5 whitenoise vol 0.5", 44100, 2, "-q 10"},
      {"mono_8k", "synth 1.5 pinknoise vol 0.5", 8000, 1, "-q 3"},
      {"mono_11k", "synth 1.5 sine 300-3000 vol 0.7", 11025, 1, "-q 0"},
      {"stereo_16k", "synth 1.5 brownnoise sine 500 vol 0.6", 16000, 2, "-q 5"},
      {"stereo_22k", "synth 1.5 pinknoise sine 700 vol 0.6", 22050, 2, "-q 4"},
      {"stereo_32k", "synth 1.5 pinknoise vol 0.6", 32000, 2, "-q 2"},
      {"six_channels", "synth 1.5 pinknoise sine 200 sine 400 sine 800 whitenoise sine 100 vol 0.4", 44100, 6,
       "-q 3"},
      {"managed_64k", "synth 1.5 pinknoise sine 440 vol 0.6", 44100, 2, "--managed -b 64"},
      {"clicks", "synth 1.5 square 3 vol 0.8", 44100, 2, "-q 3"},
      {"bursts_and_silence", "synth 0.25 whitenoise vol 0.7 pad 0.25 0.25 repeat 2", 44100, 2, "-q 3"},
      {"one_channel_silent", "synth 1.5 sine 440 remix 1 0", 44100, 2, "-q 3"},
  };
  return matrix;
}

}  // namespace vorbis::testing
