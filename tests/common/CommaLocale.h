#pragma once
// Switches the process to a locale with a decimal comma while it lives, as hosts do; active()
// is false where the machine has no such locale.

#include <clocale>
#include <string>

class CommaLocale
{
public:
    CommaLocale()
    {
        previous_ = std::setlocale(LC_ALL, nullptr);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
