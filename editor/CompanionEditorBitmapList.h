#pragma once
// The pictures of the Transmitter's and the Keyrelay's editors: members of the module's resource
// archive, with the sizes the editors' layouts are made for. The asset generator draws them under
// these names and sizes; the editors take their window size from the backgrounds. Plain
// constants, usable by the build's tools.

#include <cstdint>

struct EditorBitmapSpec
{
    const char* name;
    int32_t width;
    int32_t height;
};

// Transmitter: name field (88, 9, 353, 31), meters (28, 62, 128, 232) with the second channel
// 8 pixels right of the first, display (128, 77, 704, 229).
inline constexpr EditorBitmapSpec kTransmitterBackground{"TransmitterBack.png", 732, 256};
// The effect editor's input-meter pictures, shared: each lights a 14-pixel strip (at x 12 and 22
// of its picture) from row 14 down.
inline constexpr EditorBitmapSpec kTransmitterMeterRight{"InVU_R.png", 26, 200};
inline constexpr EditorBitmapSpec kTransmitterMeterLeft{"InVU_L.png", 36, 200};
// Keyrelay: name field (76, 12, 339, 34), activity display (42, 57, 535, 96).
inline constexpr EditorBitmapSpec kKeyrelayBackground{"KeyrelayBack.png", 577, 118};

// In the order each editor class loads and frees them.
inline constexpr EditorBitmapSpec kTransmitterEditorBitmaps[] = {kTransmitterBackground, kTransmitterMeterRight,
                                                                 kTransmitterMeterLeft};
inline constexpr EditorBitmapSpec kKeyrelayEditorBitmaps[] = {kKeyrelayBackground};
