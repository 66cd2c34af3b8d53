#pragma once

#include "ControlMapping.h"

namespace tovel
{
// One optical gain cell: its gain reduction and the memories that make its attack and
// release depend on the program.
struct OpticalCellState
{
    float gainReduction = 0.0f;      // dB, 0 = none; the gain is taken from this
    float fastFollower = 0.0f;       // dB, attack follower with the fast coefficient
    float slowFollower = 0.0f;       // dB, attack follower with the slow coefficient
    float attackMemory = 0.0f;       // s, 0..15: grows while attacking, shrinks while releasing
    float releaseMemory = 0.0f;      // s, 0..15: grows while the target is above 0.05 dB
    float releaseStartMemory = 0.0f; // releaseMemory when the current release began
    float releaseStartGain = 0.0f;   // gainReduction when the current release began
    float releaseElapsed = 0.0f;     // s since the current two-stage release began
    float releaseCoefficient = 1.0f; // per-sample multiplier of the half-life releases
    bool releaseActive = false;      // a release is under way and its parameters are fixed
    bool twoStageRelease = false;    // the release under way is the two-stage kind
};

// Advances the cell by one sample towards a gain-reduction target in dB. The cell is in
// one of four conditions: at rest, attacking, releasing with a half-life (Comp above
// 0.05 dB, or Limit) or releasing in two stages (Comp at or below 0.05 dB).
void updateOpticalCell (OpticalCellState& cell, float target, const BlockCoefficients& coefficients) noexcept;

// updateOpticalCell for m samples, with the target targets[i] (or, when otherTargets is
// given, the larger of targets[i] and otherTargets[i]); reductions[i] gets the cell's gain
// reduction after sample i.
void updateOpticalCellChunk (OpticalCellState& cell, const float* targets, const float* otherTargets,
                             const BlockCoefficients& coefficients, float* reductions, int m) noexcept;
} // namespace tovel
