/*
 * Tests CPropertyManager, which keeps a list of parameter properties, gives the public ones an
 * index, and turns their values into a binary chunk and back. A chunk is a 48-byte header that
 * starts with the tag "ppCh". After it comes one 64-byte entry per property, holding a 52-byte
 * identifier field and three little-endian floats: value, minimum and maximum. The helpers below
 * build rows, fill managers and serialise them. Each test builds a chunk with one manager and
 * applies it to another, either as written or damaged, embedded or renamed. Entries are matched to
 * properties by identifier, so readers are filled with the same helper as writers.
 */
#include "framework/PropertyManager.h"

#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

using Tarsel::CPropertyManager;
using Tarsel::ParameterDescription;
using Tarsel::ParameterProperty;

namespace
{

using Bytes = std::vector<uint8_t>;

// Builds a description whose name is the identifier plus " name". The initial value goes into both
// slots after the range, and the unit is percent of range. isPublic decides whether the property
// gets a public index; id is stored as given.
ParameterDescription row(const std::string& identifier, int32_t id, float minimum = 0, float maximum = 1,
                         float initial = 0, uint8_t isPublic = 1)
{
    return ParameterDescription{
        identifier, identifier + " name",        "SHORT", minimum, maximum, initial, initial, isPublic,
        0,          Tarsel::kUnitPercentOfRange, id};
}

// Names the rows PARAM_0 upward, with each id equal to the row's position and a range of -10 to
// 10. The initial value is i * 0.25 - 5, so PARAM_0 starts at -5 and PARAM_7 at -3.25, each
// distinct and inside the range.
void addRows(CPropertyManager& manager, int count)
{
    for (int i = 0; i < count; ++i)
        manager.addProperty(row("PARAM_" + std::to_string(i), i, -10, 10, float(i) * 0.25f - 5));
}

Bytes build(CPropertyManager& manager, bool compress = false)
{
    // The flag has to be set before buildChunk, which reads it when writing the header and
    // payload.
    manager.setCompress(compress);
    void* out = nullptr;
    const int32_t size = manager.buildChunk(&out);
    // The returned buffer of size bytes is copied into a vector, so tests can index it and compare
    // slices.
    return Bytes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
}

// Tests read calls to see whether a property notified and how many times.
struct CountingListener : Tarsel::ParameterChangeListener
{
    void parameterChanged(ParameterProperty*) override { ++calls; }
    int calls = 0;
};

// Covers every property, public or hidden, in insertion order, so two managers filled the same way
// compare slot by slot.
std::vector<float> valuesOf(const CPropertyManager& manager)
{
    std::vector<float> values;
    for (int32_t i = 0; i < manager.getPropertyCount(); ++i)
        values.push_back(manager.getPropertyByIndex(i)->getValue());
    return values;
}

} // namespace

// With 45 entries the chunk is 48 + 45 * 64 = 2928 bytes, written uncompressed.
TEST(PropertyManager, ChunkOf45ParametersHasExactLayout)
{
    CPropertyManager manager;
    addRows(manager, 45);
    const Bytes chunk = build(manager);
    ASSERT_EQ(chunk.size(), 2928u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data())), "ppCh");
    // The tag is followed by its terminator, and bytes 4 to 19 are zero padding.
    EXPECT_EQ(Bytes(chunk.begin() + 4, chunk.begin() + 20), Bytes(16, 0));
    // The header fields, in order, are: header size 48, version 4096, compressed flag 0, stored
    // payload size, raw payload size, entry size 64 and entry count 45. Both sizes are 45 * 64 =
    // 2880.
    EXPECT_EQ(Tarsel::readLE32(&chunk[20]), 48u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[24]), 4096u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[28]), 0u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[32]), 2880u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[36]), 2880u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[40]), 64u);
    EXPECT_EQ(Tarsel::readLE32(&chunk[44]), 45u);

    // Entry 7 starts at 48 + 7 * 64 = 496. Its identifier is zero-padded to 52 bytes, and its
    // value is 7 * 0.25 - 5 = -3.25.
    const uint8_t* entry = &chunk[48 + 7 * 64];
    Bytes identifier(52, 0);
    std::memcpy(identifier.data(), "PARAM_7", 7);
    EXPECT_EQ(Bytes(entry, entry + 52), identifier);
    EXPECT_EQ(Tarsel::readLEFloat(entry + 52), -3.25f);
    EXPECT_EQ(Tarsel::readLEFloat(entry + 56), -10.0f);
    EXPECT_EQ(Tarsel::readLEFloat(entry + 60), 10.0f);
}

