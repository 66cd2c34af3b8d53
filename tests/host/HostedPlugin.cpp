/*
 * Loads VST3 bundles through JUCE's hosting and reads the program names a plug-in publishes.
 * describeBundle scans a bundle and accepts it only when exactly one plug-in type is found;
 * loadBundle turns that description into an instance through a fresh format manager.
 * readPublishedProgramNames visits the instance's VST3 client, asks its component for IUnitInfo
 * and walks every program list.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace brask_host
{
std::unique_ptr<juce::PluginDescription> describeBundle (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);

    // A bundle with no types or several yields nothing, so a caller never gets an arbitrary pick.
    if (found.size() != 1)
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    const auto description = describeBundle (bundlePath);

    if (description == nullptr)
        return nullptr;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    // The error text is dropped; a failed load shows only as a null instance.
    juce::String error;
    return formats.createPluginInstance (*description, sampleRate, blockSize, error);
}

juce::StringArray readPublishedProgramNames (juce::AudioPluginInstance& instance)
{
    struct Reader : juce::ExtensionsVisitor
    {
        juce::StringArray names;

        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            Steinberg::Vst::IUnitInfo* unitInfo = nullptr;

            // A successful queryInterface holds a reference, given back by the release at the end.
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo)) != Steinberg::kResultOk
                || unitInfo == nullptr)
                return;

            for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};

                // An unreadable list is skipped; later lists are still read.
                if (unitInfo->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    Steinberg::Vst::String128 name {};
                    // The status is ignored: the name was zero-filled, so a failed call adds an
                    // empty string.
                    unitInfo->getProgramName (info.id, program, name);
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }

            unitInfo->release();
        }
    };

    Reader reader;
    instance.getExtensions (reader);
    return reader.names;
}
} // namespace brask_host
