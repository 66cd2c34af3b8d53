// Writes the seed corpora of the state fuzzers: real states saved by this plug-in, into its
// own folders and (as foreign states) into the other plug-in's, and into its own folders
// every damaged state of tests/support/DamagedStates.h, made from its default state.
//   <corpus root>/<plugin>/       blocks as the processor's getStateInformation writes them
//   <vst3 corpus root>/<plugin>/  component states as the VST3 module's getState writes them:
//                                 the block, then JUCE's private-data trailer
// Usage: <plugin>_fuzz_seeds <corpus root> <vst3 corpus root>
//        (scripts/update-fuzz-corpus.sh runs both plug-ins' writers)

#include BRASK_FUZZ_HEADER

#include "Vst3Host.h"
#include "support/DamagedStates.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace
{
void write (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
}

void write (const juce::File& file, BRASK_FUZZ_PROCESSOR& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    write (file, block.getData(), block.getSize());
}

// Moves every parameter away from its default: to the far end of its range from it.
void changeEveryParameter (BRASK_FUZZ_PROCESSOR& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
}

// The same through the edit controller, leaving out the host's bypass, which JUCE's VST3
// client adds and keeps in its trailer.
void changeEveryParameter (brask_fuzz::Vst3Plugin& plugin)
{
    for (const auto& info : plugin.parameterInfos())
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) == 0)
            plugin.setParameter (info.id, info.defaultNormalizedValue < 0.5 ? 0.9 : 0.1);
}

void setHostBypass (brask_fuzz::Vst3Plugin& plugin)
{
    for (const auto& info : plugin.parameterInfos())
    {
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
        {
            plugin.setParameter (info.id, 1.0);
            return;
        }
    }

    std::fprintf (stderr, "the controller has no bypass parameter\n");
    std::exit (1);
}

// "damaged-" and the case's name in lower-case words joined by dashes, a character
// reference's "&#" read as "ref": "'&#x1' in a child before a zero byte" becomes
// damaged-ref-x1-in-a-child-before-a-zero-byte.
juce::String damagedFileName (const std::string& caseName)
{
    const auto words = juce::String (caseName).replace ("&#", " ref ");
    juce::String name ("damaged");
    bool separate = true;

    for (const auto c : words)
    {
        if (c < 128 && std::isalnum (static_cast<int> (c)) != 0)
        {
            if (separate)
                name << '-';

            name << juce::String::charToString (static_cast<juce::juce_wchar> (std::tolower (static_cast<int> (c))));
            separate = false;
        }
        else
        {
            separate = true;
        }
    }

    return name;
}

// Replaces the damaged-* files of `folder` with one file per case.
void writeDamaged (const juce::File& folder, const std::vector<brask::testing::DamagedState>& cases)
{
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "damaged-*"))
        old.deleteFile();

    std::set<juce::String> names;

    for (const auto& c : cases)
    {
        const auto name = damagedFileName (c.name);

        if (! names.insert (name).second)
        {
            std::fprintf (stderr, "two damaged states would share the file %s\n", name.toRawUTF8());
            std::exit (1);
        }

        write (folder.getChildFile (name), c.bytes.data(), c.bytes.size());
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <corpus root> <vst3 corpus root>\n", argv[0]);
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto root = cwd.getChildFile (argv[1]);
    const auto vst3Root = cwd.getChildFile (argv[2]);
    const juce::String own (BRASK_FUZZ_PLUGIN);
    const juce::String other (own == "tovel" ? "pelmar" : "tovel");

    brask_fuzz::Vst3Module module;

    // The component state a fresh instance saves after `prepare`.
    const auto componentState = [&module] (auto&& prepare) {
        brask_fuzz::Vst3Plugin plugin (module);
        prepare (plugin);
        return plugin.getState();
    };

    const auto defaultState = componentState ([] (brask_fuzz::Vst3Plugin&) {});
    const auto changedState = componentState ([] (brask_fuzz::Vst3Plugin& p) { changeEveryParameter (p); });
    const auto bypassedState = componentState ([] (brask_fuzz::Vst3Plugin& p) { setHostBypass (p); });
#if BRASK_FUZZ_PELMAR
    // The editor's last size goes into the saved tree's root; a host restores it with a
    // block the processor saved, and then saves it in the module's form.
    const auto editorSizeState = componentState ([] (brask_fuzz::Vst3Plugin& p) {
        BRASK_FUZZ_PROCESSOR withSize;
        changeEveryParameter (withSize);
        withSize.setEditorSize (683, 1024);
        juce::MemoryBlock block;
        withSize.getStateInformation (block);

        if (! p.setState (block.getData(), block.getSize(), brask_fuzz::Vst3Stream::Size::reported))
            brask_fuzz::vst3Fail ("the component refuses the processor's own block");

        p.syncController();
    });
#endif

    for (const auto& folder : { own, other })
    {
        const auto prefix = folder == own ? juce::String() : "from-" + own + "-";
        const auto blocks = root.getChildFile (folder);
        const auto states = vst3Root.getChildFile (folder);

        BRASK_FUZZ_PROCESSOR fresh;
        write (blocks.getChildFile (prefix + "default"), fresh);

        BRASK_FUZZ_PROCESSOR changed;
        changeEveryParameter (changed);
        write (blocks.getChildFile (prefix + "every-parameter-changed"), changed);

        write (states.getChildFile (prefix + "default"), defaultState.data(), defaultState.size());
        write (states.getChildFile (prefix + "every-parameter-changed"), changedState.data(), changedState.size());
        write (states.getChildFile (prefix + "host-bypass"), bypassedState.data(), bypassedState.size());

#if BRASK_FUZZ_PELMAR
        BRASK_FUZZ_PROCESSOR withSize;
        changeEveryParameter (withSize);
        withSize.setEditorSize (683, 1024);
        write (blocks.getChildFile (prefix + "editor-size"), withSize);

        write (states.getChildFile (prefix + "editor-size"), editorSizeState.data(), editorSizeState.size());
#endif
    }

    try
    {
        BRASK_FUZZ_PROCESSOR fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        writeDamaged (root.getChildFile (own), brask::testing::damagedBlocks (block));
        writeDamaged (vst3Root.getChildFile (own),
                      brask::testing::damagedComponentStates (juce::MemoryBlock (defaultState.data(), defaultState.size())));
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }

    return 0;
}
