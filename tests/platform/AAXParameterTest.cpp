/*
 * Tests parameters and the parameter manager. Float parameters clamp normalised input, including
 * NaN, and show two digits. Bool parameters snap to 0 or 1 at a 0.5 threshold. With an automation
 * delegate installed, set, touch and release go to the host instead of changing the value. The
 * manager truncates identifiers to 31 characters when adding and when looking up.
 * RecordingDelegate stands in for the host and only logs requests.
 */
#include "platform/aax/AAXParameterManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Records each request as text and never answers, so a set request leaves the parameter's value
// untouched.
struct RecordingDelegate : AAX_IAutomationDelegate
{
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override
    {
        // std::to_string prints six decimals, which is why the expected entry is "set A 0.750000".
        log.push_back(std::string("set ") + id + " " + std::to_string(normalized));
        return AAX_SUCCESS;
    }
    AAX_Result PostTouchRequest(AAX_CParamID id) override
    {
        log.push_back(std::string("touch ") + id);
        return AAX_SUCCESS;
    }
    AAX_Result PostReleaseRequest(AAX_CParamID id) override
    {
        log.push_back(std::string("release ") + id);
        return AAX_SUCCESS;
    }
    std::vector<std::string> log;
};

// Returns a heap parameter that the caller owns, either through unique_ptr or by handing it to a
// manager.
AAX_IParameter* gain(const char* id, float defaultValue = 0.5f)
{
    return new AAX_CParameter<float>(id, id, defaultValue, AAX_CLinearTaperDelegate(0.0f, 1.0f),
                                     AAX_CNumberDisplayDelegate(2), true);
}

TEST(AAXParameter, FloatValuesAreClampedAndShownWithTwoDigits)
{
    std::unique_ptr<AAX_IParameter> parameter(gain("G", 0.3f));
    EXPECT_NEAR(parameter->GetNormalizedDefaultValue(), 0.3, 1e-7);
    const std::pair<double, const char*> cases[] = {
        {0.126, "0.13"}, {-1.0, "0.00"}, {7.0, "1.00"}, {std::numeric_limits<double>::quiet_NaN(), "0.00"}};
    for (const auto& [value, text] : cases)
    {
        parameter->UpdateNormalizedValue(value);
        AAX_CString shown;
        parameter->GetValueString(&shown);
        EXPECT_STREQ(shown.Get(), text) << value;
    }
    float asFloat = 0.0f;
    bool asBool = false;
    // A float parameter converts to float but refuses a bool conversion.
    EXPECT_TRUE(parameter->GetValueAsFloat(&asFloat));
    EXPECT_FALSE(parameter->GetValueAsBool(&asBool));
}

TEST(AAXParameter, BinaryParameters)
{
    AAX_CParameter<bool> parameter("B", "Bee", false, AAX_CBinaryTaperDelegate(),
                                   AAX_CBinaryDisplayDelegate("bypass", "on"), true);
    // At the 0.5 threshold, 0.49 reads as false ("bypass") while 0.5 and 1.0 read as true ("on");
    // the check below uses the first letter 'o' to expect a stored value of exactly 1.0 or 0.0.
    const std::pair<double, const char*> cases[] = {
        {0.49, "bypass"}, {0.5, "on"}, {1.0, "on"}, {0.0, "bypass"}};
    for (const auto& [value, text] : cases)
    {
        parameter.UpdateNormalizedValue(value);
        AAX_CString shown;
        parameter.GetValueString(&shown);
        EXPECT_STREQ(shown.Get(), text) << value;
        EXPECT_EQ(parameter.GetNormalizedValue(), text[0] == 'o' ? 1.0 : 0.0);
    }
}

TEST(AAXParameter, SetValueAsksTheHostWhenItCan)
{
    RecordingDelegate delegate;
    AAX_CParameterManager manager;
    manager.AddParameter(gain("A"));
    // The delegate is installed between the two adds, yet A's set request also reaches it, so the
    // delegate applies to parameters added before it as well.
    manager.SetAutomationDelegate(&delegate);
    manager.AddParameter(gain("B"));
    manager.GetParameterByID("A")->SetNormalizedValue(0.75);
    manager.GetParameterByID("B")->Touch();
    manager.GetParameterByID("B")->Release();
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"set A 0.750000", "touch B", "release B"}));
    // A stays at its 0.5 default because the delegate only logged the request.
    EXPECT_EQ(manager.GetParameterByID("A")->GetNormalizedValue(), 0.5); // the host has not answered

    // With the delegate cleared, a set is applied directly.
    manager.SetAutomationDelegate(nullptr);
    manager.GetParameterByID("A")->SetNormalizedValue(0.75);
    EXPECT_EQ(manager.GetParameterByID("A")->GetNormalizedValue(), 0.75);
}

TEST(AAXParameterManager, IdentifiersKeepThirtyOneCharacters)
{
    AAX_CParameterManager manager;
    // 40 characters, which the manager cuts to the first 31.
    const std::string longId(40, 'p');
    EXPECT_EQ(manager.AddParameter(gain(longId.c_str())), AAX_SUCCESS);
    EXPECT_EQ(std::string(manager.GetParameter(0)->Identifier()), std::string(31, 'p'));
    // Lookup truncates its query too, so both the full 40-character ID and the 31-character ID
    // find index 0.
    EXPECT_EQ(manager.GetParameterIndex(longId.c_str()), 0);
    EXPECT_EQ(manager.GetParameterIndex(std::string(31, 'p').c_str()), 0);
    // Differing only past the 31st character: the same parameter.
    EXPECT_EQ(manager.AddParameter(gain((std::string(31, 'p') + "q").c_str())),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(manager.NumParameters(), 1);
    // An unknown ID, a null ID and an index past the end each give null.
    EXPECT_EQ(manager.GetParameterByID("other"), nullptr);
    EXPECT_EQ(manager.GetParameterByID(nullptr), nullptr);
    EXPECT_EQ(manager.GetParameter(1), nullptr);
}

} // namespace
