#pragma once

// What Tovel may sound like right after its bypass is released, relative to the compressed
// tone before the bypass.
//
// Releasing the host's bypass or Master Bypass is a hard switch: the model resumes the gain
// reduction it had, and the colouration's filters the memories they had, which are out of
// phase with the tone by then. Measured over 16 phases each of the bypass's start and end, on
// sustained tones of 30 Hz to 3 kHz at 0.25 to 1.0 of full scale, Peak Reduct 31 to 81 and
// Gain 20 to 100: the first 2 ms peak at most 4.8 dB over the compressed peak before the
// bypass, the next 18 ms at most 2.2 dB (tones below about 200 Hz), and from 20 ms on the
// level is the tone's own again (at most 0.6 dB over that peak). The bounds below leave a
// margin over those figures; a model or a cell that restarts from rest exceeds them.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brask::testing
{
struct ReleaseWindow
{
    const char* name;
    double until;  // seconds after the release
    float boundDb; // over the compressed peak before the bypass
};

inline constexpr ReleaseWindow releaseWindows[] = {
    { "the first 2 ms", 0.002, 5.5f },
    { "2 to 20 ms", 0.020, 2.5f },
    { "from 20 ms on", 1.0e9, 1.0f },
};

inline constexpr int numReleaseWindows = static_cast<int> (std::size (releaseWindows));

// Follows the output from the first block after a release, sample by sample, against the
// bound of the window each sample falls in.
class ReleaseFollower
{
public:
    ReleaseFollower (double sampleRate, float compressedPeakBeforeBypass)
        : rate (sampleRate), compressedPeak (compressedPeakBeforeBypass)
    {
    }

    // Checks the next block of the output's first `channels` channels.
    ::testing::AssertionResult check (const juce::AudioBuffer<float>& output, int channels)
    {
        for (int i = 0; i < output.getNumSamples(); ++i, ++position)
        {
            float level = 0.0f;

            for (int c = 0; c < channels; ++c)
                level = std::max (level, std::abs (output.getSample (c, i)));

            const double seconds = position / rate;
            int w = 0;

            while (w < numReleaseWindows - 1 && seconds >= releaseWindows[w].until)
                ++w;

            const float overDb = juce::Decibels::gainToDecibels (level / compressedPeak, -1000.0f);
            loudestDb[w] = std::max (loudestDb[w], overDb);

            if (! (overDb <= releaseWindows[w].boundDb))
                return ::testing::AssertionFailure() << "sample " << position << " after the release (" << releaseWindows[w].name
                                                     << ") is " << overDb << " dB over the compressed peak " << compressedPeak
                                                     << " before the bypass; the bound is " << releaseWindows[w].boundDb << " dB";
        }

        return ::testing::AssertionSuccess();
    }

    // The loudest sample of each window so far, in dB over the compressed peak.
    float loudestDb[numReleaseWindows] = { -1000.0f, -1000.0f, -1000.0f };

private:
    double rate;
    float compressedPeak;
    int position = 0;
};
} // namespace brask::testing
