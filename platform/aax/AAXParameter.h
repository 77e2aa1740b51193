#pragma once
// Parameters of an effect as the host sees them: an identifier (at most 31 characters kept), a
// name, a value of type T mapped to and from 0..1 by a taper delegate and shown as text by a
// display delegate, a default, a number of steps, a kind (discrete or continuous) and whether
// the host may automate it.

#include "platform/aax/AAXHostServices.h"
#include "platform/aax/AAXString.h"
#include "platform/aax/AAXTypes.h"

#include <cstdint>
#include <memory>
#include <string>

// Characters of an identifier that a parameter keeps.
constexpr size_t AAX_kMaxParameterIdLength = 31;

// The form under which a parameter keeps (and is looked up by) an identifier.
std::string AAX_KeptParameterId(const char* id);

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    virtual AAX_CParamID Identifier() const = 0;
    virtual const char* Name() const = 0;
    virtual double GetNormalizedValue() const = 0;
    // With an automation delegate the host is asked for the value, which it sets later through
    // UpdateNormalizedValue; without one the value is stored at once.
    virtual void SetNormalizedValue(double normalized) = 0;
    // Stores the value the host settled on (clamped into 0..1).
    virtual void UpdateNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual int32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(int32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual bool Automatable() const = 0;
    virtual void GetValueString(AAX_IString* out) const = 0;
    // False when the parameter's value is of another type.
    virtual bool GetValueAsBool(bool* out) const = 0;
    virtual bool GetValueAsFloat(float* out) const = 0;
    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
    // Edit gestures, told to the automation delegate.
    virtual void Touch() = 0;
    virtual void Release() = 0;
};

template <typename T> class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T value) const = 0;
};

template <typename T> class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual void ValueToString(T value, AAX_IString* out) const = 0;
};

// Linear between a minimum and a maximum.
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<float>
{
public:
    AAX_CLinearTaperDelegate(float minimum, float maximum) : minimum_(minimum), maximum_(maximum) {}
    float NormalizedToReal(double normalized) const override;
    double RealToNormalized(float value) const override;

private:
    float minimum_;
    float maximum_;
};

// false is 0, true is 1; normalised values from 0.5 up are true.
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<bool>
{
public:
    bool NormalizedToReal(double normalized) const override { return normalized >= 0.5; }
    double RealToNormalized(bool value) const override { return value ? 1.0 : 0.0; }
};

// The number with a fixed count of digits after the point, whatever the C locale.
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<float>
{
public:
    explicit AAX_CNumberDisplayDelegate(int32_t digits) : digits_(digits) {}
    void ValueToString(float value, AAX_IString* out) const override;

private:
    int32_t digits_;
};

class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<bool>
{
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
        : falseText_(falseText), trueText_(trueText)
    {
    }
    void ValueToString(bool value, AAX_IString* out) const override
    {
        out->Set(value ? trueText_.c_str() : falseText_.c_str());
    }

private:
    std::string falseText_;
    std::string trueText_;
};

// What a parameter of each value type answers to GetValueAsBool and GetValueAsFloat.
inline bool AAX_ValueAsBool(bool value, bool* out)
{
    return *out = value, true;
}
inline bool AAX_ValueAsBool(float, bool*)
{
    return false;
}
inline bool AAX_ValueAsFloat(float value, float* out)
{
    return *out = value, true;
}
inline bool AAX_ValueAsFloat(bool, float*)
{
    return false;
}

template <typename T> class AAX_CParameter : public AAX_IParameter
{
public:
    // Keeps copies of the delegates.
    template <typename Taper, typename Display>
    AAX_CParameter(const char* id, const char* name, T defaultValue, const Taper& taper,
                   const Display& display, bool automatable)
        : id_(AAX_KeptParameterId(id)), name_(name ? name : ""), defaultValue_(defaultValue),
          value_(defaultValue), taper_(std::make_unique<Taper>(taper)),
          display_(std::make_unique<Display>(display)), automatable_(automatable)
    {
    }

    AAX_CParamID Identifier() const override { return id_.c_str(); }
    const char* Name() const override { return name_.c_str(); }
    double GetNormalizedValue() const override { return taper_->RealToNormalized(value_); }
    void SetNormalizedValue(double normalized) override
    {
        if (delegate_)
            delegate_->PostSetValueRequest(id_.c_str(), normalized);
        else
            UpdateNormalizedValue(normalized);
    }
    void UpdateNormalizedValue(double normalized) override
    {
        if (!(normalized >= 0.0)) // NaN too
            normalized = 0.0;
        if (normalized > 1.0)
            normalized = 1.0;
        value_ = taper_->NormalizedToReal(normalized);
    }
    double GetNormalizedDefaultValue() const override { return taper_->RealToNormalized(defaultValue_); }
    int32_t GetNumberOfSteps() const override { return steps_; }
    void SetNumberOfSteps(int32_t steps) override { steps_ = steps; }
    AAX_EParameterType GetType() const override { return type_; }
    void SetType(AAX_EParameterType type) override { type_ = type; }
    bool Automatable() const override { return automatable_; }
    void GetValueString(AAX_IString* out) const override { display_->ValueToString(value_, out); }
    bool GetValueAsBool(bool* out) const override { return AAX_ValueAsBool(value_, out); }
    bool GetValueAsFloat(float* out) const override { return AAX_ValueAsFloat(value_, out); }
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override { delegate_ = delegate; }
    void Touch() override
    {
        if (delegate_)
            delegate_->PostTouchRequest(id_.c_str());
    }
    void Release() override
    {
        if (delegate_)
            delegate_->PostReleaseRequest(id_.c_str());
    }

private:
    std::string id_;
    std::string name_;
    T defaultValue_;
    T value_;
    std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
    bool automatable_;
    int32_t steps_ = 128;
    AAX_EParameterType type_ = AAX_eParameterType_Continuous;
    AAX_IAutomationDelegate* delegate_ = nullptr;
};
