#pragma once

#include "ProgramMaterial.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// What every benchmark of the suite shares: the formats it runs in, looped programme
// sources, and the names the report script matches engines and references by.
namespace brask::bench
{
struct Format
{
    double sampleRate;
    int blockSize;
    int channels;
};

// 44.1, 48 and 96 kHz; blocks of 32 and 512 samples; mono and stereo.
inline std::vector<Format> allFormats()
{
    std::vector<Format> formats;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 32, 512 })
            for (const int channels : { 1, 2 })
                formats.push_back ({ rate, block, channels });

    return formats;
}

// "<rate>/<block>/<mono|stereo>", the part of a benchmark name the report groups by.
inline std::string formatName (const Format& format)
{
    return std::to_string (static_cast<int> (format.sampleRate)) + "/" + std::to_string (format.blockSize) + "/"
         + (format.channels == 1 ? "mono" : "stereo");
}

// A programme loop the benchmarks read block after block.
struct Source
{
    std::vector<std::vector<float>> channels;
    int length = 0;
    int position = 0;

    // `channelCount` channels of `seconds` of programme at `peak` (0 gives silence), or of
    // the sidechain burst train when `bursts` is set.
    static Source make (const Format& format, int channelCount, double seconds, float peak, bool bursts = false)
    {
        Source source;
        source.length = static_cast<int> (format.sampleRate * seconds);

        for (int c = 0; c < channelCount; ++c)
            source.channels.push_back (bursts ? material::burstTrain (format.sampleRate, source.length, peak)
                                              : material::programme (format.sampleRate, source.length, c, peak));

        return source;
    }

    // Copies the next n samples of every channel to the destinations and advances; a block
    // that would run past the end starts the loop again.
    void copyNext (float* const* destinations, int n)
    {
        if (position + n > length)
            position = 0;

        for (size_t c = 0; c < channels.size(); ++c)
            std::copy_n (channels[c].data() + position, n, destinations[c]);

        position += n;
    }
};

// Reports the cost per frame (one sample of every channel) in seconds, which the console
// shows with an "n" for nanoseconds.
inline void reportFrames (benchmark::State& state, int blockSize)
{
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (blockSize),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace brask::bench
