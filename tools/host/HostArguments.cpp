/*
 * Turns the command line into a SessionSpec in one left-to-right pass. Parser walks the argument
 * list with a cursor. Each option is tried first as a session option, then as a track option, and
 * an option that needs a value consumes the next argument. Track options land on the most recently
 * started track, so their place on the line decides which track they belong to. Parsing stops at
 * the first error, and only an error-free line that is not a help request goes through check,
 * which enforces the rules that span several tracks.
 */
#include "HostArguments.h"

#include "CORE/CoreFormat.h"

#include <set>

namespace host
{

namespace
{

// A whole-text number, independent of the C locale.
bool parseNumber(const std::string& text, double* out)
{
    const char* end = nullptr;
    *out = CoreParseNumber(text.c_str(), &end);
    // True only when the text is non-empty and the parse ended exactly at its last character, so
    // anything left after the number, as in "0.5s", fails the whole text.
    return !text.empty() && end == text.c_str() + text.size();
}

bool splitAssignment(const std::string& text, std::string* key, std::string* value)
{
    // Splits at the first '=' only, so "a=b=c" gives key "a" and value "b=c". A missing '=' or an
    // empty key ("=5") fails, while an empty value ("gain=") passes.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    *key = text.substr(0, equals);
    *value = text.substr(equals + 1);
    return true;
}

// Holds a reference to the argument list, so it must not outlive it; parseArguments uses it only
// as a temporary.
class Parser
{
public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments(arguments) {}

    ParsedArguments run()
    {
        // The loop stops at the first error. --help does not stop it, so a later unknown option
        // still records an error.
        while (position < arguments.size() && result.error.empty())
            take(arguments[position++]);
        // A help request skips check, so "--help" alone passes even without a module.
        if (result.error.empty() && !result.showHelp)
            check();
        return result;
    }

private:
    // Keeps only the first message, so a later failure while handling the same option cannot
    // replace it.
    void fail(const std::string& message)
    {
        if (result.error.empty())
            result.error = message;
    }

    // Takes the next argument as the value whatever it looks like: "--module --list" sets the
    // module to "--list" and no --list option is seen.
    bool value(const std::string& option, std::string* out)
    {
        if (position >= arguments.size())
        {
            fail("option " + option + " needs a value");
            return false;
        }
        *out = arguments[position++];
        return true;
    }

    bool number(const std::string& option, double low, double high, double* out)
    {
        std::string text;
        if (!value(option, &text))
            return false;
        // Both bounds are inclusive: --block 65536 passes and 65537 fails. On failure *out may
        // still hold the parsed number, and callers keep their field's old value instead.
        if (!parseNumber(text, out) || *out < low || *out > high)
        {
            fail("option " + option + " takes a number from " + CoreFormatString("%g", low) + " to " +
                 CoreFormatString("%g", high) + ", not \"" + text + "\"");
            return false;
        }
        return true;
    }

    bool wholeNumber(const std::string& option, double given)
    {
        // The round trip through int64_t drops any fraction: 512.0 passes, while 512.5 comes back
        // as 512 and fails. The range checked first keeps the value inside int64_t.
        if (given == double(int64_t(given)))
            return true;
        fail("option " + option + " takes a whole number");
        return false;
    }

    TrackSpec* track(const std::string& option)
    {
        // Track options need a current track, and only --plugin may start one implicitly, named
        // "1". So "--plugin A --track 1 --plugin B" later fails in check with two tracks named
        // "1".
        if (sessionTracks().empty())
        {
            if (option != "--plugin")
            {
                fail("option " + option + " belongs to a track: give --track NAME or --plugin first");
                return nullptr;
            }
            sessionTracks().push_back(TrackSpec{});
            sessionTracks().back().name = "1";
        }
        // Always the last track added, so every track option applies to the most recent --track or
        // implicit track.
        return &sessionTracks().back();
    }

    std::vector<TrackSpec>& sessionTracks() { return result.session.tracks; }

    void take(const std::string& option)
    {
        static const std::set<std::string> trackOptions = {
            "--plugin",   "--in",        "--sidechain",  "--out",        "--midi",
            "--after",    "--params",    "--load-state", "--save-state", "--set",
            "--set-text", "--aux-input", "--editor-png"};
        // Session options are tried first. A name found in neither place falls through to the
        // unknown-option error.
        if (takeSessionOption(option))
            return;
        if (trackOptions.count(option))
            takeTrackOption(option);
        else
            fail("unknown option \"" + option + "\" (see --help)");
    }

