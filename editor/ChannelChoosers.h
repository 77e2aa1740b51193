#pragma once
// The effect editor's channel choosers: attached windows whose open panel shows the channel the
// effect listens to in a field; a click on the field lists the channels that exist in the
// process at that moment and hands the choice to the effect. The Transmitter chooser picks an
// audio channel, or the effect's own side-chain input; the Keyrelay chooser a MIDI channel.

#include "editor/AttachedWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CSharedChannel;
class CYUF_GQO;

namespace Vesk
{

class COptionMenu;

// What the two choosers share: the field, the menu and the walk over the registry.
class CChannelChooserWindow : public Vesk_AttachedWindow
{
public:
    struct CInfo : Vesk_AttachedWindow::CInfo
    {
        CYUF_GQO* effect = nullptr;
    };

    ~CChannelChooserWindow() override;

    // A click in the field lists the channels (answers 3); elsewhere the window's own click.
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    void drawContents(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;

    const CRectangle& getFieldRect() const { return fieldRect_; }
    COptionMenu* getMenu() const { return menu_; }
    // Registry index of each channel entry of the last menu, in menu order.
    const std::vector<int32_t>& getIndexList() const { return indexList_; }
    // The text the field shows.
    void getFieldText(char* out, int32_t size) const;

protected:
    CChannelChooserWindow(const CInfo* info, int32_t channelType);
    CChannelChooserWindow(const CChannelChooserWindow& other);

    // The chosen entry (separators not counted); false when it was none of the channels.
    virtual bool applyChoice(int32_t entry);
    virtual void addExtraEntries() {}
    virtual void connect(CSharedChannel* channel) = 0;
    virtual bool isConnected() const = 0;
    virtual void copyStoredName(char* out) const = 0;
    virtual const char* noneFoundText() const = 0;
    // A text the field shows instead of the channel's name; null for none.
    virtual const char* fieldTextOverride() const { return nullptr; }
    // The channel of entry k: the index list's slot, unless the registry changed meanwhile and
    // the slot now holds another channel than the one listed (then the one of the listed name).
    CSharedChannel* channelOfEntry(int32_t entry);

    CYUF_GQO* effect_ = nullptr;
    int32_t channelType_;
    std::vector<int32_t> indexList_;
    std::vector<std::string> listedNames_;
    CRectangle fieldRect_;
    COptionMenu* menu_ = nullptr;
};

class CTransmitterWindow : public CChannelChooserWindow
{
public:
    using CInfo = CChannelChooserWindow::CInfo;

    explicit CTransmitterWindow(const CInfo* info);
    CTransmitterWindow(const CTransmitterWindow& other);

    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    int32_t getAuxEntryIndex() const { return auxEntryIndex_; }

protected:
    bool applyChoice(int32_t entry) override;
    void addExtraEntries() override;
    void connect(CSharedChannel* channel) override;
    bool isConnected() const override;
    void copyStoredName(char* out) const override;
    const char* noneFoundText() const override { return "NO Transmitter found"; }
    // While the effect takes its side chain from its own input.
    const char* fieldTextOverride() const override;

private:
    int32_t auxEntryIndex_ = -1;
};

class CKeyrelayWindow : public CChannelChooserWindow
{
public:
    using CInfo = CChannelChooserWindow::CInfo;

    explicit CKeyrelayWindow(const CInfo* info);
    CKeyrelayWindow(const CKeyrelayWindow& other);

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

protected:
    void connect(CSharedChannel* channel) override;
    bool isConnected() const override;
    void copyStoredName(char* out) const override;
    const char* noneFoundText() const override { return "NO Keyrelay found"; }
};

} // namespace Vesk
