// Ogg Vorbis files from disk or from the built-in store, read as signed
// 16-bit little-endian interleaved samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/oggvorbis/reader.h"
#include "embed/store.h"
#include "util/result.h"
#include "util/stream.h"

namespace oggvorbis {

// An open file and the stream reader over it. Clear closes it; afterwards
// only Clear may be called again.
struct OVFile {
  std::unique_ptr<util::ReadSeeker> Handle;  // the disk or store file
  std::unique_ptr<Reader> OvReader;
  std::vector<float> samples;  // Read's decode area, kept between calls
};

struct StreamInfo {
  int Version = 1;
  int Channels = 0;
  int SampleRate = 0;
  uint32_t MaxBitrate = 0;
  uint32_t NominalBitrate = 0;
  uint32_t MinBitrate = 0;
};

util::Result<OVFile> Open(const std::string& name);
util::Result<OVFile> OpenEmbedded(const std::string& name, const embed::Store& store);
util::Status Clear(OVFile& ov);
// Decodes up to out.size() / 2 samples into out; returns the bytes written.
// The end of the stream comes as 0 bytes and no error. Every error of the
// stream reader, the end included, is logged to standard error.
ReadCount Read(OVFile& ov, std::span<uint8_t> out);
StreamInfo Info(const OVFile& ov);
// Frames in the stream.
int64_t PcmTotal(const OVFile& ov);
util::Status PcmSeek(OVFile& ov, int64_t frame);

// A sample in [-1, 1] as a 16-bit value: scaled by 32768, truncated toward
// zero, limited to the 16-bit range; NaN gives 0.
int16_t SampleToInt16(float v);

}  // namespace oggvorbis
