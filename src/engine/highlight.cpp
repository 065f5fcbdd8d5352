/*
 * Finds the moment at which a song rises into a loud, lasting passage, from the power of its
 * windows. The song's loudness percentiles are taken first, then the windows are put in time order
 * and wrapped in a curve that Search scans. Search tries the first half, then a scan for nearly
 * constant songs, then all but the last minute, and hands the rise it finds to find_onset. If
 * there is none, the deepest pause gives the answer. The quiet level is shared by the scans and
 * may change once, after the first of them.
 */
#include "engine/highlight.h"

#include <algorithm>
#include <optional>

#include "common/units.h"
#include "engine/context.h"
#include "engine/onset.h"

namespace vemo::engine {
namespace {

using Candidate = vemo_highlt_cand;

std::optional<Levels> measure_levels(std::span<const vemo_power_node> items) {
  Buffer<vemo_power_node> sorted;
  if (items.empty() || !sorted.assign(items)) return std::nullopt;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return compare_power(a, b) < 0; });
  // The copy is sorted loudest first, so the index is a share of the windows: with 200 of them,
  // level(10) reads item 20 and level(90) item 180. At 90 percent the index still stays below the
  // size of any non-empty list.
  const auto level = [&](uint64_t percent) { return sorted[percent * sorted.size() / 100].power; };
  return Levels{level(10), level(20), level(40), level(80), level(90)};
}

// By insertion: it is stable, and only the items at the borders of segments are out of order.
void sort_by_time(std::span<vemo_power_node> items) {
  for (size_t i = 1; i < items.size(); ++i) {
    for (size_t j = i; j > 0 && compare_time(items[j - 1], items[j]) > 0; --j)
      std::swap(items[j - 1], items[j]);
  }
}

// A scan keeps its best candidate under each of two sets of rules. A slot is empty until it holds a rise.
struct Slots {
  Candidate strict{};
  Candidate lenient{};
};

// scan_whole_song can store a candidate of zero contrast, because it ties with an empty slot. Such
// a slot still counts as empty.
bool is_filled(const Candidate& slot) { return slot.contrast > 0; }

class Search {
 public:
  // For 190 seconds the bounds are the frames at 20 s, from (190 - 70) / 6, at 95 s, and 70 s
  // before the end. The initialisers call frames_in, which reads curve_, so curve_ must stay
  // declared before them.
  Search(const PowerCurve& curve, const Levels& levels, int seconds)
      : curve_(curve),
        levels_(levels),
        first_(frames_in((seconds - 70) / 6)),
        middle_(frames_in(seconds / 2)),
        last_(curve.size() - frames_in(seconds <= 180 ? 60 : 70)) {}

  int64_t run() {
    std::optional<Rise> rise = scan_first_half();
    if (!rise) {
      quiet_level_ = fallback_quiet_level();
      rise = scan_flat_song();
    }
    if (!rise) rise = scan_whole_song();
    return rise ? find_onset(curve_, levels_, quiet_level_, *rise) : end_of_deepest_pause();
  }

 private:
  int frames_in(int seconds) const { return curve_.frames_in(static_cast<float>(seconds)); }

  // --- What both two-slot scans ask of a frame ---

  bool is_audible(const Candidate& c) const { return c.level > levels_.l90 || c.before() > levels_.l90; }

  // With a tolerance of 3, levels of 70, 69 and 68 pass, but 70, 68 and 67 fail because 67 is not
  // above 70 - 3. A tolerance of 0 demands a strict rise at both steps.
  bool is_sustained(const Candidate& c) const {
    const int d = levels_.tolerance();
    return c.after > c.level - d && c.level9 > c.after - d && c.level9 > c.level - d;
  }

  // Powers are whole decibels, so ties are common. The scans run backwards: the earlier frame wins them.
  void offer(Candidate& slot, const Candidate& c) const {
    const bool is_better = c.contrast > slot.contrast || (c.contrast == slot.contrast && c.sum >= slot.sum);
    if (is_better && is_sustained(c)) slot = c;
  }

