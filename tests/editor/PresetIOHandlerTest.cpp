/*
 * Exercises the window-less handler that loads and saves preset files, imports banks and remembers
 * the last chosen files in the registry. The fixture points the XDG config and data locations into
 * a temporary folder and creates a CYUF_GQO effect for the handler, and the scripted dialog
 * responder answers every file dialog and message. The tests check extension completion and where
 * the file dialog starts. They also cover loading, importing a bank as a group of numbered
 * presets, cancelling and the overwrite question. Further cases refuse damaged or mismatched
 * files, refuse to save banks, handle a missing effect or an overlong path, and cover the factory
 * that gives the memory switch its handler.
 */
#include "editor/PresetIOHandler.h"

#include "editor/EditorRegistration.h"
#include "CORE/CoreRegistry.h"
#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "effect/YUF_GQO.h"
#include "framework/ChunkStore.h"
#include "framework/PresetFileFormat.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a missing file reads as an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An effect with settings and a preset folder of its own, a handler without a window, and a
// script that answers its dialogs.
class PresetIOHandlerTest : public ::testing::Test
{
protected:
    // The variables are set before the effect is created and its preset folder read, so both
    // happen with the temporary locations in place.
    void SetUp() override
    {
        environment.set("XDG_CONFIG_HOME", temp / "config");
        environment.set("XDG_CONFIG_DIRS", temp / "machine");
        environment.set("XDG_DATA_HOME", temp / "data");
        effect = std::make_unique<CYUF_GQO>(nullptr);
        presetFolder = effect->getPresetFolder();
        handler.setEffect(effect.get());
        fs::create_directories(temp / "files");
    }

    // A failed read and an empty stored value both come back as "".
    std::string lastFile(const char* value)
    {
        char out[kCoreRegistryValueBufferSize] = {};
        return CoreRegReadString(handler.getRegistryKey(), value, out, "") ? out : "";
    }
    float strength() { return effect->getPropertyById(kParamStrength)->getValue(); }
    void setStrength(float v) { effect->getPropertyById(kParamStrength)->setValue(v); }
    std::string file(const std::string& name) const { return temp / ("files/" + name); }

    // A preset file of the effect's current program.
    std::string savedPreset(const std::string& name, float value)
    {
        setStrength(value);
        dialogs.queueChoice({file(name)});
        EXPECT_TRUE(handler.runFileDialog(CPresetIOHandler::kOperationSave, CPresetIOHandler::kFilePreset));
        return file(name);
    }
    // A bank file of the named programs (no "NumPresets" record when withCount is false).
    std::string bankFile(const std::string& name, const std::vector<std::string>& programs, bool withCount = true)
    {
        Tarsel::CChunkStore bank;
        bank.setTag("YUF_GQO_BANK");
        if (withCount)
            bank.addText("NumPresets", std::to_string(programs.size()));
        for (size_t i = 0; i < programs.size(); ++i)
        {
            CYUF_GQO source(nullptr);
            source.setProgramName(programs[i].c_str());
            source.setPresetFileMode(1);
            void* data = nullptr;
            const int32_t size = source.getChunk(&data);
            bank.addRecord(("PRESET" + std::to_string(i)).c_str(), data, size);
        }
        void* data = nullptr;
        const int32_t size = bank.build(&data);
        // Writing must return 0, otherwise the test fails right here.
        EXPECT_EQ(Tarsel::getPresetFormatFXB().writeFile(file(name).c_str(), data, size), 0);
        return file(name);
    }

    TempFolder temp;
    ScopedEnvironment environment;
    Os::ScriptedDialogResponder dialogs;
    std::unique_ptr<CYUF_GQO> effect;
    std::string presetFolder;
    CPresetIOHandler handler{nullptr};
};