    bool takeSessionOption(const std::string& option)
    {
        SessionSpec& session = result.session;
        // On a bad or out-of-range number the ternaries below keep the field's current value; the
        // error recorded by number ends parsing anyway.
        double given = 0.0;
        if (option == "--help" || option == "-h")
            result.showHelp = true;
        else if (option == "--module")
            value(option, &session.module);
        else if (option == "--road")
            value(option, &session.road);
        else if (option == "--list")
            session.listPlugins = true;
        else if (option == "--stopped")
            session.playing = false;
        else if (option == "--compensate")
            session.compensate = true;
        else if (option == "--editor-window")
            session.editorInWindow = true;
        else if (option == "--track")
            takeTrack(option);
        else if (option == "--sample-rate")
            session.sampleRate = number(option, 8000.0, 384000.0, &given) ? given : session.sampleRate;
        else if (option == "--block")
            session.blockSize = number(option, 1.0, 65536.0, &given) && wholeNumber(option, given)
                                    ? int32_t(given)
                                    : session.blockSize;
        else if (option == "--tempo")
            session.tempo = number(option, 1.0, 999.0, &given) ? given : session.tempo;
        else if (option == "--start-beat")
            session.startBeat = number(option, 0.0, 1e9, &given) ? given : session.startBeat;
        else if (option == "--length")
            session.lengthSeconds = number(option, 0.0, 86400.0, &given) ? given : session.lengthSeconds;
        else if (option == "--tail")
            session.tailSeconds = number(option, 0.0, 3600.0, &given) ? given : session.tailSeconds;
        else
            return false;
        // True means the option was recognised, even when its value failed.
        return true;
    }

    void takeTrack(const std::string& option)
    {
        std::string name;
        if (!value(option, &name))
            return;
        // The new track starts empty and takes the track options that follow. Its --plugin must
        // come after it.
        sessionTracks().push_back(TrackSpec{});
        sessionTracks().back().name = name;
    }

    void takeTrackOption(const std::string& option)
    {
        TrackSpec* spec = track(option);
        if (!spec)
            return;
        // These two are flags and consume no value.
        if (option == "--params" || option == "--aux-input")
        {
            (option == "--params" ? spec->listParameters : spec->auxInput) = true;
            return;
        }
        std::string text;
        if (!value(option, &text))
            return;
        // Each of these overwrites its field, so the last occurrence wins. --after is the
        // exception: it collects every name given.
        if (option == "--plugin")
            spec->plugin = text;
        else if (option == "--in")
            spec->input = text;
        else if (option == "--sidechain")
            spec->sidechain = text;
        else if (option == "--out")
            spec->output = text;
        else if (option == "--midi")
            spec->midi = text;
        else if (option == "--after")
            spec->after.push_back(text);
        else if (option == "--load-state")
            spec->loadState = text;
        else if (option == "--save-state")
            spec->saveState = text;
        else if (option == "--editor-png")
            spec->editorPicture = text;
        else
            takeSetting(option, text, spec);
    }

    void takeSetting(const std::string& option, const std::string& text, TrackSpec* spec)
    {
        std::string key, setting;
        if (!splitAssignment(text, &key, &setting))
        {
            fail("option " + option + " takes IDENTIFIER=VALUE, not \"" + text + "\"");
            return;
        }
        // Text settings are kept verbatim, and only --set needs a number. Both lists keep the
        // order in which the settings were given.
        if (option == "--set-text")
        {
            spec->texts.emplace_back(key, setting);
            return;
        }
        double parsed = 0.0;
        if (!parseNumber(setting, &parsed))
        {
            fail("--set " + key + " takes a number, not \"" + setting + "\" (use --set-text for text)");
            return;
        }
        spec->values.emplace_back(key, parsed);
    }

