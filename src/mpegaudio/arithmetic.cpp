/*
 * Offers the decoder's fixed-point arithmetic as plain functions, mostly on Q31 values. The
 * products differ in which bits they keep and in how they treat INT32_MIN times itself, the one
 * pair whose doubled product does not fit. Logarithm and reciprocal build on them: both normalise
 * the argument, pick one of 32 segments by its leading bits, and return a mantissa with a separate
 * exponent or shift.
 */
#include "mpegaudio/arithmetic.h"

#include <bit>

#include "vemo/mpegaudio_math.h"

using namespace vemo;
using namespace vemo::mpegaudio;

namespace {

// Doubling the product of these two alone overflows.
constexpr bool needs_guard(int32_t a, int32_t b) { return a == INT32_MIN && b == INT32_MIN; }
// The true upper word would be 0x40000000, which doubles to INT32_MIN; one less doubles to
// 0x7FFFFFFE and stays positive.
constexpr int32_t guarded_product = 0x3FFFFFFF;

// Which 64th of the range from 0.5 to 1 a Q31 value lies in.
constexpr int segment_of(int32_t x) { return x >> 25 & 31; }

// On each segment, ln(x) = 8 c0 x^3 + 8 c1 x^2 + 8 c2 x + 4 c3 (Q31).
// clang-format off
constexpr int32_t loge_segments[32][4] = {
    {683392397, -1561646085, 1585971724, -1348127338}, {623996533, -1469793419, 1538621430, -1331853913},
    {571289176, -1385812869, 1494016735, -1316059379}, {524354720, -1308829884, 1451925544, -1300716347},
    {482423942, -1238088076, 1412141210, -1285799716}, {444847414, -1172930566, 1374479134, -1271286422},
    {411074284, -1112784677, 1338773902, -1257155222}, {380635257, -1057149307, 1304876857, -1243386509},
    {353128845, -1005584454, 1272654028, -1229962149}, {328210207, -957702492, 1241984361, -1216865335},
    {305582038, -913160862, 1212758197, -1204080458}, {284987101, -871655926, 1184875965, -1191593006},
    {266202060, -832917783, 1158247045, -1179389450}, {249032383, -796705861, 1132788786, -1167457168},
    {233308100, -762805183, 1108425649, -1155784361}, {218880257, -731023160, 1085088456, -1144359980},
    {205617950, -701186854, 1062713735, -1133173672}, {193405819, -673140620, 1041243148, -1122215716},
    {182141939, -646744070, 1020622974, -1111476972}, {171736031, -621870314, 1000803669, -1100948844},
    {162107934, -598404432, 981739461, -1090623225}, {153186312, -576242144, 963388005, -1080492475},
    {144907536, -555288648, 945710059, -1070549369}, {137214733, -535457608, 928669215, -1060787085},
    {130056964, -516670260, 912231639, -1051199161}, {123388509, -498854628, 896365853, -1041779478},
    {117168261, -481944837, 881042532, -1032522235}, {111359186, -465880500, 866234321, -1023421921},
    {105927865, -450606182, 851915675, -1014473306}, {100844083, -436070915, 838062711, -1005671415},
    {96080482, -422227778, 824653073, -997011513}, {91612245, -409033514, 811665815, -988489089},
};
// clang-format on

// The reciprocal of the middle of each segment (Q30).
constexpr auto tbl_div_guess =
    table_math::make_table<32>([](int i) { return table_math::to_fixed(2 / (1 + (i + 0.5) / 32), 30); });

}  // namespace

int32_t zmp123_mul(int32_t a, int32_t b) { return needs_guard(a, b) ? guarded_product : mul_high(a, b); }

int32_t zmp123_square(int32_t a) { return zmp123_muldd(a, a); }

// Doubles the upper word, so the lowest bit of the result is 0. For 0x40000000 times 2 this gives
// 0, where zmp123_muldd gives 1.
int32_t zmp123_muldd_m(int32_t a, int32_t b) { return muldd_m(a, b); }

int32_t zmp123_muldd(int32_t a, int32_t b) { return mul_shift<31>(a, b); }

int32_t zmp123_mulddsr(int32_t a, int32_t b, int shift) {
  // The guard comes before the shift because the Q31 product would already have wrapped to a
  // negative number. With a shift of 1 the exact result is 0x40000000, one more than the value
  // returned.
  return needs_guard(a, b) ? guarded_product : shift_right(zmp123_muldd(a, b), shift);
}

int32_t zmp123_mulddsr1(int32_t a, int32_t b) { return zmp123_mulddsr(a, b, 1); }

int32_t zmp123_mulddsl(int32_t a, int32_t b, int shift) { return shift_left(zmp123_muldd(a, b), shift); }

