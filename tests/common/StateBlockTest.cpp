// The state-block restore both plug-ins share, with damaged blocks that reach faults in
// JUCE's XML reader or make a restored state differ from the one saved after it, and the
// binary tree reader JUCE's VST3 client uses for its private data.

#include "AllocationCounter.h"
#include "BraskStateBlock.h"
#include "engine/TovelAudioProcessor.h"
#include "support/DamagedStates.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
juce::MemoryBlock blockWithText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

float raw (TovelAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

void restore (TovelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// What a fresh instance holds after restoring what p saves.
float afterSaveAndRestore (TovelAudioProcessor& p, const char* id)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    TovelAudioProcessor q;
    restore (q, saved);
    return raw (q, id);
}

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (StateBlock, DamagedTextThatJuceCannotReadSafelyChangesNothing)
{
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        // A lead byte promising more bytes than the text holds: JUCE's reader ran past the buffer.
        { "malformed UTF-8", header + "<PARAMETERS><PARAM id=\"gain\" value=\"\xff\xff\xff" },
        // Overlong forms of 'p' and '/', a surrogate, and a code point above U+10FFFF: an element
        // named with an overlong form lost a character at every save and restore.
        { "an overlong form in a name", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><PAR\xc1\xb0" "AM/></PARAMETERS>" },
        { "an overlong three-byte form", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xe0\x80\xaf\"/></PARAMETERS>" },
        { "a surrogate", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xed\xa0\x80\"/></PARAMETERS>" },
        { "above U+10FFFF", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xf4\x90\x80\x80\"/></PARAMETERS>" },
        // An instruction inside an element, then text: JUCE's reader looped for ever.
        { "instruction inside an element", header + "<PARAMETERS><?x?>text<PARAM id=\"gain\" value=\"3.0\"/></PARAMETERS>" },
        // Nested deeper than a thread's stack holds the reader's recursion: it crashed.
        { "nested 100000 deep", header + "<PARAMETERS>" + [] {
              std::string s;
              for (int i = 0; i < 100000; ++i)
                  s += "<PARAM>";
              return s;
          }() },
        // A DTD's entities expand into elements the text does not show.
        { "a DTD", "<!DOCTYPE PARAMETERS [<!ENTITY e \"&#60;PARAM id='gain' value='3.0'/>\">]><PARAMETERS>&e;</PARAMETERS>" },
    };

    for (const auto& c : cases)
    {
        TovelAudioProcessor p;
        p.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
        const auto before = raw (p, "gain");

        restore (p, blockWithText (c.text));
        EXPECT_EQ (raw (p, "gain"), before) << c.name;
    }
}

TEST (StateBlock, RepeatedAttributeKeepsTheValueInUseThroughSaveAndRestore)
{
    TovelAudioProcessor p;
    restore (p, blockWithText (header + "<PARAMETERS><PARAM id=\"emphasis\" value=\"20.0\" value=\"70.0\"/></PARAMETERS>"));
    ASSERT_EQ (raw (p, "emphasis"), 20.0f);
    EXPECT_EQ (afterSaveAndRestore (p, "emphasis"), 20.0f);
}

// Two elements naming one parameter: the parameter tree reads its value from the last, and
// that is the one the restore keeps (and saves again).
TEST (StateBlock, TheLastElementNamingAParameterCounts)
{
    TovelAudioProcessor p;
    restore (p, blockWithText (header + "<PARAMETERS><PARAM id=\"emphasis\" value=\"20.0\"/>"
                                        "<PARAM id=\"mix\" value=\"30.0\"/><PARAM id=\"emphasis\" value=\"70.0\"/></PARAMETERS>"));
    EXPECT_EQ (raw (p, "emphasis"), 70.0f);
    EXPECT_EQ (raw (p, "mix"), 30.0f);
    EXPECT_EQ (afterSaveAndRestore (p, "emphasis"), 70.0f);
}

TEST (StateBlock, NotANumberValueGivesTheDefault)
{
    TovelAudioProcessor p;
    p.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);
    restore (p, blockWithText (header + "<PARAMETERS><PARAM id=\"mix\" value=\"nan\"/></PARAMETERS>"));
    EXPECT_EQ (raw (p, "mix"), 100.0f);
}

