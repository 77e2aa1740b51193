#pragma once
// Holds back what one thread's parameter changes tell their listeners until that thread's
// outermost batch closes; then each changed parameter's listeners hear of it once, with the value
// it ended with, in the order the parameters first changed. A state load that passes values on
// its way (defaults first, then what the state stores) so tells hosts and views only where it
// ended. Changes made on other threads meanwhile are told as ever, and so is whatever the
// listeners change while they are told. News that must follow the values waits for them.

#include <vector>

namespace Tarsel
{

class ParameterChangeListener;
class ParameterProperty;

// News that must reach a host after the values a batch holds back (texts to read again): told
// once the batch has told them.
class BatchFollower
{
public:
    virtual void batchTold() = 0;

protected:
    ~BatchFollower() = default;
};

class ParameterChangeBatch
{
public:
    // Opens a batch on the calling thread; inside another one it only joins it.
    ParameterChangeBatch();
    // The outermost batch tells what it held back, every parameter even when a listener throws;
    // the first exception then goes on unless one is already on its way.
    ~ParameterChangeBatch() noexcept(false);
    ParameterChangeBatch(const ParameterChangeBatch&) = delete;
    ParameterChangeBatch& operator=(const ParameterChangeBatch&) = delete;

    // For the parameter's notification: true when a batch of the calling thread holds it back.
    // A parameter held back twice is told once; all its listeners hear then unless both times
    // left out the same one.
    // called on the audio thread too; no allocation there (no batch is open on it)
    static bool holdBack(ParameterProperty* parameter, ParameterChangeListener* except);
    // Whether a batch of the calling thread holds back changes or is telling them as it closes:
    // news that must follow the values waits until it has told them.
    // called on the audio thread too; no allocation
    static bool isOpen() { return current() != nullptr || closing() != nullptr; }
    // Asks to be told once the calling thread's batch has told its values (also while it tells
    // them); false when no batch is open (the news goes now). Asked twice, told once.
    static bool followOpenBatch(BatchFollower* follower);

private:
    struct HeldBack
    {
        ParameterProperty* parameter;
        ParameterChangeListener* except;
    };

    // The batch that holds back the calling thread's changes, and the one telling them.
    static ParameterChangeBatch*& current();
    static ParameterChangeBatch*& closing();

    ParameterChangeBatch* const outer;
    std::vector<HeldBack> heldBack;
    std::vector<BatchFollower*> followers;
};

} // namespace Tarsel
