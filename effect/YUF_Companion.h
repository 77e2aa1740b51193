#pragma once
// What the Transmitter and the Keyrelay share: the shared channel each owns and its name, the
// plug-in's one piece of state. The name lives in a text parameter that the editor's name field
// edits, and is saved in a chunk of one record.

#include "effect/SharedChannel.h"
#include "framework/ChunkStore.h"
#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"

#include <cstdint>

class CYUF_Companion : public Tarsel::TarselOS
{
public:
    static constexpr int32_t kNameTextSize = 256;

    // A typed name is made unique among the channels, given to the channel, and re-announced
    // to the name parameter's other listeners (the editor's field shows the possibly marked
    // name). Other parameters are ignored. Not on the audio thread.
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;
    // The chunk store's tag and one record "CHANNELNAME" with the name and its NUL; the data
    // stays the plug-in's until the next call.
    int32_t getChunk(void** data) override;
    // Restores the name as stored (no uniqueness step; event 0 to the channel's listeners). A
    // chunk without the record, or one the store rejects, changes nothing and answers false. A
    // stored name longer than 255 bytes is cut at a character boundary.
    bool setChunk(const void* data, int32_t size) override;
    // Stores the bypass, then reset.
    void setBypass(bool on) override;

    Tarsel::ParameterProperty* getNameParameter() { return &nameParameter; }

protected:
    // chunkTag: "TRANSMITTER" or "KEY_RELAY".
    CYUF_Companion(Tarsel::TarselCallback* host, const char* chunkTag);
    ~CYUF_Companion() override = default;

    // Takes the channel's name into the name text and listens to the name parameter (told at
    // once; it finds the name unchanged).
    void attachChannel(CSharedChannel* channel);
    // The first steps of destruction: the channel leaves the registry (its listeners are told;
    // it is deleted once no one reads it), then the editor is deleted.
    void removeChannelAndEditor();

private:
    const char* chunkTag;
    CSharedChannel* ownChannel = nullptr;
    char nameText[kNameTextSize] = {};
    Tarsel::CChunkStore chunkStore;
    Tarsel::ParameterProperty nameParameter;
};
