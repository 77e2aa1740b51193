#include "framework/HostEditReporter.h"

#include "framework/HostRounding.h"
#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"

namespace Tarsel
{

bool HostEditReporter::onGestureThread() const
{
    return openGestures.load(std::memory_order_acquire) > 0 &&
           gestureThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

HostEditReporter::Edit& HostEditReporter::editAt(int32_t index)
{
    if (size_t(index) >= edits.size())
        edits.resize(size_t(index) + 1);
    return edits[size_t(index)];
}

void HostEditReporter::takeKnownValues()
{
    for (Edit& edit : edits)
        edit.knownSet = false;
    if (!plugin)
        return;
    const int32_t count = plugin->getParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (ParameterProperty* parameter = plugin->getParameter(i))
        {
            Edit& edit = editAt(i);
            edit.known = parameter->getNormalizedValue();
            edit.knownSet = true;
        }
    }
}

bool HostEditReporter::beginEdit(int32_t index)
{
    if (index < 0)
        return false;
    if (openGestures.load(std::memory_order_relaxed) == 0)
    {
        gestureThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        takeKnownValues();
    }
    Edit& edit = editAt(index);
    ++edit.gestures;
    openGestures.fetch_add(1, std::memory_order_release);
    if (edit.open)
        return true;
    edit.open = true;
    return road.hostBeginEdit(index);
}

bool HostEditReporter::endEdit(int32_t index)
{
    if (index < 0)
        return false;
    if (size_t(index) >= edits.size() || edits[size_t(index)].gestures == 0)
        return road.hostEndEdit(index);
    Edit& edit = edits[size_t(index)];
    --edit.gestures;
    bool answer = true;
    if (edit.gestures == 0)
    {
        edit.open = false;
        answer = road.hostEndEdit(index);
    }
    if (openGestures.fetch_sub(1, std::memory_order_acq_rel) == 1)
        endLinkedEdits();
    return answer;
}

void HostEditReporter::endLinkedEdits()
{
    // Indices, not references: the host's answers may reach parameterChanged.
    for (size_t i = 0; i < edits.size(); ++i)
    {
        if (!edits[i].open)
            continue;
        edits[i].open = false;
        road.hostEndEdit(int32_t(i));
    }
}

void HostEditReporter::automate(int32_t index, float normalized)
{
    // The thread first: the records are the gesture thread's alone.
    if (onGestureThread() && index >= 0 && size_t(index) < edits.size() && edits[size_t(index)].open)
    {
        Edit& edit = edits[size_t(index)];
        if (edit.knownSet && sameToHost(edit.known, normalized))
            return;
        edit.known = normalized;
        edit.knownSet = true;
    }
    road.hostPerformEdit(index, normalized);
}

bool HostEditReporter::parameterChanged(ParameterProperty* parameter)
{
    if (!parameter || !onGestureThread())
        return false;
    const int32_t index = parameter->getIndex();
    if (index < 0 || !parameter->isAutomatable())
        return true;
    const float value = parameter->getNormalizedValue();
    Edit& edit = editAt(index);
    if (edit.knownSet && sameToHost(edit.known, value))
        return true;
    edit.known = value;
    edit.knownSet = true;
    if (!edit.open)
    {
        // Changed through a link: an edit of its own until the last gesture ends.
        edit.open = true;
        road.hostBeginEdit(index);
    }
    road.hostPerformEdit(index, value);
    return true;
}

void HostEditReporter::hostChanged(ParameterProperty* parameter)
{
    if (!parameter || parameter->getIndex() < 0 || !onGestureThread())
        return;
    Edit& edit = editAt(parameter->getIndex());
    edit.known = parameter->getNormalizedValue();
    edit.knownSet = true;
}

} // namespace Tarsel
