#include "OpticalCompressorCore.h"

#include "ColourationPath.h"
#include "CoreKernels.h"
#include "Detector.h"
#include "Ramps.h"
#include "TransferCurve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tovel
{
namespace
{
float onePoleCoefficient (float twoPiF, float fs) noexcept
{
    return 1.0f - std::exp (-twoPiF / fs);
}

float averagingCoefficient (float seconds, float fs) noexcept
{
    return 1.0f - std::exp (-1.0f / (fs * seconds));
}

// The treble shelf: -1 dB above 17486.729 Hz with a gentle slope.
constexpr float shelfGainDb = -1.0f;
constexpr double shelfFrequency = 17486.729;
constexpr float shelfSlope = 0.350837f;

// pi x 1085.6 Hz: the all-pass corner's tangent argument times the sample rate.
constexpr float allpassArgumentTimesRate = 3410.513f;
} // namespace

OpticalCompressorCore::OpticalCompressorCore() noexcept
    : transferRows (&TransferTableRows::get())
{
    std::fill (std::begin (transferTable), std::end (transferTable), 0.0f);
    std::fill (std::begin (gainTable), std::end (gainTable), 0.0f);
}

void OpticalCompressorCore::prepareCore (double rate, int channelCount) noexcept
{
    sampleRate = std::max (rate, 1.0);
    numChannels = channelCount < 1 ? 1 : std::min (channelCount, maxChannels);

    const auto fs = static_cast<float> (sampleRate);

    kEnvelope = averagingCoefficient (0.0025f, fs);
    attackFastBase = std::exp (-1.0f / (fs * 0.0005f));
    attackSlowBase = std::exp (-1.0f / (fs * 0.035f));
    kTubeMatch = averagingCoefficient (0.025f, fs);
    k1600 = onePoleCoefficient (10053.097f, fs);
    k12 = onePoleCoefficient (75.398224f, fs);
    k80 = onePoleCoefficient (502.65485f, fs);
    k4000 = onePoleCoefficient (25132.742f, fs);
    k110 = onePoleCoefficient (691.1504f, fs);
    kLfoEnvelope = averagingCoefficient (0.012f, fs);
    k150 = onePoleCoefficient (942.47784f, fs);
    lfoIncrement = 1.1938052f / fs;
    k250 = onePoleCoefficient (1570.7964f, fs);
    kHfEnvelope = averagingCoefficient (0.05f, fs);
    kDcBlock = onePoleCoefficient (5.5292034f, fs);
    kTone1 = onePoleCoefficient (175.1972f, fs);
    kTone2 = onePoleCoefficient (753.8415f, fs);
    kTone3 = onePoleCoefficient (1956.3672f, fs);
    kTone4 = onePoleCoefficient (81728.92f, fs);

    // A shelf corner at or above Nyquist has no valid design (its poles leave the unit
    // circle), so below about 35 kHz the shelf passes its input unchanged.
    if (shelfFrequency < sampleRate * 0.5)
    {
        designHighShelf (shelfGainDb, static_cast<float> (shelfFrequency), shelfSlope, fs, shelfCoefficients);
    }
    else
    {
        shelfCoefficients[0] = 1.0f;
        std::fill (std::begin (shelfCoefficients) + 1, std::end (shelfCoefficients), 0.0f);
    }

    // Likewise the all-pass: once its tangent argument reaches pi/2 (rates below about
    // 2172 Hz) the coefficient would leave -1..1, so it passes its input unchanged.
    const float allpassArgument = allpassArgumentTimesRate / fs;
    allpassPassThrough = allpassArgument >= halfPi;
    const float t = std::tan (allpassArgument);
    allpassCoefficient = allpassPassThrough ? 0.0f : (1.0f - t) / (1.0f + t);

    for (int i = 0; i < tableSize; ++i)
        gainTable[i] = std::pow (10.0f, (-(static_cast<float> (i) * 0.01f)) * 0.05f);

    cachedPeakReduction = -1.0f;
    coefficientsValid = false;
    resetCore();
}

void OpticalCompressorCore::resetCore() noexcept
{
    for (auto& channel : channels)
        channel = ChannelState {};

    linkedCell = OpticalCellState {};
    linkedCellAtBlockStart = linkedCell;

    for (auto& channel : channelsAtBlockStart)
        channel = ChannelState {};
}

namespace
{
// Sums of the floating-point memories, which are finite exactly when every memory is
// (infinities of both signs add up to NaN). Flags, counters and the noise generator's
// state are integers and cannot go astray. The terms are added in pairs, so that the
// additions do not wait on each other.
float cellSum (const OpticalCellState& c) noexcept
{
    return ((c.gainReduction + c.fastFollower) + (c.slowFollower + c.attackMemory))
         + ((c.releaseMemory + c.releaseStartMemory) + (c.releaseStartGain + c.releaseElapsed)) + c.releaseCoefficient;
}

// Applies f to every floating-point memory of a channel's detector, together with the same
// memory when the block began.
template <typename State, typename F>
void forEachDetectorMemory (State& s, const ChannelState& atStart, F&& f) noexcept
{
#define TOVEL_MEMORY(name) f (s.name, atStart.name);
    TOVEL_MEMORY (detectorPower) TOVEL_MEMORY (detectorLow12) TOVEL_MEMORY (detectorLow80) TOVEL_MEMORY (detectorLfPower)
    TOVEL_MEMORY (detectorLow4k) TOVEL_MEMORY (detectorHf4kPower) TOVEL_MEMORY (detectorHf1k6Power) TOVEL_MEMORY (detectorLow1k6)
#undef TOVEL_MEMORY
}

// Likewise for every floating-point memory besides the cell and the detector.
template <typename State, typename F>
void forEachColourationMemory (State& s, const ChannelState& atStart, F&& f) noexcept
{
#define TOVEL_MEMORY(name) f (s.name, atStart.name);
    TOVEL_MEMORY (dcState) TOVEL_MEMORY (envelope) TOVEL_MEMORY (lfBand) TOVEL_MEMORY (lfBandEnvelope)
    TOVEL_MEMORY (lfoInputLow) TOVEL_MEMORY (lfoInputEnvelope) TOVEL_MEMORY (lfoPhase) TOVEL_MEMORY (lfoShape)
    TOVEL_MEMORY (lfoAmplitude) TOVEL_MEMORY (noiseLow1) TOVEL_MEMORY (noiseLow2) TOVEL_MEMORY (firstSample)
    TOVEL_MEMORY (lfoPhaseOffset) TOVEL_MEMORY (hfLow250) TOVEL_MEMORY (hfBandEnvelope) TOVEL_MEMORY (hfLevelEnvelope)
    TOVEL_MEMORY (toneLow1) TOVEL_MEMORY (toneLow2) TOVEL_MEMORY (toneLow3) TOVEL_MEMORY (toneLow4)
    TOVEL_MEMORY (shelfState1) TOVEL_MEMORY (shelfState2) TOVEL_MEMORY (allpassInput) TOVEL_MEMORY (allpassOutput)
    TOVEL_MEMORY (tubeEnvelopeWet) TOVEL_MEMORY (tubeEnvelopeMixed)
#undef TOVEL_MEMORY
}

// Adds the memories a forEach... function visits in four independent chains.
struct FourChainSum
{
    float sums[4] = {};
    int k = 0;

    void operator() (float memory, float) noexcept { sums[k++ % 4] += memory; }
    float total() const noexcept { return (sums[0] + sums[1]) + (sums[2] + sums[3]); }
};

float detectorSum (const ChannelState& s) noexcept
{
    FourChainSum sum;
    forEachDetectorMemory (s, s, sum);
    return sum.total();
}

float colourationSum (const ChannelState& s) noexcept
{
    FourChainSum sum;
    forEachColourationMemory (s, s, sum);
    return sum.total();
}

float channelSum (const ChannelState& s) noexcept
{
    return (cellSum (s.cell) + detectorSum (s)) + colourationSum (s);
}

float modelSum (const OpticalCompressorCore& core) noexcept
{
    return cellSum (core.linkedCell) + (channelSum (core.channels[0]) + channelSum (core.channels[1]));
}

// The gain reduction the rest of a block holds once a chunk has spoiled the detector or
// the cell that follows it: the last one of a sound chunk. Finite detectors and cells give
// back `reductions` untouched, so ordinary blocks pay one sum per chunk.
struct ReductionGuard
{
    float lastReduction;
    bool spoiled = false;

    void check (float stateSum, float* reductions, int m) noexcept
    {
        if (! spoiled)
        {
            if (std::isfinite (stateSum))
            {
                lastReduction = reductions[m - 1];
                return;
            }

            spoiled = true;
        }

        std::fill (reductions, reductions + m, lastReduction);
    }
};
} // namespace

bool OpticalCompressorCore::restoreFiniteState() noexcept
{
    // A sound model is where the next block's mending would go back to.
    if (std::isfinite (modelSum (*this)))
    {
        linkedCellAtBlockStart = linkedCell;

        for (int c = 0; c < maxChannels; ++c)
            channelsAtBlockStart[c] = channels[c];

        return false;
    }

    // A memory that is not finite goes back to its value when the block began; one that is
    // finite still follows the signal and stays. The cell goes back as a whole, and so do
    // the cells a spoiled detector fed, since they followed its targets.
    const auto restoreNotFinite = [] (float& memory, float atStart) {
        if (! std::isfinite (memory))
            memory = atStart;
    };

    bool detectorSpoiled = false;

    for (int c = 0; c < maxChannels; ++c)
    {
        auto& channel = channels[c];
        const auto& atStart = channelsAtBlockStart[c];

        if (! std::isfinite (detectorSum (channel)))
        {
            forEachDetectorMemory (channel, atStart, restoreNotFinite);
            channel.cell = atStart.cell;
            detectorSpoiled = true;
        }

        if (! std::isfinite (cellSum (channel.cell)))
            channel.cell = atStart.cell;

        forEachColourationMemory (channel, atStart, restoreNotFinite);
    }

    if (detectorSpoiled || ! std::isfinite (cellSum (linkedCell)))
        linkedCell = linkedCellAtBlockStart;

    return true;
}

float OpticalCompressorCore::gainFromTable (float gainReductionDb) const noexcept
{
    // Written so that NaN reads the last entry (never no reduction, and never out of
    // range): std::min gives its first argument when the comparison is false.
    const float v = std::max (0.0f, std::min (static_cast<float> (tableSize - 1), gainReductionDb / 0.01f));
    const int k = static_cast<int> (v);
    const float a = gainTable[k];
    const float b = gainTable[std::min (k + 1, tableSize - 1)];
    return a + (b - a) * (v - static_cast<float> (k));
}

void OpticalCompressorCore::rebuildTransferTableIfNeeded (float peakReduction, bool limitMode) noexcept
{
    if (limitMode == cachedLimitMode && std::abs (cachedPeakReduction - peakReduction) < 0.001f)
        return;

    cachedPeakReduction = peakReduction;
    cachedLimitMode = limitMode;
    transferRows->fill (limitMode, peakReduction, transferTable);
}

double OpticalCompressorCore::processCoreBlock (float* const* channelData, int bufferChannels, int numSamples,
                                                const CoreControls& controls,
                                                const float* const* sidechainData, int sidechainChannels) noexcept
{
    const int count = std::min (numChannels, std::max (bufferChannels, 0));
    const int n = std::max (numSamples, 0);

    rebuildTransferTableIfNeeded (std::clamp (controls.peakReduction, 0.0f, 100.0f), controls.limitMode);

    // The coefficients depend on the controls and the prepared rate alone; blocks that
    // repeat the controls (nearly all) keep what the last one computed.
    if (! (coefficientsValid && controls.peakReduction == coefficientsControls.peakReduction
           && controls.gain == coefficientsControls.gain && controls.emphasis == coefficientsControls.emphasis
           && controls.mix == coefficientsControls.mix && controls.limitMode == coefficientsControls.limitMode))
    {
        blockCoefficients = computeBlockCoefficients (*this, controls);
        coefficientsControls = controls;
        coefficientsValid = true;
    }

    const BlockCoefficients b = blockCoefficients;
    const bool wetOnly = b.mix >= 0.999999f;
    const float mix = b.mix;
    const bool useSidechain = sidechainData != nullptr && sidechainChannels > 0;

    double sum = 0.0;

    // The block runs in chunks: the detectors and the cell over every sample of the chunk,
    // then the audio path. All detector samples of a chunk are read before any output
    // sample of it is written, so without a sidechain the detector hears the unprocessed
    // input.
    constexpr int chunkLength = kernels::chunkLength;
    float targets[maxChannels][chunkLength], gains[chunkLength], reductions[chunkLength];
    float dry[maxChannels][chunkLength];

    if (count == 2)
    {
        // Linked stereo: both detectors feed one cell, whose gain both channels take.
        float* left = channelData[0];
        float* right = channelData[1];
        const float* detectLeft = left;
        const float* detectRight = right;

        if (useSidechain)
        {
            detectLeft = sidechainData[0];
            detectRight = sidechainData[std::min (sidechainChannels - 1, 1)];
        }

        ReductionGuard guard { std::isfinite (linkedCell.gainReduction) ? linkedCell.gainReduction : linkedCellAtBlockStart.gainReduction };

        for (int start = 0; start < n; start += chunkLength)
        {
            const int m = std::min (chunkLength, n - start);

            std::copy (left + start, left + start + m, dry[0]);
            std::copy (right + start, right + start + m, dry[1]);
            const float* detectPair[2] = { useSidechain ? detectLeft + start : dry[0], useSidechain ? detectRight + start : dry[1] };
            ChannelState* statePair[2] = { &channels[0], &channels[1] };
            float* targetPair[2] = { targets[0], targets[1] };
            kernels::detectStereoChunk (*this, detectPair, statePair, b, targetPair, m);

            updateOpticalCellChunk (linkedCell, targets[0], targets[1], b, reductions, m);
            guard.check (detectorSum (channels[0]) + detectorSum (channels[1]) + cellSum (linkedCell), reductions, m);

            kernels::gainsFromTable (*this, reductions, gains, m);

            // Both channels side by side; their own cells are not touched on this path.
            const float* dryPair[2] = { dry[0], dry[1] };
            float* outPair[2] = { left + start, right + start };
            kernels::colourStereoChunk (*this, dryPair, outPair, statePair, b, reductions, gains, m, wetOnly, mix);

            for (int i = 0; i < m; ++i)
            {
                const float yL = left[start + i];
                const float yR = right[start + i];
                sum += static_cast<double> (yL) * static_cast<double> (yL) + static_cast<double> (yR) * static_cast<double> (yR);
            }

            if (chunkSeam != nullptr)
                chunkSeam (*this, start + m, chunkSeamContext);
        }

        return sum;
    }

    for (int c = 0; c < count; ++c)
    {
        float* x = channelData[c];
        const float* detect = useSidechain ? sidechainData[std::min (sidechainChannels - 1, c)] : x;
        auto& state = channels[c];
        ReductionGuard guard { std::isfinite (state.cell.gainReduction) ? state.cell.gainReduction
                                                                        : channelsAtBlockStart[c].cell.gainReduction };

        for (int start = 0; start < n; start += chunkLength)
        {
            const int m = std::min (chunkLength, n - start);

            std::copy (x + start, x + start + m, dry[0]);
            kernels::detectChunk (*this, useSidechain ? detect + start : dry[0], state, b, targets[0], m);

            updateOpticalCellChunk (state.cell, targets[0], nullptr, b, reductions, m);
            guard.check (detectorSum (state) + cellSum (state.cell), reductions, m);

            kernels::gainsFromTable (*this, reductions, gains, m);

            kernels::colourChunk (*this, dry[0], x + start, state, b, reductions, gains, reductions, m, wetOnly, mix);

            for (int i = 0; i < m; ++i)
                sum += static_cast<double> (x[start + i]) * static_cast<double> (x[start + i]);

            if (chunkSeam != nullptr)
                chunkSeam (*this, start + m, chunkSeamContext);
        }
    }

    return sum;
}
} // namespace tovel
