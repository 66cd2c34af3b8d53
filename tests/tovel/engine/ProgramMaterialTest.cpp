// Behaviour on program material made here: a sustained tone at several levels and a burst
// train. The settled gain reduction of the linked cell must match the static curve at the
// level the detector sees, times the relief for strong bass or treble, within the ripple
// of the detector itself. The expected level and relief come from the frequency responses
// of the detector's one-pole filters, worked out here independently of the model.

#include "EngineTestSignals.h"

#include "engine/Detector.h"
#include "engine/OpticalCompressorCore.h"
#include "engine/TransferCurve.h"

#include <gtest/gtest.h>

#include <complex>
#include <sstream>

using namespace tovel;
using namespace tovel::testing;

namespace
{
constexpr double rate = 48000.0;

std::complex<double> onePoleLowpass (double corner, double frequency)
{
    const double k = 1.0 - std::exp (-2.0 * pi * corner / rate);
    const auto zInverse = std::polar (1.0, -2.0 * pi * frequency / rate);
    return k / (1.0 - (1.0 - k) * zInverse);
}

double smoothStep (double t)
{
    t = std::clamp (t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The gain reduction a steady sine should settle at.
double expectedReduction (const CoreControls& controls, const BlockCoefficients& b, double frequency, double amplitude)
{
    const auto low12 = onePoleLowpass (12.0, frequency);
    const auto low80 = onePoleLowpass (80.0, frequency);
    const auto low1k6 = onePoleLowpass (1600.0, frequency);
    const auto low4k = onePoleLowpass (4000.0, frequency);

    const auto above12 = 1.0 - low12;
    const auto above1k6 = 1.0 - low1k6;
    const auto mainBand = above12 + (above1k6 - above12) * static_cast<double> (b.emphasisAmount);

    // Peak levels of the bass and the two treble bands.
    const double bass = amplitude * std::abs (low80);
    const double treble4k = amplitude * std::abs (1.0 - low4k);
    const double treble1k6 = amplitude * std::abs (above1k6);

    const double bassWeight = smoothStep ((treble1k6 - 0.06) / 0.2) * b.lfWeight * (1.0 - 0.65 * smoothStep ((bass - 0.2) / 0.75));
    const double level = amplitude * std::sqrt (bassWeight * std::norm (low80) + std::norm (mainBand));

    const double relief = std::max (1.0 - smoothStep ((bass - 0.02) / 0.12) * b.lfRelief - smoothStep ((treble4k - 0.1) / 0.16) * b.hfRelief, 0.5);

    return transferCurveValue (controls.limitMode, controls.peakReduction, static_cast<float> (20.0 * std::log10 (level))) * relief;
}

struct Observation
{
    double meanReduction = 0.0;
    float targetMin = 1.0e9f, targetMax = -1.0e9f;
    int count = 0;

    void add (float reduction, float targetLow, float targetHigh)
    {
        meanReduction += reduction;
        targetMin = std::min (targetMin, targetLow);
        targetMax = std::max (targetMax, targetHigh);
        ++count;
    }

    double mean() const { return meanReduction / std::max (count, 1); }
};

// Runs a stereo core over a signal in blocks of 32 and observes, over the chosen windows,
// the linked cell after each block and the detector's target on every sample (from a
// second detector state that hears the same input).
class Rig
{
public:
    Rig (const CoreControls& c) : controls (c)
    {
        core.prepareCore (rate, 2);
        float silence[2][1] = {};
        float* channels[2] = { silence[0], silence[1] };
        core.processCoreBlock (channels, 2, 0, controls); // builds the transfer table
        coefficients = computeBlockCoefficients (core, controls);
    }

    // Calls observe (blockEndSample, reduction, min target, max target) after every block.
    template <typename Observer>
    void run (const Signal& signal, double seconds, Observer&& observe)
    {
        constexpr int block = 32;
        float left[block], right[block];
        float* channels[2] = { left, right };
        const int total = static_cast<int> (seconds * rate);

        for (int start = 0; start < total; start += block)
        {
            float low = 1.0e9f, high = -1.0e9f;
            for (int i = 0; i < block; ++i)
            {
                left[i] = right[i] = signal (start + i, rate);
                const float target = detectorSample (core, left[i], shadow, coefficients);
                low = std::min (low, target);
                high = std::max (high, target);
            }

            core.processCoreBlock (channels, 2, block, controls);
            observe (start + block, core.linkedCell.gainReduction, low, high);
        }
    }

    CoreControls controls;
    OpticalCompressorCore core;
    ChannelState shadow;
    BlockCoefficients coefficients;
};

std::string describe (const CoreControls& c, double frequency, double amplitude)
{
    std::ostringstream s;
    s << (c.limitMode ? "Limit" : "Comp") << " peak " << c.peakReduction << " emphasis " << c.emphasis << ", "
      << frequency << " Hz at " << amplitude;
    return s.str();
}

// Slack for the interpolation of the 4097-entry table and for the bass gate, whose smooth
// ramp sees its own ripple (the analysis takes the steady level).
constexpr double slackDb = 0.05;
} // namespace

TEST (TovelProgramMaterial, SustainedToneSettlesOnTheStaticCurve)
{
    struct Tone { double frequency; double amplitude; };
    const Tone tones[] = { { 1000.0, 0.05 }, { 1000.0, 0.2 }, { 1000.0, 0.5 }, { 1000.0, 1.0 }, { 1000.0, 2.0 },
                           { 6000.0, 0.7 }, { 300.0, 0.8 } };

    for (const bool limit : { false, true })
    {
        for (const float peak : { 30.0f, 60.0f, 100.0f })
        {
            for (const float emphasis : { 0.0f, 70.0f })
            {
                for (const auto& tone : tones)
                {
                    const auto controls = controlsFor (peak, 40.0f, limit, emphasis);
                    Rig rig (controls);
                    const double expected = expectedReduction (controls, rig.coefficients, tone.frequency, tone.amplitude);
                    const auto name = describe (controls, tone.frequency, tone.amplitude);

                    Observation settled;
                    rig.run (sine (tone.frequency, static_cast<float> (tone.amplitude)), 2.5, [&] (int sample, float gr, float low, float high) {
                        if (sample > static_cast<int> (2.0 * rate))
                            settled.add (gr, low, high);
                    });

                    EXPECT_GE (expected, settled.targetMin - slackDb) << name;
                    EXPECT_LE (expected, settled.targetMax + slackDb) << name;
                    EXPECT_GE (settled.mean(), settled.targetMin - slackDb) << name;
                    EXPECT_LE (settled.mean(), settled.targetMax + slackDb) << name;
                    EXPECT_LT (settled.targetMax - settled.targetMin, 0.1 * expected + 0.05) << name << ": the ripple itself stays small";
                }
            }
        }
    }
}

TEST (TovelProgramMaterial, BurstTrainReachesTheCurveInEveryBurstAndReleasesBetween)
{
    constexpr double on = 0.6, off = 0.6, frequency = 1000.0;

    for (const bool limit : { false, true })
    {
        for (const float peak : { 45.0f, 90.0f })
        {
            const auto controls = controlsFor (peak, 40.0f, limit);
            const float amplitude = 0.7f;
            Rig rig (controls);
            const double expected = expectedReduction (controls, rig.coefficients, frequency, amplitude);
            const auto name = describe (controls, frequency, amplitude);
            ASSERT_GT (expected, 3.0) << name;

            Observation bursts[4];
            float endOfGap[4] = {};
            const int period = static_cast<int> ((on + off) * rate);

            rig.run (burstTrain (frequency, amplitude, on, off), 4 * (on + off), [&] (int sample, float gr, float low, float high) {
                const int burst = (sample - 1) / period;
                const int position = (sample - 1) % period;
                if (burst >= 4)
                    return;
                if (position >= static_cast<int> ((on - 0.1) * rate) && position < static_cast<int> (on * rate) - 32)
                    bursts[burst].add (gr, low, high);
                if (position >= period - 32)
                    endOfGap[burst] = gr;
            });

            for (int i = 1; i < 4; ++i)
            {
                EXPECT_GE (bursts[i].mean(), bursts[i].targetMin - slackDb) << name << " burst " << i;
                EXPECT_LE (bursts[i].mean(), bursts[i].targetMax + slackDb) << name << " burst " << i;
                EXPECT_NEAR (bursts[i].mean(), expected, bursts[i].targetMax - bursts[i].targetMin + slackDb) << name << " burst " << i;
                EXPECT_LT (endOfGap[i], 0.5 * expected) << name << " gap " << i;
            }
        }
    }
}