TEST(PropertyManager, CompressedChunkHoldsTheSameEntriesAndRoundTrips)
{
    CPropertyManager writer;
    addRows(writer, 45);
    const Bytes raw = build(writer, false);
    const Bytes compressed = build(writer, true);
    // With compression on, the flag becomes 1. The stored size at 32 becomes the length of the
    // zlib stream that follows the header, while the raw size at 36 keeps 2880.
    EXPECT_EQ(Tarsel::readLE32(&compressed[28]), 1u);
    EXPECT_EQ(compressed.size(), 48 + Tarsel::readLE32(&compressed[32]));
    EXPECT_LT(compressed.size(), raw.size());
    Bytes inflated(2880);
    uLongf length = 2880;
    // Inflating the payload must give exactly the uncompressed entries, so compression changes
    // only the header and not the entry layout.
    ASSERT_EQ(uncompress(inflated.data(), &length, &compressed[48], compressed.size() - 48), Z_OK);
    EXPECT_EQ(inflated, Bytes(raw.begin() + 48, raw.end()));

    // Both forms are applied to a reader whose values were moved to 9 first. Equality with the
    // writer therefore proves that every entry was applied, not just already matching.
    for (const Bytes* chunk : {&raw, &compressed})
    {
        CPropertyManager reader;
        addRows(reader, 45);
        for (int32_t i = 0; i < 45; ++i)
            reader.getPropertyByIndex(i)->setValue(9);
        reader.applyChunk(chunk->data(), int32_t(chunk->size()), {});
        EXPECT_EQ(valuesOf(reader), valuesOf(writer));
    }
}

TEST(PropertyManager, AddingBuildsThePublicNumbering)
{
    CPropertyManager manager;
    ParameterProperty* a = manager.addProperty(row("A", 0));
    ParameterProperty* b = manager.addProperty(row("B", 1));
    ParameterProperty* hidden = manager.addProperty(row("H", 2, 0, 1, 0, 0));
    ParameterProperty* c = manager.addProperty(row("C", 3));
    // Public indexes count only properties with isPublic set, in the order they were added. A, B
    // and C get 0, 1 and 2, while H gets -1. getPropertyByIndex counts all properties, so its
    // index 2 is H.
    EXPECT_EQ(a->getIndex(), 0);
    EXPECT_EQ(b->getIndex(), 1);
    EXPECT_EQ(hidden->getIndex(), -1);
    EXPECT_EQ(c->getIndex(), 2);
    EXPECT_EQ(manager.getPublicPropertyCount(), 3);
    EXPECT_EQ(manager.getPublicPropertyByIndex(2), c);
    // Public indexes past the end or below zero, unknown ids, unknown names and a null name all
    // yield nullptr.
    EXPECT_EQ(manager.getPublicPropertyByIndex(3), nullptr);
    EXPECT_EQ(manager.getPublicPropertyByIndex(-1), nullptr);
    EXPECT_EQ(manager.getPropertyByIndex(2), hidden);
    EXPECT_EQ(manager.getPropertyByIndex(4), nullptr);
    EXPECT_EQ(manager.getPropertyById(3), c);
    EXPECT_EQ(manager.getPropertyById(9), nullptr);
    EXPECT_EQ(manager.getPropertyByName("H"), hidden);
    EXPECT_EQ(manager.getPropertyByName("X"), nullptr);
    EXPECT_EQ(manager.getPropertyByName(nullptr), nullptr);

    // The same identifier again: the existing property, untouched.
    EXPECT_EQ(manager.addProperty(row("B", 7, 5, 6, 5.5f)), b);
    // Adding an identifier that already exists returns the first property unchanged: range 0 to 1
    // and id 1. The count stays 4.
    EXPECT_EQ(b->getMax(), 1.0f);
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(manager.getPropertyCount(), 4);

    // Identifiers compare over 63 characters.
    const std::string long1 = std::string(63, 'L') + "one";
    // Only the first 63 characters take part in matching. Identifiers that differ only after that
    // point therefore resolve to one property, both when adding and when looking up.
    ParameterProperty* longOne = manager.addProperty(row(long1, 10));
    EXPECT_EQ(manager.addProperty(row(std::string(63, 'L') + "two", 11)), longOne);
    EXPECT_EQ(manager.getPropertyByName((std::string(63, 'L') + "zzz").c_str()), longOne);
}

