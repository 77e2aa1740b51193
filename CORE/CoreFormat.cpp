#include "CORE/CoreFormat.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace
{

locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for as long as it lives; other threads and the
// process-wide locale the host chose are untouched.
class ClassicLocaleScope
{
public:
    ClassicLocaleScope() : previous_(classicLocale() ? uselocale(classicLocale()) : nullptr) {}
    ~ClassicLocaleScope()
    {
        if (previous_)
            uselocale(previous_);
    }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t previous_;
};

} // namespace

int CoreVFormatToBuffer(char* out, size_t size, const char* format, va_list args)
{
    if (!out || size == 0)
    {
        if (!format)
            return 0;
        ClassicLocaleScope scope;
        return std::vsnprintf(nullptr, 0, format, args);
    }
    if (!format)
    {
        out[0] = '\0';
        return 0;
    }
    int length;
    {
        ClassicLocaleScope scope;
        length = std::vsnprintf(out, size, format, args);
    }
    if (length < 0)
        out[0] = '\0';
    return length;
}

int CoreFormatToBuffer(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = CoreVFormatToBuffer(out, size, format, args);
    va_end(args);
    return length;
}

void CoreVAppendFormat(std::string& target, const char* format, va_list args)
{
    // Most texts are short names and numbers: the stack buffer serves them; longer ones are
    // measured by the first pass and formatted again into a buffer of their size.
    char shortText[1024];
    va_list again;
    va_copy(again, args);
    const int length = CoreVFormatToBuffer(shortText, sizeof shortText, format, args);
    if (length >= 0 && static_cast<size_t>(length) < sizeof shortText)
    {
        target.append(shortText);
    }
    else if (length > 0)
    {
        std::string longText(static_cast<size_t>(length), '\0');
        CoreVFormatToBuffer(longText.data(), longText.size() + 1, format, again);
        target.append(longText.c_str());
    }
    va_end(again);
}

void CoreAppendFormat(std::string& target, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CoreVAppendFormat(target, format, args);
    va_end(args);
}

std::string CoreVFormatString(const char* format, va_list args)
{
    std::string text;
    CoreVAppendFormat(text, format, args);
    return text;
}

std::string CoreFormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = CoreVFormatString(format, args);
    va_end(args);
    return text;
}

double CoreZeroIfShownAsZero(double value, int decimals)
{
    // Only a value below 1 can print as zero; NaN and the infinities stay as they are.
    if (!(std::fabs(value) < 1.0))
        return value;
    // printf's own rounding decides, so that the answer matches the text the caller prints.
    char digits[64];
    CoreFormatToBuffer(digits, sizeof digits, "%.*f", std::clamp(decimals, 0, 40), value);
    return std::strpbrk(digits, "123456789") != nullptr ? value : 0.0;
}

double CoreParseNumber(const char* text, const char** end)
{
    if (!text)
    {
        if (end)
            *end = text;
        return 0.0;
    }
    char* numberEnd = nullptr;
    double value;
    {
        ClassicLocaleScope scope;
        value = std::strtod(text, &numberEnd);
    }
    if (end)
        *end = numberEnd;
    return value;
}
