#include "engine/candidate.h"

#include <algorithm>

namespace vemo::engine {
namespace {

using Candidate = vemo_highlt_cand;

// Whether the candidate of the higher contrast gives way to the other. The first rule that applies decides.
bool gives_way(const Candidate& strong, const Candidate& weak, const Levels& levels) {
  const int d = levels.tolerance();
  const int l40 = levels.l40;
  if (weak.contrast < 1) return false;

  // A rise out of a short dip in loud music counts for less than one out of a quiet stretch.
  const bool strong_follows_dip = strong.preceding >= strong.before() + d && strong.preceding >= l40;
  const bool weak_follows_quiet = weak.preceding < weak.before() + d && weak.preceding < l40;
  if (strong_follows_dip && weak_follows_quiet) return true;
  if (weak.preceding + 1 >= l40 && weak.preceding > strong.preceding + 4) return true;
  if (strong.contrast - weak.contrast > 2 || strong.sum >= 3 * (l40 + 1)) return false;

  // The contrasts are close and the stronger one leads into no loud passage: loudness decides.
  if (weak.sum - strong.sum > (strong.sum >= 3 * l40 ? 3 * d : 0)) return true;
  if (strong.is_fading() || weak.sum > 3 * (l40 + d)) return true;
  return strong.sum == 3 * l40 && (weak.sum > 3 * (l40 + 1) || weak.sum >= 3 * levels.l10);
}

// Whether `a` wins against `b`, whose contrast is the same. The first rule that applies decides.
bool wins_tie(const Candidate& a, const Candidate& b, const Levels& levels) {
  const int l40 = levels.l40;
  const int a_gain = a.sum - 3 * a.preceding;
  const int b_gain = b.sum - 3 * b.preceding;
  if (b_gain < 0) return true;
  if (a_gain < 0) return false;
  if (a.sum != b.sum && std::min(a.sum, b.sum) < 3 * l40) return a.sum > b.sum;
  if (a.preceding != b.preceding && a_gain != b_gain) return a_gain < b_gain;

  if (b.is_fading()) return true;
  if (a.is_fading()) return false;
  if (a.level9 - a.level != b.level9 - b.level) return a.level9 - a.level > b.level9 - b.level;
  if (a.preceding != b.preceding && std::max(a.preceding, b.preceding) <= l40)
    return a.preceding > b.preceding;

  const int loud_sum = 3 * l40 + 5;
  if (std::max(a.sum, b.sum) > loud_sum) return a.sum > loud_sum;
  if (a.after - a.level9 > 1) return false;
  if (b.after - b.level9 > 1) return true;

  if (a.after != b.after) return a.after < b.after;
  if (a.level != b.level) return a.level < b.level;
  if (a.level9 != b.level9) return a.level9 > b.level9;
  return a.preceding < b.preceding;
}

}  // namespace

bool vemo_check_candidate(const Candidate& candidate, const Levels& levels) {
  const auto& [contrast, after, frame, sum, level, level9, preceding] = candidate;
  const int before = candidate.before();
  const int range = levels.l10 - levels.l80;
  const int step = std::min(range, 3);
  if (contrast >= range || level - before > step || after - level > step) return true;

  const bool keeps_rising = level < level9 && after <= level9;
  if (!keeps_rising) return before <= levels.l80 && after >= levels.l10;
  return before <= levels.l80 || (after < level9 && level9 - before >= step) || preceding < levels.l40;
}

int vemo_select_highlt_time(const Candidate& first, const Candidate& second, const Levels& levels) {
  if (first.contrast > second.contrast) return (gives_way(first, second, levels) ? second : first).frame;
  if (second.contrast > first.contrast) return (gives_way(second, first, levels) ? first : second).frame;
  if (first.contrast <= 0) return 0;
  return (wins_tie(first, second, levels) ? first : second).frame;
}

}  // namespace vemo::engine
