// Writes Pelmar's panel picture to the PNG file named on the command line.

#include "PelmarPanelArt.h"

#include <iostream>

// Returns 2 when the argument count is wrong, 1 when the file cannot be opened or encoded, and 0
// after writing.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: PelmarArt <output.png>\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto image = pelmar_art::drawPelmarPanel();

    // A JUCE FileOutputStream opened on an existing file appends at its end, so the old file is
    // removed first to avoid a PNG followed by stale bytes.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
