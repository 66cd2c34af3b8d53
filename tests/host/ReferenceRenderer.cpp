// Renders audio through a plug-in's processor created directly from its shared code, the
// reference the host tests compare the VST3 bundle's output with.

#include "BlockRenderer.h"

#include <iostream>

// Supplied by the plug-in's shared code that this renderer links, so the processor is created
// without going through the VST3 bundle.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

int main (int argc, char* argv[])
{
    brask_host::RenderJob job;
    std::string inputPath, outputPath;

    // argv + 1 skips the program name, leaving the six fixed arguments and the optional
    // index=value pairs.
    if (! brask_host::fromArguments ({ argv + 1, argv + argc }, job, inputPath, outputPath))
    {
        std::cerr << "usage: " << argv[0]
                  << " input output sampleRate blockSize mainChannels sidechainChannels [index=value ...]\n";
        // Each failure stage exits with its own code, from 2 to 6, so the calling test can tell
        // which step failed.
        return 2;
    }

    brask_host::Channels input;

    // The input file holds the main channels followed by the sidechain channels, so it is read as
    // their sum.
    if (! brask_host::readChannels (inputPath, job.mainChannels + job.sidechainChannels, input))
    {
        std::cerr << "cannot read " << inputPath << "\n";
        return 3;
    }

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // The bus layout has to be applied before prepareToPlay, so the processor is prepared with the
    // widths the job asks for.
    if (! brask_host::applyLayout (*processor, job))
    {
        std::cerr << "layout refused\n";
        return 4;
    }

    processor->setRateAndBufferSizeDetails (job.sampleRate, job.blockSize);
    processor->prepareToPlay (job.sampleRate, job.blockSize);

    const auto& parameters = processor->getParameters();

    for (const auto& [index, value] : job.parameterValues)
    {
        // Indices come from the command line, so each one is checked against the processor's
        // parameter count before use.
        if (index < 0 || index >= parameters.size())
        {
            std::cerr << "no parameter " << index << "\n";
            return 5;
        }

        parameters[index]->setValueNotifyingHost (value);
    }

    const auto output = brask_host::renderInBlocks (*processor, job, input);
    processor->releaseResources();

    if (! brask_host::writeChannels (outputPath, output))
    {
        std::cerr << "cannot write " << outputPath << "\n";
        return 6;
    }

    return 0;
}
