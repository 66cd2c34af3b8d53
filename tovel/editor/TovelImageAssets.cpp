/*
 * Decodes the embedded photographs and counts every decode. It caches them in function-local
 * statics built on the first call, so getImageAssets, getBackplateImage and getPanelTextureImage
 * each decode at most once per module. The knob photograph passes through applyKnobEdgeMask before
 * it is cached.
 */
#include "editor/TovelImageAssets.h"

#include "TovelBinaryData.h"

#include <atomic>
#include <cmath>

namespace
{
// Atomic, so decodes from different threads can be counted.
std::atomic<int> decodeCount { 0 };
} // namespace

juce::Image decodeEmbeddedImage (const void* data, size_t size)
{
    // Missing data returns null without counting a decode.
    if (data == nullptr || size == 0)
        return {};

    // The count goes up before loading, so non-empty data that fails to decode still counts.
    ++decodeCount;
    return juce::ImageFileFormat::loadFrom (data, size);
}

int getEmbeddedImageDecodeCount() noexcept
{
    return decodeCount.load();
}

ImageAssets loadImageAssets()
{
    using namespace TovelBinaryData;

    ImageAssets assets;
    // A knob that fails to decode stays null, because the mask returns null for an invalid source.
    assets.knob = applyKnobEdgeMask (decodeEmbeddedImage (mattehardwareknobv6_png, (size_t) mattehardwareknobv6_pngSize));
    assets.toggleUp = decodeEmbeddedImage (toggleupv9_png, (size_t) toggleupv9_pngSize);
    assets.toggleDown = decodeEmbeddedImage (toggledownv9_png, (size_t) toggledownv9_pngSize);
    // compToggle and powerToggle members are never assigned here and remain null.
    assets.hfScrewBase = decodeEmbeddedImage (hfscrewbasev3_png, (size_t) hfscrewbasev3_pngSize);
    assets.powerLedOn = decodeEmbeddedImage (powerledonv3_png, (size_t) powerledonv3_pngSize);
    assets.powerLedOff = decodeEmbeddedImage (powerledoffv3_png, (size_t) powerledoffv3_pngSize);
    return assets;
}

const ImageAssets& getImageAssets()
{
    // The function-local static is initialised once, even when first reached from several threads,
    // and every later call returns that same object.
    static const ImageAssets assets = loadImageAssets();
    return assets;
}

const juce::Image* getKnobImage (const juce::String& name)
{
    const auto& assets = getImageAssets();

    // The four knob names share one image, so they return the same pointer.
    if (name == "gain" || name == "peak" || name == "meter" || name == "mix")
        return &assets.knob;

    if (name == "hf")
        return &assets.hfScrewBase;

    return nullptr;
}

const juce::Image& getBackplateImage()
{
    static const juce::Image image = decodeEmbeddedImage (TovelBinaryData::tovelgraybackplatev1_png,
                                                          (size_t) TovelBinaryData::tovelgraybackplatev1_pngSize);
    return image;
}

const juce::Image& getPanelTextureImage()
{
    static const juce::Image image = decodeEmbeddedImage (TovelBinaryData::panelmetaltexturev1_png,
                                                          (size_t) TovelBinaryData::panelmetaltexturev1_pngSize);
    return image;
}

juce::Image applyKnobEdgeMask (const juce::Image& source)
{
    if (! source.isValid())
        return {};

    // juce::Image copies share pixel data, so the copy is needed to leave the source untouched.
    auto image = source.createCopy();

    // An image without an alpha channel could not take the mask.
    if (! image.hasAlphaChannel())
        image = image.convertedToFormat (juce::Image::ARGB);

    const auto width = image.getWidth();
    const auto height = image.getHeight();
    // The centre sits between pixel centres, so the mask is symmetric on both axes.
    const auto cx = (double) (width - 1) * 0.5;
    const auto cy = (double) (height - 1) * 0.5;
    // The radius is kept at least 1 so the distance division stays finite for tiny images.
    const auto radius = std::max ((double) std::min (width, height) * 0.5, 1.0);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            const auto alpha = colour.getAlpha();

            // Fully transparent pixels stay as they are.
            if (alpha == 0)
                continue;

            const auto dy = ((double) y - cy) / radius;
            const auto dx = ((double) x - cx) / radius;
            const auto distance = std::sqrt (dy * dy + dx * dx);
            const auto t = juce::jlimit (0.0, 1.0, (distance - 0.955) / 0.04);
            const auto e = t * t * (3.0 - 2.0 * t);
            // At distance 0.975, t = 0.5 and e = 0.5, so the factor is 0.885 and alpha 255 becomes
            // 226. Beyond 0.995 the factor is 0.77, which turns 255 into 196.
            const auto newAlpha = std::min (juce::roundToInt ((1.0 - 0.23 * e) * alpha), 255);

            image.setPixelAt (x, y, colour.withAlpha ((juce::uint8) newAlpha));
        }
    }

    return image;
}
