// Writes the effect's factory program "initPreset" (a program file) and factory bank
// "defaultBank" (a bank file) from the readable program list in assets/presets, with the
// framework's own chunk and file writers, so the build can pack both into the module.
//
//   preset_builder <programs.txt> <initPreset.fxp> <defaultBank.fxb>
//
// The init program is every parameter at its default. The list holds the bank's programs: a
// line "[name]" opens one, "IDENTIFIER = value" lines set parameters in their own units (the
// rest keep their defaults), "ENV_TIME_ADJUST = m" sets the time base multiplier, '#' starts a
// comment. Any mistake in the list stops the build with the line it is on.

#include "CORE/CoreFormat.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "effect/YUF_GQO_Parameters.h"
#include "effect/YUF_GQO_ProgramChunk.h"
#include "framework/ByteOrder.h"
#include "framework/ChunkStore.h"
#include "framework/PresetFileFormat.h"
#include "framework/PropertyManager.h"
#include "gui/controls/preset/PresetFileName.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// readPrograms stops the build unless the list holds exactly this many programs, so the bank
// always has this many records.
constexpr size_t kBankSize = 32;
// Written into both the program file and the bank file as the plugin id they belong to.
constexpr int32_t kEffectId = int32_t(Tarsel::fourCharCode("OKDL"));

// One "[name]" section of the list as read: only the parameters it sets, keyed by identifier,
// while every other parameter takes its default later in buildProgram.
struct Program
{
    std::string name;
    std::map<std::string, float> values;
    // Stays 1 unless the section has a time base multiplier line, so the init program always keeps
    // 1.
    float timeMultiplier = 1.0f;
    // The line of the section's "[name]" heading.
    int line = 0;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
    std::exit(1);
}

// Strips spaces, tabs and carriage returns from both ends, so a list saved with CRLF endings reads
// the same; an all-blank text gives an empty string.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

float parseValue(const std::string& file, int line, const std::string& text)
{
    const char* end = nullptr;
    const double value = CoreParseNumber(text.c_str(), &end);
    if (end == text.c_str() || trim(end).size() != 0 || !std::isfinite(value))
        fail(file, line, "not a number: '" + text + "'");
    return float(value);
}

// Linear search by identifier over all parameter rows; null when no row matches, which
// readPrograms turns into an error.
const Tarsel::ParameterDescription* findRow(const std::string& identifier)
{
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        if (ParameterTable::getRow(id)->identifier == identifier)
            return ParameterTable::getRow(id);
    }
    return nullptr;
}

std::vector<Program> readPrograms(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        fail(file, 0, "cannot be read");
    std::vector<Program> programs;
    std::set<std::string> names;
    std::string text;
    // Lines count from 1, so error messages match an editor's line numbers.
    for (int line = 1; std::getline(in, text); ++line)
    {
        // Anything from the first '#' on is dropped, even inside a "[name]" heading.
        text = trim(text.substr(0, text.find('#')));
        if (text.empty())
            continue;
        if (text.front() == '[')
        {
            if (text.back() != ']')
                fail(file, line, "a program line is \"[name]\"");
            Program program;
            // The name between the brackets is trimmed, so "[ Warm Pad ]" becomes "Warm Pad".
            program.name = trim(text.substr(1, text.size() - 2));
            program.line = line;
            if (program.name.empty() || program.name.size() > size_t(Tarsel::CChunkStore::kPresetNameLength))
                fail(file, line, "a program name has 1 to 39 characters");
            // The file-name conversion must return the name unchanged, so a name with characters
            // it would alter or drop is refused.
            if (makePresetFileNameComponent(program.name.c_str()) != program.name)
                fail(file, line, "a program name must be usable as a file name");
            if (!names.insert(program.name).second)
                fail(file, line, "the name is used twice");
            programs.push_back(program);
            continue;
        }
        // Only the first '=' splits key from value.
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            fail(file, line, "expected \"IDENTIFIER = value\"");
        // A setting needs an open program to go into.
        if (programs.empty())
            fail(file, line, "a setting before the first program");
        Program& program = programs.back();
        const std::string key = trim(text.substr(0, equals));
        const float value = parseValue(file, line, trim(text.substr(equals + 1)));
        // The multiplier key is matched before the parameter table is searched; a later multiplier
        // line in the same program replaces an earlier one.
        if (key == YUF_GQO_Chunk::kTimeAdjust)
        {
            if (!(value > 0.0f))
                fail(file, line, "the time base multiplier must be above 0");
            program.timeMultiplier = value;
            continue;
        }
        const Tarsel::ParameterDescription* row = findRow(key);
        if (row == nullptr)
            fail(file, line, "no parameter is called '" + key + "'");
        // Taking min and max of the row's bounds also accepts rows whose minimum lies above their
        // maximum; values are checked in the parameter's own units.
        if (value < std::min(row->minimum, row->maximum) || value > std::max(row->minimum, row->maximum))
            fail(file, line, key + " lies outside its range");
        // Each parameter may be set only once per program.
        if (!program.values.emplace(key, value).second)
            fail(file, line, key + " is set twice");
    }
    if (programs.size() != kBankSize)
        fail(file, 0, "the bank holds " + std::to_string(kBankSize) + " programs, not " +
                          std::to_string(programs.size()));
    return programs;
}

