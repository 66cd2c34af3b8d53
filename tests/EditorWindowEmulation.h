#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Painting an editor the way its window does, without a window: the editor benchmarks and
// the snapshot programs use it, so both paint exactly what a window's peer would.
namespace brask::window
{
// A window's backing store: the peer of an opaque window paints into an RGB image of the
// window's size, with the area to repaint as the clip.
class OffscreenWindow
{
public:
    explicit OffscreenWindow (juce::Component& componentToPaint)
        : component (componentToPaint),
          image (juce::Image::RGB, componentToPaint.getWidth(), componentToPaint.getHeight(), true)
    {
    }

    // Paints `area` of the component (in its own coordinates) with everything on top of it,
    // as the peer does when that area has been repainted.
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    void paintAll() { paint (component.getLocalBounds()); }

    // Paints the areas, in one pass as a peer does; nothing when the list is empty.
    void paint (const juce::RectangleList<int>& areas)
    {
        if (areas.isEmpty())
            return;

        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        component.paintEntireComponent (g, true);
    }

    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Component& component;
    juce::Image image;
};

// Collects the areas a window's components ask to have repainted, as the window's peer
// would, so that a benchmark paints exactly those. Installed on the top-level component
// (which then owns it); it stops the requests there, since no peer exists.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& installOn (juce::Component& window)
    {
        auto* recorder = new RepaintRecorder (window);
        window.setCachedComponentImage (recorder);
        return *recorder;
    }

    // Takes the areas asked for since the last call.
    juce::RectangleList<int> take()
    {
        auto areas = dirty;
        dirty.clear();
        return areas;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { dirty.add (window.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area); return false; }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& w) : window (w) {}

    juce::Component& window;
    juce::RectangleList<int> dirty;
};

// Finds the first child (at any depth) of the given type.
template <typename Type>
Type* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;

        if (auto* deeper = findDescendant<Type> (*child))
            return deeper;
    }

    return nullptr;
}
} // namespace brask::window