// ".gqo" is added only when the name doesn't already end in it, and the check ignores case, so
// "Snare.GQO" is kept as typed. "Hat.fxb" becomes "Hat.fxb.gqo" because only gqo counts as the
// preset extension. The registry keeps the full saved path.
TEST_F(PresetIOHandlerTest, SavingCompletesTheExtensionAndRemembersTheFile)
{
    const struct
    {
        const char* typed;
        const char* saved;
    } cases[] = {{"Kick", "Kick.gqo"}, {"Snare.GQO", "Snare.GQO"}, {"Hat.fxb", "Hat.fxb.gqo"}};
    for (const auto& c : cases)
    {
        dialogs.queueChoice({file(c.typed)});
        handler.savePresetAs();
        EXPECT_TRUE(fs::exists(file(c.saved))) << c.typed;
        EXPECT_EQ(lastFile("LastPresetFileName"), file(c.saved));
    }
    const std::vector<Os::FileDialogRequest> requests = dialogs.fileDialogs();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mode, Os::FileDialogMode::Save);
    EXPECT_EQ(requests[0].title, "Save Sidechain Preset");
    ASSERT_EQ(requests[0].types.size(), 1u);
    EXPECT_EQ(requests[0].types[0].description, "Sidechain Preset");
    EXPECT_EQ(requests[0].types[0].extensions, std::vector<std::string>{"gqo"});
    // The first dialog starts in the preset folder, later ones where the last file was chosen.
    EXPECT_EQ(fs::path(requests[0].startFolder), fs::path(presetFolder));
    EXPECT_EQ(fs::path(requests[1].startFolder), fs::path(temp / "files/"));
}

// The saved 0.25 replaces the 0.75 set just before, and the loaded path is remembered.
TEST_F(PresetIOHandlerTest, LoadingAPresetAppliesItAndRemembersTheFile)
{
    const std::string path = savedPreset("Soft.gqo", 0.25f);
    setStrength(0.75f);
    dialogs.queueChoice({path});
    handler.loadPreset();
    EXPECT_FLOAT_EQ(strength(), 0.25f);
    EXPECT_EQ(lastFile("LastPresetFileName"), path);
    const Os::FileDialogRequest request = dialogs.fileDialogs().back();
    EXPECT_EQ(request.mode, Os::FileDialogMode::Open);
    EXPECT_EQ(request.title, "Load Sidechain Preset");
    ASSERT_EQ(request.types.size(), 1u);
    EXPECT_EQ(request.types[0].description, "Sidechain Preset");
}

// "Drums" is completed to Drums.fxb. Each program becomes a numbered preset, starting at 01, in a
// folder named after the bank inside the preset folder.
TEST_F(PresetIOHandlerTest, ImportingABankMakesAGroupAndRemembersTheBankFile)
{
    const std::string path = bankFile("Drums.fxb", {"Kick", "Snare", "Hat"});
    dialogs.queueChoice({file("Drums")}); // the extension is completed
    handler.importBank();
    EXPECT_TRUE(fs::exists(presetFolder + "Drums/01-Kick.gqo"));
    EXPECT_TRUE(fs::exists(presetFolder + "Drums/03-Hat.gqo"));
    EXPECT_EQ(lastFile("LastBankFileName"), path);
    const Os::FileDialogRequest request = dialogs.fileDialogs().back();
    EXPECT_EQ(request.mode, Os::FileDialogMode::Open);
    EXPECT_EQ(request.title, "Load Sidechain Bank");
    ASSERT_EQ(request.types.size(), 1u);
    EXPECT_EQ(request.types[0].description, "Sidechain Bank");
    EXPECT_EQ(request.types[0].extensions, std::vector<std::string>{"fxb"});
}

// No choices are queued, so each of the four dialogs opens and returns false. There is no message,
// the registry stays empty and no file is written.
TEST_F(PresetIOHandlerTest, CancellingChangesNothing)
{
    for (int32_t bank : {0, 1})
        for (int32_t operation : {CPresetIOHandler::kOperationLoad, CPresetIOHandler::kOperationSave})
            EXPECT_FALSE(handler.runFileDialog(operation, bank));
    EXPECT_EQ(dialogs.fileDialogs().size(), 4u);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(lastFile("LastPresetFileName"), "");
    EXPECT_EQ(lastFile("LastBankFileName"), "");
    EXPECT_TRUE(fs::is_empty(temp / "files"));
}

