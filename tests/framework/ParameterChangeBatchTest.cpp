// What listeners hear of the changes one thread makes inside a batch: each changed parameter once,
// with its final value, when the outermost batch closes; other threads' changes at once.

#include "framework/ParameterChangeBatch.h"
#include "framework/ParameterProperty.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Tarsel::ParameterChangeBatch;
using Tarsel::ParameterChangeListener;
using Tarsel::ParameterProperty;

namespace
{

struct Heard
{
    std::string name;
    float value;
    bool operator==(const Heard&) const = default;
};

// Records what it hears, by the parameter's identifier, in a log it may share.
struct Recorder : ParameterChangeListener
{
    explicit Recorder(std::vector<Heard>& log) : log(log) {}
    void parameterChanged(ParameterProperty* property) override
    {
        log.push_back({property->getIdentifier(), property->getValue()});
        if (onCall)
            onCall(property);
    }
    std::vector<Heard>& log;
    std::function<void(ParameterProperty*)> onCall;
};

class Batch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto [property, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}, std::pair{&c, "C"}})
        {
            property->setIdentifier(name);
            property->setMax(10.0f);
            property->addListener(&recorder, false);
        }
    }

    ParameterProperty a, b, c;
    std::vector<Heard> log;
    Recorder recorder{log};
};

TEST_F(Batch, EachChangedParameterIsToldOnceWithItsFinalValueInTheOrderItFirstChanged)
{
    {
        ParameterChangeBatch batch;
        b.setValue(1.0f);
        a.setValue(2.0f);
        b.setValue(10.0f);
        b.resetToDefault();
        b.setValue(3.0f);
        EXPECT_TRUE(log.empty()) << "nothing is told while the batch is open";
    }
    EXPECT_EQ(log, (std::vector<Heard>{{"B", 3.0f}, {"A", 2.0f}}));
}

TEST_F(Batch, ANestedBatchJoinsTheOuterOne)
{
    {
        ParameterChangeBatch outer;
        a.setValue(1.0f);
        {
            ParameterChangeBatch inner;
            a.setValue(4.0f);
            c.setValue(5.0f);
        }
        EXPECT_TRUE(log.empty()) << "the inner batch closing tells nothing";
        c.setValue(6.0f);
    }
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 4.0f}, {"C", 6.0f}}));
}

// News that must follow the values (a host's texts to read again) waits for them.
struct Follower : Tarsel::BatchFollower
{
    explicit Follower(std::vector<Heard>& log) : log(log) {}
    void batchTold() override { log.push_back({"told", 0.0f}); }
    std::vector<Heard>& log;
};

TEST_F(Batch, NewsThatFollowsTheValuesIsToldOnceAfterThemAndAtOnceWithoutABatch)
{
    Follower follower{log};
    EXPECT_FALSE(ParameterChangeBatch::followOpenBatch(&follower)) << "no batch: the news goes now";
    {
        ParameterChangeBatch outer;
        a.setValue(1.0f);
        EXPECT_TRUE(ParameterChangeBatch::followOpenBatch(&follower));
        {
            ParameterChangeBatch inner;
            EXPECT_TRUE(ParameterChangeBatch::followOpenBatch(&follower));
        }
        b.setValue(2.0f);
        EXPECT_TRUE(log.empty());
        // A listener that owes the news while the values are told still waits for the rest.
        recorder.onCall = [&follower](ParameterProperty*)
        {
            EXPECT_TRUE(ParameterChangeBatch::isOpen());
            EXPECT_TRUE(ParameterChangeBatch::followOpenBatch(&follower));
        };
    }
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 1.0f}, {"B", 2.0f}, {"told", 0.0f}}));
    EXPECT_FALSE(ParameterChangeBatch::isOpen());
}

TEST_F(Batch, AnotherThreadsChangesAreToldAtOnceOnThatThread)
{
    ParameterChangeBatch batch;
    a.setValue(1.0f);
    std::thread other([this] { b.setValue(7.0f); });
    other.join();
    EXPECT_EQ(log, (std::vector<Heard>{{"B", 7.0f}}));
}

TEST_F(Batch, WhatAListenerChangesWhileToldIsToldAtOnce)
{
    // A link: A's change sets C as A's listener hears it.
    recorder.onCall = [this](ParameterProperty* property)
    {
        if (property == &a)
            c.setValue(property->getValue() + 1.0f);
    };
    {
        ParameterChangeBatch batch;
        a.setValue(2.0f);
        b.setValue(1.0f);
    }
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 2.0f}, {"C", 3.0f}, {"B", 1.0f}}));
}

TEST_F(Batch, AListenerLeftOutOfEveryChangeIsLeftOutOfTheOneNotification)
{
    std::vector<Heard> otherLog;
    Recorder other(otherLog);
    a.addListener(&other, false);
    b.addListener(&other, false);
    {
        ParameterChangeBatch batch;
        a.setValueExcept(&other, 1.0f);
        a.setValueExcept(&other, 2.0f);
        // B's second change leaves out nobody: everyone hears of it.
        b.setValueExcept(&other, 1.0f);
        b.setValue(2.0f);
    }
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 2.0f}, {"B", 2.0f}}));
    EXPECT_EQ(otherLog, (std::vector<Heard>{{"B", 2.0f}}));
    a.removeListener(&other);
    b.removeListener(&other);
}

TEST_F(Batch, AListenerThatThrowsLeavesNoOtherParameterUntoldAndItsErrorGoesOn)
{
    recorder.onCall = [](ParameterProperty* property)
    {
        if (std::string(property->getIdentifier()) == "A")
            throw std::runtime_error("listener failed");
    };
    EXPECT_THROW(
        {
            ParameterChangeBatch batch;
            a.setValue(1.0f);
            b.setValue(2.0f);
        },
        std::runtime_error);
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 1.0f}, {"B", 2.0f}}));

    // Inside a failing load the load's own error goes on.
    log.clear();
    EXPECT_THROW(
        {
            ParameterChangeBatch batch;
            a.setValue(3.0f);
            b.setValue(4.0f);
            throw std::logic_error("load failed");
        },
        std::logic_error);
    EXPECT_EQ(log, (std::vector<Heard>{{"A", 3.0f}, {"B", 4.0f}}));
}

TEST_F(Batch, AMutedParameterStaysSilent)
{
    {
        ParameterChangeBatch batch;
        a.setNotify(false);
        a.setValue(1.0f);
        a.setNotify(true);
    }
    EXPECT_TRUE(log.empty());
}

} // namespace
