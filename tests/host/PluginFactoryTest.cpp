/*
 * Checks that `createTarselInstance` picks a plugin class by four-character code, falling back to
 * the effect for 0 and for unknown codes. Creating any of them sets the plugin id of both preset
 * formats to the effect's code. Also checks that `getTarselPluginListPTR` hands back one list
 * object whose three entries are built anew on each call.
 */
#include "framework/PluginFactory.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"
#include "framework/ByteOrder.h"
#include "framework/PresetFileFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Takes a four-letter literal with its terminator.
int32_t code(const char (&text)[5])
{
    return int32_t(Tarsel::fourCharCode(text));
}

} // namespace

TEST(PluginFactory, EachCodeCreatesItsPluginAndEveryOtherTheEffect)
{
    struct Case
    {
        int32_t code;
        const char* kind;
    };
    const Case cases[] = {
        {code("OHpw"), "transmitter"}, {code("Ognq"), "keyrelay"}, {code("OKDL"), "effect"}, {0, "effect"},
        {code("ABCD"), "effect"},
    };
    for (const Case& c : cases)
    {
        // Cleared first, so the checks after creation show that creating this instance set the id,
        // even for the Transmitter and Keyrelay.
        Tarsel::getPresetFormatFXP().setPluginId(0);
        Tarsel::getPresetFormatFXB().setPluginId(0);
        std::unique_ptr<Tarsel::TarselOS> plugin(createTarselInstance(nullptr, c.code));
        ASSERT_NE(plugin, nullptr);
        // The class casts are tried in this order, and the first match names the kind.
        const std::string kind = dynamic_cast<CYUF_Transmitter*>(plugin.get()) ? "transmitter"
                                 : dynamic_cast<CYUF_Keyrelay*>(plugin.get())  ? "keyrelay"
                                 : dynamic_cast<CYUF_GQO*>(plugin.get())       ? "effect"
                                                                               : "unknown";
        EXPECT_EQ(kind, c.kind) << c.code;
        EXPECT_EQ(Tarsel::getPresetFormatFXP().getPluginId(), code("OKDL"));
        EXPECT_EQ(Tarsel::getPresetFormatFXB().getPluginId(), code("OKDL"));
    }
}

TEST(PluginFactory, TheListIsRefilledInPlaceOnEveryCall)
{
    Tarsel::PluginList* first = getTarselPluginListPTR();
    ASSERT_EQ(first->getCount(), 3);
    // Kept to show that the next call swaps out the entries while the list object stays the same.
    const PluginListEntry* firstEntry = first->get(0);
    Tarsel::PluginList* second = getTarselPluginListPTR();
    EXPECT_EQ(first, second);
    ASSERT_EQ(second->getCount(), 3);
    // A pointer to an entry from an earlier call must not be used after the list is fetched again.
    EXPECT_NE(second->get(0), firstEntry) << "entries of the earlier call were replaced";

    struct Expected
    {
        const char* code;
        const char* name;
        int32_t programs;
        int32_t kind;
        uint8_t sidechain;
    };
    const Expected expected[] = {{"OKDL", "YUF Duckband", 32, kPluginKindMidiAudioEffect, 1},
                                 {"OHpw", "YUF Transmitter", 1, kPluginKindAudioEffect, 0},
                                 {"Ognq", "YUF Keyrelay", 1, kPluginKindInstrument, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const PluginListEntry* entry = second->get(i);
        const Expected& e = expected[i];
        // Turns the `const char*` back into the five-char array reference that `fourCharCode`
        // takes; each code is four letters plus its terminator.
        EXPECT_EQ(entry->uniqueId,
                  int32_t(Tarsel::fourCharCode(*reinterpret_cast<const char(*)[5]>(e.code))));
        EXPECT_STREQ(entry->name, e.name);
        EXPECT_STREQ(entry->suiteName, "Orlesta YUF");
        EXPECT_STREQ(entry->vendor, "Orlesta");
        EXPECT_EQ(entry->numInputPairs, 1);
        EXPECT_EQ(entry->numOutputPairs, 1);
        EXPECT_EQ(entry->numPrograms, e.programs);
        EXPECT_STREQ(entry->versionText, "3.0.5");
        EXPECT_EQ(entry->kind, e.kind);
        EXPECT_EQ(entry->hasSidechain, e.sidechain);
        // 0x30005 is 3 << 16 | 0 << 8 | 5, the same parts as the text 3.0.5.
        EXPECT_EQ(entry->versionNumber, 0x30005);
        EXPECT_EQ(entry->numMidiInputChannels, 1);
    }
}
