/*
 * Floor 1 reads its header once, validating books and X positions and precomputing the X order and
 * each point's low and high neighbours. Per packet, Decode reads two Y values and then one per
 * class dimension, through subclass books chosen by a master book value, into a data.y that
 * Reserve sized. Apply predicts each point from its neighbours to get final Ys, then draws lines
 * between the kept points in X order, scaling bins by kInverseDB gains. Its scratch state lives in
 * step2 and finalY, which ReadFrom sizes.
 */
#include "audio/vorbis/floor1.h"

#include <algorithm>
#include <cstdlib>

namespace vorbis {
namespace {

// Indexed by multiplier - 1: the Y range that Apply measures room against, and, less one, what
// fixes the width of the first two Y values.
constexpr std::array<int32_t, 4> kRanges = {256, 128, 86, 64};
constexpr uint8_t kNoBook = 255;
// Vorbis I allows at most 65 X values, the two implicit ones included.
constexpr size_t kMaxValues = 65;
// Synthesised values are kept to 15 bits, so no arithmetic on them overflows;
// valid streams stay far below.
constexpr int32_t kValueMask = 0x7FFF;

util::Error decodingError() { return util::Error{"vorbis: decoding error"}; }

bool bookValid(unsigned book, std::span<const codebook> codebooks) { return book < codebooks.size(); }

// Truncates the offset toward zero before applying its sign, so the prediction rounds toward y0:
// from (0, 100) to (128, 20) at x 64 the offset is 80 * 64 / 128 = 40, giving 60.
int32_t renderPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x) {
  const int32_t dy = y1 - y0;
  const int32_t off = std::abs(dy) * (x - x0) / (x1 - x0);
  return dy < 0 ? y0 - off : y0 + off;
}

}  // namespace

