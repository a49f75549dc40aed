/*
 * Opens an Ogg Vorbis file from disk or from an embed::Store and turns the Reader's float samples
 * into signed 16-bit little-endian bytes. Open and OpenEmbedded differ only in where the handle
 * comes from. Both pass it to attach, which builds a Reader over it and keeps both in one OVFile.
 * Read, Info, PcmTotal and PcmSeek all go through OvReader, so they need an OVFile from a
 * successful open that Clear has not reset.
 */
#include "audio/oggvorbis/oggvorbisfile.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace oggvorbis {
namespace {

util::Result<OVFile> attach(std::unique_ptr<util::ReadSeeker> handle) {
  auto reader = Reader::NewReader(*handle);
  if (!reader.ok()) return util::Errorf("Error:%s from NewReader", reader.error().message.c_str());
  // The Reader holds a reference to *handle. Moving the unique_ptr into the OVFile leaves the
  // pointee in place, so that reference stays valid.
  return OVFile{std::move(handle), std::move(*reader), {}};
}

// One write per line, so lines from the player's worker never interleave.
void logReadError(size_t n, const util::Error& err) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::fprintf(stderr, "%sov.Read(): n = %zu, err = %s\n", stamp, n, err.message.c_str());
}

}  // namespace

util::Result<OVFile> Open(const std::string& name) {
  auto file = util::FileReader::Open(name);
  if (!file.ok()) return util::Errorf("Error:%s from Open", file.error().message.c_str());
  return attach(std::move(*file));
}

util::Result<OVFile> OpenEmbedded(const std::string& name, const embed::Store& store) {
  auto file = store.Open(name);
  if (!file.ok()) return util::Errorf("Error:%s from OpenEmbedded", file.error().message.c_str());
  return attach(std::move(*file));
}

util::Status Clear(OVFile& ov) {
  // The reader goes first because it refers to the stream that Handle owns.
  ov.OvReader.reset();
  ov.Handle.reset();
  return {};
}

int16_t SampleToInt16(float v) {
  if (std::isnan(v)) return 0;
  // For example, 0.5 gives 16384 and 1.0 gives 32768, which the next check turns into 32767. The
  // cast truncates toward zero, so 0.000031 (1.016 scaled) gives 1.
  const float scaled = v * 32768.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(scaled);
}

ReadCount Read(OVFile& ov, std::span<uint8_t> out) {
  const size_t wanted = out.size() / 2;
  // The decode area only grows, so a smaller request reuses the larger buffer.
  if (ov.samples.size() < wanted) ov.samples.resize(wanted);
  ReadCount c = ov.OvReader->Read(std::span(ov.samples).first(wanted));
  // The error is logged before EOF is cleared below, so the end of the stream is logged too.
  if (!c.err.ok()) logReadError(c.n, c.err.error());
  for (size_t i = 0; i < c.n; ++i) {
    const auto v = static_cast<uint16_t>(SampleToInt16(ov.samples[i]));
    // Low byte first: -1 becomes 0xFFFF and is written as FF FF.
    out[2 * i] = static_cast<uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Only EOF is cleared. Any other error is returned with the bytes of the samples delivered
  // before it.
  if (!c.err.ok() && IsEOF(c.err.error())) c.err = {};
  return {2 * c.n, c.err};
}

StreamInfo Info(const OVFile& ov) {
  const Reader& r = *ov.OvReader;
  return {1, r.Channels(), r.SampleRate(), r.Bitrate().Maximum, r.Bitrate().Nominal, r.Bitrate().Minimum};
}

int64_t PcmTotal(const OVFile& ov) { return ov.OvReader->Length(); }

util::Status PcmSeek(OVFile& ov, int64_t frame) { return ov.OvReader->SetPosition(frame); }

}  // namespace oggvorbis
