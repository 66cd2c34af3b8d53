// Writes the seed corpus of the state fuzzers: real blocks saved by this plug-in, into its
// own corpus folder and (as a foreign block) into the other plug-in's.
// Usage: <plugin>_fuzz_seeds <corpus root>   (scripts/update-fuzz-corpus.sh runs both)

#include BRASK_FUZZ_HEADER

#include <cstdio>

namespace
{
void write (const juce::File& file, BRASK_FUZZ_PROCESSOR& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (block.getData(), block.getSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
}

// Moves every parameter away from its default: to the far end of its range from it.
void changeEveryParameter (BRASK_FUZZ_PROCESSOR& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus root>\n", argv[0]);
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String own (BRASK_FUZZ_PLUGIN);
    const juce::String other (own == "tovel" ? "pelmar" : "tovel");

    for (const auto& folder : { own, other })
    {
        const auto prefix = folder == own ? juce::String() : "from-" + own + "-";

        BRASK_FUZZ_PROCESSOR fresh;
        write (root.getChildFile (folder).getChildFile (prefix + "default"), fresh);

        BRASK_FUZZ_PROCESSOR changed;
        changeEveryParameter (changed);
        write (root.getChildFile (folder).getChildFile (prefix + "every-parameter-changed"), changed);

#if BRASK_FUZZ_PELMAR
        // The editor's last size goes into the saved tree's root.
        BRASK_FUZZ_PROCESSOR withSize;
        changeEveryParameter (withSize);
        withSize.setEditorSize (683, 1024);
        write (root.getChildFile (folder).getChildFile (prefix + "editor-size"), withSize);
#endif
    }

    return 0;
}
