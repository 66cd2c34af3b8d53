#pragma once

#include "EditorWindowEmulation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Writes the snapshots of the editor snapshot programs and compares two sets of them.
namespace brask::snapshots
{
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }

    return true;
}

// Pixels of two snapshots that differ, and by how many levels at most in any channel.
struct Difference
{
    int pixels = 0;
    int maxLevels = 0;
};

inline Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y);
            const auto pb = db.getPixelColour (x, y);
            const auto levels = juce::jmax (std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                            std::abs (pa.getBlue() - pb.getBlue()), std::abs (pa.getAlpha() - pb.getAlpha()));

            if (levels > 0)
            {
                ++d.pixels;
                d.maxLevels = juce::jmax (d.maxLevels, levels);
            }
        }
    }

    return d;
}

// Compares every PNG of one folder with the PNG of the same name in another; prints one
// line per file. Returns 0 when none differs by more than `toleranceLevels`.
inline int compareFolders (const juce::File& before, const juce::File& after, int toleranceLevels)
{
    int failures = 0;
    const auto files = before.findChildFiles (juce::File::findFiles, false, "*.png");

    if (files.isEmpty())
    {
        std::cerr << "no snapshots in " << before.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& file : files)
    {
        const auto other = after.getChildFile (file.getFileName());
        const auto a = juce::ImageFileFormat::loadFrom (file);
        const auto b = juce::ImageFileFormat::loadFrom (other);
        std::cout << file.getFileName() << ": ";

        if (! b.isValid() || a.getBounds() != b.getBounds())
        {
            std::cout << (b.isValid() ? "sizes differ" : "missing") << "\n";
            ++failures;
            continue;
        }

        const auto d = compare (a, b);
        const auto share = 100.0 * d.pixels / (a.getWidth() * a.getHeight());
        std::cout << (d.pixels == 0 ? juce::String ("identical")
                                    : juce::String (d.pixels) + " pixels differ (" + juce::String (share, 2)
                                          + " %), by at most " + juce::String (d.maxLevels) + " levels")
                  << "\n";

        if (d.maxLevels > toleranceLevels)
            ++failures;
    }

    return failures == 0 ? 0 : 1;
}
} // namespace brask::snapshots
