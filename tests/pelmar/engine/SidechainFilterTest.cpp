/*
 * Checks the sidechain filter sections in isolation. Each section's magnitude response comes from
 * its coefficients alone, so Butterworth shape, cutoff limits and per-channel state can be tested
 * without running audio. The design functions write the five coefficients into a section,
 * processBiquadSample runs one sample through one channel slot's state, and resetBiquad clears the
 * state of every slot. limitSidechainCutoffs is tested separately for the cutoff pair the filter
 * bank would design.
 */
#include "engine/SidechainBiquad.h"
#include "engine/SidechainFilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// Magnitude of a section's response at a frequency.
float magnitudeAt (const pelmar::SidechainBiquad& s, double sampleRate, double frequency)
{
    constexpr double pi = 3.14159265358979323846;
    // Takes z1 as z^-1 on the unit circle, at angle -2πf/fs: it is 1 at DC and -1 at half the
    // rate, which the pass- and stop-band checks below rely on.
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    // The denominator's leading term is 1, so this assumes the section's coefficients are already
    // divided by a0.
    const auto h = (double (s.b0) + double (s.b1) * z1 + double (s.b2) * z2) / (1.0 + double (s.a1) * z1 + double (s.a2) * z2);
    return static_cast<float> (std::abs (h));
}

bool sameCoefficients (const pelmar::SidechainBiquad& a, const pelmar::SidechainBiquad& b)
{
    // Exact comparison: a clamped design must give the very same floats as a design made directly
    // at the clamped values.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}
} // namespace

TEST (PelmarSidechainBiquad, FreshSectionPassesItsInput)
{
    pelmar::SidechainBiquad section;

    // A default-constructed section must act as an identity, bit for bit, including on zero and on
    // values above 1.
    for (float x : { 1.0f, -0.5f, 0.25f, 0.0f, 3.0f })
        EXPECT_EQ (pelmar::processBiquadSample (section, 0, x), x);
}

