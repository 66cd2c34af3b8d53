#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Deterministic test programme shared by the reference-output tests and the benchmarks:
// the same numbers on every machine and every run, so recorded outputs stay comparable.
namespace brask::material
{
// Full-scale programme: a bass note, two mid tones, a treble tone and white noise, under a
// slow level swing between about -20 dB and 0 dB, so dynamics processors keep moving.
// Each channel has its own noise and phases; `peak` scales the whole channel.
inline std::vector<float> programme (double sampleRate, int numSamples, int channel, float peak = 1.0f)
{
    constexpr double twoPi = 6.283185307179586;
    std::vector<float> samples (static_cast<size_t> (numSamples > 0 ? numSamples : 0));
    std::uint32_t noise = 0x9e3779b9u + 0x85ebca6bu * static_cast<std::uint32_t> (channel);
    const double phase = 0.3 * channel;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = static_cast<double> (noise & 0xFFFFFFu) / 8388607.5 - 1.0;

        const double t = static_cast<double> (i) / sampleRate;
        const double swing = 0.55 + 0.45 * std::sin (twoPi * 0.7 * t + phase);
        const double tones = 0.36 * std::sin (twoPi * 55.0 * t)
                           + 0.24 * std::sin (twoPi * 220.0 * t + phase)
                           + 0.15 * std::sin (twoPi * 1310.0 * t + 2.0 * phase)
                           + 0.08 * std::sin (twoPi * 5200.0 * t)
                           + 0.12 * white;

        samples[i] = static_cast<float> (peak * swing * tones);
    }

    return samples;
}

// A kick-like train for sidechains: a 60 Hz burst with a fast decay every quarter second,
// silent in between.
inline std::vector<float> burstTrain (double sampleRate, int numSamples, float peak = 1.0f)
{
    constexpr double twoPi = 6.283185307179586;
    std::vector<float> samples (static_cast<size_t> (numSamples > 0 ? numSamples : 0));
    const auto period = static_cast<size_t> (sampleRate * 0.25);

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double> (i % period) / sampleRate;
        samples[i] = static_cast<float> (peak * std::exp (-t / 0.03) * std::sin (twoPi * 60.0 * t));
    }

    return samples;
}
} // namespace brask::material
