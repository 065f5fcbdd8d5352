#include "engine/onset.h"

namespace vemo::engine {
namespace {

// Walks forward from just before a rise to the bottom of the valley that the music climbs out of.
class ValleyWalk {
 public:
  ValleyWalk(const PowerCurve& curve, const Levels& levels, int quiet_level, const Rise& rise)
      : curve_(curve),
        levels_(levels),
        quiet_level_(quiet_level),
        level_before_(curve.before(rise.frame)),
        frame_(rise.frame - 2 * curve.stride),
        time_(rise.time) {}

  int64_t run() {
    const int end = std::min(frame_ + curve_.frames_in(10), curve_.size());
    for (int frame = frame_; frame < end; ++frame) {
      if (take_floor(frame) || take_dip(frame) || take_shelf(frame)) continue;
      if (curve_[frame] < levels_.l10 || levels_.is_flat()) continue;
      if (found_ == Found::floor || found_ == Found::shelf) return foot_of_steepest_step(frame);
      break;
    }
    return time_ + delay_after_valley();
  }

 private:
  enum class Found { nothing, floor, dip, shelf };

  // A frame among the quietest of the song.
  bool take_floor(int frame) {
    constexpr int64_t nearby_ms = 3000;
    const int level = curve_[frame];
    if (level > levels_.l80 || level > floor_level_) return false;
    if (level < floor_level_ || (level <= levels_.l90 && curve_.time(frame) - time_ <= nearby_ms)) {
      floor_level_ = level;
      move_to(frame, curve_.time(frame));
    }
    found_ = Found::floor;
    return true;
  }

  // A sharp drop from which the music comes straight back.
  bool take_dip(int frame) {
    const int level = curve_[frame];
    const bool is_dip = curve_[frame - curve_.stride] - level > 3 && curve_[frame + curve_.stride] > level;
    if (!is_dip || level >= std::min({dip_level_, levels_.l40, level_before_})) return false;
    dip_level_ = level;
    move_to(frame, curve_.time(frame));
    found_ = Found::dip;
    return true;
  }

  // Failing those, the first frame that is quiet at all.
  bool take_shelf(int frame) {
    const int level = curve_[frame];
    if (found_ != Found::nothing || level <= levels_.l80 || level >= quiet_level_) return false;
    const int next = frame + curve_.stride;
    if (curve_[next] - level < levels_.spread()) {
      move_to(frame, curve_.time(level <= curve_[next] ? frame : next));
      found_ = Found::shelf;
    }
    return true;
  }

  void move_to(int frame, int64_t time) {
    frame_ = curve_.clamp(frame);
    time_ = time;
  }

  // Between the valley and the loud frame `top`. Of equal steps the one from the lower level wins, then the
  // later.
  int64_t foot_of_steepest_step(int top) const {
    int foot = top;
    int steepest = 0;
    for (int frame = top; frame >= frame_; --frame) {
      const int step = curve_[frame] - curve_[frame - 1];
      if (step > steepest || (step > 0 && step == steepest && curve_[frame - 1] < curve_[foot])) {
        steepest = step;
        foot = frame - 1;
      }
    }
    return curve_.time(foot);
  }

  int64_t delay_after_valley() const {
    if (frame_ < 0 || curve_[frame_ + 1] == curve_[frame_]) return 0;
    const bool is_rising = curve_[frame_ + 1] > curve_[frame_];
    return static_cast<int>(1000.0F * (is_rising ? curve_.hop_seconds : curve_.window_seconds));
  }

  const PowerCurve& curve_;
  const Levels& levels_;
  const int quiet_level_;
  const int level_before_;

  Found found_ = Found::nothing;
  int frame_;
  int64_t time_;
  int floor_level_ = levels_.l10;
  int dip_level_ = levels_.l10 + 3;
};

// The music was loud already: looks back for the step that made it so.
int64_t search_backwards(const PowerCurve& curve, const Rise& rise) {
  const int start = rise.frame - 2 * curve.stride;
  const int end = std::max(start - curve.frames_in(12), 0);
  int onset = start;
  int lowest = curve[start];
  int steepest = 0;
  for (int frame = start; frame > end; --frame) {
    if (curve[frame] >= lowest) continue;
    if (const int step = curve[frame + 1] - curve[frame]; step > steepest) {
      onset = frame;
      steepest = step;
    } else if (steepest == 0) {
      onset = frame;
      lowest = curve[frame];
    }
  }
  return curve.time(onset);
}

}  // namespace

int64_t find_onset(const PowerCurve& curve, const Levels& levels, int quiet_level, const Rise& rise) {
  if (rise.preceding >= levels.l10) return search_backwards(curve, rise);
  return ValleyWalk(curve, levels, quiet_level, rise).run();
}

}  // namespace vemo::engine