// A value off its parameter's steps or outside its range is taken as the value the parameter
// holds from it, and saved as that; a parameter the block does not name is saved with its
// default. The parameter tree rewrote a value only when the parameter changed, so an instance
// that already held the snapped value (or the default) saved the text as it came (or no
// value), and two instances saved one restored state differently.
TEST (StateBlock, ValuesOffTheirStepsAndMissingOnesSaveAsTheValueTheParameterHolds)
{
    const auto block = blockWithText (header + "<PARAMETERS><PARAM id=\"comp_limit\" value=\"5\"/>"
                                               "<PARAM id=\"emphasis\" value=\"33.7\"/><PARAM id=\"mix\" value=\"150\"/>"
                                               "<PARAM id=\"power\" value=\"0.7\"/><PARAM id=\"gain\" value=\"inf\"/></PARAMETERS>");
    juce::MemoryBlock saved[2];

    for (int extreme = 0; extreme < 2; ++extreme)
    {
        TovelAudioProcessor p;

        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (static_cast<float> (extreme));

        p.getStateInformation (saved[extreme]); // the tree takes the values in, as a host's save does
        restore (p, block);
        p.getStateInformation (saved[extreme]);
    }

    EXPECT_EQ (saved[0], saved[1]);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved[0].getData(), static_cast<int> (saved[0].getSize()));
    ASSERT_NE (xml, nullptr);
    const auto valueOf = [&xml] (const char* id) {
        return xml->getChildByAttribute ("id", id)->getStringAttribute ("value");
    };
    EXPECT_EQ (valueOf ("comp_limit"), "1.0");
    EXPECT_EQ (valueOf ("emphasis"), "34.0");
    EXPECT_EQ (valueOf ("mix"), "100.0");
    EXPECT_EQ (valueOf ("power"), "1.0");
    EXPECT_EQ (valueOf ("master_bypass"), "0.0");
    EXPECT_EQ (valueOf ("meter"), "1.0");
}

