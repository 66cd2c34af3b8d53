/*
 * Covers the power lever and its lamp: the lamp eases its current brightness toward a target on
 * each timer tick, draws a nearly dark value exactly as dark, and the button reports state changes
 * through onStateChange. The last two tests wire them as the editor does, so a parameter change
 * moves the button through a ButtonAttachment and the button's callback sets the lamp's target.
 * The tests call timerCallback directly instead of waiting on the 16 ms timer, which makes the
 * tick counts exact.
 */
#include "editor/TovelPowerButton.h"
#include "editor/TovelPowerLed.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Calls timerCallback until the current brightness equals the target exactly and returns how many
// calls it took. The limit stops a glide that never lands after 2000 ticks, so the count
// assertions fail instead of the test hanging.
int ticksUntilSettled (TovelPowerLed& led, int limit = 2000)
{
    int n = 0;
    while (led.currentBrightness != led.targetBrightness && n < limit)
    {
        led.timerCallback();
        ++n;
    }
    return n;
}
} // namespace

TEST (TovelPowerLed, StartsLitWithA16MsTimerAndLetsClicksThrough)
{
    TovelPowerLed led;
    EXPECT_EQ (led.currentBrightness, 1.0f);
    EXPECT_EQ (led.targetBrightness, 1.0f);
    EXPECT_TRUE (led.isTimerRunning());
    EXPECT_EQ (led.getTimerInterval(), 16);

    bool clicksSelf = true, clicksChildren = true;
    // Both flags start true, so a false result can only come from the lamp refusing clicks.
    led.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);
}

TEST (TovelPowerLed, FadesOutSlowlyAndLightsUpQuickly)
{
    TovelPowerLed led;

    led.targetBrightness = 0.0f;
    led.timerCallback();
    // One tick from 1 toward 0 covers about 2.1% of the remaining distance.
    EXPECT_NEAR (led.currentBrightness, 0.97886f, 1.0e-5f);
    for (int i = 1; i < 47; ++i)
        led.timerCallback();
    // 0.97886^47 is about 0.366, close to 1/e, so the falling time constant is about 47 ticks,
    // roughly 0.75 s at 16 ms a tick.
    EXPECT_NEAR (led.currentBrightness, 0.366f, 1.0e-3f);
    // The exponential glide only arrives through the 0.0005 snap.
    EXPECT_EQ (47 + ticksUntilSettled (led), 356);
    EXPECT_EQ (led.currentBrightness, 0.0f);

    led.targetBrightness = 1.0f;
    led.timerCallback();
    // Rising covers about 15.4% of the distance per tick, far faster than falling, so settling
    // takes 46 ticks against 356.
    EXPECT_NEAR (led.currentBrightness, 0.153518f, 1.0e-5f);
    EXPECT_EQ (1 + ticksUntilSettled (led), 46);
    EXPECT_EQ (led.currentBrightness, 1.0f);

    // A target reversed mid-glide turns back with the rising time constant.
    led.targetBrightness = 0.0f;
    for (int i = 0; i < 30; ++i)
        led.timerCallback();
    const float dimmed = led.currentBrightness;
    led.targetBrightness = 1.0f;
    led.timerCallback();
    // The step size depends on whether the target lies above or below the current value, not on
    // where the glide began: from the dimmed value the next tick adds 15.35% of the gap up to 1.
    EXPECT_NEAR (led.currentBrightness, dimmed + 0.153518f * (1.0f - dimmed), 1.0e-5f);
}

TEST (TovelPowerLed, NearlyDarkLampDrawsExactlyAsDark)
{
    TovelPowerLed led;
    led.setSize (48, 48);
    // Snapshots are taken over an opaque 0xff202020 backdrop, so the lamp's partly transparent
    // pixels come out as fixed colours that can be compared exactly.
    widgettest::Backdrop backdrop (led, juce::Colour (0xff202020));

    // Sets the brightness directly, skipping the glide, and captures the backdrop with the lamp on
    // it.
    auto render = [&] (float brightness) {
        led.currentBrightness = brightness;
        return widgettest::snapshot (backdrop);
    };

    const auto dark = render (0.0f);
    // Brightness 0.003 must produce a picture identical to 0, while 0.5 must not.
    EXPECT_TRUE (widgettest::sameImage (render (0.003f), dark));
    EXPECT_FALSE (widgettest::sameImage (render (0.5f), dark));

    // Lit, the centre of the lamp turns red.
    const auto lit = render (1.0f).getPixelAt (24, 24);
    const auto unlit = dark.getPixelAt (24, 24);
    EXPECT_GT (lit.getRed() - lit.getGreen(), unlit.getRed() - unlit.getGreen() + 10);
}

TEST (TovelPowerButton, ReportsEveryStateChangeWithTheToggleState)
{
    TovelPowerButton button;
    EXPECT_FALSE (button.getWantsKeyboardFocus());

    // Without a callback a state change only repaints.
    button.setToggleState (true, juce::sendNotificationSync);

    std::vector<bool> calls;
    button.onStateChange = [&calls] (bool on) { calls.push_back (on); };

    // The change from true to false gives the first call, with false.
    button.setToggleState (false, juce::sendNotificationSync);
    button.setToggleState (false, juce::sendNotificationSync); // no change, no call
    button.setToggleState (true, juce::dontSendNotification);  // still reported: state messages are separate
    button.setState (juce::Button::buttonOver);                // hover repeats the unchanged state

    // The three expected calls come from the change to false, the unannounced change to true, and
    // the hover state change, which reports true again.
    EXPECT_EQ (calls, (std::vector<bool> { false, true, true }));
}

TEST (TovelPowerButton, ParameterChangesReachTheLampThroughTheAttachment)
{
    TovelAudioProcessor processor;
    TovelPowerButton button;
    TovelPowerLed led;

    // Wired the way the editor wires them.
    button.onStateChange = [&led] (bool on) { led.targetBrightness = on ? 1.0f : 0.0f; };
    // The attachment is built after onStateChange is set, so every later parameter change that
    // moves the button also reaches the lamp.
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.parameters, tovel::ParamIDs::power, button);
    // The button must already be on, so the power parameter starts on.
    ASSERT_TRUE (button.getToggleState());

    widgettest::setParameter (processor, tovel::ParamIDs::power, 0.0f); // host automation
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (led.targetBrightness, 0.0f);

    button.setToggleState (true, juce::sendNotificationSync); // a click
    // The click reaches the parameter through the attachment as 1, and reaches the lamp through
    // onStateChange as target 1.
    EXPECT_EQ (processor.parameters.getRawParameterValue (tovel::ParamIDs::power)->load(), 1.0f);
    EXPECT_EQ (led.targetBrightness, 1.0f);
}

TEST (TovelPowerButton, OnAndOffDrawDifferentLevers)
{
    TovelPowerButton button;
    button.setSize (110, 120);
    widgettest::Backdrop backdrop (button);

    // The state is changed without notification, so both pictures show only the drawing, with no
    // callback involved.
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = widgettest::snapshot (backdrop);
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = widgettest::snapshot (backdrop);

    EXPECT_FALSE (widgettest::sameImage (on, off));
    // Outside the lever's rectangle (the top 36% of the button) nothing is drawn.
    EXPECT_EQ (on.getPixelAt (55, 10), juce::Colour (0xff808080));
    EXPECT_EQ (off.getPixelAt (55, 10), juce::Colour (0xff808080));
}
