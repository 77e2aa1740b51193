/*
 * Runs a parsed session. It opens the module and its road, then loads and configures every track
 * on the calling thread. Next it renders all tracks block by block, one thread per track, and
 * finally finishes the outputs and pictures any requested editors. CycleProgress orders tracks
 * within a block: a track starts a cycle only after the tracks it comes --after have finished that
 * cycle. A barrier then holds every track until all have finished the cycle. Any failing step
 * prints one message to the error stream and ends the run with exit code 1.
 */
#include "HostSession.h"

#include "EditorRender.h"
#include "HostTrack.h"
#include "PluginModule.h"

#include "CORE/CoreFormat.h"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

namespace host
{

namespace
{

// False when the --after links go round in a circle.
bool dependenciesAreOrdered(const std::vector<TrackSpec>& tracks)
{
    // Precondition: every --after name belongs to a track, as the parser's check ensures;
    // byName[other] below relies on it.
    std::map<std::string, const TrackSpec*> byName;
    for (const TrackSpec& spec : tracks)
        byName[spec.name] = &spec;
    // Depth-first walk in which a missing entry reads as 0, not yet visited. Reaching a track
    // still marked 1 means the walk came back to it. With A after B and B after A, visiting A
    // marks A, then visits and marks B, then finds A still being visited.
    std::map<std::string, int> state; // 1 visiting, 2 done
    std::function<bool(const TrackSpec&)> visit = [&](const TrackSpec& spec)
    {
        int& mark = state[spec.name];
        if (mark == 1)
            return false;
        if (mark == 2)
            return true;
        mark = 1;
        for (const std::string& other : spec.after)
        {
            if (!visit(*byName[other]))
                return false;
        }
        mark = 2;
        return true;
    };
    // Every track is a starting point, so a circle is found wherever it lies. A track that comes
    // --after itself is also a circle.
    return std::all_of(tracks.begin(), tracks.end(), visit);
}

// Which tracks each cycle has finished, so that a track can wait for those it comes after.
class CycleProgress
{
public:
    // done[t] counts the cycles track t has finished.
    explicit CycleProgress(size_t tracks) : done(tracks, 0) {}

    // A track has finished cycle c once its count exceeds c. For cycle 0 the wait ends when the
    // count reaches 1. An empty list returns at once.
    void waitFor(const std::vector<size_t>& tracks, int64_t cycle)
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(
            hold, [&]
            { return std::all_of(tracks.begin(), tracks.end(), [&](size_t t) { return done[t] > cycle; }); });
    }

    void finished(size_t track)
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            ++done[track];
        }
        // Notified after the lock is released; each waiter rechecks its own tracks.
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> done;
};

class Session
{
public:
    Session(const SessionSpec& spec, std::ostream& report, std::ostream& errors)
        : spec(spec), report(report), errors(errors)
    {
    }

    int run()
    {
        std::string error;
        // road is assigned inside the condition, so it is opened only once the module has opened.
        if (!module.open(spec.module, &error) || !(road = openRoad(spec.road, module, &error)))
            return fail(error);
        road->setSessionTempo(spec.tempo);
        // Listing stops before any track is loaded or checked.
        if (spec.listPlugins)
        {
            for (const std::string& line : road->describePlugins())
                report << line << "\n";
            return 0;
        }
        // Checked before render, where circular links would leave the tracks waiting on each other
        // forever.
        if (!dependenciesAreOrdered(spec.tracks))
            return fail("the tracks' --after links go round in a circle");
        if (!setUp(&error))
            return fail(error);
        render();
        for (auto& track : tracks)
        {
            // Compensation must come before finish: finish cuts the output to its kept length, so
            // the latency frames have to be removed from the front first.
            if (spec.compensate)
                track->compensateLatency(track->getPlugin().getLatency());
            // A failing track stops the loop, so the tracks after it are neither written nor
            // reported.
            if (!track->finish(&error))
                return fail(error);
            report << track->describe() << "\n";
        }
        // Editors open on this thread, the host's user-interface thread, once the audio is done.
        for (auto& track : tracks)
        {
            const std::string& picture = track->getSpec().editorPicture;
            if (picture.empty())
                continue;
            EditorPictureReport drawn;
            if (!renderEditorPicture(track->getPlugin(), spec.editorInWindow, picture, &drawn, &error))
                return fail(error);
            report << "track \"" << track->getSpec().name << "\": editor of " << track->getPlugin().getName()
                   << ", " << drawn.width << " x " << drawn.height << " pixels"
                   << (spec.editorInWindow ? " on screen" : "") << ", written to " << picture << "\n";
        }
        return 0;
    }

private:
    int fail(const std::string& message)
    {
        errors << "yuf_host: " << message << "\n";
        return 1;
    }

