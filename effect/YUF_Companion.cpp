/*
 * Links a companion plug-in's shared channel to its name parameter and its saved chunk.
 * attachChannel binds the parameter to nameText, typed names reach the registry and the channel
 * through parameterChanged, and getChunk and setChunk carry the name in one record. Every name
 * written into nameText passes through copyName, which bounds it.
 */
#include "effect/YUF_Companion.h"

#include "effect/SharedChannelRegistry.h"
#include "framework/PluginEditor.h"

#include <cstring>

namespace
{

constexpr const char* kNameRecord = "CHANNELNAME";

// Copies at most capacity - 1 bytes of the stored text (up to its first NUL) and never cuts a
// UTF-8 character in two.
void copyName(char* out, int32_t capacity, const char* stored, int32_t size)
{
    int32_t length = 0;
    // The count stops at the first NUL or at size, so a record's trailing NUL is not counted.
    while (length < size && stored[length] != '\0')
        ++length;
    if (length > capacity - 1)
    {
        length = capacity - 1;
        // With capacity 4 and "ab" followed by a three-byte character, the byte at index 3 is a
        // continuation byte, so length drops to 2 and only "ab" is copied.
        while (length > 0 && (static_cast<unsigned char>(stored[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, stored, size_t(length));
    out[length] = '\0';
}

} // namespace

CYUF_Companion::CYUF_Companion(Tarsel::TarselCallback* host, const char* chunkTag)
    : Tarsel::TarselOS(host), chunkTag(chunkTag)
{
}

void CYUF_Companion::attachChannel(CSharedChannel* channel)
{
    ownChannel = channel;
    // With no channel, or no name, the text starts out empty.
    const char* name = channel && channel->getName() ? channel->getName() : "";
    copyName(nameText, kNameTextSize, name, int32_t(std::strlen(name)));
    nameParameter.setUnitKind(Tarsel::kUnitText);
    nameParameter.setTextBuffer(nameText, kNameTextSize);
    nameParameter.addListener(this, true);
}

void CYUF_Companion::removeChannelAndEditor()
{
    CSharedChannelRegistry::instance().remove(ownChannel);
    ownChannel = nullptr;
    delete editor;
    editor = nullptr;
}

void CYUF_Companion::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter != &nameParameter || !ownChannel)
        return;
    const char* current = ownChannel->getName();
    // An unchanged name returns here, so announcing it again does nothing.
    if (current && std::strcmp(nameText, current) == 0)
        return;
    // This may rewrite nameText, so the channel and the parameter's text receive the same final
    // name.
    CSharedChannelRegistry::instance().makeUniqueName(nameText, ownChannel, 0);
    ownChannel->setName(nameText);
    nameParameter.notifyListeners(this);
}

int32_t CYUF_Companion::getChunk(void** data)
{
    chunkStore.reset();
    chunkStore.setTag(chunkTag);
    chunkStore.setPresetName("");
    chunkStore.addText(kNameRecord, ownChannel && ownChannel->getName() ? ownChannel->getName() : "");
    return chunkStore.build(data);
}

bool CYUF_Companion::setChunk(const void* data, int32_t size)
{
    // The store is reset and tagged before parsing, so nothing left over from getChunk can leak
    // into the check.
    chunkStore.reset();
    chunkStore.setTag(chunkTag);
    if (!data || size <= 0 || chunkStore.parse(data, size) != Tarsel::CChunkStore::kAccepted)
        return false;
    const void* record = nullptr;
    const int32_t recordSize = chunkStore.findRecord(kNameRecord, &record);
    // If the record is missing, nameText and the channel keep their current name.
    if (!record)
        return false;
    copyName(nameText, kNameTextSize, static_cast<const char*>(record), recordSize);
    nameParameter.notifyListeners(this);
    if (ownChannel)
        ownChannel->setName(nameText);
    return true;
}

void CYUF_Companion::setBypass(bool on)
{
    // Bypassed, a companion goes on processing (it publishes nothing), so unlike the framework's
    // this bypass suspends nothing: a suspend tells that the host has stopped processing.
    bypass.store(on);
    reset();
}
