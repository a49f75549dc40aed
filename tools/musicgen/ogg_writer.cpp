/*
 * Encodes stereo audio as an Ogg Vorbis stream. The path overload creates a ReplacingFile, passes
 * its stream to the FILE overload, and commits only if encoding reported success. The FILE
 * overload sets up the encoder and writes the three header packets on pages of their own. It then
 * feeds the audio in chunks of 4096 frames, turning finished packets into pages after each chunk,
 * and marks the end with a zero-length write. Write errors do not stop the encoding: File keeps
 * the first one, and it is reported after all encoder state is cleared.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_file.h"

namespace musicgen {

namespace {

// After the first failed write, later writes are skipped, so the errno that is kept is the one
// from the first failure.
struct File {
    std::FILE* f;
    int failure = 0;  // errno of the first write that failed
    void page(const ogg_page& p) {
        write(p.header, p.header_len);
        write(p.body, p.body_len);
    }
    void write(const unsigned char* bytes, long size) {
        if (failure == 0 && std::fwrite(bytes, 1, size_t(size), f) != size_t(size)) failure = errno;
    }
};

}  // namespace

bool writeOggVorbis(const std::string& path, const Stereo& audio, const OggSettings& settings, std::string& error) {
    const auto out = ReplacingFile::Create(path, error);
    // The && order means Commit runs only after a whole stream was written; otherwise `out` is
    // destroyed without a commit and the destructor removes the temporary file.
    return out && writeOggVorbis(out->stream(), path, audio, settings, error) && out->Commit(error);
}

bool writeOggVorbis(std::FILE* file, const std::string& name, const Stereo& audio, const OggSettings& settings,
                    std::string& error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Average bit rate without hard limits: the identification header
    // carries the nominal rate, and the encoder aims at it over the file.
    if (vorbis_encode_setup_managed(&vi, 2, long(kRate), -1, settings.nominalBitrate, -1) != 0 ||
        vorbis_encode_setup_init(&vi) != 0) {
        vorbis_info_clear(&vi);
        error = "the encoder rejected the bit rate settings";
        return false;
    }
    // Created only after the encoder setup succeeded, so a rejected bit rate writes nothing to the
    // file.
    File out{file};

    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", settings.title.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, settings.serial);

    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&vd, &vc, &id, &comments, &books);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &books);
    ogg_page page;
    // The headers end on a page of their own, as players expect.
    while (ogg_stream_flush(&os, &page) != 0) out.page(page);

    auto drain = [&] {
        ogg_packet packet;
        // Each pass moves every finished packet into the stream. Pageout emits only full pages,
        // and the rest waits for the final flush.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) out.page(page);
            }
        }
    };
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < audio.frames(); pos += chunk) {
        // For example, 10000 frames go in as chunks of 4096, 4096 and 1808.
        size_t n = std::min(chunk, audio.frames() - pos);
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (size_t k = 0; k < n; ++k) {
            buf[0][k] = audio.l[pos + k];
            buf[1][k] = audio.r[pos + k];
        }
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Zero frames tell the encoder the input has ended, so the drain after it emits the last
    // blocks, and the flush that follows writes the partial last page.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0) out.page(page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // On success `error` is left as the caller passed it.
    if (out.failure != 0) error = "write to " + name + " failed: " + std::strerror(out.failure);
    return out.failure == 0;
}

}  // namespace musicgen