    void check()
    {
        const SessionSpec& session = result.session;
        // The checks run in this order: module, then --list, which needs nothing more, then the
        // track rules.
        if (session.module.empty())
            return fail("no module: give --module PATH");
        if (session.listPlugins)
            return;
        if (session.tracks.empty())
            return fail("nothing to run: give --plugin NAME (and --in, --out), or --list");
        // The first loop collects every name, so the second can accept an --after that names a
        // track given later on the line. Circular --after links pass here.
        std::set<std::string> names;
        for (const TrackSpec& spec : session.tracks)
        {
            // insert reports false for a name already seen.
            if (!names.insert(spec.name).second)
                return fail("two tracks are named \"" + spec.name + "\"");
            if (spec.plugin.empty())
                return fail("track \"" + spec.name + "\" has no --plugin");
        }
        for (const TrackSpec& spec : session.tracks)
        {
            for (const std::string& other : spec.after)
            {
                if (!names.count(other))
                    return fail("track \"" + spec.name + "\" comes --after \"" + other +
                                "\", which does not exist");
            }
        }
    }

    // The caller's list, which is never copied.
    const std::vector<std::string>& arguments;
    // Index of the next argument not yet consumed. value moves it past an option's value as well.
    size_t position = 0;
    // Filled as options are taken; run returns it by value.
    ParsedArguments result;
};

} // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments)
{
    // Each call parses from scratch with a fresh Parser.
    return Parser(arguments).run();
}

const char* usageText()
{
    return "usage: yuf_host --module PATH [session options] [--track NAME] --plugin NAME|CODE [track "
           "options]\n"
           "                [--track NAME --plugin ... [track options]] ...\n"
           "\n"
           "Runs plug-ins of a module offline over WAV files, one track per plug-in, each track on a\n"
           "thread of its own, block by block as a host's audio engine does.\n"
           "\n"
           "session options:\n"
           "  --module PATH        the module (.so) to load\n"
           "  --road ROAD          the entry points to use: inhouse (default), vst2, vst3, aax (stereo\n"
           "                       to stereo), aax-mono-stereo or aax-mono (the left input only)\n"
           "  --list               list the module's plug-ins and stop\n"
           "  --sample-rate HZ     default: the first input file's rate, else 44100\n"
           "  --block N            samples per block (default 512)\n"
           "  --tempo BPM          host tempo (default 120)\n"
           "  --stopped            the transport does not run\n"
           "  --start-beat Q       song position of the first sample in quarter notes (default 0)\n"
           "  --length SECONDS     how long to run (default: the longest input)\n"
           "  --tail SECONDS       extra time after the inputs end (default 0)\n"
           "  --compensate         shift each output back by its plug-in's latency, as hosts do\n"
           "  --editor-window      editors (--editor-png) open in a window on the X server at\n"
           "                       DISPLAY and the picture is what the screen shows (roads vst2,\n"
           "                       vst3 and aax); without it they render headless\n"
           "\n"
           "track options:\n"
           "  --track NAME         starts a new track\n"
           "  --plugin NAME|CODE   e.g. \"YUF Duckband\" or OKDL\n"
           "  --in WAV             main input (mono or stereo; silence without)\n"
           "  --sidechain WAV      side-chain input (the second input pair)\n"
           "  --aux-input          the effect's audio triggers come from its side chain, as when\n"
           "                       the side chain is chosen in its editor (default: a Transmitter)\n"
           "  --out WAV            output, 32-bit float stereo\n"
           "  --midi FILE          note list: one note a line, \"BEAT KEY VELOCITY LENGTH\" (beats are\n"
           "                       quarter notes from the song start; '#' starts a comment)\n"
           "  --set ID=VALUE       sets a parameter to a plain value (vst2: ID is the parameter's\n"
           "                       number or name; vst2 and AAX: VALUE normalised, 0 to 1)\n"
           "  --set-text ID=TEXT   sets a parameter from text, as typed in the editor\n"
           "  --after NAME         each block of this track waits for that track's (a side-chain\n"
           "                       source before its destination)\n"
           "  --load-state FILE    restores the plug-in's state chunk before running (a state\n"
           "                       saved on any road)\n"
           "  --save-state FILE    saves the plug-in's state chunk after running\n"
           "  --params             lists the plug-in's parameters\n"
           "  --editor-png FILE    after the audio, opens the plug-in's editor through the road,\n"
           "                       idles it and writes what it drew as a PNG picture (the audio\n"
           "                       may be left out: without inputs or --length nothing is rendered)\n";
}

} // namespace host
