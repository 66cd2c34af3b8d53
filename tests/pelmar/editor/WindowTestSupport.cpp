/*
 * Test helpers for driving the plugin editor without a host. A global gtest environment keeps
 * JUCE's GUI side initialised for the whole run, and pumpMessages steps the Linux message queue
 * until a deadline. OpenEditor owns or borrows a processor and holds its editor. The find
 * functions search the editor's direct children by text, name, type or click interception; when
 * nothing matches they record a failure and throw. HostRecorder counts, by parameter index, the
 * changes and gestures the processor reports, and mouseEventFor builds a synthetic event on the
 * main mouse source.
 */
#include "WindowTestSupport.h"

#include "editor/AboutPanel.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

namespace juce
{
// The Linux message loop's single step, which JUCE keeps internal; tests pump the loop
// with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace windowtest
{
namespace
{
// Components, fonts and mouse sources need JUCE's GUI side for the whole run.
class WindowTestEnvironment : public ::testing::Environment
{
public:
    // The initialiser lives from before the first test until after the last, so every test shares
    // one GUI setup.
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// The variable exists only so the call runs during static initialisation; gtest takes ownership of
// the environment.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new WindowTestEnvironment);

// Only direct children are searched, and the first match in child order wins.
template <typename Type, typename Predicate>
Type& findChild (juce::Component& parent, Predicate&& matches, const char* what)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            if (matches (*typed))
                return *typed;

    // ADD_FAILURE records which child was wanted. The throw then ends the test, since there is no
    // object to return a reference to.
    ADD_FAILURE() << "no child " << what;
    throw std::runtime_error (what);
}

// The two readout labels are the only children that let clicks through.
std::vector<juce::Label*> readoutLabels (juce::Component& editor)
{
    std::vector<juce::Label*> labels;

    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            // Only the first flag is checked, so a label that takes clicks on itself is left out.
            bool interceptsSelf = false, interceptsChildren = false;
            label->getInterceptsMouseClicks (interceptsSelf, interceptsChildren);

            if (! interceptsSelf)
                labels.push_back (label);
        }

    return labels;
}
} // namespace

// Time is checked only between messages, so one long message can overrun the deadline. When the
// queue is empty, the 1 ms sleep keeps the loop from spinning.
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// ownedProcessor is declared before processor, so it is already constructed when get() runs here.
OpenEditor::OpenEditor()
    : ownedProcessor (std::make_unique<NewProjectAudioProcessor>()),
      processor (ownedProcessor.get())
{
    reopen();
}

// ownedProcessor stays empty, so the caller keeps ownership and must outlive this object.
OpenEditor::OpenEditor (NewProjectAudioProcessor& existingProcessor)
    : processor (&existingProcessor)
{
    reopen();
}

void OpenEditor::reopen()
{
    // Destroying the old editor first means the processor never has two editors alive at once.
    editor.reset();
    // The cast yields null if createEditor returns another type; EXPECT_NE records that without
    // stopping the test.
    editor.reset (dynamic_cast<NewProjectAudioProcessorEditor*> (processor->createEditor()));
    EXPECT_NE (editor, nullptr);
}

float OpenEditor::raw (const char* parameterID) const
{
    // Gives the plain value the processor reads, not the 0..1 form, and assumes the ID exists.
    return processor->parameters.getRawParameterValue (parameterID)->load();
}

void OpenEditor::setParameter (const char* parameterID, float plainValue)
{
    auto* parameter = processor->parameters.getParameter (parameterID);
    // The plain value is normalised first, and the host-notifying setter reaches any listener,
    // including HostRecorder.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::ToggleButton& findToggle (juce::Component& editor, const juce::String& text)
{
    // The UTF-8 pointer only lives as long as text, which outlives the search and its failure
    // message.
    return findChild<juce::ToggleButton> (editor, [&] (juce::ToggleButton& b) { return b.getButtonText() == text; },
                                          text.toRawUTF8());
}

juce::Slider& findSlider (juce::Component& editor, const juce::String& name)
{
    return findChild<juce::Slider> (editor, [&] (juce::Slider& s) { return s.getName() == name; }, name.toRawUTF8());
}

juce::Button& findSettingsButton (juce::Component& editor)
{
    return findChild<juce::Button> (editor, [] (juce::Button& b) { return b.getName() == "Settings"; }, "Settings");
}

juce::Component& findAboutPanel (juce::Component& editor)
{
    using AboutPanel = NewProjectAudioProcessorEditor::AboutPanel;
    // Matched by dynamic type, since the panel is found by neither name nor text.
    return findChild<juce::Component> (editor, [] (juce::Component& c) { return dynamic_cast<AboutPanel*> (&c) != nullptr; },
                                       "AboutPanel");
}

juce::Label& findOutputValueLabel (juce::Component& editor)
{
    // The magnitude label is the wider of the two.
    auto labels = readoutLabels (editor);
    // Only an expectation: with fewer than two labels, at() throws below.
    EXPECT_EQ (labels.size(), 2u);
    // On equal widths this returns labels[1] and findOutputSignLabel returns labels[0], so the two
    // never return the same label.
    return labels.at (0)->getWidth() > labels.at (1)->getWidth() ? *labels.at (0) : *labels.at (1);
}

juce::Label& findOutputSignLabel (juce::Component& editor)
{
    auto labels = readoutLabels (editor);
    EXPECT_EQ (labels.size(), 2u);
    return labels.at (0)->getWidth() > labels.at (1)->getWidth() ? *labels.at (1) : *labels.at (0);
}

//==============================================================================
HostRecorder::HostRecorder (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch)
{
    // Sizing the vectors before registering keeps the first callback's index in range.
    clear();
    processor.addListener (this);
}

HostRecorder::~HostRecorder()
{
    processor.removeListener (this);
}

void HostRecorder::clear()
{
    // -1 marks "never changed", since reported values are normalised to 0..1.
    const auto n = (size_t) processor.getParameters().size();
    changeCounts.assign (n, 0);
    beginCounts.assign (n, 0);
    endCounts.assign (n, 0);
    lastValues.assign (n, -1.0f);
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // at() throws on an index outside the count taken in clear().
    ++changeCounts.at ((size_t) index);
    lastValues.at ((size_t) index) = newValue;
}

void HostRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    ++beginCounts.at ((size_t) index);
}

void HostRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    ++endCounts.at ((size_t) index);
}

int HostRecorder::changes (int index) const { return changeCounts.at ((size_t) index); }
int HostRecorder::begins (int index) const { return beginCounts.at ((size_t) index); }
int HostRecorder::ends (int index) const { return endCounts.at ((size_t) index); }
float HostRecorder::lastValue (int index) const { return lastValues.at ((size_t) index); }

int HostRecorder::totalChanges() const
{
    int total = 0;

    // Gesture begins and ends are not included.
    for (auto c : changeCounts)
        total += c;

    return total;
}

int parameterIndex (NewProjectAudioProcessor& processor, const char* parameterID)
{
    // Gives the index that HostRecorder's queries take.
    return processor.parameters.getParameter (parameterID)->getParameterIndex();
}

juce::MouseEvent mouseEventFor (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods, int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    // Both the event component and the originator are the target. The mouse-down position and time
    // equal the event's, and the last argument says there was no drag.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, numberOfClicks, false };
}
} // namespace windowtest
