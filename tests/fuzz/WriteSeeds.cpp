// Writes the seed corpora of the state fuzzers: real states saved by this plug-in, into its
// own folders and (as foreign states) into the other plug-in's; into its own folders every
// damaged state of tests/support/DamagedStates.h, made from its default state; and states
// made deep, wide or large from that default state with the shapes of
// tests/support/HeavyStates.h, at and just past the bounds a restore keeps to (heavy-*,
// tests/support/BoundStates.h):
// - blocks: a text of 256 tags opened inside each other and one more tag, or padded to 256
//   tags without a declaration and one more; elements nested 16 deep and 17, in each way of
//   nesting (tests/support/BoundStates.h), and left open 16 deep before a "</" in a text of
//   4 KB; a text of 4 KB and one byte more, and one of '&'; a reference of 16 bytes and one of
//   17, and an attribute of references to 4 KB; numeric references after an id, those that
//   name no character and those at the edges that do; "base64:" attributes declaring as many
//   bytes as their text holds, more, a negative count and 2^31 - 1, on the root and as a
//   parameter's value;
// - component states (the block, then a trailer): private data with trees or arrays nested
//   300 deep, trees nested 16 deep holding arrays nested 300 deep, 2000 properties, 3000
//   children side by side, a binary value declaring more than the data holds, private data
//   of 1 KB and one byte more with the bypass on, the bypass as a string that is not UTF-8
//   (one of each kind), and the costliest states inside the bounds (many names, short ones
//   packed, one of them repeated, elements left open before a "</", a chain ending in many
//   leaves).
//   <corpus root>/<plugin>/       blocks as the processor's getStateInformation writes them
//   <vst3 corpus root>/<plugin>/  component states as the VST3 module's getState writes them:
//                                 the block, then JUCE's private-data trailer
// Every seed is at most 32 KB, the largest input the fuzzers make. The VST3 fuzzers read both
// folders of their plug-in, so the heavy blocks are written once, as blocks.
// Usage: <plugin>_fuzz_seeds <corpus root> <vst3 corpus root>
//        (scripts/update-fuzz-corpus.sh runs both plug-ins' writers)

#include BRASK_FUZZ_HEADER

#include "support/BoundStates.h"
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

// Deletes the files of `folder` whose names match `pattern`, which this writer wrote before.
void deleteWritten (const juce::File& folder, const juce::String& pattern)
{
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, pattern))
        old.deleteFile();
}

