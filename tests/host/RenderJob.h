#pragma once

// What the host tests ask a reference renderer to do, and the files they exchange.
// Plain C++ on purpose: the host tests and the renderers link different copies of JUCE.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace brask_host
{
// Channel-major audio: channels x samples.
using Channels = std::vector<std::vector<float>>;

struct RenderJob
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    int mainChannels = 2;
    int sidechainChannels = 0; // 0 leaves the sidechain bus disabled
    std::vector<std::pair<int, float>> parameterValues; // parameter index, normalised value
};

// Arguments: input output sampleRate blockSize mainChannels sidechainChannels [index=value ...].
// Values travel as hexadecimal floats, so they arrive bit for bit.
inline std::vector<std::string> toArguments (const RenderJob& job, const std::string& inputPath, const std::string& outputPath)
{
    std::vector<std::string> args { inputPath, outputPath, std::to_string (job.sampleRate), std::to_string (job.blockSize),
                                    std::to_string (job.mainChannels), std::to_string (job.sidechainChannels) };

    for (const auto& [index, value] : job.parameterValues)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%d=%a", index, static_cast<double> (value));
        args.emplace_back (text);
    }

    return args;
}

inline bool fromArguments (const std::vector<std::string>& args, RenderJob& job, std::string& inputPath, std::string& outputPath)
{
    if (args.size() < 6)
        return false;

    inputPath = args[0];
    outputPath = args[1];
    job.sampleRate = std::strtod (args[2].c_str(), nullptr);
    job.blockSize = std::atoi (args[3].c_str());
    job.mainChannels = std::atoi (args[4].c_str());
    job.sidechainChannels = std::atoi (args[5].c_str());
    job.parameterValues.clear();

    for (size_t i = 6; i < args.size(); ++i)
    {
        const auto equals = args[i].find ('=');

        if (equals == std::string::npos)
            return false;

        job.parameterValues.emplace_back (std::atoi (args[i].substr (0, equals).c_str()),
                                          static_cast<float> (std::strtod (args[i].c_str() + equals + 1, nullptr)));
    }

    return job.sampleRate > 0.0 && job.blockSize > 0 && job.mainChannels > 0 && job.sidechainChannels >= 0;
}

// Raw native floats, one channel after the other.
inline bool writeChannels (const std::string& path, const Channels& channels)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
        return false;

    bool ok = true;

    for (const auto& channel : channels)
        ok = ok && std::fwrite (channel.data(), sizeof (float), channel.size(), file) == channel.size();

    return std::fclose (file) == 0 && ok;
}

inline bool readChannels (const std::string& path, int channelCount, Channels& channels)
{
    std::FILE* file = std::fopen (path.c_str(), "rb");

    if (file == nullptr || channelCount <= 0)
    {
        if (file != nullptr)
            std::fclose (file);

        return false;
    }

    std::vector<float> all;
    float chunk[4096];
    size_t got;

    while ((got = std::fread (chunk, sizeof (float), 4096, file)) > 0)
        all.insert (all.end(), chunk, chunk + got);

    std::fclose (file);

    if (all.size() % static_cast<size_t> (channelCount) != 0)
        return false;

    const size_t length = all.size() / static_cast<size_t> (channelCount);
    channels.assign (static_cast<size_t> (channelCount), {});

    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].assign (all.begin() + static_cast<std::ptrdiff_t> (c * length),
                            all.begin() + static_cast<std::ptrdiff_t> ((c + 1) * length));

    return true;
}
} // namespace brask_host
