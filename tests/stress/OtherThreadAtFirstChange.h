#pragma once
// A host's other thread let in at one exact point of the plug-in's work: the first time the
// parameter tells its listeners, the thread that tells them runs the task on another thread and
// waits there until it is done. It listens while it lives.

#include "framework/ParameterProperty.h"

#include <functional>
#include <thread>
#include <utility>

class OtherThreadAtFirstChange : public Tarsel::ParameterChangeListener
{
public:
    OtherThreadAtFirstChange(Tarsel::ParameterProperty* parameter, std::function<void()> task)
        : parameter(parameter), task(std::move(task))
    {
        parameter->addListener(this, false);
    }
    ~OtherThreadAtFirstChange() override { parameter->removeListener(this); }
    OtherThreadAtFirstChange(const OtherThreadAtFirstChange&) = delete;
    OtherThreadAtFirstChange& operator=(const OtherThreadAtFirstChange&) = delete;

    void parameterChanged(Tarsel::ParameterProperty*) override
    {
        if (ran)
            return;
        ran = true;
        std::thread other(task);
        other.join();
    }
    // Read on the thread that told it, or once that thread is done.
    bool hasRun() const { return ran; }

private:
    Tarsel::ParameterProperty* const parameter;
    std::function<void()> task;
    bool ran = false;
};