// Replaces the damaged-* files of `folder` with one file per case.
void writeDamaged (const juce::File& folder, const std::vector<brask::testing::DamagedState>& cases)
{
    deleteWritten (folder, "damaged-*");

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

namespace bounds = brask::testing::bounds;
namespace heavy = brask::testing::heavy;

std::string withBase64Attribute (const std::string& text, const std::string& declaredSize)
{
    return heavy::withRootAttributes (text, " base64:b=\"" + declaredSize + ".AAAA\"");
}

// The first parameter's value replaced by a "base64:" one.
std::string withBase64Value (const std::string& text, const std::string& declaredSize)
{
    const auto at = text.find (" value=\"", text.find ("<PARAM"));
    const auto end = text.find ('"', at + 8);
    return text.substr (0, at) + " base64:value=\"" + declaredSize + ".AAAA" + text.substr (end);
}

// The heavy blocks, made from the text of a valid block.
std::vector<bounds::NamedState> heavyBlocks (const std::string& validBlock)
{
    const auto text = heavy::textOf (validBlock);
    const auto tags = bounds::blockTags;
    const auto bytes = bounds::blockTextBytes;
    const auto n = [] (auto count) { return std::to_string (count); };
    const auto references = bounds::referenceBytes;
    std::vector<bounds::NamedState> blocks = {
        { n (tags) + "-tags-opened", bounds::textWithOpenTags (text, tags) },
        { n (tags + 1) + "-tags-opened", bounds::textWithOpenTags (text, tags + 1) },
        { n (tags) + "-tags-without-declaration", heavy::textWithoutDeclarationPaddedTo (text, tags) },
        { n (tags + 1) + "-tags-without-declaration", heavy::textWithoutDeclarationPaddedTo (text, tags + 1) },
        { "text-of-" + n (bytes) + "-bytes", bounds::textOfLength (text, bytes) },
        { "text-of-" + n (bytes + 1) + "-bytes", bounds::textOfLength (text, bytes + 1) },
        { "text-of-ampersands-" + n (bytes) + "-bytes", bounds::textOfLength (text, bytes, '&') },
        { "reference-of-" + n (references) + "-bytes", bounds::textWithReferenceOf (text, references) },
        { "reference-of-" + n (references + 1) + "-bytes", bounds::textWithReferenceOf (text, references + 1) },
        { "references-to-" + n (bytes) + "-bytes", bounds::textWithReferencesTo (text, bytes) },
    };

    for (const auto& shape : bounds::nestingShapes())
        for (const auto depth : { bounds::blockNesting, bounds::blockNesting + 1 })
            blocks.push_back ({ "nested-" + shape.key + "-" + n (depth), shape.make (text, depth) });

    blocks.push_back ({ "left-open-" + n (bounds::blockNesting) + "-padded-to-" + n (bytes),
                        bounds::textWithElementsLeftOpen (text, bounds::blockNesting, bytes) });

    // Numeric references after the first parameter's id, named for whether they name a character.
    for (const auto& reference : heavy::numericReferences())
    {
        auto key = reference.text.substr (2, reference.text.size() - 3);
        blocks.push_back ({ std::string (reference.namesACharacter ? "reference-" : "reference-to-no-character-") + key + "-after-an-id",
                            heavy::withFirstParameterAttribute (text, "id", reference.text + "junk") });
    }

    // "AAAA" holds 3 bytes.
    for (const std::string size : { "3", "4", "-1", "2147483647" })
    {
        const auto name = size[0] == '-' ? "minus-" + size.substr (1) : size;
        blocks.push_back ({ "base64-attribute-of-" + name + "-bytes", withBase64Attribute (text, size) });
        blocks.push_back ({ "base64-value-of-" + name + "-bytes", withBase64Value (text, size) });
    }

    for (auto& block : blocks)
    {
        block.name = "heavy-" + block.name;
        block.bytes = bounds::blockOfText (block.bytes);
    }

    return blocks;
}

// The heavy component states, made from a valid one.
std::vector<bounds::NamedState> heavyComponentStates (const std::string& validState)
{
    const auto bytes = bounds::privateDataBytes;
    std::vector<bounds::NamedState> states = {
        { "heavy-trailer-trees-nested-300", heavy::trailerWithNestedChildren (validState, 300) },
        { "heavy-trailer-arrays-nested-300", heavy::trailerWithNestedArrays (validState, 300) },
        { "heavy-trailer-trees-nested-" + std::to_string (bounds::treeDepth) + "-holding-arrays-nested-300",
          bounds::trailerWithNestedTreesAndArrays (validState, bounds::treeDepth - 1, 300) },
        { "heavy-trailer-2000-properties", heavy::trailerWithProperties (validState, 2000) },
        { "heavy-trailer-3000-children", heavy::trailerWithChildren (validState, 3000) },
        { "heavy-trailer-binary-declaring-1000-bytes", heavy::trailerWithBinary (validState, 1000) },
        { "heavy-trailer-binary-declaring-2147483646-bytes", heavy::trailerWithBinary (validState, 0x7ffffffe) },
        { "heavy-trailer-of-" + std::to_string (bytes) + "-bytes-bypass-on", heavy::trailerWithBypassOnOfSize (validState, bytes) },
        { "heavy-trailer-of-" + std::to_string (bytes + 1) + "-bytes-bypass-on", heavy::trailerWithBypassOnOfSize (validState, bytes + 1) },
    };

    for (const auto& [name, text] : heavy::malformedUtf8())
        states.push_back ({ "heavy-trailer-bypass-string-" + name, heavy::trailerWithBypassString (validState, text) });

    for (auto& state : bounds::costliestStates (validState))
        states.push_back ({ "heavy-costliest-" + state.name, std::move (state.bytes) });

    return states;
}

// Replaces the heavy-* files of `folder` with `states`.
void writeHeavy (const juce::File& folder, const std::vector<bounds::NamedState>& states)
{
    deleteWritten (folder, "heavy-*");

    for (const auto& state : states)
    {
        if (state.bytes.size() > 32 * 1024)
        {
            std::fprintf (stderr, "the seed %s is larger than the fuzzers' inputs (32 KB)\n", state.name.c_str());
            std::exit (1);
        }

        write (folder.getChildFile (state.name), state.bytes.data(), state.bytes.size());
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
        writeHeavy (root.getChildFile (own), heavyBlocks (std::string (static_cast<const char*> (block.getData()), block.getSize())));
        writeHeavy (vst3Root.getChildFile (own), heavyComponentStates ({ defaultState.begin(), defaultState.end() }));
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }

    return 0;
}
