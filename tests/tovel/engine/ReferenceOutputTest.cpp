// The compressor's output in each operating regime, against recordings of it.

#include "ReferenceOutput.h"

#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

namespace
{
using brask::reference::Case;
using brask::reference::setParameter;
namespace ids = tovel::ParamIDs;

// Settings of one case, with the knobs in their 0 to 100 units; apply turns them into raw
// parameter values.
struct Settings
{
    int peakReduction;
    int gain;
    bool limit;
    // Emphasis and mix are passed to setParameter as they are, without the + 1 shift used for the
    // knobs.
    float emphasis = 0.0f;
    float mix = 100.0f;
};

// Knob choices hold "Min" at index 0, so knob value v is index v + 1.
void apply (juce::AudioProcessor& p, const Settings& s)
{
    // For example, a peak reduction of 30 is sent as raw value 31.
    setParameter (p, ids::peakReduct, static_cast<float> (s.peakReduction + 1));
    setParameter (p, ids::gain, static_cast<float> (s.gain + 1));
    setParameter (p, ids::compLimit, s.limit ? 1.0f : 0.0f);
    setParameter (p, ids::emphasis, s.emphasis);
    setParameter (p, ids::mix, s.mix);
}

// The configure callback captures the Settings by value, so each Case keeps its own copy after
// make returns.
Case make (std::string name, Settings s)
{
    return { std::move (name), [s] (juce::AudioProcessor& p) { apply (p, s); } };
}

std::vector<Case> cases()
{
    std::vector<Case> list;

    // The benchmark's regimes: peak reduction 30 holds the full-scale programme between
    // about 5 and 15 dB of gain reduction.
    for (const bool limit : { false, true })
    {
        const std::string mode = limit ? "limit" : "comp";
        // Peak reduction 30 and gain 50, with emphasis 0 and mix 100 left at their defaults.
        const Settings s { 30, 50, limit };

        list.push_back (make (mode + "-compressing", s));

        auto releasing = make (mode + "-releasing", s);
        // Same settings as the compressing case, with only the case's peak field lowered to 0.01.
        releasing.peak = 0.01f;
        list.push_back (releasing);

        // Both peak fields set to zero.
        auto silence = make (mode + "-silence", s);
        silence.prerollPeak = 0.0f;
        silence.peak = 0.0f;
        list.push_back (silence);

        auto powerOff = make (mode + "-power-off", s);
        // Replaces the configure callback so that power is switched off after the knob settings
        // have been applied.
        powerOff.configure = [s] (juce::AudioProcessor& p)
        {
            apply (p, s);
            setParameter (p, ids::power, 0.0f);
        };
        list.push_back (powerOff);
    }

    // Across the controls: each setting turns parts of the colouration on or off.
    auto mono = make ("comp-mono-44100-32", { 45, 40, false });
    // This case and the next two move channel count, sample rate or block size away from the
    // defaults, so other formats are covered too.
    mono.channels = 1;
    mono.sampleRate = 44100.0;
    mono.blockSize = 32;
    list.push_back (mono);

    auto limitMono = make ("limit-mono-96000", { 70, 65, true, 30.0f });
    limitMono.channels = 1;
    limitMono.sampleRate = 96000.0;
    list.push_back (limitMono);

    auto lowGain = make ("comp-96000-pr80-gain20", { 80, 20, false });
    lowGain.sampleRate = 96000.0;
    list.push_back (lowGain);

    list.push_back (make ("comp-pr60-gain90-emphasis70-mix60", { 60, 90, false, 70.0f, 60.0f }));
    list.push_back (make ("limit-pr100-gain100", { 100, 100, true }));
    list.push_back (make ("comp-pr100-gain15", { 100, 15, false }));
    list.push_back (make ("limit-pr0-gain12", { 0, 12, true }));

    // Emphasis at 100, with both peak fields lowered to 0.1.
    auto quiet = make ("comp-quiet-pr90-gain55", { 90, 55, false, 100.0f });
    quiet.prerollPeak = 0.1f;
    quiet.peak = 0.1f;
    list.push_back (quiet);

    auto sidechain = make ("comp-sidechain", { 50, 45, false });
    sidechain.sidechain = true;
    list.push_back (sidechain);

    // Every block changes something: the knobs, the mode, emphasis, mix and power, so
    // per-block work must follow the controls.
    auto automated = make ("automated", { 30, 50, false });
    automated.blockSize = 256;
    // Called with each block's index; (block * n) % 101 + 1 keeps both knobs at raw 1 to 101,
    // never index 0. For block 1 this gives peak 14, gain 30 and emphasis 17. Limit mode is on
    // when block % 5 == 3, mix is 100 on every third block, and power goes off when block % 7 ==
    // 6.
    automated.automate = [] (juce::AudioProcessor& p, int block)
    {
        setParameter (p, ids::peakReduct, static_cast<float> (1 + (block * 13) % 101));
        setParameter (p, ids::gain, static_cast<float> (1 + (block * 29) % 101));
        setParameter (p, ids::compLimit, block % 5 == 3 ? 1.0f : 0.0f);
        setParameter (p, ids::emphasis, static_cast<float> ((block * 17) % 101));
        setParameter (p, ids::mix, block % 3 == 0 ? 100.0f : 55.0f);
        setParameter (p, ids::power, block % 7 == 6 ? 0.0f : 1.0f);
    };
    list.push_back (automated);

    return list;
}

class TovelReferenceOutput : public ::testing::TestWithParam<Case>
{
};

TEST_P (TovelReferenceOutput, MatchesTheRecording)
{
    // Each case gets a new processor; the directory of recordings comes from the
    // BRASK_REFERENCE_DIR macro.
    brask::reference::checkAgainstRecording (BRASK_REFERENCE_DIR, GetParam(), std::make_unique<TovelAudioProcessor>());
}

// Test names are the case names with '-' replaced by '_', since googletest accepts only letters,
// digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P (Regimes, TovelReferenceOutput, ::testing::ValuesIn (cases()),
                          [] (const auto& info)
                          {
                              auto name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
} // namespace
