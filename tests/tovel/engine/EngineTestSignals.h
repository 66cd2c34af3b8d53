#pragma once

// Test signals and small drivers shared by the engine tests.

#include "engine/OpticalCompressorCore.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tovel::testing
{
inline constexpr double pi = 3.14159265358979323846;

// Sample n of a named test signal at rate fs.
using Signal = std::function<float (int n, double fs)>;

inline Signal sine (double frequency, float amplitude)
{
    return [=] (int n, double fs) { return amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * n / fs)); };
}

inline Signal dc (float value)
{
    return [=] (int, double) { return value; };
}

inline Signal silence()
{
    return [] (int, double) { return 0.0f; };
}

// One full-scale impulse every 'period' samples.
inline Signal impulses (float amplitude, int period)
{
    return [=] (int n, double) { return n % period == 0 ? amplitude : 0.0f; };
}

// Deterministic white noise in -amplitude..amplitude.
inline Signal noise (float amplitude, std::uint32_t seed = 12345u)
{
    auto state = std::make_shared<std::uint32_t> (seed);
    return [=] (int, double) {
        *state = *state * 1664525u + 1013904223u;
        return amplitude * (static_cast<float> (*state >> 8) / 8388608.0f - 1.0f);
    };
}

// A tone switched on for 'onSeconds' and off for 'offSeconds', repeatedly.
inline Signal burstTrain (double frequency, float amplitude, double onSeconds, double offSeconds)
{
    return [=] (int n, double fs) {
        const double t = n / fs;
        const double phase = std::fmod (t, onSeconds + offSeconds);
        return phase < onSeconds ? amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * t)) : 0.0f;
    };
}

// Runs a prepared core over 'numSamples' of a signal on every channel, in blocks, and
// returns the output of channel 0.
inline std::vector<float> runCore (OpticalCompressorCore& core, const CoreControls& controls, const Signal& signal,
                                   int numSamples, int blockSize = 256, int startSample = 0)
{
    std::vector<float> out;
    out.reserve (static_cast<size_t> (numSamples));
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    float* channels[2] = { left.data(), right.data() };

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            const float x = signal (startSample + start + i, core.sampleRate);
            left[static_cast<size_t> (i)] = x;
            right[static_cast<size_t> (i)] = x;
        }

        core.processCoreBlock (channels, core.numChannels, n, controls);
        out.insert (out.end(), left.begin(), left.begin() + n);
    }

    return out;
}

inline CoreControls controlsFor (float peak, float gain, bool limit = false, float emphasis = 0.0f, float mix = 100.0f)
{
    CoreControls c;
    c.peakReduction = peak;
    c.gain = gain;
    c.limitMode = limit;
    c.emphasis = emphasis;
    c.mix = mix;
    return c;
}
} // namespace tovel::testing
