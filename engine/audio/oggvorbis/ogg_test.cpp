#include "audio/oggvorbis/ogg.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <string>

#include "audio/oggvorbis/testing/pages.h"

namespace oggvorbis {
namespace {

using testing::Bytes;

// ---- Hand-built pages -------------------------------------------------------

// A page whose content is `fill` repeated, as long as its lacing values say.
struct TestPage {
  uint8_t flags = 0;
  int64_t granule = 0;
  std::vector<uint8_t> lacing;
  char fill = 'a';
  uint32_t serial = 0x1234;
};

constexpr uint8_t kCont = pageHeader::kContinued;
constexpr uint8_t kLast = pageHeader::kLast;

using testing::PageBytes;

Bytes PageBytes(const TestPage& p) {
  size_t size = 0;
  for (uint8_t v : p.lacing) size += v;
  return PageBytes(p.flags, p.granule, p.lacing, Bytes(size, static_cast<uint8_t>(p.fill)), p.serial);
}

Bytes StreamBytes(const std::vector<TestPage>& pages) {
  Bytes out;
  for (const auto& p : pages) {
    const Bytes b = PageBytes(p);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

std::string Text(std::span<const uint8_t> b) { return std::string(b.begin(), b.end()); }
std::string Repeat(size_t n, char c) { return std::string(n, c); }

// Packets until the first error (or `maxCalls`), and that error's text.
struct Packets {
  std::vector<std::string> packets;
  std::string error;
};

Packets ReadPackets(oggReader& r, int maxCalls = 1000) {
  Packets out;
  for (int i = 0; i < maxCalls; ++i) {
    auto p = r.NextPacket();
    if (!p.ok()) {
      out.error = p.error().message;
      break;
    }
    out.packets.push_back(Text(*p));
  }
  return out;
}

Packets ReadPackets(const Bytes& stream) {
  util::MemoryReader source(stream);
  oggReader r(source);
  return ReadPackets(r);
}

// Hands out at most 7 bytes per read, as a pipe or a slow device may.
class TrickleReader final : public util::ReadSeeker {
 public:
  explicit TrickleReader(std::span<const uint8_t> bytes) : inner_(bytes) {}
  util::Result<size_t> Read(std::span<uint8_t> out) override {
    auto n = inner_.Read(out.first(std::min<size_t>(out.size(), 7)));
    if (n.ok()) bytesRead += *n;
    return n;
  }
  util::Result<int64_t> Seek(int64_t offset, util::Whence whence) override { return inner_.Seek(offset, whence); }
  size_t bytesRead = 0;

 private:
  util::MemoryReader inner_;
};

// ---- Reference streams ------------------------------------------------------

// Three header packets (granule 0) as a Vorbis stream has them, then audio
// packet i ending at granule 100 × (i + 1).
struct Packetised {
  std::vector<Bytes> packets;
  std::vector<int64_t> granules;
  static constexpr size_t kHeaders = 3;

  explicit Packetised(const std::vector<size_t>& audioSizes) {
    const std::vector<size_t> headerSizes = {30, 60, 200};
    for (size_t i = 0; i < kHeaders + audioSizes.size(); ++i) {
      const bool header = i < kHeaders;
      packets.push_back(PseudoRandomBytes(header ? headerSizes[i] : audioSizes[i - kHeaders], static_cast<uint32_t>(i + 1)));
      granules.push_back(header ? 0 : 100 * static_cast<int64_t>(i - kHeaders + 1));
    }
  }
  // The identification header and the other two end pages of their own.
  static bool EndsPage(size_t packet) { return packet == 0 || packet == kHeaders - 1; }

  static Bytes PseudoRandomBytes(size_t n, uint32_t seed) {
    Bytes out(n);
    for (auto& b : out) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
  }
};

struct PageInfo {
  size_t offset = 0;
  size_t size = 0;
  size_t headerSize = 0;  // header and segment table
  int64_t granule = 0;
  int packetsEnded = 0;  // packets completed up to and including this page
  bool endsInPacket = false;  // its last packet continues on the next page
};

struct Reference : Packetised {
  Bytes bytes;
  std::vector<PageInfo> pages;
  // First and last page each packet touches.
  std::vector<std::pair<int, int>> packetPages;

  // Pages of at most `segmentsPerPage` lacing values, so that packets longer
  // than a few hundred bytes cross pages; the last page is flagged last.
  Reference(const std::vector<size_t>& audioSizes, size_t segmentsPerPage) : Packetised(audioSizes) {
    std::vector<uint8_t> lacing;
    Bytes content;
    bool continued = false;
    int64_t granule = -1;
    int ended = 0;
    auto emit = [&](bool last) {
      const Bytes page = PageBytes((continued ? kCont : 0) | (last ? kLast : 0), granule, lacing, content);
      pages.push_back({bytes.size(), page.size(), kPageHeaderSize + lacing.size(), granule, ended, lacing.back() == 255});
      bytes.insert(bytes.end(), page.begin(), page.end());
      continued = lacing.back() == 255;
      granule = -1;
      lacing.clear();
      content.clear();
    };
    for (size_t k = 0; k < packets.size(); ++k) {
      const bool lastPacket = k + 1 == packets.size();
      for (size_t at = 0;;) {
        const uint8_t value = static_cast<uint8_t>(std::min<size_t>(255, packets[k].size() - at));
        lacing.push_back(value);
        content.insert(content.end(), packets[k].begin() + static_cast<ptrdiff_t>(at),
                       packets[k].begin() + static_cast<ptrdiff_t>(at + value));
        at += value;
        if (value < 255) {
          granule = granules[k];
          ++ended;
        }
        if (lacing.size() == segmentsPerPage && !(value < 255 && lastPacket)) emit(false);
        if (value < 255) break;
      }
      if (EndsPage(k) && !lacing.empty()) emit(false);
    }
    emit(true);

    for (size_t k = 0, p = 0; k < packets.size(); ++k) {
      // A packet starts on the page where the one before it ended, unless
      // that one ended the page.
      const size_t first = p;
      while (pages[p].packetsEnded <= static_cast<int>(k)) ++p;
      packetPages.emplace_back(static_cast<int>(first), static_cast<int>(p));
      if (pages[p].packetsEnded == static_cast<int>(k + 1) && !pages[p].endsInPacket) ++p;
    }
  }

  int64_t LastGranule() const { return pages.back().granule; }
};

// The same packets as written by libogg, on pages of about `pageFill` bytes.
Bytes LiboggStream(const Packetised& in, int pageFill) {
  Bytes out;
  auto append = [&](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5EED);
  ogg_page og;
  for (size_t i = 0; i < in.packets.size(); ++i) {
    ogg_packet op{};
    op.packet = const_cast<uint8_t*>(in.packets[i].data());
    op.bytes = static_cast<long>(in.packets[i].size());
    op.b_o_s = i == 0;
    op.e_o_s = i + 1 == in.packets.size();
    op.granulepos = in.granules[i];
    op.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&os, &op);
    if (Packetised::EndsPage(i)) {
      while (ogg_stream_flush(&os, &og) != 0) append(og);
    }
  }
  while (ogg_stream_flush_fill(&os, &og, pageFill) != 0) append(og);
  ogg_stream_clear(&os);
  return out;
}

// Sizes that lace in every way: empty, below, at and across 255, and across
// one, two and more pages.
const Reference& SmallReference() {
  static const Reference ref({0, 1, 254, 255, 256, 510, 800, 3, 1300, 700, 50, 2, 7}, 3);
  return ref;
}

// The reference packets from index `from` up to `to`.
std::vector<std::string> PacketTexts(const Packetised& ref, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to; ++i) out.push_back(Text(ref.packets[i]));
  return out;
}

// ---- Pages and packets ------------------------------------------------------

// Every header field the reader judges, at both sides of its bounds: the
// capture pattern (first and last letter), the version, the segment table
// (none, the most, one value short); then the checksum over each part.
TEST(OggReader, PageErrors) {
  const Bytes good = PageBytes({0, 7, {3, 2}, 'a'});
  auto changed = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const struct {
    const char* name;
    Bytes stream;
    size_t packets;  // read before the error
    std::string error;
  } cases[] = {
      {"empty stream", {}, 0, "EOF"},
      {"a whole page", good, 2, "EOF"},
      {"inside the header", Bytes(good.begin(), good.begin() + 10), 0, "unexpected EOF"},
      {"before the segment table", Bytes(good.begin(), good.begin() + 27), 0, "unexpected EOF"},
      {"inside the segment table", Bytes(good.begin(), good.begin() + 28), 0, "unexpected EOF"},
      {"inside the content", Bytes(good.begin(), good.end() - 1), 0, "unexpected EOF"},
      {"capture pattern, first letter", changed(0, 'o'), 0, "ogg: missing capture pattern"},
      {"capture pattern", changed(3, 'T'), 0, "ogg: missing capture pattern"},
      {"version", changed(4, 1), 0, "ogg: unsupported version"},
      {"version 255", changed(4, 255), 0, "ogg: unsupported version"},
      {"no segments", PageBytes({0, 7, {}, 'a'}), 0, "EOF"},
      {"255 segments", PageBytes({0, 7, std::vector<uint8_t>(255, 1), 'a'}), 255, "EOF"},
      {"content byte", changed(good.size() - 1, 'b'), 0, "ogg: wrong checksum"},
      {"granule byte", changed(6, 8), 0, "ogg: wrong checksum"},
      {"stored checksum", changed(22, good[22] ^ 1), 0, "ogg: wrong checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Packets got = ReadPackets(c.stream);
    EXPECT_EQ(got.packets.size(), c.packets);
    EXPECT_EQ(got.error, c.error);
  }
}

TEST(OggReader, PageFieldsAndPacketViews) {
  const Bytes stream = PageBytes({kLast, -1, {255, 0, 4, 255}, 'q'});
  util::MemoryReader source(stream);
  oggReader r(source);
  page p;
  ASSERT_TRUE(p.read(r).ok());
  EXPECT_TRUE(p.isLast());
  EXPECT_FALSE(p.isContinued());
  EXPECT_EQ(p.AbsoluteGranulePosition, -1);
  EXPECT_EQ(p.StreamSerialNumber, 0x1234u);
  EXPECT_EQ(p.PageSegments, 4);
  EXPECT_EQ(p.totalSize, 514);
  EXPECT_EQ(p.packetCount, 2);
  EXPECT_EQ(p.packetSizes, (std::vector<int>{255, 4}));
  ASSERT_EQ(p.packets.size(), 3u);
  EXPECT_EQ(p.packets[0].size(), 255u);
  EXPECT_EQ(p.packets[1].size(), 4u);
  EXPECT_EQ(p.packets[2].size(), 255u);
  EXPECT_EQ(p.packets[1].data(), p.packets[0].data() + 255);
}

TEST(OggReader, Packetising) {
  const struct {
    const char* name;
    std::vector<TestPage> pages;
    std::vector<std::string> packets;
  } cases[] = {
      {"several on one page, one empty", {{0, 9, {3, 0, 2}, 'a'}}, {"aaa", "", "aa"}},
      {"page without lacing values is skipped", {{0, 0, {}, 'x'}, {0, 9, {3}, 'a'}}, {"aaa"}},
      {"255 bytes laced as 255, 0", {{0, 9, {255, 0}, 'a'}, {0, 9, {2}, 'b'}}, {Repeat(255, 'a'), "bb"}},
      {"remainder joined to the next page",
       {{0, 9, {3, 255}, 'a'}, {kCont, 9, {1}, 'b'}},
       {"aaa", Repeat(255, 'a') + "b"}},
      {"one packet over three pages",
       {{0, -1, {255, 255}, 'a'}, {kCont, -1, {255}, 'b'}, {kCont, 9, {10, 1}, 'c'}},
       {Repeat(510, 'a') + Repeat(255, 'b') + Repeat(10, 'c'), "c"}},
      {"fresh page skips the tail it continues", {{kCont, 9, {5, 3}, 'a'}}, {"aaa"}},
      {"fresh page that is all tail, and the tail's end",
       {{kCont, -1, {255}, 'a'}, {kCont, 9, {4, 2}, 'b'}, {0, 9, {3}, 'c'}},
       {"bb", "ccc"}},
      {"remainder joined whatever the continuation bit says",
       {{0, -1, {255}, 'a'}, {0, 9, {4}, 'b'}},
       {Repeat(255, 'a') + "bbbb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Packets got = ReadPackets(StreamBytes(c.pages));
    EXPECT_EQ(got.packets, c.packets);
    EXPECT_EQ(got.error, "EOF");
  }
}

TEST(OggReader, LastPacketOfLastPage) {
  const Bytes stream = StreamBytes({{0, 5, {1}, 'a'}, {kLast, 9, {2, 3}, 'b'}});
  util::MemoryReader source(stream);
  oggReader r(source);
  for (bool last : {false, false, true}) {
    ASSERT_TRUE(r.NextPacket().ok());
    EXPECT_EQ(r.LastPacket(), last);
  }
  EXPECT_EQ(r.PacketIndex(), r.CurrentPage().packetCount);
  EXPECT_EQ(r.CurrentPage().AbsoluteGranulePosition, 9);
  auto after = r.NextPacket();
  ASSERT_FALSE(after.ok());
  EXPECT_TRUE(IsEOF(after.error()));
}

// A page of no segments may carry the end-of-stream flag alone. It ends the
// stream being read as the flag on its last data page would; reading on
// then goes to whatever follows, as after any last page.
TEST(OggReader, EmptyLastPageEndsTheOpenStream) {
  const TestPage data = {0, 5, {1}, 'a'};
  const TestPage chained = {0, 9, {2}, 'c', 0x999};
  const struct {
    const char* name;
    std::vector<TestPage> pages;
    bool ended;
    std::vector<std::string> readOn;  // the packets after the first end
  } cases[] = {
      {"of the open stream", {data, {kLast, -1, {}, 'x'}}, true, {}},
      {"with a granule position", {data, {kLast, 5, {}, 'x'}}, true, {}},
      {"another stream chained after it", {data, {kLast, -1, {}, 'x'}, chained}, true, {"cc"}},
      {"not flagged last", {data, {0, -1, {}, 'x'}}, false, {}},
      {"of another stream", {data, {kLast, -1, {}, 'x', 0x999}}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = StreamBytes(c.pages);
    util::MemoryReader source(stream);
    oggReader r(source);
    const Packets got = ReadPackets(r);
    EXPECT_EQ(got.packets, std::vector<std::string>{"a"});
    EXPECT_EQ(got.error, "EOF");
    EXPECT_EQ(r.LastPacket(), c.ended);
    const Packets after = ReadPackets(r);
    EXPECT_EQ(after.packets, c.readOn);
    EXPECT_EQ(after.error, "EOF");
  }
}

// One packet of `length` bytes, laced over as many pages as it takes, made
// as they are read: a packet far longer than memory costs nothing to feed.
class LongPacket final : public util::ReadSeeker {
 public:
  explicit LongPacket(size_t length) {
    const std::vector<uint8_t> full(255, 255);
    const Bytes content(255 * 255, 'p');
    first_ = PageBytes(0, -1, full, content);
    middle_ = PageBytes(kCont, -1, full, content);
    const size_t lacingValues = length / 255 + 1;
    pages_ = (lacingValues + 254) / 255;
    std::vector<uint8_t> rest(lacingValues - (pages_ - 1) * 255, 255);
    rest.back() = static_cast<uint8_t>(length % 255);
    last_ = PageBytes(kCont | kLast, 1, rest, Bytes(255 * (rest.size() - 1) + rest.back(), 'p'));
  }
  util::Result<size_t> Read(std::span<uint8_t> out) override {
    const size_t page = taken / first_.size();
    if (page >= pages_) return size_t{0};
    const Bytes& bytes = page == 0 ? first_ : page + 1 == pages_ ? last_ : middle_;
    const size_t at = taken % first_.size();
    const size_t n = std::min(out.size(), bytes.size() - at);
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), n, out.begin());
    // The last page may be shorter; the count runs on in whole pages.
    taken += at + n == bytes.size() ? first_.size() - at : n;
    return n;
  }
  util::Result<int64_t> Seek(int64_t, util::Whence) override { return util::Error{"a pipe cannot seek"}; }
  size_t taken = 0;

 private:
  size_t pages_;
  Bytes first_, middle_, last_;
};

// A packet that never ends would take all memory: one beyond the limit is
// refused as soon as it passes it (here a limit of 1 MiB; the real one is
// tried through oggdec).
TEST(OggReader, RefusesAPacketLongerThanTheLimit) {
  constexpr size_t kLimit = size_t{1} << 20;
  const struct {
    size_t length;
    std::string error;
  } cases[] = {
      {kLimit, ""},
      {kLimit + 1, "ogg: packet too large"},
      {100 * kLimit, "ogg: packet too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " bytes");
    LongPacket source(c.length);
    oggReader r(source, false, kLimit);
    auto p = r.NextPacket();
    EXPECT_EQ(p.ok() ? "" : p.error().message, c.error);
    if (p.ok()) {
      EXPECT_EQ(p->size(), c.length);
    }
    const size_t pages = kLimit / (255 * 255) + 2;
    EXPECT_LE(source.taken, pages * static_cast<size_t>(kMaxPageSize)) << "read on past the limit";
  }
}

// A file of sound and video interleaves the pages of its logical streams;
// chained streams follow one another, each after the other's last page.
TEST(OggReader, TellsInterleavedStreams) {
  constexpr uint8_t kFirst = testing::kFirstPage;
  const std::vector<TestPage> alternating = {
      {kFirst, 0, {3}, 'a', 1}, {kFirst, 0, {3}, 'b', 2}, {0, 9, {3}, 'c', 1}, {kLast, 9, {3}, 'd', 2}};
  const std::vector<TestPage> chained = {
      {kFirst, 0, {3}, 'a', 1}, {kLast, 9, {3}, 'b', 1}, {kFirst, 0, {3}, 'c', 2}, {kLast, 9, {3}, 'd', 2}};
  const std::vector<TestPage> single = {{kFirst, 0, {3}, 'a'}, {0, 5, {3}, 'b'}, {kLast, 9, {3}, 'c'}};
  const struct {
    const char* name;
    std::vector<TestPage> pages;
    int packetsRead;
    bool multiplexed;
  } cases[] = {
      {"one stream, at its start", single, 1, false},
      {"one stream, to its end", single, 3, false},
      {"alternating pages, all read", alternating, 4, true},
      {"alternating pages, the first read", alternating, 1, true},
      {"chained streams, inside the first", chained, 1, false},
      {"chained streams, at the first's last page", chained, 2, false},
      {"chained streams, all read", chained, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = StreamBytes(c.pages);
    util::MemoryReader source(stream);
    oggReader r(source);
    for (int i = 0; i < c.packetsRead; ++i) ASSERT_TRUE(r.NextPacket().ok());
    EXPECT_EQ(r.Multiplexed(), c.multiplexed);
  }
}

TEST(OggReader, MatchesLiboggStreams) {
  std::vector<size_t> sizes = {70000, 0, 65025, 1};  // two packets over several full pages
  for (uint32_t i = 0, seed = 7; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    sizes.push_back((seed >> 16) % 3000);
  }
  for (int fill : {4096, 700}) {
    const Packetised ref(sizes);
    const Bytes stream = LiboggStream(ref, fill);
    for (bool trickle : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "fill " << fill << (trickle ? ", short reads" : ""));
      util::MemoryReader memory(stream);
      TrickleReader slow(stream);
      oggReader r(trickle ? static_cast<util::ReadSeeker&>(slow) : memory);
      for (size_t k = 0; k < ref.packets.size(); ++k) {
        auto p = r.NextPacket();
        ASSERT_TRUE(p.ok()) << p.error().message;
        ASSERT_EQ(Text(*p), Text(ref.packets[k])) << "packet " << k;
        EXPECT_EQ(r.LastPacket(), k + 1 == ref.packets.size());
        if (r.PacketIndex() == r.CurrentPage().packetCount) {
          EXPECT_EQ(r.CurrentPage().AbsoluteGranulePosition, ref.granules[k]);
        }
      }
      auto end = r.NextPacket();
      ASSERT_FALSE(end.ok());
      EXPECT_TRUE(IsEOF(end.error()));
    }
  }
}

// ---- Damaged streams --------------------------------------------------------

// Each cut gives the packets that are whole before it, then the end.
TEST(OggReader, EveryTruncation) {
  const Reference& ref = SmallReference();
  for (size_t cut = 0; cut <= ref.bytes.size(); ++cut) {
    SCOPED_TRACE(::testing::Message() << "cut at " << cut);
    int whole = 0;
    bool atBoundary = cut == 0;
    for (const auto& p : ref.pages) {
      if (p.offset + p.size <= cut) whole = p.packetsEnded;
      atBoundary = atBoundary || p.offset + p.size == cut;
    }
    const Bytes stream(ref.bytes.begin(), ref.bytes.begin() + static_cast<ptrdiff_t>(cut));
    util::MemoryReader source(stream);
    oggReader r(source);
    const Packets got = ReadPackets(r);
    ASSERT_EQ(got.packets, PacketTexts(ref, 0, static_cast<size_t>(whole)));
    EXPECT_EQ(got.error, atBoundary ? "EOF" : "unexpected EOF");
    auto again = r.NextPacket();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, "EOF");
  }
}

// Any changed byte loses the packets touching its page and nothing else when
// the page boundaries stay readable; in any case only original packets come
// out, in order, and reading ends.
TEST(OggReader, EveryByteFlipped) {
  const Reference& ref = SmallReference();
  for (size_t at = 0; at < ref.bytes.size(); ++at) {
    SCOPED_TRACE(::testing::Message() << "byte " << at);
    int damaged = 0;
    while (ref.pages[static_cast<size_t>(damaged)].offset + ref.pages[static_cast<size_t>(damaged)].size <= at) {
      ++damaged;
    }
    const size_t inPage = at - ref.pages[static_cast<size_t>(damaged)].offset;
    // The header's layout bytes and the lacing values move later pages.
    const bool aligned = (inPage >= 5 && inPage < 26) || inPage >= ref.pages[static_cast<size_t>(damaged)].headerSize;

    Bytes stream = ref.bytes;
    stream[at] ^= 0x5A;
    util::MemoryReader source(stream);
    oggReader r(source);
    std::vector<size_t> got;
    std::string error;
    size_t next = 0;
    for (int call = 0; call < 1000 && error != "EOF"; ++call) {
      auto p = r.NextPacket();
      if (!p.ok()) {
        error = p.error().message;
        continue;
      }
      while (next < ref.packets.size() && !std::ranges::equal(ref.packets[next], *p)) ++next;
      ASSERT_LT(next, ref.packets.size()) << "a packet that is not in the stream, or out of order";
      got.push_back(next++);
    }
    ASSERT_EQ(error, "EOF");
    std::vector<size_t> untouched;
    for (size_t k = 0; k < ref.packets.size(); ++k) {
      const auto [first, last] = ref.packetPages[k];
      if (first > damaged || last < damaged) untouched.push_back(k);
    }
    for (size_t k : got) {
      const auto [first, last] = ref.packetPages[k];
      EXPECT_TRUE(first > damaged || last < damaged) << "packet " << k << " of the damaged page";
    }
    if (aligned) {
      EXPECT_EQ(got, untouched);
    }
  }
}

// ---- Restore, LastPosition, SeekPageBefore ----------------------------------

TEST(OggReader, RestoreFindsTheNextPage) {
  const Bytes page = PageBytes({0, 9, {3}, 'a'});
  // Garbage lengths that put the pattern at, across and after 1,024-byte reads.
  for (size_t garbage : {0, 1, 1021, 1022, 1023, 1024, 3000}) {
    SCOPED_TRACE(::testing::Message() << garbage << " bytes before the page");
    Bytes stream(garbage, 'O');
    stream.insert(stream.end(), page.begin(), page.end());
    util::MemoryReader source(stream);
    oggReader r(source);
    ASSERT_TRUE(r.Restore().ok());
    const Packets got = ReadPackets(r);
    EXPECT_EQ(got.packets, std::vector<std::string>{"aaa"});
    EXPECT_EQ(got.error, "EOF");
  }
  const struct {
    size_t garbage;
    std::string error;
  } noPage[] = {{0, "EOF"}, {3, "unexpected EOF"}, {2000, "unexpected EOF"}};
  for (const auto& c : noPage) {
    const Bytes stream(c.garbage, 'x');
    util::MemoryReader source(stream);
    oggReader r(source);
    auto s = r.Restore();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, c.error);
  }
}

Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(OggReader, LastPosition) {
  const Reference large(std::vector<size_t>(300, 500), 255);
  ASSERT_GT(large.bytes.size(), static_cast<size_t>(2 * kMaxPageSize));
  const struct {
    const char* name;
    Bytes stream;
    int64_t position;
  } cases[] = {
      {"shorter than the largest page", SmallReference().bytes, SmallReference().LastGranule()},
      {"longer than the largest page", large.bytes, large.LastGranule()},
      {"last page not flagged", StreamBytes({{0, 100, {5}, 'a'}, {0, 200, {5}, 'b'}}), 200},
      {"last page ends no packet", StreamBytes({{0, 100, {5}, 'a'}, {0, -1, {255}, 'b'}}), 100},
      {"last page cut short", Cut(StreamBytes({{0, 100, {5}, 'a'}, {0, 300, {200}, 'b'}}), 50), 300},
      {"garbage before the last page", Concat(Bytes(70000, 'x'), PageBytes({kLast, 300, {5}, 'a'})), 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrickleReader source(c.stream);
    oggReader r(source);
    auto got = r.LastPosition();
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, c.position);
    // Only the tail is read; contents are skipped by seeking.
    EXPECT_LE(source.bytesRead, static_cast<size_t>(kMaxPageSize) + 1024);
  }
}

// A cut inside a header or segment table is an error; otherwise the position
// is that of the last header read.
TEST(OggReader, LastPositionOfEveryTruncation) {
  const Reference& ref = SmallReference();
  for (size_t cut = 0; cut <= ref.bytes.size(); ++cut) {
    SCOPED_TRACE(::testing::Message() << "cut at " << cut);
    bool inHeader = cut < 4;
    int64_t position = 0;
    for (const auto& p : ref.pages) {
      if (cut > p.offset && cut < p.offset + p.headerSize) inHeader = true;
      if (cut >= p.offset + p.headerSize && p.granule >= 0) position = p.granule;
    }
    const Bytes stream(ref.bytes.begin(), ref.bytes.begin() + static_cast<ptrdiff_t>(cut));
    util::MemoryReader source(stream);
    oggReader r(source);
    auto got = r.LastPosition();
    ASSERT_EQ(got.ok(), !inHeader);
    if (got.ok()) {
      EXPECT_EQ(*got, position);
    }
  }
}

TEST(OggReader, SeekingNeedsASeekableStream) {
  const Bytes stream = SmallReference().bytes;
  util::MemoryReader source(stream);
  oggReader r(source, false);
  auto length = r.LastPosition();
  auto seek = r.SeekPageBefore(0);
  ASSERT_FALSE(length.ok());
  ASSERT_FALSE(seek.ok());
  EXPECT_EQ(length.error().message, "ogg: stream cannot seek");
  EXPECT_EQ(seek.error().message, "ogg: stream cannot seek");
}

// For every target: the granule of the last page at or before it that ends a
// packet it holds whole; next comes that packet (to prime the decoder), then
// the packets after it. From a header page, the first packet of the next page.
TEST(OggReader, SeekPageBeforeEveryTarget) {
  const Reference& ref = SmallReference();
  util::MemoryReader source(ref.bytes);
  oggReader r(source);
  ASSERT_EQ(ReadPackets(r).packets.size(), ref.packets.size());
  ASSERT_TRUE(r.LastPacket());
  for (int64_t target = 0; target < ref.LastGranule(); target += 10) {
    SCOPED_TRACE(::testing::Message() << "target " << target);
    size_t candidate = 0;
    for (size_t p = 0; p < ref.pages.size() && ref.pages[p].granule <= target; ++p) {
      const int ended = ref.pages[p].packetsEnded - (p == 0 ? 0 : ref.pages[p - 1].packetsEnded);
      const bool whole = ended > 0 && ref.packetPages[static_cast<size_t>(ref.pages[p].packetsEnded - 1)].first == static_cast<int>(p);
      if (whole && ref.pages[p].granule >= 0) candidate = p;
    }
    const PageInfo& page = ref.pages[candidate];
    size_t next = static_cast<size_t>(page.packetsEnded) - 1;
    if (page.granule == 0) {
      while (ref.packetPages[next].first <= static_cast<int>(candidate)) ++next;
    }
    auto got = r.SeekPageBefore(target);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, page.granule);
    EXPECT_FALSE(r.LastPacket());
    const Packets after = ReadPackets(r, 3);
    EXPECT_EQ(after.packets, PacketTexts(ref, next, std::min(next + 3, ref.packets.size())));
  }
  auto past = r.SeekPageBefore(ref.LastGranule());
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().message, "unexpected EOF");
}

// Corrupt pages, a position without a packet end or a packet end without a
// position, never become the page that primes the decoder.
TEST(OggReader, SeekPageBeforeSkipsCorruptCandidates) {
  const struct {
    int64_t granule;
    std::vector<uint8_t> lacing;
    std::vector<std::string> packets;
  } cases[] = {
      {500, {255}, {Repeat(255, 'b') + Repeat(5, 'c')}},
      {-1, {255}, {Repeat(255, 'b') + Repeat(5, 'c')}},
      {-1, {5}, {"bbbbb", "ccccc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "granule " << c.granule << ", " << c.lacing.size() << " lacing values");
    const Bytes stream = StreamBytes({{0, 0, {5}, 'a'}, {0, c.granule, c.lacing, 'b'}, {kCont | kLast, 1000, {5}, 'c'}});
    util::MemoryReader source(stream);
    oggReader r(source);
    auto got = r.SeekPageBefore(800);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, 0);
    EXPECT_EQ(ReadPackets(r).packets, c.packets);
  }
}

}  // namespace
}  // namespace oggvorbis
