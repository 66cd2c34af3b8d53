// Audio processed through the VST3 boundary must equal, sample for sample, what the same
// processor gives when driven directly. The direct output comes from the plug-in's
// reference renderer, a separate executable linked with the plug-in's shared code: one
// process cannot hold that code and this host's own copy of JUCE at once.

#include "BlockRenderer.h"
#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <gtest/gtest.h>

using brask_host::Channels;

namespace
{
struct AudioCase
{
    const brask_host::PluginUnderTest* plugin;
    const brask_host::AudioScenario* scenario;
};

// Lets googletest print a case by its plug-in key and scenario name in failure messages.
void PrintTo (const AudioCase& c, std::ostream* os)
{
    *os << c.plugin->key << " " << c.scenario->name;
}

std::vector<AudioCase> audioCases()
{
    std::vector<AudioCase> cases;

    // Only plug-ins that name a reference renderer get cases, one for each of their scenarios, so
    // a plug-in with an empty renderer path is never compared.
    for (const auto& plugin : brask_host::pluginsUnderTest())
        if (! plugin.rendererPath.empty())
            for (const auto& scenario : plugin.scenarios)
                cases.push_back ({ &plugin, &scenario });

    return cases;
}

std::string caseName (const testing::TestParamInfo<AudioCase>& info)
{
    // Gives each test a readable name such as key_scenario.
    return std::string (info.param.plugin->key) + "_" + info.param.scenario->name;
}

// Half a second of noise bursts: loud and quiet stretches that open and close an
// expander, with the sidechain channels bursting on a different rhythm.
Channels makeInput (const brask_host::RenderJob& job)
{
    // Half a second: at 48000 Hz this is 24000 samples for every channel, main and sidechain
    // alike.
    const int length = static_cast<int> (job.sampleRate / 2);
    const int channels = job.mainChannels + job.sidechainChannels;
    Channels input (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
    // A fixed seed makes the input the same on every run; both renderers then take this one
    // Channels value.
    juce::Random random (1234);

    for (int c = 0; c < channels; ++c)
    {
        const bool sidechain = c >= job.mainChannels;
        // Main channels switch every 0.11 s and sidechain channels every 0.07 s, which is 5280 and
        // 3360 samples at 48000 Hz.
        const int period = static_cast<int> (job.sampleRate * (sidechain ? 0.07 : 0.11));

        for (int i = 0; i < length; ++i)
        {
            // Even-numbered periods are loud: at 48000 Hz, main samples 0 to 5279 are loud and
            // 5280 to 10559 are quiet.
            const bool loud = ((i / period) % 2) == 0;
            const float level = loud ? (sidechain ? 0.7f : 0.5f) : 0.003f;
            // Uniform noise in [-level, level), where level is 0.5 or 0.7 when loud and 0.003 when
            // quiet.
            input[static_cast<size_t> (c)][static_cast<size_t> (i)] = level * (2.0f * random.nextFloat() - 1.0f);
        }
    }

    return input;
}

Channels renderDirectly (const std::string& rendererPath, const brask_host::RenderJob& job, const Channels& input)
{
    // Each JUCE TemporaryFile deletes its file when it goes out of scope, so the files last only
    // as long as this call.
    const juce::TemporaryFile inputFile (".f32");
    const juce::TemporaryFile outputFile (".f32");

    if (! brask_host::writeChannels (inputFile.getFile().getFullPathName().toStdString(), input))
    {
        ADD_FAILURE() << "cannot write the renderer's input";
        return {};
    }

    juce::StringArray command { juce::String (rendererPath) };

    for (const auto& arg : brask_host::toArguments (job, inputFile.getFile().getFullPathName().toStdString(),
                                                    outputFile.getFile().getFullPathName().toStdString()))
        command.add (arg);

    juce::ChildProcess renderer;

    if (! renderer.start (command))
    {
        ADD_FAILURE() << "cannot start " << rendererPath;
        return {};
    }

    // The renderer's messages are kept so that a failing exit code can be reported along with
    // them.
    const auto messages = renderer.readAllProcessOutput();
    renderer.waitForProcessToFinish (60000);

    if (renderer.getExitCode() != 0)
    {
        ADD_FAILURE() << "renderer failed (" << renderer.getExitCode() << "): " << messages;
        return {};
    }

    Channels output;

    // Only the main channels are read back; the sidechain is input alone.
    if (! brask_host::readChannels (outputFile.getFile().getFullPathName().toStdString(), job.mainChannels, output))
        ADD_FAILURE() << "cannot read the renderer's output";

    return output;
}

Channels renderThroughVst3 (const std::string& bundlePath, const brask_host::RenderJob& job, const Channels& input)
{
    auto instance = brask_host::loadBundle (bundlePath, job.sampleRate, job.blockSize);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot load " << bundlePath;
        return {};
    }

    if (! brask_host::applyLayout (*instance, job))
    {
        ADD_FAILURE() << "the bundle refused the layout";
        return {};
    }

    // The instance is prepared before the job's parameters are set, each one by its index in the
    // instance's parameter list.
    instance->prepareToPlay (job.sampleRate, job.blockSize);

    for (const auto& [index, value] : job.parameterValues)
        instance->getParameters()[index]->setValue (value);

    auto output = brask_host::renderInBlocks (*instance, job, input);
    instance->releaseResources();
    return output;
}

class AudioThroughVst3 : public testing::TestWithParam<AudioCase>
{
};
} // namespace

TEST_P (AudioThroughVst3, EqualsTheProcessorDrivenDirectly)
{
    const auto& plugin = *GetParam().plugin;
    const auto& job = GetParam().scenario->job;
    const auto input = makeInput (job);

    const auto direct = renderDirectly (plugin.rendererPath, job, input);
    const auto hosted = renderThroughVst3 (plugin.bundlePath, job, input);

    // Every failure path above returns no channels, so these assertions stop the test rather than
    // comparing empty outputs.
    ASSERT_EQ (direct.size(), static_cast<size_t> (job.mainChannels));
    ASSERT_EQ (hosted.size(), direct.size());

    double energy = 0.0;

    for (size_t c = 0; c < direct.size(); ++c)
    {
        ASSERT_EQ (hosted[c].size(), direct[c].size());

        for (size_t i = 0; i < direct[c].size(); ++i)
        {
            // Exact equality with no tolerance: each sample must match bit for bit in value.
            ASSERT_EQ (hosted[c][i], direct[c][i]) << "channel " << c << ", sample " << i;
            energy += double (direct[c][i]) * direct[c][i];
        }
    }

    // Guard against comparing two silent outputs.
    EXPECT_GT (energy, 1.0);
}

// Bundles whose audio is not compared yet leave this suite empty for them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (AudioThroughVst3);
// audioCases runs when the suite is instantiated, giving one test for each pair of plug-in and
// scenario.
INSTANTIATE_TEST_SUITE_P (Bundles, AudioThroughVst3, testing::ValuesIn (audioCases()), caseName);