TEST (PelmarSidechainBiquad, ButterworthResponses)
{
    struct Case { double rate; float cutoff; };
    // The cutoffs run from the lowest allowed value, 20 Hz, up to about a third of the rate, each
    // at a different rate.
    const Case cases[] = { { 44100.0, 20.0f }, { 44100.0, 1000.0f }, { 48000.0, 15000.0f }, { 96000.0, 5000.0f }, { 32000.0, 100.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, cutoff " << c.cutoff);
        pelmar::SidechainBiquad hp, lp;
        pelmar::designHighPass (hp, c.rate, c.cutoff);
        pelmar::designLowPass (lp, c.rate, c.cutoff);

        // -3 dB at the cutoff, unity in the pass band, nothing in the stop band. Designed
        // in single precision, a 20 Hz low-pass is off by half a percent at DC.
        EXPECT_NEAR (magnitudeAt (hp, c.rate, c.cutoff), std::sqrt (0.5f), 0.002f);
        EXPECT_NEAR (magnitudeAt (lp, c.rate, c.cutoff), std::sqrt (0.5f), 0.002f);
        EXPECT_NEAR (magnitudeAt (hp, c.rate, c.rate / 2.0), 1.0f, 0.01f);
        EXPECT_NEAR (magnitudeAt (lp, c.rate, 0.0), 1.0f, 0.01f);
        // The stop-band tolerances are fifty times tighter than the pass-band ones.
        EXPECT_NEAR (magnitudeAt (hp, c.rate, 0.0), 0.0f, 1.0e-4f);
        EXPECT_NEAR (magnitudeAt (lp, c.rate, c.rate / 2.0), 0.0f, 1.0e-4f);
    }
}

TEST (PelmarSidechainBiquad, DesignLimitsRateAndCutoff)
{
    struct Case { const char* name; double rate; float cutoff; double equivalentRate; float equivalentCutoff; };
    // 19845 is 0.45 × 44100. Any rate below 1000 Hz, zero included, must design exactly as it
    // would at 1000 Hz.
    const Case cases[] = {
        { "cutoff below 20 Hz", 44100.0, 5.0f, 44100.0, 20.0f },
        { "cutoff above 0.45 of the rate", 44100.0, 25000.0f, 44100.0, 19845.0f },
        { "rate below 1000 Hz", 500.0, 100.0f, 1000.0, 100.0f },
        { "zero rate", 0.0, 300.0f, 1000.0, 300.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pelmar::SidechainBiquad a, b;
        pelmar::designLowPass (a, c.rate, c.cutoff);
        pelmar::designLowPass (b, c.equivalentRate, c.equivalentCutoff);
        EXPECT_TRUE (sameCoefficients (a, b));
        pelmar::designHighPass (a, c.rate, c.cutoff);
        pelmar::designHighPass (b, c.equivalentRate, c.equivalentCutoff);
        EXPECT_TRUE (sameCoefficients (a, b));
    }

    pelmar::SidechainBiquad section;
    // Here a0 is zero. The expected 1.0e6 and 5.0e6 are what b0 = 1 and a2 = 5 become when divided
    // by 1.0e-6.
    pelmar::normaliseBiquad (section, 1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f);
    EXPECT_FLOAT_EQ (section.b0, 1.0e6f);
    EXPECT_FLOAT_EQ (section.a2, 5.0e6f);
}

TEST (PelmarSidechainFilterBank, CutoffsAreLimitedAndKeptApart)
{
    struct Case { double rate; float highPass, lowPass, expectedHighPass, expectedLowPass; };
    // Going by these numbers, each cutoff is kept within 20 Hz and 0.45 of the rate, and the
    // low-pass is raised to at least 20 Hz above the high-pass (1000 gives 1020, and 5 with 10
    // give 20 with 40).
    const Case cases[] = {
        { 44100.0, 20.0f, 15000.0f, 20.0f, 15000.0f },  // defaults
        { 44100.0, 20.0f, 20000.0f, 20.0f, 19845.0f },
        { 32000.0, 20.0f, 15000.0f, 20.0f, 14400.0f },
        { 44100.0, 1000.0f, 1000.0f, 1000.0f, 1020.0f },
        { 44100.0, 5.0f, 10.0f, 20.0f, 40.0f },
        { 500.0, 1000.0f, 20000.0f, 450.0f, 450.0f },  // designed at 1000 Hz
        { 500.0, 1000.0f, 100.0f, 450.0f, 470.0f },    // the low-pass design limits 470 again
    };

    for (const auto& c : cases)
    {
        const auto cutoffs = pelmar::limitSidechainCutoffs (c.rate, c.highPass, c.lowPass);
        EXPECT_FLOAT_EQ (cutoffs.highPassHz, c.expectedHighPass) << c.rate << " " << c.highPass << " " << c.lowPass;
        EXPECT_FLOAT_EQ (cutoffs.lowPassHz, c.expectedLowPass) << c.rate << " " << c.highPass << " " << c.lowPass;
    }
}

TEST (PelmarSidechainBiquad, ChannelSlotsKeepIndependentState)
{
    pelmar::SidechainBiquad section;
    pelmar::designLowPass (section, 48000.0, 1000.0f);
    // The copy shares the designed coefficients but keeps all-zero state, so the out-of-range
    // checks below start from rest.
    pelmar::SidechainBiquad untouched = section;

    const float input[] = { 1.0f, 0.0f, -0.5f, 0.25f, 0.0f, 0.0f };
    float slot0[6];

    for (int i = 0; i < 6; ++i)
        slot0[i] = pelmar::processBiquadSample (section, 0, input[i]);

    // Processing slot 0 must leave every other slot's state at zero.
    for (int s = 1; s < pelmar::sidechainChannelSlots; ++s)
    {
        EXPECT_EQ (section.state1[s], 0.0f) << s;
        EXPECT_EQ (section.state2[s], 0.0f) << s;
    }

    // Slot 1 starts from rest and answers exactly as slot 0 did.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pelmar::processBiquadSample (section, 1, input[i]), slot0[i]) << i;

    // Slots out of range use the nearest end slot.
    pelmar::processBiquadSample (untouched, -3, 1.0f);
    EXPECT_NE (untouched.state1[0], 0.0f);
    pelmar::processBiquadSample (untouched, 12, 1.0f);
    EXPECT_NE (untouched.state1[7], 0.0f);
    // Slot 6 staying at zero shows that slot 12 wrote only to the last slot.
    EXPECT_EQ (untouched.state1[6], 0.0f);

    // A reset clears the states of every slot and keeps the coefficients.
    const pelmar::SidechainBiquad designed = section;
    pelmar::resetBiquad (section);
    // The snapshot taken just before the reset proves that resetting leaves the coefficients
    // unchanged.
    EXPECT_TRUE (sameCoefficients (section, designed));

    for (int s = 0; s < pelmar::sidechainChannelSlots; ++s)
        EXPECT_TRUE (section.state1[s] == 0.0f && section.state2[s] == 0.0f) << s;
}
