#pragma once
// Marks the calling thread, for one scope, as working for one object (an adapter applying the
// host's update, one on a thread the host may run its audio on); a nested scope puts back the
// mark it found. Tag tells marks of one owner type apart.

namespace Tarsel
{

template <class Owner, class Tag = void> class ThreadScopeMark
{
public:
    explicit ThreadScopeMark(const Owner* owner) : previous_(current()) { current() = owner; }
    ~ThreadScopeMark() { current() = previous_; }
    ThreadScopeMark(const ThreadScopeMark&) = delete;
    ThreadScopeMark& operator=(const ThreadScopeMark&) = delete;

    // Whether the calling thread is inside such a scope of that owner. Any thread; no allocation
    static bool isInside(const Owner* owner) { return current() == owner; }

private:
    static const Owner*& current()
    {
        thread_local const Owner* owner = nullptr;
        return owner;
    }

    const Owner* previous_;
};

} // namespace Tarsel
