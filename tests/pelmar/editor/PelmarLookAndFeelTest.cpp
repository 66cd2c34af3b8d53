#include "editor/PelmarLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float knobStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEnd = 2.75f * juce::MathConstants<float>::pi;

juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
}
} // namespace

namespace
{
// Pixels a drawing leaves on a fresh transparent canvas of the widget's size (at least
// one pixel, so a widget of no size still gets a canvas to draw on by mistake).
int paintedPixels (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    auto image = canvas (w, h);
    {
        juce::Graphics g (image);
        draw (g);
    }

    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return painted;
}

// Every drawing of the look-and-feel for a widget of the given size, by name.
std::vector<std::pair<std::string, std::function<void (juce::Graphics&)>>>
everyDrawing (PelmarLookAndFeel& laf, int w, int h, std::vector<std::unique_ptr<juce::Component>>& widgets)
{
    std::vector<std::pair<std::string, std::function<void (juce::Graphics&)>>> drawings;

    for (std::string name : { "output", "delay", "lowPass", "highPass" })
    {
        auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob->setName (name);
        knob->setSize (w, h);
        auto& k = *knob;
        drawings.emplace_back ("knob " + name, [&laf, &k, w, h] (juce::Graphics& g) {
            laf.drawRotarySlider (g, 0, 0, w, h, 0.5f, knobStart, knobEnd, k);
        });
        widgets.push_back (std::move (knob));
    }

    for (std::string name : { "lowPass", "highPass" })
    {
        auto bar = std::make_unique<juce::Slider> (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
        bar->setName (name);
        bar->setSize (w, h);
        auto& b = *bar;
        drawings.emplace_back ("bar " + name, [&laf, &b, w, h] (juce::Graphics& g) {
            laf.drawLinearSlider (g, 0, 0, w, h, (float) w / 2.0f, 0.0f, (float) w, juce::Slider::LinearBar, b);
        });
        widgets.push_back (std::move (bar));
    }

    for (std::string text : { "Particle Effect", "BYPASS", "DUCK", "FAST" })
        for (auto on : { false, true })
        {
            auto button = std::make_unique<juce::ToggleButton> (text);
            button->setSize (w, h);
            button->setToggleState (on, juce::dontSendNotification);
            auto& b = *button;
            drawings.emplace_back (text + (on ? " on" : " off"), [&laf, &b] (juce::Graphics& g) {
                laf.drawToggleButton (g, b, true, false);
            });
            widgets.push_back (std::move (button));
        }

    auto combo = std::make_unique<juce::ComboBox>();
    combo->setSize (w, h);
    auto& c = *combo;
    drawings.emplace_back ("combo", [&laf, &c, w, h] (juce::Graphics& g) { laf.drawComboBox (g, w, h, false, 0, 0, w, h, c); });
    widgets.push_back (std::move (combo));
    return drawings;
}
} // namespace

TEST (PelmarLookAndFeel, AWidgetOfNoSizeDrawsNothingAndALargeOneDrawsEveryPart)
{
    PelmarLookAndFeel laf;
    std::vector<std::unique_ptr<juce::Component>> widgets;

    // Sizes floored at zero: nothing inverted, nothing at all.
    for (auto& [name, draw] : everyDrawing (laf, 0, 0, widgets))
        EXPECT_EQ (paintedPixels (0, 0, draw), 0) << name << " at 0 x 0";

    // A few pixels: what is drawn stays small, and the knob, whose body is inset by 7 on
    // each side, has nothing left to draw.
    for (auto& [name, draw] : everyDrawing (laf, 3, 2, widgets))
        if (name.rfind ("knob", 0) == 0)
            EXPECT_EQ (paintedPixels (3, 2, draw), 0) << name << " at 3 x 2";

    // A large widget covers much of its area with its body; the check box keeps its box
    // at 24 pixels and its caption's fixed height.
    for (auto& [name, draw] : everyDrawing (laf, 1400, 900, widgets))
    {
        const auto checkBox = name.rfind ("Particle", 0) == 0;
        EXPECT_GT (paintedPixels (1400, 900, draw), checkBox ? 24 * 24 : 1400 * 900 / 10) << name << " at 1400 x 900";
    }

    // The text box of a filter bar of no size is still a label, laid out inside the bar.
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
    bar.setName ("highPass");
    EXPECT_TRUE (laf.getSliderLayout (bar).textBoxBounds.isEmpty());
    EXPECT_NE (std::unique_ptr<juce::Label> (laf.createSliderTextBox (bar)), nullptr);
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
