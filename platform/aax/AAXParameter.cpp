/*
 * Supplies identifier trimming and the float taper and display delegates.
 */
#include "platform/aax/AAXParameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string AAX_KeptParameterId(const char* id)
{
    // Null becomes the empty identifier, and a 40-character identifier keeps its first 31.
    std::string kept = id ? id : "";
    if (kept.size() > AAX_kMaxParameterIdLength)
        kept.resize(AAX_kMaxParameterIdLength);
    return kept;
}

float AAX_CLinearTaperDelegate::NormalizedToReal(double normalized) const
{
    return float(minimum_ + normalized * (double(maximum_) - minimum_));
}

double AAX_CLinearTaperDelegate::RealToNormalized(float value) const
{
    const double extent = double(maximum_) - minimum_;
    if (extent == 0.0)
        return 0.0;
    // With minimum -12 and maximum 12, the value 0 gives 0.5 and 24 gives 1.5, which is clamped to
    // 1.
    return std::clamp((double(value) - minimum_) / extent, 0.0, 1.0);
}

void AAX_CNumberDisplayDelegate::ValueToString(float value, AAX_IString* out) const
{
    char text[64];
    // One byte is held back for the terminator. With 2 digits, 2.5 shows as 2.50; if the text does
    // not fit, it is left empty.
    const auto [end, error] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed,
                                            std::clamp(digits_, 0, 9));
    *(error == std::errc() ? end : text) = 0;
    out->Set(text);
}
