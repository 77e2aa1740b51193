// The declared VST 3 interfaces against the published binary interface: table slots, interface
// identifiers in Linux memory order, and the result codes.

#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3FactoryInterfaces.h"
#include "platform/vst3/Vst3ProcessorInterfaces.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Vst3;

namespace
{

// g++ represents a pointer to a virtual member as 1 + the byte offset of its table slot.
template <class Member> int slotOf(Member member)
{
    uintptr_t raw = 0;
    static_assert(sizeof(Member) >= sizeof raw);
    // The static_assert guarantees that the member pointer has at least a word's bytes to copy;
    // the slot is read from the first word.
    std::memcpy(&raw, &member, sizeof raw);
    // On a 64-bit target, slot 2 sits at byte offset 16, so raw is 17 and (17 - 1) / 8 = 2.
    return int((raw - 1) / sizeof(void*));
}

// Prints each byte as two uppercase hex digits in memory order, 32 characters for a 16-byte
// identifier.
std::string hexOf(const Uid& uid)
{
    std::string text;
    // Two digits and the terminator that snprintf writes.
    char digits[3];
    for (uint8_t byte : uid.bytes)
    {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

} // namespace

// Expected slots count inherited entries first: FUnknown's three methods take 0 to 2, so slot 3 is
// the first method an interface adds directly on top of FUnknown.
TEST(Vst3Interface, MethodsSitInTheirPublishedSlots)
{
    struct Case
    {
        const char* method;
        int slot;
        int expected;
    };
    const Case cases[] = {
        {"FUnknown::queryInterface", slotOf(&FUnknown::queryInterface), 0},
        {"FUnknown::release", slotOf(&FUnknown::release), 2},
        {"IPluginBase::terminate", slotOf(&IPluginBase::terminate), 4},
        {"IPluginFactory::createInstance", slotOf(&IPluginFactory::createInstance), 6},
        {"IPluginFactory2::getClassInfo2", slotOf(&IPluginFactory2::getClassInfo2), 7},
        {"IPluginFactory3::getClassInfoUnicode", slotOf(&IPluginFactory3::getClassInfoUnicode), 8},
        {"IPluginFactory3::setHostContext", slotOf(&IPluginFactory3::setHostContext), 9},
        {"IComponent::getControllerClassId", slotOf(&IComponent::getControllerClassId), 5},
        {"IComponent::getBusInfo", slotOf(&IComponent::getBusInfo), 8},
        {"IComponent::setActive", slotOf(&IComponent::setActive), 11},
        {"IComponent::getState", slotOf(&IComponent::getState), 13},
        {"IAudioProcessor::setBusArrangements", slotOf(&IAudioProcessor::setBusArrangements), 3},
        {"IAudioProcessor::getLatencySamples", slotOf(&IAudioProcessor::getLatencySamples), 6},
        {"IAudioProcessor::process", slotOf(&IAudioProcessor::process), 9},
        {"IAudioProcessor::getTailSamples", slotOf(&IAudioProcessor::getTailSamples), 10},
        {"IEditController::setComponentState", slotOf(&IEditController::setComponentState), 5},
        {"IEditController::getParamStringByValue", slotOf(&IEditController::getParamStringByValue), 10},
        {"IEditController::setParamNormalized", slotOf(&IEditController::setParamNormalized), 15},
        {"IEditController::createView", slotOf(&IEditController::createView), 17},
        {"IEditController2::openAboutBox", slotOf(&IEditController2::openAboutBox), 5},
        {"IUnitInfo::getProgramName", slotOf(&IUnitInfo::getProgramName), 7},
        {"IUnitInfo::selectUnit", slotOf(&IUnitInfo::selectUnit), 12},
        {"IUnitInfo::setUnitProgramData", slotOf(&IUnitInfo::setUnitProgramData), 14},
        {"IProgramListData::setProgramData", slotOf(&IProgramListData::setProgramData), 5},
        {"IMidiMapping::getMidiControllerAssignment", slotOf(&IMidiMapping::getMidiControllerAssignment), 3},
        {"IComponentHandler::restartComponent", slotOf(&IComponentHandler::restartComponent), 6},
        {"IUnitHandler::notifyProgramListChange", slotOf(&IUnitHandler::notifyProgramListChange), 4},
        {"IBStream::tell", slotOf(&IBStream::tell), 6},
        {"IParameterChanges::addParameterData", slotOf(&IParameterChanges::addParameterData), 5},
        {"IParamValueQueue::getPoint", slotOf(&IParamValueQueue::getPoint), 5},
        {"IEventList::addEvent", slotOf(&IEventList::addEvent), 5},
        {"IPlugView::attached", slotOf(&IPlugView::attached), 4},
        {"IPlugView::getSize", slotOf(&IPlugView::getSize), 9},
        {"IPlugView::checkSizeConstraint", slotOf(&IPlugView::checkSizeConstraint), 14},
        {"IPlugFrame::resizeView", slotOf(&IPlugFrame::resizeView), 3},
        {"IRunLoop::unregisterTimer", slotOf(&Linux::IRunLoop::unregisterTimer), 6},
        {"ITimerHandler::onTimer", slotOf(&Linux::ITimerHandler::onTimer), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.method;
}

TEST(Vst3Interface, IdentifiersAreTheWordsMostSignificantByteFirst)
{
    struct Case
    {
        const char* name;
        Uid uid;
        const char* memory;
    };
    // Each string is compared whole, so a single byte out of order fails the case.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, "0000000000000000C000000000000046"},
        {"IPluginFactory3", IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931"},
        {"IComponent", IComponent::iid, "E831FF31F2D54301928EBBEE25697802"},
        {"IAudioProcessor", IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D"},
        {"IEditController", IEditController::iid, "DCD7BBE37742448DA874AACC979C759E"},
        {"IUnitInfo", IUnitInfo::iid, "3D4BD6B5913A4FD2A886E768A5EB92C1"},
        {"IMidiMapping", IMidiMapping::iid, "DF0FF9F749B74669B63AB7327ADBF5E5"},
        {"IUnitHandler", IUnitHandler::iid, "4B5147F84654486B8DAB30BA163A3C56"},
        {"IBStream", IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B"},
        {"IRunLoop", Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexOf(c.uid), c.memory) << c.name;
}

TEST(Vst3Interface, ResultCodesAreTheSmallLinuxOnes)
{
    // These values cross the binary interface as plain integers, so the exact numbers matter.
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultFalse, 1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
    EXPECT_EQ(kInternalError, 4);
    EXPECT_EQ(kOutOfMemory, 6);
}

TEST(Vst3Interface, UidMatchesAllSixteenBytesOnly)
{
    const Uid uid = IComponent::iid;
    char copy[16];
    std::memcpy(copy, uid.bytes, 16);
    // matches reads a raw 16-byte buffer.
    EXPECT_TRUE(uid.matches(copy));
    // Flipping the low bit of the last byte must break the match, so every byte takes part.
    copy[15] ^= 1;
    EXPECT_FALSE(uid.matches(copy));
    // A null buffer is refused.
    EXPECT_FALSE(uid.matches(nullptr));
}
