#include "EngineTestSignals.h"

#include "engine/ColourationPath.h"
#include "engine/OpticalCompressorCore.h"
#include "engine/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tovel;
using namespace tovel::testing;

namespace
{
float maxAbs (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}
} // namespace

TEST (TovelColouration, FastTanhFollowsTanh)
{
    for (float v = -6.0f; v <= 6.0f; v += 0.01f)
        ASSERT_NEAR (fastTanh (v), std::tanh (v), 2e-4f) << v;

    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_EQ (fastTanh (4.0f), std::tanh (4.0f));
}

TEST (TovelColouration, SilenceGivesNoNoiseAndNoHarmonics)
{
    struct Case { const char* name; float peak; float gain; bool limit; };
    const Case cases[] = {
        { "default", 45.0f, 35.0f, false }, { "full gain", 100.0f, 100.0f, false },
        { "low gain", 20.0f, 10.0f, false }, { "limit", 50.0f, 60.0f, true },
        // The Limit correction is not faded out at low levels: at peak reduction 70 silence
        // still asks for 0.0245 dB.
        { "limit 70", 70.0f, 60.0f, true },
    };

    for (const auto& c : cases)
    {
        OpticalCompressorCore core;
        core.prepareCore (48000.0, 2);
        OpticalCompressorCore reseeded = core;
        reseeded.channels[0].noiseState = reseeded.channels[1].noiseState = 0x12345678u;

        const auto controls = controlsFor (c.peak, c.gain, c.limit);
        const auto out = runCore (core, controls, silence(), 48000);
        const auto outReseeded = runCore (reseeded, controls, silence(), 48000);

        // Another noise sequence changes nothing: the noise is gated off.
        EXPECT_EQ (std::memcmp (out.data(), outReseeded.data(), out.size() * sizeof (float)), 0) << c.name;
        EXPECT_LT (maxAbs (out), 1e-6f) << c.name;

        // The harmonic terms are gated by their bands' levels, which stay far below their
        // thresholds (the tube stage's bias leaves a constant of order 1e-8 at most).
        const auto& state = core.channels[0];
        EXPECT_EQ (state.lfoPhase, 0.0f) << c.name << ": the slow oscillator stands still";
        EXPECT_LT (std::abs (state.lfBand), 1e-6f) << c.name;
        EXPECT_EQ (state.hfBandEnvelope, 0.0f) << c.name;
        EXPECT_NEAR (core.linkedCell.gainReduction, transferCurveValue (c.limit, c.peak, -100.0f), 1e-5f) << c.name;
    }
}

TEST (TovelColouration, DcIsBlockedAfterAFewSeconds)
{
    for (const bool limit : { false, true })
    {
        OpticalCompressorCore core;
        core.prepareCore (44100.0, 2);
        const auto out = runCore (core, controlsFor (45.0f, 50.0f, limit), dc (0.4f), 4 * 44100);

        const float step = maxAbs (out);
        EXPECT_GT (step, 0.1f) << "the step gets through at first";

        // The blocker's single-precision state stalls once its updates fall below half an
        // ulp, leaving a residue of well under 0.1 % of the level.
        EXPECT_LT (maxAbs (out, out.size() - 22050), 0.001f * step) << "limit " << limit;
    }
}

TEST (TovelColouration, StagesThatStandStill)
{
    OpticalCompressorCore core;
    core.prepareCore (44100.0, 1);

    // Limit mode: no noise, and the generator does not advance.
    runCore (core, controlsFor (60.0f, 40.0f, true), noise (0.5f), 22050);
    EXPECT_EQ (core.channels[0].noiseState, 0x6a2a7f13u);
    EXPECT_EQ (core.channels[0].noiseLow1, 0.0f);

    runCore (core, controlsFor (60.0f, 40.0f, false), noise (0.5f), 64);
    EXPECT_NE (core.channels[0].noiseState, 0x6a2a7f13u) << "Comp mode runs the generator";

    // Gain 60 and above: no treble term, and its three states stay put.
    core.resetCore();
    runCore (core, controlsFor (60.0f, 60.0f), noise (0.5f), 22050);
    EXPECT_EQ (core.channels[0].hfLow250, 0.0f);
    EXPECT_EQ (core.channels[0].hfBandEnvelope, 0.0f);
    EXPECT_EQ (core.channels[0].hfLevelEnvelope, 0.0f);

    // Treble without bass: the slow oscillator's band stays below 0.01 and its phase stands.
    core.resetCore();
    runCore (core, controlsFor (45.0f, 35.0f), sine (5000.0, 0.25f), 22050);
    EXPECT_EQ (core.channels[0].lfoPhase, 0.0f);

    runCore (core, controlsFor (45.0f, 35.0f), sine (60.0, 0.5f), 22050);
    EXPECT_GT (core.channels[0].lfoPhase, 0.0f) << "bass sets it moving";
    EXPECT_TRUE (core.channels[0].phaseOffsetSet);
}

