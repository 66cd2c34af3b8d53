// What a host sees of each built bundle: identity, buses, parameters and state.

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <gtest/gtest.h>

using brask_host::PluginUnderTest;

namespace
{
class HostView : public testing::TestWithParam<PluginUnderTest>
{
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void. A failed load is recorded and null is returned, and each caller then ASSERTs on
    // it.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto instance = brask_host::loadBundle (GetParam().bundlePath);
        EXPECT_NE (instance, nullptr) << "cannot load " << GetParam().bundlePath;
        return instance;
    }
};

// The key becomes the suffix of each instantiated test name, so it must contain only characters
// that gtest allows in names.
std::string pluginName (const testing::TestParamInfo<PluginUnderTest>& info)
{
    return info.param.key;
}
} // namespace

TEST_P (HostView, Identity)
{
    const auto& expected = GetParam();
    // The description is read from the bundle without creating an instance, and the instance is
    // then loaded separately so both views can be checked.
    const auto description = brask_host::describeBundle (expected.bundlePath);
    ASSERT_NE (description, nullptr) << expected.bundlePath;

    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, expected.name);
    EXPECT_EQ (description->manufacturerName, expected.vendor);
    EXPECT_EQ (description->version, expected.version);
    EXPECT_EQ (description->category, expected.category);
    EXPECT_FALSE (description->isInstrument);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), expected.name);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (instance->hasEditor());

    // One program, with a name: VST3 validators reject unnamed programs.
    EXPECT_EQ (brask_host::readPublishedProgramNames (*instance), juce::StringArray { "Default" });
}

TEST_P (HostView, BusesAndAcceptedLayouts)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");

    // Stereo in and out; the sidechain is stereo but off until the host enables it.
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (instance->getBus (true, 1)->isEnabled());
    EXPECT_EQ (instance->getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();

    // The two inputs of each case are the main bus and the sidechain. Main input and output must
    // have the same width, while the sidechain may be off, mono or stereo whatever the main width.
    // An LCR sidechain or a 5.1 main bus is refused.
    struct Case { juce::AudioChannelSet in, sidechain, out; bool accepted; };
    const Case cases[] = {
        { stereo, off, stereo, true },  { stereo, stereo, stereo, true }, { stereo, mono, stereo, true },
        { mono, off, mono, true },      { mono, mono, mono, true },       { mono, stereo, mono, true },
        { mono, off, stereo, false },   { stereo, off, mono, false },
        { stereo, juce::AudioChannelSet::createLCR(), stereo, false },
        { juce::AudioChannelSet::create5point1(), off, juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        // Each layout holds two inputs and one output, to match the bus counts asserted above.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.in, c.sidechain };
        layout.outputBuses = { c.out };
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " / " << c.sidechain.getDescription() << " / " << c.out.getDescription();
    }
}

TEST_P (HostView, ParametersInOrderWithNamesDefaultsAndTexts)
{
    const auto& expected = GetParam();
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The processor's own parameters come first; JUCE's VST3 wrapper appends the host's
    // bypass.
    const auto& parameters = instance->getParameters();
    const auto ownCount = static_cast<int> (expected.parameters.size());
    ASSERT_EQ (parameters.size(), ownCount + 1);
    // The host's bypass is expected to sit directly after the processor's own parameters and to be
    // the one the instance reports as its bypass.
    EXPECT_EQ (parameters[ownCount]->getName (64), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), parameters[ownCount]);

    for (int i = 0; i < ownCount; ++i)
    {
        const auto& e = expected.parameters[static_cast<size_t> (i)];
        const auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (64), e.name) << i;
        // A fresh instance must both declare and currently sit at its default, so the default text
        // is checked against both.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), e.defaultText) << e.name;
        EXPECT_EQ (parameter->getText (parameter->getValue(), 64), e.defaultText) << e.name;
        EXPECT_EQ (parameter->getLabel(), e.label) << e.name;
        EXPECT_TRUE (parameter->isAutomatable()) << e.name;
    }

    // Each text entry indexes the host's parameter list directly and shows its normalised value
    // without changing the parameter.
    for (const auto& t : expected.texts)
        EXPECT_EQ (parameters[t.index]->getText (t.normalised, 64), t.text)
            << expected.parameters[static_cast<size_t> (t.index)].name << " at " << t.normalised;

    for (const auto& t : expected.typed)
    {
        const auto* parameter = parameters[t.index];
        // Converting typed text to a value and back shows what a host would display after the user
        // entered it, including clamping and rejected input.
        EXPECT_EQ (parameter->getText (parameter->getValueForText (t.typed), 64), t.shown)
            << expected.parameters[static_cast<size_t> (t.index)].name << " typed " << t.typed;
    }
}

TEST_P (HostView, StateSavedByOneInstanceRestoresIntoAFreshOne)
{
    const auto& expected = GetParam();
    const auto saved = load();
    ASSERT_NE (saved, nullptr);

    // Uses setValue rather than setValueNotifyingHost, so only the parameter value changes before
    // the state is saved.
    for (const auto& [index, value] : expected.stateChanges)
        saved->getParameters()[index]->setValue (value);

    juce::MemoryBlock block;
    saved->getStateInformation (block);
    // An empty state block would make the restore check pass vacuously, so the test stops here if
    // nothing was saved.
    ASSERT_GT (block.getSize(), 0u);

    const auto restored = load();
    ASSERT_NE (restored, nullptr);
    // The second instance has never been touched, so every value it ends up with must come from
    // the saved block.
    restored->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // The plug-in snaps each value to its parameter's step, so the restored value may
    // differ from the one the host set by less than a step.
    for (int i = 0; i < static_cast<int> (expected.parameters.size()); ++i)
    {
        const auto* before = saved->getParameters()[i];
        const auto* after = restored->getParameters()[i];
        EXPECT_NEAR (after->getValue(), before->getValue(), 0.005f) << expected.parameters[static_cast<size_t> (i)].name;
        EXPECT_EQ (after->getText (after->getValue(), 64), before->getText (before->getValue(), 64))
            << expected.parameters[static_cast<size_t> (i)].name;
    }

    // Every changed parameter really moved off its default.
    for (const auto& [index, value] : expected.stateChanges)
    {
        const auto* parameter = restored->getParameters()[index];
        EXPECT_NE (parameter->getText (parameter->getValue(), 64), expected.parameters[static_cast<size_t> (index)].defaultText)
            << expected.parameters[static_cast<size_t> (index)].name;
    }
}

// Runs each HostView test once per entry of pluginsUnderTest, with each case named by its key.
INSTANTIATE_TEST_SUITE_P (Bundles, HostView, testing::ValuesIn (brask_host::pluginsUnderTest()), pluginName);
