// Opens Pelmar's editor the way a host does: through the VST3 plug-in view, embedded in
// a real window on the (virtual) X display.

#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using brask_host::openWindow;
using brask_host::pumpFor;
using brask_host::pumpUntil;

const brask_host::PluginUnderTest& pelmar() { return brask_host::pluginUnderTest ("Pelmar"); }

bool isOnTheGrid (juce::Rectangle<int> bounds)
{
    return bounds.getWidth() >= 360 && bounds.getWidth() <= 760
        && bounds.getHeight() == juce::roundToInt ((float) bounds.getWidth() * 1.5f);
}
} // namespace

TEST (PelmarEditorThroughVst3, OpensInAWindowAndReopensAtTheSizeTheHostLeftIt)
{
    auto instance = brask_host::loadBundle (pelmar().bundlePath);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    juce::MemoryBlock saved;
    {
        auto window = openWindow (*instance);
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && isOnTheGrid (window->getLocalBounds()); }))
            << window->getWidth() << " x " << window->getHeight();

        // The host drags the window larger; the view keeps its 2:3 shape.
        window->setSize (640, 960);
        pumpFor (200);
        EXPECT_EQ (window->getWidth(), 640);
        EXPECT_EQ (window->getHeight(), 960);

        instance->getStateInformation (saved);
    }

    pumpFor (100);

    // The size travels in the saved state: a fresh instance opens at it.
    auto restored = brask_host::loadBundle (pelmar().bundlePath);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    auto window = openWindow (*restored);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return window->isShowing() && window->getWidth() == 640; }))
        << window->getWidth() << " x " << window->getHeight();
    EXPECT_EQ (window->getHeight(), 960);

    window.reset();
    pumpFor (100);
}
