/*
 * Checks the keyrelay effect's editor: it is made along with the effect, linked back to it, sized
 * to a shared background, and has its scope wired to the effect's data provider. The fixture owns
 * a CYUF_Keyrelay, and play() feeds note-ons and then processes one block. NoteCounter listens on
 * the effect's shared MIDI channel. The tests cover the display of published notes, the restart of
 * the activity curve on open and close, the redraw requests made per block while the window is
 * open, and renaming the channel through the name field under a 30-byte limit.
 */
#include "editor/KeyrelayEditor.h"

#include "CompanionEditorSupport.h"
#include "editor/TransmitterEditor.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"
#include "gui/Bitmap.h"
#include "gui/controls/VeskTextEdit.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

class KeyrelayEditorTest : public CompanionEditorTest
{
protected:
    CKeyrelayEditor* editor() const { return static_cast<CKeyrelayEditor*>(keyrelay->getEditor()); }
    // An ASSERT inside a void helper only leaves the helper, so the calling test keeps running
    // after a failed open.
    void open() { ASSERT_TRUE(editor()->open(&parentWindow)); }
    // One block of n samples after the given note-ons.
    void play(int32_t n, std::vector<int32_t> noteOffsets = {})
    {
        // All note-ons use key 36 and velocity 0.8, and they are given to the effect before the
        // block that holds their offsets is processed.
        for (int32_t offset : noteOffsets)
        {
            Tarsel::MidiEvent event;
            event.type = Tarsel::kMidiNoteOn;
            event.sampleOffset = offset;
            event.velocity = 0.8f;
            event.key = 36;
            keyrelay->processMidiEvent(&event);
        }
        CompanionBlock block(n);
        keyrelay->process(&block.block);
    }
    // The first sample of channel 0 of the display buffer is used as the curve's starting height.
    float curveStart() const { return keyrelay->getDisplayBuffer().getChannel(0)[0]; }

    // Each test gets a fresh effect, and destroying it also destroys its editor, as the instance
    // count check shows.
    std::unique_ptr<CYUF_Keyrelay> keyrelay = std::make_unique<CYUF_Keyrelay>(nullptr);
};

// Counts the published note events, as a listening effect would take them.
class NoteCounter : public CSharedChannelEventListener
{
public:
    // The listener registers itself on construction and unregisters on destruction, so it must be
    // destroyed before the channel is.
    explicit NoteCounter(CSharedMidiChannel* channel) : channel(channel) { channel->addListener(this); }
    ~NoteCounter() { channel->removeListener(this); }
    void channelEvent(int32_t code) override
    {
        // Other channel codes are ignored; for an event code, every event in the copied batch is
        // counted.
        if (code != kSharedChannelMidiEvents)
            return;
        std::vector<Tarsel::MidiEvent> events;
        channel->copyEvents(events);
        notes += int(events.size());
    }
    void channelRemoved(CSharedChannel*) override {}

    CSharedMidiChannel* channel;
    int notes = 0;
};

TEST_F(KeyrelayEditorTest, ConstructionMakesTheEditorAndConnectsTheActivityScope)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(keyrelay->getEditorLink(), static_cast<IKeyrelayEditorLink*>(editor()));
    Vesk::CBitmap* background = CKeyrelayEditor::getSharedBackground();
    ASSERT_NE(background, nullptr);
    CRectangle* rect = nullptr;
    ASSERT_TRUE(editor()->getRect(&rect));
    // The editor's rectangle is exactly the size of the shared background bitmap.
    EXPECT_EQ(rect->right, background->getWidth());
    EXPECT_EQ(rect->bottom, background->getHeight());
    EXPECT_EQ(editor()->getScopeRenderer().getProvider(), keyrelay->getScopeDataProvider());
    EXPECT_EQ(editor()->getScopeRenderer().getPointCount(), CKeyrelayEditor::kScopePoints);
    // The provider holds 496 points, the same count the renderer uses.
    EXPECT_EQ(keyrelay->getScopeDataProvider()->getNumPoints(), 496);
    EXPECT_EQ(CKeyrelayEditor::getInstanceCount(), 1);
    keyrelay.reset();
    // Once the last editor instance goes, the shared background is released too.
    EXPECT_EQ(CKeyrelayEditor::getInstanceCount(), 0);
    EXPECT_EQ(CKeyrelayEditor::getSharedBackground(), nullptr);
}

