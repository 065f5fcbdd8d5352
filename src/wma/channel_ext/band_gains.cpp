/*
 * Turns a band's ratio, correlation and angle into a direct and a reverb gain for each of its two
 * channels. A common scale is found from the ratio, its inverse and the correlation; the direct
 * gains take it as a factor, while the reverb gains come from the uncorrelated part and have
 * opposite signs. The gain form is first converted to a ratio, a correlation and a phase, and then
 * goes the same way. Interpolation works on the parameters, not on the gains.
 */
#include "wma/channel_ext/band_gains.h"

#include <cmath>
#include <numbers>

#include "common/table_math.h"

namespace vemo::wma::channel_ext {
namespace {

constexpr int64_t one = param_one;
constexpr int32_t pi = 0xC90FDB;
constexpr int32_t two_pi = 0x1921FB6;
constexpr int32_t quarters_per_radian = 20861;  // Q15

// The product rounds down, also below zero, whereas the quotient below rounds towards zero and
// needs a divisor other than 0.
constexpr int64_t times(int64_t a, int64_t b) { return a * b >> param_frac_bits; }
constexpr int64_t over(int64_t a, int64_t b) { return a * one / b; }
// The extra factor makes the operand Q44, whose root is Q22 again. The operand must not be
// negative, as it is converted to unsigned.
int64_t root(int64_t x) { return zwmad_isqrt64(x * one); }

template <std::unsigned_integral T>
T floor_sqrt(T x) {
  T result = 0;
  // Finds one binary digit of the root per step, from the highest even power of two down. For 10,
  // the bit 4 leaves 6 and the bit 1 then leaves 1, which gives 3.
  for (T bit = T{1} << (std::numeric_limits<T>::digits - 2); bit != 0; bit >>= 2) {
    const T trial = result + bit;
    result >>= 1;
    if (x < trial) continue;
    x -= trial;
    result += bit;
  }
  return result;
}

// Q15.
constexpr auto quarter_sine = [] {
  // The 65th entry lets the interpolation read entry + 1 at the top. It is 32768, which needs the
  // unsigned type.
  std::array<uint16_t, 65> table{};
  for (int i = 0; i <= 64; ++i)
    table[i] = static_cast<uint16_t>(table_math::to_fixed(table_math::sin_pi(i / 128.0), 15));
  return table;
}();

int32_t cosine(int32_t angle) {
  angle %= two_pi;
  if (angle > pi) angle -= two_pi;
  if (angle <= -pi) angle += two_pi;
  // The angle in quarter turns, Q22. The cosine is then the sine of the distance from one quarter,
  // so a single quarter of the wave is enough.
  const int32_t quarters = std::abs(mul_shift<8>((angle + 64) >> 7, quarters_per_radian));
  const int32_t to_zero = std::min(std::abs(param_one - quarters), param_one);
  // Angle 0 gives a distance of 64 whole steps; held at entry 63 with a full step of rise, it
  // comes out at exactly 1.
  const int entry = std::min(to_zero >> 16, 63);
  const int32_t rise = (quarter_sine[entry + 1] - quarter_sine[entry]) * (to_zero - (entry << 16));
  const int32_t magnitude = (quarter_sine[entry] << 7) + (rise >> 9);
  return quarters > param_one ? -magnitude : magnitude;
}

// `spread` is the power ratio plus its inverse.
int64_t normaliser(const GlobalParams& globals, Normalisation normalisation, const BandParams& band,
                   int64_t spread) {
  const int64_t correlation = band.second;
  const int64_t in_phase = spread + 2 * correlation;
  const int64_t least_power = globals.matrix_scale_inverse_square;
  if (normalisation == Normalisation::none) return one;
  if (normalisation == Normalisation::of_downmix) {
    const int64_t cross = 2 * times(correlation, cosine(band.angle));
    const int64_t downmix = band.is_sum ? spread + cross : spread - cross;
    if (downmix > 2 * least_power) return over(2 * one, zwmad_isqrt64(in_phase * downmix));
  } else if (spread > least_power) {
    constexpr int64_t four_root_two = table_math::to_fixed(4 * std::numbers::sqrt2, param_frac_bits);
    return spread < 50 * one ? root(over(2 * one, times(in_phase, spread)))
                             : over(four_root_two, spread + correlation);
  }
  // Channels that cancel leave a downmix near zero, for which the quotient above would grow
  // without bound. This scale does not depend on the downmix.
  return over(globals.matrix_scale, root(in_phase));
}

ChannelGains channel_gains(int64_t direct, int64_t reverb) {
  // The power is taken from the saturated gain, so that the two agree even when the gain was cut
  // off.
  const int32_t gain = saturate<int32_t>(direct);
  return {gain, saturate<int32_t>(reverb), saturate<int32_t>(times(gain, gain))};
}

}  // namespace

int16_t zwmad_isqrt32(uint32_t x) { return static_cast<int16_t>(floor_sqrt(x)); }
uint32_t zwmad_isqrt64(uint64_t x) { return static_cast<uint32_t>(floor_sqrt(x)); }

BandGains zwmadp_comp_lr_params_4m_pw_mtx(const GlobalParams& globals, Normalisation normalisation,
                                          const BandParams& band) {
  const int64_t ratio = band.first;
  const int64_t correlation = band.second;
  // For a correlation c this is the root of 1 - c * c: 0.6 gives 0.8. The lower limit keeps a
  // correlation above 1 from making the operand negative.
  const int64_t unlike =
      sqrt_of_fraction(static_cast<int32_t>(std::max<int64_t>(one - times(correlation, correlation), 0)));
  // The general path would come to the same but for rounding: with a spread of 2 the scale is 1 /
  // (1 + c), so the direct gain is 1.
  if (band.angle == 0 && ratio == one && band.is_sum && normalisation == Normalisation::of_downmix) {
    const int64_t reverb = over(unlike, one + correlation);
    return {channel_gains(one, reverb), channel_gains(one, -reverb)};
  }
  const int64_t inverse = over(one, ratio);
  const int64_t scale = normaliser(globals, normalisation, band, ratio + inverse);
  const int sign = band.is_sum || ratio >= correlation ? 1 : -1;
  // The sum that multiplies the direct gain divides the reverb gain, so their product has the same
  // size in both channels, scale times `unlike`, and opposite signs.
  return {channel_gains(sign * times(scale, ratio + correlation), over(unlike, ratio + correlation)),
          channel_gains(sign * times(scale, inverse + correlation), over(-unlike, inverse + correlation))};
}

BandGains zwmadp_comp_lr_params_4m_pw_mtx_lmrm(const GlobalParams& globals, Normalisation normalisation,
                                               const BandParams& band) {
  const auto to_float = [](int32_t x) { return static_cast<float>(x) / param_one; };
  const auto to_fixed = [](double x) { return truncate_to<int32_t>(x * param_one); };
  const float a = to_float(band.first);
  const float b = to_float(band.second);
  // The law of cosines for a sum of length 2. Gains 1.5 and 1 give (4 - 2.25 - 1) / 3 = 0.25; a
  // gain of 0 would divide by zero and takes 1 instead.
  const float cross = a != 0 && b != 0 ? (4 - a * a - b * b) / (2 * a * b) : 1;
  const double real = band.is_sum ? cross : -cross;
  const double imaginary = to_float(band.angle);
  const BandParams powers = {b != 0 ? std::clamp(to_fixed(a / b), least_gain, most_gain) : param_one,
                             to_fixed(std::min(std::sqrt(real * real + imaginary * imaginary), 1.0)),
                             to_fixed(std::atan2(imaginary, real)), band.is_sum};
  return zwmadp_comp_lr_params_4m_pw_mtx(globals, normalisation, powers);
}

BandParams interpolate(const BandParams& from, const BandParams& to, int32_t weight, bool is_phase) {
  const auto between = [weight](int64_t a, int64_t b) {
    return static_cast<int32_t>(a + times(b - a, weight));
  };
  // From -3 to 3 the turn is 6, so the start becomes 3.28 and halfway is about pi, not 0. The
  // result may pass pi, which cosine() brings back into range. In the gain form the angle is an
  // imaginary part and must not wrap.
  const int32_t turn = is_phase ? to.angle - from.angle : 0;
  return {between(from.first, to.first), between(from.second, to.second),
          between(from.angle + (turn > pi ? two_pi : 0), to.angle + (turn < -pi ? two_pi : 0)), to.is_sum};
}

}  // namespace vemo::wma::channel_ext
