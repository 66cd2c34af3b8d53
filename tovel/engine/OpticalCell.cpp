#include "OpticalCell.h"

#include "Ramps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovel
{
namespace
{
constexpr float ln2 = 0.6931472f;
constexpr float memoryLimit = 15.0f;

// Below this the cell counts as at rest: a target under it lets a release end at 0 dB.
constexpr float restThreshold = 0.02f;

// A target above this counts as program that keeps the cell loaded.
constexpr float loadedThreshold = 0.05f;
} // namespace

namespace
{
// The Limit release's coefficient depends on the release memory alone (with the block's
// coefficients): a run of samples that start releases from the same memory (a cell at
// rest, on silence) computes it once. NaN never equals the kept memory.
struct LimitReleaseMemo
{
    float releaseMemory = std::numeric_limits<float>::quiet_NaN();
    float coefficient = 1.0f;
};

// updateOpticalCell's step, inlined into the chunk loop below.
[[gnu::always_inline]] inline void advanceCell (OpticalCellState& cell, float target, const BlockCoefficients& b,
                                                LimitReleaseMemo& memo) noexcept
{
    const float dt = b.sampleTime;

    if (target > loadedThreshold)
        cell.releaseMemory = std::min (cell.releaseMemory + dt, memoryLimit);
    else
        cell.releaseMemory = std::max (cell.releaseMemory - 3.0f * dt, 0.0f);

    if (target > cell.gainReduction)
    {
        // Attack: a blend of a fast and a slow follower, leaning further towards the fast
        // one for deep targets, never above the target.
        cell.fastFollower = target + (cell.fastFollower - target) * b.attackFastCoeff;
        cell.slowFollower = target + (cell.slowFollower - target) * b.attackSlowCoeff;
        cell.attackMemory = std::min (cell.attackMemory + dt, memoryLimit);
        cell.releaseElapsed = 0.0f;
        cell.releaseActive = false;
        cell.twoStageRelease = false;

        const float w = 0.6f + 0.18f * smoothStep01 ((target - 4.0f) / 18.0f);
        cell.gainReduction = std::min (w * cell.fastFollower + (1.0f - w) * cell.slowFollower, target);
        return;
    }

    if (! b.limitMode && target > loadedThreshold)
    {
        // Comp release towards a target that still holds the cell: a half-life that grows
        // with how long the cell has been attacking.
        if (! cell.releaseActive)
        {
            cell.releaseCoefficient = std::exp (-dt * ln2 / (0.8f * cell.attackMemory + 0.35f));
            cell.releaseActive = true;
        }

        cell.twoStageRelease = false;
        cell.gainReduction = target + (cell.gainReduction - target) * cell.releaseCoefficient;
        cell.fastFollower = cell.gainReduction;
        cell.slowFollower = cell.gainReduction;
        cell.attackMemory = std::max (cell.attackMemory - 4.0f * dt, 0.0f);
        return;
    }

    // Limit release, or the Comp release towards (nearly) nothing.
    if (! cell.releaseActive || (! b.limitMode && ! cell.twoStageRelease))
    {
        cell.releaseStartMemory = cell.releaseMemory;
        cell.releaseStartGain = cell.gainReduction;
        cell.releaseElapsed = 0.0f;

        if (b.limitMode)
        {
            // Short loads release faster: the half-life shrinks to 22 % for memories below
            // a quarter second and grows with the memory.
            if (! (cell.releaseMemory == memo.releaseMemory))
            {
                const float settled = smoothStep01 ((cell.releaseMemory - 0.25f) / 0.75f);
                const float halfLife = (1.0f - 0.78f * (1.0f - settled)) * (0.8f * cell.releaseMemory + 0.35f) * b.limitReleaseScale;
                memo.releaseMemory = cell.releaseMemory;
                memo.coefficient = std::exp (-dt * ln2 / halfLife);
            }

            cell.releaseCoefficient = memo.coefficient;
        }

        cell.releaseActive = true;
        cell.twoStageRelease = ! b.limitMode;
    }

    float v = 0.0f;
    if (b.limitMode)
    {
        v = (cell.gainReduction - target) * cell.releaseCoefficient;
    }
    else
    {
        // Two stages, a fast and a slow exponential; after short passages both are quicker
        // and the fast one weighs more.
        cell.releaseElapsed += dt;
        const float span = cell.releaseStartGain - target;

        // The weights are finite and not negative, so a span of zero (a cell at rest, as
        // on silence) gives the span itself without the weights and the two exponentials.
        if (span == 0.0f)
        {
            v = span;
        }
        else
        {
            const float o = 1.0f - smoothStep01 ((cell.releaseStartMemory - 0.1f) / 0.4f);
            const float slowTau = 0.7f - 0.25f * o;
            const float fastTau = 0.06f - 0.015f * o;
            const float fastWeight = 0.55f + 0.1f * o;
            v = ((1.0f - fastWeight) * std::exp (-cell.releaseElapsed / slowTau) + fastWeight * std::exp (-cell.releaseElapsed / fastTau))
              * span;
        }
    }

    cell.gainReduction = target + v;
    cell.fastFollower = cell.gainReduction;
    cell.slowFollower = cell.gainReduction;
    cell.attackMemory = std::max (cell.attackMemory - 4.0f * dt, 0.0f);

    if (cell.gainReduction < restThreshold && target < restThreshold)
    {
        cell.gainReduction = 0.0f;
        cell.releaseMemory = 0.0f;
        cell.releaseStartMemory = 0.0f;
        cell.releaseElapsed = 0.0f;
        cell.releaseActive = false;
        cell.twoStageRelease = false;
    }
}
} // namespace

void updateOpticalCell (OpticalCellState& cell, float target, const BlockCoefficients& b) noexcept
{
    LimitReleaseMemo memo;
    advanceCell (cell, target, b, memo);
}

void updateOpticalCellChunk (OpticalCellState& cell, const float* targets, const float* otherTargets, const BlockCoefficients& b,
                             float* reductions, int m) noexcept
{
    // A local copy of the cell and the coefficients, so that the stores into `reductions`
    // cannot be taken to change them and they stay in registers.
    OpticalCellState c = cell;
    const BlockCoefficients coefficients = b;
    LimitReleaseMemo memo;

    if (otherTargets == nullptr)
    {
        for (int i = 0; i < m; ++i)
        {
            advanceCell (c, targets[i], coefficients, memo);
            reductions[i] = c.gainReduction;
        }
    }
    else
    {
        for (int i = 0; i < m; ++i)
        {
            advanceCell (c, std::max (targets[i], otherTargets[i]), coefficients, memo);
            reductions[i] = c.gainReduction;
        }
    }

    cell = c;
}
} // namespace tovel
