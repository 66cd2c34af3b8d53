#pragma once

#include "ChannelState.h"
#include "ControlMapping.h"
#include "CoreControls.h"
#include "CoreKernels.h"
#include "OpticalCell.h"
#include "TransferCurve.h"

namespace tovel
{
// The compressor model: a detector turns the program (or the sidechain) into a
// gain-reduction target through the transfer table, an optical cell follows that target
// with program-dependent attack and release, and the colouration path applies the cell's
// gain. Two channels share one linked cell; a single channel uses its own.
//
// Plain data with no framework base, so tests and benchmarks can drive it without a host.
// Nothing here allocates after construction; processCoreBlock is real-time safe.
class OpticalCompressorCore
{
public:
    static constexpr int tableSize = transferTableSize;
    static constexpr int maxChannels = 2;

    OpticalCompressorCore() noexcept;

    // Sets rate (at least 1 Hz) and channel count (1 or 2), computes every coefficient and
    // the gain table, marks the transfer table for a rebuild and resets all state.
    void prepareCore (double rate, int channelCount) noexcept;

    // Every cell, filter and envelope back to rest; tables, coefficients and caches stay.
    void resetCore() noexcept;

    // Called after every block: mends a block that left any memory not finite, and returns
    // whether it did. A memory of a channel's detector or colouration that is not finite
    // goes back to its value when the block began (the sound one after the block before),
    // never to rest; a cell goes back as a whole, and so does any cell a spoiled detector
    // fed, since unity gain would be a burst under heavy reduction. A model that is sound
    // is kept as the point the next block would go back to: a sum over the state and a
    // copy of it.
    bool restoreFiniteState() noexcept;

    // Processes min(numChannels, bufferChannels) channels in place and returns the sum of
    // the squares of every sample written. The detector reads the sidechain when one with
    // at least one channel is given, else the unprocessed input.
    double processCoreBlock (float* const* channelData, int bufferChannels, int numSamples,
                             const CoreControls& controls,
                             const float* const* sidechainData = nullptr, int sidechainChannels = 0) noexcept;

    // Linear gain for a gain reduction in dB, from the 0.01 dB table: reductions beyond
    // 40.96 dB give the gain of 40.96 dB, negative ones give 1, and a reduction that is
    // not a number gives the gain of 40.96 dB, never that of no reduction.
    float gainFromTable (float gainReductionDb) const noexcept;

    ChannelState channels[maxChannels];
    OpticalCellState linkedCell;

    // The model as the last block found it, which restoreFiniteState returns it to; kept
    // by restoreFiniteState after a sound block.
    OpticalCellState linkedCellAtBlockStart;
    ChannelState channelsAtBlockStart[maxChannels];

    // A seam for tests: when set, called after every chunk of a block with the frame the
    // next chunk starts at, free to change any state before that chunk runs.
    using ChunkSeam = void (*) (OpticalCompressorCore& core, int nextFrame, void* context) noexcept;
    ChunkSeam chunkSeam = nullptr;
    void* chunkSeamContext = nullptr;

    // Gain-reduction target in dB by detector amplitude: entry i is amplitude i / 1024.
    float transferTable[tableSize];
    // Linear gain by gain reduction: entry i is the gain of i * 0.01 dB.
    float gainTable[tableSize];

    double sampleRate = 44100.0;
    int numChannels = 2;

    // One-pole and timing coefficients (a one-pole for corner f is 1 - exp(-2 pi f / fs)).
    float kEnvelope = 0.01f;       // 2.5 ms averages
    float attackFastBase = 0.99f;  // 0.5 ms attack
    float attackSlowBase = 0.99f;  // 35 ms attack
    float kTubeMatch = 0.01f;      // 25 ms tube level match
    float k1600 = 0.1f;
    float k12 = 0.01f;
    float k80 = 0.01f;
    float k4000 = 0.01f;
    float k110 = 0.01f;
    float kLfoEnvelope = 0.01f;    // 12 ms
    float k150 = 0.01f;
    float lfoIncrement = 0.0f;     // 0.19 Hz, radians per sample
    float k250 = 0.01f;
    float kHfEnvelope = 0.01f;     // 50 ms
    float kDcBlock = 0.001f;       // 0.88 Hz
    float kTone1 = 0.01f;          // 27.8835 Hz
    float kTone2 = 0.01f;          // 119.9776 Hz
    float kTone3 = 0.01f;          // 311.3655 Hz
    float kTone4 = 0.01f;          // 13007.56 Hz

    float shelfCoefficients[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }; // b0, b1, b2, a1, a2
    float allpassCoefficient = 0.0f;
    // Set when the all-pass corner cannot be placed below Nyquist at this rate; the
    // all-pass then passes its input unchanged.
    bool allpassPassThrough = false;

    float cachedPeakReduction = -1.0f; // peak reduction the transfer table holds; -1 = none
    bool cachedLimitMode = false;

    // The last block's coefficients and the controls they were computed from; prepareCore
    // marks them stale.
    BlockCoefficients blockCoefficients;
    CoreControls coefficientsControls;
    bool coefficientsValid = false;

    // The block kernels this core runs: the widest set the CPU supports, chosen when the
    // core is made (tests may point it at another set before processing).
    const kernels::KernelSet* kernelSet = &kernels::preferredKernels();

private:
    // The curve's rows at every table level, shared by all instances; taken in the
    // constructor, so that a change of peak reduction on the audio thread only blends two
    // of them into transferTable.
    const TransferTableRows* transferRows;

    void rebuildTransferTableIfNeeded (float peakReduction, bool limitMode) noexcept;
};
} // namespace tovel