// Blocks cut off inside a character reference, at the end of their text or before a zero
// byte, and with an instruction after a zero byte. JUCE's reader stepped over the end of a
// cut-off "&#x" reference: past the end of its text (a read outside the block), or over a
// zero byte to the complete text after it, which it then restored.
TEST (StateBlock, ReferencesCutOffAtTheEndOfTheTextLeaveTheParametersAsTheyWere)
{
    TovelAudioProcessor p;
    juce::MemoryBlock valid, before, after;
    p.getStateInformation (valid); // defaults

    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

    p.getStateInformation (before);
    ASSERT_NE (before, valid);

    for (const auto& c : brask::testing::damagedBlocks (valid))
    {
        restore (p, before);
        p.setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));
        p.getStateInformation (after);
        EXPECT_EQ (after, c.expected == brask::testing::AfterRestore::unchanged ? before : valid) << c.name;
    }

    // Under the tag bound a text still restores.
    const auto* text = static_cast<const char*> (valid.getData()) + 8;
    auto padded = std::string (text, std::strlen (text));
    const auto tags = static_cast<int> (std::count (padded.begin(), padded.end(), '<'));
    std::string extra;
    for (int i = tags; i < brask::maxStateBlockTags; ++i)
        extra += "<x/>";
    padded.insert (padded.rfind ("</"), extra);
    restore (p, before);
    restore (p, blockWithText (padded));

    for (auto* parameter : p.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);

    // So does one holding characters of two, three and four bytes.
    auto accented = std::string (text, std::strlen (text));
    accented.insert (accented.rfind ("</"), "<x a=\"\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"/>");
    restore (p, before);
    restore (p, blockWithText (accented));

    for (auto* parameter : p.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
}

// The binary tree reader behind the private data JUCE's VST3 client keeps after the plug-in's
// state: counts and sizes that the rest of the data cannot hold. JUCE's reader went round
// once per count after the data had ended (for a count of 2^31 - 1, for minutes, or until
// memory ran out) and reserved the full size.
TEST (StateBlock, BinaryTreeCountsTheDataCannotHoldEndTheRead)
{
    const std::string huge = "\x04\xff\xff\xff\x7f"; // 2^31 - 1 as a compressed int
    const std::string type = std::string ("T") + '\0';

    struct Case
    {
        const char* name;
        std::string bytes;
        int properties, children;
    };
    const Case cases[] = {
        { "property count", type + huge + "a" + '\0', 0, 0 },
        { "child count", type + "\x01\x01" + "a" + '\0' + "\x01\x01\x02" + huge + "U" + '\0', 1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto tree = juce::ValueTree::readFromData (c.bytes.data(), c.bytes.size());
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << c.name;
        ASSERT_TRUE (tree.hasType ("T")) << c.name;
        EXPECT_EQ (tree.getNumProperties(), c.properties) << c.name;
        EXPECT_EQ (tree.getNumChildren(), c.children) << c.name;
    }

    // A property holding an array of 2^31 - 1 elements reads as an empty array, one holding
    // 2^31 - 1 bytes as the bytes that are there.
    const auto array = type + "\x01\x01" + "a" + '\0' + "\x01\x07\x07" + huge + "\x00\x00";
    const auto arrayTree = juce::ValueTree::readFromData (array.data(), array.size());
    ASSERT_TRUE (arrayTree.getProperty ("a").isArray());
    EXPECT_EQ (arrayTree.getProperty ("a").getArray()->size(), 0);

    const auto binary = type + "\x01\x01" + "a" + '\0' + huge + "\x08" + "xyz";
    const auto binaryTree = juce::ValueTree::readFromData (binary.data(), binary.size());
    const auto* bytes = binaryTree.getProperty ("a").getBinaryData();
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (bytes->toString(), "xyz");
}

// A binary attribute ("base64:name") holds its size before a dot, then six bits per
// character. JUCE allocated the size the text declared: -6 threw from the restore (and the
// host aborted), 150,000,000 allocated and wrote that many bytes. A size the text cannot hold
// now reads as text that does not decode.
TEST (StateBlock, Base64SizeMustFitItsCharacters)
{
    struct Case { const char* text; bool decodes; size_t size; };
    const Case cases[] = {
        { "-6.", false, 0 },
        { "-6.AAAA", false, 0 },
        { "150000000.AAAA", false, 0 },
        { "2147483647.AAAA", false, 0 },
        { "4.AAAA", false, 0 },  // four characters carry 24 bits: three bytes
        { "3.AAAA", true, 3 },
        { "4.AAAAA", true, 4 },  // 30 bits: a fourth byte, partly written
        { "0.", true, 0 },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        EXPECT_EQ (block.fromBase64Encoding (c.text), c.decodes) << c.text;
        EXPECT_EQ (block.getSize(), c.size) << c.text;
    }

    // Everything JUCE writes still decodes to the same bytes.
    juce::Random random (7);

    for (size_t size = 0; size < 40; ++size)
    {
        juce::MemoryBlock original (size), decoded;
        random.fillBitsRandomly (original.getData(), size);
        ASSERT_TRUE (decoded.fromBase64Encoding (original.toBase64Encoding())) << size;
        EXPECT_EQ (decoded, original) << size;
    }

    // Read as an element's attribute, such a size leaves the attribute as the text it was.
    juce::XmlElement element ("PARAMETERS");
    element.setAttribute ("base64:b", "-6.");
    const auto tree = juce::ValueTree::fromXml (element);
    EXPECT_EQ (tree.getProperty ("base64:b").toString(), "-6.");
    EXPECT_FALSE (tree.hasProperty ("b"));
}

namespace
{
namespace heavy = brask::testing::heavy;

int depthOf (const juce::ValueTree& tree)
{
    int depth = 0;

    for (auto level = tree; level.isValid(); level = level.getChild (0))
        ++depth;

    return depth;
}

std::string treeBytes (const std::string& type, int numProperties, const std::string& properties, int numChildren,
                       const std::string& children)
{
    return heavy::nameBytes (type) + heavy::compressedInt (numProperties) + properties + heavy::compressedInt (numChildren)
           + children;
}
} // namespace

// JUCE's binary tree and var readers call themselves once per level of nesting: a trailer
// nested a few thousand levels deep overflowed a host's stack. Nesting deeper than
// BRASK_JUCE_MAX_BINARY_NESTING now ends the read: nothing after it is read, neither the rest
// of the stream nor, in the arrays around it, elements that would come after the stream's end.
TEST (StateBlock, BinaryNestingDeeperThanItsBoundEndsTheRead)
{
    constexpr int bound = BRASK_JUCE_MAX_BINARY_NESTING, beyond = bound + 44;

    // Children nested beyond the bound, each with a property, then a second child of the root. The
    // read must end at the bound: read on from there, the bytes of the level below it would
    // read as further children.
    std::string chain;
    for (int i = 1; i < beyond; ++i)
        chain += heavy::nameBytes ("T") + heavy::compressedInt (1) + heavy::nameBytes ("p") + heavy::stringVar ("x")
                 + heavy::compressedInt (1);
    chain += heavy::nameBytes ("T") + heavy::compressedInt (0) + heavy::compressedInt (0);
    const auto sibling = treeBytes ("S", 0, {}, 0, {});
    const auto deepTree = treeBytes ("R", 0, {}, 2, chain + sibling);

    const auto tree = juce::ValueTree::readFromData (deepTree.data(), deepTree.size());
    EXPECT_EQ (depthOf (tree), bound);
    EXPECT_EQ (tree.getNumChildren(), 1);

    // Arrays nested beyond the bound in one property, each level declaring 1,000 elements that a
    // megabyte of zeros after them could hold, then a second property.
    std::string arrays = heavy::varBytes (7, heavy::compressedInt (0));
    for (int i = 1; i < beyond; ++i)
    {
        const auto payload = heavy::compressedInt (1000) + arrays;
        arrays = heavy::compressedInt (static_cast<std::int64_t> (payload.size()) + 1) + '\x07' + payload;
    }
    const auto arrayTree = treeBytes ("R", 2, heavy::nameBytes ("a") + arrays + heavy::nameBytes ("b") + heavy::varBytes (2, {}), 0, {})
                           + std::string (1 << 20, '\0');

    const auto withArrays = juce::ValueTree::readFromData (arrayTree.data(), arrayTree.size());
    int arrayDepth = 0;
    bool oneElementEach = true;

    for (auto level = withArrays.getProperty ("a"); level.isArray(); level = level.getArray()->getFirst())
    {
        ++arrayDepth;
        oneElementEach = oneElementEach && level.getArray()->size() <= 1;
    }

    EXPECT_EQ (arrayDepth, bound);
    EXPECT_TRUE (oneElementEach);
    EXPECT_FALSE (withArrays.hasProperty ("b"));

    // A million levels of either, read and freed on a small stack, and promptly: freeing a
    // deep tree took time growing with the square of its depth.
    std::string millionChildren;
    for (int i = 1; i < 1'000'000; ++i)
        millionChildren += heavy::nameBytes ("T") + heavy::compressedInt (0) + heavy::compressedInt (1);
    millionChildren += treeBytes ("T", 0, {}, 0, {});
    const std::string millionArrays = treeBytes ("R", 1, heavy::nameBytes ("a") + heavy::nestedArrays (1'000'000), 0, {});

    const std::string* const millionLevels[] = { &millionChildren, &millionArrays };

    for (const auto* bytes : millionLevels)
    {
        int depth = 0, arrays = 0;
        const auto start = std::chrono::steady_clock::now();

        brask::testing::runOnSmallStack ([&] {
            const auto read = juce::ValueTree::readFromData (bytes->data(), bytes->size());
            depth = depthOf (read);

            for (auto level = read.getProperty ("a"); level.isArray(); level = level.getArray()->getFirst())
                ++arrays;
        });

        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
        EXPECT_EQ (depth, bytes == &millionChildren ? bound : 1);
        EXPECT_EQ (arrays, bytes == &millionChildren ? 0 : bound);
    }
}

// Strings the binary readers make (a tree's type, a property's name, a string value, in a tree
// or in an array) that are not UTF-8 in its shortest form: JUCE's string functions step over
// the bytes a lead byte announces without looking for the end, and read past the string (the
// VST3 client turned the bypass's value into a bool, which trims it). Such a string ends the
// read there: nothing after it is read, and a name or type is not taken.
TEST (StateBlock, BinaryStringsThatAreNotUtf8EndTheRead)
{
    const auto stringValue = [] (const std::string& text) { return heavy::stringVar (text); };
    const auto property = [&] (const std::string& name, const std::string& text) { return heavy::nameBytes (name) + stringValue (text); };
    const auto child = treeBytes ("C", 0, {}, 0, {});

    for (const auto& malformed : heavy::malformedUtf8())
    {
        const auto& bad = malformed.bytes;
        SCOPED_TRACE (malformed.name);

        // A string value: the properties before it are read, nothing after it.
        const auto inValue = treeBytes ("R", 3, property ("a", "x") + property ("b", bad) + property ("c", "y"), 1, child);
        const auto valueTree = juce::ValueTree::readFromData (inValue.data(), inValue.size());
        ASSERT_TRUE (valueTree.hasType ("R"));
        EXPECT_EQ (valueTree.getProperty ("a").toString(), "x");
        EXPECT_TRUE (valueTree.getProperty ("b").isVoid());
        EXPECT_FALSE (valueTree.hasProperty ("c"));
        EXPECT_EQ (valueTree.getNumChildren(), 0);

        // A property's name, and a child's type.
        const auto inName = treeBytes ("R", 2, property ("a", "x") + property ("n" + bad, "y"), 1, child);
        const auto nameTree = juce::ValueTree::readFromData (inName.data(), inName.size());
        EXPECT_EQ (nameTree.getNumProperties(), 1);
        EXPECT_EQ (nameTree.getNumChildren(), 0);

        const auto inType = treeBytes ("R", 0, {}, 2, treeBytes ("T" + bad, 0, {}, 0, {}) + child);
        EXPECT_EQ (juce::ValueTree::readFromData (inType.data(), inType.size()).getNumChildren(), 0);
        const auto ownType = treeBytes ("T" + bad, 0, {}, 0, {});
        EXPECT_FALSE (juce::ValueTree::readFromData (ownType.data(), ownType.size()).isValid());

        // An element of an array, and what follows the array.
        const auto array = heavy::varBytes (7, heavy::compressedInt (3) + stringValue ("x") + stringValue (bad) + stringValue ("y"));
        const auto inArray = treeBytes ("R", 2, heavy::nameBytes ("a") + array + property ("c", "y"), 0, {});
        const auto arrayTree = juce::ValueTree::readFromData (inArray.data(), inArray.size());
        const auto* elements = arrayTree.getProperty ("a").getArray();
        ASSERT_NE (elements, nullptr);
        ASSERT_EQ (elements->size(), 2);
        EXPECT_EQ (elements->getReference (0).toString(), "x");
        EXPECT_TRUE (elements->getReference (1).isVoid());
        EXPECT_FALSE (arrayTree.hasProperty ("c"));
    }

    // What the writers make still reads: characters of one to four bytes in a type, a name, a
    // value and an array, and an empty string.
    const std::string accented = "\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf";
    juce::ValueTree written (juce::Identifier ("R" + juce::String::fromUTF8 (accented.data(), static_cast<int> (accented.size()))));
    written.setProperty (juce::Identifier ("n" + juce::String::fromUTF8 (accented.data())), juce::String::fromUTF8 (accented.data()), nullptr);
    written.setProperty ("a", juce::Array<juce::var> { juce::String::fromUTF8 (accented.data()), "" }, nullptr);
    written.appendChild (juce::ValueTree ("C"), nullptr);
    juce::MemoryOutputStream out;
    written.writeToStream (out);
    EXPECT_TRUE (juce::ValueTree::readFromData (out.getData(), out.getDataSize()).isEquivalentTo (written));
}

// JUCE's string pool, which holds every name a restore reads (as identifiers), was collected
// only every 30 seconds: restores of states with names of their own, one after another, left
// every name in the pool, a sorted array that each new name is inserted into, and each restore
// cost more than the one before. The pool is now also collected whenever it has doubled since
// the last collection, so that the names no longer in use leave it: what restores leave behind
// stays within a few times one state's names, however many states came before.
TEST (StateBlock, NamesOfEarlierRestoresLeaveTheStringPool)
{
    constexpr int names = 200, states = 100;
    const auto state = [] (int round) {
        std::string attributes;

        for (const auto& name : heavy::distinctNames (names, "s" + std::to_string (round) + "n"))
            attributes += " " + name + "=\"\"";

        return blockWithText (header + "<PARAMETERS" + attributes + "><PARAM id=\"mix\" value=\"30.0\"/></PARAMETERS>");
    };

    TovelAudioProcessor p;
    restore (p, state (-1));
    ASSERT_EQ (raw (p, "mix"), 30.0f);
    const auto before = windowtest::liveAllocations();

    for (int round = 0; round < states; ++round)
        restore (p, state (round));

    EXPECT_LT (windowtest::liveAllocations() - before, 8 * names) << "blocks left behind by " << states << " restores";
}

#if defined(__SANITIZE_ADDRESS__)
 #define BRASK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define BRASK_ADDRESS_SANITIZER 1
 #endif
#endif

#if JUCE_LINUX && ! BRASK_ADDRESS_SANITIZER
// A binary value declaring 2^31 - 2 bytes followed by three: JUCE reserved the declared size
// before reading what was there. Run in a child process whose address space leaves room for
// the program and far less than that, where such a reservation fails (and JUCE throws).
// Linux only, and not under AddressSanitizer, which reserves terabytes of address space.
TEST (StateBlock, BinaryValueReservesNoMoreThanTheDataHolds)
{
    const auto bytes = treeBytes ("R", 1, heavy::nameBytes ("b") + heavy::binaryVar (0x7ffffffe, "xyz"), 0, {});

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }

        const auto limit = static_cast<rlim_t> (pages) * static_cast<rlim_t> (sysconf (_SC_PAGESIZE)) + (512u << 20);
        const rlimit addressSpace { limit, limit };
        setrlimit (RLIMIT_AS, &addressSpace);

        try
        {
            const auto tree = juce::ValueTree::readFromData (bytes.data(), bytes.size());
            const auto* block = tree.getProperty ("b").getBinaryData();
            _exit (block != nullptr && block->toString() == "xyz" ? 0 : 2);
        }
        catch (...)
        {
            _exit (3);
        }
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status)) << "the reader died";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "2: the bytes did not read back, 3: the reservation failed";
}
#endif

