#pragma once
// A host-visible VST 3 parameter over one framework parameter: texts and conversions go to the
// framework parameter, and the stored normalised value (the controller's) follows every change
// of it. A value the host sets on the controller is stored only: the framework parameter
// changes through processing, where host changes are ignored while the plug-in's editor
// performs an edit gesture on it.

#include "framework/ParameterProperty.h"
#include "platform/vst3/Vst3Parameter.h"

#include <atomic>

class TarselVST3Parameter : public Vst3::Parameter, public Tarsel::ParameterChangeListener
{
public:
    // Registers with the property (told at once). programChange: default 0, flags program change
    // and list; bypass: default 0 and the bypass flag added.
    TarselVST3Parameter(Tarsel::ParameterProperty* property, int32_t id, bool programChange,
                        int32_t stepCount, bool bypass);
    // Leaves the property's listeners; the property must still exist.
    ~TarselVST3Parameter() override;

    // The fine value text with its unit, of the plain value normalized maps to.
    void toString(double normalized, Vst3::String128 out) override;
    // A number in plain units: answers its normalised form and also sets the framework parameter.
    bool fromString(const char16_t* text, double& normalized) override;
    double toPlain(double normalized) const override;
    double toNormalized(double plain) const override;

    // Stores the property's normalised value.
    // called on the audio thread (queued host changes); no allocation
    void parameterChanged(Tarsel::ParameterProperty* changed) override;

    // Stores a host value that is on its way to the framework parameter.
    // called on the audio thread; no allocation
    void storeNormalized(double value) { valueNormalized.store(value, std::memory_order_relaxed); }
    // called on the audio thread; no allocation
    bool inGesture() const { return gesture.load(std::memory_order_relaxed); }
    void setGesture(bool on) { gesture.store(on, std::memory_order_relaxed); }
    Tarsel::ParameterProperty* getProperty() const { return property; }

private:
    std::atomic<bool> gesture{false};
    Tarsel::ParameterProperty* property;
};
