// The expander's output in each operating regime, against recordings of it.

#include "ReferenceOutput.h"

#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

namespace
{
using brask::reference::Case;
using brask::reference::setParameter;
namespace ids = pelmar::ParamIDs;

// The programme's level swing takes the detector above and below -6 dB, so the gain
// keeps moving through the knee.
void expander (juce::AudioProcessor& p)
{
    setParameter (p, ids::threshold, -6.0f);
    setParameter (p, ids::range, 30.0f);
    setParameter (p, ids::output, 0.0f);
    setParameter (p, ids::highPass, 60.0f);
    setParameter (p, ids::lowPass, 8000.0f);
    setParameter (p, ids::release, 1.0f);
}

Case withSwitch (std::string name, const char* id, float value)
{
    return { std::move (name), [id, value] (juce::AudioProcessor& p)
             {
                 expander (p);
                 setParameter (p, id, value);
             } };
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back ({ "expanding", expander });
    list.push_back (withSwitch ("ducking", ids::ducking, 1.0f));
    list.push_back (withSwitch ("listen", ids::listen, 1.0f));
    list.push_back (withSwitch ("delay-20ms", ids::delay, 20.0f));

    auto external = withSwitch ("external-sidechain", ids::source, 1.0f);
    external.sidechain = true;
    list.push_back (external);

    // Mono, short blocks, another rate, the slow release and 12 dB of output gain.
    Case mono { "mono-44100-32-slow", [] (juce::AudioProcessor& p)
                {
                    expander (p);
                    setParameter (p, ids::release, 2.0f);
                    setParameter (p, ids::output, 12.0f);
                } };
    mono.sampleRate = 44100.0;
    mono.blockSize = 32;
    mono.channels = 1;
    list.push_back (mono);

    // 96 kHz with the widest range, the fast release and a wide-open detector band.
    Case deep { "96000-range60-fast", [] (juce::AudioProcessor& p)
                {
                    expander (p);
                    setParameter (p, ids::threshold, -20.0f);
                    setParameter (p, ids::range, 60.0f);
                    setParameter (p, ids::release, 0.0f);
                    setParameter (p, ids::highPass, 20.0f);
                    setParameter (p, ids::lowPass, 20000.0f);
                } };
    deep.sampleRate = 96000.0;
    list.push_back (deep);

    // Every block changes something: threshold and filters move, and listen, bypass,
    // ducking and the delay switch in turn, so per-block work must follow the controls.
    Case automated { "automated", expander };
    automated.blockSize = 256;
    automated.automate = [] (juce::AudioProcessor& p, int block)
    {
        setParameter (p, ids::threshold, -30.0f + static_cast<float> (block % 7) * 4.0f);
        setParameter (p, ids::highPass, 40.0f + static_cast<float> (block % 5) * 90.0f);
        setParameter (p, ids::lowPass, 2000.0f + static_cast<float> (block % 3) * 5000.0f);
        setParameter (p, ids::listen, block % 4 == 1 ? 1.0f : 0.0f);
        setParameter (p, ids::bypass, block % 4 == 2 ? 1.0f : 0.0f);
        setParameter (p, ids::ducking, block % 6 >= 3 ? 1.0f : 0.0f);
        setParameter (p, ids::delay, static_cast<float> (block % 4) * 5.0f);
    };
    list.push_back (automated);

    // Silence after the programme: the gate closes onto the floor of the detector.
    Case closing { "closing-on-silence", expander };
    closing.peak = 0.0f;
    list.push_back (closing);

    return list;
}

class PelmarReferenceOutput : public ::testing::TestWithParam<Case>
{
};

TEST_P (PelmarReferenceOutput, MatchesTheRecording)
{
    brask::reference::checkAgainstRecording (BRASK_REFERENCE_DIR, GetParam(), std::make_unique<NewProjectAudioProcessor>());
}

INSTANTIATE_TEST_SUITE_P (Regimes, PelmarReferenceOutput, ::testing::ValuesIn (cases()),
                          [] (const auto& info)
                          {
                              auto name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
} // namespace