// Indexed by a clamped Y from 0 to 255; entry 255 is 1.0, so a bin scaled by it keeps its value.
const std::array<float, 256> kInverseDB = {
    1.0649863e-07f, 1.1341951e-07f, 1.2079015e-07f, 1.2863978e-07f, 1.3699951e-07f, 1.4590251e-07f,
    1.5538408e-07f, 1.6548181e-07f, 1.7623575e-07f, 1.8768855e-07f, 1.9988561e-07f, 2.128753e-07f,
    2.2670913e-07f, 2.4144197e-07f, 2.5713223e-07f, 2.7384213e-07f, 2.9163793e-07f, 3.1059021e-07f,
    3.3077411e-07f, 3.5226968e-07f, 3.7516214e-07f, 3.9954229e-07f, 4.255068e-07f, 4.5315863e-07f,
    4.8260743e-07f, 5.1396998e-07f, 5.4737065e-07f, 5.8294187e-07f, 6.2082472e-07f, 6.6116941e-07f,
    7.0413592e-07f, 7.4989464e-07f, 7.9862701e-07f, 8.505263e-07f, 9.0579828e-07f, 9.6466216e-07f,
    1.0273513e-06f, 1.0941144e-06f, 1.1652161e-06f, 1.2409384e-06f, 1.3215816e-06f, 1.4074654e-06f,
    1.4989305e-06f, 1.5963394e-06f, 1.7000785e-06f, 1.8105592e-06f, 1.9282195e-06f, 2.0535261e-06f,
    2.1869758e-06f, 2.3290978e-06f, 2.4804557e-06f, 2.6416497e-06f, 2.813319e-06f, 2.9961443e-06f,
    3.1908506e-06f, 3.3982101e-06f, 3.6190449e-06f, 3.8542308e-06f, 4.1047004e-06f, 4.371447e-06f,
    4.6555282e-06f, 4.9580707e-06f, 5.280274e-06f, 5.623416e-06f, 5.9888572e-06f, 6.3780469e-06f,
    6.7925283e-06f, 7.2339451e-06f, 7.7040476e-06f, 8.2047e-06f, 8.7378876e-06f, 9.3057248e-06f,
    9.9104632e-06f, 1.0554501e-05f, 1.1240392e-05f, 1.1970856e-05f, 1.2748789e-05f, 1.3577278e-05f,
    1.4459606e-05f, 1.5399272e-05f, 1.6400004e-05f, 1.7465768e-05f, 1.8600792e-05f, 1.9809576e-05f,
    2.1096914e-05f, 2.2467911e-05f, 2.3928002e-05f, 2.5482978e-05f, 2.7139006e-05f, 2.8902651e-05f,
    3.0780908e-05f, 3.2781225e-05f, 3.4911534e-05f, 3.7180282e-05f, 3.9596466e-05f, 4.2169667e-05f,
    4.491009e-05f, 4.7828601e-05f, 5.0936773e-05f, 5.4246931e-05f, 5.7772202e-05f, 6.1526565e-05f,
    6.5524908e-05f, 6.9783085e-05f, 7.4317983e-05f, 7.9147585e-05f, 8.429104e-05f, 8.9768747e-05f,
    9.5602426e-05f, 0.00010181521f, 0.00010843174f, 0.00011547824f, 0.00012298267f, 0.00013097477f,
    0.00013948625f, 0.00014855085f, 0.00015820453f, 0.00016848555f, 0.00017943469f, 0.00019109536f,
    0.00020351382f, 0.00021673929f, 0.00023082423f, 0.00024582449f, 0.00026179955f, 0.00027881276f,
    0.00029693158f, 0.00031622787f, 0.00033677814f, 0.00035866388f, 0.00038197188f, 0.00040679456f,
    0.00043323036f, 0.00046138411f, 0.00049136745f, 0.00052329927f, 0.00055730621f, 0.00059352311f,
    0.00063209358f, 0.00067317058f, 0.000716917f, 0.0007635063f, 0.00081312324f, 0.00086596457f,
    0.00092223983f, 0.00098217216f, 0.0010459992f, 0.0011139742f, 0.0011863665f, 0.0012634633f,
    0.0013455702f, 0.0014330129f, 0.0015261382f, 0.0016253153f, 0.0017309374f, 0.0018434235f,
    0.0019632195f, 0.0020908006f, 0.0022266726f, 0.0023713743f, 0.0025254795f, 0.0026895994f,
    0.0028643847f, 0.0030505286f, 0.0032487691f, 0.0034598925f, 0.0036847358f, 0.0039241906f,
    0.0041792066f, 0.004450795f, 0.0047400328f, 0.0050480668f, 0.0053761186f, 0.0057254891f,
    0.0060975636f, 0.0064938176f, 0.0069158225f, 0.0073652516f, 0.0078438871f, 0.0083536271f,
    0.0088964928f, 0.009474637f, 0.010090352f, 0.01074608f, 0.011444421f, 0.012188144f,
    0.012980198f, 0.013823725f, 0.014722068f, 0.015678791f, 0.016697687f, 0.017782797f,
    0.018938423f, 0.020169149f, 0.021479854f, 0.022875735f, 0.02436233f, 0.025945531f,
    0.027631618f, 0.029427276f, 0.031339626f, 0.033376252f, 0.035545228f, 0.037855157f,
    0.040315199f, 0.042935108f, 0.045725273f, 0.048696758f, 0.051861348f, 0.055231591f,
    0.05882085f, 0.062643361f, 0.066714279f, 0.071049749f, 0.075666962f, 0.080584227f,
    0.085821044f, 0.091398179f, 0.097337747f, 0.1036633f, 0.11039993f, 0.11757434f,
    0.12521498f, 0.13335215f, 0.14201813f, 0.15124727f, 0.16107617f, 0.1715438f,
    0.18269168f, 0.19456402f, 0.20720788f, 0.22067342f, 0.23501402f, 0.25028656f,
    0.26655159f, 0.28387361f, 0.30232132f, 0.32196786f, 0.34289114f, 0.36517414f,
    0.38890521f, 0.41417847f, 0.44109412f, 0.4697589f, 0.50028648f, 0.53279791f,
    0.56742212f, 0.6042964f, 0.64356699f, 0.68538959f, 0.72993007f, 0.77736504f,
    0.8278826f, 0.88168307f, 0.9389798f, 1.0f,
};