// The table of heavy states (tests/support/DamagedStates.h) through setStateInformation, each
// on a small stack and from every parameter at a value of its own: afterwards the state is the
// one the case names, the call returned promptly, and what it saves restores to the same state
// in a fresh instance (set first to the other of the two states, so that a refused restore
// shows). The host's bypass lives in JUCE's trailer, which the processor's restore leaves to
// JUCE's VST3 client.
TEST (StateBlock, HeavyStatesRestoreOnASmallStackAndSaveWhatRestoresAgain)
{
    TovelAudioProcessor p;
    juce::MemoryBlock validBlock, before;
    p.getStateInformation (validBlock);

    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

    p.getStateInformation (before);

    // A component state as JUCE's VST3 client writes it: the block, then its trailer.
    juce::MemoryOutputStream privateData;
    juce::ValueTree ("JUCEPrivateData").setProperty ("Bypass", false, nullptr).writeToStream (privateData);
    const auto privateBytes = std::string (static_cast<const char*> (privateData.getData()), privateData.getDataSize());
    const auto validState = brask::testing::damaged_detail::bytesOf (validBlock)
                            + brask::testing::damaged_detail::trailer (privateBytes, privateBytes.size());

    for (const auto& c : brask::testing::heavyComponentStates (juce::MemoryBlock (validState.data(), validState.size())))
    {
        restore (p, before);
        const auto start = std::chrono::steady_clock::now();
        brask::testing::runOnSmallStack ([&] { p.setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size())); });
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << c.name;

        juce::MemoryBlock after;
        p.getStateInformation (after);
        const auto& expected = c.expected == brask::testing::AfterRestore::unchanged ? before : validBlock;
        EXPECT_EQ (after, expected) << c.name;

        TovelAudioProcessor fresh;
        restore (fresh, c.expected == brask::testing::AfterRestore::unchanged ? validBlock : before);
        restore (fresh, after);
        juce::MemoryBlock again;
        fresh.getStateInformation (again);
        EXPECT_EQ (again, after) << c.name;
    }
}