int32_t zmp123_mulddsl_m(int32_t a, int32_t b, int shift) { return mulddsl_m(a, b, shift); }

int32_t zmp123_mulddsl1(int32_t a, int32_t b) { return zmp123_mulddsl(a, b, 1); }

int32_t zmp123_mul_ss_left_sft(int32_t a, int32_t b, int shift) {
  // One shift of the full product keeps low bits that zmp123_mulddsl has already dropped: a shift
  // of 4 moves the product right by 27, not by 31 and back by 4. The saturating subtraction stops
  // a very negative shift from wrapping into a large left one.
  return static_cast<int32_t>(shift_signed(mul_wide(a, b), saturating_sub(shift, 31)));
}

int32_t zmp123_muldd64(int32_t a, int32_t b, uint32_t* low) {
  if (!low) return 0;
  // Clearing the low word leaves the bare product as the sum. For the guarded pair it keeps the
  // caller's value, as zmp123_mladd64 returns before it stores anything.
  if (!needs_guard(a, b)) *low = 0;
  return zmp123_mladd64(0, a, b, low);
}

int32_t zmp123_mladd64(int32_t high, int32_t a, int32_t b, uint32_t* low) {
  if (!low) return 0;
  if (needs_guard(a, b)) return guarded_product;
  // The two words form one signed accumulator, so a carry passes between them: 0 and 0xFFFFFFFF
  // plus 1 * 1 give 1 and 0.
  const int64_t sum = wrap_add(int64_t{high} << 32 | *low, mul_wide(a, b));
  *low = static_cast<uint32_t>(sum);
  return static_cast<int32_t>(sum >> 32);
}

// A `u` of 0x80000000 acts as 1 and returns `s` unchanged.
int32_t zmp123_mul_us(uint32_t u, int32_t s) { return static_cast<int32_t>(int64_t{u} * s >> 31); }

int32_t zmp123_mul_ss_1632(int32_t a, int32_t b) { return mul_shift<23>(a, b); }

int32_t zmp123_round_off(int32_t x) { return round_off(x); }

int32_t zmp123_sadd(int32_t a, int32_t b) { return saturating_add(a, b); }

// Zero is allowed and gives 32.
int zmp123_clz(uint32_t x) { return std::countl_zero(x); }

int zmp123_cls(int32_t x) { return headroom(x); }

int32_t zmp123_loge(int32_t x) {
  const auto& [c0, c1, c2, c3] = loge_segments[segment_of(wrap_abs(x))];
  int32_t sum = wrap_add(zmp123_muldd(c0, x), c1);
  sum = wrap_add(zmp123_muldd(sum, x), c2);
  // The two shifts make the factor 8 for the first three coefficients and 4 for c3. For x = 0.5
  // the sum before the last step is 0.4545; 0.909 * 0.5 - 0.6278 = -0.1733, and four times that is
  // -0.693, or ln(0.5).
  return wrap_add(zmp123_muldd(sum << 1, x), c3) << 2;
}

// ln(x 2^e) = ln(x) + e ln(2), for a normalised x.
int32_t zmp123_log_approx(int32_t x, uint8_t* exponent) {
  if (!exponent) return 0;
  constexpr int32_t ln2 = 0x58B90BFC;
  const int normalising_shift = headroom(x);
  const int32_t power = static_cast<int8_t>(*exponent - normalising_shift);
  // The power is scaled up to a full fraction and the logarithm scaled down to match, so the
  // result counts in units of 2^exponent. For x = 0.25 and e = 3, the power is 2, the room 29 and
  // the new exponent 2: 0.5 * 0.6931 - 0.6931 / 4 = 0.1733, times 4 is ln(2).
  const int room = headroom(wrap_abs(power));
  *exponent = static_cast<uint8_t>(31 - room);
  return wrap_add(zmp123_muldd(power << room, ln2), zmp123_loge(x << normalising_shift) >> *exponent);
}

// Two steps of Newton's method: g' = g (2 - n g).
int32_t zmp123_div(int32_t x, uint8_t* shift) {
  if (!shift) return 0;
  const int normalising_shift = headroom(wrap_abs(x));
  const int32_t normalised = wrap_abs(x) << normalising_shift;
  *shift = static_cast<uint8_t>(normalising_shift + 1);

  int32_t guess = tbl_div_guess[segment_of(normalised)];
  for (int step = 0; step < 2; ++step) {
    // INT32_MIN stands for 2 in Q30, and the wrapping subtraction brings the difference back into
    // the positive range. Each step squares the relative error: for a normalised 0.5 it goes from
    // 1/65 to 1/4225 to about 1/18,000,000.
    guess = mul_shift<30>(wrap_sub(INT32_MIN, zmp123_muldd(normalised, guess)), guess);
  }
  return x < 0 ? wrap_neg(guess) : guess;
}