TEST(PropertyManager, FixedRecordsAndRemoval)
{
    CPropertyManager manager;
    Tarsel::FixedParameterDescription record{};
    // The record's char fields have fixed sizes. Filling the identifier with no terminator shows
    // the manager copies at most 63 characters from it.
    std::memset(record.identifier, 'F', sizeof record.identifier); // no terminator at all
    std::strcpy(record.name, "Fixed");
    record.maximum = 4;
    record.initial = 3;
    record.isPublic = 1;
    record.unitKind = Tarsel::kUnitHertz;
    record.id = 5;
    ParameterProperty* fixed = manager.addPropertyFromRecord(&record);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(std::string(fixed->getIdentifier()), std::string(63, 'F'));
    EXPECT_EQ(fixed->getValue(), 3.0f);
    // kUnitHertz gives the unit text "Hz", and a null record makes addPropertyFromRecord return
    // nullptr.
    EXPECT_STREQ(fixed->getUnit(), "Hz");
    EXPECT_EQ(manager.addPropertyFromRecord(nullptr), nullptr);

    ParameterProperty* other = manager.addProperty(row("OTHER", 6));
    // Removing by name takes out the fixed property. OTHER is then the first public property, yet
    // its own index stays 1, as given when it was added.
    manager.removePropertyByName(fixed->getIdentifier());
    EXPECT_EQ(manager.getPropertyCount(), 1);
    EXPECT_EQ(manager.getPublicPropertyByIndex(0), other);
    EXPECT_EQ(other->getIndex(), 1) << "public indexes are not renumbered";
    manager.removeProperty(other);
    EXPECT_EQ(manager.getPropertyCount(), 0);
    EXPECT_EQ(manager.getPublicPropertyCount(), 0);
    EXPECT_EQ(other->getValue(), 0.0f) << "still owned and alive";
}

TEST(PropertyManager, MuteThenNotifyEveryListenerOnce)
{
    CPropertyManager manager;
    addRows(manager, 3);
    CountingListener listener;
    // One listener is attached to all three properties, so the counter sums their notifications.
    for (int32_t i = 0; i < 3; ++i)
        manager.getPropertyByIndex(i)->addListener(&listener, false);
    // While muted, neither setValue nor resetAllToDefaults calls the listener. unmuteAndNotifyAll
    // then notifies each property once, giving 3 rather than one call per change. After that, a
    // single change notifies right away.
    manager.muteNotifications();
    manager.getPropertyByIndex(0)->setValue(1);
    manager.getPropertyByIndex(0)->setValue(2);
    manager.resetAllToDefaults();
    EXPECT_EQ(listener.calls, 0);
    manager.unmuteAndNotifyAll();
    EXPECT_EQ(listener.calls, 3);
    manager.getPropertyByIndex(1)->setValue(1);
    EXPECT_EQ(listener.calls, 4);
}

TEST(PropertyManager, ApplyingClampsToTheCurrentRangeAndSkipsStrangers)
{
    CPropertyManager writer;
    writer.addProperty(row("GAIN", 0, 0, 1, 0.5f));
    writer.addProperty(row("ONLY_IN_CHUNK", 1, 0, 1, 0.7f));
    const Bytes chunk = build(writer);

    CPropertyManager reader;
    // The reader's GAIN allows only 0 to 0.25. The stored 0.5 is clamped to 0.25, and the chunk's
    // own range of 0 to 1 is not adopted.
    ParameterProperty* gain = reader.addProperty(row("GAIN", 0, 0, 0.25f, 0.1f));
    ParameterProperty* missing = reader.addProperty(row("NOT_IN_CHUNK", 1, 0, 1, 0.3f));
    CountingListener listener;
    gain->addListener(&listener, false);
    // ONLY_IN_CHUNK has no matching property and is skipped. NOT_IN_CHUNK has no entry, so it
    // keeps 0.3.
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(gain->getValue(), 0.25f);
    EXPECT_EQ(gain->getMax(), 0.25f) << "the stored range is not applied";
    EXPECT_EQ(missing->getValue(), 0.3f);
    // Applying changed GAIN exactly once, so its listener ran exactly once.
    EXPECT_EQ(listener.calls, 1);
}

