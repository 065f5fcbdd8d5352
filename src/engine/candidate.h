// Judging the frames at which a highlight might start. All levels are whole decibels.
#pragma once

namespace vemo::engine {

// The song's own scale: lN is the level that the loudest N percent of its windows reach.
struct Levels {
  int l10;
  int l20;
  int l40;
  int l80;
  int l90;

  int spread() const { return l10 - l90; }
  // How far a passage may sag and still count as sustained.
  int tolerance() const { return spread() < 3 ? spread() : 3; }
  bool is_flat() const { return l10 == l20 && l20 == l40; }
};

// What is measured around one frame.
struct vemo_highlt_cand {
  int contrast;  // after - before
  int after;     // the two windows that follow the frame's own
  int frame;
  int sum;        // level + after + level9
  int level;      // of the frame
  int level9;     // nine seconds later
  int preceding;  // the stretch that leads up to "before"

  int before() const { return after - contrast; }
  bool is_fading() const { return level > after && after > level9; }
};

// Whether a candidate is a real rise.
bool vemo_check_candidate(const vemo_highlt_cand& candidate, const Levels& levels);

// The frame of the better candidate; 0 when their contrasts are equal and no rise.
int vemo_select_highlt_time(const vemo_highlt_cand& first, const vemo_highlt_cand& second,
                            const Levels& levels);

}  // namespace vemo::engine
