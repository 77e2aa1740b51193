#pragma once
// In-place filters over a rectangle of a 32-bit pixel buffer (bytes blue, green, red, alpha).
// The rectangle is normalised and cut to the buffer; columns left .. right - 1 and rows
// top .. bottom - 1 (truncated to whole pixels) change.

#include "framework/EditorRecords.h"
#include "gui/PixelBufferDesc.h"

// Moves blue, green and red the amount (0..1) of the way to their plain average; alpha stays.
void desaturatePixels(const PixelBufferDesc* buffer, const CRectangle* rect, float amount);
// The same towards the weighted sum / 3 (at most 255).
void desaturatePixelsWeighted(const PixelBufferDesc* buffer, const CRectangle* rect, float amount,
                              float redWeight, float greenWeight, float blueWeight);
// All four bytes times the factor (0..1), truncated.
void scalePixels(const PixelBufferDesc* buffer, const CRectangle* rect, float factor);