  const Candidate& better_of(const Slots& slots) const {
    const auto& [strict, lenient] = slots;
    // When the contrasts are close, the candidate that comes out of the quieter stretch wins.
    const auto yields = [&](const Candidate& a, const Candidate& b) {
      // With a quiet level of 60, a contrast of 9 after a stretch at 62 yields to a contrast of 7
      // after one at 55. The stretches must lie on opposite sides of the level, so the two calls
      // below cannot both hold.
      return b.preceding < quiet_level_ && quiet_level_ < a.preceding && a.contrast - b.contrast <= 2;
    };
    if (yields(strict, lenient)) return lenient;
    if (yields(lenient, strict)) return strict;
    return vemo_select_highlt_time(strict, lenient, levels_) == strict.frame ? strict : lenient;
  }

  // The contrast peaks about two windows after the music began to rise.
  Rise rise_at(const Candidate& c) const {
    const auto lead_ms = static_cast<int>(2 * curve_.window_seconds * 1000.0F);
    return {c.frame, curve_.time(c.frame) - lead_ms, c.preceding};
  }

  // --- The first half of the song ---

  int lenient_level() const {
    if (levels_.l10 == levels_.l40) return levels_.l10;
    // With l10, l20 and l40 at 72, 70 and 66 and a spread of 12, the result is 69. Were l20 only
    // 68, the gap of 2 would give 66.
    return levels_.spread() >= 4 && levels_.l20 - levels_.l40 >= 3 ? levels_.l20 - 1 : levels_.l40;
  }

  std::optional<Rise> scan_first_half() const {
    const int strict_sum = 3 * levels_.l20;
    const int lenient_sum = 3 * lenient_level();
    Slots slots;
    for (int frame = middle_; frame > first_; --frame) {
      const Candidate c = curve_.measure(frame);
      if (c.contrast <= 0 || !is_audible(c) || c.preceding <= levels_.l80) continue;
      // The strict bar rises with the contrast of the stored candidate. A frame that passes this
      // test but is then turned down is not offered to the lenient slot; one with less contrast or
      // too small a sum may be.
      if (c.contrast >= slots.strict.contrast && c.sum >= strict_sum) {
        if (c.before() > levels_.l90 || c.sum > strict_sum) offer(slots.strict, c);
      } else if (c.sum > lenient_sum && c.after > quiet_level_ - levels_.tolerance()) {
        offer(slots.lenient, c);
      }
    }

    const auto is_accepted = [&](const Candidate& c) {
      return is_filled(c) && vemo_check_candidate(c, levels_);
    };
    if (!is_accepted(slots.strict) && !is_accepted(slots.lenient)) return std::nullopt;
    return choose(slots);
  }

  std::optional<Rise> choose(const Slots& slots) const {
    if (is_filled(slots.strict) && is_filled(slots.lenient)) return rise_at(better_of(slots));
    if (is_filled(slots.strict)) return rise_at(slots.strict);
    if (is_filled(slots.lenient)) return rise_at(slots.lenient);
    return std::nullopt;
  }

  // --- Fallbacks, over all but the song's last minute ---

  bool has_narrow_range() const { return levels_.spread() <= 3; }

  int fallback_quiet_level() const {
    if (has_narrow_range()) return quiet_level_;
    return levels_.l20 == levels_.l40 && levels_.l10 - levels_.l40 <= 2 ? levels_.l40 - 1 : levels_.l40;
  }

  int fallback_lenient_level() const {
    if (has_narrow_range()) return levels_.l40 - levels_.l90 > 1 ? levels_.l40 - 1 : levels_.l40;
    // Levels of 70, 68 and 64 give 65, so the sum of a candidate's three levels must reach 195.
    return levels_.l10 - levels_.l40 > 3 && levels_.l20 > levels_.l40 ? levels_.l40 + 1 : levels_.l40;
  }

  int mean_of_next_four_seconds(int frame) const {
    // At a hop of 0.5 s and a stride of 2, frame 10 has its end at 18, so frames 11, 13, 15 and 17
    // are averaged.
    const float end = static_cast<float>(frame) + 4.0F / curve_.hop_seconds;
    int count = 0;
    while (static_cast<float>(frame + 1 + count * curve_.stride) < end) ++count;
    return curve_.mean(frame + 1, curve_.stride, count);
  }

