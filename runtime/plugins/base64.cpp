#include "runtime/plugins/base64.h"

#include <immintrin.h>

#include <cstring>

#include "runtime/core/exceptions.h"

namespace rt {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value: one table look-up per 12 input bits.
struct PairTable {
  uint16_t pairs[4096];
  PairTable() {
    for (int i = 0; i < 4096; ++i) {
      char two[2] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
      std::memcpy(&pairs[i], two, 2);
    }
  }
};
const PairTable kPairs;

size_t encodedSize(size_t n) { return (n + 2) / 3 * 4; }

void encodeTail(const unsigned char* in, size_t n, char* out) {
  while (n >= 3) {
    uint32_t v = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    std::memcpy(out, &kPairs.pairs[v >> 12], 2);
    std::memcpy(out + 2, &kPairs.pairs[v & 0xFFF], 2);
    in += 3;
    out += 4;
    n -= 3;
  }
  if (n == 0) return;
  // Read the last one or two bytes before writing: in place, the output overlaps them.
  unsigned b0 = in[0], b1 = n == 2 ? in[1] : 0;
  out[0] = kAlphabet[b0 >> 2];
  out[1] = kAlphabet[(b0 & 3) << 4 | b1 >> 4];
  out[2] = n == 2 ? kAlphabet[(b1 & 15) << 2] : '=';
  out[3] = '=';
}

// 24 input bytes make 32 characters per step. Each 32-bit lane takes three bytes, spreads
// their four 6-bit groups over its four bytes, and maps each group to its character by
// adding the offset of the alphabet range the group falls in.
__attribute__((target("avx2"))) void encodeAvx2(const unsigned char* in, size_t n, char* out) {
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i maskAC = _mm256_set1_epi32(0x0fc0fc00);
  const __m256i shiftAC = _mm256_set1_epi32(0x04000040);
  const __m256i maskBD = _mm256_set1_epi32(0x003f03f0);
  const __m256i shiftBD = _mm256_set1_epi32(0x01000010);
  // What to add to a group of each range: 'A', 'a' - 26, '0' - 52 (ten times), '+' - 62, '/' - 63.
  const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,  //
                                           65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
  const __m256i n51 = _mm256_set1_epi8(51);
  const __m256i n25 = _mm256_set1_epi8(25);
  // Each step reads 28 bytes (two 16-byte loads, 12 bytes apart) and uses 24 of them.
  while (n >= 28) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    __m256i v = _mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), spread);
    __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(v, maskAC), shiftAC);
    __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(v, maskBD), shiftBD);
    __m256i groups = _mm256_or_si256(ac, bd);  // one 6-bit group per byte
    // Range of each group: 0 for A-Z, 1 for a-z, 2..11 for digits, 12 '+', 13 '/'.
    __m256i range = _mm256_subs_epu8(groups, n51);
    __m256i lower = _mm256_cmpgt_epi8(groups, n25);
    range = _mm256_sub_epi8(range, lower);  // groups 26..51 count one up
    __m256i chars = _mm256_add_epi8(groups, _mm256_shuffle_epi8(offsets, range));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
    in += 24;
    out += 32;
    n -= 24;
  }
  encodeTail(in, n, out);
}

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

}  // namespace

void Base64EncodeScalar(const unsigned char* in, size_t n, char* out) { encodeTail(in, n, out); }

void Base64Encode(const unsigned char* in, size_t n, char* out) {
  if (haveAvx2()) encodeAvx2(in, n, out);
  else encodeTail(in, n, out);
}

const char* Base64EncoderKind() { return haveAvx2() ? "avx2" : "scalar"; }

size_t Base64RoomToEncodeInPlace(size_t n) { return encodedSize(n) - n; }

String EncodeBase64(String data, int32_t lineWrap) {
  if (lineWrap < 0) RaiseRuntimeException("EncodeBase64 needs a line width of 0 or more.");
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size();
  size_t chars = encodedSize(n);
  if (chars == 0) return String();
  if (lineWrap == 0 && data.unique() && data.roomBefore() >= chars - n) {
    // The output ends where the input ends and grows towards the front of the buffer.
    char* out = data.mutableData() - (chars - n);
    Base64Encode(in, n, out);
    data.reframe(ptrdiff_t(chars - n), chars, Encoding::UTF8);
    return data;
  }
  // Room on both sides: the text usually goes straight into an element built around it.
  constexpr size_t kRoom = 64;
  if (lineWrap == 0) {
    String out = String::uninitialized(chars, Encoding::UTF8, kRoom, kRoom);
    Base64Encode(in, n, out.mutableData());
    return out;
  }
  size_t width = size_t(lineWrap);
  size_t breaks = (chars - 1) / width;
  String out = String::uninitialized(chars + breaks, Encoding::UTF8, kRoom, kRoom);
  char* dst = out.mutableData();
  // Encode one line's worth of whole 3-byte groups at a time, then place the lines.
  size_t lineBytes = width / 4 * 3;
  if (width % 4 == 0 && lineBytes > 0) {
    size_t done = 0;
    while (done < n) {
      size_t take = std::min(lineBytes, n - done);
      Base64Encode(in + done, take, dst);
      dst += encodedSize(take);
      done += take;
      if (done < n) *dst++ = '\n';
    }
    return out;
  }
  String flat = String::uninitialized(chars, Encoding::UTF8);
  Base64Encode(in, n, flat.mutableData());
  const char* src = flat.data();
  for (size_t i = 0; i < chars; i += width) {
    size_t take = std::min(width, chars - i);
    std::memcpy(dst, src + i, take);
    dst += take;
    if (i + take < chars) *dst++ = '\n';
  }
  return out;
}

}  // namespace rt