// The question carries no owner window, so its owner is 0. No returns false and keeps both the
// file and the registry as they were. Yes returns true, adds exactly one more message, replaces
// the file and remembers the path.
TEST_F(PresetIOHandlerTest, SavingOntoAFileAsksOnceAndNoKeepsIt)
{
    const std::string path = temp.writeFile("files/Keep.gqo", "older");
    dialogs.queueChoice({path});
    dialogs.queueAnswer(Os::DialogAnswer::No);
    EXPECT_FALSE(handler.runFileDialog(CPresetIOHandler::kOperationSave, CPresetIOHandler::kFilePreset));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const Os::MessageRequest question = dialogs.messages()[0];
    EXPECT_EQ(question.kind, Os::MessageKind::QuestionYesNo);
    EXPECT_EQ(question.caption, "File Exists");
    EXPECT_EQ(question.text, "File " + path + " allready exists, overwrite?");
    EXPECT_EQ(question.owner, 0u);
    EXPECT_EQ(readAll(path), "older");
    EXPECT_EQ(lastFile("LastPresetFileName"), "");

    dialogs.queueChoice({path});
    dialogs.queueAnswer(Os::DialogAnswer::Yes);
    EXPECT_TRUE(handler.runFileDialog(CPresetIOHandler::kOperationSave, CPresetIOHandler::kFilePreset));
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_NE(readAll(path), "older");
    EXPECT_EQ(lastFile("LastPresetFileName"), path);
}

// The bad inputs are garbage text, half of a real preset, a bank offered as a preset, garbage as a
// bank and a bank missing its last 40 bytes. The list continues with a preset offered as a bank, a
// bank without its count record and a file that doesn't exist. Each one must be refused alike.
TEST_F(PresetIOHandlerTest, BadFilesAreRefusedWithAClearMessageAndChangeNothing)
{
    const std::string good = savedPreset("Good.gqo", 0.25f);
    const std::string preset = readAll(good);
    const std::string goodBank = bankFile("GoodBank.fxb", {"One"});
    const std::string bank = readAll(goodBank);
    const std::string presetError = "Load Sidechain Preset";
    const std::string bankError = "Load Sidechain Bank";
    const struct
    {
        const char* name;
        std::string content;
        int32_t kind;
        const std::string& caption;
        const char* text;
    } cases[] = {
        {"Garbage.gqo", "no preset at all", CPresetIOHandler::kFilePreset, presetError,
         " is not a sidechain preset, or it is damaged. Nothing was loaded."},
        {"Cut.gqo", preset.substr(0, preset.size() / 2), CPresetIOHandler::kFilePreset, presetError,
         " is not a sidechain preset, or it is damaged. Nothing was loaded."},
        {"Bank.gqo", bank, CPresetIOHandler::kFilePreset, presetError,
         " is not a sidechain preset, or it is damaged. Nothing was loaded."},
        {"Garbage.fxb", "no bank at all", CPresetIOHandler::kFileBank, bankError,
         " is not a sidechain bank, or it is damaged. Nothing was imported."},
        {"Cut.fxb", bank.substr(0, bank.size() - 40), CPresetIOHandler::kFileBank, bankError,
         " is not a sidechain bank, or it is damaged. Nothing was imported."},
        {"Preset.fxb", preset, CPresetIOHandler::kFileBank, bankError,
         " is not a sidechain bank, or it is damaged. Nothing was imported."},
    };
    const std::string empty = bankFile("Uncounted.fxb", {"One"}, false);
    setStrength(0.75f);
    fs::remove(file("Good.gqo"));
    // Both registry values start as "before", so any refused load that wrote to them would show.
    CoreRegWriteString(handler.getRegistryKey(), "LastPresetFileName", "before");
    CoreRegWriteString(handler.getRegistryKey(), "LastBankFileName", "before");

    size_t messages = 0;
    auto expectRefused = [&](const std::string& path, int32_t kind, const std::string& caption, const char* text)
    {
        dialogs.queueChoice({path});
        EXPECT_FALSE(handler.runFileDialog(CPresetIOHandler::kOperationLoad, kind)) << path;
        // Each refusal adds exactly one message.
        ASSERT_EQ(dialogs.messages().size(), ++messages) << path;
        const Os::MessageRequest message = dialogs.messages().back();
        EXPECT_EQ(message.kind, Os::MessageKind::Error);
        EXPECT_EQ(message.caption, caption);
        EXPECT_EQ(message.text, path + text);
        EXPECT_FLOAT_EQ(strength(), 0.75f) << path;
        EXPECT_EQ(lastFile("LastPresetFileName"), "before");
        EXPECT_EQ(lastFile("LastBankFileName"), "before");
        // No group folder named after the file's stem may appear, so a refused bank leaves no
        // partial import behind.
        EXPECT_FALSE(fs::exists(presetFolder + fs::path(path).stem().string())) << path;
    };
    for (const auto& c : cases)
        expectRefused(temp.writeFile("files/" + std::string(c.name), c.content), c.kind, c.caption, c.text);
    expectRefused(empty, CPresetIOHandler::kFileBank, bankError,
                  " is not a sidechain bank, or it is damaged. Nothing was imported.");
    expectRefused(file("Missing.gqo"), CPresetIOHandler::kFilePreset, presetError,
                  " is not a sidechain preset, or it is damaged. Nothing was loaded.");
}