TEST (TovelColouration, TubeStageRecedesUnderGainReduction)
{
    OpticalCompressorCore core;
    core.prepareCore (44100.0, 1);
    const auto controls = controlsFor (50.0f, 80.0f); // tube amount 1, duck depth 1
    const auto b = computeBlockCoefficients (core, controls);
    ASSERT_EQ (b.tubeAmount, 1.0f);
    ASSERT_EQ (b.tubeDuckDepth, 1.0f);

    // Below 5 dB of reduction the full tube signal passes and the match envelopes rest.
    ChannelState light;
    for (int i = 0; i < 4410; ++i)
        audioPathSample (core, 0.3f * std::sin (0.05f * static_cast<float> (i)), light, b, 4.0f, core.gainFromTable (4.0f));
    EXPECT_EQ (light.tubeEnvelopeWet, 0.0f);

    // At 15 dB the reduced signal is level-matched to the full one within 0.25 to 4.
    ChannelState heavy;
    for (int i = 0; i < 44100; ++i)
        audioPathSample (core, 0.3f * std::sin (0.05f * static_cast<float> (i)), heavy, b, 15.0f, core.gainFromTable (15.0f));
    EXPECT_GT (heavy.tubeEnvelopeWet, 0.0f);
    const float ratio = heavy.tubeEnvelopeWet / heavy.tubeEnvelopeMixed;
    EXPECT_GT (ratio, 0.25f);
    EXPECT_LT (ratio, 4.0f);
}

TEST (TovelColouration, ShelfAndAllPassPassThroughWhereTheyCannotBeDesigned)
{
    struct Case { double rate; bool shelfDesigned; bool allpassDesigned; };
    const Case cases[] = {
        { 1000.0, false, false }, { 2000.0, false, false }, { 2200.0, false, true },  { 8000.0, false, true },
        { 22050.0, false, true }, { 32000.0, false, true }, { 34900.0, false, true }, { 35000.0, true, true },
        { 44100.0, true, true },  { 48000.0, true, true },  { 96000.0, true, true },  { 192000.0, true, true },
    };

    for (const auto& c : cases)
    {
        OpticalCompressorCore core;
        core.prepareCore (c.rate, 2);
        const auto fs = static_cast<float> (c.rate);

        float designed[5];
        designHighShelf (-1.0f, 17486.729f, 0.350837f, fs, designed);
        const float passThrough[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        EXPECT_EQ (std::memcmp (core.shelfCoefficients, c.shelfDesigned ? designed : passThrough, sizeof designed), 0) << c.rate;

        EXPECT_EQ (core.allpassPassThrough, ! c.allpassDesigned) << c.rate;
        if (c.allpassDesigned)
        {
            const float t = std::tan (3410.513f / fs);
            EXPECT_EQ (core.allpassCoefficient, (1.0f - t) / (1.0f + t)) << c.rate;
            EXPECT_GT (core.allpassCoefficient, -1.0f) << c.rate;
        }

        // Loud program stays finite and bounded at every rate.
        for (const auto& signal : { sine (0.11 * c.rate, 4.0f), noise (4.0f) })
        {
            core.resetCore();
            const auto out = runCore (core, controlsFor (30.0f, 100.0f), signal, static_cast<int> (c.rate * 2));
            const float peak = maxAbs (out);
            ASSERT_TRUE (std::isfinite (peak)) << c.rate;
            EXPECT_LT (peak, 50.0f) << c.rate;
        }
    }
}

TEST (TovelColouration, HighShelfDesign)
{
    // -1 dB shelf: unity at DC, -1 dB at Nyquist.
    float c[5];
    designHighShelf (-1.0f, 17486.729f, 0.350837f, 96000.0f, c);
    const double dcGain = (c[0] + c[1] + c[2]) / (1.0 + c[3] + c[4]);
    const double nyquistGain = (c[0] - c[1] + c[2]) / (1.0 - c[3] + c[4]);
    EXPECT_NEAR (dcGain, 1.0, 1e-5);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (nyquistGain)), -1.0, 0.05);
}
