/*
 * Returns the embedded panel picture, decoded from binary data through JUCE's image cache.
 */
#include "PelmarPanelImage.h"

#include "PelmarBinaryData.h"

namespace pelmar
{
juce::Image loadPanelImage()
{
    return juce::ImageCache::getFromMemory (PelmarBinaryData::pelmarsoftuipanel_png,
                                            PelmarBinaryData::pelmarsoftuipanel_pngSize);
}
} // namespace pelmar