TEST_F(KeyrelayEditorTest, TheDisplayShowsTheNotesPublishedOnTheChannel)
{
    keyrelay->setSampleRate(44100.0f);
    keyrelay->setBlockSize(512);
    NoteCounter listener(keyrelay->getChannel());
    open();
    ASSERT_NE(editor()->getDisplayView(), nullptr);
    CRectangle size;
    editor()->getDisplayView()->getViewSize(&size);
    EXPECT_TRUE(sameRect(size, CKeyrelayEditor::kDisplayRect));

    // 40 blocks of 512 samples at 44100 Hz cover about 0.46 s, and the only note is at offset 100
    // of the first block.
    for (int block = 0; block < 40; ++block)
        play(512, block == 0 ? std::vector<int32_t>{100} : std::vector<int32_t>{});
    // The single note-on is published on the channel exactly once.
    EXPECT_EQ(listener.notes, 1);
    redraw(editor());

    // The recent points (the right end of the strip) carry the note; the older ones nothing.
    const ScopePoint* points = editor()->getScopeRenderer().getLayerPoints(0);
    ASSERT_NE(points, nullptr);
    EXPECT_GT(points[480].maximum, 0.3f);
    EXPECT_EQ(points[10].maximum, 0.0f);
    Vesk::CHeadlessFrame* window = windowOf(editor());
    const int y = int((size.top + size.bottom) / 2);
    const uint32_t lit = window->pixel(int(size.left) + 480, y);
    const uint32_t dark = window->pixel(int(size.left) + 10, y);
    // The low byte of the lit pixel must exceed the dark one by more than 30.
    EXPECT_GT(lit & 0xFF, (dark & 0xFF) + 30) << std::hex << lit << " " << dark;
}

TEST_F(KeyrelayEditorTest, OpeningAndClosingRestartTheActivityCurve)
{
    play(256, {0});
    EXPECT_GT(curveStart(), 0.5f);
    play(256);
    EXPECT_GT(curveStart(), 0.5f); // the note still holds the curve up

    // Opening the editor restarts the curve, so even a note that was still holding it up no longer
    // shows in the next block.
    open();
    play(256);
    EXPECT_LT(curveStart(), 1e-6f);

    play(256, {0});
    EXPECT_GT(curveStart(), 0.5f);
    // Closing the editor also restarts the curve.
    editor()->close();
    play(256);
    EXPECT_LT(curveStart(), 1e-6f);
}

TEST_F(KeyrelayEditorTest, EachBlockAsksTheOpenWindowForARedraw)
{
    play(128); // closed: nothing asked
    EXPECT_FALSE(editor()->isRedrawPending());
    open();
    Vesk::CHeadlessFrame* window = windowOf(editor());
    // A redraw and an idle first clear any pending state, so that no invalidation is counted
    // afterwards.
    redraw(editor());
    editor()->idle();
    EXPECT_EQ(window->invalidCount(), 0); // nothing changed, nothing drawn
    play(128);
    EXPECT_TRUE(editor()->isRedrawPending());
    // idle takes the pending request and invalidates the window, which clears the flag.
    editor()->idle();
    EXPECT_FALSE(editor()->isRedrawPending());
    EXPECT_GT(window->invalidCount(), 0);
    editor()->close();
    // After the editor is closed, a processed block asks for no redraw.
    play(128);
    EXPECT_FALSE(editor()->isRedrawPending());
}

TEST_F(KeyrelayEditorTest, TypedNameRenamesTheChannel)
{
    open();
    typeInto(windowOf(editor()), CKeyrelayEditor::kNameRect, "Drum Notes");
    EXPECT_STREQ(keyrelay->getChannel()->getName(), "Drum Notes");
    // The registry finds the channel by its new name.
    EXPECT_EQ(CSharedChannelRegistry::instance().findByName("Drum Notes"), keyrelay->getChannel());
    EXPECT_STREQ(editor()->getNameField()->getText(), "Drum Notes");
}

// Either companion's name field takes at most 30 bytes, never half a character.
TEST_F(KeyrelayEditorTest, NameFieldsTakeAtMostThirtyCharacters)
{
    const std::string longName(40, 'k');
    std::string accented;
    // Sixteen two-byte sequences make 32 bytes, and the 30-byte cut keeps 15 whole sequences.
    for (int i = 0; i < 16; ++i)
        accented += "\xC3\xA9"; // 32 bytes
    const struct
    {
        std::string typed;
        std::string named;
    } cases[] = {
        {longName, std::string(30, 'k')},
        {accented, accented.substr(0, 30)},
        {std::string(30, 'x'), std::string(30, 'x')},
    };
    // A transmitter with its own open editor shares the name registry, so both name fields are
    // tested under the same uniqueness rule.
    CYUF_Transmitter transmitter(nullptr);
    auto* transmitterEditor = static_cast<CTransmitterEditor*>(transmitter.getEditor());
    ASSERT_TRUE(transmitterEditor->open(&parentWindow));
    open();
    for (const auto& c : cases)
    {
        typeInto(windowOf(editor()), CKeyrelayEditor::kNameRect, c.typed.c_str());
        EXPECT_EQ(std::string(keyrelay->getChannel()->getName()), c.named);
        EXPECT_EQ(std::string(editor()->getNameField()->getText()), c.named);
        // Each name is given up again before the other companion takes it (names are unique).
        typeInto(windowOf(editor()), CKeyrelayEditor::kNameRect, "K");
        // The same typed text must be cut to the same 30 bytes in the transmitter's field.
        typeInto(windowOf(transmitterEditor), CTransmitterEditor::kNameRect, c.typed.c_str());
        EXPECT_EQ(std::string(transmitter.getChannel()->getName()), c.named);
        typeInto(windowOf(transmitterEditor), CTransmitterEditor::kNameRect, "T");
    }
    transmitterEditor->close();
}

} // namespace