util::Status floor1::ReadFrom(bitReader& reader, std::span<const codebook> codebooks) {
  partitionClassList.resize(reader.Read8(5));
  int maxClass = -1;
  for (uint8_t& c : partitionClassList) {
    c = reader.Read8(4);
    maxClass = std::max<int>(maxClass, c);
  }
  classes.resize(static_cast<size_t>(maxClass + 1));
  for (floor1Class& c : classes) {
    c.dimension = static_cast<uint8_t>(reader.Read8(3) + 1);
    c.subclass = reader.Read8(2);
    if (c.subclass != 0) {
      c.masterbook = reader.Read8(8);
      if (!bookValid(c.masterbook, codebooks)) return decodingError();
    }
    c.subclassBooks.resize(size_t{1} << c.subclass);
    for (uint8_t& book : c.subclassBooks) {
      book = static_cast<uint8_t>(reader.Read8(8) - 1);
      if (book != kNoBook && !bookValid(book, codebooks)) return decodingError();
    }
  }
  multiplier = static_cast<uint8_t>(reader.Read8(2) + 1);
  rangebits = reader.Read8(4);
  // The two implicit points come first: rangebits 7 puts them at 0 and 128.
  xList = {0, 1u << rangebits};
  for (uint8_t c : partitionClassList) {
    // Each partition adds as many X values as its class's dimension, in partition order, which is
    // also the order Decode reads Y values in.
    for (unsigned i = 0; i < classes[c].dimension; ++i) xList.push_back(reader.Read32(rangebits));
  }
  if (xList.size() > kMaxValues) return decodingError();
  sort.resize(xList.size());
  for (uint32_t i = 0; i < sort.size(); ++i) sort[i] = i;
  // sort lists point indices by rising X; the sort is not stable, but equal X values are refused
  // next, so the order is fixed.
  std::sort(sort.begin(), sort.end(), [&](uint32_t a, uint32_t b) { return xList[a] < xList[b]; });
  for (size_t i = 1; i < sort.size(); ++i) {
    if (xList[sort[i]] == xList[sort[i - 1]]) return decodingError();
  }
  lowNeighbor.assign(xList.size(), 0);
  highNeighbor.assign(xList.size(), 0);
  // Among the points before i, low is the one with the largest X below i's and high the one with
  // the smallest above, starting from the implicit points: for X 0, 128, 64, 32, 96, point 3 gets
  // 0 and 2, point 4 gets 2 and 1.
  for (size_t i = 2; i < xList.size(); ++i) {
    uint32_t low = 0, high = 1;
    for (size_t j = 0; j < i; ++j) {
      if (xList[j] < xList[i] && xList[j] > xList[low]) low = static_cast<uint32_t>(j);
      if (xList[j] > xList[i] && xList[j] < xList[high]) high = static_cast<uint32_t>(j);
    }
    lowNeighbor[i] = low;
    highNeighbor[i] = high;
  }
  step2.assign(xList.size(), false);
  finalY.assign(xList.size(), 0);
  return {};
}

bool floor1::Decode(bitReader& reader, std::span<const codebook> codebooks, floorData& data) const {
  if (!reader.ReadBool()) return false;
  const unsigned yBits = static_cast<unsigned>(ilog(kRanges[multiplier - 1] - 1));
  data.y[0] = static_cast<int32_t>(reader.Read32(yBits));
  data.y[1] = static_cast<int32_t>(reader.Read32(yBits));
  size_t next = 2;
  // Each partition, in header order, appends its class's dimension of Y values, so next ends at
  // the X count, the size Reserve gave data.y.
  for (uint8_t classNumber : partitionClassList) {
    const floor1Class& c = classes[classNumber];
    const unsigned cbits = c.subclass;
    const uint32_t csub = (1u << cbits) - 1;
    int32_t cval = 0;
    if (cbits > 0) {
      cval = codebooks[c.masterbook].DecodeScalar(reader);
      if (cval < 0) return false;
    }
    for (unsigned i = 0; i < c.dimension; ++i) {
      // The low cbits of cval pick the book and the shift exposes the next ones: subclass 2 with
      // cval 13 picks 1, then 3, then 0; with no subclass bits every value uses subclassBooks[0].
      const uint8_t book = c.subclassBooks[static_cast<uint32_t>(cval) & csub];
      cval = static_cast<int32_t>(static_cast<uint32_t>(cval) >> cbits);
      int32_t value = 0;
      if (book != kNoBook) {
        value = codebooks[book].DecodeScalar(reader);
        if (value < 0) return false;
      }
      data.y[next++] = value;
    }
  }
  return true;
}