    bool setUp(std::string* error)
    {
        for (const TrackSpec& trackSpec : spec.tracks)
        {
            tracks.push_back(std::make_unique<HostTrack>(trackSpec));
            if (!tracks.back()->load(*road, error))
                return false;
        }
        // An explicit rate wins. Otherwise the first track in line order with a main or side-chain
        // input sets it, and 44100 is used when no track has one.
        sampleRate = spec.sampleRate;
        for (size_t t = 0; sampleRate <= 0.0 && t < tracks.size(); ++t)
            sampleRate = tracks[t]->inputSampleRate();
        if (sampleRate <= 0.0)
            sampleRate = 44100.0;
        // At 48000 Hz and 120 BPM there are 24000 samples per beat, so --start-beat 2 starts at
        // sample 48000.
        const double samplesPerBeat = sampleRate * 60.0 / spec.tempo;
        const auto startSample = int64_t(std::llround(spec.startBeat * samplesPerBeat));

        size_t frames = 0;
        for (auto& track : tracks)
        {
            // Each track is configured, with its state and parameter settings, before any plug-in
            // is prepared below.
            if (!track->configure(sampleRate, spec.tempo, startSample, error))
                return false;
            frames = std::max(frames, track->inputFrames());
            if (track->getSpec().listParameters)
                listParameters(*track);
        }
        // --length replaces the longest input even when it is shorter, which cuts the inputs off.
        if (spec.lengthSeconds >= 0.0)
            frames = size_t(std::llround(spec.lengthSeconds * sampleRate));
        // With 1.5 s of input and --tail 0.5 at 48000 Hz, this gives 72000 + 24000 = 96000 output
        // frames.
        const size_t outputFrames = frames + size_t(std::llround(spec.tailSeconds * sampleRate));
        // A session that only pictures editors needs no audio.
        const bool picturesEditors = std::any_of(spec.tracks.begin(), spec.tracks.end(),
                                                 [](const TrackSpec& t) { return !t.editorPicture.empty(); });
        // Zero frames is allowed when some track pictures its editor. render then runs no cycles.
        if (outputFrames == 0 && !picturesEditors)
        {
            *error = "nothing to render: no track has input; give --length SECONDS";
            return false;
        }
        // With compensation, render long enough that every output, moved back by its latency, is
        // complete.
        int32_t longest = 0;
        for (auto& track : tracks)
        {
            track->preparePlugin(sampleRate, spec.blockSize);
            // Latency is read after prepare, once the plug-in knows its rate and block size.
            longest = std::max(longest, track->getPlugin().getLatency());
        }
        // Outputs of 96000 frames with a longest latency of 256 render 96256 frames. Each track
        // later drops its own latency from the front and is then cut back to 96000.
        totalFrames = outputFrames + (spec.compensate ? size_t(longest) : 0);
        for (auto& track : tracks)
            track->prepareOutput(totalFrames, outputFrames);
        this->startSample = startSample;
        return true;
    }

    void listParameters(HostTrack& track)
    {
        report << "parameters of " << track.getPlugin().getName() << " (track \"" << track.getSpec().name
               << "\"):\n";
        for (const PluginParameterInfo& p : track.getPlugin().getParameters())
            report << CoreFormatString("  %-16s %-28s %g .. %g, now %s\n", p.identifier.c_str(),
                                       p.name.c_str(), p.minimum, p.maximum, p.valueText.c_str());
    }

    Transport transportAt(int64_t frame) const
    {
        Transport transport;
        transport.sampleRate = sampleRate;
        transport.tempo = spec.tempo;
        transport.playing = spec.playing;
        transport.samplePosition = double(startSample + frame);
        // Quarter notes since the song start: at 48000 Hz and 120 BPM, with start sample 0, frame
        // 24000 is beat 1.0.
        transport.ppqPosition = transport.samplePosition / (sampleRate * 60.0 / spec.tempo);
        return transport;
    }

    // One thread per track; each cycle a track waits for the tracks it comes after, and every
    // track finishes the cycle before any starts the next, as an audio engine's period does.
    void render()
    {
        // Turns the --after names into track indexes once, before the threads start.
        std::vector<std::vector<size_t>> after(tracks.size());
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            for (const std::string& name : tracks[t]->getSpec().after)
            {
                for (size_t other = 0; other < tracks.size(); ++other)
                {
                    if (tracks[other]->getSpec().name == name)
                        after[t].push_back(other);
                }
            }
        }
        // Rounds up: 1000 frames in blocks of 512 make 2 cycles, the second of 488 frames.
        const int64_t cycles = (int64_t(totalFrames) + spec.blockSize - 1) / spec.blockSize;
        CycleProgress progress(tracks.size());
        // Every thread arrives once per cycle and all threads run the same number of cycles, so
        // every phase completes with all tracks.
        std::barrier<> cycleEnd(std::ptrdiff_t(tracks.size()));
        std::vector<std::thread> threads;
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            // Each thread captures the locals by reference; the joins below keep those locals
            // alive until every thread has ended.
            threads.emplace_back(
                [&, t]
                {
                    for (int64_t cycle = 0; cycle < cycles; ++cycle)
                    {
                        const int64_t start = cycle * spec.blockSize;
                        const auto n =
                            int32_t(std::min<int64_t>(spec.blockSize, int64_t(totalFrames) - start));
                        // A track's block for cycle c runs only after each track it comes after
                        // has processed its own block for cycle c.
                        progress.waitFor(after[t], cycle);
                        tracks[t]->processBlock(start, n, transportAt(start));
                        progress.finished(t);
                        cycleEnd.arrive_and_wait();
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    const SessionSpec& spec;
    std::ostream& report;
    std::ostream& errors;
    PluginModule module;
    // Declared after the module, so the road is also destroyed before the module is closed.
    std::unique_ptr<IPluginRoad> road;
    // Declared after the module: the plug-ins are deleted before it is closed.
    std::vector<std::unique_ptr<HostTrack>> tracks;
    // Set by setUp; transportAt uses it along with startSample.
    double sampleRate = 0.0;
    int64_t startSample = 0;
    // Output frames plus, with compensation, the longest latency; render covers this many frames.
    size_t totalFrames = 0;
};

} // namespace

int runSession(const SessionSpec& session, std::ostream& report, std::ostream& errors)
{
    return Session(session, report, errors).run();
}

} // namespace host
