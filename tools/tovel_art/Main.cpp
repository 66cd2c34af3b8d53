/*
 * Renders the panel images and writes them as PNG files into a folder. The folder path is resolved
 * against the working directory and created if needed. With "--preview" the tool instead reads the
 * PNGs already in that folder and writes composite previews. Otherwise, any further arguments act
 * as a filter on exact file names. Each image is rendered only when it is selected, and the first
 * failed write ends the run with exit code 1.
 */
#include "ArtCommon.h"
#include "ArtPieces.h"

#include <functional>
#include <iostream>

// Writes every panel image into the given folder (normally tovel/resources). Optional
// further arguments name the files to write, for quicker work on one piece.
int main (int argc, char* argv[])
{
    // Exit code 2 means a usage error, which keeps it apart from exit code 1 for a failed write.
    if (argc < 2)
    {
        std::cerr << "usage: TovelArtGenerator <output-folder> [file-name ... | --preview [needle-dB]]\n";
        return 2;
    }

    // This object is kept alive until main returns, so all the JUCE image and drawing calls below
    // run inside an initialised JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    // getChildFile returns an absolute argument unchanged and resolves a relative one against the
    // working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    // The preview is only recognised as the second argument. It reads the PNGs from the same
    // folder, so the pieces must already have been written there.
    if (argc >= 3 && juce::String (argv[2]) == "--preview")
    {
        // A composite of the panel, written next to the images as preview-*.png.
        const auto needleDb = argc >= 4 ? juce::String (argv[3]).getFloatValue() : 0.0f;
        const auto on = art::makePreview (folder, needleDb, true);
        art::writePng (on, folder.getChildFile ("preview-on.png"));
        // The clip rectangles are in design-canvas pixels and cut out the left, middle and right
        // areas of the composite.
        art::writePng (on.getClippedImage ({ 0, 20, 800, 560 }), folder.getChildFile ("preview-left.png"));
        art::writePng (on.getClippedImage ({ 830, 100, 540, 520 }), folder.getChildFile ("preview-middle.png"));
        art::writePng (on.getClippedImage ({ 1372, 20, 800, 560 }), folder.getChildFile ("preview-right.png"));
        // The off preview uses -20 dB, the bottom of the VU scale, with both levers down and the
        // lamp dark.
        art::writePng (art::makePreview (folder, -20.0f, false), folder.getChildFile ("preview-off.png"));
        return 0;
    }

    // An empty list means every piece is written.
    juce::StringArray only;
    for (int i = 2; i < argc; ++i)
        only.add (argv[i]);

    // Each maker is wrapped in a lambda, so no image is rendered unless its name passes the filter
    // below.
    const std::vector<std::pair<const char*, std::function<juce::Image()>>> pieces {
        { "matte-hardware-knob-v6.png", [] { return art::makeKnob(); } },
        { "toggle-up-v9.png", [] { return art::makeToggle (true); } },
        { "toggle-down-v9.png", [] { return art::makeToggle (false); } },
        { "power-led-on-v3.png", [] { return art::makeLamp (true); } },
        { "power-led-off-v3.png", [] { return art::makeLamp (false); } },
        { "hf-screw-base-v3.png", [] { return art::makeHfScrewBase(); } },
        { "panel-metal-texture-v1.png", [] { return art::makePanelTexture(); } },
        { "tovel-gray-backplate-v1.png", [] { return art::makeBackplate(); } },
    };

    for (const auto& [name, make] : pieces)
    {
        // Names must match exactly. A name that matches nothing is skipped without any message.
        if (! only.isEmpty() && ! only.contains (name))
            continue;

        const auto file = folder.getChildFile (name);

        // Files written before a failure are left in place.
        if (! art::writePng (make(), file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << name << ": " << file.getSize() << " bytes\n";
    }

    return 0;
}
