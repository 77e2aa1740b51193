#include "framework/vst3/TarselVST3Parameter.h"

#include "framework/HostChangeScope.h"
#include "framework/ParameterValueText.h"
#include "framework/vst3/Vst3TextConversion.h"
#include "platform/vst3/Vst3Text.h"

TarselVST3Parameter::TarselVST3Parameter(Tarsel::ParameterProperty* property, int32_t id, bool programChange,
                                         int32_t stepCount, bool bypass)
    : property(property)
{
    property->addListener(this, true);
    setId(Vst3::ParamID(id));
    setStepCount(stepCount);
    setUnitId(Vst3::kRootUnitId);
    setDefaultNormalized(property->getNormalizedDefaultValue());
    setTitle(Tarsel::utf8ToVst3String(property->getName()));
    setShortTitle(Tarsel::utf8ToVst3String(property->getShortName()));
    int32_t flags = property->isAutomatable() ? Vst3::kCanAutomate : Vst3::kNoFlags;
    if (programChange)
    {
        setDefaultNormalized(0.0);
        flags = Vst3::kIsProgramChange | Vst3::kIsList;
    }
    if (bypass)
    {
        setDefaultNormalized(0.0);
        flags |= Vst3::kIsBypass;
    }
    setFlags(flags);
}

TarselVST3Parameter::~TarselVST3Parameter()
{
    property->removeListener(this);
}

void TarselVST3Parameter::toString(double normalized, Vst3::String128 out)
{
    char text[Tarsel::kValueTextSize] = {};
    const auto plain = float(property->fromNormalized(normalized));
    Tarsel::formatParameterValueOf(property, plain, text, true, true, true);
    Tarsel::utf8ToVst3Text(text, out);
}

bool TarselVST3Parameter::fromString(const char16_t* text, double& normalized)
{
    double plain = 0.0;
    if (!Vst3::parseNumber16(text, plain))
        return false;
    normalized = property->toNormalized(plain);
    // A value typed in the host's own controls: the host's change of this parameter alone.
    Tarsel::HostChangeScope hostsOwn(property);
    property->setValue(float(plain));
    return true;
}

double TarselVST3Parameter::toPlain(double normalized) const
{
    return property->fromNormalized(normalized);
}

double TarselVST3Parameter::toNormalized(double plain) const
{
    return property->toNormalized(plain);
}

void TarselVST3Parameter::parameterChanged(Tarsel::ParameterProperty* changed)
{
    if (changed == property)
        valueNormalized.store(double(property->getNormalizedValue()), std::memory_order_relaxed);
}
