#pragma once
// Automation lanes played back as MusE and Qtractor play them: before each block, one value per
// lane, the lanes in the order of their parameter indices, set on the thread that runs the
// blocks; then the block.

#include "QtractorSession.h"
#include "QtractorView.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace qtractor
{

struct Lane
{
    int32_t index;
    // One value a block; a shorter lane holds its last value.
    std::vector<float> values;
};

// A lane from 0 up to top and back down to 0, each slope in the given number of points.
inline std::vector<float> upAndDown(float top, int pointsPerSlope)
{
    std::vector<float> values;
    for (int i = 0; i <= pointsPerSlope; ++i)
        values.push_back(top * float(i) / float(pointsPerSlope));
    for (int i = pointsPerSlope - 1; i >= 0; --i)
        values.push_back(top * float(i) / float(pointsPerSlope));
    return values;
}

// Plays the lanes through the view's host, one block per value, and calls afterBlock with the
// block's number; the view shows what each lane set.
inline void replayLanes(vst2host::TimelineHost& host, QtractorView& view, std::vector<Lane> lanes,
                        const std::function<void(int block)>& afterBlock = nullptr)
{
    std::sort(lanes.begin(), lanes.end(), [](const Lane& a, const Lane& b) { return a.index < b.index; });
    size_t blocks = 0;
    for (const Lane& lane : lanes)
        blocks = std::max(blocks, lane.values.size());
    for (size_t block = 0; block < blocks; ++block)
    {
        for (const Lane& lane : lanes)
            view.set(lane.index, lane.values[std::min(block, lane.values.size() - 1)]);
        play(host, kSessionTempo, 1);
        if (afterBlock)
            afterBlock(int(block));
    }
}

} // namespace qtractor
