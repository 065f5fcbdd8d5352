/*
 * Turns jointly coded spectra back into those of the single channels, in place. zwmad_ch_xform()
 * has to run first, as it gives each group its matrix, either predefined by size or built from the
 * angles. zwmad_inv_mct() then applies the groups of one pass band by band, so with two passes it
 * is called for pass 1 before pass 0. Plain sum and difference groups take a shorter way without a
 * matrix.
 */
#include "wma/pro/channel_transform.h"

#include "common/table_math.h"
#include "wma/pro/spectrum_kernels.h"

namespace vemo::wma::pro {
namespace {

using namespace table_math;
using Matrix = decltype(zwmadp_ch_grp::matrix);

constexpr int32_t one = 1 << 30;
constexpr int matrix_precision = 22;  // the low bits of an element that are zero

// For the angles from -32 to 31.
constexpr auto zwmadp_tbl_g_flt_rotation_sin =
    make_table<64>([](int i) { return static_cast<int32_t>(sin_pi((i - 32) / 64.0) * one); });
// Entry 32 is the angle 0, so an angle is looked up at 32 more than its value.
constexpr auto zwmadp_tbl_g_flt_rotation_cos =
    make_table<64>([](int i) { return static_cast<int32_t>(cos_pi((i - 32) / 64.0) * one); });

// A row for each channel and a column for each basis function: an inverse DCT, in steps of 1/256, or of 1/8
// for more than six channels. The sizes 2 and 3 have bases of their own.
constexpr Matrix zwmadp_multi_x_idct_init(int n) {
  Matrix matrix{};
  if (n == 2) matrix = {181, -181, 181, 181};
  if (n == 3) matrix = {148, 181, 105, 148, -181, 105, 148, 0, -209};
  // Coarse steps keep the elements short: for two channels 181 / 256 stands for the root of one
  // half. Multiplied by `one / steps`, which is 1 << 22 for 256, it becomes Q30 with the low 22
  // bits zero.
  const int steps = n > 6 ? 8 : 256;
  for (int i = 0; i < n * n; ++i) {
    const int row = i / n;
    const int column = i % n;
    const double exact = sqrt((column == 0 ? 1.0 : 2.0) / n) * cos_pi((row + 0.5) * column / n);
    if (n != 2 && n != 3) matrix[i] = static_cast<int32_t>(round(exact * steps));
    matrix[i] *= one / steps;
  }
  return matrix;
}

// Indexed by the channel count itself. Entry 0 is there only to make that possible.
constexpr auto zwmadp_tbl_g_rgflt_multi_xidct = make_table<max_channels + 1>(zwmadp_multi_x_idct_init);

Matrix rotation_matrix(const zwmadp_ch_grp& group) {
  const int n = group.count;
  Matrix matrix{};
  // Starts from a diagonal of signs, which the rotations below then mix.
  for (int i = 0; i < n; ++i) matrix[i * n + i] = group.is_positive[i] ? one : -one;
  const int8_t* angle = group.angles.data();
  for (int i = 1; i < n; ++i) {
    // The angles are stored in the order of this loop: rows 1 and 0, then 2 and 0, then 2 and 1.
    // Rotations do not commute, so another order would give another matrix.
    for (int j = 0; j < i; ++j, ++angle) {
      const int32_t sine = zwmadp_tbl_g_flt_rotation_sin[*angle + 32];
      const int32_t cosine = zwmadp_tbl_g_flt_rotation_cos[*angle + 32];
      // Up to this point neither row has anything but zeros to the right of column `i`.
      for (int column = 0; column <= i; ++column) {
        const int32_t a = matrix[j * n + column];
        const int32_t b = matrix[i * n + column];
        matrix[j * n + column] = mul_shift<30>(a, cosine) + mul_shift<30>(b, sine);
        matrix[i * n + column] = mul_shift<30>(a, -sine) + mul_shift<30>(b, cosine);
      }
    }
  }
  // Brings the products to the same 22 zero bits that the predefined matrices have.
  for (int32_t& element : std::span(matrix).first(n * n)) element = wmaiiround2ton(element, matrix_precision);
  return matrix;
}

VEMO_CLONED void take_difference_and_sum(int32_t* __restrict first, int32_t* __restrict second, int count) {
  for (int k = 0; k < (count & ~3); ++k) {
    // The sum is needed before `first` is overwritten: 5 and 3 become 2 and 8. These are the rows
    // of the matrix for two channels without its factor of 181 / 256.
    const int32_t sum = wrap_add(first[k], second[k]);
    first[k] = wrap_sub(first[k], second[k]);
    second[k] = sum;
  }
}

void transform_group(const zwmad_audio_obj& audio, const zwmadp_ch_grp& group, int end) {
  const BandLayout& bands = *audio.subframe.bands;
  const Planes planes = planes_of(audio, group);
  const bool is_plain = is_plain_sum_difference(audio.stream, group);
  // Bands that start at or beyond `end` are left alone, and the one that crosses it is cut there.
  for (int band = 0; band < bands.count && bands.edges[band] < end; ++band) {
    const int begin = bands.edges[band];
    const int count = bands.count_below(band, end);
    if (!is_plain) {
      if (group.applies_to(band))
        kernel::apply_matrix(planes.data(), group.count, group.matrix.data(), begin, count);
    } else if (group.applies_to(band)) {
      take_difference_and_sum(planes[0] + begin, planes[1] + begin, count);
    } else {
      // The short way leaves out the matrix's factor, so in such a group the bands without the
      // transform are not left as they are but multiplied by a gain.
      for (int32_t* plane : {planes[0], planes[1]}) {
        kernel::multiply(plane + begin, count, sum_difference_gain.mantissa, sum_difference_gain.frac_bits);
      }
    }
  }
}

}  // namespace

void zwmad_ch_xform(ChannelGroups& groups) {
  for (zwmadp_ch_grp& group : groups.in_use()) {
    if (group.transform == GroupTransform::rotations) {
      group.matrix = rotation_matrix(group);
    } else if (group.transform != GroupTransform::identity) {
      group.matrix = zwmadp_tbl_g_rgflt_multi_xidct[group.count];
    }
  }
}

Planes planes_of(const zwmad_audio_obj& audio, const zwmadp_ch_grp& group) {
  Planes planes{};
  // The planes follow the order of the subframe's channels, which is also the order of the matrix
  // rows. Entries past the group's count stay null.
  for (int count = 0; const int c : audio.subframe.channels()) {
    if (group.has(c)) planes[count++] = audio.ch_info[c].coef;
  }
  return planes;
}

bool suits_channel_extension(const StreamParams& stream, const ChannelGroups& groups) {
  // The array has a fixed size, so this entry exists even when no group is in use, and the count
  // is checked before anything in it matters.
  const zwmadp_ch_grp& group = groups.ch_grps[0];
  return groups.ch_grp_count == 1 && group.count == stream.channels &&
         group.transform != GroupTransform::rotations;
}

void zwmad_inv_mct(const zwmad_audio_obj& audio, const ChannelGroups& groups, int pass, int end) {
  for (const zwmadp_ch_grp& group : groups.in_use()) {
    if (group.pass == pass && group.transform != GroupTransform::identity) transform_group(audio, group, end);
  }
}

}  // namespace vemo::wma::pro