// "All" completes to the existing All.fxb, so the File Exists question comes first. Even after a
// Yes, a second message says banks can't be saved, and the file and the bank registry value are
// left unchanged.
TEST_F(PresetIOHandlerTest, SavingABankAsksBeforeOverwritingAndWritesNothing)
{
    const std::string path = temp.writeFile("files/All.fxb", "older");
    dialogs.queueChoice({file("All")});
    dialogs.queueAnswer(Os::DialogAnswer::Yes);
    handler.saveBank();
    const std::vector<Os::MessageRequest> messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].caption, "File Exists");
    EXPECT_EQ(messages[1].caption, "Save Sidechain Bank");
    EXPECT_EQ(messages[1].text, "Sidechain banks cannot be saved. Nothing was written to " + path + ".");
    EXPECT_EQ(readAll(path), "older");
    EXPECT_EQ(dialogs.fileDialogs().back().title, "Save Sidechain Bank");
    EXPECT_EQ(lastFile("LastBankFileName"), "");
}

// A handler with no effect refuses without writing and without a message; the one message counted
// comes from the long path. A path of over 1100 bytes passes the 1023-byte limit, so it is refused
// with a message and is not remembered.
TEST_F(PresetIOHandlerTest, WithoutAnEffectOrWithAPathTooLongNothingHappens)
{
    CPresetIOHandler detached(nullptr);
    dialogs.queueChoice({file("Alone")});
    EXPECT_FALSE(detached.runFileDialog(CPresetIOHandler::kOperationSave, CPresetIOHandler::kFilePreset));
    EXPECT_FALSE(fs::exists(file("Alone.gqo")));

    const std::string longPath = file(std::string(1100, 'a'));
    dialogs.queueChoice({longPath});
    EXPECT_FALSE(handler.runFileDialog(CPresetIOHandler::kOperationSave, CPresetIOHandler::kFilePreset));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "The chosen path is longer than 1023 bytes; nothing was done.");
    EXPECT_EQ(lastFile("LastPresetFileName"), "");
}

// After registration, makePresetFileActions hands back a CPresetIOHandler bound to the given
// effect, and a load through the interface applies the saved 0.5. The maker is cleared at the end
// so later tests start without it.
TEST_F(PresetIOHandlerTest, TheMemorySwitchGetsTheseDialogsForItsEffect)
{
    registerPluginEditors();
    std::unique_ptr<IPresetFileActions> actions(makePresetFileActions(nullptr, effect.get()));
    auto* dialogsOfTheSwitch = dynamic_cast<CPresetIOHandler*>(actions.get());
    ASSERT_NE(dialogsOfTheSwitch, nullptr);
    EXPECT_EQ(dialogsOfTheSwitch->getEffect(), effect.get());
    const std::string path = savedPreset("Switch.gqo", 0.5f);
    setStrength(0.9f);
    dialogs.queueChoice({path});
    actions->loadPreset();
    EXPECT_FLOAT_EQ(strength(), 0.5f);
    setPresetFileActionsMaker(nullptr);
}

} // namespace
