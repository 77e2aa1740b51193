#pragma once
// The three editors' backgrounds: window gradient, panels, the displays' wells, the unlit parts
// of the meters and the layout buttons, and every caption the controls do not draw themselves.
// The places follow the editors' view layouts.

#include "ArtImage.h"
#include "editor/CompanionEditorBitmapList.h"

#include <string>

namespace art
{

// The effect editor's window size.
inline constexpr unsigned kEffectWidth = 840, kEffectHeight = 700;
// The companions' sizes are the editors' own list.
inline constexpr unsigned kTransmitterWidth = unsigned(kTransmitterBackground.width),
                          kTransmitterHeight = unsigned(kTransmitterBackground.height);
inline constexpr unsigned kKeyrelayWidth = unsigned(kKeyrelayBackground.width),
                          kKeyrelayHeight = unsigned(kKeyrelayBackground.height);

void makeEffectBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);
void makeTransmitterBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);
void makeKeyrelayBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);

} // namespace art
