/*
 * Builds the tables for both block sizes and runs the inverse transform with them. inverse_mdct
 * folds the lines into complex points and rotates them, runs the FFT, rotates again and unfolds
 * the result. The two buffers take turns: the points live in `scratch`, while `lines`, once read,
 * is the FFT's spare space and finally receives the output. mdct_lut_init must have succeeded
 * before that.
 */
#include "ogg/decoder/mdct.h"

#include <cstring>

#include "common/fixed_point.h"
#include "ogg/decoder/kernels.h"
#include "ogg/decoder/tables.h"

namespace vemo::vorbis {
namespace {

// The stages below this have kernels with constant twiddles. make_plan and zvorbisd_bfly_all both
// stop here, which keeps the table and its reader in step.
constexpr int smallest_generic_stage = 32;  // in points

// Needs a value below 4096, as the top four bits index the table unmasked.
uint32_t reverse_12_bits(uint32_t value) {
  static constexpr std::array<uint8_t, 16> nibble = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  return nibble[value & 15] << 8 | nibble[value >> 4 & 15] << 4 | nibble[value >> 8];
}

// `count` cosines, then as many sines.
void fill_twiddles(int32_t* twiddles, int count, int first_angle, int angle_step) {
  for (int k = 0; k < count; ++k) {
    const SinCos twiddle = sin_cos(first_angle + k * angle_step);
    twiddles[k] = twiddle.cos;
    twiddles[count + k] = twiddle.sin;
  }
}

bool make_plan(MdctPlan& plan, int block_size) {
  const int points = plan.points = block_size / 4;
  const int groups = points / 4;
  // Twice `points` is enough for the stages too: a stage takes `size` values, and points + points
  // / 2 + ... stays below 2 * points. For 64 points that is 64 + 32 = 96 of 128.
  if (!plan.pre_twiddles.allocate(2 * points) || !plan.stage_twiddles.allocate(2 * points) ||
      !plan.post_twiddles.allocate(2 * points) || !plan.bit_reverse.allocate(groups)) {
    return false;
  }
  const int angle_step = angle_of_pi / (2 * points);
  // The angles are (k + 1/4) steps before the FFT and k steps after it.
  fill_twiddles(plan.pre_twiddles.data(), points, angle_step / 4, angle_step);
  fill_twiddles(plan.post_twiddles.data(), points, 0, angle_step);
  int32_t* stage = plan.stage_twiddles.data();
  for (int size = points; size >= smallest_generic_stage; stage += size, size /= 2) {
    fill_twiddles(stage, size / 2, 0, 2 * angle_of_pi / size);
  }
  // Shifting keeps just the bits that a group number has: with 16 groups, 1 reverses to 2048, and
  // 2048 >> 8 = 8.
  for (int i = 0; i < groups; ++i) plan.bit_reverse[i] = reverse_12_bits(i) >> (12 - floor_log2(groups));
  return true;
}

// Moves whole groups of four points; the last butterfly sorts the points within them.
void zvorbisd_bitrev(const MdctPlan& plan, const int32_t* z, int32_t* reordered) {
  constexpr size_t group_bytes = 4 * sizeof *z;
  const int points = plan.points;
  for (const int group : plan.bit_reverse) {
    std::memcpy(reordered, z + 4 * group, group_bytes);
    std::memcpy(reordered + points, z + points + 4 * group, group_bytes);
    reordered += 4;
  }
}

// The four-point transform of each group, whose results go to the four quarters of the output.
VEMO_CLONED void zvorbisd_bfly_8(const int32_t* __restrict z, int32_t* __restrict out, int points) {
  const ptrdiff_t quarter = points / 4;
  VEMO_INDEPENDENT
  for (ptrdiff_t group = 0; group < quarter; ++group) {
    const int32_t* re = z + 4 * group;
    const int32_t* im = re + points;
    const auto store = [&](int k, Wrapping real, Wrapping imaginary) {
      // Result k of a group lands in quarter k: with 16 points, group 0 fills places 0, 4, 8 and
      // 12.
      out[k * quarter + group] = real.value;
      out[k * quarter + group + points] = imaginary.value;
    };
    const Wrapping re0 = re[0], re1 = re[1], re2 = re[2], re3 = re[3];
    const Wrapping im0 = im[0], im1 = im[1], im2 = im[2], im3 = im[3];
    store(0, (re0 + re2) + (re1 + re3), (im0 + im2) + (im1 + im3));
    // A quarter turn swaps the real and imaginary parts and changes one sign, so this stage needs
    // no multiplication.
    store(1, (re0 - re2) + (im1 - im3), (im0 - im2) - (re1 - re3));
    store(2, (re0 + re2) - (re1 + re3), (im0 + im2) - (im1 + im3));
    store(3, (re0 - re2) - (im1 - im3), (im0 - im2) + (re1 - re3));
  }
}

// The FFT, by decimation in frequency.
void zvorbisd_bfly_all(const MdctPlan& plan, int32_t* z, int32_t* scratch) {
  const int32_t* twiddles = plan.stage_twiddles.data();
  for (int size = plan.points; size >= smallest_generic_stage; twiddles += size, size /= 2) {
    kernel::zvorbisd_genric_bfly(z, plan.points, size, twiddles);
  }
  // The larger blocks come first. After both stages the blocks have four points, which is what
  // zvorbisd_bfly_8 expects.
  kernel::zvorbisd_bfly_32(z, plan.points);
  kernel::zvorbisd_bfly_16(z, plan.points);
  // Reordering cannot be done in place, so it goes to `scratch`, and the last stage brings the
  // result back to `z`.
  zvorbisd_bitrev(plan, z, scratch);
  zvorbisd_bfly_8(scratch, z, plan.points);
}

}  // namespace

bool mdct_lut_init(zvorbisd_mdct_lut& lut, std::array<int, 2> block_sizes) {
  return make_plan(lut[0], block_sizes[0]) && make_plan(lut[1], block_sizes[1]);
}

void inverse_mdct(const MdctPlan& plan, int32_t* lines, int32_t* scratch) {
  int32_t* const z = scratch;
  kernel::zvorbisd_pre_symmetry(lines, z, plan.points, plan.pre_twiddles.data());
  // The lines have been copied into `z` by now, so their buffer is free to be overwritten.
  zvorbisd_bfly_all(plan, z, lines);
  kernel::zvorbisd_imdct_step7(z, plan.points, plan.post_twiddles.data());
  kernel::zvorbisd_imdct_step8(z, lines, plan.points);
}

}  // namespace vemo::vorbis
