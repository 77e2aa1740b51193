#include "framework/ParameterChangeBatch.h"

#include "framework/ParameterProperty.h"

#include <algorithm>
#include <exception>

namespace Tarsel
{

ParameterChangeBatch*& ParameterChangeBatch::current()
{
    // A plain pointer: reading it costs the audio thread nothing and registers nothing.
    thread_local ParameterChangeBatch* batch = nullptr;
    return batch;
}

ParameterChangeBatch*& ParameterChangeBatch::closing()
{
    thread_local ParameterChangeBatch* batch = nullptr;
    return batch;
}

ParameterChangeBatch::ParameterChangeBatch() : outer(current())
{
    if (!outer)
        current() = this;
}

ParameterChangeBatch::~ParameterChangeBatch() noexcept(false)
{
    if (outer)
        return;
    current() = nullptr;
    // Closed first, so that what the listeners change while told is told at once.
    ParameterChangeBatch* const closingBefore = closing();
    closing() = this;
    std::exception_ptr failure;
    for (const HeldBack& held : heldBack)
    {
        try
        {
            held.parameter->notifyListeners(held.except);
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    closing() = closingBefore;
    // Taken out first: news that asks to follow while it is told goes at once.
    const std::vector<BatchFollower*> told = std::move(followers);
    for (BatchFollower* follower : told)
    {
        try
        {
            follower->batchTold();
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure && std::uncaught_exceptions() == 0)
        std::rethrow_exception(failure);
}

bool ParameterChangeBatch::holdBack(ParameterProperty* parameter, ParameterChangeListener* except)
{
    ParameterChangeBatch* batch = current();
    if (!batch || !parameter)
        return false;
    auto& held = batch->heldBack;
    const auto found = std::find_if(held.begin(), held.end(),
                                    [parameter](const HeldBack& h) { return h.parameter == parameter; });
    if (found == held.end())
        held.push_back({parameter, except});
    else if (found->except != except)
        found->except = nullptr;
    return true;
}

bool ParameterChangeBatch::followOpenBatch(BatchFollower* follower)
{
    ParameterChangeBatch* batch = current() ? current() : closing();
    if (!batch || !follower)
        return false;
    if (std::find(batch->followers.begin(), batch->followers.end(), follower) == batch->followers.end())
        batch->followers.push_back(follower);
    return true;
}

} // namespace Tarsel