// The curve is finite: zeros stay zero, and are skipped.
void floor1::Apply(std::span<float> v, size_t nonzero, const floorData& data) {
  v = v.first(std::min(nonzero, v.size()));
  const int32_t range = kRanges[multiplier - 1];
  step2[0] = step2[1] = true;
  // The mask keeps every final Y in 0 .. 0x7FFF even from corrupt packet values, so predictions
  // and the later product with the multiplier stay within int32.
  finalY[0] = data.y[0] & kValueMask;
  finalY[1] = data.y[1] & kValueMask;
  // Points go in X list order, not X order; each neighbour precedes its point, so its finalY is
  // already set.
  for (size_t i = 2; i < xList.size(); ++i) {
    const uint32_t low = lowNeighbor[i], high = highNeighbor[i];
    const int32_t predicted =
        renderPoint(static_cast<int32_t>(xList[low]), finalY[low], static_cast<int32_t>(xList[high]), finalY[high],
                    static_cast<int32_t>(xList[i]));
    const int32_t val = data.y[i] & kValueMask;
    // A zero value keeps the prediction and leaves the point undrawn, though later points still
    // predict from it.
    if (val == 0) {
      step2[i] = false;
      finalY[i] = predicted;
      continue;
    }
    const int32_t highroom = range - predicted;
    const int32_t lowroom = predicted;
    const int32_t room = highroom < lowroom ? 2 * highroom : 2 * lowroom;
    step2[low] = step2[high] = step2[i] = true;
    int32_t y;
    // Past the room the value counts from the far edge: with Y 200 and 240 at X 0 and 128, X 64
    // predicts 220, highroom 36, lowroom 220, room 72, and value 100 gives 220 - 100 + 36 - 1 =
    // 155.
    if (val >= room) {
      y = highroom > lowroom ? val : predicted - val + highroom - 1;
    } else {
      // Inside the room odd values step down and even ones up: prediction 60 with value 7 gives
      // 56, with value 4 gives 62.
      y = (val & 1) ? predicted - (val + 1) / 2 : predicted + val / 2;
    }
    finalY[i] = y & kValueMask;
  }

  // finalY times a multiplier of at most 4, clamped to the table's index range.
  const auto clampY = [&](int32_t y) { return std::clamp(y * multiplier, 0, 255); };
  uint32_t lx = 0, hx = 0;
  int32_t ly = clampY(finalY[0]), hy = 0;
  // Walks points by rising X from point 0, drawing from the last drawn point to each drawn one;
  // undrawn points add no vertex.
  for (size_t j = 1; j < sort.size(); ++j) {
    const uint32_t k = sort[j];
    if (!step2[k]) continue;
    hy = clampY(finalY[k]);
    hx = xList[k];
    renderLine(lx, ly, hx, hy, v);
    lx = hx;
    ly = hy;
  }
  // Bins past the last vertex, when v outruns the X range, take the last vertex's gain.
  for (size_t x = hx; x < v.size(); ++x) v[x] *= kInverseDB[static_cast<size_t>(hy)];
}

// Where the line rises by at most one every second step, Y is constant over
// runs: y0 + sign(dy) q for the steps k from ceil(q adx / ady) on, the
// bounds kept as quotient and remainder. Each run is one gain over a span;
// steeper lines walk the error term step by step.
void renderLine(uint32_t x0, int32_t y0, uint32_t x1, int32_t y1, std::span<float> v) {
  const int32_t dy = y1 - y0;
  // Assumes x1 > x0; Apply meets this since drawn X values are distinct and taken in rising order.
  const auto adx = static_cast<int32_t>(x1 - x0);
  const size_t end = std::min<size_t>(x1, v.size());
  if (x0 >= end) return;
  const int32_t ady = std::abs(dy);
  // Shallow lines, flat ones included: for dy 0 the quotient is adx and carry stays below ady, so
  // one run covers the span and nothing divides by zero.
  if (2 * ady <= adx) {
    const int32_t step = dy < 0 ? -1 : 1;
    const int32_t quotient = ady > 0 ? adx / ady : adx, remainder = ady > 0 ? adx % ady : 0;
    // x0 0, x1 8, dy 3: quotient 2, remainder 2, runs end at 3, 6 and 8, so Y rises at bins 3 and
    // 6, as the error walk does.
    int32_t runEnd = 0, carry = ady - 1;  // runEnd ady + carry = q adx + ady - 1
    int32_t y = y0;
    for (size_t x = x0; x < end; y += step) {
      runEnd += quotient;
      carry += remainder;
      if (carry >= ady) {
        carry -= ady;
        ++runEnd;
      }
      const float gain = kInverseDB[static_cast<size_t>(y)];
      for (const size_t stop = std::min(x0 + static_cast<size_t>(runEnd), end); x < stop; ++x) v[x] *= gain;
    }
    return;
  }
  // base truncates toward zero and error is the remainder of |dy| over adx; each step adds base,
  // or sy once the error sum reaches adx: from (0, 100) to (3, 0), base -33, sy -34 and error 1
  // give 100, 67, 34.
  const int32_t base = dy / adx;
  const int32_t sy = dy < 0 ? base - 1 : base + 1;
  const int32_t error = ady - std::abs(base) * adx;
  int32_t y = y0;
  int32_t err = 0;
  v[x0] *= kInverseDB[static_cast<size_t>(y)];
  for (size_t x = x0 + 1; x < end; ++x) {
    err += error;
    if (err >= adx) {
      err -= adx;
      y += sy;
    } else {
      y += base;
    }
    v[x] *= kInverseDB[static_cast<size_t>(y)];
  }
}

}  // namespace vorbis