TEST(PropertyManager, ExcludedIdsAndEmbeddedChunks)
{
    CPropertyManager writer;
    addRows(writer, 8);
    const Bytes chunk = build(writer, true);

    CPropertyManager reader;
    addRows(reader, 8);
    for (int32_t i = 0; i < 8; ++i)
        reader.getPropertyByIndex(i)->setValue(9);
    // The compressed chunk sits after nine junk bytes, whose "ppCh" letters have no terminator,
    // and before one trailing byte. applyChunk therefore has to locate the real header inside a
    // larger block.
    Bytes block = {'x', 'p', 'p', 'C', 'h', 'x', 0, 1, 2};
    block.insert(block.end(), chunk.begin(), chunk.end());
    block.push_back(0xAA);
    // The excluded list holds ids, and addRows gives PARAM_5 the id 5. That property keeps its 9,
    // while every other one takes the writer's value.
    reader.applyChunk(block.data(), int32_t(block.size()), {5});
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(reader.getPropertyByIndex(i)->getValue(),
                  i == 5 ? 9.0f : writer.getPropertyByIndex(i)->getValue())
            << i;
}

TEST(PropertyManager, ApplyingWithAnIndexRenamesTheEntries)
{
    CPropertyManager writer;
    for (const char* identifier : {"EQ1GAIN", "BAND-2", "LEVEL", "EQ0GAIN", "X 7Y"})
        writer.addProperty(row(identifier, 0, 0, 1, 0.5f));
    const Bytes chunk = build(writer);

    CPropertyManager reader;
    for (const char* identifier : {"EQ1GAIN", "EQ3GAIN", "BAND3", "LEVEL", "EQ0GAIN", "X3Y"})
        reader.addProperty(row(identifier, 0, 0, 1, 0.0f));
    // applyChunkWithIndex replaces the first number in each stored identifier with 3 before
    // matching. EQ1GAIN becomes EQ3GAIN, so the reader's EQ1GAIN stays 0 and its EQ3GAIN takes
    // 0.5.
    reader.applyChunkWithIndex(chunk.data(), int32_t(chunk.size()), 3);
    EXPECT_EQ(reader.getPropertyByName("EQ1GAIN")->getValue(), 0.0f);
    EXPECT_EQ(reader.getPropertyByName("EQ3GAIN")->getValue(), 0.5f);
    EXPECT_EQ(reader.getPropertyByName("BAND3")->getValue(), 0.5f);
    EXPECT_EQ(reader.getPropertyByName("LEVEL")->getValue(), 0.5f);
    EXPECT_EQ(reader.getPropertyByName("EQ0GAIN")->getValue(), 0.5f);
    EXPECT_EQ(reader.getPropertyByName("X3Y")->getValue(), 0.5f) << "blanks before the number go with it";

    struct Case
    {
        const char* identifier;
        int32_t index;
        const char* renamed;
    };
    // A sign and blanks just before the digits are replaced along with them, so BAND-2 gives
    // BAND3. Digit runs whose value is zero are passed over, so A00B12C with 7 gives A00B7C. A run
    // too long for any integer is still replaced. Text without digits comes back unchanged.
    const Case cases[] = {
        {"EQ1GAIN", 3, "EQ3GAIN"},
        {"BAND-2", 3, "BAND3"},
        {"LEVEL", 3, "LEVEL"},
        {"EQ0GAIN", 3, "EQ0GAIN"},
        {"EQ1FREQ", -1, "EQ-1FREQ"},
        {"A00B12C", 7, "A00B7C"},
        {"+5", 2, "2"},
        {"", 4, ""},
        {"99999999999999999999X", 1, "1X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tarsel::replaceFirstNumber(c.identifier, c.index), c.renamed) << c.identifier;
    // The lookup gives the same property as renaming EQ7GAIN with 3 and then searching by that
    // name.
    EXPECT_EQ(reader.findPropertyWithIndex("EQ7GAIN", 3), reader.getPropertyByName("EQ3GAIN"));
}

TEST(PropertyManager, VersionLimits)
{
    CPropertyManager writer;
    writer.addProperty(row("A", 0, 0, 1, 0.5f));
    Bytes chunk = build(writer);
    // The version sits at byte 24. With default settings the reader refuses 16777216 and keeps a
    // at 0, but accepts 16777215.
    Tarsel::writeLE32(&chunk[24], 16777216);

    CPropertyManager reader;
    ParameterProperty* a = reader.addProperty(row("A", 0));
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(a->getValue(), 0.0f);
    Tarsel::writeLE32(&chunk[24], 16777215);
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(a->getValue(), 0.5f);

    // a is reset first, so a value of 0.5 afterwards can only come from the apply.
    a->setValue(0);
    // After setVersionRange(5000, 6000) the reader refuses 4096, which the default settings
    // accepted. setCheckVersion(false) then drops the version check altogether.
    reader.setVersionRange(5000, 6000);
    Tarsel::writeLE32(&chunk[24], 4096);
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(a->getValue(), 0.0f);
    reader.setCheckVersion(false);
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(a->getValue(), 0.5f);
}

TEST(PropertyManager, DamagedChunksApplyNothing)
{
    CPropertyManager writer;
    addRows(writer, 4);
    const Bytes raw = build(writer, false);
    const Bytes compressed = build(writer, true);

    struct Case
    {
        const char* what;
        bool useCompressed;
        std::function<void(Bytes&)> damage;
    };
    // Each case damages one copy of a good four-entry chunk, raw or compressed. isChunkReadable
    // must reject it, and applyChunk must leave all four values at 7, so no entry is applied from
    // a rejected chunk.
    const Case cases[] = {
        {"no tag", false, [](Bytes& b) { b[1] = 'q'; }},
        {"tag without terminator", false, [](Bytes& b) { b[4] = 'X'; }},
        {"header cut short", false, [](Bytes& b) { b.resize(47); }},
        {"entries cut short", false, [](Bytes& b) { b.pop_back(); }},
        {"header size below 48", true, [](Bytes& b) { Tarsel::writeLE32(&b[20], 40); }},
        {"header size beyond the data", true, [](Bytes& b) { Tarsel::writeLE32(&b[20], 0x7FFFFFF0); }},
        {"negative stored size", false, [](Bytes& b) { Tarsel::writeLE32(&b[32], uint32_t(-64)); }},
        {"stored size beyond the data", false, [](Bytes& b) { Tarsel::writeLE32(&b[32], 257); }},
        {"raw size above the payload", false, [](Bytes& b) { Tarsel::writeLE32(&b[36], 320); }},
        {"negative raw size", false, [](Bytes& b) { Tarsel::writeLE32(&b[36], uint32_t(-256)); }},
        {"entry count 0", false, [](Bytes& b) { Tarsel::writeLE32(&b[44], 0); }},
        {"negative entry count", false,
         [](Bytes& b)
         {
             // A count of -4 times an entry size of -64 is 256, which matches the payload. Only a
             // sign check can reject this.
             Tarsel::writeLE32(&b[44], uint32_t(-4));
             Tarsel::writeLE32(&b[40], uint32_t(-64));
         }},
        {"entries too small for their value", false,
         [](Bytes& b)
         {
             // Eight entries of 32 bytes still fill the 256-byte payload. But a value at offset 52
             // does not fit inside a 32-byte entry.
             Tarsel::writeLE32(&b[40], 32);
             Tarsel::writeLE32(&b[44], 8);
         }},
        {"entry size 0", false,
         [](Bytes& b)
         {
             // All three sizes are zero and agree with each other, so only the zero entry size is
             // wrong.
             Tarsel::writeLE32(&b[40], 0);
             Tarsel::writeLE32(&b[36], 0);
             Tarsel::writeLE32(&b[32], 0);
         }},
        {"more entries than restored", false,
         [](Bytes& b)
         {
             Tarsel::writeLE32(&b[36], 128); // restored 256 + 4 x 64 != 2 x 128, and so on
             Tarsel::writeLE32(&b[32], 0);
             Tarsel::writeLE32(&b[44], 4);
         }},
        {"corrupt stream", true,
         [](Bytes& b)
         {
             // These bits are flipped inside the zlib stream, just past the header.
             b[50] ^= 0xFF;
             b[51] ^= 0x55;
         }},
        {"stream larger than its raw size", true, [](Bytes& b) { Tarsel::writeLE32(&b[36], 200); }},
        {"stream cut short", true,
         [](Bytes& b)
         {
             // The stored size is rewritten to match the shortened data, so the truncated stream
             // is the only fault left.
             b.resize(b.size() - 5);
             Tarsel::writeLE32(&b[32], uint32_t(b.size() - 48));
         }},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = c.useCompressed ? compressed : raw;
        c.damage(bytes);
        CPropertyManager reader;
        addRows(reader, 4);
        for (int32_t i = 0; i < 4; ++i)
            reader.getPropertyByIndex(i)->setValue(7);
        EXPECT_FALSE(reader.isChunkReadable(bytes.data(), int32_t(bytes.size()))) << c.what;
        reader.applyChunk(bytes.data(), int32_t(bytes.size()), {});
        EXPECT_EQ(valuesOf(reader), std::vector<float>(4, 7.0f)) << c.what;
    }
    CPropertyManager reader;
    EXPECT_TRUE(reader.isChunkReadable(raw.data(), int32_t(raw.size())));
    EXPECT_TRUE(reader.isChunkReadable(compressed.data(), int32_t(compressed.size())));
    // Null data with a nonzero length, and good data with length 0, must both be refused without
    // being read.
    EXPECT_FALSE(reader.isChunkReadable(nullptr, 100));
    reader.applyChunk(nullptr, 100, {});
    reader.applyChunk(raw.data(), 0, {});
}

TEST(PropertyManager, LongIdentifiersAndStrangeValues)
{
    CPropertyManager writer;
    // The 52-byte field holds 51 characters plus a terminator, so the 60-character identifier goes
    // out cut to 51 J's.
    writer.addProperty(row(std::string(51, 'I'), 0, 0, 1, 0.75f));
    writer.addProperty(row(std::string(60, 'J'), 1, 0, 1, 0.75f));
    const Bytes chunk = build(writer);
    const uint8_t* second = &chunk[48 + 64];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second)), std::string(51, 'J'))
        << "cut to 51 characters";
    EXPECT_EQ(Tarsel::readLEFloat(second + 52), 0.75f);

    CPropertyManager reader;
    ParameterProperty* fits = reader.addProperty(row(std::string(51, 'I'), 0));
    ParameterProperty* cut = reader.addProperty(row(std::string(60, 'J'), 1));
    reader.applyChunk(chunk.data(), int32_t(chunk.size()), {});
    EXPECT_EQ(fits->getValue(), 0.75f);
    // The reader looks for its full 60-character identifier, which differs from the cut one, so
    // that property keeps 0.
    EXPECT_EQ(cut->getValue(), 0.0f) << "only identifiers of up to 51 characters travel";

    // A value that is not a number lands on the default.
    Bytes nan = chunk;
    // Only entry 0's value is replaced, with a NaN. Applying it sets that property to its default,
    // 0.4, instead.
    Tarsel::writeLEFloat(&nan[48 + 52], std::nanf(""));
    fits->setDefault(0.4f);
    reader.applyChunk(nan.data(), int32_t(nan.size()), {});
    EXPECT_EQ(fits->getValue(), 0.4f);
}

TEST(PropertyManager, ChunkOfChosenPropertiesInTheirOrder)
{
    CPropertyManager manager;
    addRows(manager, 5);
    manager.setCompress(false);
    void* out = nullptr;
    // buildChunkOf writes only the listed properties, in list order. PARAM_3 lands at byte 48 and
    // PARAM_1 at 112, whatever their positions in the manager.
    const int32_t size =
        manager.buildChunkOf(&out, {manager.getPropertyByIndex(3), manager.getPropertyByIndex(1)});
    ASSERT_EQ(size, 48 + 2 * 64);
    const auto* bytes = static_cast<const uint8_t*>(out);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 48), "PARAM_3");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 112), "PARAM_1");

    // An empty list gives the 48-byte header alone. Like the zero-count case above, applying it
    // leaves the reader's 3 in place.
    const int32_t empty = manager.buildChunkOf(&out, {});
    EXPECT_EQ(empty, 48);
    CPropertyManager reader;
    addRows(reader, 1);
    reader.getPropertyByIndex(0)->setValue(3);
    reader.applyChunk(out, empty, {});
    EXPECT_EQ(reader.getPropertyByIndex(0)->getValue(), 3.0f) << "an empty chunk applies nothing";
}