  // In a song of nearly constant level, the largest return from below that level.
  std::optional<Rise> scan_flat_song() const {
    if (!has_narrow_range() || !levels_.is_flat()) return std::nullopt;
    std::optional<Rise> rise;
    int largest = 0;
    for (int frame = first_; frame < last_; ++frame) {
      const int level = curve_[frame];
      const int after = curve_.after(frame);
      if (level >= levels_.l40 || after < quiet_level_ || after - level <= largest) continue;
      if (mean_of_next_four_seconds(frame) < levels_.l20) continue;
      // Only a dip that passed the test of the following four seconds raises the bar. The
      // comparison above is strict, so the earliest of equal returns wins.
      largest = after - level;
      rise = Rise{frame, curve_.time(frame), 0};
    }
    return rise;
  }

  std::optional<Rise> scan_whole_song() const {
    const int d = levels_.tolerance();
    const int lenient_sum = 3 * fallback_lenient_level();
    const auto stays_at = [&](const Candidate& c, int level) {
      return c.level9 > level || (c.level9 == level && c.after - level < d);
    };
    Slots slots;
    for (int frame = last_; frame > first_; --frame) {
      const Candidate c = curve_.measure(frame);
      if (!is_audible(c)) continue;
      const bool is_loud = stays_at(c, levels_.l20) && c.sum > 3 * levels_.l20 && c.after >= levels_.l20;
      if (is_loud && c.contrast >= slots.strict.contrast) {
        offer(slots.strict, c);
      } else if (stays_at(c, quiet_level_) && c.sum >= lenient_sum && c.after > quiet_level_ - d) {
        if (c.before() > levels_.l90 || c.sum > lenient_sum) offer(slots.lenient, c);
      }
    }
    return choose(slots);
  }

  int64_t end_of_deepest_pause() const {
    int64_t time = nothing_stands_out;
    int largest = 0;
    for (int frame = first_; frame < last_; ++frame) {
      const int level = curve_[frame];
      // Levels of 61 and 64 after one of 40 average to 62, a return of 22.
      const int after = (curve_[frame + curve_.stride] + curve_[frame + 2 * curve_.stride]) / 2;
      if (level >= levels_.l80 || after <= quiet_level_ || after - level <= largest) continue;
      largest = after - level;
      time = curve_.time(frame);
    }
    return time;
  }

  const PowerCurve& curve_;
  const Levels& levels_;
  // The frames that bound the scans: past the introduction, half-way, and a minute before the end.
  const int first_;
  const int middle_;
  const int last_;
  // The bound between quiet and loud.
  int quiet_level_ = levels_.l10 == levels_.l40 ? levels_.l10 - 1 : levels_.l40;
};

}  // namespace

int64_t find_highlight(std::span<vemo_power_node> items, int64_t duration, float hop_seconds,
                       float window_seconds) {
  const std::optional<Levels> levels = measure_levels(items);
  if (!levels) return no_windows;
  sort_by_time(items);
  const PowerCurve curve(items, hop_seconds, window_seconds);
  // The clamp keeps an early result from going negative, where -1 would read as no_windows.
  return std::max<int64_t>(Search(curve, *levels, static_cast<int>(duration / ticks_per_second)).run(), 0);
}

int64_t vemo_get_highlt_bypower(const vemo_ctx& context) {
  size_t count = 0;
  for (const vemo_worker& worker : context.workers) count += worker.powers.size();
  // The windows are copied, so the later sort leaves the workers' own lists as they are. Without
  // any windows the result is no_windows.
  Buffer<vemo_power_node> items;
  if (!items.allocate(count)) return no_windows;
  vemo_power_node* next = items.data();
  for (const vemo_worker& worker : context.workers) next = std::ranges::copy(worker.powers.items(), next).out;
  return find_highlight(items.span(), context.duration, context.config.hop_seconds,
                        context.config.window_seconds);
}

}  // namespace vemo::engine