namespace
{
namespace bounds = brask::testing::bounds;

std::string validText()
{
    TovelAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return heavy::textOf (heavy::bytesOf (block));
}
} // namespace

// The scan that bounds the nesting of a block's elements against JUCE's reader: for every way of
// nesting that a scan could count apart from the reader, at every depth to past the bound, and
// for texts the reader does not nest as they look, the scan finds as deep a nesting as that of
// the elements the reader makes, and stops one level past its bound.
TEST (StateBlock, NestingScanFindsTheNestingOfWhatTheReaderMakes)
{
    const auto text = validText();
    std::vector<std::pair<std::string, std::string>> texts;

    for (const auto& shape : bounds::nestingShapes())
        for (int depth = 3; depth <= brask::maxStateBlockNesting + 3; ++depth)
            texts.push_back ({ shape.name + " nested " + std::to_string (depth) + " deep", shape.make (text, depth) });

    const auto repeated = [] (const std::string& s, int times) {
        std::string r;
        for (int i = 0; i < times; ++i)
            r += s;
        return r;
    };
    // A value without quotes ends its element there; "</" skips to the next '>', past elements;
    // an entity's elements end with its name, even where they are not closed in it; in a value,
    // an entity's name runs past the quote that looks like the value's end. Each text
    // ends with an unknown entity (an error the reader carries on from, which forgives those
    // before it) and closes every element, the root among them, so that it parses.
    for (const auto& content : { repeated ("<x a=b>", 30), repeated ("<x>", 5) + "</ <x><x> >" + repeated ("<x>", 5) + "<x/>",
                                 repeated ("<x>&<x><x><x>;", 6) + "<x/>", repeated ("<x>", 4) + "&</x>;<x><x/>",
                                 std::string ("<x a=\"&q\"><x><x>;\"><x/></x>") })
        texts.push_back ({ content, heavy::withRootContent (text, content + "&e;" + repeated ("</x>", 40)) });

    for (const auto& [name, shaped] : texts)
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (shaped.data(), static_cast<int> (shaped.size())));
        ASSERT_NE (xml, nullptr) << name;
        const auto depth = bounds::nestingOf (*xml);
        EXPECT_EQ (brask::xmlNestingOf (shaped, 1000), depth) << name;
        EXPECT_EQ (brask::xmlNestingOf (shaped), std::min (depth, brask::maxStateBlockNesting + 1)) << name;
    }
}

// A numeric character reference that names a Unicode scalar value reads as that character, in
// UTF-8, in a value and in text; one that names none, or is not whole, is refused before the
// reader sees it.
TEST (StateBlock, NumericReferencesReadAsTheCharactersTheyName)
{
    for (const auto& reference : heavy::numericReferences())
    {
        const auto text = "<a v=\"x" + reference.text + "y\">x" + reference.text + "y</a>";
        EXPECT_EQ (brask::numericReferencesNameCharacters (text), reference.namesACharacter) << reference.text;

        if (! reference.namesACharacter)
            continue;

        const auto digits = reference.text.substr (2, reference.text.size() - 3);
        const bool hex = digits[0] == 'x' || digits[0] == 'X';
        const auto expected = static_cast<juce::juce_wchar> (std::stoul (hex ? digits.substr (1) : digits, nullptr, hex ? 16 : 10));

        const auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr) << reference.text;

        for (const auto& read : { xml->getStringAttribute ("v"), xml->getAllSubText() })
        {
            EXPECT_TRUE (brask::isStrictUtf8 (read.toStdString())) << reference.text;
            ASSERT_EQ (read.length(), 3) << reference.text;
            EXPECT_EQ (read[1], expected) << reference.text;
        }
    }
}