// The program chunk a preset file holds: no system records.
std::vector<uint8_t> buildProgram(const Program& program)
{
    // Every parameter first gets a property reset to its default, so a program only names what it
    // changes; with no values, as for the init program, the chunk holds all defaults.
    Tarsel::CPropertyManager properties;
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        Tarsel::ParameterProperty* property = properties.addProperty(*ParameterTable::getRow(id));
        property->resetToDefault();
    }
    for (const auto& [identifier, value] : program.values)
        properties.getPropertyByName(identifier.c_str())->setValue(value);

    Tarsel::CChunkStore store;
    // Records go in this order: the program start, its head with name and parameter values, then
    // its time multiplier.
    YUF_GQO_Chunk::beginProgram(store, program.name.c_str());
    YUF_GQO_Chunk::addProgramHead(store, program.name.c_str(), properties);
    YUF_GQO_Chunk::addTimeAdjust(store, program.timeMultiplier);
    void* data = nullptr;
    // build sets data and returns its byte count, which is then copied into the vector.
    const int32_t size = store.build(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> buildBank(const std::vector<Program>& programs)
{
    Tarsel::CChunkStore bank;
    // The bank chunk holds the program count as text, then one record per program in list order,
    // named by formatting its index with the record format.
    bank.setTag(YUF_GQO_Chunk::kBankTag);
    bank.addText(YUF_GQO_Chunk::kNumPresets, std::to_string(programs.size()));
    for (size_t i = 0; i < programs.size(); ++i)
    {
        const std::vector<uint8_t> chunk = buildProgram(programs[i]);
        const std::string record = CoreFormatString(YUF_GQO_Chunk::kProgramRecordFormat, int(i));
        bank.addRecord(record.c_str(), chunk.data(), int32_t(chunk.size()));
    }
    void* data = nullptr;
    const int32_t size = bank.build(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count prints the usage and returns 2, apart from the status 1 every other
    // failure ends with.
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <programs.txt> <initPreset.fxp> <defaultBank.fxb>\n", argv[0]);
        return 2;
    }
    const std::vector<Program> programs = readPrograms(argv[1]);

    // The init program has no settings, so every parameter is at its default and the time
    // multiplier is 1.
    Program init;
    init.name = "Init";
    const std::vector<uint8_t> initChunk = buildProgram(init);
    const std::vector<uint8_t> bankChunk = buildBank(programs);

    Tarsel::CPresetFormatFXP fxp;
    fxp.setPluginId(kEffectId);
    Tarsel::CPresetFormatFXB fxb;
    fxb.setPluginId(kEffectId);
    // A nonzero result from writeFile counts as failure and stops with status 1.
    if (fxp.writeFile(argv[2], initChunk.data(), int32_t(initChunk.size())) != 0)
        fail(argv[2], 0, "cannot be written");
    if (fxb.writeFile(argv[3], bankChunk.data(), int32_t(bankChunk.size())) != 0)
        fail(argv[3], 0, "cannot be written");
    return 0;
}
