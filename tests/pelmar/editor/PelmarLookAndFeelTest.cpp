#include "editor/PelmarLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr float knobStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEnd = 2.75f * juce::MathConstants<float>::pi;

juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
}
} // namespace

TEST (PelmarLookAndFeel, EveryDrawingRunsAtZeroTinyAndLargeSizes)
{
    PelmarLookAndFeel laf;
    const juce::Point<int> sizes[] = { { 0, 0 }, { 3, 2 }, { 1400, 900 } };

    for (auto size : sizes)
    {
        const auto w = size.x, h = size.y;
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        auto image = canvas (w, h);
        juce::Graphics g (image);

        for (auto* name : { "output", "delay", "lowPass", "highPass", "" })
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setName (name);
            knob.setSize (w, h);
            for (auto proportion : { 0.0f, 0.5f, 1.0f })
                laf.drawRotarySlider (g, 0, 0, w, h, proportion, knobStart, knobEnd, knob);

            juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
            bar.setName (name);
            bar.setSize (w, h);
            laf.drawLinearSlider (g, 0, 0, w, h, (float) w / 2.0f, 0.0f, (float) w, juce::Slider::LinearBar, bar);
            laf.drawLinearSlider (g, 0, 0, w, h, (float) w / 2.0f, 0.0f, (float) w, juce::Slider::LinearHorizontal, bar);
            laf.getSliderLayout (bar);
            std::unique_ptr<juce::Label> (laf.createSliderTextBox (bar));
        }

        for (auto* text : { "Particle Effect", "BYPASS", "DUCK", "FAST", "" })
        {
            juce::ToggleButton button (text);
            button.setSize (w, h);
            for (auto on : { false, true })
            {
                button.setToggleState (on, juce::dontSendNotification);
                laf.drawToggleButton (g, button, false, false);
                laf.drawToggleButton (g, button, true, false);
                laf.drawToggleButton (g, button, true, true);
            }
        }

        juce::ComboBox combo;
        combo.setSize (w, h);
        laf.drawComboBox (g, w, h, false, 0, 0, w, h, combo);
    }
}

TEST (PelmarLookAndFeel, SwitchLampColourFollowsTheButtonText)
{
    PelmarLookAndFeel laf;
    enum class Lamp { off, red, amber, green };
    struct Case { const char* text; bool on; Lamp lamp; };
    const Case cases[] = {
        { "BYPASS", true, Lamp::red },   { "Bypass", true, Lamp::red },  { "DUCK", true, Lamp::amber },
        { "LISTEN", true, Lamp::green }, { "FAST", true, Lamp::green },  { "BYPASS", false, Lamp::off },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton button (c.text);
        button.setSize (110, 40);
        button.setToggleState (c.on, juce::dontSendNotification);
        auto image = canvas (110, 40);
        {
            juce::Graphics g (image);
            laf.drawToggleButton (g, button, false, false);
        }

        // The lamp bar runs along the top of the pill, left of the centred text.
        const auto px = image.getPixelAt (14, 5);
        const int r = px.getRed(), gr = px.getGreen(), b = px.getBlue();
        const auto lamp = juce::jmax (r, gr, b) < 90 ? Lamp::off
                        : r > gr + 60 ? Lamp::red
                        : r > b + 60 && gr > b + 40 ? Lamp::amber
                        : gr > r + 40 ? Lamp::green
                                      : Lamp::off;
        EXPECT_EQ ((int) lamp, (int) c.lamp) << c.text << (c.on ? " on " : " off ") << px.toDisplayString (true);
    }
}

TEST (PelmarLookAndFeel, OnlyTheTwoFilterSlidersGetTheBarLayoutAndStyledTextBox)
{
    PelmarLookAndFeel laf;
    struct Case { const char* name; bool filter; };

    for (const auto& c : { Case { "highPass", true }, Case { "lowPass", true }, Case { "HighPass", false },
                           Case { "lowPass2", false }, Case { "delay", false } })
    {
        juce::Slider slider (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
        slider.setName (c.name);
        slider.setSize (256, 44);

        const auto layout = laf.getSliderLayout (slider);
        const std::unique_ptr<juce::Label> box (laf.createSliderTextBox (slider));
        const auto font = box->getFont();

        if (c.filter)
        {
            EXPECT_EQ (layout.sliderBounds, slider.getLocalBounds()) << c.name;
            EXPECT_EQ (layout.textBoxBounds, slider.getLocalBounds().reduced (2)) << c.name;
            EXPECT_FLOAT_EQ (font.getHeight(), 12.5f) << c.name;
            EXPECT_TRUE (font.isBold()) << c.name;
            EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff080b0c)) << c.name;
        }
        else
        {
            EXPECT_NE (layout.textBoxBounds, slider.getLocalBounds().reduced (2)) << c.name;
            EXPECT_FALSE (font.isBold()) << c.name;
        }
    }

    // A tiny filter slider keeps a valid, empty text box.
    juce::Slider tiny (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
    tiny.setName ("lowPass");
    tiny.setSize (3, 3);
    EXPECT_TRUE (laf.getSliderLayout (tiny).textBoxBounds.isEmpty());
}

TEST (PelmarLookAndFeel, FilterSliderInUseShowsItsValueOverTheBar)
{
    PelmarLookAndFeel laf;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
    slider.setName ("highPass");
    slider.setLookAndFeel (&laf);
    slider.setRange (20.0, 1000.0, 1.0);
    slider.setValue (440.0);
    slider.setSize (214, 42);

    ASSERT_EQ (slider.getNumChildComponents(), 1);
    EXPECT_EQ (slider.getChildComponent (0)->getBounds(), juce::Rectangle<int> (2, 2, 210, 38));

    const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
    // The green accent underline lies along the bottom of the bar, clear of the text.
    const auto underline = image.getPixelAt (20, 35);
    EXPECT_GT (underline.getGreen(), underline.getRed() + 40) << underline.toDisplayString (true);

    slider.setLookAndFeel (nullptr);
}
